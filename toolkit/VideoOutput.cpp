// VideoOutput: display detection, the screen buffer and direct writes,
// attributes, frames, boxes and coloured text.
#include "toolkit/VideoOutput.h"

#include "runtime/screen.h"

uint16_t ScreenSegment;
uint16_t TargetSegment;
uint16_t PageOffset;
bool WaitForRetrace;

namespace {

// Rows of the screen page as the BIOS reports them (rows - 1 at 0040:0084
// on an EGA or later, 0 before it): 25 when it reports fewer, and at most
// 50, the most that any text mode here has, so the page stays within the
// screen buffer.
uint8_t PageRows() {
  uint8_t rows = (uint8_t)(PeekB(MakeFar(0x40, 0x84)) + 1);
  if (rows < 25) return 25;
  return rows > 50 ? 50 : rows;
}

// How many of Count cells from (Column, Row) a write stores: none when the
// start lies outside the page (column 0 or above 80, row 0 or below the
// last row), else those up to the page's last cell. What falls outside
// the page is dropped, so nothing lands outside the screen buffer.
uint16_t CellsInPage(uint8_t column, uint8_t row, uint16_t count) {
  uint8_t rows = PageRows();
  if (column < 1 || column > 80 || row < 1 || row > rows) return 0;
  uint16_t room = (uint16_t)((rows - row) * 80 + 81 - column);
  return count < room ? count : room;
}

void StoreWord(FarPtr p, uint16_t v) {
  if (WaitForRetrace) {
    DisableInterrupts();
    AwaitRetrace();
    PokeW(p, v);
    EnableInterrupts();
  } else {
    PokeW(p, v);
  }
}

void StoreByte(FarPtr p, uint8_t v) {
  if (WaitForRetrace) {
    DisableInterrupts();
    AwaitRetrace();
    PokeB(p, v);
    EnableInterrupts();
  } else {
    PokeB(p, v);
  }
}

}  // namespace

uint8_t CurrentVideoMode() { return Lo(Video(0x0F00).ax); }

DisplayKind DetectDisplayKind() {
  Regs r = Video(0x1A00);
  if (Lo(r.ax) == 0x1A) {
    switch (Lo(r.bx)) {
      case 0x00: return NoDisplay;
      case 0x01: return MonoDisplay;
      case 0x04: return EgaColourDisplay;
      case 0x05: return EgaMonoDisplay;
      case 0x07: return VgaMonoDisplay;
      case 0x08: return VgaColourDisplay;
      case 0x0A:
      case 0x0C: return McgaColourDisplay;
      case 0x0B: return McgaMonoDisplay;
      default: return CgaDisplay;
    }
  }
  r = Video(0x1200, 0x0010);
  if (r.bx == 0x0010) {
    Regs e = NewRegs();
    Interrupt(0x11, e);
    return ((e.ax >> 4) & 3) == 3 ? MonoDisplay : CgaDisplay;
  }
  return Hi(r.bx) == 0 ? EgaColourDisplay : EgaMonoDisplay;
}

bool IsColourDisplay() {
  switch (DetectDisplayKind()) {
    case MonoDisplay:
    case McgaMonoDisplay:
    case EgaMonoDisplay:
    case VgaMonoDisplay:
      return false;
    default:
      return CurrentVideoMode() != 2;
  }
}

bool HasEgaVga() {
  if (Lo(Video(0x1C00, 0, 0x0007).ax) == 0x1C) return true;
  if (Lo(Video(0x1200, 0x0032).ax) == 0x12) return true;
  return Video(0x1200, 0x0010, 0xFFFF).cx != 0xFFFF;
}

void SelectVideoSegment() {
  if (CurrentVideoMode() == 7) {
    ScreenSegment = 0xB000;
    WaitForRetrace = false;
  } else {
    ScreenSegment = 0xB800;
    WaitForRetrace = !HasEgaVga();
  }
  TargetSegment = ScreenSegment;
  PageOffset = 0;
}

void InitVideoOutput() { SelectVideoSegment(); }

FarPtr CellAddress(uint8_t column, uint8_t row) {
  return MakeFar(TargetSegment, (uint16_t)((row - 1) * 160 + (column - 1) * 2 + PageOffset));
}

