// Number conversion between text and integers.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// Converts Text as a whole decimal number with an optional sign: Value
// receives it and ErrorPos 0, or ErrorPos is the position (1-based) of the
// first character that is not part of a number in the 32-bit range (1 for
// an empty text), and Value is 0. Blanks and the "$" prefix of
// hexadecimal numbers are not accepted.
void Val(StrArg text, int32_t& value, uint8_t& errorPos);
// The decimal digits of Value, with a minus sign when negative.
String<11> IntToStr(int32_t value);
