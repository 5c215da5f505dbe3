// The PC model's display: the video BIOS (INT 10h), the BIOS data area's
// video fields, the screen buffers at B000h and B800h, and the CGA mode
// control (3D8h) and status (3DAh) ports.
#include <string.h>

#include "machine/host/pcmodel.h"

namespace {

enum : uint16_t {
  BdaMode = 0x449,
  BdaColumns = 0x44A,
  BdaPageSize = 0x44C,
  BdaPageStart = 0x44E,
  BdaCursorPos = 0x450,  // 8 pages of (column, row)
  BdaCursorEnd = 0x460,
  BdaCursorStart = 0x461,
  BdaPage = 0x462,
  BdaCrtc = 0x463,
  BdaModeControl = 0x465,
  BdaRows = 0x484,      // rows - 1
  BdaCharHeight = 0x485,
};

uint8_t* Mem() { return ModelMemory(); }
uint8_t& Bda(uint16_t a) { return Mem()[a]; }

bool Blinking;
uint8_t CgaModeReg;
uint32_t StatusReads;
uint32_t StatusReadsEnabled;
// The status reads of the current stretch with interrupts disabled.
bool WaitRead;         // 3DAh was read in it
bool WaitSawActive;    // one of those reads showed the display active
uint8_t WaitLastStatus;
uint32_t RetraceMisses;
uint32_t Beeps;
uint32_t PortWrites3D8;

bool IsVga() { return ModelSettings().adapter == ModelAdapter::Vga; }
bool IsEgaClass() {
  ModelAdapter a = ModelSettings().adapter;
  return a == ModelAdapter::Ega || a == ModelAdapter::Vga;
}

int Answer(int configured, bool byAdapter) { return configured < 0 ? byAdapter : configured; }
bool Answers1A00() {
  ModelAdapter a = ModelSettings().adapter;
  return Answer(ModelSettings().answers1A00, a == ModelAdapter::Vga || a == ModelAdapter::Mcga);
}
bool AnswersEgaInfo() { return Answer(ModelSettings().answersEgaInfo, IsEgaClass()); }
bool Answers1C00() { return Answer(ModelSettings().answers1C00, IsVga()); }
bool Answers1232() { return Answer(ModelSettings().answers1232, IsVga()); }

uint8_t DisplayCode() {
  const ModelConfig& c = ModelSettings();
  if (c.displayCode >= 0) return (uint8_t)c.displayCode;
  switch (c.adapter) {
    case ModelAdapter::Mono: return 0x01;
    case ModelAdapter::Cga: return 0x02;
    case ModelAdapter::Ega: return c.monoDisplay ? 0x05 : 0x04;
    case ModelAdapter::Mcga: return c.monoDisplay ? 0x0B : 0x0C;
    case ModelAdapter::Vga: return c.monoDisplay ? 0x07 : 0x08;
  }
  return 0x02;
}

bool TextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

uint8_t Columns() { return Bda(BdaColumns); }

uint8_t* CellPtr(uint8_t column0, uint8_t row0) {
  uint32_t base = (Bda(BdaMode) == 7 ? 0xB0000u : 0xB8000u);
  return Mem() + base + (row0 * Columns() + column0) * 2;
}

void SetMode(uint8_t mode, bool clear) {
  Bda(BdaMode) = mode;
  uint8_t cols = (mode <= 1) ? 40 : (mode == 4 || mode == 5 || mode == 0x0D) ? 40 : 80;
  Bda(BdaColumns) = cols;
  Bda(BdaColumns + 1) = 0;
  Bda(BdaRows) = 24;
  Bda(BdaCharHeight) = (mode == 7) ? 14 : IsVga() ? 16 : IsEgaClass() ? 14 : 8;
  Bda(BdaPage) = 0;
  memset(Mem() + BdaCursorPos, 0, 16);
  Bda(BdaCrtc) = (mode == 7) ? 0xB4 : 0xD4;
  Bda(BdaCrtc + 1) = 0x03;
  uint16_t pageSize = (uint16_t)(cols * 25 * 2);
  memcpy(Mem() + BdaPageSize, &pageSize, 2);
  memset(Mem() + BdaPageStart, 0, 2);
  if (mode == 7) {
    Bda(BdaCursorStart) = 11;
    Bda(BdaCursorEnd) = 12;
  } else {
    Bda(BdaCursorStart) = 6;
    Bda(BdaCursorEnd) = 7;
  }
  CgaModeReg = (mode == 7) ? 0x29 : (mode == 2 ? 0x2D : mode <= 1 ? 0x28 : 0x29);
  Bda(BdaModeControl) = CgaModeReg;
  Blinking = true;
  if (clear) {
    uint8_t* p = Mem() + (mode == 7 ? 0xB0000u : 0xB8000u);
    if (TextMode(mode))
      for (int i = 0; i < 0x4000; i++) {
        p[2 * i] = ' ';
        p[2 * i + 1] = 0x07;
      }
    else
      memset(p, 0, 0x8000);
  }
}

void Load8x8Font() {
  if (!IsEgaClass() || !TextMode(Bda(BdaMode))) return;
  uint8_t rows = IsVga() ? 50 : 43;
  Bda(BdaRows) = (uint8_t)(rows - 1);
  Bda(BdaCharHeight) = 8;
  uint16_t pageSize = (uint16_t)(Columns() * rows * 2);
  memcpy(Mem() + BdaPageSize, &pageSize, 2);
  // The font load resets the cursor to the shape of the new cell height.
  Bda(BdaCursorStart) = 6;
  Bda(BdaCursorEnd) = 7;
}

void Scroll(Regs& r, bool up) {
  uint8_t lines = Lo(r.ax), attr = Hi(r.bx);
  int top = Hi(r.cx), left = Lo(r.cx), bottom = Hi(r.dx), right = Lo(r.dx);
  int maxRow = Bda(BdaRows), maxCol = Columns() - 1;
  if (bottom > maxRow) bottom = maxRow;
  if (right > maxCol) right = maxCol;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = (uint8_t)height;
  int width = (right - left + 1) * 2;
  if (up) {
    for (int row = top; row + lines <= bottom; row++)
      memmove(CellPtr((uint8_t)left, (uint8_t)row), CellPtr((uint8_t)left, (uint8_t)(row + lines)), width);
    for (int row = bottom - lines + 1; row <= bottom; row++)
      for (int c = left; c <= right; c++) {
        CellPtr((uint8_t)c, (uint8_t)row)[0] = ' ';
        CellPtr((uint8_t)c, (uint8_t)row)[1] = attr;
      }
  } else {
    for (int row = bottom; row - lines >= top; row--)
      memmove(CellPtr((uint8_t)left, (uint8_t)row), CellPtr((uint8_t)left, (uint8_t)(row - lines)), width);
    for (int row = top; row < top + lines; row++)
      for (int c = left; c <= right; c++) {
        CellPtr((uint8_t)c, (uint8_t)row)[0] = ' ';
        CellPtr((uint8_t)c, (uint8_t)row)[1] = attr;
      }
  }
}

uint8_t& CursorColumn0() { return Bda((uint16_t)(BdaCursorPos + 2 * Bda(BdaPage))); }
uint8_t& CursorRow0() { return Bda((uint16_t)(BdaCursorPos + 2 * Bda(BdaPage) + 1)); }

void Teletype(uint8_t ch, uint8_t attr) {
  uint8_t& col = CursorColumn0();
  uint8_t& row = CursorRow0();
  switch (ch) {
    case 0x07: Beeps++; return;
    case 0x08: if (col > 0) col--; return;
    case 0x0D: col = 0; return;
    case 0x0A: break;
    default:
      CellPtr(col, row)[0] = ch;
      if (!TextMode(Bda(BdaMode))) break;
      (void)attr;
      if (++col < Columns()) return;
      col = 0;
      break;
  }
  if (row < Bda(BdaRows)) {
    row++;
    return;
  }
  Regs s = {};
  s.ax = 0x0601;
  s.bx = (uint16_t)(CellPtr(0, row)[1] << 8);
  s.cx = 0;
  s.dx = Word(Bda(BdaRows), (uint8_t)(Columns() - 1));
  Scroll(s, true);
}

}  // namespace

