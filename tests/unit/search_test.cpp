// The search: matching regardless of case, the scope, the repeat that
// steps through overlapping occurrences, the hit's row and highlight, the
// per-cent display with its Esc test on every 80th line, and the failure
// messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/output_fixture.h"
#include "viewer/Bars.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"
#include "viewer/Search.h"

namespace {

// A new search for Text with the scope key Scope (Enter keeps the scope).
// The line editor takes only 20h..7Dh; any other text is given as the
// prompt's preset, which Enter keeps.
void NewSearch(const std::string& text, uint16_t scope = KeyWordEnter) {
  bool typable = true;
  for (char c : text) typable = typable && (uint8_t)c >= 0x20 && (uint8_t)c <= 0x7D;
  if (typable) {
    TypeLine(text);
  } else {
    SearchText.Assign(Str(text));
    PushKeys({KeyWordEnter});
  }
  PushKeys({scope});
  RepeatSearch = false;
  FindText();
}

void Repeat() {
  RepeatSearch = true;
  FindText();
  RepeatSearch = false;
}

// The bottom row as it stood at each key-waiting test (the search's polls)
// and at each BIOS wait (the failure message's pause).
std::vector<std::string> PollSnapshots;
std::vector<std::string> WaitSnapshots;

void SnapshotKeyboard(Regs& r) {
  // Key-waiting tests while the progress field is up are the scan's polls
  // (the questions' key reads test too, with their own texts on the row).
  std::string row = ScreenRow(ScreenRows);
  if (Hi(r.ax) == 0x01 && row.compare(0, 12, " Searching (") == 0) PollSnapshots.push_back(row);
  ModelKeyboardService(r);
}

void SnapshotWait(Regs& r) {
  WaitSnapshots.push_back(ScreenRow(ScreenRows));
  ModelWaitService(r);
}

void WatchBottomRow() {
  PollSnapshots.clear();
  WaitSnapshots.clear();
  ModelSetService(0x16, SnapshotKeyboard);
  ModelSetService(0x15, SnapshotWait);
}

// The message shown during the failure pause, trimmed of blanks.
std::string FailureMessage() {
  if (WaitSnapshots.empty()) return "";
  std::string s = WaitSnapshots.back();
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Screen columns of Row shown in the hit attribute.
std::set<int> HitColumns(int row) {
  std::set<int> columns;
  for (int c = 1; c <= 80; c++)
    if (ModelAttr(c, row) == TestHit) columns.insert(c);
  return columns;
}

std::set<int> Span(int first, int last) {
  std::set<int> s;
  for (int c = first; c <= last; c++) s.insert(c);
  return s;
}

}  // namespace

TEST(FindUpcased, MatchesLettersAToZRegardlessOfCase) {
  struct Case {
    std::string text;
    uint8_t skip;
    std::string upper;
    int expected;
  } cases[] = {
      {"ABC", 0, "ABC", 1},
      {"xaBc", 0, "ABC", 2},
      {"abab", 0, "BAB", 2},
      {"AAA", 0, "AA", 1},
      {"AAA", 1, "AA", 2},
      {"AAA", 2, "AA", 0},
      {"abc", 0, "", 0},
      {"", 0, "A", 0},
      {"ab", 0, "ABC", 0},
      {"abc abd", 3, "AB", 5},
      // Code page 437 letters above 7Fh match only exactly: e acute (82h)
      // is not E acute (90h).
      {"caf\x82", 0, "CAF\x90", 0},
      {"caf\x82", 0, "CAF\x82", 1},
      {"[1{", 0, "[1{", 1},
      {"{", 0, "[", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindUpcased(Str(c.text), c.skip, Str(c.upper)), c.expected) << c.text << " / " << c.upper;
}

TEST(LinkPrefixLength, CountsUpToTheFirstClosingBracketFromPositionFour) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"", 0}, {"ab", 0}, {"-C-[X:A]b", 0}, {"[x:A]b", 0}, {"[X", 4},
      {"[X:P]lab", 5}, {"[X]]", 4}, {"[X]a]", 5}, {"[Xabc", 6}, {"[X:EDIT.COM A]Label", 14},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkPrefixLength(Str(c.text)), c.expected) << c.text;
}

