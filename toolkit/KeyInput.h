// KeyInput: every key of the program, capitals, and the one-line editor
// with the prompt field around it, on which every text question rests.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// Key codes of GetKey that the toolkit and the viewer act on: one-byte
// keys, and the scan codes of two-byte keys (with ExtendedKey set).
enum : uint8_t {
  KeyBackspace = 0x08,
  KeyTab = 0x09,
  KeyEnter = 0x0D,
  KeyEsc = 0x1B,
  ScanF10 = 0x44,
  ScanHome = 0x47,
  ScanUp = 0x48,
  ScanLeft = 0x4B,
  ScanRight = 0x4D,
  ScanEnd = 0x4F,
  ScanDown = 0x50,
  ScanIns = 0x52,
  ScanDel = 0x53,
};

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