void ModelVideoReset() {
  StatusReads = 0;
  StatusReadsEnabled = 0;
  WaitRead = WaitSawActive = false;
  RetraceMisses = 0;
  Beeps = 0;
  PortWrites3D8 = 0;
  const ModelConfig& c = ModelSettings();
  int mode = c.startMode;
  if (mode < 0) mode = (c.adapter == ModelAdapter::Mono || (c.monoDisplay && IsEgaClass())) ? 7 : 3;
  SetMode((uint8_t)mode, true);
  if (c.rows != 25) Load8x8Font();
}

void ModelVideoService(Regs& r) {
  uint8_t ah = Hi(r.ax), al = Lo(r.ax);
  switch (ah) {
    case 0x00:
      SetMode(al & 0x7F, !(al & 0x80));
      break;
    case 0x01:
      Bda(BdaCursorStart) = Hi(r.cx);
      Bda(BdaCursorEnd) = Lo(r.cx);
      break;
    case 0x02:
      Bda((uint16_t)(BdaCursorPos + 2 * (Hi(r.bx) & 7))) = Lo(r.dx);
      Bda((uint16_t)(BdaCursorPos + 2 * (Hi(r.bx) & 7) + 1)) = Hi(r.dx);
      break;
    case 0x03:
      r.cx = Word(Bda(BdaCursorStart), Bda(BdaCursorEnd));
      r.dx = Word(Bda((uint16_t)(BdaCursorPos + 2 * (Hi(r.bx) & 7) + 1)),
                  Bda((uint16_t)(BdaCursorPos + 2 * (Hi(r.bx) & 7))));
      break;
    case 0x06:
    case 0x07:
      Scroll(r, ah == 0x06);
      break;
    case 0x08: {
      uint8_t* p = CellPtr(CursorColumn0(), CursorRow0());
      r.ax = Word(p[1], p[0]);
      break;
    }
    case 0x09:
    case 0x0A: {
      uint8_t* p = CellPtr(CursorColumn0(), CursorRow0());
      for (uint16_t i = 0; i < r.cx; i++) {
        p[2 * i] = al;
        if (ah == 0x09) p[2 * i + 1] = Lo(r.bx);
      }
      break;
    }
    case 0x0E:
      Teletype(al, Lo(r.bx));
      break;
    case 0x0F:
      r.ax = Word(Columns(), Bda(BdaMode));
      SetHi(r.bx, Bda(BdaPage));
      break;
    case 0x10:
      if (al == 0x03 && IsEgaClass()) Blinking = Lo(r.bx) != 0;
      break;
    case 0x11:
      if (al == 0x12 || al == 0x02) Load8x8Font();
      break;
    case 0x12:
      if (Lo(r.bx) == 0x10 && AnswersEgaInfo()) {
        r.bx = Word(ModelSettings().monoDisplay || ModelSettings().adapter == ModelAdapter::Mono, 0x03);
        r.cx = 0x0009;
      } else if (Lo(r.bx) == 0x32 && Answers1232()) {
        SetLo(r.ax, 0x12);
      }
      break;
    case 0x1A:
      if (al == 0x00 && Answers1A00()) {
        SetLo(r.ax, 0x1A);
        r.bx = DisplayCode();
      }
      break;
    case 0x1C:
      if (al == 0x00 && Answers1C00()) {
        SetLo(r.ax, 0x1C);
        r.bx = 0x000C;
      }
      break;
    default:
      break;
  }
}

