// BlinkSwitch: whether attribute bit 7 makes the character blink or gives
// the background its intensity. The switch keeps no state: the display
// hardware holds it.
#pragma once

#include <stdint.h>

enum AdapterClass : uint8_t { MonoAdapter = 1, CgaAdapter = 2, EgaVgaAdapter = 3 };

void BrightBackgroundOn(uint8_t kind);
void BlinkOn(uint8_t kind);
