// Program links and the execute menu on the PC model: the link syntax, the
// selection bar and its wrapping, the run through the launcher, the
// reports of a failed run and the screen set up again afterwards.
#include <gtest/gtest.h>

#include "launcher/Launcher.h"
#include "launcher/Swapper.h"
#include "machine/host/model_exec.h"
#include "runtime/screen.h"
#include "tools/volc/volc.h"
#include "tests/unit/viewer_files_fixture.h"
#include "viewer/Bars.h"
#include "viewer/ProgramLinks.h"
#include "viewer/Viewer.h"

namespace {

struct Parsed {
  std::string name, params;
  int noPause, noSwap;
  bool operator==(const Parsed&) const = default;
};
void PrintTo(const Parsed& p, std::ostream* os) {
  *os << "[" << p.name << "] [" << p.params << "] P" << p.noPause << " S" << p.noSwap;
}

Parsed Parse(const std::string& line) {
  String<255> text = Str(line);
  String<80> params;
  params.Assign(Str("stale"));
  ParseLink(text, params);
  return Parsed{Text(text), Text(params), LinkNoPause, LinkNoSwap};
}

// The text of a link's command field as the compiler finds it: from behind
// the ":" to the "]" (to the end without one), or none without a ":".
std::string CompilerCommandField(const std::string& line, bool& found) {
  volc::LinkParts parts = volc::ParseLinkParts(line);
  found = parts.colon != std::string::npos;
  if (!found) return "";
  size_t end = parts.close == std::string::npos ? line.size() : parts.close;
  return line.substr(parts.colon + 1, end - parts.colon - 1);
}

// Each case runs through the viewer's parser and the compiler's, which
// checks the links it compiles: both must read the same command.
TEST(ParseLink, SplitsTheLinkIntoNameParametersAndOptions) {
  const std::string x90(90, 'x');
  const struct {
    std::string line;
    Parsed parsed;
  } cases[] = {
      {"[X:EDIT.COM README.TXT]Read me", {"EDIT.COM", "README.TXT", 0, 0}},
      {"[X:edit.com readme.txt]", {"EDIT.COM", "readme.txt", 0, 0}},
      {"[X -P -S:MEM /C]Memory", {"MEM", "/C", 1, 1}},
      {"[X-s-p:mem]", {"MEM", "", 1, 1}},
      {"[X   -S   -P  :TOOL a]", {"TOOL", "a", 1, 1}},
      {"[X -Q:TOOL]", {"TOOL", "", 0, 0}},           // unknown option ignored
      {"[X -P -Q -S:TOOL]", {"TOOL", "", 1, 0}},     // a third option is not read
      {"[X run -P:TOOL]", {"TOOL", "", 0, 0}},       // behind other text: not seen
      {"[X: prog  a b ]label", {"", "prog  a b ", 0, 0}},  // blank after ":": no name
      {"[X:prog    ]", {"PROG", "", 0, 0}},          // blanks only after the name
      {"[X:prog a   b  ]", {"PROG", "a   b  ", 0, 0}},
      {"[X:]]label", {"]", "", 0, 0}},               // the first command character counts
      {"[X prog]label", {"", "", 0, 0}},             // no ":"
      {"[X:prog a b", {"PROG", "a b", 0, 0}},        // no "]": to the end
      {"[X:prog " + x90 + "]", {"PROG", x90.substr(0, 80), 0, 0}},
      {"[X:prog      " + x90 + "]", {"PROG", x90.substr(0, 75), 0, 0}},  // cut first, then the blanks go
      {"[X:]label", {"]LABEL", "", 0, 0}},           // the "]" right behind ":" is the name's
      {"[X -:prog]", {"", "", 0, 0}},                // ":" as an option character
      {"[X", {"", "", 0, 0}},
      {"[X -", {"", "", 0, 0}},
      // A link text of 255 characters: a command of 252 without a blank.
      {"[X:" + std::string(252, 'p'), {std::string(252, 'P'), "", 0, 0}},
      {"[X:" + std::string(251, 'p') + " ", {std::string(251, 'P'), "", 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse(c.line), c.parsed);
    bool found;
    std::string field = CompilerCommandField(c.line, found);
    std::string name = Text(UpcaseString(Str(field.substr(0, field.find(' ')))));
    EXPECT_EQ(name, c.parsed.name);
    if (!found) {
      EXPECT_EQ(c.parsed.params, "");
    }
  }
}

// The page of the menu tests: three link lines between text lines.
const char* LinkSource =
    "@title Links\n@scheme 16\n@compress off\n"
    "Text one\n"
    "[X:ONE.COM first]First program\n"
    "Text two\n"
    "Text three\n"
    "[X -P:TWO.COM]Second program\n"
    "Text four\n"
    "[X:THREE.COM]Third program\n";

struct ProgramLinkTest : ViewerFiles {
  void SetUp() override { Start(); }
  void Load(const std::string& source, const ModelConfig& config = ModelConfig()) {
    Start(config);
    volume = CompileVolume(source);
    InstallVolume(volume);
    StartView();
    InitScreen();
    for (const char* p : {"BIN\\ONE.COM", "BIN\\TWO.COM", "BIN\\THREE.COM"}) Put(p, "program");
    ModelSetProgramBlockParas(0x2000);
    EmsStoreActive = FileStoreActive = 0;
    SwapFileName.SetAt(7, '1');
    PrepareSwapProc = PrepareSwapStore;
    RunSwappedProc = RunSwappedOut;
    ReleaseSwapProc = ReleaseSwapStore;
    ExecResult = 0;
    DrawBars();
    DrawPage();
  }
  std::string Ran() const {
    std::string s;
    for (const ModelChildRun& r : ModelChildRuns()) s += r.path + " [" + r.tail + "] ";
    return s;
  }
};

TEST_F(ProgramLinkTest, OnlyLinkLinesOfThePageCount) {
  Load(LinkSource);
  std::vector<bool> links;
  for (uint16_t line = 1; line <= 8; line++) links.push_back(IsLinkLine(line));
  EXPECT_EQ(links, (std::vector<bool>{false, true, false, false, true, false, true, false}));
}

TEST_F(ProgramLinkTest, TheBarWrapsWithinThePageAndRunsTheChosenLink) {
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    const char* ran;
  } cases[] = {
      {"Enter on the first", {KeyWordEnter}, "C:\\BIN\\ONE.COM [first] "},
      {"Down, then X", {KeyWordDown, 'X'}, "C:\\BIN\\TWO.COM [] "},
      {"Right, then x", {KeyWordRight, 'x'}, "C:\\BIN\\TWO.COM [] "},
      {"down past the last wraps to the first", {KeyWordDown, KeyWordDown, KeyWordDown, KeyWordEnter},
       "C:\\BIN\\ONE.COM [first] "},
      {"up from the first wraps to the last", {KeyWordUp, KeyWordEnter}, "C:\\BIN\\THREE.COM [] "},
      {"Left as Up", {KeyWordLeft, KeyWordEnter}, "C:\\BIN\\THREE.COM [] "},
      {"scan code 68h acts as Up", {KeyWordOf(ScanAltF1), KeyWordEnter}, "C:\\BIN\\THREE.COM [] "},
      {"Esc runs nothing", {KeyWordEsc}, ""},
      {"an extended 58h ends without a run", {KeyWordOf(ScanShiftF5)}, ""},
      {"an extended 78h ends without a run", {KeyWordOf(ScanAlt1)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(LinkSource);
    for (uint16_t k : c.keys) ModelPushKey(k);
    ModelPushKey(KeyWordEnter);  // the key after a run
    ExecuteMenu();
    EXPECT_EQ(Ran(), c.ran);
    // The page and the bars are back.
    EXPECT_EQ(ScreenRow(3).substr(0, 14), "First program ");
    EXPECT_NE(ScreenRow(ScreenRows).substr(0, 20), " Select program to e");
  }
}

TEST_F(ProgramLinkTest, TheMenuShowsItsPromptAndTheBarOnTheTopmostLink) {
  Load(LinkSource);
  std::vector<uint8_t> shown;
  {
    OnKeyWait wait([&] {
      if (shown.empty()) {
        shown = ScreenBytes();
        ModelPushKey(KeyWordEsc);
      }
    });
    ExecuteMenu();
  }
  ASSERT_FALSE(shown.empty());
  auto text = [&](int row) {
    std::string s;
    for (int c = 0; c < 80; c++) s += (char)shown[((row - 1) * 80 + c) * 2];
    return s;
  };
  auto attr = [&](int column, int row) { return shown[((row - 1) * 80 + column - 1) * 2 + 1]; };
  EXPECT_EQ(text(ScreenRows), " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ");
  EXPECT_EQ(attr(1, ScreenRows), 0x4E);
  for (int column : {1, 40, 80}) EXPECT_EQ(attr(column, 3), 0x30) << column;  // line 2 on row 3
  EXPECT_NE(attr(1, 6), 0x30);
  EXPECT_EQ(text(3).substr(0, 14), "First program ");
}

TEST_F(ProgramLinkTest, OneLinkRunsAtOnceAndThePageComesBack) {
  Load("@title One\n@scheme 16\n@compress off\nText\n[X:ONE.COM a b]Run it\nMore\n");
  CurLine = 1;
  std::vector<std::string> seen;
  {
    OnKeyWait wait([&] {
      seen.push_back(ScreenRow(1).substr(0, 20));
      seen.push_back(ScreenRow(ScreenRows));
      ModelPushKey(KeyWordEnter);
    });
    ExecuteMenu();
  }
  EXPECT_EQ(Ran(), "C:\\BIN\\ONE.COM [a b] ");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Executing ONE.COM   ");
  EXPECT_EQ(seen[1], std::string(21, ' ') + "Press any key to return to text viewer" + std::string(21, ' '));
  EXPECT_EQ(ScreenRow(3).substr(0, 7), "Run it ");
  EXPECT_EQ(CurLine, 1);
}

TEST_F(ProgramLinkTest, NoPauseComesBackWithoutAKey) {
  Load("@title One\n@scheme 16\n@compress off\n[X -P:TWO.COM]Two\n");
  ExecuteMenu();  // a key wait would end the test with ModelKeysExhausted
  EXPECT_EQ(Ran(), "C:\\BIN\\TWO.COM [] ");
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

uint16_t NeedsMore(const ModelChildRun&) { return 8; }
uint16_t BadFormat(const ModelChildRun&) { return 11; }

TEST_F(ProgramLinkTest, AFailedRunIsReportedOnAClearedScreen) {
  const struct {
    const char* what;
    const char* link;
    ModelChild child;
    std::vector<std::pair<int, std::string>> rows;
  } cases[] = {
      {"not found", "[X:nothere.com x]", nullptr, {{10, "NOTHERE.COM not found.  Press any key."}}},
      {"not enough memory",
       "[X -S:ONE.COM]",
       NeedsMore,
       {{10, "Not enough memory to run program."},
        {11, "Consider increasing the availability of"},
        {12, "either EMS memory or disk space on current drive."},
        {13, "Press any key."}}},
      {"cannot execute", "[X:ONE.COM]", BadFormat, {{10, "Cannot execute ONE.COM   Press any key."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(std::string("@title F\n@scheme 16\n@compress off\n") + c.link + "Run\n");
    ModelSetChild(c.child);
    std::vector<std::string> rows;
    std::vector<uint8_t> attrs;
    {
      OnKeyWait wait([&] {
        for (int r = 1; r <= ScreenRows; r++) rows.push_back(ScreenRow(r));
        attrs = ScreenBytes();
        ModelPushKey(KeyWordEnter);
      });
      ExecuteMenu();
    }
    ASSERT_EQ(rows.size(), (size_t)ScreenRows);
    for (int r = 1; r <= ScreenRows; r++) {
      std::string expected(80, ' ');
      for (const auto& row : c.rows)
        if (row.first == r) expected.replace((80 - row.second.size()) / 2, row.second.size(), row.second);
      EXPECT_EQ(rows[r - 1], expected) << "row " << r;
    }
    EXPECT_EQ(attrs[(9 * 80 + 40) * 2 + 1], 0x0E);  // yellow on black
    EXPECT_EQ(attrs[(20 * 80) * 2 + 1], 0x07);
  }
}

uint16_t LeavesGraphics(const ModelChildRun&) {
  Regs r = NewRegs();
  r.ax = 0x0012;
  Interrupt(0x10, r);
  return 0;
}
uint16_t Leaves25Rows(const ModelChildRun&) {
  Regs r = NewRegs();
  r.ax = 0x0003;
  Interrupt(0x10, r);
  return 0;
}

TEST_F(ProgramLinkTest, RowsOfTheScreenComeBackAfterTheChild) {
  const struct {
    const char* what;
    ModelAdapter adapter;
    uint8_t rows;
    ModelChild child;
  } cases[] = {
      {"VGA 50 rows, graphics", ModelAdapter::Vga, 50, LeavesGraphics},
      {"EGA 43 rows, graphics", ModelAdapter::Ega, 43, LeavesGraphics},
      {"VGA 50 rows, 25-row text", ModelAdapter::Vga, 50, Leaves25Rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load("@title R\n@scheme 16\n@compress off\n[X -P:ONE.COM]Run\n", Machine(c.adapter, false, c.rows));
    ASSERT_EQ(ScreenRows, c.rows);
    ModelSetChild(c.child);
    ExecuteMenu();
    EXPECT_EQ(ModelVideoMode(), 3);
    EXPECT_EQ(ModelRows(), c.rows);
    EXPECT_EQ(ScreenRows, c.rows);
    EXPECT_EQ(WindowBottom, c.rows);
    EXPECT_EQ(ScreenRow(2).substr(0, 4), "Run ");
  }
}

}  // namespace
