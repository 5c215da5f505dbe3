// The run-time library on the PC model: fixed-capacity strings, the heap,
// the screen library, the break check, the exit chain and the run-time
// error stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/heap.h"
#include "runtime/numconv.h"
#include "runtime/rtstring.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "tests/unit/model_fixture.h"

namespace {

template <int Cap>
String<Cap> Make(const std::string& text) {
  String<Cap> s;
  StrAssignChars(&s.len, Cap, text.data(), (uint16_t)text.size());
  return s;
}

TEST(Strings, AssignCutsAtTheCapacity) {
  struct Case {
    std::string text, result;
  } cases[] = {{"", ""}, {"abc", "abc"}, {"abcde", "abcde"}, {"abcdef", "abcde"}, {std::string(255, 'x'), "xxxxx"}};
  for (const Case& c : cases) {
    String<5> s = Make<5>("zz");
    s.Assign(Str(c.text));
    EXPECT_EQ(Text(s), c.result) << c.text.size();
  }
  String<255> full;
  full.Assign(Str(std::string(255, 'y')));
  EXPECT_EQ(Text(full), std::string(255, 'y'));
  full.Assign(full);
  EXPECT_EQ(full.Length(), 255);
}

TEST(Strings, AppendCutsAtTheCapacity) {
  struct Case {
    std::string start, tail, result;
  } cases[] = {
      {"", "", ""}, {"ab", "cd", "abcd"}, {"abc", "defg", "abcde"}, {"abcde", "f", "abcde"}, {"", "abcdefgh", "abcde"},
  };
  for (const Case& c : cases) {
    String<5> s = Make<5>(c.start);
    s.Append(Str(c.tail));
    EXPECT_EQ(Text(s), c.result) << c.start << "+" << c.tail;
  }
  String<5> s = Make<5>("abcd");
  s.Append('e');
  s.Append('f');
  EXPECT_EQ(Text(s), "abcde");
  String<255> big = Make<255>(std::string(200, 'a'));
  big.Append(Str(std::string(255, 'b')));
  EXPECT_EQ(Text(big), std::string(200, 'a') + std::string(55, 'b'));
  String<255> twice = Make<255>("ab");
  twice.Append(twice);
  EXPECT_EQ(Text(twice), "abab");
}

TEST(Strings, InsertAtPositions) {
  struct Case {
    std::string start;
    uint8_t pos;
    std::string result;
  } cases[] = {
      {"", 1, "X"},          {"abc", 1, "Xabc"},    {"abc", 2, "aXbc"},   {"abc", 4, "abcX"},
      {"abcde", 1, "Xabcd"},  // full: the last character falls off
      {"abcde", 3, "abXcd"}, {"abcde", 5, "abcdX"}, {"abcde", 6, "abcde"},  // behind a full string: nothing
  };
  for (const Case& c : cases) {
    String<5> s = Make<5>(c.start);
    s.Insert(c.pos, 'X');
    EXPECT_EQ(Text(s), c.result) << c.start << " at " << (int)c.pos;
  }
  String<255> full = Make<255>(std::string(255, 'a'));
  full.Insert(1, 'X');
  EXPECT_EQ(Text(full), "X" + std::string(254, 'a'));
}

TEST(Strings, DeleteNothingPastTheEnd) {
  struct Case {
    std::string start;
    uint8_t pos, count;
    std::string result;
  } cases[] = {
      {"abcde", 2, 2, "ade"}, {"abcde", 1, 5, ""},      {"abcde", 4, 10, "abc"}, {"abcde", 5, 1, "abcd"},
      {"abcde", 6, 1, "abcde"}, {"abcde", 2, 0, "abcde"}, {"abcde", 0, 2, "abcde"}, {"", 1, 1, ""},
      {"abcde", 1, 255, ""},
  };
  for (const Case& c : cases) {
    String<5> s = Make<5>(c.start);
    s.Delete(c.pos, c.count);
    EXPECT_EQ(Text(s), c.result) << c.start << " " << (int)c.pos << "," << (int)c.count;
  }
}

TEST(Strings, LiteralsAndEquality) {
  StrArg press = "Press any key"_s;
  EXPECT_EQ(StrLength(press), 13);
  EXPECT_EQ(Text(press), "Press any key");
  EXPECT_EQ(StrChar(press, 1), 'P');
  EXPECT_EQ(StrLength(""_s), 0);
  EXPECT_TRUE(StrEqual("abc"_s, Str("abc")));
  EXPECT_FALSE(StrEqual("abc"_s, Str("abd")));
  EXPECT_FALSE(StrEqual("abc"_s, Str("ab")));
  EXPECT_FALSE(StrEqual("ab"_s, Str("abc")));
  EXPECT_TRUE(StrEqual(""_s, Str("")));
}

TEST(Val, ReadsTheWholeTextOrGivesTheBadPosition) {
  struct Case {
    std::string text;
    int32_t value;
    uint8_t errorPos;
  } cases[] = {
      {"0", 0, 0},     {"18", 18, 0},   {"-5", -5, 0},  {"+7", 7, 0},   {"", 0, 1},
      {"1x", 0, 2},    {" 1", 0, 1},    {"-", 0, 2},    {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},           {"-2147483648", INT32_MIN, 0},
      {std::string(254, '0') + "1", 1, 0},
      {std::string(254, '0') + "x", 0, 255},
  };
  for (const Case& c : cases) {
    int32_t value = 99;
    uint8_t errorPos = 99;
    Val(Str(c.text), value, errorPos);
    EXPECT_EQ(value, c.value) << c.text.size() << ":" << c.text.substr(0, 12);
    EXPECT_EQ(errorPos, c.errorPos) << c.text.size() << ":" << c.text.substr(0, 12);
  }
  EXPECT_EQ(Text(IntToStr(203)), "203");
  EXPECT_EQ(Text(IntToStr(-2147483647 - 1)), "-2147483648");
}

TEST(Heap, AllocFreeAndMerge) {
  StartMachine();
  const uint16_t all = MemAvail();
  EXPECT_EQ(all, 3984);
  uint8_t* a = (uint8_t*)GetMem(10);
  uint8_t* b = (uint8_t*)GetMem(20);
  uint8_t* c = (uint8_t*)GetMem(1);
  // Each block rounded up to the heap's unit, at most eight bytes.
  EXPECT_GE(all - MemAvail(), 10 + 20 + 1);
  EXPECT_LE(all - MemAvail(), 16 + 24 + 8);
  EXPECT_GE(b, a + 10);
  EXPECT_GE(c, b + 20);
  // A freed block is found again by a request that fits it.
  FreeMem(a, 10);
  EXPECT_EQ(GetMem(9), a);
  FreeMem(a, 9);
  // Every order of freeing leaves one block of all the heap.
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    StartMachine();
    void* blocks[3] = {GetMem(100), GetMem(200), GetMem(300)};
    const uint16_t sizes[3] = {100, 200, 300};
    for (int i : order) FreeMem(blocks[i], sizes[i]);
    EXPECT_EQ(MemAvail(), all);
    EXPECT_EQ(ExitCodeOf([&] { FreeMem(GetMem(all), all); }), NoExit) << order[0] << order[1] << order[2];
  }
}

