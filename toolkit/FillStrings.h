// FillStrings: strings of one repeated character.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

String<255> CharString(char character, uint8_t times);
