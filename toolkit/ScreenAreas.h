// ScreenAreas: rectangles of the text screen copied out and back, filled
// with one character, read back; the cursor (through the screen library's
// window and straight through the BIOS); and the stack of pop-up windows,
// which save what they cover and put it back when closed.
#pragma once

#include <stdint.h>

#include "machine/machine.h"

struct SavedWindow {
  FarPtr Cells;                 // the cells under the window, row after row
  uint8_t X1, Y1, X2, Y2;       // the saved rectangle
  uint8_t CursorX, CursorY;     // cursor on the screen when opened, 1-based
  uint8_t CursorTop, CursorBottom;  // its scan lines then, 0..15
};

enum : uint8_t { WindowStackSize = 10 };

extern SavedWindow* WindowStack[WindowStackSize];
extern uint8_t WindowCount;
extern uint8_t CursorStartLine;

void InitScreenAreas();

void SaveScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, void* buffer);
void RestoreScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const void* buffer);
void CopyFromScreen(FarPtr source, FarPtr dest, uint16_t count);
void CopyToScreen(FarPtr source, FarPtr dest, uint16_t count);
void FillRectChar(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, char character);
void ReadScreenCell(uint8_t column, uint8_t row, uint8_t& attribute, char& character);
char ReadScreenChar(uint8_t column, uint8_t row);

void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();
void GetCursorState(uint8_t& column, uint8_t& row, uint8_t& top, uint8_t& bottom);
void SetCursorPosition(int16_t column, int16_t row);
void SetCursorShape(uint8_t top, uint8_t bottom);
void CursorOn();
void CursorOff();

// Opening an eleventh window stops the program as a heap overflow would
// (exit code 203): the stack has no room and the screen under it could
// not be given back.
void OpenWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style);
void CloseWindow();
void PushWindowSave(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