void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, StrArg text) {
  uint16_t n = CellsInPage(column, row, text[0]);
  FarPtr p = CellAddress(column, row);
  for (uint16_t i = 1; i <= n; i++, p += 2) StoreWord(p, Word(attribute, text[i]));
}

void WriteCharsAt(uint8_t column, uint8_t row, StrArg text) {
  uint16_t n = CellsInPage(column, row, text[0]);
  FarPtr p = CellAddress(column, row);
  for (uint16_t i = 1; i <= n; i++, p += 2) StoreByte(p, text[i]);
}

void WriteAttrsAt(uint8_t column, uint8_t row, uint8_t attribute, uint16_t width) {
  uint16_t n = CellsInPage(column, row, width);
  FarPtr p = CellAddress(column, row) + 1;
  for (uint16_t i = 0; i < n; i++, p += 2) StoreByte(p, attribute);
}

uint8_t MakeAttr(uint8_t fore, uint8_t back) { return (uint8_t)((back << 4) | fore); }

void PaintAttrRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back) {
  uint8_t attribute = MakeAttr(fore, back);
  uint8_t width = (uint8_t)(x2 - x1 + 1);
  if (y1 > y2) return;
  for (uint16_t row = y1; row <= y2; row++) WriteAttrsAt(x1, (uint8_t)row, attribute, width);
}

String<80> RepeatChar(uint8_t times, char character) {
  String<80> s;
  s.Clear();
  if (times > 80) times = 1;
  for (uint8_t i = 0; i < times; i++) s.Append(character);
  return s;
}

void BlankRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fore, uint8_t back) {
  if (x2 > 80) x2 = 80;
  uint8_t attribute = MakeAttr(fore, back);
  if (y1 > y2) return;
  String<80> blanks = RepeatChar((uint8_t)(x2 - x1 + 1), ' ');
  for (int16_t row = y1; row <= y2; row++) WriteAt((uint8_t)x1, (uint8_t)row, attribute, blanks);
}

namespace {

// Corners top left, top right, bottom left, bottom right; horizontal; vertical.
const uint8_t FrameChars[5][6] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
};

void PutChar(int16_t column, int16_t row, uint8_t attribute, uint8_t c) {
  uint8_t s[2] = {1, c};
  WriteAt((uint8_t)column, (uint8_t)row, attribute, s);
}

}  // namespace

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style) {
  uint8_t ch[6];
  for (uint8_t i = 0; i < 6; i++)
    ch[i] = (style >= 0 && style <= 4) ? FrameChars[style][i] : (uint8_t)style;
  uint8_t attribute = MakeAttr((uint8_t)fore, (uint8_t)back);
  String<80> line = RepeatChar((uint8_t)(x2 - x1 - 1), (char)ch[4]);
  PutChar(x1, y1, attribute, ch[0]);
  WriteAt((uint8_t)(x1 + 1), (uint8_t)y1, attribute, line);
  PutChar(x2, y1, attribute, ch[1]);
  for (int16_t row = (int16_t)(y1 + 1); row <= y2 - 1; row++) {
    PutChar(x1, row, attribute, ch[5]);
    PutChar(x2, row, attribute, ch[5]);
  }
  PutChar(x1, y2, attribute, ch[2]);
  WriteAt((uint8_t)(x1 + 1), (uint8_t)y2, attribute, line);
  PutChar(x2, y2, attribute, ch[3]);
}

void DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fore, int16_t back, int16_t style) {
  BlankRect(x1, y1, x2, y2, (uint8_t)fore, (uint8_t)back);
  DrawFrame((int16_t)(x1 + 1), y1, (int16_t)(x2 - 1), y2, fore, back, style);
}

void WriteInColours(uint8_t column, uint8_t row, uint8_t fore, uint8_t back, StrArg text) {
  String<80> cut;
  cut.Assign(text);
  WriteAt(column, row, MakeAttr(fore, back), cut);
}

void CentreInColours(uint8_t left, uint8_t right, uint8_t row, uint8_t fore, uint8_t back, StrArg text) {
  String<80> cut;
  cut.Assign(text);
  int16_t length = cut.Length();
  int16_t width = (int16_t)(right - left + 1);
  if (length >= width)
    WriteInColours(left, row, fore, back, cut);
  else
    WriteInColours((uint8_t)(left + (width - length) / 2), row, fore, back, cut);
}
