// The run time's screen library over the BIOS video and keyboard services.
#include "runtime/screen.h"

#include "machine/machine.h"
#include "runtime/system.h"

uint8_t CurrentTextAttr;
uint8_t DriverSnowCheck;
uint16_t LastMode;
uint8_t StartTextAttr;
uint8_t WindowLeft, WindowTop, WindowRight, WindowBottom;

Regs Video(uint16_t ax, uint16_t bx, uint16_t cx) {
  Regs r = NewRegs();
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  Interrupt(0x10, r);
  return r;
}

namespace {

uint8_t Columns;       // columns of the screen
uint8_t Rows;          // rows of the screen
uint16_t VideoSegment; // B000h in mode 7, else B800h
uint8_t PendingScan;   // scan code of a two-byte key, given by the next ReadKey

// Columns, rows and screen segment of the current mode.
void ReadScreenGeometry() {
  Regs r = Video(0x0F00);
  Columns = Hi(r.ax);
  uint8_t mode = Lo(r.ax) & 0x7F;
  VideoSegment = mode == 7 ? 0xB000 : 0xB800;
  // The BIOS data area holds rows - 1 on an EGA or later; 0 before it.
  Rows = (uint8_t)(PeekB(MakeFar(0x40, 0x84)) + 1);
  if (Rows < 25) Rows = 25;
  LastMode = (uint16_t)(mode | (Rows > 25 ? Font8x8 : 0));
  WindowLeft = WindowTop = 1;
  WindowRight = Columns;
  WindowBottom = Rows;
}

void CursorGet(uint8_t& col, uint8_t& row) {
  Regs r = NewRegs();
  r.ax = 0x0300;
  Interrupt(0x10, r);
  col = (uint8_t)(Lo(r.dx) + 1);
  row = (uint8_t)(Hi(r.dx) + 1);
}

void CursorSet(uint8_t col, uint8_t row) {
  Regs r = NewRegs();
  r.ax = 0x0200;
  r.dx = Word((uint8_t)(row - 1), (uint8_t)(col - 1));
  Interrupt(0x10, r);
}

// BIOS scroll of the rectangle (1-based) by Lines (0: blank it).
void ScrollRect(uint8_t function, uint8_t lines, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  Regs r = NewRegs();
  r.ax = Word(function, lines);
  r.bx = Word(CurrentTextAttr, 0);
  r.cx = Word((uint8_t)(y1 - 1), (uint8_t)(x1 - 1));
  r.dx = Word((uint8_t)(y2 - 1), (uint8_t)(x2 - 1));
  Interrupt(0x10, r);
}

void PutCell(uint8_t col, uint8_t row, char c) {
  FarPtr p = MakeFar(VideoSegment, (uint16_t)(((row - 1) * Columns + (col - 1)) * 2));
  uint16_t cell = Word(CurrentTextAttr, (uint8_t)c);
  if (DriverSnowCheck) {
    DisableInterrupts();
    AwaitRetrace();
    PokeW(p, cell);
    EnableInterrupts();
  } else {
    PokeW(p, cell);
  }
}

}  // namespace

void AwaitRetrace() {
  for (;;) {
    uint8_t s = InPort(0x3DA);
    if (s & 0x08) return;       // vertical retrace: go at once
    if (!(s & 0x01)) break;     // display active: wait for the next retrace
  }
  while (!(InPort(0x3DA) & 0x01)) {
  }
}

void ScreenInit() {
  ReadScreenGeometry();
  Regs r = Video(0x0800);  // character and attribute under the cursor
  CurrentTextAttr = StartTextAttr = Hi(r.ax);
  PendingScan = 0;
}

void ScreenRetakeMode() { ReadScreenGeometry(); }

void TextMode(uint16_t mode) {
  Video((uint16_t)(mode & 0x7F));
  if (mode & Font8x8) {
    Regs r = NewRegs();
    r.ax = 0x1112;
    r.bx = 0;
    Interrupt(0x10, r);
  }
  ReadScreenGeometry();
  CurrentTextAttr = StartTextAttr;
}

