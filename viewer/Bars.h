// Bars: the title bar (row 1) and the key bar (the last row) around the
// text, the position field and the section title on them, and the
// bottom-row dialogs every feature uses: a message with a key press, a
// text prompt and a yes/no question.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

enum : uint8_t { DialogCancelled = 27 };

// The key that ended the last prompt or question; 27 means cancelled.
extern uint8_t DialogResult;
// The key just read by a question.
extern uint8_t LastChoice;

// Text at the cursor in CurrentTextAttr, straight into the screen buffer;
// the cursor goes just behind it.
void WriteAtCursor(StrArg text);
// Text centred between columns Left and Right of Row (from Left when it
// is as wide or wider; it is not cut).
void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t attribute, StrArg text);
void ClearBottomRow();
// Both bars and the position field.
void DrawBars();
// The number and percentage of the last line in view, and the section's
// title when the volume has section titles.
void ShowPosition();
// The title of section Index on the title bar between Left and Right.
void ShowSectionTitle(uint16_t index, uint8_t left, uint8_t right);
// Msg on the bottom row, then one key, then the bars again.
void ShowMessageAndWait(StrArg message);
// A text prompt on the bottom row with a 37-column field preset with
// Preset; DialogResult tells how it ended (27: Esc, the preset returned).
String<255> AskLine(StrArg prompt, StrArg preset);
// Yes or no, with Answer as the default that Enter keeps.
void AskYesNo(StrArg prompt, bool& answer);
// A letter question on the bottom row: Prompt in Attribute, then Answer
// (the default letter and the blanks behind it) with the cursor shown on
// its first character. Reads keys, upper-cased, until one of Keys comes
// (KeyEnter and KeyEsc among them as the caller allows) and returns it.
// Two-byte keys are passed over, unless ScanCodesToo lets their scan codes
// count as the letters they equal. The cursor stays on.
uint8_t AskLetter(uint8_t attribute, StrArg prompt, StrArg answer, const char* keys, bool scanCodesToo = false);
// The digits of Number right-aligned in Width columns (never cut).
String<255> NumStr(uint16_t number, int16_t width);
void SetNormalTextAttr();
