// The main key loop: every key of the table of two-byte keys and of plain
// keys, the scan codes that act as others once upper-cased, the page
// arithmetic, auto-scroll, and the end of the loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/viewer_fixture.h"

namespace {

// BIOS key words beside those of the model fixture.
enum : uint16_t {
  KeyWordAltF1 = KeyWordOf(ScanAltF1), KeyWordAltF2 = KeyWordOf(ScanAltF2), KeyWordAltF4 = KeyWordOf(ScanAltF4),
  KeyWordAltF6 = KeyWordOf(ScanAltF6), KeyWordAltF8 = KeyWordOf(ScanAltF8), KeyWordAltF9 = KeyWordOf(ScanAltF9),
  KeyWordAltF10 = KeyWordOf(ScanAltF10), KeyWordCtrlF10 = KeyWordOf(ScanCtrlF10),
  KeyWordCtrlF7 = KeyWordOf(ScanCtrlF7), KeyWordF10 = KeyWordOf(ScanF10), KeyWordShiftF1 = KeyWordOf(ScanShiftF1),
  KeyWordShiftF3 = KeyWordOf(ScanShiftF3), KeyWordShiftTab = KeyWordOf(ScanTab),
  KeyWordCtrlLeft = KeyWordOf(ScanCtrlLeft), KeyWordCtrlRight = KeyWordOf(ScanCtrlRight),
  KeyWordCtrlPgUp = KeyWordOf(ScanCtrlPgUp), KeyWordCtrlPgDn = KeyWordOf(ScanCtrlPgDn),
  KeyWordAltC = KeyWordOf(ScanC), KeyWordCtrlL = KeyWordOf(ScanL, 0x0C), KeyWordCtrlS = KeyWordOf(ScanS, 0x13),
  KeyWordQ = KeyWordOf(ScanQ, 'q'),
};

// A text of Lines numbered lines with Titles section titles (sections
// every ten lines from line 5).
RawVolume LoopVolume(int lines, int titles = 0) {
  RawVolume v;
  v.lines = NumberedLines(lines);
  for (int i = 0; i < titles; i++) {
    v.sectionStarts.push_back((uint16_t)(5 + 10 * i));
    v.sectionTitles.push_back("Chapter " + std::to_string(i + 1));
  }
  return v;
}

void StartLoop(const RawVolume& v, const ModelConfig& config = ModelConfig()) {
  StartViewerTest(v, config);
  PadSectionTitles();
  InitBrightBackgrounds();
}

void ViewAt(uint16_t line) {
  CurLine = line;
  ScrollTop = (uint16_t)(line - 1);
  DrawBars();
  DrawPage();
}

// Runs the loop over Keys followed by Q; true when the page was drawn anew.
bool RunKeys(std::initializer_list<uint16_t> keys) {
  FillScreenPattern();
  std::string before = ScreenRow(2);
  PushKeys(keys);
  ModelPushKey(KeyWordQ);
  EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
  return ScreenRow(2) != before;
}

struct MoveCase {
  const char* what;
  std::vector<uint16_t> keys;  // each acts alike
  uint16_t from;
  uint8_t hscrollFrom;
  uint16_t to;
  uint8_t hscrollTo;
  int autoDown;  // the direction afterwards: 1 down, 0 up, -1 as before
  bool drawn;
};

// A case prints as its description in the test listing.
inline void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class MoveKeys : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveKeys, MoveTheView) {
  const MoveCase& c = GetParam();
  for (uint16_t key : c.keys) {
    for (bool downBefore : {false, true}) {
      StartLoop(LoopVolume(100));
      ViewAt(c.from);
      HScroll = c.hscrollFrom;
      AutoScrollDown = downBefore;
      bool drawn = RunKeys({key});
      EXPECT_EQ(CurLine, c.to) << c.what << " key " << std::hex << key;
      EXPECT_EQ(ScrollTop, c.to - 1) << c.what;
      EXPECT_EQ(HScroll, c.hscrollTo) << c.what << " key " << std::hex << key;
      EXPECT_EQ(AutoScrollDown, c.autoDown < 0 ? downBefore : c.autoDown == 1) << c.what << " key " << std::hex << key;
      EXPECT_EQ(drawn, c.drawn) << c.what << " key " << std::hex << key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoveKeys,
    ::testing::Values(
        MoveCase{"Up", {KeyWordUp, KeyWordAltF1}, 10, 0, 9, 0, 0, true},
        MoveCase{"Up at the top does nothing at all", {KeyWordUp, KeyWordAltF1}, 1, 0, 1, 0, -1, false},
        MoveCase{"Down", {KeyWordDown, KeyWordAltF9}, 10, 0, 11, 0, 1, true},
        MoveCase{"Down with the last line in view", {KeyWordDown}, 78, 0, 78, 0, 0, false},
        MoveCase{"Left", {KeyWordLeft, KeyWordAltF4}, 10, 5, 10, 4, -1, true},
        MoveCase{"Left at column 0", {KeyWordLeft}, 10, 0, 10, 0, -1, false},
        MoveCase{"Right", {KeyWordRight, KeyWordAltF6}, 10, 185, 10, 186, -1, true},
        MoveCase{"Right beyond 185", {KeyWordRight}, 10, 186, 10, 186, -1, false},
        MoveCase{"eight columns right", {KeyWordShiftF1, KeyWordCtrlRight, KeyWordTab}, 10, 5, 10, 13, -1, true},
        MoveCase{"eight columns left", {KeyWordShiftTab, KeyWordDel, KeyWordCtrlLeft}, 10, 13, 10, 5, -1, true},
        MoveCase{"eight columns left from 7", {KeyWordDel}, 10, 7, 10, 0, -1, true},
        MoveCase{"page down", {KeyWordPageDown, KeyWordAltF10}, 10, 3, 32, 3, 1, true},
        MoveCase{"page down to a page with blank rows", {KeyWordPageDown}, 77, 0, 99, 0, 1, true},
        MoveCase{"page down refused at the end", {KeyWordPageDown}, 78, 0, 78, 0, 0, false},
        MoveCase{"page up", {KeyWordPageUp, KeyWordAltF2}, 40, 3, 18, 3, 0, true},
        MoveCase{"page up from rows - 2", {KeyWordPageUp}, 23, 0, 1, 0, 0, true},
        MoveCase{"page up from below rows - 2", {KeyWordPageUp}, 5, 0, 1, 0, 0, true},
        MoveCase{"page up refused at the top", {KeyWordPageUp}, 1, 0, 1, 0, 1, false},
        MoveCase{"home", {KeyWordHome, KeyWordCtrlPgUp, KeyWordCtrlF10}, 50, 4, 1, 4, 1, true},
        MoveCase{"to the end", {KeyWordEnd, KeyWordAltF8, KeyWordShiftF3, KeyWordCtrlPgDn}, 10, 2, 78, 2, 0, true},
        MoveCase{"to the end from beyond it", {KeyWordEnd}, 99, 0, 78, 0, 0, true}), CaseNumber());

TEST(MoveKeys, AutoScrollStopsOrGoesOnByTheKey) {
  struct {
    uint16_t key;
    uint16_t from;
    bool stillOn;
  } cases[] = {
      {KeyWordUp, 10, true},       {KeyWordDown, 10, true},     {KeyWordPageDown, 10, true},
      {KeyWordPageUp, 40, true},   {KeyWordLeft, 10, true},     {KeyWordTab, 10, true},
      {KeyWordHome, 50, false},    {KeyWordEnd, 10, false},     {KeyWordPageDown, 78, false},
      {KeyWordPageUp, 1, false},   {KeyWordUp, 1, true},        {'+', 10, false},
      {'-', 10, false},
  };
  for (auto& c : cases) {
    StartLoop(LoopVolume(100, 2));
    ViewAt(c.from);
    HScroll = 3;
    AutoScrolling = true;
    // The loop's auto-scroll waits for no key: the keys are all typed.
    PushKeys({c.key});
    ModelPushKey(KeyWordQ);
    EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
    EXPECT_EQ(AutoScrolling, c.stillOn) << std::hex << c.key << " from " << std::dec << c.from;
  }
}

TEST(EndKey, DoesNothingOnATextThatFitsOnePage) {
  StartLoop(LoopVolume(23));
  ViewAt(1);
  AutoScrolling = false;
  EXPECT_FALSE(RunKeys({KeyWordEnd}));
  EXPECT_EQ(CurLine, 1);
  StartLoop(LoopVolume(24));
  ViewAt(1);
  EXPECT_TRUE(RunKeys({KeyWordEnd}));
  EXPECT_EQ(CurLine, 2);
  EXPECT_EQ(ScreenRow(24), Padded("Line 24"));
}

TEST(PageKeys, StepByTheRowsOfTallerScreens) {
  StartLoop(LoopVolume(200), Machine(ModelAdapter::Vga, false, 50));
  ViewAt(1);
  RunKeys({KeyWordPageDown});
  EXPECT_EQ(CurLine, 48);
  RunKeys({KeyWordEnd});
  EXPECT_EQ(CurLine, 200 - 47);
  EXPECT_EQ(ScreenRow(49), Padded("Line 200"));
  RunKeys({KeyWordPageUp});
  EXPECT_EQ(CurLine, 200 - 47 - 47);
}

// Keys whose scan codes upper-case to codes that have no action.
TEST(ExtendedKeys, ThoseWithoutAnActionLeaveAllButThePositionField) {
  const uint8_t scans[] = {ScanCtrlF4,    ScanCtrlF5,   ScanCtrlF6,   ScanCtrlF8, ScanCtrlF9, ScanAltF3,
                           ScanAltF5,     ScanAltF7,    ScanCtrlPrtSc, ScanCtrlEnd, ScanCtrlHome, ScanAlt1,
                           ScanAlt2,      ScanAlt3,     ScanF2,       ScanIns};
  for (uint8_t scan : scans) {
    uint16_t key = KeyWordOf(scan);
    StartLoop(LoopVolume(100));
    ViewAt(10);
    FillScreenPattern();
    std::vector<uint8_t> before = ScreenBytes();
    PushKeys({key});
    ModelPushKey(KeyWordQ);
    EXPECT_EQ(Outcome(MainKeyLoop), NoExit) << std::hex << key;
    std::vector<uint8_t> after = ScreenBytes();
    for (size_t cell = 0; cell < 25 * 80; cell++) {
      bool positionField = cell >= 24 * 80 + 3 && cell <= 24 * 80 + 12;
      if (!positionField) {
        EXPECT_EQ(after[2 * cell], before[2 * cell]) << std::hex << key << " cell " << std::dec << cell;
      }
    }
    EXPECT_EQ(ScreenText(4, 25, 10), "   32  32%") << std::hex << key;
    EXPECT_EQ(CurLine, 10);
  }
}

TEST(ExtendedKeys, AltCStepsTheColourScheme) {
  RawVolume v = LoopVolume(100);
  v.scheme = 16;
  StartLoop(v);
  ViewAt(1);
  EXPECT_TRUE(RunKeys({KeyWordAltC, KeyWordAltC}));
  EXPECT_EQ(SchemeNumber(), 18);
  EXPECT_EQ(NormalAttr, 0xF0);
  EXPECT_EQ(ModelAttr(10, 2), 0xF0);
}

TEST(PlainKeys, QEndsTheLoopInEitherCaseAndTwoByteKeysNever) {
  StartLoop(LoopVolume(100));
  ViewAt(1);
  PushKeys({KeyWordPageDown, KeyWordOf(ScanPgDn, 'Q')});  // PgDn has the scan code of "Q"
  EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
  EXPECT_EQ(CurLine, 23);
  EXPECT_EQ(ModelKeysLeft(), 0u);
  PushKeys({'0', 'z', KeyWordQ});
  EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
  PushKeys({KeyWordPageDown});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut);
}

TEST(PlainKeys, PlusAndMinusJumpBetweenSections) {
  StartLoop(LoopVolume(100, 3));
  ViewAt(5);
  RunKeys({'+'});
  EXPECT_EQ(CurLine, 15);
  RunKeys({'+', '+'});
  EXPECT_EQ(CurLine, 25);
  RunKeys({'-'});
  EXPECT_EQ(CurLine, 15);
  // The title bar follows the section.
  EXPECT_NE(ScreenRow(1).find("\x15-Chapter 2"), std::string::npos);
}

TEST(PlainKeys, SpaceTogglesAutoScrollAndDigitsSetItsSpeed) {
  StartLoop(LoopVolume(100));
  ViewAt(1);
  RunKeys({' '});
  EXPECT_TRUE(AutoScrolling);
  RunKeys({' '});
  EXPECT_FALSE(AutoScrolling);
  for (char digit = '1'; digit <= '9'; digit++) {
    AutoScrolling = digit % 2 == 0;
    RunKeys({(uint16_t)digit});
    EXPECT_TRUE(AutoScrolling) << digit;
    EXPECT_EQ(AutoScrollDelay, (digit - '0') * 22) << digit;
  }
  AutoScrolling = false;
  RunKeys({'0'});
  EXPECT_FALSE(AutoScrolling);
  EXPECT_EQ(AutoScrollDelay, 198);
}

TEST(PlainKeys, SpaceKeepsTheDirection) {
  StartLoop(LoopVolume(100));
  ViewAt(50);
  // Up sets the direction up; auto-scroll then goes up until the key at 500 ms.
  ModelPushKey(KeyWordUp);
  ModelPushKey('5');
  ModelPushKey(KeyWordQ, 500);
  EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
  EXPECT_FALSE(AutoScrollDown);
  EXPECT_LT(CurLine, 49);
}

TEST(AutoScroll, StepsOneLineAndWaitsTheDelayUntilAKeyComes) {
  StartLoop(LoopVolume(100));
  ViewAt(1);
  ModelPushKey('5');              // 110 milliseconds
  ModelPushKey(KeyWordQ, 1000);   // typed a second later
  ModelClearCalls();
  EXPECT_EQ(Outcome(MainKeyLoop), NoExit);
  size_t steps = ModelCallCount(0x15, 0x86);
  EXPECT_EQ(CurLine, 1 + steps);
  // Every wait is the delay of the digit: 110,000 microseconds in CX:DX.
  for (const ModelCall& call : ModelCalls())
    if (call.intNo == 0x15) {
      EXPECT_EQ(((uint32_t)call.cx << 16) | call.dx, 110000u);
    }
  // The waits end when the key comes: steps x 110 ms reach 1,000 ms.
  EXPECT_EQ(steps, 10u);
  EXPECT_EQ(ScreenRow(24), Padded("Line " + std::to_string(CurLine + 22)));
  EXPECT_EQ(ScreenText(4, 25, 10), "   33  33%");
}

TEST(AutoScroll, StopsAtTheEndAndTurnsUpwards) {
  StartLoop(LoopVolume(30));
  ViewAt(1);
  PushKeys({'9'});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut);  // waiting for a key once stopped
  EXPECT_FALSE(AutoScrolling);
  EXPECT_FALSE(AutoScrollDown);
  EXPECT_EQ(CurLine, 8);
  EXPECT_EQ(ScreenRow(24), Padded("Line 30"));
  EXPECT_EQ(ScreenText(4, 25, 10), "   30 100%");
  // Started again it runs up to the top.
  PushKeys({' '});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut);
  EXPECT_EQ(CurLine, 1);
  EXPECT_TRUE(AutoScrollDown);
}

