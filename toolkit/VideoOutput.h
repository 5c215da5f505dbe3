// VideoOutput: what display the machine has, the text screen buffer, and
// direct writes of characters and attributes into it; over them the
// attribute, frame, box and coloured-text routines. The writes neither
// use nor move the cursor and ignore the run time's window and attribute.
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

enum DisplayKind : uint8_t {
  NoDisplay = 0,
  MonoDisplay = 1,
  CgaDisplay = 2,
  McgaMonoDisplay = 3,
  McgaColourDisplay = 4,
  EgaMonoDisplay = 5,
  EgaColourDisplay = 6,
  VgaMonoDisplay = 7,
  VgaColourDisplay = 8,
};

enum FrameStyle : int16_t {
  BlankFrame = 0,
  SingleFrame = 1,
  DoubleFrame = 2,
  DoubleSidesFrame = 3,
  DoubleTopFrame = 4,
};

extern uint16_t ScreenSegment;   // B000h in mode 7 at start-up, else B800h
extern uint16_t TargetSegment;   // segment of every direct screen access
extern uint16_t PageOffset;      // offset of the screen page in it: 0
extern bool WaitForRetrace;      // every access waits for the display retrace

void InitVideoOutput();
void SelectVideoSegment();
uint8_t CurrentVideoMode();
bool IsColourDisplay();
bool HasEgaVga();
DisplayKind DetectDisplayKind();
FarPtr CellAddress(uint8_t column, uint8_t row);

// The writes run on over row ends. What falls outside the page (80 x the
// rows the BIOS reports) is dropped: a write that starts outside it writes
// nothing, one that runs past its last cell stops there.
void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, StrArg text);
void WriteCharsAt(uint8_t column, uint8_t row, StrArg text);
void WriteAttrsAt(uint8_t column, uint8_t row, uint8_t attribute, uint16_t width);

uint8_t MakeAttr(uint8_t fore, uint8_t back);
void PaintAttrRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back);
String<80> RepeatChar(uint8_t times, char character);
void BlankRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back);
void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style);
void DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style);
void WriteInColours(uint8_t column, uint8_t row, uint8_t fore, uint8_t back, StrArg text);
void CentreInColours(uint8_t left, uint8_t right, uint8_t row, uint8_t fore, uint8_t back, StrArg text);
