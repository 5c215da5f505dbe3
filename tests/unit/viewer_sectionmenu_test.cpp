// The section menu: its layouts in one, two and three columns, the cut to
// 22 characters, the movement of the selection, the colours, headers and
// side bars, the menu picture, the jump, the cancel and the quit box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/viewer_fixture.h"

namespace {

const uint16_t KeyWordShiftF6 = 0x5900;  // scan code 59h, "Y"

// Title i of a menu: its number first, filled with dots to Width.
std::string MenuTitle(int i, int width) {
  std::string t = (i < 10 ? "0" : "") + std::to_string(i) + " Title";
  t.resize(width, '.');
  return t;
}

// N sections of ten lines each from line 2, titled MenuTitle(i, Width).
RawVolume MenuVolume(int n, int width) {
  RawVolume v;
  v.lines = NumberedLines(10 * n + 20);
  for (int i = 1; i <= n; i++) {
    v.sectionStarts.push_back((uint16_t)(2 + 10 * (i - 1)));
    v.sectionTitles.push_back(MenuTitle(i, width));
  }
  return v;
}

// The menu opened over Volume and left waiting for a key after Keys.
void OpenMenu(const RawVolume& v, std::initializer_list<uint16_t> keys = {},
              const ModelConfig& config = ModelConfig()) {
  StartViewerTest(v, config);
  PadSectionTitles();
  PushKeys(keys);
  ASSERT_EQ(Outcome(ShowSectionMenu), KeysRanOut);
}

// Column and row of entry E as the screen shows it: where its title stands.
struct Place {
  int column, row;
  bool operator==(const Place&) const = default;
};
void PrintTo(const Place& p, std::ostream* os) { *os << "(" << p.column << ", " << p.row << ")"; }

Place Find(const std::string& title) {
  for (int row = 1; row <= ModelRows(); row++) {
    size_t at = ScreenRow(row).find(title);
    if (at != std::string::npos) return {(int)at + 1, row};
  }
  return {0, 0};
}

struct LayoutCase {
  int n, width;
  int columns;
  std::vector<int> columnX;
  int top;
  int column1Last, column2Last;
  int shownWidth;  // the width of the titles on the screen
};

// A case prints as its number of titles and their width in the test listing.
inline void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.n << " titles of width " << c.width; }

class MenuLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MenuLayout, PlacesEveryEntry) {
  const LayoutCase& c = GetParam();
  OpenMenu(MenuVolume(c.n, c.width));
  EXPECT_EQ(MenuColumns, c.columns);
  EXPECT_EQ(MenuTop, c.top);
  for (int k = 0; k < c.columns; k++) EXPECT_EQ(MenuColumnX[k], c.columnX[k]) << k;
  if (c.columns > 1) {
    EXPECT_EQ(Column1Last, c.column1Last);
  }
  if (c.columns > 2) {
    EXPECT_EQ(Column2Last, c.column2Last);
  }
  EXPECT_EQ(SectionTitleWidth, c.shownWidth);
  for (int e = 1; e <= c.n; e++) {
    int column = c.columns == 1 || e <= c.column1Last ? 0 : c.columns == 2 || e <= c.column2Last ? 1 : 2;
    int first = column == 0 ? 1 : column == 1 ? c.column1Last + 1 : c.column2Last + 1;
    Place expected = {c.columnX[column], c.top + 1 + e - first};
    EXPECT_EQ(Find(MenuTitle(e, c.shownWidth)), expected) << "entry " << e;
    uint8_t attr = ModelAttr(expected.column, expected.row);
    EXPECT_EQ(attr, e == 1 ? 0x30 : 0x1F) << "entry " << e;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLayout,
    ::testing::Values(LayoutCase{4, 20, 1, {31}, 11, 0, 0, 20},        // rows 12..15
                      LayoutCase{5, 20, 1, {31}, 11, 0, 0, 20},        // rows 12..16
                      LayoutCase{6, 20, 1, {31}, 10, 0, 0, 20},        // rows 11..16
                      LayoutCase{7, 20, 1, {31}, 11, 0, 0, 20},        // rows 12..18
                      LayoutCase{16, 20, 1, {31}, 7, 0, 0, 20},        // rows 8..23
                      LayoutCase{17, 20, 2, {11, 51}, 10, 9, 0, 20},   // rows 11..19 and 11..18
                      LayoutCase{31, 20, 2, {11, 51}, 7, 16, 0, 20},   // rows 8..23 and 8..22
                      LayoutCase{32, 40, 2, {1, 41}, 7, 16, 0, 40},    // over the frame's sides
                      LayoutCase{34, 30, 3, {6, 30, 54}, 8, 12, 23, 22},  // cut to 22
                      LayoutCase{34, 15, 3, {10, 34, 58}, 8, 12, 23, 15},  // short titles stay
                      LayoutCase{56, 22, 3, {6, 30, 54}, 5, 19, 38, 22}), CaseNumber());  // rows 6..24, 6..24, 6..23

TEST(MenuLayout, TheCutLastsAndTheTitleBarShowsTheCutTitles) {
  StartViewerTest(MenuVolume(34, 30));
  PadSectionTitles();
  PushKeys({'c'});
  ASSERT_EQ(Outcome(ShowSectionMenu), NoExit);
  EXPECT_EQ(SectionTitleWidth, 22);
  FarPtr t = DescPtr + SectionTitleAt(1);
  EXPECT_EQ(std::string((const char*)t + 1, t[0]), MenuTitle(1, 22));
  CurLine = 2;
  DrawBars();
  EXPECT_NE(ScreenRow(1).find("\x15-" + MenuTitle(1, 22)), std::string::npos);
}

struct MoveCase {
  int n;
  int from;
  uint16_t key;
  int to;
};

TEST(MenuKeys, MoveTheSelection) {
  MoveCase cases[] = {
      // one column
      {4, 1, KeyWordUp, 4},     {4, 4, KeyWordDown, 1},   {4, 2, KeyWordDown, 3},  {4, 3, KeyWordUp, 2},
      {4, 3, KeyWordHome, 1},   {4, 2, KeyWordEnd, 4},    {4, 2, KeyWordLeft, 2},  {4, 2, KeyWordRight, 2},
      {16, 16, KeyWordDown, 1},
      // two columns of 9 and 8
      {17, 9, KeyWordRight, 17}, {17, 10, KeyWordRight, 1}, {17, 9, KeyWordDown, 10}, {17, 3, KeyWordLeft, 12},
      {17, 12, KeyWordLeft, 3},  {17, 17, KeyWordEnd, 17},
      // three columns of 12, 11 and 11
      {34, 12, KeyWordRight, 23}, {34, 12, KeyWordLeft, 34}, {34, 23, KeyWordRight, 34}, {34, 34, KeyWordLeft, 23},
      {34, 34, KeyWordRight, 11}, {34, 13, KeyWordLeft, 1},  {34, 1, KeyWordRight, 13},  {34, 1, KeyWordLeft, 24},
      {34, 24, KeyWordRight, 1},  {34, 24, KeyWordLeft, 13}, {34, 13, KeyWordRight, 24},
      // 56: columns of 19, 19 and 18
      {56, 19, KeyWordRight, 38}, {56, 19, KeyWordLeft, 56}, {56, 38, KeyWordRight, 56}, {56, 56, KeyWordRight, 18},
      // a scan code upper-cased into 48h..50h moves too: Alt+F1 (68h) as Up
      {4, 2, 0x6800, 1},
      // other keys move nothing
      {4, 2, KeyWordPageDown, 2}, {4, 2, 'x', 2},
  };
  for (const MoveCase& c : cases) {
    StartViewerTest(MenuVolume(c.n, 20));
    PadSectionTitles();
    MenuSelection = (uint8_t)c.from;
    PushKeys({c.key});
    ASSERT_EQ(Outcome(ShowSectionMenu), KeysRanOut);
    EXPECT_EQ(MenuSelection, c.to) << c.n << ": from " << c.from << " key " << std::hex << c.key;
  }
}

TEST(MenuKeys, RepaintOnlyTheOldAndTheNewSelection) {
  OpenMenu(MenuVolume(4, 20), {KeyWordDown});
  EXPECT_EQ(ScreenAttrs(31, 12, 20), std::vector<uint8_t>(20, 0x1F));
  EXPECT_EQ(ScreenAttrs(31, 13, 20), std::vector<uint8_t>(20, 0x30));
  EXPECT_EQ(ScreenText(31, 13, 20), MenuTitle(2, 20));
}

TEST(MenuKeys, EnterJumpsToTheSectionAndRedrawsThePage) {
  StartViewerTest(MenuVolume(4, 20));
  PadSectionTitles();
  HScroll = 0;
  AutoScrolling = true;
  AutoScrollDown = false;
  PushKeys({KeyWordDown, KeyWordDown, KeyWordEnter});
  ASSERT_EQ(Outcome(ShowSectionMenu), NoExit);
  EXPECT_EQ(DialogResult, 0);
  EXPECT_EQ(CurLine, 22);
  EXPECT_EQ(ScrollTop, 21);
  EXPECT_EQ(MenuSelection, 3);
  EXPECT_FALSE(AutoScrolling);
  EXPECT_TRUE(AutoScrollDown);
  EXPECT_EQ(ScreenRow(2), Padded("Line 22"));
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
  EXPECT_EQ(HistoryCount, 0);  // the menu adds nothing to the history
}

TEST(MenuKeys, CKeepsThePageAndTheSelection) {
  StartViewerTest(MenuVolume(4, 20));
  PadSectionTitles();
  CurLine = 7;
  ScrollTop = 6;
  HScroll = 3;
  PushKeys({KeyWordDown, 'c'});
  ASSERT_EQ(Outcome(ShowSectionMenu), NoExit);
  EXPECT_EQ(DialogResult, DialogCancelled);
  EXPECT_EQ(CurLine, 7);
  EXPECT_EQ(HScroll, 3);
  EXPECT_EQ(MenuSelection, 2);
  EXPECT_EQ(ScreenRow(2), Padded("\xAE" " 7"));
  // The next opening starts from the kept selection.
  PushKeys({KeyWordEnter});
  ASSERT_EQ(Outcome(ShowSectionMenu), NoExit);
  EXPECT_EQ(CurLine, 12);
}

// The screen as the end of the program leaves it.
void ExpectScreenGivenBack() {
  for (int row = 1; row <= 25; row++) EXPECT_EQ(ScreenRow(row), Padded("")) << row;
  EXPECT_TRUE(ModelCursorVisible());
  EXPECT_TRUE(ModelBlinking());
}

TEST(MenuQuit, QQuitsAtOnceWithExitCodeZero) {
  for (uint16_t key : {(uint16_t)'q', (uint16_t)'Q'}) {
    StartViewerTest(MenuVolume(4, 20));
    PadSectionTitles();
    InitBrightBackgrounds();
    PushKeys({key});
    EXPECT_EQ(Outcome(ShowSectionMenu), 0);
    ExpectScreenGivenBack();
  }
}

TEST(MenuQuit, EscOpensTheQuitBox) {
  OpenMenu(MenuVolume(4, 20), {KeyWordEsc});
  // m = 25 div 2 - 1 = 11: the box from column 21, row 10 to column 61, row 16.
  EXPECT_EQ(ModelChar(21, 10), 0xC9);
  EXPECT_EQ(ModelChar(61, 10), 0xBB);
  EXPECT_EQ(ModelChar(21, 16), 0xC8);
  EXPECT_EQ(ModelChar(61, 16), 0xBC);
  EXPECT_EQ(ScreenText(35, 13, 12), "Quit ? (Y/N)");
  EXPECT_EQ(ScreenText(22, 12, 39), std::string(39, ' '));
  EXPECT_EQ(ScreenAttrs(21, 13, 41), std::vector<uint8_t>(41, 0x1F));
}

TEST(MenuQuit, TheBoxStandsOneRowLowerWithThreeHeaders) {
  RawVolume v = MenuVolume(4, 20);
  v.headers = {"One", "Two", "Three"};
  OpenMenu(v, {KeyWordEsc});
  EXPECT_EQ(ModelChar(21, 11), 0xC9);
  EXPECT_EQ(ScreenText(35, 14, 12), "Quit ? (Y/N)");
}

TEST(MenuQuit, QYAndAScanCodeOfYQuitFromTheBox) {
  for (uint16_t key : {(uint16_t)'y', (uint16_t)'Q', KeyWordShiftF6}) {
    StartViewerTest(MenuVolume(4, 20));
    PadSectionTitles();
    InitBrightBackgrounds();
    PushKeys({KeyWordEsc, 'x', KeyWordEnter, KeyWordDown, key});
    EXPECT_EQ(Outcome(ShowSectionMenu), 0) << key;
    ExpectScreenGivenBack();
  }
}

TEST(MenuQuit, NAndEscDrawTheMenuAgainWithTheSelectionKept) {
  for (uint16_t key : {(uint16_t)'n', (uint16_t)KeyWordEsc}) {
    StartViewerTest(MenuVolume(4, 20));
    PadSectionTitles();
    MenuSelection = 3;
    PushKeys({KeyWordEsc, key});
    ASSERT_EQ(Outcome(ShowSectionMenu), KeysRanOut);
    // The box is gone: its corners and its right side are blank again.
    EXPECT_EQ(ModelChar(21, 10), ' ') << key;
    EXPECT_EQ(ModelChar(61, 16), ' ') << key;
    EXPECT_EQ(ModelChar(61, 13), ' ') << key;
    EXPECT_EQ(ModelChar(1, 1), 0xDA) << key;  // the frame drawn again
    EXPECT_EQ(Find(MenuTitle(3, 20)), (Place{31, 14})) << key;
    EXPECT_EQ(ModelAttr(31, 14), 0x30) << key;
    EXPECT_EQ(MenuSelection, 3) << key;
  }
}

TEST(MenuBackground, IsAFrameWithThePromptOnItsBottomLine) {
  OpenMenu(MenuVolume(4, 20));
  EXPECT_EQ(ModelChar(1, 1), 0xDA);
  EXPECT_EQ(ModelChar(80, 1), 0xBF);
  EXPECT_EQ(ModelChar(1, 24), 0xB3);
  EXPECT_EQ(ScreenRow(25), "\xC0\xC4\xC4 Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit "
                           "\xC4\xC4\xD9");
  EXPECT_EQ(RowAttrs(25), Attrs({{80, 0x1F}}));
  EXPECT_EQ(RowAttrs(5), Attrs({{80, 0x1F}}));
  EXPECT_EQ(CurrentTextAttr, 0x1F);
}

TEST(MenuBackground, HeaderRowsBetweenSideBars) {
  RawVolume v = MenuVolume(4, 20);
  v.headers = {"First header", "Second"};
  OpenMenu(v);
  std::string left = std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB";
  std::string right = "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0');
  EXPECT_EQ(ScreenRow(1), left + std::string(41, '\xDF') + right);
  EXPECT_EQ(ScreenRow(2), left + std::string(14, ' ') + "First header" + std::string(15, ' ') + right);
  EXPECT_EQ(ScreenRow(3), left + std::string(17, ' ') + "Second" + std::string(18, ' ') + right);
  EXPECT_EQ(ScreenRow(4), left + std::string(41, '\xDC') + right);
  EXPECT_EQ(ModelChar(1, 5), 0xB3);  // the frame goes on below the headers
  EXPECT_EQ(ScreenAttrs(35, 2, 12), std::vector<uint8_t>(12, 0x1E));  // yellow on the window's blue
  EXPECT_EQ(ModelAttr(1, 2), 0x1F);
}

TEST(MenuSideBar, ShadeByMenuStyle) {
  struct {
    uint8_t style;
    std::string left, right;
  } cases[] = {
      {0, std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB",
       "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0')},
      {10, std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB",
       "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0')},
      {11, std::string(20, '\xB0'), std::string(19, '\xB0')},
      {20, std::string(20, '\xB0'), std::string(19, '\xB0')},
      {21, std::string(20, '\xB1'), std::string(19, '\xB1')},
      {31, std::string(20, '\xB2'), std::string(19, '\xB2')},
      {40, std::string(20, '\xB2'), std::string(19, '\xB2')},
      {41, std::string(20, '\xDB'), std::string(19, '\xDB')},
      {255, std::string(20, '\xDB'), std::string(19, '\xDB')},
  };
  for (auto& c : cases) {
    RawVolume v = MenuVolume(2, 10);
    v.menuStyle = c.style;
    StartViewerTest(v);
    EXPECT_EQ(Text(MenuSideBar(1)), c.left) << (int)c.style;
    EXPECT_EQ(Text(MenuSideBar(2)), c.right) << (int)c.style;
  }
}

TEST(MenuColours, ByTheStyleOnColourDisplaysAndFixedOnMonochrome) {
  struct {
    uint8_t style;
    uint8_t window, selection;
    uint8_t styleAfter;
  } cases[] = {
      {1, 0x1F, 0x30, 1},   {11, 0x1F, 0x30, 11}, {2, 0x07, 0x30, 2},  {3, 0x07, 0x40, 3},  {4, 0x4F, 0x30, 4},
      {5, 0x2F, 0x02, 5},   {6, 0x02, 0x70, 6},   {7, 0x02, 0x20, 7},  {8, 0x6F, 0xE0, 8},  {9, 0x9F, 0x0F, 9},
      {10, 0x9F, 0xF0, 10}, {20, 0x9F, 0xF0, 20}, {50, 0x9F, 0xF0, 50}, {51, 0x1F, 0x30, 1}, {255, 0x1F, 0x30, 1},
  };
  for (auto& c : cases) {
    RawVolume v = MenuVolume(4, 20);
    v.menuStyle = c.style;
    OpenMenu(v);
    EXPECT_EQ(MenuWindowColour, c.window) << (int)c.style;
    EXPECT_EQ(MenuSelectColour, c.selection) << (int)c.style;
    EXPECT_EQ(DescByte(DescMenuStyle), c.styleAfter) << (int)c.style;
    EXPECT_EQ(ModelAttr(40, 5), c.window) << (int)c.style;   // the screen fill
    EXPECT_EQ(ModelAttr(31, 12), c.selection) << (int)c.style;
    EXPECT_FALSE(ModelBlinking()) << (int)c.style;
  }
  RawVolume v = MenuVolume(4, 20);
  v.menuStyle = 60;
  OpenMenu(v, {}, Machine(ModelAdapter::Mono));
  EXPECT_EQ(MenuWindowColour, 0x0F);
  EXPECT_EQ(MenuSelectColour, 0x70);
  EXPECT_EQ(DescByte(DescMenuStyle), 60);
}

TEST(MenuBackground, ThePictureReplacesFrameAndPrompt) {
  RawVolume v = MenuVolume(4, 20);
  std::string run = std::string("\x1B") + "\x4E" "#" "\x50";  // 80 x "#" in 4Eh
  for (int r = 0; r < 3; r++) v.picture.push_back(run);
  StartViewerTest(v);
  PadSectionTitles();
  HScroll = 9;
  ASSERT_EQ(Outcome(ShowSectionMenu), KeysRanOut);
  for (int row = 1; row <= 3; row++) {
    EXPECT_EQ(ScreenRow(row), std::string(80, '#')) << row;
    EXPECT_EQ(RowAttrs(row), Attrs({{80, 0x4E}})) << row;
  }
  EXPECT_EQ(ScreenRow(25), Padded(""));  // no frame, no prompt: the blank fill
  EXPECT_EQ(ScreenRow(24), Padded(""));
  EXPECT_EQ(Find(MenuTitle(1, 20)), (Place{31, 12}));
  EXPECT_EQ(HScroll, 9);
  EXPECT_FALSE(DrawingMenuPicture);
}

TEST(MenuBackground, ThePictureStopsAtTheLastRow) {
  RawVolume v = MenuVolume(4, 20);
  for (int r = 1; r <= 30; r++) v.picture.push_back(std::string{'\0', (char)('A' + r % 26), '\x50'});
  StartViewerTest(v);
  PadSectionTitles();
  std::vector<uint8_t> beyond = MemoryBytes(0xB800, 25 * 160, 5 * 160);
  ASSERT_EQ(Outcome(ShowSectionMenu), KeysRanOut);
  EXPECT_EQ(ScreenRow(1), std::string(80, 'B'));
  EXPECT_EQ(ScreenRow(25), std::string(80, 'Z'));
  EXPECT_EQ(MemoryBytes(0xB800, 25 * 160, 5 * 160), beyond);
}

}  // namespace

TEST(DamagedCounts, CountsOf255EndTheMenuItsHeadersAndTheInfoBox) {
  // A descriptor that claims 255 titles, headers and info lines: every
  // loop over them ends, and the menu still answers its keys.
  for (uint16_t field : {DescSectionTitleCount, DescMenuHeaderCount, DescInfoLineCount}) {
    SCOPED_TRACE(field);
    StartViewerTest(MenuVolume(3, 10));
    PadSectionTitles();
    PokeB(DescPtr + field, 255);
    PushKeys({'C'});
    EXPECT_EQ(Outcome(ShowSectionMenu), NoExit);
    EXPECT_EQ(DialogResult, DialogCancelled);
    PushKeys({KeyWordEsc});
    EXPECT_EQ(Outcome(ShowInfo), NoExit);
    EXPECT_EQ(ModelKeysLeft(), 0u);
  }
}