TEST(PlainKeys, SSetsTheBookmarkAndCtrlSGoesToIt) {
  StartLoop(LoopVolume(100));
  ViewAt(40);
  HScroll = 9;
  RunKeys({'s'});
  EXPECT_EQ(Bookmark.Line, 40);
  EXPECT_EQ(Bookmark.HShift, 9);
  ViewAt(1);
  HScroll = 0;
  EXPECT_TRUE(RunKeys({KeyWordCtrlS}));
  EXPECT_EQ(CurLine, 40);
  EXPECT_EQ(HScroll, 9);
  // Backspace goes back to where Ctrl+S left.
  EXPECT_TRUE(RunKeys({KeyWordBackspace}));
  EXPECT_EQ(CurLine, 1);
}

TEST(PlainKeys, BStartsAMarkedBlockAtTheLastVisibleLine) {
  StartLoop(LoopVolume(100));
  ViewAt(10);
  EXPECT_TRUE(RunKeys({'b'}));
  EXPECT_TRUE(MarkExists);
  EXPECT_EQ(MarkFirst, 32);
  EXPECT_EQ(RowAttrs(24), Attrs({{80, MarkAttr}}));
  RunKeys({KeyWordDown, KeyWordDown});
  EXPECT_EQ(MarkLast, 34);
  RunKeys({'B'});
  EXPECT_FALSE(MarkExists);
}