TEST(Heap, OverflowEndsTheProgram) {
  struct Case {
    uint16_t first, second;
  } cases[] = {{3985, 0}, {0xFFFF, 0}, {2000, 2000}, {3984, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    StartMachine();
    int code = ExitCodeOf([&] {
      GetMem(c.first);
      if (c.second) GetMem(c.second);
    });
    EXPECT_EQ(code, 203);
    EXPECT_EQ(ScreenRow(1).substr(0, 18), "Runtime error 203 ");
  }
}

// Puts the BIOS cursor at (Column, Row) through INT 10h 02h.
void BiosCursorAt(int column, int row) {
  Regs r = NewRegs();
  r.ax = 0x0200;
  r.dx = Word((uint8_t)(row - 1), (uint8_t)(column - 1));
  Interrupt(0x10, r);
}

TEST(ScreenLibrary, StartsFromTheLiveScreen) {
  struct Case {
    const char* name;
    ModelConfig config;
    uint8_t rows;
    uint16_t lastMode;
  } cases[] = {
      {"VGA 25 rows", Machine(ModelAdapter::Vga), 25, 3},
      {"EGA 43 rows", Machine(ModelAdapter::Ega, false, 43), 43, 0x0103},
      {"VGA 50 rows", Machine(ModelAdapter::Vga, false, 50), 50, 0x0103},
      {"CGA", Machine(ModelAdapter::Cga), 25, 3},
      {"monochrome adapter", Machine(ModelAdapter::Mono), 25, 7},
      {"VGA mono 50 rows", Machine(ModelAdapter::Vga, true, 50), 50, 0x0107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMachine(c.config);
    // The attribute of the cell under the cursor, on the active page.
    uint8_t* cell = ModelAddress(ModelScreenSegment(), (uint16_t)((c.rows - 1) * 160 + 33 * 2));
    cell[0] = 'k';
    cell[1] = 0x5E;
    BiosCursorAt(34, c.rows);
    Regs r = NewRegs();
    r.ax = 0x0800;
    Interrupt(0x10, r);
    EXPECT_EQ(r.ax, 0x5E6B);
    ScreenInit();
    EXPECT_EQ(CurrentTextAttr, 0x5E);
    EXPECT_EQ(StartTextAttr, 0x5E);
    EXPECT_EQ(WindowLeft, 1);
    EXPECT_EQ(WindowTop, 1);
    EXPECT_EQ(WindowRight, 80);
    EXPECT_EQ(WindowBottom, c.rows);
    EXPECT_EQ(LastMode, c.lastMode);
  }
}

TEST(ScreenLibrary, TextModeWithTheSmallFont) {
  struct Case {
    ModelAdapter adapter;
    uint16_t mode;
    uint8_t rows;
    uint16_t lastMode;
  } cases[] = {
      {ModelAdapter::Ega, 3 | Font8x8, 43, 0x0103}, {ModelAdapter::Vga, 3 | Font8x8, 50, 0x0103},
      {ModelAdapter::Vga, 3, 25, 3},                 {ModelAdapter::Cga, 3 | Font8x8, 25, 3},
      {ModelAdapter::Vga, 2, 25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.adapter << " mode " << std::hex << c.mode);
    StartMachine(Machine(c.adapter, false, c.adapter == ModelAdapter::Vga ? 50 : 25));
    TextMode(c.mode);
    EXPECT_EQ(ModelVideoMode(), c.mode & 0xFF);
    EXPECT_EQ(ModelRows(), c.rows);
    EXPECT_EQ(WindowBottom, c.rows);
    EXPECT_EQ(WindowRight, 80);
    EXPECT_EQ(LastMode, c.lastMode);
  }
}

TEST(ScreenLibrary, GotoXYInTheWindow) {
  StartMachine();
  SetWindow(11, 6, 40, 20);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{11, 6}));
  GotoXY(2, 3);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{12, 8}));
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 3);
  const int outside[5][2] = {{0, 1}, {1, 0}, {31, 1}, {1, 16}, {255, 255}};
  for (const auto& p : outside) {
    GotoXY((uint8_t)p[0], (uint8_t)p[1]);
    EXPECT_EQ(ModelCursorPlace(), (CursorPlace{12, 8})) << p[0] << "," << p[1];
  }
  GotoXY(30, 15);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{40, 20}));
  // A window that does not fit is not taken.
  SetWindow(1, 1, 81, 25);
  SetWindow(5, 5, 4, 10);
  EXPECT_EQ(WindowLeft, 11);
  EXPECT_EQ(WindowBottom, 20);
}

