// Start-up and shutdown: the order of StartViewer, the screen set-up in
// every video mode and row count, the attributes chosen at start, the
// colour argument of the command line, the first screen (page or menu),
// the quit question of the main loop, and the screen given back to DOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen.h"
#include "tests/unit/viewer_fixture.h"

// The unit tests' linked-in volume: what FarDataStart gives the viewer.
extern "C" {
alignas(16) uint8_t VexloFarData[TestFarDataSize];
}

namespace {

const uint16_t KeyWordShiftF6 = 0x5900;  // scan code 59h: "Y" once upper-cased
const uint16_t KeyWordAltF7 = 0x6E00;    // scan code 6Eh: "n", upper-cased "N"

// A volume of Lines numbered lines with the given section titles (each
// section starting ten lines after the one before, from line 3).
RawVolume SectionVolume(int lines, int titles) {
  RawVolume v;
  v.lines = NumberedLines(lines);
  for (int i = 0; i < titles; i++) {
    v.sectionStarts.push_back((uint16_t)(3 + 10 * i));
    v.sectionTitles.push_back("Section " + std::to_string(i + 1));
  }
  return v;
}

// The machine with Volume linked in and the run time started, before
// StartViewer: the screen shows what DOS left there.
void StartProgram(const RawVolume& v, const ModelConfig& config = ModelConfig(), const std::string& tail = "") {
  ModelProgram program;
  program.tail = tail;
  StartToolkit(config, program);
  ResetViewerState();
  InstallFarData(BuildRawVolume(v));
}

TEST(StartViewer, AVolumeWithFewerThanTwoTitlesStartsOnThePage) {
  for (int titles : {0, 1}) {
    StartProgram(SectionVolume(40, titles));
    ASSERT_EQ(Outcome(StartViewer), NoExit);
    EXPECT_EQ(ScreenRow(2), Padded("Line 1")) << titles;
    EXPECT_EQ(ScreenText(1, 1, 11), "Test volume") << titles;
    EXPECT_EQ(ScreenText(1, 25, 4), " L: ") << titles;
    EXPECT_EQ(CurLine, 1);
  }
}

TEST(StartViewer, TwoTitlesOrMoreStartInTheSectionMenu) {
  StartProgram(SectionVolume(40, 2));
  PushKeys({KeyWordDown, KeyWordEnter});
  ASSERT_EQ(Outcome(StartViewer), NoExit);
  EXPECT_EQ(CurLine, 13);  // the second section
  EXPECT_EQ(ScreenRow(2), Padded("Line 13"));
}

TEST(StartViewer, TheMenuIsTheFirstScreen) {
  StartProgram(SectionVolume(40, 4));
  EXPECT_EQ(Outcome(StartViewer), KeysRanOut);
  // Four titles of width 9: one column from column 37 on rows 12..15.
  EXPECT_EQ(ScreenText(37, 12, 9), "Section 1");
  EXPECT_EQ(ScreenText(37, 15, 9), "Section 4");
  EXPECT_EQ(ModelAttr(37, 12), 0x30);
  EXPECT_EQ(ModelAttr(37, 13), 0x1F);
}

TEST(StartViewer, SetsUpTheViewAndTheTitles) {
  RawVolume v = SectionVolume(40, 1);
  v.sectionTitles = {"Only  "};
  v.leftMargin = 4;
  StartProgram(v);
  CurLine = 9;
  HScroll = 12;
  MenuSelection = 3;
  ASSERT_EQ(Outcome(StartViewer), NoExit);
  EXPECT_EQ(TotalLines, 40);
  EXPECT_EQ(CurLine, 1);
  EXPECT_EQ(ScrollTop, 0);
  EXPECT_EQ(HScroll, 0);
  EXPECT_EQ(MenuSelection, 1);
  EXPECT_EQ(ScreenRows, 25);
  EXPECT_EQ(Text(MarginBlanks), "    ");
  EXPECT_EQ(SectionTitleWidth, 4);
  EXPECT_TRUE(GlobalSearch);
  EXPECT_EQ(SearchLine, 1);
  EXPECT_EQ(Bookmark.Line, 0);
  EXPECT_EQ(CurrentTextAttr, NormalAttr);
  EXPECT_FALSE(ModelCursorVisible());
  EXPECT_EQ(ScreenRow(2), Padded("    Line 1"));
}

TEST(StartViewer, ClearsTheScreenBeforeTheFirstScreenIsDrawn) {
  RawVolume v = SectionVolume(5, 0);
  StartProgram(v);
  FillScreenPattern();
  ASSERT_EQ(Outcome(StartViewer), NoExit);
  // Rows 7..24 lie beyond the text: blank in the normal attribute, with
  // nothing of what DOS left.
  for (int row = 7; row <= 24; row++) EXPECT_EQ(ScreenRow(row), Padded("")) << row;
}

struct AttrCase {
  const char* what;
  ModelConfig machine;
  uint8_t scheme;
  uint8_t customNormal;
  uint8_t hit, message, mark;
};

TEST(StartViewer, ChoosesTheHitMessageAndMarkAttributesOnce) {
  ModelConfig vga = Machine(ModelAdapter::Vga), mono = Machine(ModelAdapter::Mono);
  AttrCase cases[] = {
      {"colour, scheme 16", vga, 16, 0x07, 0x30, 0x1F, 0x70},
      {"colour, scheme 4", vga, 4, 0x07, 0x30, 0x0F, 0x70},
      {"colour, scheme 7", vga, 7, 0x07, 0x30, 0x0F, 0x70},
      {"colour, custom normal on grey", vga, 1, 0x71, 0x30, 0x1F, 0x07},
      {"colour, custom normal on black", vga, 1, 0x07, 0x30, 0x1F, 0x70},
      {"monochrome, scheme 4", mono, 4, 0x07, 0x70, 0x0F, 0x70},
      {"monochrome, scheme 16", mono, 16, 0x07, 0x70, 0x0F, 0x70},
  };
  for (const AttrCase& c : cases) {
    RawVolume v = SectionVolume(30, 0);
    v.scheme = c.scheme;
    v.custom[1] = c.customNormal;
    StartProgram(v, c.machine);
    ASSERT_EQ(Outcome(StartViewer), NoExit) << c.what;
    EXPECT_EQ(HitAttr, c.hit) << c.what;
    EXPECT_EQ(MessageAttr, c.message) << c.what;
    EXPECT_EQ(MarkAttr, c.mark) << c.what;
  }
}

TEST(StartViewer, AMonochromeDisplayShowsSchemeZeroWithoutABrightBackgroundSwitch) {
  RawVolume v = SectionVolume(30, 0);
  v.scheme = 16;
  StartProgram(v, Machine(ModelAdapter::Mono));
  ModelClearCalls();
  ASSERT_EQ(Outcome(StartViewer), NoExit);
  EXPECT_EQ(AdapterKind, MonoAdapter);
  EXPECT_EQ(NormalAttr, 0x07);
  EXPECT_EQ(ItalicAttr, 0x0E);
  EXPECT_EQ(UnderlineAttr, 0x0E);
  EXPECT_EQ(ModelPortWrites(0x3D8), 0u);
  for (const ModelCall& call : ModelCalls()) EXPECT_FALSE(call.intNo == 0x10 && call.ax == 0x1003);
  EXPECT_EQ(ModelVideoMode(), 7);
  EXPECT_EQ(SchemeNumber(), 16);
}

struct ModeCase {
  const char* what;
  ModelAdapter adapter;
  int startMode;
  uint8_t rows;
  uint8_t modeAfter;
  uint8_t screenRows;
};

TEST(InitScreen, EndsInAnEightyColumnTextMode) {
  ModeCase cases[] = {
      {"VGA graphics 13h", ModelAdapter::Vga, 0x13, 25, 3, 25},
      {"EGA graphics 10h", ModelAdapter::Ega, 0x10, 25, 3, 25},
      {"40 columns, mode 0", ModelAdapter::Vga, 0, 25, 3, 25},
      {"40 columns, mode 1", ModelAdapter::Cga, 1, 25, 3, 25},
      {"CGA graphics, mode 4", ModelAdapter::Cga, 4, 25, 3, 25},
      {"CGA graphics, mode 6", ModelAdapter::Cga, 6, 25, 3, 25},
      {"80 x 25 grey, mode 2", ModelAdapter::Cga, 2, 25, 2, 25},
      {"80 x 25 colour", ModelAdapter::Vga, 3, 25, 3, 25},
      {"43 rows", ModelAdapter::Ega, 3, 43, 3, 43},
      {"50 rows", ModelAdapter::Vga, 3, 50, 3, 50},
      {"monochrome", ModelAdapter::Mono, 7, 25, 7, 25},
  };
  for (const ModeCase& c : cases) {
    ModelConfig config = Machine(c.adapter, false, c.rows);
    config.startMode = c.startMode;
    StartProgram(SectionVolume(10, 0), config);
    InitScreen();
    EXPECT_EQ(ModelVideoMode(), c.modeAfter) << c.what;
    EXPECT_EQ(ScreenRows, c.screenRows) << c.what;
    EXPECT_FALSE(ModelCursorVisible()) << c.what;
  }
}

TEST(StartViewer, In43And50RowsTheBarsFrameTheTallerPage) {
  for (auto [adapter, rows] : {std::pair{ModelAdapter::Ega, 43}, std::pair{ModelAdapter::Vga, 50}}) {
    StartProgram(SectionVolume(100, 0), Machine(adapter, false, (uint8_t)rows));
    ASSERT_EQ(Outcome(StartViewer), NoExit);
    EXPECT_EQ(ScreenRows, rows);
    EXPECT_EQ(ScreenText(1, rows, 4), " L: ");
    EXPECT_EQ(ScreenRow(rows - 1), Padded("Line " + std::to_string(rows - 2)));
    // The last line in view, its percentage of 100 lines.
    EXPECT_EQ(ScreenText(4, rows, 10), "   " + std::to_string(rows - 2) + "  " + std::to_string(rows - 2) + "%");
  }
}

TEST(InitBrightBackgrounds, ChoosesTheSwitchByTheAdapter) {
  struct {
    ModelConfig machine;
    uint8_t kind;
    bool cga;
  } cases[] = {{Machine(ModelAdapter::Vga), EgaVgaAdapter, false},
               {Machine(ModelAdapter::Ega), EgaVgaAdapter, false},
               {Machine(ModelAdapter::Cga), CgaAdapter, true},
               {Machine(ModelAdapter::Mono), MonoAdapter, false},
               {Machine(ModelAdapter::Vga, true), MonoAdapter, false}};
  for (auto& c : cases) {
    StartProgram(SectionVolume(10, 0), c.machine);
    InitBrightBackgrounds();
    EXPECT_EQ(AdapterKind, c.kind);
    EXPECT_EQ(IsCgaAdapter, c.cga);
    if (c.kind != MonoAdapter) {
      EXPECT_FALSE(ModelBlinking());
    }
  }
}

// The screen as RestoreScreen leaves it: cleared in the attribute found at
// start, the cursor shown at the top left, blinking on.
void ExpectScreenGivenBack(uint8_t startAttr) {
  for (int row = 1; row <= ModelRows(); row++) {
    EXPECT_EQ(ScreenRow(row), Padded("")) << row;
    EXPECT_EQ(RowAttrs(row), Attrs({{80, startAttr}})) << row;
  }
  EXPECT_TRUE(ModelCursorVisible());
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{1, 1}));
  EXPECT_TRUE(ModelBlinking());
}

