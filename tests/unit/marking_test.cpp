// Marking and the output range: the block that follows the view from its
// anchor, its three states, and the range question with its answers.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/output_fixture.h"
#include "viewer/Bars.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"

namespace {

// A volume of 200 lines with sections at 6, 40, 100 and 120.
std::string SectionedSource() {
  std::string s;
  for (int i = 1; i <= 200; i++) {
    if (i == 6 || i == 40 || i == 100 || i == 120) s += "@section S" + std::to_string(i) + "\n";
    s += "Line " + std::to_string(i) + "\n";
  }
  return s;
}

void View(uint16_t curLine) {
  CurLine = curLine;
  ScrollTop = (uint16_t)(curLine - 1);
}

// The bottom row while the next key is read.
std::string QuestionRow;
void SnapshotKeyRead(Regs& r) {
  if (Hi(r.ax) == 0x00) QuestionRow = ScreenRow(ScreenRows);
  ModelKeyboardService(r);
}

}  // namespace

TEST(ToggleMark, StartsAtTheLastVisibleLineAndFollowsTheView) {
  StartViewerOn(LinesSource(200));
  View(10);
  ToggleMark();
  EXPECT_TRUE(MarkExists);
  EXPECT_TRUE(Marking);
  EXPECT_EQ(MarkAnchor, 32);
  EXPECT_EQ(MarkFirst, 32);
  EXPECT_EQ(MarkLast, 32);
  // The page shows the block.
  EXPECT_EQ(ModelAttr(1, 24), TestMark);
  EXPECT_NE(ModelAttr(1, 23), TestMark);
  // Down moves extend it downwards; moving back above the anchor makes the
  // anchor its last line.
  View(30);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkFirst, 32);
  EXPECT_EQ(MarkLast, 52);
  View(6);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkFirst, 28);
  EXPECT_EQ(MarkLast, 32);
  // Back to the start: only the anchor.
  View(10);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkFirst, 32);
  EXPECT_EQ(MarkLast, 32);
}

TEST(ToggleMark, FourUpsMarkTheFourLinesAboveTheOldLastLine) {
  StartViewerOn(LinesSource(200));
  View(50);
  ToggleMark();
  for (int i = 0; i < 4; i++) {
    View((uint16_t)(CurLine - 1));
    ExtendMarkedBlock();
  }
  EXPECT_EQ(MarkFirst, 68);
  EXPECT_EQ(MarkLast, 72);
}

TEST(ToggleMark, OnTheLastPageTheAnchorIsTheLastLine) {
  StartViewerOn(LinesSource(30));
  View(20);
  ToggleMark();
  EXPECT_EQ(MarkAnchor, 30);
  View(1);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkFirst, 23);
  EXPECT_EQ(MarkLast, 30);
}

TEST(ToggleMark, SecondPressRemovesTheBlock) {
  StartViewerOn(LinesSource(100));
  ToggleMark();
  ToggleMark();
  EXPECT_FALSE(MarkExists);
  for (int row = 2; row <= 24; row++) EXPECT_NE(ModelAttr(1, row), TestMark) << row;
  // Without a block, moves change nothing.
  View(40);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkLast, 23);
}

TEST(AskOutputRange, AnswersGiveTheirRanges) {
  struct Case {
    uint16_t curLine;
    bool block;
    uint16_t key;
    int dialog;
    int first, last;
    bool marked;
  } cases[] = {
      {50, false, 'w', 0, 1, 200, false},
      {50, false, 'S', 0, 40, 99, false},
      {119, false, 's', 0, 100, 119, false},
      {1, false, 'S', 0, 6, 39, false},
      {150, false, 'S', 0, 120, 200, false},
      {50, false, 'C', 0, 50, 72, false},
      {190, false, 'c', 0, 190, 200, false},
      {50, false, KeyWordEnter, 0, 40, 99, false},  // default S without a block
      {50, true, KeyWordEnter, 0, 30, 72, true},    // default M with one
      {50, true, 'M', 0, 30, 72, true},
      {50, true, 'W', 0, 1, 200, false},
      {50, false, KeyWordEsc, 27, 7, 8, false},  // the old range stays
  };
  for (const Case& c : cases) {
    StartViewerOn(SectionedSource());
    RangeFirst = 7;
    RangeLast = 8;
    if (c.block) {
      View(8);
      ToggleMark();
    }
    View(c.curLine);
    ExtendMarkedBlock();
    PushKeys({'x', KeyWordDown, c.key});
    AskOutputRange();
    EXPECT_EQ(DialogResult, c.dialog) << c.key;
    EXPECT_EQ(RangeFirst, c.first) << c.key << " at " << c.curLine;
    EXPECT_EQ(RangeLast, c.last) << c.key << " at " << c.curLine;
    EXPECT_EQ(OutputMarked, c.marked) << c.key;
    EXPECT_FALSE(Marking);
    EXPECT_EQ(ModelKeysLeft(), 0u);
    EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
  }
}

