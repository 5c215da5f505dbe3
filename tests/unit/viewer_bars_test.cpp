// The title bar and the key bar, the position field and the section title
// on them, and the bottom-row dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/viewer_fixture.h"

namespace {

// Scheme 2: bar attribute 40h.
const uint8_t Bar = 0x40;

const std::string KeyBar =
    " L:           \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ";

RawVolume TitledVolume(const std::string& title, int lines, std::vector<std::string> sectionTitles = {}) {
  RawVolume v;
  v.title = title;
  v.lines = NumberedLines(lines);
  for (size_t i = 0; i < sectionTitles.size(); i++) v.sectionStarts.push_back((uint16_t)(5 + 10 * i));
  v.sectionTitles = sectionTitles;
  return v;
}

TEST(KeyBar, IsExactlyEightyColumnsInTheBarAttribute) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  std::string row = ScreenRow(25);
  EXPECT_EQ(row.substr(0, 4), " L: ");
  EXPECT_EQ(row.substr(3, 10), "   23  23%");  // the position field, columns 4..13
  EXPECT_EQ((uint8_t)row[14], 0x18);
  EXPECT_EQ(row[15], '/');
  EXPECT_EQ((uint8_t)row[16], 0x19);
  EXPECT_EQ(row.substr(17, 2), ", ");
  EXPECT_EQ(row.substr(19, 34), "PgUp/Dn,Hm,End, <F>ind, <R>epeat, ");
  EXPECT_EQ(row.substr(53, 19), "<P>rint, <T>o file,");
  EXPECT_EQ(row.substr(72, 8), " <Q>uit ");
  EXPECT_EQ(RowAttrs(25), Attrs({{80, Bar}}));
  std::string expected = KeyBar;
  expected.replace(3, 10, "   23  23%");
  EXPECT_EQ(row, expected);
}

struct TitleBarCase {
  const char* what;
  int sectionTitles;
  bool helpFound;
  std::string keys;
  int firstColumn;
};

TEST(TitleBar, HasTheTitleAtTheLeftAndTheKeysEndingInColumn80) {
  TitleBarCase cases[] = {
      {"sections, help found", 2, true, " F1, <M>enu, <I>nfo ", 61},
      {"sections, no help file", 2, false, "<M>enu, <I>nfo ", 66},
      {"one section title, help found", 1, true, " F1, <M>enu, <I>nfo ", 61},
      {"no sections, help found", 0, true, " <H>elp, <I>nfo ", 65},
      {"no sections, no help file", 0, false, " <H>elp, <I>nfo ", 65},
  };
  for (const TitleBarCase& c : cases) {
    std::vector<std::string> titles;
    for (int i = 0; i < c.sectionTitles; i++) titles.push_back("S" + std::to_string(i));
    StartViewerTest(TitledVolume("Gardening", 100, titles));
    PadSectionTitles();
    HelpFileFound = c.helpFound;
    CurLine = 1;
    DrawBars();
    std::string row = ScreenRow(1);
    EXPECT_EQ(row.substr(0, 9), "Gardening") << c.what;
    EXPECT_EQ(row.substr(c.firstColumn - 1), c.keys) << c.what;
    EXPECT_EQ(RowAttrs(1), Attrs({{80, Bar}})) << c.what;
    if (c.sectionTitles == 0) {
      EXPECT_EQ(row, Padded("Gardening").substr(0, 64) + c.keys) << c.what;
    }
  }
}

struct PositionCase {
  const char* what;
  uint16_t totalLines;
  uint16_t scrollTop;
  uint8_t rows;
  std::string field;  // columns 4..13
};

TEST(ShowPosition, ShowsTheLastLineInViewAndItsRoundedPercentage) {
  PositionCase cases[] = {
      {"1 of 8 lines is 12.5%", 8, 0, 3, "    1  13%"},
      {"3 of 8 lines is 37.5%", 8, 0, 5, "    3  38%"},
      {"23 of 14922", 14922, 0, 25, "   23   0%"},
      {"the end of 14922", 14922, 14899, 25, "14922 100%"},
      {"a short text is all in view", 10, 0, 25, "   10 100%"},
      {"2 of 3 lines rounds down", 3, 0, 4, "    2  67%"},
      {"1 of 3 lines", 3, 0, 3, "    1  33%"},
      {"1 of 200 is 0.5%", 200, 0, 3, "    1   1%"},
      {"1 of 201 is below 0.5%", 201, 0, 3, "    1   0%"},
      {"no lines at all: everything is in view", 0, 0, 25, "    0 100%"},
  };
  for (const PositionCase& c : cases) {
    StartViewerTest(TitledVolume("T", 10));
    TotalLines = c.totalLines;
    ScreenRows = c.rows;
    ScrollTop = c.scrollTop;
    CurLine = (uint16_t)(c.scrollTop + 1);
    FillScreenPattern();
    std::string before = ScreenRow(c.rows);
    ShowPosition();
    std::string row = ScreenRow(c.rows);
    EXPECT_EQ(row.substr(3, 10), c.field) << c.what;
    EXPECT_EQ(row.substr(0, 3), before.substr(0, 3)) << c.what;  // nothing else is written
    EXPECT_EQ(row.substr(13), before.substr(13)) << c.what;
    EXPECT_EQ(ScreenAttrs(4, c.rows, 10), std::vector<uint8_t>(10, Bar)) << c.what;
  }
}