class TextOutput : public testing::Test {
 protected:
  // A window of 10 x 3 at (11, 6) on a patterned screen.
  void SetUp() override {
    StartMachine();
    FillScreenPattern();
    before = ScreenBytes();
    SetWindow(11, 6, 20, 8);
    CurrentTextAttr = 0x1E;
  }
  // The rows of the window as text.
  std::vector<std::string> Window() {
    return {ScreenText(11, 6, 10), ScreenText(11, 7, 10), ScreenText(11, 8, 10)};
  }
  // Nothing outside the window changed.
  void ExpectOutsideUnchanged() {
    std::vector<uint8_t> now = ScreenBytes();
    for (int row = 1; row <= 25; row++)
      for (int col = 1; col <= 80; col++) {
        if (col >= 11 && col <= 20 && row >= 6 && row <= 8) continue;
        size_t at = ((row - 1) * 80 + col - 1) * 2;
        ASSERT_EQ(now[at], before[at]) << col << "," << row;
        ASSERT_EQ(now[at + 1], before[at + 1]) << col << "," << row;
      }
  }
  std::vector<uint8_t> before;
};

TEST_F(TextOutput, WrapsAtTheRightAndScrollsAtTheBottom) {
  WriteText(Str("0123456789ABCDEFGHIJKLMNO"));
  EXPECT_EQ(Window()[0], "0123456789");
  EXPECT_EQ(Window()[1], "ABCDEFGHIJ");
  EXPECT_EQ(Window()[2].substr(0, 5), "KLMNO");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{16, 8}));
  WriteText(Str("PQRSTUVWXY"));
  EXPECT_EQ(Window(), (std::vector<std::string>{"ABCDEFGHIJ", "KLMNOPQRST", "UVWXY     "}));
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{16, 8}));
  for (int row = 6; row <= 8; row++) EXPECT_EQ(ScreenAttrs(11, row, 10), std::vector<uint8_t>(10, 0x1E));
  ExpectOutsideUnchanged();
}

