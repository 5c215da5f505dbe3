// Page drawing: one stored line on one row (prefixes, tabs, codes, runs,
// control bytes, the marked block, the sideways scroll and the marks of
// cut edges), the page, and the line and column scrolls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/viewer_fixture.h"

namespace {

// Scheme 2: normal 07, bold 0C, italic 0E, underline 0A, bar 40.
const uint8_t N = 0x07, B = 0x0C, I = 0x0E, U = 0x0A;
const std::string L = "\xAE", R = "\xAF";  // the left-scroll and overflow marks

std::string Xs(int n) { return std::string(n, 'x'); }

// Plain-run and attribute-run lines as stored.
std::string PlainRun(std::initializer_list<std::pair<char, uint8_t>> runs) {
  std::string s(1, '\x00');
  for (auto [c, n] : runs) s += std::string{c, (char)n};
  return s;
}
std::string AttrRun(std::initializer_list<std::tuple<uint8_t, char, uint8_t>> runs) {
  std::string s(1, '\x1B');
  for (auto [a, c, n] : runs) s += std::string{(char)a, c, (char)n};
  return s;
}

// The code table of these tests: 7Fh "abc", 80h "de".
void InstallTestCodes() {
  for (auto& entry : CodeTable) entry[0] = 0;
  CodeTable[0][0] = 3;
  std::memcpy(&CodeTable[0][1], "abc", 3);
  CodeTable[1][0] = 2;
  std::memcpy(&CodeTable[1][1], "de", 2);
}

struct TextCase {
  const char* what;
  std::string stored;
  uint8_t margin;
  uint8_t hscroll;
  uint8_t compressed;
  std::string shown;  // the row's characters, padded with blanks to 80
};

// A case prints as its description in the test listing.
inline void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class DrawTextLine : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawTextLine, ShowsTheRowAsLaidOut) {
  const TextCase& c = GetParam();
  RawVolume v;
  v.leftMargin = c.margin;
  v.compressed = c.compressed;
  v.lines = {c.stored};
  StartViewerTest(v);
  InstallTestCodes();
  HScroll = c.hscroll;
  DrawLine(1, 5);
  EXPECT_EQ(ScreenRow(5), Padded(c.shown)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextLine,
    ::testing::Values(
        TextCase{"plain text", "Hello", 0, 0, 0, "Hello"},
        TextCase{"exactly 80 columns: no mark", Xs(80), 0, 0, 0, Xs(80)},
        TextCase{"one character too wide: the mark", Xs(80) + "y", 0, 0, 0, Xs(79) + R},
        TextCase{"82 characters", Xs(80) + "yz", 0, 0, 0, Xs(79) + R},
        TextCase{"a page break beyond column 80 that ends the line: no mark", Xs(80) + "~", 0, 0, 0, Xs(80)},
        TextCase{"a page break beyond column 80 with more behind it", Xs(80) + "~z", 0, 0, 0, Xs(79) + R},
        TextCase{"a tab from column 73 covers 73..80", Xs(72) + "\t", 0, 0, 0, Xs(72)},
        TextCase{"a tab from column 73, then a character that does not fit", Xs(72) + "\tz", 0, 0, 0,
                 Xs(72) + std::string(7, ' ') + R},
        TextCase{"a tab from column 74 covers 74..80", Xs(73) + "\tz", 0, 0, 0, Xs(73) + std::string(6, ' ') + R},
        TextCase{"a tab is eight blanks wherever it stands", "a\tb", 0, 0, 0, "a        b"},
        TextCase{"8,192 tabs then text: the text still lies beyond column 80", std::string(8192, '\t') + "abc", 0, 0,
                 0, std::string(79, ' ') + R},
        TextCase{"8,191 tabs after a margin of 7, then text", std::string(8191, '\t') + "x", 7, 0, 0,
                 std::string(79, ' ') + R},
        TextCase{"a screen-only line hides its mark", "-C-Shown", 0, 0, 0, "Shown"},
        TextCase{"a link line shows what follows its first ]", "[X -P:EDIT.COM A]Label] here", 0, 0, 0,
                 "Label] here"},
        TextCase{"a link line without ] shows nothing", "[X:EDIT.COM", 0, 0, 0, ""},
        TextCase{"only the first prefix is hidden", "-C-[X:P]L", 0, 0, 0, "[X:P]L"},
        TextCase{"a form feed is a blank of one column", "a\x0C" "b", 0, 0, 0, "a b"},
        TextCase{"the page-break character is invisible", "a~b", 0, 0, 0, "ab"},
        TextCase{"control bytes take no column", "a\x06" "b\x05" "c", 0, 0, 0, "abc"},
        TextCase{"control characters show as their glyphs", "a\x01\x02\x1B", 0, 0, 0, "a\x01\x02\x1B"},
        TextCase{"the left margin", "abc", 3, 0, 0, "   abc"},
        TextCase{"scrolled by 5: g..j from column 2", "abcdefghij", 0, 5, 0, L + "ghij"},
        TextCase{"scrolled beyond the whole line", "abc", 0, 5, 0, L},
        TextCase{"a tab cut by the edge leaves blanks", "\tabc", 0, 3, 0, L + "    abc"},
        TextCase{"the margin is scrolled like text", "abc", 4, 2, 0, L + " abc"},
        TextCase{"a margin wider than the scroll leaves blanks", "abc", 10, 3, 0, L + "      abc"},
        TextCase{"a margin beyond the row leaves only the mark", "abc", 100, 0, 0, std::string(79, ' ') + R},
        TextCase{"a code that fits", "\x7F" "x", 0, 0, 1, "abcx"},
        TextCase{"a code of three from column 78", Xs(77) + "\x7F", 0, 0, 1, Xs(77) + "abc"},
        TextCase{"a code that does not fit is cut at column 80 and marked", Xs(78) + "\x7F", 0, 0, 1,
                 Xs(78) + "a" + R},
        TextCase{"a code beyond column 80 marks the overflow", Xs(80) + "\x80", 0, 0, 1, Xs(79) + R},
        TextCase{"a code cut by the edge leaves blanks", "\x7F" "xy", 0, 1, 1, L + " xy"},
        TextCase{"a raw line shows code bytes as characters", "\x01\x7F\x80z", 0, 0, 1, "\x7F\x80z"},
        TextCase{"a raw line still hides its prefix and takes tabs", "\x01-C-a\tb", 0, 0, 1, "a        b"},
        TextCase{"uncompressed: 01h and code bytes are characters", "\x01\x7F", 0, 0, 0, "\x01\x7F"}), CaseNumber());

struct RunCase {
  const char* what;
  std::string stored;
  uint8_t margin;
  uint8_t hscroll;
  std::string shown;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class DrawRunLine : public ::testing::TestWithParam<RunCase> {};

TEST_P(DrawRunLine, ShowsTheRuns) {
  const RunCase& c = GetParam();
  RawVolume v;
  v.leftMargin = c.margin;
  v.lines = {c.stored};
  StartViewerTest(v);
  HScroll = c.hscroll;
  DrawLine(1, 3);
  EXPECT_EQ(ScreenRow(3), Padded(c.shown)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawRunLine,
    ::testing::Values(
        RunCase{"plain runs from column 1 whatever the margin", PlainRun({{'a', 3}, {'b', 2}}), 5, 0, "aaabb"},
        RunCase{"a run is cut at column 80, without a mark", PlainRun({{'a', 200}}), 0, 0, std::string(80, 'a')},
        RunCase{"runs beyond column 80 are passed over", PlainRun({{'a', 80}, {'b', 5}}), 0, 0, std::string(80, 'a')},
        RunCase{"a run of count 0 takes no column", PlainRun({{'a', 0}, {'b', 2}}), 0, 0, "bb"},
        RunCase{"a run cut by the edge shows its characters", AttrRun({{0x1F, 'A', 10}, {0x4E, 'B', 5}}), 0, 4,
                L + "AAAAABBBBB"},
        RunCase{"a run line measured in full when scrolled", PlainRun({{'a', 255}, {'b', 3}}), 0, 193,
                L + std::string(61, 'a') + "bbb"},
        RunCase{"an escape stands for its value", std::string("\x00" "\x00\x00" "3" "\x02", 5), 0, 0, "\x0D\x0D"}), CaseNumber());

TEST(DrawLine, AttributeRunsTakeTheirOwnAttributesAndTheRestIsNormal) {
  RawVolume v;
  v.lines = {AttrRun({{0x1F, 'A', 2}, {0x4E, 'B', 3}})};
  StartViewerTest(v);
  DrawLine(1, 4);
  EXPECT_EQ(RowAttrs(4), Attrs({{2, 0x1F}, {3, 0x4E}, {75, N}}));
}

TEST(DrawLine, PlainRunsTakeTheNormalAttribute) {
  RawVolume v;
  v.lines = {PlainRun({{'a', 3}})};
  StartViewerTest(v);
  SetColourScheme(10);  // normal 1F
  DrawLine(1, 4);
  EXPECT_EQ(RowAttrs(4), Attrs({{80, 0x1F}}));
}

TEST(DrawLine, ControlBytesSwitchAttributesWithoutNesting) {
  RawVolume v;
  v.lines = {"a\x06" "b\x10" "c\x04" "d\x03" "e\x11" "f"};
  StartViewerTest(v);
  DrawLine(1, 2);
  EXPECT_EQ(ScreenText(1, 2, 6), "abcdef");
  EXPECT_EQ(RowAttrs(2), Attrs({{1, N}, {1, B}, {1, I}, {1, N}, {1, U}, {75, N}}));
}

TEST(DrawLine, AnAttributeLeftOnColoursTheFillAndTheMarks) {
  RawVolume v;
  v.lines = {"ab\x06" "c" + Xs(90)};
  StartViewerTest(v);
  HScroll = 1;
  DrawLine(1, 2);
  EXPECT_EQ(ModelChar(1, 2), 0xAE);
  EXPECT_EQ(ModelChar(80, 2), 0xAF);
  EXPECT_EQ(RowAttrs(2), Attrs({{80, B}}));
  RawVolume w;
  w.lines = {"ab\x06" "c"};
  StartViewerTest(w);
  DrawLine(1, 2);
  EXPECT_EQ(RowAttrs(2), Attrs({{2, N}, {78, B}}));
}

TEST(DrawLine, AnAttributeSwitchedInTheScrolledPartIsNotInForce) {
  RawVolume v;
  v.lines = {"ab\x06" "cdefgh"};
  StartViewerTest(v);
  HScroll = 3;  // a, b, the switch, c and d lie in layout columns 1..4
  DrawLine(1, 2);
  EXPECT_EQ(ScreenRow(2), Padded(L + "efgh"));
  EXPECT_EQ(RowAttrs(2), Attrs({{80, N}}));
  HScroll = 1;  // the switch begins in column 3, beyond h + 1
  DrawLine(1, 2);
  EXPECT_EQ(ScreenRow(2), Padded(L + "cdefgh"));
  EXPECT_EQ(RowAttrs(2), Attrs({{1, B}, {79, B}}));
}

TEST(DrawLine, AMarkedLineIsWhollyInTheMarkAttribute) {
  RawVolume v;
  v.lines = {"a\x06" "b" + Xs(90), AttrRun({{0x1F, 'A', 3}}), "plain"};
  StartViewerTest(v);
  MarkExists = true;
  MarkFirst = 1;
  MarkLast = 2;
  HScroll = 1;
  DrawLine(1, 2);
  DrawLine(2, 3);
  DrawLine(3, 4);
  EXPECT_EQ(ModelChar(1, 2), 0xAE);
  EXPECT_EQ(ModelChar(80, 2), 0xAF);
  EXPECT_EQ(RowAttrs(2), Attrs({{80, 0x70}}));
  EXPECT_EQ(ScreenRow(3), Padded(L + "A"));
  EXPECT_EQ(RowAttrs(3), Attrs({{80, 0x70}}));
  EXPECT_EQ(RowAttrs(4), Attrs({{80, N}}));
}

TEST(DrawLine, AMarkThatExistsNoLongerColoursNothing) {
  RawVolume v;
  v.lines = {"a"};
  StartViewerTest(v);
  MarkExists = false;
  MarkFirst = 1;
  MarkLast = 1;
  DrawLine(1, 2);
  EXPECT_EQ(RowAttrs(2), Attrs({{80, N}}));
}

TEST(DrawLine, ALineBeyondTheTextIsBlankUnlessThePictureIsDrawn) {
  RawVolume v;
  v.lines = {"text"};
  v.picture = {PlainRun({{'#', 4}})};
  StartViewerTest(v);
  FillScreenPattern();
  DrawLine(2, 6);
  EXPECT_EQ(ScreenRow(6), Padded(""));
  EXPECT_EQ(RowAttrs(6), Attrs({{80, N}}));
  DrawingMenuPicture = true;
  DrawLine(2, 1);
  DrawLine(2, 25);
  DrawingMenuPicture = false;
  EXPECT_EQ(ScreenRow(1), Padded("####"));
  EXPECT_EQ(ScreenRow(25), Padded("####"));
}

TEST(DrawLine, WritesEveryCellOfItsRowAndNoOther) {
  RawVolume v;
  v.lines = {"ab\tc" + Xs(100)};
  StartViewerTest(v);
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenBytes();
  DrawLine(1, 7);
  std::vector<uint8_t> after = ScreenBytes();
  for (int cell = 0; cell < 25 * 80; cell++) {
    bool onRow = cell / 80 == 6;
    bool changed = before[2 * cell] != after[2 * cell] || before[2 * cell + 1] != after[2 * cell + 1];
    if (!onRow) {
      EXPECT_FALSE(changed) << "cell " << cell;
    }
  }
  EXPECT_EQ(ScreenRow(7), "ab        c" + Xs(68) + R);
}

// A page of numbered lines, 25 rows: the text on rows 2..24.
RawVolume NumberedVolume(int lines) {
  RawVolume v;
  v.lines = NumberedLines(lines);
  return v;
}

TEST(DrawPage, DrawsTheTextRowsFromScrollTop) {
  StartViewerTest(NumberedVolume(30));
  FillScreenPattern();
  std::string top = ScreenRow(1), bottom = ScreenRow(25);
  ScrollTop = 10;
  CurLine = 11;
  DrawPage();
  for (int row = 2; row <= 21; row++) EXPECT_EQ(ScreenRow(row), Padded("Line " + std::to_string(row + 9)));
  EXPECT_EQ(ScreenRow(22), Padded(""));  // beyond the last line
  EXPECT_EQ(ScreenRow(24), Padded(""));
  EXPECT_EQ(ScreenRow(1), top);
  EXPECT_EQ(ScreenRow(25), bottom);
}

TEST(LastVisibleLine, IsTheLastLineInViewOrTheLastLine) {
  StartViewerTest(NumberedVolume(100));
  CurLine = 10;
  EXPECT_EQ(LastVisibleLine(), 32);
  CurLine = 90;
  EXPECT_EQ(LastVisibleLine(), 100);
  StartViewerTest(NumberedVolume(5));
  EXPECT_EQ(LastVisibleLine(), 5);
}

TEST(ScrollLine, DownMovesTheRowsAndDrawsTheNewBottomRowOnly) {
  StartViewerTest(NumberedVolume(40));
  DrawPage();
  WriteAt(1, 1, 0x40, "title"_s);
  ModelClearCalls();
  ScrollLineDown();
  EXPECT_EQ(CurLine, 2);
  EXPECT_EQ(ScrollTop, 1);
  for (int row = 2; row <= 24; row++) EXPECT_EQ(ScreenRow(row), Padded("Line " + std::to_string(row))) << row;
  EXPECT_EQ(ScreenText(1, 1, 5), "title");
  EXPECT_EQ(ModelCallCount(0x10, 0x06), 1u);  // one BIOS scroll up
  ScrollLineUp();
  EXPECT_EQ(CurLine, 1);
  for (int row = 2; row <= 24; row++) EXPECT_EQ(ScreenRow(row), Padded("Line " + std::to_string(row - 1))) << row;
  EXPECT_EQ(WindowTop, 1);
  EXPECT_EQ(WindowBottom, 25);
  EXPECT_EQ(CurrentTextAttr, NormalAttr);
}

TEST(ScrollLine, TheRowTheScrollOpensIsBlankInTheNormalAttribute) {
  StartViewerTest(NumberedVolume(40));
  SetColourScheme(10);  // normal 1F
  CurrentTextAttr = 0x07;
  DrawPage();
  ScrollTextArea(false);
  EXPECT_EQ(ScreenRow(24), Padded(""));
  EXPECT_EQ(RowAttrs(24), Attrs({{80, 0x1F}}));
  EXPECT_EQ(ScreenRow(2), Padded("Line 2"));
  ScrollTextArea(true);
  EXPECT_EQ(ScreenRow(2), Padded(""));
  EXPECT_EQ(RowAttrs(2), Attrs({{80, 0x1F}}));
}

TEST(ScrollLine, AtTheEndsStopAutoScrollAndTurnIt) {
  StartViewerTest(NumberedVolume(23));
  AutoScrolling = true;
  AutoScrollDown = true;
  ScrollLineDown();  // the last line is in view
  EXPECT_FALSE(AutoScrolling);
  EXPECT_FALSE(AutoScrollDown);
  EXPECT_EQ(CurLine, 1);
  AutoScrolling = true;
  ModelClearCalls();
  ScrollLineUp();
  EXPECT_FALSE(AutoScrolling);
  EXPECT_TRUE(AutoScrollDown);
  EXPECT_EQ(ModelCallCount(0x10, 0x07), 0u);  // nothing scrolled
}

TEST(ScrollLine, OnACgaBrightBackgroundsAreSwitchedOnAgain) {
  StartViewerTest(NumberedVolume(40), Machine(ModelAdapter::Cga));
  InitBrightBackgrounds();
  EXPECT_TRUE(IsCgaAdapter);
  OutPort(0x3D8, 0x29);  // as the BIOS scroll leaves it
  ScrollLineDown();
  EXPECT_EQ(ModelCgaModeRegister(), 0x09);
  EXPECT_FALSE(ModelBlinking());
}

TEST(ScrollLine, WhileMarkingTheWholePageIsDrawn) {
  StartViewerTest(NumberedVolume(40));
  DrawPage();
  // A block from line 20 that follows the view down to line 24.
  Marking = true;
  MarkExists = true;
  MarkAnchor = 20;
  MarkFirst = MarkLast = 20;
  FillScreenPattern();
  ScrollLineDown();
  EXPECT_EQ(MarkLast, 24);
  for (int row = 2; row <= 24; row++) {
    EXPECT_EQ(ScreenRow(row), Padded("Line " + std::to_string(row))) << row;
    EXPECT_EQ(RowAttrs(row), Attrs({{80, row >= 20 && row <= 24 ? (uint8_t)0x70 : N}})) << row;
  }
}

TEST(ScrollLine, UpThenDownAfterTheMarkKeyLeavesOnlyTheAnchorMarked) {
  StartViewerTest(NumberedVolume(40));
  CurLine = 10;
  ScrollTop = 9;
  DrawPage();
  ToggleMark();  // the anchor: line 32 on row 24
  ScrollLineUp();  // the block 31..32; line 31 on row 24
  EXPECT_EQ(MarkFirst, 31);
  EXPECT_EQ(RowAttrs(24), Attrs({{80, 0x70}}));
  ScrollLineDown();
  for (int row = 2; row <= 24; row++) {
    EXPECT_EQ(ScreenRow(row), Padded("Line " + std::to_string(row + 8))) << row;
    EXPECT_EQ(RowAttrs(row), Attrs({{80, row == 24 ? (uint8_t)0x70 : N}})) << row;
  }
}

TEST(ScrollTab, RightByEightUpTo193AndLeftDownToZero) {
  StartViewerTest(NumberedVolume(5));
  struct {
    uint8_t from;
    bool right;
    uint8_t to;
    bool drawn;
  } cases[] = {{0, true, 8, true},     {185, true, 193, true}, {186, true, 186, false}, {193, true, 193, false},
               {16, false, 8, true},   {7, false, 0, true},    {0, false, 0, true}};
  for (auto c : cases) {
    HScroll = c.from;
    FillScreenPattern();
    std::string before = ScreenRow(2);
    if (c.right)
      ScrollRightTab();
    else
      ScrollLeftTab();
    EXPECT_EQ(HScroll, c.to) << (int)c.from;
    EXPECT_EQ(ScreenRow(2) != before, c.drawn) << (int)c.from;
  }
}

}  // namespace
