// Sections: the first and last line of the current section, the jumps "+"
// and "-", and the section titles brought to one width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/viewer_fixture.h"

namespace {

RawVolume Sectioned(std::vector<uint16_t> starts, int lines = 200) {
  RawVolume v;
  v.lines = NumberedLines(lines);
  v.sectionStarts = starts;
  return v;
}

struct RangeCase {
  uint16_t curLine;
  uint16_t first;
  uint16_t index;
  uint16_t last;
};

TEST(SectionFirstAndLastLine, FollowTheSectionTableOfFourStarts) {
  StartViewerTest(Sectioned({6, 40, 100, 120}));
  RangeCase cases[] = {
      {1, 6, 0, 39},      // before the first start: searched with section 1, in none
      {5, 6, 0, 39},      {6, 6, 1, 39},     {39, 6, 1, 39},    {40, 40, 2, 99},
      {50, 40, 2, 99},    {99, 40, 2, 99},   {100, 100, 3, 119}, {119, 100, 3, 119},
      {120, 120, 4, 200}, {150, 120, 4, 200}, {200, 120, 4, 200},
  };
  for (const RangeCase& c : cases) {
    CurLine = c.curLine;
    SectionIndex = 99;
    EXPECT_EQ(SectionFirstLine(), c.first) << c.curLine;
    EXPECT_EQ(SectionIndex, c.index) << c.curLine;
    EXPECT_EQ(SectionLastLine(), c.last) << c.curLine;
  }
}

TEST(SectionFirstAndLastLine, WithOneStartOrNone) {
  StartViewerTest(Sectioned({6}));
  for (uint16_t line : {1, 5, 6, 100, 200}) {
    CurLine = line;
    EXPECT_EQ(SectionFirstLine(), 6) << line;
    EXPECT_EQ(SectionIndex, line < 6 ? 0 : 1) << line;
    EXPECT_EQ(SectionLastLine(), 200) << line;
  }
  StartViewerTest(Sectioned({}));
  for (uint16_t line : {1, 100, 200}) {
    CurLine = line;
    EXPECT_EQ(SectionFirstLine(), 1) << line;
    EXPECT_EQ(SectionIndex, 0) << line;
    EXPECT_EQ(SectionLastLine(), 200) << line;
  }
}

TEST(SectionLastLine, NeverPassesTotalLines) {
  // A next start beyond the text, as a table that breaks the rules has.
  StartViewerTest(Sectioned({1, 150}, 100));
  CurLine = 50;
  EXPECT_EQ(SectionLastLine(), 100);
  StartViewerTest(Sectioned({20, 150}, 100));
  CurLine = 5;
  EXPECT_EQ(SectionLastLine(), 100);
}

// The page after a jump, and whether it was drawn.
struct JumpResult {
  uint16_t curLine;
  bool drawn;
};

JumpResult Jump(uint16_t from, bool next) {
  CurLine = from;
  ScrollTop = (uint16_t)(from - 1);
  AutoScrolling = true;
  AutoScrollDown = false;
  FillScreenPattern();
  std::string before = ScreenRow(2);
  if (next)
    JumpToNextSection();
  else
    JumpToPreviousSection();
  EXPECT_EQ(ScrollTop, CurLine - 1);
  return {CurLine, ScreenRow(2) != before};
}

TEST(JumpToNextSection, GoesToTheNextStartOrStaysInTheLastSection) {
  StartViewerTest(Sectioned({6, 40, 100, 120}));
  struct {
    uint16_t from, to;
    bool drawn;
  } cases[] = {{1, 6, true}, {5, 6, true}, {6, 40, true}, {40, 100, true}, {50, 100, true}, {100, 120, true}, {120, 120, false},
               {150, 150, false}};
  for (auto c : cases) {
    JumpResult r = Jump(c.from, true);
    EXPECT_EQ(r.curLine, c.to) << c.from;
    EXPECT_EQ(r.drawn, c.drawn) << c.from;
    EXPECT_FALSE(AutoScrolling) << c.from;
    EXPECT_TRUE(AutoScrollDown) << c.from;
  }
}

TEST(JumpToNextSection, RepeatedFromTheFirstStartVisitsEveryStart) {
  StartViewerTest(Sectioned({6, 40, 100, 120}));
  CurLine = 6;
  ScrollTop = 5;
  std::vector<uint16_t> visited;
  for (int i = 0; i < 4; i++) {
    JumpToNextSection();
    visited.push_back(CurLine);
  }
  EXPECT_EQ(visited, (std::vector<uint16_t>{40, 100, 120, 120}));
}

TEST(JumpToPreviousSection, GoesToTheSectionStartOrTheOneBefore) {
  StartViewerTest(Sectioned({6, 40, 100, 120}));
  struct {
    uint16_t from, to;
  } cases[] = {{6, 6}, {40, 6}, {50, 40}, {150, 120}, {120, 100}, {1, 1}, {5, 5}};
  for (auto c : cases) {
    JumpResult r = Jump(c.from, false);
    EXPECT_EQ(r.curLine, c.to) << c.from;
    EXPECT_TRUE(r.drawn) << c.from;  // also when the line stays
    EXPECT_FALSE(AutoScrolling) << c.from;
    EXPECT_TRUE(AutoScrollDown) << c.from;
  }
}

TEST(SectionJumps, WithOneStartOrNone) {
  StartViewerTest(Sectioned({6}));
  EXPECT_EQ(Jump(3, true).curLine, 6);  // from before the only start to it
  JumpResult r = Jump(50, true);
  EXPECT_EQ(r.curLine, 50);
  EXPECT_FALSE(r.drawn);
  EXPECT_FALSE(AutoScrolling);  // "+" stops auto-scroll and does nothing else
  r = Jump(50, false);
  EXPECT_EQ(r.curLine, 1);
  EXPECT_TRUE(r.drawn);

  StartViewerTest(Sectioned({}));
  r = Jump(50, true);
  EXPECT_EQ(r.curLine, 50);
  EXPECT_FALSE(r.drawn);
  EXPECT_TRUE(AutoScrolling);  // no effect at all
  EXPECT_FALSE(AutoScrollDown);
  r = Jump(50, false);
  EXPECT_EQ(r.curLine, 1);
  EXPECT_FALSE(AutoScrolling);
  EXPECT_EQ(ScreenRow(2), Padded("Line 1"));
}

TEST(SectionJumps, LeaveTheSidewaysScrollAndTheHistoryAlone) {
  StartViewerTest(Sectioned({6, 40}));
  HScroll = 16;
  CurLine = 6;
  JumpToNextSection();
  JumpToPreviousSection();
  EXPECT_EQ(HScroll, 16);
  EXPECT_EQ(HistoryCount, 0);
}

TEST(TrimTrailingBlanks, RemovesOnlyTrailingBlanks) {
  struct {
    std::string in, out;
  } cases[] = {{"", ""}, {"   ", ""}, {"ab  ", "ab"}, {" a b ", " a b"}, {"tab\t", "tab\t"}, {"x", "x"}};
  for (auto& c : cases) {
    String<80> s = {};
    s.Assign(Str(c.in));
    TrimTrailingBlanks(NearToFar(&s.len));
    EXPECT_EQ(Text(s), c.out) << "\"" << c.in << "\"";
  }
}

std::vector<std::string> TitlesInMemory() {
  std::vector<std::string> titles;
  for (uint16_t i = 1; i <= DescByte(DescSectionTitleCount); i++) {
    FarPtr t = DescPtr + SectionTitleAt(i);
    titles.push_back(std::string((const char*)t + 1, t[0]));
  }
  return titles;
}

TEST(PadSectionTitles, TrimsAndPadsEveryTitleToTheLongest) {
  RawVolume v = Sectioned({1, 2, 3});
  v.sectionTitles = {"abcde  ", "abcd", "   "};
  StartViewerTest(v);
  PadSectionTitles();
  EXPECT_EQ(SectionTitleWidth, 5);
  EXPECT_EQ(TitlesInMemory(), (std::vector<std::string>{"abcde", "abcd ", "     "}));
  EXPECT_EQ(MaxSectionTitleLen(), 5);
}

TEST(PadSectionTitles, WithoutTitlesTheWidthIsZero) {
  StartViewerTest(Sectioned({1, 2}));
  PadSectionTitles();
  EXPECT_EQ(SectionTitleWidth, 0);
}

TEST(PadSectionTitles, KeepsEachTitleInsideItsFortyPlaces) {
  RawVolume v = Sectioned({1, 2});
  v.sectionTitles = {"first", "second"};
  StartViewerTest(v);
  // A length byte beyond the field, as a damaged descriptor might hold.
  DescPtr[SectionTitleAt(1)] = 60;
  PadSectionTitles();
  EXPECT_EQ(SectionTitleWidth, 40);
  EXPECT_EQ(TitlesInMemory()[1], "second" + std::string(34, ' '));
}

}  // namespace