TEST(ShowSectionTitle, CentresTheTitleAndBlanksBothSides) {
  // An 18-character manuscript title, the help file found, a 25-character
  // section title.
  StartViewerTest(TitledVolume("Eighteen chars ttl", 100, {"A section title of 25 chr", "Short"}));
  PadSectionTitles();
  HelpFileFound = true;
  CurLine = 6;
  DrawBars();
  std::string row = ScreenRow(1);
  EXPECT_EQ(row.substr(18, 8), std::string(8, ' '));  // columns 19..26
  EXPECT_EQ((uint8_t)row[26], 0x15);                   // column 27
  EXPECT_EQ(row[27], '-');
  EXPECT_EQ(row.substr(28, 25), "A section title of 25 chr");  // columns 29..53
  EXPECT_EQ(row.substr(53, 7), std::string(7, ' '));           // columns 54..60
  EXPECT_EQ(row.substr(60), " F1, <M>enu, <I>nfo ");
  // The next section's shorter title leaves nothing of the longer one.
  CurLine = 15;
  ShowPosition();
  row = ScreenRow(1);
  std::string middle = row.substr(18, 42);
  EXPECT_EQ(middle, std::string(18, ' ') + "\x15-Short" + std::string(17, ' '));
  EXPECT_EQ(RowAttrs(1), Attrs({{80, Bar}}));
}

// Row 1 with section title T shown over a fresh title bar, by the
// centring rule.
std::string ExpectedTitleRow(const std::string& book, const std::string& t, bool help) {
  std::string keys = help ? " F1, <M>enu, <I>nfo " : "<M>enu, <I>nfo ";
  std::string row = book + std::string(80 - book.size() - keys.size(), ' ') + keys;
  size_t left = book.size() + 3, right = help ? 60 : 65;
  if (t.size() + left >= right - 1 && book.size() >= 10) left--;
  std::string text = "\x15-" + t;
  size_t width = right - left + 1;
  size_t column = text.size() < width ? left + (width - text.size()) / 2 : left;
  row.replace(column - 1, text.size(), text);
  return row.substr(0, 80);
}

TEST(ShowSectionTitle, NeverKeepsAFragmentOfAnEarlierTitle) {
  // A 40-character title over a 30-character book title reaches over the
  // key part; every other title shown after it leaves nothing of it.
  std::string book(30, 'B');
  std::string longest = "Section " + std::string(32, 'z');
  std::vector<std::string> titles = {longest, "B", longest, "A middling title of 25 ch", "x"};
  for (bool help : {true, false}) {
    StartViewerTest(TitledVolume(book, 100, titles));
    PadSectionTitles();
    HelpFileFound = help;
    DrawBars();
    for (size_t k = 0; k < titles.size(); k++) {
      CurLine = (uint16_t)(5 + 10 * k);
      ShowPosition();
      EXPECT_EQ(ScreenRow(1), ExpectedTitleRow(book, titles[k], help)) << help << " " << k;
      EXPECT_EQ(RowAttrs(1), Attrs({{80, Bar}}));
    }
  }
}

TEST(ShowSectionTitle, GoesBySectionTitleCountAndTheFirstVisibleLine) {
  StartViewerTest(TitledVolume("T", 100, {"One", "Two", "Three"}));
  PadSectionTitles();
  struct {
    uint16_t curLine;
    const char* title;
  } cases[] = {{1, "One"}, {4, "One"}, {5, "One"}, {14, "One"}, {15, "Two"}, {25, "Three"}, {100, "Three"}};
  for (auto c : cases) {
    CurLine = c.curLine;
    ScrollTop = (uint16_t)(c.curLine - 1);
    DrawBars();
    std::string row = ScreenRow(1);
    size_t at = row.find("\x15-");
    ASSERT_NE(at, std::string::npos) << c.curLine;
    EXPECT_EQ(row.substr(at + 2, std::string(c.title).size()), c.title) << c.curLine;
  }
}