TEST(PlainKeys, RepeatSearchOnlyOnceASearchTextExists) {
  for (uint16_t key : {(uint16_t)'r', (uint16_t)'R', (uint16_t)KeyWordEnter, (uint16_t)KeyWordCtrlL}) {
    StartLoop(LoopVolume(100));
    ViewAt(1);
    SearchText.Clear();
    EXPECT_FALSE(RunKeys({key})) << std::hex << key;
    EXPECT_EQ(CurLine, 1);
    SetSearchText(Str("line 77"));
    GlobalSearch = true;
    SearchFirst = 1;
    SearchLast = 100;
    LastHitLine = 1;
    LastHitPos = 0;
    RunKeys({key});
    EXPECT_EQ(LastHitLine, 77) << std::hex << key;
    EXPECT_EQ(CurLine, 67) << std::hex << key;
    EXPECT_FALSE(RepeatSearch);
  }
}

// The bottom row, or another, when the dialog that Key opened waits for
// a key that is not typed.
std::string RowWhileWaiting(uint16_t key, int row = 25) {
  PushKeys({key});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut) << std::hex << key;
  return ScreenRow(row);
}

TEST(PlainKeys, OpenTheirFeatures) {
  struct {
    const char* what;
    uint16_t key;
    int row;
    int column;
    std::string shows;
  } cases[] = {
      {"F: the search prompt", 'f', 25, 1, " Text to find: "},
      {"T: the range question", 't', 25, 1, " <W>hole manuscript, <S>ection"},
      {"P: the printer is not ready", 'p', 25, 1, "  Printer not ready.  Press any key.  "},
      {"H: the help file is missing", 'h', 25, 1, "  The help file HELP.DAT cannot be found"},
      {"F1: the help file is missing", KeyWordF1, 25, 1, "  The help file HELP.DAT cannot be found"},
      {"I: the info box", 'i', 6, 0, "\xDA\xC4\xC4"},
  };
  for (auto& c : cases) {
    StartLoop(LoopVolume(100, 2));
    ViewAt(1);
    std::string row = RowWhileWaiting(c.key, c.row);
    if (c.column > 0) {
      EXPECT_EQ(row.substr(c.column - 1, c.shows.size()), c.shows) << c.what;
    } else {
      EXPECT_NE(row.find(c.shows), std::string::npos) << c.what;
    }
  }
}