TEST(AskOutputRange, ShowsTheQuestionWithItsDefaultLetter) {
  StartViewerOn(SectionedSource());
  ModelSetService(0x16, SnapshotKeyRead);
  PushKeys({KeyWordEsc});
  AskOutputRange();
  std::string question = " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S ";
  EXPECT_EQ(QuestionRow, question + std::string(80 - question.size(), ' '));
  ToggleMark();
  PushKeys({KeyWordEsc});
  AskOutputRange();
  EXPECT_EQ(QuestionRow.substr(0, question.size()), question.substr(0, question.size() - 2) + "M ");
}

TEST(AskOutputRange, SectionWithoutSectionsIsTheWholeText) {
  StartViewerOn(LinesSource(120));
  View(60);
  PushKeys({KeyWordEnter});
  AskOutputRange();
  EXPECT_EQ(DialogResult, 0);
  EXPECT_EQ(RangeFirst, 1);
  EXPECT_EQ(RangeLast, 120);
}

TEST(AskOutputRange, MarkedWithoutABlockSaysSoAndCancels) {
  StartViewerOn(SectionedSource());
  ModelSetService(0x16, SnapshotKeyRead);
  RangeFirst = 3;
  RangeLast = 4;
  OutputMarked = true;
  PushKeys({'M', KeyWordDown});  // any key ends the message, an arrow too
  AskOutputRange();
  EXPECT_EQ(DialogResult, 27);
  EXPECT_EQ(RangeFirst, 3);
  EXPECT_EQ(RangeLast, 4);
  EXPECT_FALSE(OutputMarked);
  std::string message = "  No text has been marked.  Press \"B\" to mark a block.  Press any key.  ";
  EXPECT_EQ(QuestionRow.substr(0, message.size()), message);
  EXPECT_EQ(ModelKeysLeft(), 0u);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(MarkStates, RangeQuestionFreezesTheBlockUntilBRemovesIt) {
  StartViewerOn(LinesSource(300));
  ToggleMark();  // following
  View(21);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkLast, 43);
  PushKeys({KeyWordEsc});
  AskOutputRange();  // frozen, whatever the answer
  EXPECT_TRUE(MarkExists);
  EXPECT_FALSE(Marking);
  View(42);
  ExtendMarkedBlock();
  EXPECT_EQ(MarkFirst, 23);
  EXPECT_EQ(MarkLast, 43);
  // A frozen block stays usable as the answer M.
  PushKeys({'m'});
  AskOutputRange();
  EXPECT_EQ(RangeFirst, 23);
  EXPECT_EQ(RangeLast, 43);
  // B removes it; B again starts a following block at the view.
  ToggleMark();
  EXPECT_FALSE(MarkExists);
  ToggleMark();
  EXPECT_TRUE(Marking);
  EXPECT_EQ(MarkFirst, 64);
  EXPECT_EQ(MarkLast, 64);
}

TEST(MarkStates, TheBlockFollowsTheKeysOfTheMainLoop) {
  StartViewerOn(LinesSource(300));
  // B, PgDn: the block reaches the new page's last line. T answered with
  // Esc freezes it; the next PgDn leaves it where it was.
  PushKeys({'b', KeyWordPageDown, 't', KeyWordEsc, KeyWordPageDown, 'q'});
  MainKeyLoop();
  EXPECT_EQ(MarkFirst, 23);
  EXPECT_EQ(MarkLast, 45);
  EXPECT_FALSE(Marking);
  EXPECT_EQ(CurLine, 45);
  // A new block; a jump to the bookmark does not extend it, the next Down
  // does.
  Bookmark.Line = 200;
  Bookmark.Top = 199;
  Bookmark.HShift = 0;
  PushKeys({'b', 'b', KeyWordPageDown, KeyWordOf(ScanS, 0x13) /* Ctrl+S */, 'q'});
  MainKeyLoop();
  EXPECT_EQ(CurLine, 200);
  EXPECT_EQ(MarkFirst, 67);
  EXPECT_EQ(MarkLast, 89);
  PushKeys({KeyWordDown, 'q'});
  MainKeyLoop();
  EXPECT_EQ(MarkFirst, 67);
  EXPECT_EQ(MarkLast, 223);
  // The marked lines on the page are drawn in the mark attribute.
  EXPECT_EQ(ModelAttr(1, 2), TestMark);
  EXPECT_EQ(ModelAttr(1, 24), TestMark);
}
