// The go-back ring, the bookmark keys, the resume file's name, its write
// and its refusals, and the resume question at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "tests/unit/viewer_files_fixture.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"

namespace {

const char* const ResumePath = "VIEW\\VEXLO1.!!!";

struct HistoryTest : ViewerFiles {
  void SetUp() override { Start(); }

  void At(uint16_t line, uint8_t hscroll = 0) {
    CurLine = line;
    ScrollTop = (uint16_t)(line - 1);
    HScroll = hscroll;
  }
  std::vector<int> Lines() const {
    std::vector<int> v;
    for (int k = 0; k < HistoryCount; k++) v.push_back(History[k].Line);
    return v;
  }
};

// A resume record as the program writes it.
std::string Record(uint8_t endedInMenu, uint8_t count, const std::vector<Position>& history, Position bookmark,
                   uint8_t scheme) {
  ResumeRecord r;
  std::memset(&r, 0, sizeof r);
  r.EndedInMenu = endedInMenu;
  r.Count = count;
  for (size_t k = 0; k < history.size() && k < HistorySize; k++) r.History[k] = history[k];
  r.Bookmark = bookmark;
  r.Scheme = scheme;
  return std::string((const char*)&r, sizeof r);
}

// ---- the ring ----

TEST_F(HistoryTest, PushAtTheSameLineKeepsTheFirstEntry) {
  At(5, 3);
  PushPosition();
  At(5, 7);
  PushPosition();
  ASSERT_EQ(HistoryCount, 1);
  EXPECT_EQ(History[0].Line, 5);
  EXPECT_EQ(History[0].Top, 4);
  EXPECT_EQ(History[0].HShift, 3);
}

TEST_F(HistoryTest, TheEleventhPushDropsTheOldest) {
  for (uint16_t line = 1; line <= 11; line++) {
    At(line);
    PushPosition();
  }
  EXPECT_EQ(Lines(), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Each case: the lines pushed in order, the line the view then moves to,
// and the lines that Backspace after Backspace shows.
struct RingCase {
  std::vector<uint16_t> pushed;
  uint16_t from;
  std::vector<uint16_t> shown;
};

TEST_F(HistoryTest, GoBackTurnsTheRing) {
  const RingCase cases[] = {
      {{5}, 20, {5, 20, 5, 20}},                   // one entry alternates with the place left
      {{10, 20, 30}, 40, {30, 20, 10, 40, 30, 20}},  // every entry in turn, then round again
      {{10, 20, 30}, 30, {30, 20, 10, 30}},        // standing on entry 1, the first step stays there
  };
  for (const RingCase& c : cases) {
    Start();
    for (uint16_t line : c.pushed) {
      At(line);
      PushPosition();
    }
    At(c.from);
    std::vector<uint16_t> shown;
    for (size_t i = 0; i < c.shown.size(); i++) {
      GoBack();
      shown.push_back(CurLine);
      EXPECT_EQ(ScrollTop, CurLine - 1);
    }
    EXPECT_EQ(shown, c.shown) << "from line " << c.from;
  }
}

TEST_F(HistoryTest, GoBackWithTenEntriesOverwritesTheLast) {
  for (uint16_t line = 1; line <= 10; line++) {
    At(line);
    PushPosition();
  }
  At(50);
  GoBack();
  EXPECT_EQ(CurLine, 10);
  EXPECT_EQ(Lines(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 50, 10}));
}

TEST_F(HistoryTest, GoBackRestoresTheSidewaysScroll) {
  At(12, 17);
  PushPosition();
  At(40, 0);
  GoBack();
  EXPECT_EQ(CurLine, 12);
  EXPECT_EQ(ScrollTop, 11);
  EXPECT_EQ(HScroll, 17);
  GoBack();
  EXPECT_EQ(CurLine, 40);
  EXPECT_EQ(HScroll, 0);
}

TEST_F(HistoryTest, EntriesOutsideTheTextTurnTheRingWithoutMoving) {
  HistoryCount = 2;
  History[0] = Position{0, 0, 0};
  History[1] = Position{9999, 9998, 0};
  At(30, 2);
  GoBack();
  EXPECT_EQ(CurLine, 30);
  EXPECT_EQ(HScroll, 2);
  EXPECT_EQ(Lines(), (std::vector<int>{9999, 30, 0}));
  GoBack();
  EXPECT_EQ(CurLine, 30);
  GoBack();
  EXPECT_EQ(CurLine, 30);
  EXPECT_EQ(HistoryCount, 5);
}

TEST_F(HistoryTest, AForeignPlaceKeepsTheViewInItsRanges) {
  HistoryCount = 1;
  History[0] = Position{7, 60000, 0x12FF};
  At(30);
  GoBack();
  EXPECT_EQ(CurLine, 7);
  EXPECT_EQ(ScrollTop, 6);
  EXPECT_EQ(HScroll, 193);
}

// ---- the keys ----

TEST_F(HistoryTest, SetBookmarkTakesThePlaceAndChangesNothingElse) {
  At(12, 4);
  DrawPage();
  std::vector<uint8_t> screen = ScreenBytes();
  SetBookmark();
  EXPECT_EQ(Bookmark.Line, 12);
  EXPECT_EQ(Bookmark.Top, 11);
  EXPECT_EQ(Bookmark.HShift, 4);
  EXPECT_EQ(HistoryCount, 0);
  EXPECT_EQ(ScreenBytes(), screen);
  At(20);
  SetBookmark();
  EXPECT_EQ(Bookmark.Line, 20);
}

TEST_F(HistoryTest, GoToBookmarkOutsideTheTextDoesNothing) {
  for (uint16_t line : {(uint16_t)0, (uint16_t)61, (uint16_t)65535}) {
    Bookmark = Position{line, (uint16_t)(line - 1), 0};
    At(30);
    DrawPage();
    std::vector<uint8_t> screen = ScreenBytes();
    AutoScrolling = true;
    GoToBookmark();
    EXPECT_EQ(CurLine, 30) << line;
    EXPECT_TRUE(AutoScrolling) << line;
    EXPECT_EQ(HistoryCount, 0) << line;
    EXPECT_EQ(ScreenBytes(), screen) << line;
  }
}

TEST_F(HistoryTest, GoToBookmarkPushesTheDeparture) {
  At(12, 9);
  SetBookmark();
  At(30);
  DrawPage();
  std::vector<uint8_t> before = ScreenBytes();
  AutoScrolling = true;
  GoToBookmark();
  std::vector<uint8_t> after = ScreenBytes();
  DrawPage();
  EXPECT_EQ(ScreenBytes(), after) << "the page at the bookmark is drawn";
  EXPECT_NE(after, before);
  EXPECT_EQ(CurLine, 12);
  EXPECT_EQ(ScrollTop, 11);
  EXPECT_EQ(HScroll, 9);
  EXPECT_FALSE(AutoScrolling);
  EXPECT_EQ(Lines(), (std::vector<int>{30}));
  EXPECT_EQ(Bookmark.Line, 12);
  // Standing on the bookmark now, a second Ctrl+S pushes 12 (it differs
  // from entry 1); from a place equal to entry 1 nothing is pushed.
  GoToBookmark();
  EXPECT_EQ(Lines(), (std::vector<int>{12, 30}));
  At(12);
  GoToBookmark();
  EXPECT_EQ(Lines(), (std::vector<int>{12, 30}));
}

TEST_F(HistoryTest, BackspaceWithAnEmptyHistoryDoesNothing) {
  At(30);
  DrawPage();
  std::vector<uint8_t> screen = ScreenBytes();
  AutoScrolling = true;
  GoBackKey();
  EXPECT_EQ(CurLine, 30);
  EXPECT_TRUE(AutoScrolling);
  EXPECT_EQ(HistoryCount, 0);
  EXPECT_EQ(ScreenBytes(), screen);
}

TEST_F(HistoryTest, BackspaceShowsTheEntry) {
  At(44);
  PushPosition();
  At(3);
  DrawPage();
  AutoScrolling = true;
  GoBackKey();
  EXPECT_EQ(CurLine, 44);
  EXPECT_FALSE(AutoScrolling);
  EXPECT_NE(ScreenRow(2).find("Line 44"), std::string::npos) << ScreenRow(2);
}

// ---- the resume file's name ----

TEST(ResumeFileNameTest, FollowsTheProgramsPathToItsFirstDot) {
  const struct {
    const char* program;
    const char* name;
  } cases[] = {
      {"C:\\VIEW\\VEXLO1.EXE", "C:\\VIEW\\VEXLO1.!!!"},
      {"C:\\VIEW\\VEXLO2.EXE", "C:\\VIEW\\VEXLO2.!!!"},
      {"C:\\NEW.DIR\\VEXLO1.EXE", "C:\\NEW.!!!"},
      {"C:\\VEXLO1", "!!!"},
      {"", "!!!"},
  };
  for (const auto& c : cases) {
    ModelProgram program;
    program.path = c.program;
    StartMachine(ModelConfig(), program);
    EXPECT_EQ(Text(ResumeFileName()), c.name) << c.program;
  }
}

// ---- the write ----

TEST_F(HistoryTest, SaveWritesTheRecord) {
  At(3);
  PushPosition();
  At(9);
  PushPosition();
  At(21, 6);
  SetBookmark();
  At(33, 2);
  SaveResumeFile(1);
  std::string expected = Record(1, 10, {{33, 32, 2}, {9, 8, 0}, {3, 2, 0}}, {21, 20, 6}, DescByte(DescSchemeNumber));
  EXPECT_EQ(Get(ResumePath), expected);
  SaveResumeFile(0);
  EXPECT_EQ(Get(ResumePath)[0], 0);
}

TEST_F(HistoryTest, SaveReplacesOnlyAFileOfOneRecord) {
  const struct {
    int size;  // -1: no file
    bool replaced;
  } cases[] = {{-1, true}, {0, false}, {30, false}, {68, false}, {69, true},
               {100, true}, {137, true}, {138, false}, {500, false}};
  for (const auto& c : cases) {
    Start();
    std::string old(c.size < 0 ? 0 : c.size, 'x');
    if (c.size >= 0) Put(ResumePath, old);
    At(17);
    SaveResumeFile(0);
    ASSERT_EQ(Exists(ResumePath), true) << c.size;
    std::string now = Get(ResumePath);
    if (c.replaced) {
      EXPECT_EQ(now.size(), 69u) << c.size;
      EXPECT_EQ((uint8_t)now[2], 17) << c.size;
    } else {
      EXPECT_EQ(now, old) << c.size;
      EXPECT_EQ(HistoryCount, 0) << "a refused save pushes nothing: " << c.size;
    }
  }
}

TEST_F(HistoryTest, SaveGivesUpQuietlyWhenTheFileCannotBeMade) {
  std::filesystem::create_directories(Host(ResumePath));
  At(17);
  SaveResumeFile(0);
  EXPECT_TRUE(std::filesystem::is_directory(Host(ResumePath)));
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(HistoryTest, AFailedWriteLeavesNoFileThatWouldBlockTheNextSave) {
  // A full disk with no resume file yet, and a write fault over an old one.
  for (bool fullDisk : {true, false}) {
    Start();
    if (fullDisk) {
      ModelSetFreeSpace('C', 0);
    } else {
      Put(ResumePath, Record(0, 10, {{5, 4, 0}}, {0, 0, 0}, 16));
      ModelFailWrites(29);
    }
    At(17);
    SaveResumeFile(0);
    EXPECT_FALSE(Exists(ResumePath)) << fullDisk;
    ModelSetFreeSpace('C', 1 << 20);
    ModelFailWrites(0);
    At(18);
    SaveResumeFile(0);
    ASSERT_TRUE(Exists(ResumePath)) << fullDisk;
    EXPECT_EQ((uint8_t)Get(ResumePath)[2], 18) << fullDisk;
  }
}

// ---- the read and the question ----

struct ResumeTest : HistoryTest {
  void PutExitRecord(uint8_t endedInMenu = 0) {
    Put(ResumePath, Record(endedInMenu, 10, {{40, 39, 5}, {8, 7, 0}}, {25, 24, 3}, 12));
  }
};

TEST_F(ResumeTest, NoFileNoQuestion) {
  PushKeys({'Y'});
  EXPECT_FALSE(ReadResumeFile());
  EXPECT_FALSE(ResumeLoaded);
  EXPECT_EQ(ModelKeysLeft(), 1u);
  EXPECT_EQ(CurLine, 1);
}

TEST_F(ResumeTest, TheQuestionStandsCentredInTheMiddleRow) {
  for (uint8_t rows : {(uint8_t)25, (uint8_t)50}) {
    Start(Machine(ModelAdapter::Vga, false, rows));
    PutExitRecord();
    PushKeys({'N'});
    ReadResumeFile();
    std::string text = "Continue where you left off last time? (Y/N)";
    int row = rows / 2, column = 1 + (80 - (int)text.size()) / 2;
    EXPECT_EQ(ScreenText(column, row, (int)text.size()), text) << (int)rows;
    EXPECT_EQ(ScreenAttrs(column, row, (int)text.size()), std::vector<uint8_t>(text.size(), 0x0E));
  }
}

TEST_F(ResumeTest, TheAnswerKeys) {
  const struct {
    std::vector<uint16_t> keys;
    bool resume;
  } cases[] = {
      {{'Y'}, true},
      {{'y'}, true},
      {{'N'}, false},
      {{'n'}, false},
      {{KeyWordEsc}, false},
      {{KeyWordEnter, 'Y'}, true},       // Enter is no answer
      {{KeyWordEnter, KeyWordEsc}, false},
      {{'Q', ' ', 'N'}, false},
      {{KeyWordF1, 'Y'}, true},          // 00h and 3Bh (";") are no answers
      {{KeyWordOf(ScanShiftF6)}, true},  // Shift+F6: 00h, then its scan code 59h, "Y"
  };
  for (const auto& c : cases) {
    Start();
    PutExitRecord();
    for (uint16_t k : c.keys) ModelPushKey(k);
    bool resume = ReadResumeFile();
    EXPECT_EQ(resume, c.resume) << c.keys[0];
    EXPECT_EQ(ModelKeysLeft(), 0u) << c.keys[0];
    EXPECT_TRUE(ResumeLoaded);
    EXPECT_EQ(HistoryCount, 10);
    EXPECT_EQ(Bookmark.Line, 25);
    EXPECT_EQ(DescByte(DescSchemeNumber), 12);
    if (c.resume) {
      EXPECT_EQ(CurLine, 40);
      EXPECT_EQ(ScrollTop, 39);
      EXPECT_EQ(HScroll, 5);
    } else {
      EXPECT_EQ(CurLine, 1);
      EXPECT_EQ(HScroll, 0);
    }
  }
}

TEST_F(ResumeTest, AfterAQuitFromTheMenuThereIsNoQuestion) {
  PutExitRecord(1);
  PushKeys({'Y'});
  EXPECT_FALSE(ReadResumeFile());
  EXPECT_TRUE(ResumeLoaded);
  EXPECT_EQ(ModelKeysLeft(), 1u);
  EXPECT_EQ(ScreenRow(12), std::string(80, ' '));
  EXPECT_EQ(CurLine, 1);
  EXPECT_EQ(Bookmark.Line, 25);
  EXPECT_EQ(HistoryCount, 10);
}

TEST_F(ResumeTest, FilesOfOtherSizes) {
  std::string one = Record(0, 10, {{40, 39, 5}}, {25, 24, 3}, 12);
  const struct {
    std::string bytes;
    bool loaded;
  } cases[] = {
      {"", false},
      {one.substr(0, 68), false},
      {one + one, true},
      {one + "tail", true},
  };
  for (const auto& c : cases) {
    Start();
    Put(ResumePath, c.bytes);
    PushKeys({'Y'});
    bool resume = ReadResumeFile();
    EXPECT_EQ(ResumeLoaded, c.loaded) << c.bytes.size();
    EXPECT_EQ(resume, c.loaded) << c.bytes.size();
    EXPECT_EQ(ModelKeysLeft(), c.loaded ? 0u : 1u) << c.bytes.size();
    EXPECT_EQ(CurLine, c.loaded ? 40 : 1) << c.bytes.size();
    EXPECT_EQ(Get(ResumePath), c.bytes) << "the read leaves the file as it was";
    EXPECT_EQ(ModelOpenHandles(), 0u);
  }
}

TEST_F(ResumeTest, ACountAboveTenIsTakenAsTen) {
  Put(ResumePath, Record(0, 200, {{40, 39, 5}, {8, 7, 0}}, {0, 0, 0}, 16));
  PushKeys({'Y'});
  EXPECT_TRUE(ReadResumeFile());
  EXPECT_EQ(HistoryCount, 10);
  EXPECT_EQ(CurLine, 40);
}

TEST_F(ResumeTest, PlacesOutsideTheTextLeaveTheViewAtTheStart) {
  Put(ResumePath, Record(0, 10, {{61, 60, 0}, {0, 0, 0}}, {65535, 3, 3}, 16));
  PushKeys({'Y'});
  EXPECT_TRUE(ReadResumeFile());
  EXPECT_EQ(CurLine, 1);
  EXPECT_EQ(ScrollTop, 0);
  Bookmark.Line = 65535;
  GoToBookmark();
  EXPECT_EQ(CurLine, 1);
}

TEST_F(ResumeTest, ASchemeAbove18ActsAs18) {
  Put(ResumePath, Record(1, 10, {}, {0, 0, 0}, 200));
  ReadResumeFile();
  EXPECT_EQ(DescByte(DescSchemeNumber), 200);
  EXPECT_EQ(NormalAttr, 0xF0);
}

}  // namespace
