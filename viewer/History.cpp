// History: the go-back ring, the bookmark and the resume file.
//
// The resume file lies beside the program and is named after the
// program's own path up to its first "."; it holds one ResumeRecord. Its
// read at start-up and its write at the end stop quietly on every failure.
#include "viewer/History.h"

#include "runtime/files.h"
#include "runtime/params.h"
#include "runtime/screen.h"
#include "toolkit/KeyInput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/MainLoop.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

Position History[HistorySize];
uint8_t HistoryCount;
Position Bookmark;
bool ResumeLoaded;
bool IOFailed;

namespace {

// The resume file, bound anew by each of its two users.
FileRec ResumeFile;

enum : uint8_t { MaxHScroll = 193, QuestionAttr = 0x0E };

// The view shows Place when its line lies in the text. The line above and
// the sideways scroll are derived from the line and kept in their ranges,
// so a place from a foreign or damaged file cannot take the view outside
// the text.
void MoveToPosition(const Position& place) {
  if (place.Line < 1 || place.Line > TotalLines) return;
  CurLine = place.Line;
  ScrollTop = (uint16_t)(place.Line - 1);
  uint8_t shift = (uint8_t)place.HShift;
  HScroll = shift > MaxHScroll ? (uint8_t)MaxHScroll : shift;
}

bool OpenResumeFile(bool create) {
  String<255> name = ResumeFileName();
  Assign(ResumeFile, name);
  if (create)
    Rewrite(ResumeFile, ResumeRecordSize);
  else
    Reset(ResumeFile, ResumeRecordSize);
  NoteIOError();
  return !IOFailed;
}

}  // namespace

void GetPosition(Position& position) {
  position.Line = CurLine;
  position.Top = ScrollTop;
  position.HShift = HScroll;
}

void PushPosition() {
  if (HistoryCount > 0 && CurLine == History[0].Line) return;
  if (HistoryCount < HistorySize) HistoryCount++;
  for (uint8_t k = (uint8_t)(HistoryCount - 1); k >= 1; k--) History[k] = History[k - 1];
  GetPosition(History[0]);
}

void GoBack() {
  Position saved = History[0];
  if (History[HistoryCount - 1].Line != CurLine) {
    if (HistoryCount < HistorySize) HistoryCount++;
    GetPosition(History[HistoryCount - 1]);
  }
  for (uint8_t k = 1; k < HistoryCount; k++) History[k - 1] = History[k];
  History[HistoryCount - 1] = saved;
  MoveToPosition(saved);
}

void StopAutoScroll() { AutoScrolling = false; }

void NoteIOError() { IOFailed = IOResult() != 0; }

String<255> ResumeFileName() {
  // The program's path up to and including its first ".", then "!!!"
  // (DOS takes no "|" in a file name); "!!!" alone when it has no ".".
  String<127> path = ParamStr(0);
  String<255> name;
  name.Clear();
  for (uint8_t i = 1; i <= path.Length(); i++)
    if (path.At(i) == '.') {
      name.Assign(path);
      name.Truncate(i);
      break;
    }
  name.Append("!!!"_s);
  return name;
}

void SaveResumeFile(uint8_t endedInMenu) {
  // A file that is not exactly one record long was put there by someone
  // else (an empty one switches the feature off): it is left alone.
  if (OpenResumeFile(false)) {
    bool oneRecord = FileSize(ResumeFile) == 1;
    Close(ResumeFile);
    NoteIOError();
    if (!oneRecord) return;
  }
  if (!OpenResumeFile(true)) return;
  PushPosition();
  ResumeRecord record;
  record.EndedInMenu = endedInMenu;
  record.Count = HistorySize;
  for (uint8_t k = 0; k < HistorySize; k++) record.History[k] = History[k];
  record.Bookmark = Bookmark;
  record.Scheme = SchemeNumber();
  WriteRecord(ResumeFile, &record);
  NoteIOError();
  bool failed = IOFailed;
  Close(ResumeFile);
  NoteIOError();
  // A record that did not reach the disk (a full disk) leaves no file
  // behind, so the next run can write one; an empty file would block the
  // feature for good.
  if (failed || IOFailed) {
    Erase(ResumeFile);
    NoteIOError();
  }
}

bool ReadResumeFile() {
  if (!OpenResumeFile(false)) return false;
  ResumeRecord record;
  ReadRecord(ResumeFile, &record);
  NoteIOError();
  ResumeLoaded = !IOFailed;
  bool resume = false;
  if (ResumeLoaded) {
    HistoryCount = record.Count > HistorySize ? (uint8_t)HistorySize : record.Count;
    for (uint8_t k = 0; k < HistorySize; k++) History[k] = record.History[k];
    SetSchemeNumber(record.Scheme);
    Bookmark = record.Bookmark;
    ChooseColourScheme();
    if (record.EndedInMenu == 0) {
      WriteCentred(1, 80, (uint8_t)(ScreenRows / 2), QuestionAttr,
                   "Continue where you left off last time? (Y/N)"_s);
      do LastChoice = Upcase(ReadKey());
      while (LastChoice != KeyEsc && LastChoice != 'N' && LastChoice != 'Y');
      resume = LastChoice == 'Y';
    }
    if (resume && HistoryCount > 0) GoBack();
  }
  Close(ResumeFile);
  NoteIOError();
  return resume;
}

void SetBookmark() { GetPosition(Bookmark); }

void GoToBookmark() {
  if (Bookmark.Line < 1 || Bookmark.Line > TotalLines) return;
  StopAutoScroll();
  if (CurLine != History[0].Line) PushPosition();
  MoveToPosition(Bookmark);
  DrawPage();
}

void GoBackKey() {
  if (HistoryCount == 0) return;
  StopAutoScroll();
  GoBack();
  DrawPage();
}