TEST_F(TextOutput, ControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> window;  // "" rows: as before
    CursorPlace cursor;
    uint32_t beeps;
  } cases[] = {
      {"07h beeps and writes nothing", "ab\x07" "c", {"abc"}, {14, 6}, 1},
      {"08h moves back", "abc\x08X", {"abX"}, {14, 6}, 0},
      {"08h stops at the window's left", "\x08\x08X", {"X"}, {12, 6}, 0},
      {"0Dh to the window's left", "abc\rX", {"Xbc"}, {12, 6}, 0},
      {"0Ah one row down, same column", "ab\nX", {"ab", "  X"}, {14, 7}, 0},
      {"CR LF", "ab\r\nX", {"ab", "X"}, {12, 7}, 0},
      {"0Ah at the bottom scrolls", "a\nb\nc\nd", {" b", "  c", "   d"}, {15, 8}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Start from a blank window so the expected rows read plainly.
    ClrScr();
    WriteText(Str(c.text));
    for (size_t i = 0; i < 3; i++) {
      std::string row = i < c.window.size() ? c.window[i] : "";
      EXPECT_EQ(Window()[i], row + std::string(10 - row.size(), ' ')) << "row " << i;
    }
    EXPECT_EQ(ModelCursorPlace(), c.cursor);
    EXPECT_EQ(ModelBeeps(), c.beeps);
    ExpectOutsideUnchanged();
  }
}

TEST_F(TextOutput, ALineOf255Characters) {
  SetWindow(1, 1, 80, 25);
  GotoXY(1, 1);
  WriteText(Str(std::string(255, 'w')));
  EXPECT_EQ(ScreenText(1, 1, 256), std::string(255, 'w') + (char)before[255 * 2]);
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{16, 4}));
}

TEST_F(TextOutput, SnowCheckWaitsForTheRetracePerCharacter) {
  StartMachine(Machine(ModelAdapter::Cga));
  DriverSnowCheck = 1;
  WriteText(Str("abcdef"));
  EXPECT_EQ(ModelInterruptDisables(), 6u);
  EXPECT_GE(ModelStatusReads(), 6u);
  EXPECT_EQ(ModelStatusReadsEnabled(), 0u);
  EXPECT_EQ(ModelRetraceMisses(), 0u);
  DriverSnowCheck = 0;
  uint32_t reads = ModelStatusReads();
  WriteText(Str("ghi"));
  EXPECT_EQ(ModelStatusReads(), reads);
  EXPECT_EQ(ScreenText(1, 1, 9), "abcdefghi");
}