TEST(RunViewer, QEndsTheLoopAndGivesTheScreenBack) {
  StartProgram(SectionVolume(40, 0));
  // The attribute under the cursor at start-up is the one given back.
  ModelMemory()[0xB8000 + 1] = 0x1E;
  ScreenInit();
  PushKeys({KeyWordPageDown, 'q'});
  EXPECT_EQ(Outcome(RunViewer), NoExit);
  ExpectScreenGivenBack(0x1E);
}

TEST(QuitQuestion, IsAskedByEscOnAVolumeWithFewerThanTwoTitles) {
  for (int titles : {0, 1}) {
    StartProgram(SectionVolume(40, titles));
    PushKeys({KeyWordEsc});
    EXPECT_EQ(Outcome(RunViewer), KeysRanOut);
    EXPECT_EQ(ScreenText(1, 25, 17), "  Quit? (Y/N) Y  ") << titles;
    EXPECT_EQ(ScreenAttrs(1, 25, 17), std::vector<uint8_t>(17, 0x07)) << titles;
    EXPECT_EQ(ModelCursorPlace(), (CursorPlace{15, 25})) << titles;
    EXPECT_TRUE(ModelCursorVisible()) << titles;
  }
}

TEST(QuitQuestion, EnterYAndAScanCodeOfYQuitWithExitCodeZero) {
  for (uint16_t key : {(uint16_t)KeyWordEnter, (uint16_t)'y', (uint16_t)'Y', KeyWordShiftF6}) {
    StartProgram(SectionVolume(40, 0));
    PushKeys({KeyWordEsc, 'q', KeyWordPageDown, 'x', key});
    EXPECT_EQ(Outcome(RunViewer), 0) << key;
    ExpectScreenGivenBack(0x07);
  }
}

