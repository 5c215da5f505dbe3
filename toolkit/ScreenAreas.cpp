// ScreenAreas: rectangles, the cursor and the window stack.
#include "toolkit/ScreenAreas.h"

#include "runtime/heap.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/VideoOutput.h"

SavedWindow* WindowStack[WindowStackSize];
uint8_t WindowCount;
uint8_t CursorStartLine;

void InitScreenAreas() {
  CursorStartLine = ScreenSegment == 0xB000 ? 12 : 6;
  WindowCount = 0;
}

void CopyFromScreen(FarPtr source, FarPtr dest, uint16_t count) {
  if (!WaitForRetrace) {
    FarCopy(dest, source, (uint16_t)(count * 2));
    return;
  }
  for (uint16_t i = 0; i < count; i++) {
    DisableInterrupts();
    AwaitRetrace();
    uint16_t w = PeekW(source + 2 * i);
    EnableInterrupts();
    PokeW(dest + 2 * i, w);
  }
}

void CopyToScreen(FarPtr source, FarPtr dest, uint16_t count) {
  if (!WaitForRetrace) {
    FarCopy(dest, source, (uint16_t)(count * 2));
    return;
  }
  for (uint16_t i = 0; i < count; i++) {
    uint16_t w = PeekW(source + 2 * i);
    DisableInterrupts();
    AwaitRetrace();
    PokeW(dest + 2 * i, w);
    EnableInterrupts();
  }
}

void SaveScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, void* buffer) {
  uint8_t w = (uint8_t)(x2 - x1 + 1);
  FarPtr b = NearToFar(buffer);
  for (uint16_t r = y1; r <= y2; r++)
    CopyFromScreen(CellAddress(x1, (uint8_t)r), b + (uint16_t)((r - y1) * w * 2), w);
}

void RestoreScreenRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const void* buffer) {
  uint8_t w = (uint8_t)(x2 - x1 + 1);
  FarPtr b = NearToFar(buffer);
  for (uint16_t r = y1; r <= y2; r++)
    CopyToScreen(b + (uint16_t)((r - y1) * w * 2), CellAddress(x1, (uint8_t)r), w);
}

void FillRectChar(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, char character) {
  PaintAttrRect(x1, y1, x2, y2, fore, back);
  String<80> line = RepeatChar((uint8_t)(x2 - x1 + 1), character);
  for (uint16_t r = y1; r <= y2; r++) WriteCharsAt(x1, (uint8_t)r, line);
}

void ReadScreenCell(uint8_t column, uint8_t row, uint8_t& attribute, char& character) {
  uint8_t cell[2] = {0, 0};
  SaveScreenRect(column, row, column, row, cell);
  character = (char)cell[0];
  attribute = cell[1];
}

char ReadScreenChar(uint8_t column, uint8_t row) {
  uint8_t attribute;
  char character;
  ReadScreenCell(column, row, attribute, character);
  return character;
}

void MoveCursor(uint8_t column, uint8_t row) { GotoXY(column, row); }
uint8_t CursorColumn() { return WhereX(); }
uint8_t CursorRow() { return WhereY(); }

namespace {

uint8_t ActivePage() {
  Regs r = NewRegs();
  r.ax = 0x0F00;
  Interrupt(0x10, r);
  return Hi(r.bx);
}

}  // namespace

void GetCursorState(uint8_t& column, uint8_t& row, uint8_t& top, uint8_t& bottom) {
  Regs r = NewRegs();
  r.ax = 0x0300;
  r.bx = Word(ActivePage(), 0);
  Interrupt(0x10, r);
  column = (uint8_t)(Lo(r.dx) + 1);
  row = (uint8_t)(Hi(r.dx) + 1);
  top = Hi(r.cx) & 0x0F;
  bottom = Lo(r.cx) & 0x0F;
}

void SetCursorPosition(int16_t column, int16_t row) {
  Regs r = NewRegs();
  r.ax = 0x0200;
  r.bx = Word(ActivePage(), 0);
  r.dx = Word((uint8_t)(row - 1), (uint8_t)(column - 1));
  Interrupt(0x10, r);
}

void SetCursorShape(uint8_t top, uint8_t bottom) {
  Regs r = NewRegs();
  r.ax = 0x0100;
  r.cx = (top == 0 && bottom == 0) ? 0x2000 : Word(top, bottom);
  Interrupt(0x10, r);
}

void CursorOn() { SetCursorShape(CursorStartLine, ScreenSegment == 0xB000 ? 13 : 7); }
void CursorOff() { SetCursorShape(0, 0); }

void PushWindowSave(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (WindowCount == WindowStackSize) RunError(203);
  SavedWindow* w = (SavedWindow*)GetMem(sizeof(SavedWindow));
  WindowStack[WindowCount++] = w;
  uint16_t size = (uint16_t)((x2 - x1 + 1) * (y2 - y1 + 1) * 2);
  void* cells = GetMem(size);
  w->Cells = NearToFar(cells);
  SaveScreenRect((uint8_t)x1, (uint8_t)y1, (uint8_t)x2, (uint8_t)y2, cells);
  w->X1 = (uint8_t)x1;
  w->Y1 = (uint8_t)y1;
  w->X2 = (uint8_t)x2;
  w->Y2 = (uint8_t)y2;
  GetCursorState(w->CursorX, w->CursorY, w->CursorTop, w->CursorBottom);
}

void OpenWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style) {
  PushWindowSave(x1, y1, x2, y2);
  DrawFramedBox(x1, y1, x2, y2, fore, back, style);
}

void CloseWindow() {
  if (WindowCount == 0) return;
  SavedWindow* w = WindowStack[WindowCount - 1];
  void* cells = FarToNear(w->Cells);
  RestoreScreenRect(w->X1, w->Y1, w->X2, w->Y2, cells);
  SetCursorPosition(w->CursorX, w->CursorY);
  SetCursorShape(w->CursorTop, w->CursorBottom);
  FreeMem(cells, (uint16_t)((w->X2 - w->X1 + 1) * (w->Y2 - w->Y1 + 1) * 2));
  FreeMem(w, sizeof(SavedWindow));
  WindowCount--;
}
