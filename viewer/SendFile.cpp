// Send to file: the range and name questions, the existing-file question,
// and the writing of the range line by line with an Esc test after each.
#include "viewer/SendFile.h"

#include "machine/machine.h"
#include "runtime/dos.h"
#include "runtime/screen.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

String<80> SendFileName;
char AppendDefault = 'A';
TextFile SendOutput;

namespace {


void ReportCannotCreate() {
  String<80> message;
  message.Assign("Cannot create "_s);
  message.Append(SendFileName);
  ShowMessageAndWait(message);
  DrawBars();
}

// The open file is a character device (CON, PRN, NUL ...), not a file on
// a disk: DOS's device information (IOCTL 4400h) has bit 7 set.
bool IsDevice(FileRec& f) {
  Regs r = NewRegs();
  r.ax = 0x4400;
  r.bx = f.handle;
  return DosCall(r) == 0 && (r.dx & 0x80) != 0;
}

// The existing-file question: 'A', 'O', or Esc.
uint8_t AskAppendOrOverwrite() {
  DrawBars();
  String<2> shown;
  shown.Clear();
  shown.Append(AppendDefault);
  shown.Append(' ');
  uint8_t key = AskLetter(MessageAttr, " File already exists, <A>ppend or <O>verwrite ? (or Esc) "_s, shown, "\r\x1B" "AO");
  CursorOff();
  DrawBars();
  if (key == KeyEnter) return (uint8_t)AppendDefault;
  if (key != KeyEsc) AppendDefault = (char)key;
  return key;
}

// The character as the file takes it; -1 for none.
int16_t SentChar(uint8_t c) {
  if (c == BoldOn || c == ItalicOn || c == UnderlineOn) c = '<';
  else if (c == BoldOff || c == ItalicOff || c == UnderlineOff) c = '>';
  else if (c == FormFeed) c = ' ';
  return c == DescByte(DescPageBreakChar) ? -1 : c;
}

void ReportWriteError() {
  ShowMessageAndWait("File write error"_s);
  Close(SendOutput);
  NoteIOError();
  DrawBars();
}

}  // namespace

void SendToFile() {
  StopAutoScroll();
  AskOutputRange();
  if (DialogResult == DialogCancelled) return;
  SendFileName.Assign(AskLine("Filename to send to: "_s, SendFileName));
  if (DialogResult == DialogCancelled) {
    DrawBars();
    return;
  }
  // An empty name names no file; it is not handed to DOS at all (text
  // file services of this kind take it for the standard output, which
  // would write the text over the screen).
  if (SendFileName.Length() == 0) {
    ReportCannotCreate();
    return;
  }
  Assign(SendOutput, SendFileName);
  Reset(SendOutput);
  NoteIOError();
  uint8_t answer = 'O';
  if (!IOFailed) {
    // A device name opens the device; it is no file to send to.
    bool device = IsDevice(SendOutput.file);
    Close(SendOutput);
    NoteIOError();
    if (device) {
      ReportCannotCreate();
      return;
    }
    answer = AskAppendOrOverwrite();
    if (answer == KeyEsc) return;
  }
  if (answer == 'A')
    Append(SendOutput);
  else
    Rewrite(SendOutput);
  NoteIOError();
  if (IOFailed) {
    ReportCannotCreate();
    return;
  }
  if (IsDevice(SendOutput.file)) {
    Close(SendOutput);
    NoteIOError();
    ReportCannotCreate();
    return;
  }

  String<255> progress;
  progress.Assign(" . . . sending text to "_s);
  progress.Append(UpcaseString(SendFileName));
  progress.Append(' ');
  WriteAt(1, ScreenRows, MessageAttr, progress);

  for (uint8_t i = 0; i < 2; i++) {
    WriteLine(SendOutput);
    NoteIOError();
    if (IOFailed) {
      ReportWriteError();
      return;
    }
  }
  for (uint16_t line = RangeFirst; line <= RangeLast; line++) {
    FetchLine(line, LineBuf, true);
    if (!IsRunLine && IsScreenOnlyText(LineBuf.text, LineBuf.Length())) continue;
    String<255> text;
    text.Assign(MarginBlanks);
    text.Append(LineBuf);
    LineBuf.Assign(text);
    IOFailed = false;
    for (uint16_t i = 1; i <= LineBuf.Length(); i++) {
      int16_t c = SentChar((uint8_t)LineBuf.At(i));
      if (c < 0) continue;
      WriteChar(SendOutput, (char)c);
      NoteIOError();
      if (IOFailed) break;
    }
    bool failed = IOFailed;
    WriteLine(SendOutput);
    NoteIOError();
    failed = failed || IOFailed;
    if (KeyPressed()) {
      uint8_t key = GetKey();
      if (key == KeyEsc && !ExtendedKey) {
        // A file of this send goes again; an appended one keeps its
        // earlier content and the lines written so far.
        Close(SendOutput);
        NoteIOError();
        if (answer != 'A') {
          Erase(SendOutput);
          NoteIOError();
        }
        DrawBars();
        DrawPage();
        return;
      }
    }
    if (failed) {
      ReportWriteError();
      return;
    }
  }
  // The close writes what the buffer still holds; a disk that is full by
  // then has cut the file short, which is no success either.
  Close(SendOutput);
  NoteIOError();
  if (IOFailed) ShowMessageAndWait("File write error"_s);
  ClearRunFlags();
  DrawBars();
}