TEST(ShowSectionTitle, ALongTitleMovesOneColumnTowardsALongManuscriptTitle) {
  // Left 33 (title of 30), Right 65 (no help file): a title of 31 characters
  // reaches Right - 1 and moves one column to the left.
  std::string title30(30, 'M');
  std::string section31(31, 's');
  StartViewerTest(TitledVolume(title30, 100, {section31, "x"}));
  PadSectionTitles();
  HelpFileFound = false;
  CurLine = 1;
  DrawBars();
  std::string row = ScreenRow(1);
  // WriteCentred(32, 65, ...) of 33 characters starts in column 32.
  EXPECT_EQ((uint8_t)row[31], 0x15);
  EXPECT_EQ(row.substr(33, 31), section31);
  // The same with a short manuscript title stays.
  StartViewerTest(TitledVolume("Short", 100, {section31, "x"}));
  PadSectionTitles();
  DrawBars();
  row = ScreenRow(1);
  // Left 8, Right 65: WriteCentred(8, 65) of 33 characters starts at 8 + 25 div 2 = 20.
  EXPECT_EQ((uint8_t)row[19], 0x15);
}

TEST(WriteCentred, CentresShortTextsAndStartsLongOnesAtLeftUncut) {
  StartViewerTest(TitledVolume("T", 10));
  FillScreenPattern();
  WriteCentred(1, 80, 5, 0x1E, Str(std::string(20, 'c')));
  EXPECT_EQ(ScreenText(31, 5, 20), std::string(20, 'c'));
  EXPECT_NE(ModelChar(30, 5), 'c');
  EXPECT_NE(ModelChar(51, 5), 'c');
  WriteCentred(1, 80, 7, 0x1E, Str(std::string(85, 'L')));
  EXPECT_EQ(ScreenText(1, 7, 85), std::string(85, 'L'));  // runs on into row 8
  WriteCentred(10, 20, 9, 0x1E, Str("abc"));
  EXPECT_EQ(ScreenText(14, 9, 3), "abc");  // width 11: 10 + 8 div 2
}

TEST(NumStr, RightAlignsWithoutCutting) {
  EXPECT_EQ(Text(NumStr(65535, 4)), "65535");
  EXPECT_EQ(Text(NumStr(0, 1)), "0");
  EXPECT_EQ(Text(NumStr(7, 3)), "  7");
  EXPECT_EQ(Text(NumStr(123, 0)), "123");
  EXPECT_EQ(Text(NumStr(42, -5)), "42");
  EXPECT_EQ(Text(NumStr(9, 73)), std::string(72, ' ') + "9");
}

TEST(ShowMessageAndWait, AnyKeyEndsTheWaitAndTheBarsComeBack) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  std::string keyBar = ScreenRow(25);
  PushKeys({KeyWordDown, 'z'});
  ShowMessageAndWait("No text has been marked"_s);
  EXPECT_EQ(ModelKeysLeft(), 1u);  // the arrow key ended the wait and went
  EXPECT_EQ(ScreenRow(25), keyBar);
}

// The screen as it was when the dialog waited for a key that was not typed.
std::string BottomRowWhenWaiting(const std::function<void()>& dialog) {
  EXPECT_EQ(Outcome(dialog), KeysRanOut);
  return ScreenRow(ScreenRows);
}

TEST(ShowMessageAndWait, ShowsTheMessageOverTheKeyBarCutAtColumn80) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  std::string row = BottomRowWhenWaiting([] { ShowMessageAndWait("Printer not ready"_s); });
  EXPECT_EQ(row.substr(0, 38), "  Printer not ready.  Press any key.  ");
  EXPECT_EQ(row.substr(38), KeyBar.substr(38));  // the key bar shows behind it
  EXPECT_EQ(ScreenAttrs(1, 25, 38), std::vector<uint8_t>(38, MessageAttr));
  std::string longText(90, 'm');
  std::string above = ScreenRow(24);
  row = BottomRowWhenWaiting([&] { ShowMessageAndWait(Str(longText)); });
  EXPECT_EQ(row, "  " + std::string(78, 'm'));
  EXPECT_EQ(ScreenRow(24), above);
}

TEST(AskLine, EditsInA37ColumnFieldAndTellsHowItEnded) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  PushText("abc");
  PushKeys({KeyWordEnter});
  String<255> text = AskLine("Text to find: "_s, "old"_s);
  EXPECT_EQ(Text(text), "abc");
  EXPECT_EQ(DialogResult, 0x0D);
  EXPECT_FALSE(ModelCursorVisible());
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{1, 1}));
  EXPECT_EQ(CurrentTextAttr, NormalAttr);
  EXPECT_EQ(ScreenRow(25).substr(0, 4), " L: ");  // the bars again

  PushText("xyz");
  PushKeys({KeyWordEsc});
  text = AskLine("Text to find: "_s, "old"_s);
  EXPECT_EQ(Text(text), "old");
  EXPECT_EQ(DialogResult, DialogCancelled);

  PushKeys({KeyWordUp});
  text = AskLine("Text to find: "_s, "old"_s);
  EXPECT_EQ(DialogResult, 0x48);
  EXPECT_TRUE(ExtendedKey);
}

