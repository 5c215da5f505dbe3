// ScreenAreas on the PC model: rectangles copied out and back, the fill,
// reading cells, the cursor through the BIOS and the screen library, and
// the window stack with its heap records.
#include "toolkit/ScreenAreas.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/heap.h"
#include "runtime/screen.h"
#include "tests/unit/model_fixture.h"

namespace {

// The BIOS cursor shape set directly (INT 10h 01h), as another program
// or an earlier part of this one leaves it.
void BiosCursorShape(uint16_t shape) {
  Regs r = NewRegs();
  r.ax = 0x0100;
  r.cx = shape;
  Interrupt(0x10, r);
}

void BiosCursorAt(int column, int row) {
  Regs r = NewRegs();
  r.ax = 0x0200;
  r.dx = Word((uint8_t)(row - 1), (uint8_t)(column - 1));
  Interrupt(0x10, r);
}

// The cells of a rectangle, row after row, from a page of ScreenBytes.
std::vector<uint8_t> RectCells(const std::vector<uint8_t>& page, int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> cells;
  for (int row = y1; row <= y2; row++)
    for (int col = x1; col <= x2; col++) {
      cells.push_back(page[((row - 1) * 80 + col - 1) * 2]);
      cells.push_back(page[((row - 1) * 80 + col - 1) * 2 + 1]);
    }
  return cells;
}

class ScreenRects : public testing::Test {
 protected:
  void Start(const ModelConfig& config = ModelConfig()) {
    StartToolkit(config);
    FillScreenPattern();
    before = ScreenBytes();
  }
  std::vector<uint8_t> before;
};

TEST_F(ScreenRects, SaveAndRestoreRoundTrip) {
  struct Case {
    int x1, y1, x2, y2;
  } rects[] = {{5, 3, 20, 7}, {1, 1, 80, 25}, {80, 25, 80, 25}, {1, 10, 1, 12}, {60, 24, 80, 25}};
  for (ModelAdapter adapter : {ModelAdapter::Vga, ModelAdapter::Cga, ModelAdapter::Mono})
    for (const Case& r : rects) {
      SCOPED_TRACE(testing::Message() << "adapter " << (int)adapter << " rect " << r.x1 << "," << r.y1 << ","
                                      << r.x2 << "," << r.y2);
      Start(Machine(adapter));
      uint32_t cells = (uint32_t)(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
      std::vector<uint8_t> buffer(cells * 2 + 2, 0xEE);
      SaveScreenRect((uint8_t)r.x1, (uint8_t)r.y1, (uint8_t)r.x2, (uint8_t)r.y2, buffer.data());
      std::vector<uint8_t> saved(buffer.begin(), buffer.end() - 2);
      EXPECT_EQ(saved, RectCells(before, r.x1, r.y1, r.x2, r.y2));
      EXPECT_EQ(buffer[cells * 2], 0xEE);  // nothing written behind the buffer's end
      EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");

      FillRectChar(1, 1, 80, 25, 7, 0, ' ');
      uint32_t disables = ModelInterruptDisables();
      RestoreScreenRect((uint8_t)r.x1, (uint8_t)r.y1, (uint8_t)r.x2, (uint8_t)r.y2, buffer.data());
      // With the retrace wait, one wait per word.
      EXPECT_EQ(ModelInterruptDisables() - disables, adapter == ModelAdapter::Cga ? cells : 0u);
      EXPECT_EQ(ModelRetraceMisses(), 0u);
      EXPECT_EQ(RectCells(ScreenBytes(), r.x1, r.y1, r.x2, r.y2), saved);
    }
}

TEST_F(ScreenRects, RestoreTouchesOnlyItsRectangle) {
  Start();
  std::vector<uint8_t> buffer(6 * 4 * 2, 0x41);
  RestoreScreenRect(30, 10, 35, 13, buffer.data());
  std::vector<uint8_t> e = before;
  for (int row = 10; row <= 13; row++)
    for (int col = 30; col <= 35; col++) e[((row - 1) * 80 + col - 1) * 2] = e[((row - 1) * 80 + col - 1) * 2 + 1] = 0x41;
  EXPECT_EQ(CellDifferences(e, ScreenBytes()), "");
}

// The copies move Count words, lowest address first: over overlapping
// ranges the first word runs on through the rest.
TEST_F(ScreenRects, CopiesWordByWordWithTheRetraceWait) {
  for (ModelAdapter adapter : {ModelAdapter::Vga, ModelAdapter::Cga}) {
    SCOPED_TRACE((int)adapter);
    bool retrace = adapter == ModelAdapter::Cga;
    Start(Machine(adapter));
    ASSERT_EQ(WaitForRetrace, retrace);
    uint16_t buffer[8] = {0x1141, 0x2242, 0x3343, 0x4444, 0x5545, 0x6646, 0x7747, 0x8848};

    uint32_t reads = ModelStatusReads(), disables = ModelInterruptDisables();
    CopyToScreen(NearToFar(buffer), CellAddress(11, 2), 8);
    EXPECT_EQ(ModelInterruptDisables() - disables, retrace ? 8u : 0u);
    if (retrace) {
      EXPECT_GE(ModelStatusReads() - reads, 8u);
    } else {
      EXPECT_EQ(ModelStatusReads(), 0u);
    }
    EXPECT_EQ(ScreenText(11, 2, 8), "ABCDEFGH");
    EXPECT_EQ(ScreenAttrs(11, 2, 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));

    uint16_t back[9] = {};
    reads = ModelStatusReads();
    disables = ModelInterruptDisables();
    CopyFromScreen(CellAddress(11, 2), NearToFar(back), 8);
    EXPECT_EQ(ModelInterruptDisables() - disables, retrace ? 8u : 0u);
    EXPECT_GE(ModelStatusReads() - reads, retrace ? 8u : 0u);
    EXPECT_EQ(std::vector<uint16_t>(back, back + 8), std::vector<uint16_t>(buffer, buffer + 8));
    EXPECT_EQ(back[8], 0);
    EXPECT_EQ(ModelStatusReadsEnabled(), 0u);
    EXPECT_EQ(ModelRetraceMisses(), 0u);
    EXPECT_TRUE(ModelInterruptsEnabled());

    // Overlapping, screen to screen: cell 11 runs on into 12..14.
    CopyToScreen(CellAddress(11, 2), CellAddress(12, 2), 3);
    EXPECT_EQ(ScreenText(11, 2, 8), "AAAAEFGH");
  }
  Start(Machine(ModelAdapter::Vga));
  CopyToScreen(CellAddress(1, 1), CellAddress(1, 2), 0);
  CopyFromScreen(CellAddress(1, 1), CellAddress(1, 2), 0);
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
}

TEST_F(ScreenRects, FillRectCharSetsCharacterAndColours) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{3, 3, 6, 4}, {40, 12, 40, 12}, {1, 1, 80, 25}, {70, 20, 80, 25}};
  for (ModelAdapter adapter : {ModelAdapter::Vga, ModelAdapter::Cga})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (int)adapter << ": " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
      Start(Machine(adapter));
      FillRectChar((uint8_t)c.x1, (uint8_t)c.y1, (uint8_t)c.x2, (uint8_t)c.y2, 14, 4, '#');
      std::vector<uint8_t> e = before;
      for (int row = c.y1; row <= c.y2; row++)
        for (int col = c.x1; col <= c.x2; col++) {
          e[((row - 1) * 80 + col - 1) * 2] = '#';
          e[((row - 1) * 80 + col - 1) * 2 + 1] = 0x4E;
        }
      EXPECT_EQ(CellDifferences(e, ScreenBytes()), "");
    }
}