uint8_t ModelPortIn(uint16_t port) {
  if (port == 0x3DA) {
    // Of every eight reads, five see the display active and three a
    // horizontal retrace; one read in 64 sees the vertical retrace: enough
    // for a retrace wait to meet a retrace under way, its end and the next.
    uint32_t n = StatusReads++;
    if (ModelInterruptsEnabled()) StatusReadsEnabled++;
    uint8_t v = (n % 8 >= 5) ? 0x01 : 0x00;
    if ((n & 63) == 63) v |= 0x08;
    if (!ModelInterruptsEnabled()) {
      WaitRead = true;
      WaitSawActive = WaitSawActive || !(v & 0x01);
      WaitLastStatus = v;
    }
    return v;
  }
  return 0xFF;
}

void ModelPortOut(uint16_t port, uint8_t value) {
  if (port == 0x3D8) {
    PortWrites3D8++;
    CgaModeReg = value;
    Bda(BdaModeControl) = value;
    if (ModelSettings().adapter == ModelAdapter::Cga) Blinking = (value & 0x20) != 0;
  }
}

uint32_t ModelPortWrites(uint16_t port) { return port == 0x3D8 ? PortWrites3D8 : 0; }
uint8_t ModelCgaModeRegister() { return CgaModeReg; }
uint32_t ModelStatusReads() { return StatusReads; }
uint32_t ModelStatusReadsEnabled() { return StatusReadsEnabled; }
uint32_t ModelRetraceMisses() { return RetraceMisses; }

void ModelRetraceWaitEnded() {
  bool atRetrace = (WaitLastStatus & 0x08) || ((WaitLastStatus & 0x01) && WaitSawActive);
  if (WaitRead && !atRetrace) RetraceMisses++;
  WaitRead = WaitSawActive = false;
}
uint32_t ModelBeeps() { return Beeps; }
bool ModelBlinking() { return Blinking; }

uint8_t ModelVideoMode() { return Bda(BdaMode); }
uint8_t ModelRows() { return (uint8_t)(Bda(BdaRows) + 1); }
uint16_t ModelScreenSegment() { return Bda(BdaMode) == 7 ? 0xB000 : 0xB800; }

uint8_t ModelChar(int column, int row) { return CellPtr((uint8_t)(column - 1), (uint8_t)(row - 1))[0]; }
uint8_t ModelAttr(int column, int row) { return CellPtr((uint8_t)(column - 1), (uint8_t)(row - 1))[1]; }

std::string ModelRowText(int row) {
  std::string s;
  for (int c = 1; c <= Columns(); c++) s += (char)ModelChar(c, row);
  return s;
}

void ModelCursor(int& column, int& row) {
  column = CursorColumn0() + 1;
  row = CursorRow0() + 1;
}

uint16_t ModelCursorShape() { return Word(Bda(BdaCursorStart), Bda(BdaCursorEnd)); }

bool ModelCursorVisible() {
  uint8_t start = Bda(BdaCursorStart);
  return !(start & 0x20) && (start & 0x1F) <= (Bda(BdaCursorEnd) & 0x1F);
}