TEST(AskLine, ShowsThePromptFromColumn1AndTheFieldBehindIt) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  PushText("ab");
  std::string row = BottomRowWhenWaiting([] { AskLine("Filename to send to: "_s, ""_s); });
  EXPECT_EQ(row.substr(0, 22), " Filename to send to: ");
  EXPECT_EQ(row.substr(22, 2), "ab");
  EXPECT_EQ(row.substr(24, 35), std::string(35, ' '));  // the rest of the 37-column field
  EXPECT_EQ(row.substr(59), KeyBar.substr(59));
}

TEST(AskYesNo, EnterKeepsTheDefaultYAndNSetItAndOtherKeysAreIgnored) {
  struct {
    bool before;
    std::vector<uint16_t> keys;
    bool after;
  } cases[] = {
      {true, {KeyWordEnter}, true},
      {false, {KeyWordEnter}, false},
      {false, {'y'}, true},
      {true, {'n'}, false},
      {true, {KeyWordEsc, 'x', KeyWordDown, KeyWordOf(ScanShiftF6), KeyWordOf(ScanPadPlus), KeyWordEnter}, true},
      {false, {KeyWordEsc, KeyWordOf(ScanEnter), 'Y'}, true},
  };
  for (auto& c : cases) {
    StartViewerTest(TitledVolume("T", 100));
    DrawBars();
    for (uint16_t k : c.keys) ModelPushKey(k);
    bool answer = c.before;
    AskYesNo("Pause after each page"_s, answer);
    EXPECT_EQ(answer, c.after);
    EXPECT_EQ(ModelKeysLeft(), 0u);
    EXPECT_FALSE(ModelCursorVisible());
    EXPECT_EQ(CurrentTextAttr, NormalAttr);
    EXPECT_EQ(ScreenRow(25).substr(0, 4), " L: ");
  }
}

TEST(AskYesNo, ShowsTheQuestionWithTheDefaultLetterUnderTheCursor) {
  StartViewerTest(TitledVolume("T", 100));
  DrawBars();
  bool answer = false;
  std::string row = BottomRowWhenWaiting([&] { AskYesNo("Continue with next page"_s, answer); });
  EXPECT_EQ(row.substr(0, 35), " Continue with next page ? (Y/N) N ");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{34, 25}));
  EXPECT_TRUE(ModelCursorVisible());
  EXPECT_EQ(ScreenAttrs(1, 25, 35), std::vector<uint8_t>(35, MessageAttr));
}

TEST(AskLetter, ReturnsTheFirstAllowedKeyAndCountsScanCodesOnlyWhenAsked) {
  struct {
    bool scanCodesToo;
    std::vector<uint16_t> keys;
    uint8_t result;
    size_t left;
  } cases[] = {
      {false, {'q', 'b'}, 'B', 0},
      {false, {KeyWordDown, KeyWordOf(ScanF7), KeyWordEsc, 'a'}, KeyEsc, 1},
      {false, {KeyWordEnter}, KeyEnter, 0},
      {true, {0x4100, 'b'}, 'A', 1},
      {true, {KeyWordDown, 'x', 'a'}, 'A', 0},
  };
  for (auto& c : cases) {
    StartViewerTest(TitledVolume("T", 100));
    for (uint16_t k : c.keys) ModelPushKey(k);
    EXPECT_EQ(AskLetter(MessageAttr, " Pick <A> or <B> ? "_s, "A "_s, "\r\x1B" "AB", c.scanCodesToo), c.result);
    EXPECT_EQ(ModelKeysLeft(), c.left);
  }
}

TEST(AskLetter, PutsTheCursorOnTheFirstCharacterOfTheAnswer) {
  StartViewerTest(TitledVolume("T", 100));
  std::string row = BottomRowWhenWaiting([] { AskLetter(MessageAttr, "  Quit? (Y/N) "_s, "Y  "_s, "\rY", true); });
  EXPECT_EQ(row.substr(0, 17), "  Quit? (Y/N) Y  ");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{15, 25}));
  EXPECT_TRUE(ModelCursorVisible());
  EXPECT_EQ(ScreenAttrs(1, 25, 17), std::vector<uint8_t>(17, MessageAttr));
}

}  // namespace