TEST(QuitQuestion, NEscAndAScanCodeOfNGoBackToThePage) {
  for (uint16_t key : {(uint16_t)'n', (uint16_t)'N', (uint16_t)KeyWordEsc, KeyWordAltF7}) {
    StartProgram(SectionVolume(40, 0));
    PushKeys({KeyWordEsc, key});
    EXPECT_EQ(Outcome(RunViewer), KeysRanOut) << key;
    EXPECT_FALSE(ModelCursorVisible()) << key;
    EXPECT_EQ(ScreenText(1, 25, 4), " L: ") << key;
    EXPECT_EQ(ScreenRow(2), Padded("Line 1")) << key;
  }
}

TEST(QuitQuestion, EscOpensTheMenuInsteadOnAVolumeWithTwoTitles) {
  StartProgram(SectionVolume(40, 2));
  PushKeys({'c', KeyWordEsc});
  EXPECT_EQ(Outcome(RunViewer), KeysRanOut);
  EXPECT_EQ(ScreenText(1, 25, 17) == "  Quit? (Y/N) Y  ", false);
  EXPECT_EQ(ScreenText(37, 13, 9), "Section 1");  // the menu, two titles on rows 13..14
}

struct ArgumentCase {
  const char* tail;
  bool bad;
  uint8_t shownScheme;  // for a good argument: the scheme on show
};

