// VideoOutput and BlinkSwitch on the PC model: display detection, the
// screen segment and retrace switch, the direct writes, attributes,
// frames, boxes and coloured text, and the bright-background switch.
#include "toolkit/VideoOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/model_fixture.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/FillStrings.h"

namespace {

// INT 10h calls of the log with AH = Function, and BL = Bl when given.
size_t VideoCalls(uint8_t function, int bl = -1) {
  size_t n = 0;
  for (const ModelCall& c : ModelCalls())
    if (c.intNo == 0x10 && Hi(c.ax) == function && (bl < 0 || Lo(c.bx) == bl)) n++;
  return n;
}

// The display-detection answers of a machine, the rest as on a VGA.
ModelConfig Answers(int code1A00, int egaInfo, int equipment = -1, bool monoDisplay = false) {
  ModelConfig c;
  c.answers1A00 = code1A00 >= 0;
  c.displayCode = code1A00;
  c.answersEgaInfo = egaInfo;
  c.equipmentVideo = equipment;
  c.monoDisplay = monoDisplay;
  return c;
}

TEST(DetectDisplayKind, DisplayCombinationCodeDecides) {
  struct Case {
    int code;
    DisplayKind kind;
  } cases[] = {
      {0x00, NoDisplay},         {0x01, MonoDisplay},       {0x02, CgaDisplay},
      {0x03, CgaDisplay},        {0x04, EgaColourDisplay},  {0x05, EgaMonoDisplay},
      {0x06, CgaDisplay},        {0x07, VgaMonoDisplay},    {0x08, VgaColourDisplay},
      {0x09, CgaDisplay},        {0x0A, McgaColourDisplay}, {0x0B, McgaMonoDisplay},
      {0x0C, McgaColourDisplay}, {0x0D, CgaDisplay},        {0x80, CgaDisplay},
      {0xFF, CgaDisplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << std::hex << c.code);
    StartMachine(Answers(c.code, 1));
    ModelClearCalls();
    EXPECT_EQ(DetectDisplayKind(), c.kind);
    // Nothing else is asked once the display combination code answers.
    EXPECT_EQ(ModelCalls().size(), 1u);
    EXPECT_EQ(ModelCalls()[0].ax, 0x1A00);
  }
}

TEST(DetectDisplayKind, WithoutCombinationCodeEgaInformationOrEquipmentDecides) {
  struct Case {
    const char* name;
    ModelConfig config;
    DisplayKind kind;
    size_t equipmentCalls;
  } cases[] = {
      {"EGA information BH 0", Answers(-1, 1, -1, false), EgaColourDisplay, 0},
      {"EGA information BH 1", Answers(-1, 1, -1, true), EgaMonoDisplay, 0},
      {"equipment bits 0", Answers(-1, 0, 0), CgaDisplay, 1},
      {"equipment bits 1", Answers(-1, 0, 1), CgaDisplay, 1},
      {"equipment bits 2", Answers(-1, 0, 2), CgaDisplay, 1},
      {"equipment bits 3", Answers(-1, 0, 3), MonoDisplay, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMachine(c.config);
    ModelClearCalls();
    EXPECT_EQ(DetectDisplayKind(), c.kind);
    ASSERT_GE(ModelCalls().size(), 2u);
    EXPECT_EQ(ModelCalls()[0].ax, 0x1A00);
    EXPECT_EQ(Hi(ModelCalls()[1].ax), 0x12);
    EXPECT_EQ(ModelCalls()[1].bx, 0x0010);
    EXPECT_EQ(ModelCallCount(0x11), c.equipmentCalls);
  }
}

TEST(DetectDisplayKind, RealAdaptersOfTheModel) {
  struct Case {
    ModelConfig config;
    DisplayKind kind;
  } cases[] = {
      {Machine(ModelAdapter::Mono), MonoDisplay},
      {Machine(ModelAdapter::Cga), CgaDisplay},
      {Machine(ModelAdapter::Ega), EgaColourDisplay},
      {Machine(ModelAdapter::Ega, true), EgaMonoDisplay},
      {Machine(ModelAdapter::Mcga), McgaColourDisplay},
      {Machine(ModelAdapter::Mcga, true), McgaMonoDisplay},
      {Machine(ModelAdapter::Vga), VgaColourDisplay},
      {Machine(ModelAdapter::Vga, true), VgaMonoDisplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << (int)c.config.adapter << " mono " << c.config.monoDisplay);
    StartMachine(c.config);
    EXPECT_EQ(DetectDisplayKind(), c.kind);
  }
}

TEST(IsColourDisplay, MonoKindsAndModeTwoAreNotColour) {
  struct Case {
    const char* name;
    ModelConfig config;
    int mode;
    bool colour;
  } cases[] = {
      {"VGA colour, mode 3", Machine(ModelAdapter::Vga), 3, true},
      {"VGA colour, mode 2", Machine(ModelAdapter::Vga), 2, false},
      {"VGA colour, mode 7", Machine(ModelAdapter::Vga), 7, true},
      {"VGA mono, mode 7", Machine(ModelAdapter::Vga, true), 7, false},
      {"EGA mono, mode 7", Machine(ModelAdapter::Ega, true), 7, false},
      {"MCGA mono, mode 3", Machine(ModelAdapter::Mcga, true), 3, false},
      {"MCGA colour, mode 2", Machine(ModelAdapter::Mcga), 2, false},
      {"monochrome adapter", Machine(ModelAdapter::Mono), 7, false},
      {"CGA, mode 3", Machine(ModelAdapter::Cga), 3, true},
      {"CGA, mode 2", Machine(ModelAdapter::Cga), 2, false},
      {"CGA, mode 7", Machine(ModelAdapter::Cga), 7, true},
      {"no display, mode 3", Answers(0x00, 1), 3, true},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.config.startMode = c.mode;
    StartMachine(c.config);
    EXPECT_EQ(IsColourDisplay(), c.colour);
  }
}

// The three probes of HasEgaVga in the log, in order: 1 for 1C00h, 2 for
// 1200h/BL=32h, 3 for the EGA information with CX=FFFFh.
std::vector<int> ProbesMade() {
  std::vector<int> probes;
  for (const ModelCall& c : ModelCalls()) {
    if (c.intNo != 0x10) continue;
    if (c.ax == 0x1C00 && c.cx == 0x0007) probes.push_back(1);
    else if (c.ax == 0x1200 && Lo(c.bx) == 0x32) probes.push_back(2);
    else if (Hi(c.ax) == 0x12 && Lo(c.bx) == 0x10 && c.cx == 0xFFFF) probes.push_back(3);
    else probes.push_back(0);
  }
  return probes;
}

TEST(HasEgaVga, FirstAnsweringProbeStopsTheRest) {
  struct Case {
    int answers1C00, answers1232, answersEgaInfo;
    bool result;
    std::vector<int> probes;
  } cases[] = {
      {0, 0, 0, false, {1, 2, 3}}, {1, 0, 0, true, {1}},       {1, 1, 1, true, {1}},
      {0, 1, 0, true, {1, 2}},     {0, 1, 1, true, {1, 2}},    {0, 0, 1, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answers " << c.answers1C00 << c.answers1232 << c.answersEgaInfo);
    ModelConfig config = Machine(ModelAdapter::Cga);
    config.answers1C00 = c.answers1C00;
    config.answers1232 = c.answers1232;
    config.answersEgaInfo = c.answersEgaInfo;
    StartMachine(config);
    ModelClearCalls();
    EXPECT_EQ(HasEgaVga(), c.result);
    EXPECT_EQ(ProbesMade(), c.probes);
  }
}

TEST(SelectVideoSegment, SegmentAndRetraceByModeAndAdapter) {
  struct Case {
    const char* name;
    ModelConfig config;
    int mode;
    uint16_t segment;
    bool retrace;
    bool probes;  // HasEgaVga asked
  } cases[] = {
      {"monochrome adapter", Machine(ModelAdapter::Mono), -1, 0xB000, false, false},
      {"VGA mono display", Machine(ModelAdapter::Vga, true), -1, 0xB000, false, false},
      {"VGA colour in mode 7", Machine(ModelAdapter::Vga), 7, 0xB000, false, false},
      {"CGA in mode 7", Machine(ModelAdapter::Cga), 7, 0xB000, false, false},
      {"CGA mode 3", Machine(ModelAdapter::Cga), 3, 0xB800, true, true},
      {"CGA mode 2", Machine(ModelAdapter::Cga), 2, 0xB800, true, true},
      {"EGA mode 3", Machine(ModelAdapter::Ega), 3, 0xB800, false, true},
      {"VGA mode 3", Machine(ModelAdapter::Vga), 3, 0xB800, false, true},
      {"MCGA mode 3 (no probe answers)", Machine(ModelAdapter::Mcga), 3, 0xB800, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelConfig config = c.config;
    config.startMode = c.mode;
    StartMachine(config);
    ScreenSegment = TargetSegment = PageOffset = 0x1234;
    ModelClearCalls();
    SelectVideoSegment();
    EXPECT_EQ(ScreenSegment, c.segment);
    EXPECT_EQ(TargetSegment, c.segment);
    EXPECT_EQ(PageOffset, 0);
    EXPECT_EQ(WaitForRetrace, c.retrace);
    EXPECT_EQ(VideoCalls(0x1C) + VideoCalls(0x12) > 0, c.probes);
  }
}

TEST(SelectVideoSegment, AnyAnsweringProbeTurnsTheRetraceWaitOff) {
  for (int probe = 0; probe < 3; probe++) {
    SCOPED_TRACE(probe);
    ModelConfig config = Machine(ModelAdapter::Cga);
    config.answers1C00 = probe == 0;
    config.answers1232 = probe == 1;
    config.answersEgaInfo = probe == 2;
    StartMachine(config);
    InitVideoOutput();
    EXPECT_EQ(ScreenSegment, 0xB800);
    EXPECT_FALSE(WaitForRetrace);
  }
}

// Fixture: a VGA in mode 3 with a patterned screen, or another machine.
class DirectWrites : public testing::Test {
 protected:
  void Start(const ModelConfig& config = ModelConfig()) {
    StartToolkit(config);
    FillScreenPattern();
    before = ScreenBytes();
  }
  // The page as it was, with the cells from (Column, Row) changed to
  // Chars (empty: keep) and Attr (-1: keep).
  std::vector<uint8_t> Expect(int column, int row, const std::string& chars, int attr, int count = -1) {
    std::vector<uint8_t> e = before;
    if (count < 0) count = (int)chars.size();
    for (int i = 0; i < count; i++) {
      size_t at = ((row - 1) * 80 + column - 1 + i) * 2;
      if (!chars.empty()) e[at] = (uint8_t)chars[i];
      if (attr >= 0) e[at + 1] = (uint8_t)attr;
    }
    return e;
  }
  std::vector<uint8_t> before;
};

std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (char)('a' + i % 26);
  return s;
}

TEST_F(DirectWrites, WriteAtRunsOverRowEnds) {
  Start();
  WriteAt(1, 3, 0x1E, Str(Letters(85)));
  EXPECT_EQ(CellDifferences(Expect(1, 3, Letters(85), 0x1E), ScreenBytes()), "");
  EXPECT_EQ(ScreenText(1, 4, 6), Letters(85).substr(80) + (char)before[3 * 160 + 10]);

  Start();
  WriteAt(80, 5, 0x4F, Str("XY"));
  EXPECT_EQ(ModelChar(80, 5), 'X');
  EXPECT_EQ(ModelChar(1, 6), 'Y');
  EXPECT_EQ(ModelAttr(1, 6), 0x4F);
  EXPECT_EQ(CellDifferences(Expect(80, 5, "XY", 0x4F), ScreenBytes()), "");
}

TEST_F(DirectWrites, CharsKeepAttributesAndAttributesKeepChars) {
  Start();
  WriteCharsAt(75, 10, Str(Letters(12)));
  EXPECT_EQ(CellDifferences(Expect(75, 10, Letters(12), -1), ScreenBytes()), "");

  Start();
  WriteAttrsAt(40, 12, 0x5A, 7);
  EXPECT_EQ(CellDifferences(Expect(40, 12, "", 0x5A, 7), ScreenBytes()), "");
}

TEST_F(DirectWrites, EmptyWritesChangeNothing) {
  for (ModelAdapter adapter : {ModelAdapter::Vga, ModelAdapter::Cga}) {
    SCOPED_TRACE((int)adapter);
    Start(Machine(adapter));
    EXPECT_EQ(WaitForRetrace, adapter == ModelAdapter::Cga);
    uint32_t reads = ModelStatusReads();
    WriteAt(5, 5, 0x1F, Str(""));
    WriteCharsAt(5, 5, Str(""));
    WriteAttrsAt(5, 5, 0x1F, 0);
    EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
    EXPECT_EQ(ModelStatusReads(), reads);
    EXPECT_EQ(ModelInterruptDisables(), 0u);
  }
}

TEST_F(DirectWrites, AttributesOverTwoWholeRows) {
  Start();
  WriteAttrsAt(1, 7, 0x30, 160);
  EXPECT_EQ(CellDifferences(Expect(1, 7, "", 0x30, 160), ScreenBytes()), "");
}

// Each write of N cells waits N times for the retrace when WaitForRetrace
// is set: N times interrupts off, at least one status read per cell, every
// status read with interrupts off, each wait ending at the start of a
// retrace, and interrupts on again at the end.
TEST_F(DirectWrites, OneRetraceWaitPerCell) {
  struct Write {
    const char* name;
    void (*write)(uint16_t cells);
  } writes[] = {
      {"WriteAt", [](uint16_t n) { WriteAt(1, 2, 0x1F, Str(Letters(n))); }},
      {"WriteCharsAt", [](uint16_t n) { WriteCharsAt(1, 2, Str(Letters(n))); }},
      {"WriteAttrsAt", [](uint16_t n) { WriteAttrsAt(1, 2, 0x1F, n); }},
  };
  for (const Write& w : writes)
    for (uint16_t n : {1, 2, 80, 255}) {
      SCOPED_TRACE(testing::Message() << w.name << " " << n);
      Start(Machine(ModelAdapter::Cga));
      ASSERT_TRUE(WaitForRetrace);
      uint32_t reads = ModelStatusReads(), disables = ModelInterruptDisables();
      w.write(n);
      EXPECT_EQ(ModelInterruptDisables() - disables, n);
      EXPECT_GE(ModelStatusReads() - reads, n);
      EXPECT_EQ(ModelStatusReadsEnabled(), 0u);
      EXPECT_EQ(ModelRetraceMisses(), 0u);
      EXPECT_TRUE(ModelInterruptsEnabled());
      EXPECT_NE(ScreenBytes(), before);

      Start(Machine(ModelAdapter::Vga));
      ASSERT_FALSE(WaitForRetrace);
      w.write(n);
      EXPECT_EQ(ModelStatusReads(), 0u);
      EXPECT_EQ(ModelInterruptDisables(), 0u);
      EXPECT_NE(ScreenBytes(), before);
    }
}

// What lies outside the page (80 x the rows) is dropped, and nothing is
// written anywhere else in memory: the whole range of both screen buffers
// and the 64 KB behind B800h stay as they were but for the cells expected.
TEST_F(DirectWrites, WritesOutsideThePageAreDropped) {
  struct Case {
    const char* name;
    ModelConfig config;
    int column, row, length;
    int written;  // cells stored from (column, row)
  } cases[] = {
      {"column 0", Machine(ModelAdapter::Vga), 0, 3, 4, 0},
      {"column 0 of row 1", Machine(ModelAdapter::Vga), 0, 1, 4, 0},
      {"column 81", Machine(ModelAdapter::Vga), 81, 3, 4, 0},
      {"column 255", Machine(ModelAdapter::Vga), 255, 25, 4, 0},
      {"row 0", Machine(ModelAdapter::Vga), 1, 0, 90, 0},
      {"row 26 of 25", Machine(ModelAdapter::Vga), 1, 26, 4, 0},
      {"row 255", Machine(ModelAdapter::Vga), 10, 255, 4, 0},
      {"past the last cell", Machine(ModelAdapter::Vga), 79, 25, 4, 2},
      {"255 cells from the last row", Machine(ModelAdapter::Vga), 1, 25, 255, 80},
      {"mono: past the last cell", Machine(ModelAdapter::Mono), 80, 25, 3, 1},
      {"mono: row 26", Machine(ModelAdapter::Mono), 1, 26, 3, 0},
      {"EGA 43 rows: row 43", Machine(ModelAdapter::Ega, false, 43), 1, 43, 255, 80},
      {"EGA 43 rows: row 44", Machine(ModelAdapter::Ega, false, 43), 1, 44, 3, 0},
      {"VGA 50 rows: row 50", Machine(ModelAdapter::Vga, false, 50), 1, 50, 255, 80},
      {"VGA 50 rows: row 51", Machine(ModelAdapter::Vga, false, 50), 1, 51, 3, 0},
      {"VGA mono 50 rows: row 50", Machine(ModelAdapter::Vga, true, 50), 71, 50, 20, 10},
      {"EGA mono 43 rows: row 40", Machine(ModelAdapter::Ega, true, 43), 1, 40, 5, 5},
  };
  const uint32_t base = 0xB0000, size = 0x18000;
  for (const Case& c : cases) {
    for (int routine = 0; routine < 3; routine++) {
      SCOPED_TRACE(testing::Message() << c.name << ", routine " << routine);
      Start(c.config);
      ASSERT_EQ(ModelRows(), c.config.rows);
      std::vector<uint8_t> expected = MemoryBytes(0xB000, 0, size);
      uint32_t page = ModelScreenSegment() * 16u - base;
      for (int i = 0; i < c.written; i++) {
        uint32_t at = page + ((c.row - 1) * 80 + c.column - 1 + i) * 2;
        if (routine != 2) expected[at] = (uint8_t)('a' + i % 26);
        if (routine != 1) expected[at + 1] = 0x1E;
      }
      if (routine == 0) WriteAt((uint8_t)c.column, (uint8_t)c.row, 0x1E, Str(Letters(c.length)));
      if (routine == 1) WriteCharsAt((uint8_t)c.column, (uint8_t)c.row, Str(Letters(c.length)));
      if (routine == 2) WriteAttrsAt((uint8_t)c.column, (uint8_t)c.row, 0x1E, (uint16_t)c.length);
      EXPECT_EQ(ByteDifferences(expected, MemoryBytes(0xB000, 0, size), 0xB000), "");
    }
  }
}

TEST(MakeAttr, BackgroundTimesSixteenOrForeground) {
  struct Case {
    uint8_t fore, back, attr;
  } cases[] = {
      {15, 1, 0x1F}, {7, 0, 0x07}, {0, 7, 0x70},  {16, 0, 0x10},  {0, 17, 0x10},
      {15, 15, 0xFF}, {0, 8, 0x80}, {14, 12, 0xCE}, {255, 0, 0xFF}, {1, 255, 0xF1},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeAttr(c.fore, c.back), c.attr) << (int)c.fore << " on " << (int)c.back;
}

TEST_F(DirectWrites, PaintAttrRectSetsAttributesOnly) {
  Start();
  PaintAttrRect(3, 2, 6, 4, 14, 1);
  std::vector<uint8_t> e = before;
  for (int row = 2; row <= 4; row++)
    for (int col = 3; col <= 6; col++) e[((row - 1) * 80 + col - 1) * 2 + 1] = 0x1E;
  EXPECT_EQ(CellDifferences(e, ScreenBytes()), "");

  Start();
  PaintAttrRect(3, 5, 6, 4, 14, 1);  // Y1 > Y2
  PaintAttrRect(7, 2, 6, 4, 14, 1);  // X2 = X1 - 1
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
}

TEST(RepeatChar, CountsAboveEightyGiveOneCopy) {
  struct Case {
    uint8_t times;
    size_t length;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {79, 79}, {80, 80}, {81, 1}, {200, 1}, {255, 1}};
  for (const Case& c : cases) {
    String<80> s = RepeatChar(c.times, '*');
    EXPECT_EQ(Text(s), std::string(c.length, '*')) << (int)c.times;
  }
}

TEST(CharString, AnyCountUpTo255) {
  for (int times : {0, 1, 80, 81, 254, 255}) {
    String<255> s = CharString('\xB1', (uint8_t)times);
    EXPECT_EQ(Text(s), std::string(times, '\xB1')) << times;
  }
}

TEST_F(DirectWrites, BlankRectStopsAtColumnEighty) {
  Start();
  BlankRect(70, 3, 200, 5, 15, 4);
  std::vector<uint8_t> e = before;
  for (int row = 3; row <= 5; row++)
    for (int col = 70; col <= 80; col++) {
      e[((row - 1) * 80 + col - 1) * 2] = ' ';
      e[((row - 1) * 80 + col - 1) * 2 + 1] = 0x4F;
    }
  EXPECT_EQ(CellDifferences(e, ScreenBytes()), "");

  Start();
  BlankRect(5, 10, 9, 10, 0, 7);
  EXPECT_EQ(CellDifferences(Expect(5, 10, "     ", 0x70), ScreenBytes()), "");

  Start();
  BlankRect(5, 11, 9, 10, 0, 7);  // Y1 > Y2
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
}

// The page as it was with a frame drawn: a cell of the rectangle's border
// gets its corner, horizontal or vertical character; nothing else changes.
std::vector<uint8_t> WithFrame(std::vector<uint8_t> page, int x1, int y1, int x2, int y2, const uint8_t ch[6],
                               uint8_t attr) {
  for (int row = y1; row <= y2; row++)
    for (int col = x1; col <= x2; col++) {
      bool top = row == y1, bottom = row == y2, left = col == x1, right = col == x2;
      if (!top && !bottom && !left && !right) continue;
      uint8_t c = (top || bottom) && (left || right) ? ch[(bottom ? 2 : 0) + (right ? 1 : 0)]
                  : top || bottom                    ? ch[4]
                                                     : ch[5];
      page[((row - 1) * 80 + col - 1) * 2] = c;
      page[((row - 1) * 80 + col - 1) * 2 + 1] = attr;
    }
  return page;
}

// Corners top left, top right, bottom left, bottom right; horizontal; vertical.
struct StyleChars {
  int16_t style;
  uint8_t ch[6];
};
const StyleChars Styles[] = {
    {BlankFrame, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
    {SingleFrame, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}},
    {DoubleFrame, {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}},
    {DoubleSidesFrame, {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}},
    {DoubleTopFrame, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}},
    {177, {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1}},
    {260, {0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST_F(DirectWrites, DrawFrameInEveryStyle) {
  for (const StyleChars& s : Styles) {
    SCOPED_TRACE(s.style);
    Start();
    DrawFrame(3, 2, 12, 6, 14, 1, s.style);
    EXPECT_EQ(CellDifferences(WithFrame(before, 3, 2, 12, 6, s.ch, 0x1E), ScreenBytes()), "");
  }
}

TEST_F(DirectWrites, DrawFrameShapes) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {10, 10, 11, 11},  // 2 x 2: the four corners
      {20, 5, 21, 9},    // X2 = X1 + 1: no horizontal runs
      {30, 7, 60, 8},    // Y2 = Y1 + 1: no side rows
      {1, 1, 80, 25},    // the whole screen: 78 horizontals, sides on rows 2..24
      {1, 20, 80, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    Start();
    DrawFrame((int16_t)c.x1, (int16_t)c.y1, (int16_t)c.x2, (int16_t)c.y2, 15, 4, DoubleFrame);
    EXPECT_EQ(CellDifferences(WithFrame(before, c.x1, c.y1, c.x2, c.y2, Styles[2].ch, 0x4F), ScreenBytes()), "");
  }
  Start();
  DrawFrame(1, 1, 80, 25, 7, 0, SingleFrame);
  EXPECT_EQ(ScreenRow(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenRow(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(ModelChar(1, 24), 0xB3);
  EXPECT_EQ(ModelChar(80, 2), 0xB3);
}

TEST_F(DirectWrites, DrawFramedBoxKeepsBlankMarginColumns) {
  Start();
  DrawFramedBox(8, 6, 72, 20, 15, 1, SingleFrame);
  std::vector<uint8_t> e = before;
  for (int row = 6; row <= 20; row++)
    for (int col = 8; col <= 72; col++) {
      e[((row - 1) * 80 + col - 1) * 2] = ' ';
      e[((row - 1) * 80 + col - 1) * 2 + 1] = 0x1F;
    }
  EXPECT_EQ(CellDifferences(WithFrame(e, 9, 6, 71, 20, Styles[1].ch, 0x1F), ScreenBytes()), "");
  EXPECT_EQ(ModelChar(8, 6), ' ');
  EXPECT_EQ(ModelChar(72, 20), ' ');
  EXPECT_EQ(ModelChar(9, 6), 0xDA);
  EXPECT_EQ(ModelChar(71, 20), 0xD9);
}

TEST_F(DirectWrites, WriteInColoursWritesEightyCharacters) {
  Start();
  WriteInColours(1, 5, 14, 4, Str(Letters(100)));
  EXPECT_EQ(CellDifferences(Expect(1, 5, Letters(80), 0x4E), ScreenBytes()), "");
}

TEST_F(DirectWrites, CentreInColoursBetweenTwoColumns) {
  struct Case {
    int left, right, length;
    int column;  // where the text starts
  } cases[] = {
      {10, 70, 20, 30}, {10, 70, 60, 10}, {10, 70, 59, 11}, {10, 70, 61, 10},
      {10, 70, 75, 10}, {10, 70, 0, 40},  {10, 70, 1, 40},  {10, 70, 100, 10},
      {10, 11, 1, 10},  {30, 20, 3, 30},  {1, 80, 79, 1},   {1, 80, 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ".." << c.right << " with " << c.length);
    Start();
    CentreInColours((uint8_t)c.left, (uint8_t)c.right, 4, 0, 3, Str(Letters(c.length)));
    // Only the first 80 characters are written.
    EXPECT_EQ(CellDifferences(Expect(c.column, 4, Letters(c.length > 80 ? 80 : c.length), 0x30), ScreenBytes()), "");
  }
  Start();
  CentreInColours(10, 70, 4, 0, 3, Str(Letters(75)));
  EXPECT_EQ(ScreenText(10, 4, 71), Letters(71));
  EXPECT_EQ(ScreenText(1, 5, 4), Letters(75).substr(71));
}

TEST(BlinkSwitch, EachAdapterClassSwitchesItsOwnWay) {
  struct Case {
    uint8_t kind;
    ModelAdapter adapter;
    bool port;    // writes 3D8h
    bool bios;    // INT 10h 1003h
  } cases[] = {
      {CgaAdapter, ModelAdapter::Cga, true, false}, {EgaVgaAdapter, ModelAdapter::Vga, false, true},
      {EgaVgaAdapter, ModelAdapter::Ega, false, true}, {MonoAdapter, ModelAdapter::Mono, false, false},
      {MonoAdapter, ModelAdapter::Vga, false, false}, {0, ModelAdapter::Cga, false, false},
      {4, ModelAdapter::Vga, false, false},         {255, ModelAdapter::Cga, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << (int)c.kind << " on adapter " << (int)c.adapter);
    StartMachine(Machine(c.adapter));
    uint8_t mode = ModelCgaModeRegister();
    ModelClearCalls();
    // Twice each: the switch keeps no state and writes every time.
    for (int round = 1; round <= 2; round++) {
      BrightBackgroundOn(c.kind);
      EXPECT_EQ(ModelCgaModeRegister(), c.port ? 0x09 : mode);
      EXPECT_EQ(ModelBlinking(), !(c.port || c.bios));
      BlinkOn(c.kind);
      EXPECT_EQ(ModelCgaModeRegister(), c.port ? 0x29 : mode);
      EXPECT_TRUE(ModelBlinking());
    }
    EXPECT_EQ(ModelPortWrites(0x3D8), c.port ? 4u : 0u);
    if (c.bios) {
      ASSERT_EQ(ModelCalls().size(), 4u);
      for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(ModelCalls()[i].ax, 0x1003);
        EXPECT_EQ(Lo(ModelCalls()[i].bx), i % 2);
      }
    } else {
      EXPECT_EQ(ModelCalls().size(), 0u);
    }
  }
}

}  // namespace