TEST_F(TextOutput, ClearingAndLinesThroughTheBiosScroll) {
  // Rows of the window before; in the results "_" is a blank in the
  // current attribute 4Ah, every other cell keeps its attribute 07h.
  const char* rows[3] = {"0123456789", "ABCDEFGHIJ", "KLMNOPQRST"};
  struct Case {
    const char* name;
    void (*operation)();
    uint8_t function;  // INT 10h AH
    std::vector<std::string> window;
    CursorPlace cursor;
  } cases[] = {
      {"ClrScr", ClrScr, 0x06, {"__________", "__________", "__________"}, {11, 6}},
      {"ClrEol", ClrEol, 0x06, {"0123456789", "ABCD______", "KLMNOPQRST"}, {15, 7}},
      {"InsLine", InsLine, 0x07, {"0123456789", "__________", "ABCDEFGHIJ"}, {15, 7}},
      {"DelLine", DelLine, 0x06, {"0123456789", "KLMNOPQRST", "__________"}, {15, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 10; col++) {
        uint8_t* cell = ModelAddress(0xB800, (uint16_t)((5 + row) * 160 + (10 + col) * 2));
        cell[0] = (uint8_t)rows[row][col];
        cell[1] = 0x07;
      }
    before = ScreenBytes();
    GotoXY(5, 2);
    CurrentTextAttr = 0x4A;
    ModelClearCalls();
    c.operation();
    EXPECT_GE(ModelCallCount(0x10, c.function), 1u);
    for (int i = 0; i < 3; i++) {
      std::string chars = c.window[i];
      std::vector<uint8_t> attrs;
      for (char& ch : chars) {
        attrs.push_back(ch == '_' ? 0x4A : 0x07);
        if (ch == '_') ch = ' ';
      }
      EXPECT_EQ(Window()[i], chars) << "row " << i;
      EXPECT_EQ(ScreenAttrs(11, 6 + i, 10), attrs) << "row " << i;
    }
    EXPECT_EQ(ModelCursorPlace(), c.cursor);
    ExpectOutsideUnchanged();
  }
}

TEST(ScreenLibrary, KeyPressedAndReadKeyWithTwoByteKeys) {
  StartMachine();
  EXPECT_FALSE(KeyPressed());
  PushKeys({KeyWordOf(ScanA, 'a'), KeyWordUp, KeyWordEnter});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code waits
  EXPECT_EQ(ModelKeysLeft(), 1u);
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 0x0D);
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), ModelKeysExhausted);
  // Reading keys never calls the DOS idle interrupt.
  EXPECT_EQ(ModelIdleCalls(), 0u);
}

TEST(ScreenLibrary, DelayUsesTheBiosWait) {
  StartMachine();
  for (uint16_t ms : {1, 22, 55, 198, 1000, 65535}) {
    SCOPED_TRACE(ms);
    ModelClearCalls();
    uint32_t start = ModelMillis();
    Delay(ms);
    EXPECT_EQ(ModelMillis() - start, ms);
    ASSERT_EQ(ModelCalls().size(), 1u);
    const ModelCall& call = ModelCalls()[0];
    EXPECT_EQ(call.intNo, 0x15);
    EXPECT_EQ(Hi(call.ax), 0x86);
    EXPECT_EQ(((uint32_t)call.cx << 16) | call.dx, ms * 1000u);
  }
}

