// The info box and the help screen: where they stand, their colours, what
// they leave behind, and HELP.DAT's search and its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen.h"
#include "tests/unit/viewer_files_fixture.h"
#include "viewer/Bars.h"
#include "viewer/History.h"
#include "viewer/InfoHelp.h"
#include "viewer/MainLoop.h"

namespace {

// The screen as it stood when the program first waited for a key; the
// waiting is then ended with Esc.
std::vector<uint8_t> Shown;
void TakeScreenAndPressEsc(uint32_t) {
  if (Shown.empty()) Shown = ScreenBytes();
  ModelPushKey(KeyWordEsc);
}
struct ScreenWhileWaiting {
  ScreenWhileWaiting() {
    Shown.clear();
    ModelHooks hooks;
    hooks.waitForKey = TakeScreenAndPressEsc;
    ModelSetHooks(hooks);
  }
  ~ScreenWhileWaiting() { ModelSetHooks(ModelHooks()); }
  uint8_t Char(int column, int row) const { return Shown[((row - 1) * 80 + column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return Shown[((row - 1) * 80 + column - 1) * 2 + 1]; }
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; i++) s += (char)Shown[((row - 1) * 80 + column - 1 + i) * 2];
    return s;
  }
};

struct InfoHelpTest : ViewerFiles {
  void SetUp() override { Start(); }
  void PutHelp(const std::string& dosPath, const std::string& text) {
    std::filesystem::create_directories(Host(dosPath).parent_path());
    Put(dosPath, text);
  }
};

// ---- the info box ----

TEST_F(InfoHelpTest, InfoBoxStandsOverThePageAndGoesAgain) {
  const std::vector<std::string> info = {"Gardening", "", "Second edition, with a longer line here"};
  for (bool colour : {true, false}) {
    Start(colour ? Machine(ModelAdapter::Vga) : Machine(ModelAdapter::Mono), 60, info);
    FillScreenPattern();
    std::vector<uint8_t> before = ScreenBytes();
    ScreenWhileWaiting screen;
    AutoScrolling = true;
    ShowInfo();
    ASSERT_FALSE(Shown.empty());
    uint8_t attr = colour ? 0x1F : 0x07;
    // Columns 8 and 72 blank, the frame from column 9 to column 71.
    EXPECT_EQ(screen.Text(8, 13, 1) + screen.Text(72, 13, 1), "  ");
    EXPECT_EQ(screen.Char(9, 6), 0xDA);
    EXPECT_EQ(screen.Char(71, 6), 0xBF);
    EXPECT_EQ(screen.Char(9, 20), 0xC0);
    EXPECT_EQ(screen.Char(71, 20), 0xD9);
    EXPECT_EQ(screen.Attr(8, 6), attr);
    EXPECT_EQ(screen.Attr(72, 20), attr);
    EXPECT_EQ(screen.Attr(40, 19), attr);
    for (size_t k = 0; k < info.size(); k++) {
      int width = 61, length = (int)info[k].size();
      int column = 10 + (width - length) / 2;
      EXPECT_EQ(screen.Text(column, (int)k + 8, length), info[k]);
    }
    EXPECT_EQ(screen.Text(10, 18, 61), std::string(61, ' '));
    // Outside the box the page stays as it was.
    for (int row = 1; row <= 25; row++)
      for (int column = 1; column <= 80; column++)
        if (row < 6 || row > 20 || column < 8 || column > 72) {
          size_t i = ((row - 1) * 80 + column - 1) * 2;
          ASSERT_EQ(Shown[i], before[i]) << column << "," << row;
          ASSERT_EQ(Shown[i + 1], before[i + 1]) << column << "," << row;
        }
    EXPECT_EQ(ScreenBytes(), before);
    EXPECT_FALSE(AutoScrolling);
    EXPECT_EQ(WindowCount, 0);
    EXPECT_EQ(CurrentTextAttr, NormalAttr);
  }
}

TEST_F(InfoHelpTest, InfoBoxWithoutLinesIsAnEmptyFrame) {
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenBytes();
  ScreenWhileWaiting screen;
  ShowInfo();
  for (int row = 7; row <= 19; row++) EXPECT_EQ(screen.Text(10, row, 61), std::string(61, ' ')) << row;
  EXPECT_EQ(ScreenBytes(), before);
}

// ---- finding HELP.DAT ----

TEST_F(InfoHelpTest, HelpIsLookedForHereAndThenAlongThePath) {
  const struct {
    std::vector<std::string> files;
    const char* found;  // empty: not found
  } cases[] = {
      {{"VIEW\\HELP.DAT", "BIN\\HELP.DAT"}, "C:\\VIEW\\HELP.DAT"},
      {{"BIN\\HELP.DAT"}, "C:\\BIN\\HELP.DAT"},
      {{"OTHER\\HELP.DAT"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    Start();
    ASSERT_TRUE(ModelSetCurrentDir("C:\\VIEW"));
    for (const std::string& f : c.files) PutHelp(f, "Keys: all\r\n");
    LocateHelpFile();
    EXPECT_EQ(HelpFileFound, c.found[0] != 0) << c.found;
    if (c.found[0]) {
      EXPECT_EQ(::Text(HelpFilePath), c.found);
    }
  }
}

// ---- the help screen ----

struct HelpScreenTest : InfoHelpTest {
  // Puts Text as C:\VIEW\HELP.DAT, finds it and shows it; the screen
  // while it waited is in Shown.
  void ShowHelpOf(const std::string& text) {
    ASSERT_TRUE(ModelSetCurrentDir("C:\\VIEW"));
    PutHelp("VIEW\\HELP.DAT", text);
    LocateHelpFile();
    ASSERT_TRUE(HelpFileFound);
    ShowHelp();
    ASSERT_FALSE(Shown.empty());
  }
};

TEST_F(HelpScreenTest, FrameTitleAndColonHighlight) {
  ScreenWhileWaiting screen;
  AutoScrolling = true;
  ShowHelpOf("Keys: move: more\r\n:colon first\r\nno colon\r\n\r\nlast\r\n");
  EXPECT_FALSE(AutoScrolling);
  EXPECT_EQ(screen.Char(1, 1), 0xDA);
  EXPECT_EQ(screen.Char(80, 25), 0xD9);
  EXPECT_EQ(screen.Text(38, 1, 6), " Help ");
  EXPECT_EQ(screen.Attr(38, 1), 0x1E);
  EXPECT_EQ(screen.Text(33, 25, 15), " Press any key ");
  EXPECT_EQ(screen.Attr(33, 25), 0x1E);
  EXPECT_EQ(screen.Text(2, 2, 78), std::string(78, ' '));
  // The rows: text, and the attribute of each cell from column 2.
  const struct {
    int row;
    std::string text;
    int highlighted;  // cells from column 2 in yellow
  } rows[] = {
      {3, "Keys: move: more", 5},
      {4, ":colon first", 1},
      {5, "no colon", 0},
      {6, "", 0},
      {7, "last", 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(screen.Text(2, r.row, 78), r.text + std::string(78 - r.text.size(), ' ')) << r.row;
    for (int i = 0; i < (int)r.text.size(); i++)
      EXPECT_EQ(screen.Attr(2 + i, r.row), i < r.highlighted ? 0x1E : 0x1F) << r.row << " cell " << i;
  }
  EXPECT_EQ(screen.Text(2, 8, 78), std::string(78, ' '));
}

TEST_F(HelpScreenTest, RowLimitOfTheScreen) {
  for (uint8_t rows : {(uint8_t)25, (uint8_t)43, (uint8_t)50}) {
    Start(Machine(rows == 43 ? ModelAdapter::Ega : ModelAdapter::Vga, false, rows));
    ScreenWhileWaiting screen;
    std::string text;
    for (int i = 1; i <= 60; i++) text += "L" + std::to_string(i) + "\r\n";
    ShowHelpOf(text);
    int shown = rows - 4;
    for (int i = 1; i <= shown; i++) {
      std::string l = "L" + std::to_string(i);
      EXPECT_EQ(screen.Text(2, i + 2, (int)l.size() + 1), l + " ") << (int)rows;
    }
    EXPECT_EQ(screen.Text(2, rows - 1, 78), std::string(78, ' ')) << (int)rows;
    EXPECT_EQ(screen.Char(1, rows - 1), 0xB3);
    EXPECT_EQ(screen.Text(rows == 25 ? 33 : 33, rows, 15), " Press any key ");
  }
}

TEST_F(HelpScreenTest, LongLinesRunOnIntoTheNextRow) {
  ScreenWhileWaiting screen;
  std::string longLine(100, 'a');
  longLine[90] = ':';
  ShowHelpOf(longLine + "\r\nnext\r\n");
  // 79 characters to column 80 of row 3, the other 21 from column 1 of
  // row 4; then "next" from column 2 of row 4 over them.
  EXPECT_EQ(screen.Text(2, 3, 79), longLine.substr(0, 79));
  EXPECT_EQ(screen.Char(1, 4), 'a');
  EXPECT_EQ(screen.Text(2, 4, 4), "next");
  EXPECT_EQ(screen.Attr(12, 4), 0x1E);  // character 91, the colon
  EXPECT_EQ(screen.Attr(13, 4), 0x1F);
}

TEST_F(HelpScreenTest, ABinaryFileStaysInsideTheScreenPage) {
  ScreenWhileWaiting screen;
  std::string bytes;
  for (int i = 0; i < 4000; i++) bytes += (char)(i * 7 % 256 == 0x1A ? 'x' : i * 7 % 256);
  uint16_t seg = ModelScreenSegment();
  std::vector<uint8_t> beyond = MemoryBytes(seg, 4000, 2000);
  ShowHelpOf(bytes);
  EXPECT_EQ(MemoryBytes(seg, 4000, 2000), beyond);
  EXPECT_EQ(screen.Text(33, 25, 15), " Press any key ");
}

TEST_F(HelpScreenTest, ALastLongLineIsCutAtTheScreensEnd) {
  ScreenWhileWaiting screen;
  std::string text;
  for (int i = 1; i <= 20; i++) text += "L\r\n";
  text += std::string(300, 'z');  // line 21, on row 23, with no line end
  uint16_t seg = ModelScreenSegment();
  std::vector<uint8_t> beyond = MemoryBytes(seg, 4000, 2000);
  ShowHelpOf(text);
  EXPECT_EQ(screen.Text(2, 23, 79), std::string(79, 'z'));
  EXPECT_EQ(MemoryBytes(seg, 4000, 2000), beyond);
}

TEST_F(HelpScreenTest, TheViewerComesBackAfterTheKey) {
  CurLine = 7;
  ScrollTop = 6;
  ScreenWhileWaiting screen;
  ShowHelpOf("Keys: all\r\n");
  EXPECT_NE(ScreenRow(1).find("Test volume"), std::string::npos) << ScreenRow(1);
  EXPECT_NE(ScreenRow(2).find("Line 7"), std::string::npos) << ScreenRow(2);
  EXPECT_EQ(CurLine, 7);
}

TEST_F(HelpScreenTest, AMissingHelpFileIsReported) {
  for (bool deletedLater : {false, true}) {
    Start();
    ASSERT_TRUE(ModelSetCurrentDir("C:\\VIEW"));
    if (deletedLater) {
      PutHelp("VIEW\\HELP.DAT", "Keys: all\r\n");
      LocateHelpFile();
      ASSERT_TRUE(HelpFileFound);
      std::filesystem::remove(Host("VIEW\\HELP.DAT"));
    } else {
      LocateHelpFile();
      ASSERT_FALSE(HelpFileFound);
    }
    DrawBars();
    DrawPage();
    ScreenWhileWaiting screen;
    ShowHelp();
    ASSERT_FALSE(Shown.empty());
    std::string message = "  The help file HELP.DAT cannot be found.  Press any key.  ";
    EXPECT_EQ(screen.Text(1, 25, (int)message.size()), message) << deletedLater;
    EXPECT_NE(screen.Text(1, 2, 80).find("Line 1"), std::string::npos) << "the page stays";
    EXPECT_NE(ScreenRow(25).find("<Q>uit"), std::string::npos) << "the bars come back";
    EXPECT_EQ(ModelOpenHandles(), 0u);
  }
}

}  // namespace