TEST(ColourArgument, ChoosesTheSchemeOnShowOrEndsWithTheValidColoursMessage) {
  ArgumentCase cases[] = {
      {" 5", false, 5},       {" 0", false, 0},        {" 18", false, 18},  {" +7", false, 7},
      {" 0000005", false, 0}, {" 5 6", false, 16},     {" 19", true, 0},    {" -1", true, 0},
      {" x", true, 0},        {" 256", true, 0},       {" 274", true, 0},   {" $5", true, 0},
      {" 5x", true, 0},
  };
  for (const ArgumentCase& c : cases) {
    RawVolume v = SectionVolume(30, 0);
    v.scheme = 16;
    StartProgram(v, ModelConfig(), c.tail);
    int outcome = Outcome(StartViewer);
    if (c.bad) {
      EXPECT_EQ(outcome, 0) << c.tail;
      // At the cursor, which DOS left at the top: an empty line, then the message.
      EXPECT_EQ(ScreenRow(1), Padded("")) << c.tail;
      EXPECT_EQ(ScreenRow(2), Padded("Valid colours 0..18")) << c.tail;
      // Nothing of the shutdown: the cursor stays hidden, bright backgrounds stay on.
      EXPECT_FALSE(ModelCursorVisible()) << c.tail;
      EXPECT_FALSE(ModelBlinking()) << c.tail;
    } else {
      EXPECT_EQ(outcome, NoExit) << c.tail;
      uint8_t normal = NormalAttr, bar = BarAttr;
      SetColourScheme(c.shownScheme);
      EXPECT_EQ(normal, NormalAttr) << c.tail;
      EXPECT_EQ(bar, BarAttr) << c.tail;
      EXPECT_EQ(SchemeNumber(), 16) << c.tail;
    }
  }
}

TEST(ColourArgument, ChoosesTheSchemeOnAMonochromeDisplayToo) {
  RawVolume v = SectionVolume(30, 0);
  v.scheme = 16;
  StartProgram(v, Machine(ModelAdapter::Mono), " 10");
  ASSERT_EQ(Outcome(StartViewer), NoExit);
  EXPECT_EQ(NormalAttr, 0x1F);
  EXPECT_EQ(MessageAttr, 0x0F);
}

TEST(ColourArgument, AltCGoesOnFromTheDescriptorsScheme) {
  RawVolume v = SectionVolume(30, 0);
  v.scheme = 16;
  StartProgram(v, ModelConfig(), " 5");
  PushKeys({0x2E00});
  EXPECT_EQ(Outcome(RunViewer), KeysRanOut);
  EXPECT_EQ(SchemeNumber(), 17);
  EXPECT_EQ(NormalAttr, 0x8F);
}

}  // namespace