// The break check: the next key read or text output gives the screen back
// (whole screen, start-up attribute, cleared, cursor shown), writes "^C"
// and a line end, and ends the program with exit code 255.
TEST(BreakCheck, EndsTheProgramAtTheNextReadOrWrite) {
  struct Case {
    const char* name;
    void (*operation)();
  } cases[] = {
      {"ReadKey", [] { ReadKey(); }},
      {"WriteText", [] { WriteText(Str("text")); }},
      {"WriteChar", [] { WriteChar('x'); }},
      {"KeyPressed", [] { KeyPressed(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMachine(Machine(ModelAdapter::Vga, false, 50));
    FillScreenPattern();
    SetWindow(10, 10, 30, 20);
    CurrentTextAttr = 0x4E;
    Regs r = NewRegs();
    r.ax = 0x0100;
    r.cx = 0x2000;
    Interrupt(0x10, r);
    ModelPushKey('k');
    BreakPending = 1;
    EXPECT_EQ(ExitCodeOf(c.operation), 255);
    EXPECT_EQ(ScreenRow(1), "^C" + std::string(78, ' '));
    for (int row = 2; row <= 50; row++) ASSERT_EQ(ScreenRow(row), std::string(80, ' ')) << row;
    EXPECT_EQ(ScreenAttrs(1, 1, 80 * 50), std::vector<uint8_t>(80 * 50, StartTextAttr));
    EXPECT_EQ(ModelCursorPlace(), (CursorPlace{1, 2}));
    EXPECT_TRUE(ModelCursorVisible());
    EXPECT_EQ(ModelCursorShape(), 0x0607);
    EXPECT_EQ(BreakPending, 0);
  }
}

TEST(BreakCheck, ABreakWhileWaitingForTheKey) {
  StartMachine();
  OnKeyWait wait([] {
    BreakPending = 1;
    ModelPushKey(KeyWordEnter);
  });
  EXPECT_EQ(ExitCodeOf([] { ReadKey(); }), 255);
  EXPECT_EQ(ScreenRow(1).substr(0, 3), "^C ");
}

TEST(BreakCheck, NothingPendingNothingHappens) {
  StartMachine();
  ModelPushKey('k');
  EXPECT_EQ(ExitCodeOf([] {
              WriteText(Str("ok"));
              ReadKey();
            }),
            NoExit);
  EXPECT_EQ(ScreenText(1, 1, 2), "ok");
}

std::string ExitLog;
void ExitA() { ExitLog += "A" + std::to_string(ExitCode); }
void ExitB() { ExitLog += "B"; }
void ExitC() { ExitLog += "C"; }
void ExitStops() {
  ExitLog += "S";
  Halt(9);
}

TEST(Halt, RunsTheExitChainNewestFirst) {
  StartMachine();
  ExitLog.clear();
  AddExitProc(ExitA);
  AddExitProc(ExitB);
  AddExitProc(ExitC);
  EXPECT_EQ(ExitCodeOf([] { Halt(5); }), 5);
  EXPECT_EQ(ExitLog, "CBA5");
  // The chain is used up: a second end runs nothing.
  ExitLog.clear();
  EXPECT_EQ(ExitCodeOf([] { Halt(0); }), 0);
  EXPECT_EQ(ExitLog, "");
}

TEST(Halt, AStopInsideAnExitProcedureRunsTheRestOnce) {
  StartMachine();
  ExitLog.clear();
  AddExitProc(ExitA);
  AddExitProc(ExitStops);
  AddExitProc(ExitB);
  EXPECT_EQ(ExitCodeOf([] { Halt(3); }), 9);
  EXPECT_EQ(ExitLog, "BSA9");
}

TEST(RunError, GivesTheScreenBackWithMessageAndCode) {
  StartMachine(Machine(ModelAdapter::Mono));
  uint8_t* cell = ModelAddress(0xB000, 0);
  cell[1] = 0x70;  // the attribute under the cursor at start
  ScreenInit();
  FillScreenPattern();
  SetWindow(5, 5, 20, 10);
  CurrentTextAttr = 0x0F;
  ExitLog.clear();
  AddExitProc(ExitA);
  EXPECT_EQ(ExitCodeOf([] { RunError(203); }), 203);
  EXPECT_EQ(ScreenRow(1), "Runtime error 203" + std::string(63, ' '));
  EXPECT_EQ(ScreenRow(2), std::string(80, ' '));
  EXPECT_EQ(ScreenAttrs(1, 1, 2000), std::vector<uint8_t>(2000, 0x70));
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{1, 2}));
  EXPECT_EQ(ModelCursorShape(), 0x0C0D);
  EXPECT_EQ(ExitLog, "A203");
}

}  // namespace