void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > Columns || y2 > Rows) return;
  WindowLeft = x1;
  WindowTop = y1;
  WindowRight = x2;
  WindowBottom = y2;
  CursorSet(x1, y1);
}

void GotoXY(uint8_t x, uint8_t y) {
  if (x < 1 || y < 1 || x > WindowRight - WindowLeft + 1 || y > WindowBottom - WindowTop + 1) return;
  CursorSet((uint8_t)(WindowLeft + x - 1), (uint8_t)(WindowTop + y - 1));
}

uint8_t WhereX() {
  uint8_t col, row;
  CursorGet(col, row);
  return (uint8_t)(col - WindowLeft + 1);
}

uint8_t WhereY() {
  uint8_t col, row;
  CursorGet(col, row);
  return (uint8_t)(row - WindowTop + 1);
}

void ClrScr() {
  ScrollRect(0x06, 0, WindowLeft, WindowTop, WindowRight, WindowBottom);
  CursorSet(WindowLeft, WindowTop);
}

void ClrEol() {
  uint8_t col, row;
  CursorGet(col, row);
  ScrollRect(0x06, 0, col, row, WindowRight, row);
}

void InsLine() {
  uint8_t col, row;
  CursorGet(col, row);
  ScrollRect(0x07, 1, WindowLeft, row, WindowRight, WindowBottom);
}

void DelLine() {
  uint8_t col, row;
  CursorGet(col, row);
  ScrollRect(0x06, 1, WindowLeft, row, WindowRight, WindowBottom);
}

namespace {

// One character at (Col, Row), the cursor kept by the caller.
void Emit(char c, uint8_t& col, uint8_t& row) {
  switch (c) {
    case 0x07: {
      Regs r = NewRegs();
      r.ax = 0x0E07;
      Interrupt(0x10, r);
      return;
    }
    case 0x08:
      if (col > WindowLeft) col--;
      return;
    case 0x0D:
      col = WindowLeft;
      return;
    case 0x0A:
      break;
    default:
      PutCell(col, row, c);
      if (++col <= WindowRight) return;
      col = WindowLeft;
      break;
  }
  if (row < WindowBottom)
    row++;
  else
    ScrollRect(0x06, 1, WindowLeft, WindowTop, WindowRight, WindowBottom);
}

}  // namespace

void WriteText(StrArg s) {
  BreakCheck();
  uint8_t col, row;
  CursorGet(col, row);
  for (uint16_t i = 1; i <= s[0]; i++) Emit((char)s[i], col, row);
  CursorSet(col, row);
}

void WriteChar(char c) {
  uint8_t s[2] = {1, (uint8_t)c};
  WriteText(s);
}

void WriteLine() { WriteText("\r\n"_s); }

void Delay(uint16_t ms) {
  Regs r = NewRegs();
  uint32_t us = (uint32_t)ms * 1000;
  r.ax = 0x8600;
  r.cx = (uint16_t)(us >> 16);
  r.dx = (uint16_t)us;
  Interrupt(0x15, r);
}

bool KeyPressed() {
  BreakCheck();
  if (PendingScan) return true;
  Regs r = NewRegs();
  r.ax = 0x0100;
  Interrupt(0x16, r);
  return !(r.flags & ZeroFlag);
}

char ReadKey() {
  BreakCheck();
  if (PendingScan) {
    char c = (char)PendingScan;
    PendingScan = 0;
    return c;
  }
  Regs r = NewRegs();
  r.ax = 0x0000;
  Interrupt(0x16, r);
  BreakCheck();
  if (Lo(r.ax) == 0) PendingScan = Hi(r.ax);
  return (char)Lo(r.ax);
}

void ScreenGiveBack() {
  WindowLeft = WindowTop = 1;
  WindowRight = Columns;
  WindowBottom = Rows;
  CurrentTextAttr = StartTextAttr;
  ClrScr();
  Regs r = NewRegs();
  r.ax = 0x0100;
  r.cx = VideoSegment == 0xB000 ? 0x0C0D : 0x0607;
  Interrupt(0x10, r);
}