TEST_F(ScreenRects, ReadScreenCellAndChar) {
  for (ModelAdapter adapter : {ModelAdapter::Vga, ModelAdapter::Cga, ModelAdapter::Mono}) {
    SCOPED_TRACE((int)adapter);
    Start(Machine(adapter));
    for (int cell : {0, 1, 999, 1999}) {
      int column = cell % 80 + 1, row = cell / 80 + 1;
      uint8_t attribute = 0;
      char character = 0;
      ReadScreenCell((uint8_t)column, (uint8_t)row, attribute, character);
      EXPECT_EQ((uint8_t)character, before[cell * 2]);
      EXPECT_EQ(attribute, before[cell * 2 + 1]);
      EXPECT_EQ((uint8_t)ReadScreenChar((uint8_t)column, (uint8_t)row), before[cell * 2]);
    }
    EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
  }
}

TEST(CursorState, GetCursorStateMasksTheScanLines) {
  struct Case {
    uint16_t shape;
    uint8_t top, bottom;
  } cases[] = {{0x0607, 6, 7}, {0x0C0D, 12, 13}, {0x2000, 0, 0}, {0x2607, 6, 7}, {0x000F, 0, 15}, {0x1F1F, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.shape);
    StartToolkit();
    BiosCursorShape(c.shape);
    BiosCursorAt(17, 9);
    uint8_t column = 0, row = 0, top = 99, bottom = 99;
    GetCursorState(column, row, top, bottom);
    EXPECT_EQ(column, 17);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST(CursorState, ShapePositionAndVisibility) {
  StartToolkit();
  SetCursorShape(0, 0);
  EXPECT_EQ(ModelCursorShape(), 0x2000);
  EXPECT_FALSE(ModelCursorVisible());
  SetCursorShape(6, 7);
  EXPECT_EQ(ModelCursorShape(), 0x0607);
  EXPECT_TRUE(ModelCursorVisible());
  SetCursorShape(0, 7);
  EXPECT_EQ(ModelCursorShape(), 0x0007);
  CursorOff();
  EXPECT_EQ(ModelCursorShape(), 0x2000);

  SetCursorPosition(80, 25);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{80, 25}));
  SetCursorPosition(1, 1);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{1, 1}));
}