TEST(FindText, BringsTheHitLineToRowTwelveOrItsRowOnTheFirstPage) {
  struct Case {
    uint8_t rows;
    int line;
    int curLine;
    int row;
  } cases[] = {
      {25, 5, 1, 6}, {25, 10, 1, 11}, {25, 11, 1, 12}, {25, 50, 40, 12},
      {43, 50, 40, 12}, {50, 300, 290, 12}, {43, 7, 1, 8}, {25, 400, 390, 12},
  };
  for (const Case& c : cases) {
    StartViewerOn(LinesSource(400, {{c.line, "the TARGET here"}}), c.rows);
    NewSearch("target");
    EXPECT_EQ(CurLine, c.curLine) << c.line;
    EXPECT_EQ(ScrollTop, c.curLine - 1);
    EXPECT_EQ(SearchLine, c.row);
    EXPECT_EQ(LastHitLine, c.line);
    EXPECT_EQ(LastHitPos, 5);
    EXPECT_EQ(ScreenText(5, c.row, 6), "TARGET");
    EXPECT_EQ(HitColumns(c.row), Span(5, 10)) << c.line;
  }
}

TEST(FindText, RepeatsStepThroughOverlappingOccurrencesInOrder) {
  StartViewerOn(LinesSource(60, {{20, "xxAAAyy"}, {30, "aa"}}));
  WatchBottomRow();
  NewSearch("aa");
  EXPECT_EQ(LastHitLine, 20);
  EXPECT_EQ(LastHitPos, 3);
  EXPECT_EQ(HitColumns(12), Span(3, 4));
  Repeat();
  EXPECT_EQ(LastHitLine, 20);
  EXPECT_EQ(LastHitPos, 4);
  EXPECT_EQ(HitColumns(12), Span(4, 5));
  Repeat();
  EXPECT_EQ(LastHitLine, 30);
  EXPECT_EQ(LastHitPos, 1);
  EXPECT_EQ(CurLine, 20);
  EXPECT_TRUE(WaitSnapshots.empty());
  Repeat();
  EXPECT_EQ(FailureMessage(), "- Repeat (global) search unsuccessful -");
  EXPECT_EQ(CurLine, 20);
  EXPECT_EQ(LastHitLine, 30);
  EXPECT_EQ(LastHitPos, 1);
  // The key bar is back.
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(FindText, NewSearchPushesItsStartAndRepeatsPushNothing) {
  StartViewerOn(LinesSource(200, {{50, "word"}, {90, "word"}, {150, "word"}}));
  CurLine = 5;
  ScrollTop = 4;
  NewSearch("word");
  EXPECT_EQ(HistoryCount, 1);
  EXPECT_EQ(History[0].Line, 5);
  Repeat();
  Repeat();
  EXPECT_EQ(LastHitLine, 150);
  EXPECT_EQ(HistoryCount, 1);
  EXPECT_EQ(History[0].Line, 5);
}

TEST(FindText, EmptyTextScansTheScopeAndFails) {
  StartViewerOn(LinesSource(200));
  WatchBottomRow();
  NewSearch("");
  EXPECT_EQ(FailureMessage(), "- Global search unsuccessful -");
  EXPECT_EQ(PollSnapshots.size(), 2u);  // lines 80 and 160
  EXPECT_EQ(CurLine, 1);
}

TEST(FindText, LocalSearchKeepsToTheSectionOfCurLine) {
  std::string source;
  for (int s = 1; s <= 3; s++) {
    source += "@section Part " + std::to_string(s) + "\n";
    for (int i = 1; i <= 50; i++) source += (s != 2 && i == 25 ? "needle" : "hay") + std::string("\n");
  }
  StartViewerOn(source);
  WatchBottomRow();
  CurLine = 60;
  ScrollTop = 59;
  NewSearch("needle", 'l');
  EXPECT_FALSE(GlobalSearch);
  EXPECT_EQ(SearchFirst, 51);
  EXPECT_EQ(SearchLast, 100);
  EXPECT_EQ(FailureMessage(), "- Local search unsuccessful -");
  EXPECT_EQ(CurLine, 60);
  // Enter keeps the local scope.
  WaitSnapshots.clear();
  NewSearch("needle");
  EXPECT_FALSE(GlobalSearch);
  EXPECT_EQ(FailureMessage(), "- Local search unsuccessful -");
  // With no hit yet in this run a repeat scans from line 1 to the scope's
  // end.
  Repeat();
  EXPECT_EQ(LastHitLine, 25);
  NewSearch("needle", 'G');
  EXPECT_TRUE(GlobalSearch);
  EXPECT_EQ(LastHitLine, 25);
  Repeat();
  EXPECT_EQ(LastHitLine, 125);
  // A local search in section three, and its repeat after the last hit.
  CurLine = 110;
  ScrollTop = 109;
  NewSearch("needle", 'L');
  EXPECT_EQ(LastHitLine, 125);
  uint16_t curLine = CurLine;
  Repeat();
  EXPECT_EQ(FailureMessage(), "- Repeat (local) search unsuccessful -");
  EXPECT_EQ(CurLine, curLine);
}

TEST(FindText, LocalSearchWithoutSectionsCoversTheWholeText) {
  StartViewerOn(LinesSource(300, {{280, "needle"}}));
  WatchBottomRow();
  NewSearch("nothing", 'L');
  EXPECT_EQ(SearchFirst, 1);
  EXPECT_EQ(SearchLast, 300);
  EXPECT_EQ(FailureMessage(), "- Local search unsuccessful -");
  NewSearch("needle");
  EXPECT_EQ(LastHitLine, 280);
}

TEST(FindText, RepeatBeforeAnyHitScansFromLineOne) {
  StartViewerOn(LinesSource(40, {{1, "word at line one"}}));
  SetSearchText(Str("word"));
  SearchFirst = 1;
  SearchLast = 40;
  Repeat();
  EXPECT_EQ(LastHitLine, 1);
  EXPECT_EQ(LastHitPos, 1);
}

TEST(FindText, ShowsTheShareOfTheScopeOnEveryEightiethLine) {
  StartViewerOn(LinesSource(400));
  WatchBottomRow();
  NewSearch("absent");
  // Each poll sees what the one before it wrote: four blanks first, then
  // (79 / 400, 159 / 400, ...) x 100 rounded.
  std::vector<std::string> fields;
  for (const std::string& row : PollSnapshots) fields.push_back(row.substr(0, 18));
  std::vector<std::string> expected = {
      " Searching (    ) ", " Searching ( 20%) ", " Searching ( 40%) ",
      " Searching ( 60%) ", " Searching ( 80%) ",
  };
  EXPECT_EQ(fields, expected);
}

TEST(FindText, ShortSectionWithoutAMultipleOfEightyIsNeverPolled) {
  std::string source = "@section One\n";
  for (int i = 1; i <= 100; i++) source += "a\n";
  source += "@section Two\n";
  for (int i = 1; i <= 50; i++) source += "b\n";
  StartViewerOn(source);
  WatchBottomRow();
  CurLine = 110;
  ScrollTop = 109;
  NewSearch("zzz", 'L');
  EXPECT_EQ(SearchFirst, 101);
  EXPECT_TRUE(PollSnapshots.empty());
  EXPECT_EQ(FailureMessage(), "- Local search unsuccessful -");
}

TEST(FindText, RepeatFromAHitBeforeTheScopeShowsNoNegativeShare) {
  std::string source = "@section One\n";
  for (int i = 1; i <= 200; i++) source += (i == 10 ? "x needle\n" : "a\n");
  source += "@section Two\n";
  for (int i = 1; i <= 200; i++) source += "b\n";
  StartViewerOn(source);
  WatchBottomRow();
  NewSearch("needle");
  EXPECT_EQ(LastHitLine, 10);
  // A new local search in section two finds nothing; the repeat then runs
  // from line 10 up to the new scope's end.
  CurLine = 250;
  ScrollTop = 249;
  NewSearch("needle", 'L');
  EXPECT_EQ(SearchFirst, 201);
  PollSnapshots.clear();
  Repeat();
  ASSERT_GE(PollSnapshots.size(), 3u);
  EXPECT_EQ(PollSnapshots[1].substr(12, 4), "  0%");  // written at line 80
  EXPECT_EQ(PollSnapshots[2].substr(12, 4), "  0%");  // and at 160
  EXPECT_EQ(FailureMessage(), "- Repeat (local) search unsuccessful -");
}

TEST(FindText, EscAtAPollEndsTheSearchWhereThePageWas) {
  StartViewerOn(LinesSource(400, {{30, "needle"}, {300, "needle"}}));
  NewSearch("needle");
  ASSERT_EQ(LastHitLine, 30);
  uint16_t curLine = CurLine;
  // Esc waits at line 80 of the repeat.
  PushKeys({KeyWordEsc});
  Repeat();
  EXPECT_EQ(CurLine, curLine);
  EXPECT_EQ(LastHitLine, 30);
  EXPECT_EQ(ModelKeysLeft(), 0u);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(FindText, OtherKeysAtAPollAreReadAndDropped) {
  StartViewerOn(LinesSource(400, {{300, "needle"}}));
  TypeLine("needle");
  PushKeys({KeyWordEnter, 'x', KeyWordDown});
  FindText();
  EXPECT_EQ(LastHitLine, 300);
  // One key at line 80, one at 160.
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

TEST(FindText, EscAtEitherQuestionLeavesThePage) {
  StartViewerOn(LinesSource(100, {{50, "needle"}}));
  SearchText.Assign(Str("old"));
  PushKeys({KeyWordEsc});
  FindText();
  EXPECT_EQ(Text(SearchText), "old");
  EXPECT_EQ(CurLine, 1);
  // Accepted text, cancelled scope: the text is kept, nothing is scanned.
  TypeLine("needle");
  PushKeys({KeyWordEsc});
  FindText();
  EXPECT_EQ(Text(SearchText), "needle");
  EXPECT_EQ(Text(SearchTextUpper), "NEEDLE");
  EXPECT_EQ(SearchLast, 100);
  EXPECT_EQ(LastHitLine, 0);
  EXPECT_EQ(CurLine, 1);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(FindText, ScopeQuestionIgnoresOtherKeys) {
  StartViewerOn(LinesSource(100, {{50, "needle"}}));
  TypeLine("needle");
  PushKeys({'x', KeyWordDown, KeyWordOf(ScanL) /* Alt+L */, 'g'});
  FindText();
  EXPECT_TRUE(GlobalSearch);
  EXPECT_EQ(LastHitLine, 50);
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

TEST(FindText, HighlightsWhereThePageShowsTheHit) {
  struct Case {
    std::string line;  // the hit line's source
    std::string text;  // what is looked for
    int hscroll;
    std::set<int> columns;
    std::string settings = "";
  } cases[] = {
      {"abc TARGET def", "target", 0, Span(5, 10)},
      {"-C-TARGET", "target", 0, Span(1, 6)},
      {"-C-TARGET", "-c-t", 0, Span(1, 1)},
      {"-C-TARGET", "-c-", 0, {}},
      {"[X:PROG]TARGET", "target", 0, Span(1, 6)},
      {"[X:PROG]label", "prog", 0, {}},
      {"-C-[X:A]TARGET", "target", 0, Span(6, 11)},
      {"ab{page}cdTARGET", "target", 0, Span(5, 10)},
      {"ab{page}cd", "~", 0, {}},
      {"ab{page}cd", "b~c", 0, Span(2, 3)},
      {"{b}TAR{/b}GET", "target", 0, Span(1, 6)},
      {"{tab}TARGET", "target", 0, Span(9, 14)},
      {"ab{ff}TARGET", "target", 0, Span(4, 9)},
      {std::string(19, 'x') + "TARGET", "target", 16, Span(4, 9)},
      {std::string(9, 'x') + "TARGET", "target", 16, {}},
      {std::string(16, 'x') + "TARGET", "target", 16, Span(2, 6)},
      {std::string(76, 'x') + "TARGET", "target", 0, Span(77, 80)},
      {"TARGET", "target", 0, Span(3, 8), "@left-margin 2\n"},
      {"@plain-run ab~TARGET", "target", 0, Span(4, 9)},
      {"@plain-run -C-TARGET", "target", 0, Span(4, 9)},
  };
  for (const Case& c : cases) {
    std::string source = c.settings;
    for (int i = 1; i <= 40; i++) source += (i == 30 ? c.line : "filler " + std::to_string(i)) + "\n";
    StartViewerOn(source);
    HScroll = (uint8_t)c.hscroll;
    DrawPage();
    NewSearch(c.text);
    ASSERT_EQ(LastHitLine, 30) << c.line;
    EXPECT_EQ(HScroll, c.hscroll);
    EXPECT_EQ(HitColumns(12), c.columns) << c.line << " / " << c.text;
    // Only attributes change: the characters stay as the page drew them.
    std::string shown = ScreenRow(12);
    DrawPage();
    EXPECT_EQ(ScreenRow(12), shown) << c.line;
  }
}

TEST(FindText, RepeatKeysOfTheMainLoopStepThroughTheHits) {
  StartViewerOn(LinesSource(200, {{20, "word"}, {40, "word word"}, {90, "word"}}));
  // R does nothing before there is a search text.
  PushKeys({'r', 'q'});
  MainKeyLoop();
  EXPECT_EQ(LastHitLine, 0);
  // F, the text, Enter for the scope; then R, Enter and Ctrl+L.
  PushKeys({'f'});
  TypeLine("word");
  PushKeys({KeyWordEnter, 'q'});
  MainKeyLoop();
  EXPECT_EQ(LastHitLine, 20);
  struct Step {
    uint16_t key;
    int line, pos;
  } steps[] = {{'r', 40, 1}, {KeyWordEnter, 40, 6}, {KeyWordOf(ScanL, 0x0C) /* Ctrl+L */, 90, 1}};
  for (const Step& s : steps) {
    // Q is typed once the search is over: at line 80 the scan would read
    // and drop a key that waits.
    PushKeys({s.key});
    ModelPushKey('q', ModelMillis() + 60000);
    MainKeyLoop();
    EXPECT_EQ(LastHitLine, s.line);
    EXPECT_EQ(LastHitPos, s.pos);
  }
  EXPECT_EQ(CurLine, 80);
  EXPECT_EQ(HitColumns(12), Span(1, 4));
  EXPECT_EQ(HistoryCount, 1);
}

namespace {

// One hit: the line and the 1-based position in it as fetched.
using Hit = std::pair<int, int>;

// The hits of Upper in lines First..Last in order, from every line fetched
// and compared, each occurrence (overlapping ones too) once: what the
// search and its repeats must find.
std::vector<Hit> PlainScan(const std::string& upper, int first, int last) {
  std::vector<Hit> hits;
  String<255> text;
  for (int line = first; line <= last; line++) {
    FetchLine((uint16_t)line, text, false);
    uint8_t skip = 0;
    while (uint8_t p = FindUpcased(text, skip, Str(upper))) {
      hits.push_back({line, p});
      skip = p;
    }
  }
  return hits;
}

// The hit that a repeat from Hit From (line 0 before any hit) finds, as
// the search reports it; {0, 0} when it fails.
Hit RepeatFrom(const std::string& text, Hit from) {
  SetSearchText(Str(text));
  LastHitLine = (uint16_t)from.first;
  LastHitPos = (uint8_t)from.second;
  Repeat();
  if (LastHitLine == from.first && LastHitPos == from.second) return {0, 0};
  return {LastHitLine, LastHitPos};
}

// A search from line 1 and repeats through the first hits, then repeats
// from hits further on, agree with the plain scan, and a repeat from the
// last hit fails.
void ExpectSameHitsAsPlainScan(const std::string& text) {
  std::string upper;
  for (char c : text) upper += (char)(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  std::vector<Hit> hits = PlainScan(upper, 1, TotalLines);
  GlobalSearch = true;
  SearchFirst = 1;
  SearchLast = TotalLines;
  Hit from = {0, 0};
  for (size_t k = 0; k < hits.size() && k < 12; k++) {
    Hit got = RepeatFrom(text, from);
    ASSERT_EQ(got, hits[k]) << "\"" << text << "\" hit " << k;
    from = got;
  }
  for (size_t k = 12; k + 1 < hits.size(); k += 1 + hits.size() / 7)
    ASSERT_EQ(RepeatFrom(text, hits[k]), hits[k + 1]) << "\"" << text << "\" after hit " << k;
  if (hits.empty())
    EXPECT_EQ(RepeatFrom(text, {0, 0}), Hit(0, 0)) << "\"" << text << "\"";
  else
    EXPECT_EQ(RepeatFrom(text, hits.back()), Hit(0, 0)) << "\"" << text << "\"";
}

// Texts taken from the volume's fetched lines at scattered places, 1 to 9
// characters long, in varied case, and some that the volume cannot hold.
std::vector<std::string> PatternsOf(int count) {
  std::vector<std::string> patterns = {"zqxjzq", "\x9a\x9a", "  ", "~", "e", "E.", "[x"};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  String<255> text;
  while ((int)patterns.size() < count) {
    FetchLine((uint16_t)(1 + next() % TotalLines), text, false);
    if (text.Length() == 0) continue;
    int len = 1 + (int)(next() % 9);
    int at = (int)(next() % text.Length());
    std::string p;
    for (int i = at; i < at + len && i < text.Length(); i++) {
      char c = text.At((uint8_t)(i + 1));
      if (next() % 3 == 0 && c >= 'A' && c <= 'Z') c = (char)(c + 0x20);
      else if (next() % 3 == 0 && c >= 'a' && c <= 'z') c = (char)(c - 0x20);
      p += c;
    }
    patterns.push_back(p);
  }
  return patterns;
}

}  // namespace

TEST(FindText, FindsWhatAPlainScanOfTheFetchedLinesFindsInTheShippedVolumes) {
  for (const char* name : {"vexlo1.txt", "vexlo2.txt"}) {
    StartViewerOn(ReadSource(name));
    for (const std::string& p : PatternsOf(150)) ExpectSameHitsAsPlainScan(p);
  }
}

TEST(FindText, FindsWhatAPlainScanFindsAcrossTextBlocks) {
  // Both shipped texts several times over, with numbered lines between,
  // fill more than two text blocks, so that stretches end at block ends.
  std::string source;
  std::string body = ReadSource("vexlo1.txt") + ReadSource("vexlo2.txt");
  std::string text;
  for (size_t a = 0, b; a < body.size(); a = b + 1) {
    b = body.find('\n', a);
    if (b == std::string::npos) b = body.size();
    std::string line = body.substr(a, b - a);
    // Settings, sections and the picture are the shipped texts' own.
    if (line.empty() || line[0] != '@' || line.compare(0, 2, "@@") == 0) text += line + "\n";
  }
  for (int copy = 1; copy <= 24; copy++) source += "Copy " + std::to_string(copy) + "\n" + text;
  StartViewerOn(source);
  ASSERT_GE(VolumeBlockCount, 3);
  for (const std::string& p : PatternsOf(60)) ExpectSameHitsAsPlainScan(p);
}

// The line's stored bytes, its line end left out.
std::string StoredLine(int line) {
  SelectTextBlock((uint16_t)line);
  std::string s;
  for (uint16_t pos = LineStart((uint16_t)line); BlockByte(pos) != LineEnd; pos++) s += (char)BlockByte(pos);
  return s;
}

TEST(FindText, FindsTextInCodesRunsRawLinesAndAcrossStyleBytes) {
  // Lines 1..99 make "information" and "station" frequent, so that the
  // code table holds parts of them.
  std::vector<std::pair<int, std::string>> lines = {
      {100, "The informATION station"},
      {101, "bo{b}ld{/b}ly"},
      {102, "{tab}x"},
      {103, "caf\xc3\xa9 \xe2\x95\x94"},
      {104, "@attr-run {a1F}RUN{a07}text"},
      {105, "word{page}break"},
  };
  std::string source;
  for (int i = 1; i < 100; i++) source += "information of station " + std::to_string(i) + "\n";
  for (const auto& l : lines) source += l.second + "\n";
  source += "last\n";
  StartViewerOn(source);
  // Lines 1 and 100 are stored with codes, one of them holding "nfor".
  auto codeHolds = [](int line, const std::string& part) {
    for (char c : StoredLine(line))
      if (IsCodeByte((uint8_t)c) && LoadedVolume().codes[(uint8_t)c - FirstCode].find(part) != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(codeHolds(1, "nfor"));
  ASSERT_TRUE(codeHolds(100, "nfor"));
  struct Case {
    std::string text;
    Hit hit;
  } cases[] = {
      {"information", {1, 1}},      // across codes, from line 1
      {"FORMATION S", {100, 7}},    // begins and ends inside codes
      {"nfor", {1, 2}},             // inside one code
      {"informATION STATION", {100, 5}},  // case folded
      {"boldly", {101, 1}},         // style bytes dropped between letters
      {"         x", {0, 0}},       // a tab is eight blanks, not nine
      {"        x", {102, 1}},
      {"caf\x82 \xc9", {103, 1}},   // a raw line's letters above 7Fh
      {"CAF\x90", {0, 0}},          // which match only exactly
      {"runtext", {104, 1}},        // an attribute-run line
      {"d~b", {105, 4}},            // the page-break character is a character
      {"LAST", {106, 1}},           // the last line of the text
  };
  for (const Case& c : cases) {
    GlobalSearch = true;
    SearchFirst = 1;
    SearchLast = TotalLines;
    EXPECT_EQ(RepeatFrom(c.text, {0, 0}), c.hit) << c.text;
  }
}

TEST(FindText, FindsOnlyLinesThatGiveEveryPairOfTheText) {
  // Lines 1..99 make "wx" and "yz" frequent and rare "xy" the first key of
  // "wxyz", and codes of "awx", "yzd" and "bw"; lines 100..102 each give
  // two of its three pairs but not the third; lines 103..106 hold it,
  // across code boundaries, alone and at the line's end.
  std::string source;
  const char* fillers[] = {"awx", "yzd", "bw"};
  for (int i = 1; i < 100; i++) source += std::string(fillers[i % 3]) + "\n";
  source += "wx yz\nwxy z\nw xyz\nawxyzd\nbwxyzd\nwxyz\nxy wx yz wXYz\n";
  // The shipped text after them fills the code table with its own strings.
  std::string text = ReadSource("vexlo1.txt");
  for (size_t a = 0, b; a < text.size(); a = b + 1) {
    b = text.find('\n', a);
    if (b == std::string::npos) b = text.size();
    std::string line = text.substr(a, b - a);
    if (line.empty() || line[0] != '@' || line.compare(0, 2, "@@") == 0) source += line + "\n";
  }
  StartViewerOn(source);
  // Whether Line is stored with a code ending in Last right before a byte
  // whose text begins with Next.
  auto codeEndsBefore = [](int line, char last, char next) {
    std::string stored = StoredLine(line);
    for (size_t i = 0; i + 1 < stored.size(); i++) {
      uint8_t a = (uint8_t)stored[i], b = (uint8_t)stored[i + 1];
      if (!IsCodeByte(a) || LoadedVolume().codes[a - FirstCode].back() != last) continue;
      if (IsCodeByte(b) ? LoadedVolume().codes[b - FirstCode][0] == next : (char)b == next) return true;
    }
    return false;
  };
  ASSERT_TRUE(codeEndsBefore(103, 'x', 'y'));
  ASSERT_TRUE(codeEndsBefore(104, 'w', 'x'));
  GlobalSearch = true;
  SearchFirst = 1;
  SearchLast = TotalLines;
  Hit from = {0, 0};
  for (Hit expected : {Hit(103, 2), Hit(104, 2), Hit(105, 1), Hit(106, 10), Hit(0, 0)}) {
    from = RepeatFrom("WxyZ", from);
    EXPECT_EQ(from, expected);
  }
  ExpectSameHitsAsPlainScan("wxyz");
  ExpectSameHitsAsPlainScan("x yz");
}
