// Marking and output range: the mark state, the block that follows the
// view, and the range question of printing and sending to a file.
#include "viewer/Marking.h"

#include "runtime/screen.h"
#include "toolkit/FillStrings.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/Sections.h"
#include "viewer/ViewerState.h"

bool MarkExists;
bool Marking;
uint16_t MarkAnchor;
uint16_t MarkFirst;
uint16_t MarkLast;
uint16_t RangeFirst;
uint16_t RangeLast;
bool OutputMarked;

namespace {

// The keys that answer the range question.
const char RangeKeys[] = {KeyEnter, KeyEsc, ScreenRange, MarkedRange, SectionRange, WholeRange, 0};

}  // namespace

void ToggleMark() {
  if (MarkExists) {
    MarkExists = false;
  } else {
    MarkExists = true;
    Marking = true;
    MarkAnchor = LastVisibleLine();
    MarkFirst = MarkAnchor;
    MarkLast = MarkAnchor;
  }
  DrawPage();
}

void ExtendMarkedBlock() {
  if (!MarkExists || !Marking) return;
  uint16_t v = LastVisibleLine();
  if (v > MarkAnchor) {
    MarkFirst = MarkAnchor;
    MarkLast = v;
  } else {
    MarkFirst = v;
    MarkLast = MarkAnchor;
  }
}

void AskOutputRange() {
  Marking = false;
  CurAttr = MessageAttr;
  DialogResult = 0;
  WriteAt(1, ScreenRows, MessageAttr, CharString(' ', 80));
  char fallback = MarkExists ? MarkedRange : SectionRange;
  String<2> answer;
  answer.Clear();
  answer.Append(fallback);
  answer.Append(' ');
  LastChoice = AskLetter(MessageAttr, " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) "_s, answer,
                         RangeKeys);
  if (LastChoice == KeyEsc) {
    DialogResult = DialogCancelled;
  } else {
    DialogResult = 0;
    if (LastChoice == KeyEnter) LastChoice = (uint8_t)fallback;
  }
  CursorOff();
  if (LastChoice == SectionRange && SectionStartCount() == 0) LastChoice = WholeRange;
  if (DialogResult != DialogCancelled) {
    OutputMarked = false;
    switch (LastChoice) {
      case WholeRange:
        RangeFirst = 1;
        RangeLast = TotalLines;
        break;
      case SectionRange:
        RangeFirst = SectionFirstLine();
        RangeLast = SectionLastLine();
        break;
      case ScreenRange: {
        RangeFirst = (uint16_t)(ScrollTop + 1);
        uint16_t last = (uint16_t)(ScrollTop + ScreenRows - 2);
        RangeLast = last < TotalLines ? last : TotalLines;
        break;
      }
      default:  // MarkedRange
        if (MarkExists) {
          RangeFirst = MarkFirst;
          RangeLast = MarkLast;
          OutputMarked = true;
        } else {
          ReportNoMarkedText();
        }
        break;
    }
  }
  SetNormalTextAttr();
  DrawBars();
}

void ReportNoMarkedText() {
  DrawBars();
  ShowMessageAndWait("No text has been marked.  Press \"B\" to mark a block"_s);
  DialogResult = DialogCancelled;
  SetNormalTextAttr();
  DrawBars();
}