TEST(CursorState, CursorOnBySegment) {
  struct Case {
    const char* name;
    ModelConfig config;
    int mode;
    uint16_t shape;
  } cases[] = {
      {"VGA", Machine(ModelAdapter::Vga), -1, 0x0607},
      {"CGA", Machine(ModelAdapter::Cga), -1, 0x0607},
      {"monochrome adapter", Machine(ModelAdapter::Mono), -1, 0x0C0D},
      {"VGA colour in mode 7", Machine(ModelAdapter::Vga), 7, 0x0C0D},
      {"EGA mono display", Machine(ModelAdapter::Ega, true), -1, 0x0C0D},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.config.startMode = c.mode;
    StartToolkit(c.config);
    CursorOff();
    CursorOn();
    EXPECT_EQ(ModelCursorShape(), c.shape);
    EXPECT_EQ(CursorStartLine, c.shape >> 8);
  }
}

TEST(CursorState, MoveCursorWorksInTheScreenLibrarysWindow) {
  StartToolkit();
  SetWindow(11, 6, 40, 20);
  MoveCursor(2, 3);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{12, 8}));
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 3);
  MoveCursor(31, 1);  // outside the window: stays
  MoveCursor(1, 16);
  MoveCursor(0, 1);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{12, 8}));
  MoveCursor(30, 15);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{40, 20}));
}

class Windows : public testing::Test {
 protected:
  void Start(const ModelConfig& config = ModelConfig()) {
    StartToolkit(config);
    FillScreenPattern();
    before = ScreenBytes();
    heap = MemAvail();
  }
  std::vector<uint8_t> before;
  uint16_t heap = 0;
};

TEST_F(Windows, OpenDrawsTheBoxAndLeavesTheCursor) {
  Start();
  BiosCursorShape(0x0607);
  BiosCursorAt(33, 12);
  OpenWindow(10, 5, 40, 15, 15, 1, DoubleFrame);
  EXPECT_EQ(WindowCount, 1);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{33, 12}));
  EXPECT_EQ(ModelCursorShape(), 0x0607);
  // The face of DrawFramedBox: blank margins, the frame one column inside.
  EXPECT_EQ(ScreenText(10, 5, 31), " \xC9" + std::string(27, '\xCD') + "\xBB ");
  EXPECT_EQ(ScreenText(10, 10, 31), " \xBA" + std::string(27, ' ') + "\xBA ");
  EXPECT_EQ(ScreenText(10, 15, 31), " \xC8" + std::string(27, '\xCD') + "\xBC ");
  EXPECT_EQ(ScreenAttrs(10, 10, 31), std::vector<uint8_t>(31, 0x1F));
  EXPECT_EQ(RectCells(ScreenBytes(), 1, 1, 80, 4), RectCells(before, 1, 1, 80, 4));
  EXPECT_EQ(RectCells(ScreenBytes(), 41, 5, 80, 25), RectCells(before, 41, 5, 80, 25));
  CloseWindow();
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
}

