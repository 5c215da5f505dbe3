// KeyInput: every key of the program, capitals, and the one-line editor
// with the prompt field around it, on which every text question rests.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

extern bool ExtendedKey;   // the last key of GetKey was a two-byte key
extern bool InsertMode;    // the editor inserts (else it overwrites)
extern bool IsMonoMode;    // the display runs in video mode 7

void InitKeyInput();
void DetectInputDisplay();
void ProbeEgaVgaForSnowFlag();

// Waits for a key: its character, or for a two-byte key its scan code
// with ExtendedKey set.
uint8_t GetKey();
void GotoAndWrite(uint8_t column, uint8_t row, StrArg text);
void ShowEditCursor();
String<255> UpcaseString(StrArg text);
String<255> EditLine(uint8_t column, uint8_t row, int16_t maxLen, StrArg initial, uint8_t& key);
void PromptLine(uint8_t column, uint8_t row, uint8_t width, StrArg prompt, String<255>& text, uint8_t& key);