TEST(PlainKeys, XOffersTheLinksOfThePage) {
  RawVolume v = LoopVolume(100);
  v.lines[3] = "[X:ONE.COM]one";
  v.lines[5] = "[X:TWO.COM]two";
  StartLoop(v);
  ViewAt(1);
  AutoScrolling = true;
  std::string row = RowWhileWaiting('x');
  EXPECT_EQ(row.find(" Select program to execute "), 0u);
  EXPECT_FALSE(AutoScrolling);
}

TEST(PlainKeys, MAndF10OpenTheMenuAfterPushingThePosition) {
  for (uint16_t key : {(uint16_t)'m', (uint16_t)'M', (uint16_t)KeyWordF10, (uint16_t)KeyWordCtrlF7}) {
    StartLoop(LoopVolume(100, 2));
    ViewAt(40);
    PushKeys({key});
    EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut) << std::hex << key;
    EXPECT_EQ(HistoryCount, 1) << std::hex << key;
    EXPECT_EQ(History[0].Line, 40) << std::hex << key;
    EXPECT_EQ(ScreenText(37, 13, 9), "Chapter 1") << std::hex << key;  // the menu
  }
}

TEST(PlainKeys, EscOpensTheMenuWithoutPushing) {
  StartLoop(LoopVolume(100, 2));
  ViewAt(40);
  PushKeys({KeyWordEsc});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut);
  EXPECT_EQ(HistoryCount, 0);
  EXPECT_EQ(ScreenText(37, 13, 9), "Chapter 1");
}

TEST(PlainKeys, MDoesNothingWithFewerThanTwoTitles) {
  for (int titles : {0, 1}) {
    StartLoop(LoopVolume(100, titles));
    ViewAt(40);
    EXPECT_FALSE(RunKeys({'m', KeyWordF10}));
    EXPECT_EQ(HistoryCount, 0);
    EXPECT_EQ(CurLine, 40);
  }
}

TEST(MainKeyLoop, ShowsThePositionAfterEveryKey) {
  StartLoop(LoopVolume(100));
  ViewAt(1);
  WriteAt(4, 25, 0x40, Str("##########"));
  PushKeys({'z'});
  EXPECT_EQ(Outcome(MainKeyLoop), KeysRanOut);
  EXPECT_EQ(ScreenText(4, 25, 10), "   23  23%");
}

}  // namespace
