// The program's parameters and environment, read from its program segment
// prefix and environment block as DOS lays them out.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// Number of blank-separated arguments of the command tail.
uint8_t ParamCount();
// Argument Index (1..ParamCount()); 0 gives the program's own full path
// (empty before DOS 3).
String<127> ParamStr(uint8_t index);
// The value of the environment variable Name (upper-cased for the lookup),
// empty when it is not set.
String<255> GetEnv(StrArg name);