// Cells, cursor position and shape come back as they were at the opening,
// whatever the caller did to them while the window was open.
TEST_F(Windows, CloseRestoresCellsCursorAndShape) {
  struct Case {
    const char* name;
    ModelConfig config;
    uint16_t shape;       // at the opening
    uint16_t restored;    // after the close
  } cases[] = {
      {"hidden", Machine(ModelAdapter::Vga), 0x2000, 0x2000},
      {"visible 6..7", Machine(ModelAdapter::Vga), 0x0607, 0x0607},
      {"visible 12..13 on mono", Machine(ModelAdapter::Mono), 0x0C0D, 0x0C0D},
      {"hidden on mono", Machine(ModelAdapter::Mono), 0x2000, 0x2000},
      {"visible 6..7 on CGA", Machine(ModelAdapter::Cga), 0x0607, 0x0607},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.config);
    BiosCursorShape(c.shape);
    BiosCursorAt(70, 22);
    OpenWindow(5, 3, 60, 18, 14, 4, SingleFrame);
    SetCursorPosition(20, 10);
    if (c.shape == 0x2000) CursorOn(); else CursorOff();
    WriteAt(6, 4, 0x70, Str("inside"));
    CloseWindow();
    EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
    EXPECT_EQ(ModelCursorPlace(), (CursorPlace{70, 22}));
    EXPECT_EQ(ModelCursorShape(), c.restored);
    EXPECT_EQ(WindowCount, 0);
    EXPECT_EQ(MemAvail(), heap);
  }
}

TEST_F(Windows, TwoWindowsClosedInReverseOrder) {
  Start();
  BiosCursorShape(0x0607);
  BiosCursorAt(2, 2);
  OpenWindow(10, 5, 50, 15, 15, 1, DoubleFrame);
  std::vector<uint8_t> first = ScreenBytes();
  SetCursorPosition(30, 10);
  CursorOff();
  OpenWindow(30, 10, 70, 20, 0, 7, SingleFrame);
  EXPECT_EQ(WindowCount, 2);
  SetCursorPosition(75, 24);
  CloseWindow();
  EXPECT_EQ(CellDifferences(first, ScreenBytes()), "");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{30, 10}));
  EXPECT_EQ(ModelCursorShape(), 0x2000);
  CloseWindow();
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{2, 2}));
  EXPECT_EQ(ModelCursorShape(), 0x0607);
  EXPECT_EQ(MemAvail(), heap);
}

TEST_F(Windows, CloseWithNoWindowOpenDoesNothing) {
  Start();
  BiosCursorAt(9, 9);
  ModelClearCalls();
  CloseWindow();
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
  EXPECT_EQ(ModelCalls().size(), 0u);
  EXPECT_EQ(MemAvail(), heap);
  EXPECT_EQ(WindowCount, 0);
}

TEST_F(Windows, HeapTakenOnOpenAndGivenBackOnClose) {
  Start();
  OpenWindow(1, 1, 40, 20, 15, 1, SingleFrame);
  EXPECT_LE(MemAvail(), heap - 40 * 20 * 2 - sizeof(SavedWindow));
  OpenWindow(41, 1, 80, 5, 15, 1, SingleFrame);
  CloseWindow();
  CloseWindow();
  EXPECT_EQ(MemAvail(), heap);
  // Given back as one piece: the largest window fits again, twice in turn.
  for (int i = 0; i < 2; i++) {
    OpenWindow(1, 1, 80, 24, 15, 1, SingleFrame);
    CloseWindow();
  }
  EXPECT_EQ(MemAvail(), heap);
  EXPECT_EQ(CellDifferences(before, ScreenBytes()), "");
}

TEST_F(Windows, AnEleventhWindowEndsTheProgram) {
  Start();
  for (int i = 0; i < WindowStackSize; i++)
    EXPECT_EQ(ExitCodeOf([&] { OpenWindow((int16_t)(1 + 4 * i), 1, (int16_t)(3 + 4 * i), 3, 15, 1, SingleFrame); }),
              NoExit);
  EXPECT_EQ(WindowCount, WindowStackSize);
  EXPECT_EQ(ExitCodeOf([] { OpenWindow(50, 10, 60, 15, 15, 1, SingleFrame); }), 203);
  EXPECT_EQ(ScreenRow(1).substr(0, 17), "Runtime error 203");
}

TEST_F(Windows, AWindowTooBigForTheHeapEndsTheProgram) {
  struct Case {
    ModelConfig config;
    int16_t x2, y2;
  } cases[] = {
      {Machine(ModelAdapter::Vga), 80, 25},        // 4,000 bytes of cells
      {Machine(ModelAdapter::Vga, false, 50), 80, 50},
  };
  for (const Case& c : cases) {
    Start(c.config);
    EXPECT_EQ(ExitCodeOf([&] { OpenWindow(1, 1, c.x2, c.y2, 15, 1, SingleFrame); }), 203);
  }
  // One that fits beside another: the second no longer does.
  Start();
  EXPECT_EQ(ExitCodeOf([] { OpenWindow(1, 1, 80, 12, 15, 1, SingleFrame); }), NoExit);
  EXPECT_EQ(ExitCodeOf([] { OpenWindow(1, 13, 80, 25, 15, 1, SingleFrame); }), 203);
}

}  // namespace
