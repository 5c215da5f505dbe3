// Printing: the printer kind, range, page length and pause questions, the
// printer's control codes, and the pages: header, text lines with their
// attribute codes, breaks at form feeds and page-break characters, and the
// filling of the last page.
#include "viewer/Printing.h"

#include "runtime/files.h"
#include "runtime/numconv.h"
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
#include "viewer/Sections.h"
#include "viewer/ViewerState.h"

bool PrinterIsHp;
String<7> PrinterCodes[PrinterCodeCount];
int16_t PageLength;
uint16_t PageNumber;
bool PrintAltChars;
bool ContinueNextPage = true;

namespace {

enum : uint8_t { StatusAttr = 0x1E };

// The codes of both kinds as length-prefixed strings, Epson first.
const uint8_t CodeData[2][PrinterCodeCount][8] = {
    {
        {2, 0x1B, 'E'},
        {2, 0x1B, 'F'},
        {2, 0x1B, '4'},
        {2, 0x1B, '5'},
        {3, 0x1B, '-', 0x01},
        {3, 0x1B, '-', 0x00},
        {2, 0x1B, 'C'},
    },
    {
        {5, 0x1B, '(', 's', '5', 'B'},
        {5, 0x1B, '(', 's', '0', 'B'},
        {5, 0x1B, '(', 's', '1', 'S'},
        {5, 0x1B, '(', 's', '0', 'S'},
        {4, 0x1B, '&', 'd', 'D'},
        {4, 0x1B, '&', 'd', 0x40},
        {0},
    },
};

// The control bytes and the codes they become, in the order tested.
const uint8_t ControlFor[6] = {UnderlineOn, UnderlineOff, ItalicOn, ItalicOff, BoldOn, BoldOff};
const uint8_t CodeFor[6] = {UnderlineOnCode, UnderlineOffCode, ItalicOnCode, ItalicOffCode, BoldOnCode, BoldOffCode};

// Line-drawing characters of code page 437 and their plain forms.
const uint8_t AltFrom[18] = {0xC4, 0xCD, 0xB3, 0xBA, 0xB4, 0xB9, 0xBB, 0xBC, 0xBF,
                             0xC0, 0xC3, 0xC5, 0xC8, 0xC9, 0xCC, 0xCE, 0xD9, 0xDA};
const char AltTo[18 + 1] = "--||++++++++++++++";

// Text lines printed on the current page since its header.
uint16_t LinesOnPage;
bool PauseEachPage;
// The print ends: No at a pause, or the printer stopped taking bytes.
bool PrintStopped;
bool PrinterFailed;

// One write to the printer. A printer that stops taking bytes (out of
// paper, switched off) ends the print at once: each further byte would
// wait for the BIOS time-out and the print would end as if it had worked.
void NotePrinterResult() {
  NoteIOError();
  if (IOFailed) {
    PrinterFailed = true;
    PrintStopped = true;
  }
}

void PrintBytes(StrArg bytes) {
  if (PrintStopped) return;
  PrinterWriteText(bytes);
  NotePrinterResult();
}

void PrintByte(uint8_t b) {
  if (PrintStopped) return;
  PrinterWrite((char)b);
  NotePrinterResult();
}

void PrintLineEnd() {
  if (PrintStopped) return;
  PrinterWriteLine();
  NotePrinterResult();
}

void ReportNotReady() {
  WriteChar(0x07);
  ShowMessageAndWait("Printer not ready"_s);
  DrawBars();
  OutputMarked = false;
}

// The form feed, the pause question and the next header. Leaves
// PrintStopped set when the user ends the print at the pause.
void StartNewPage() {
  PrintByte(FormFeed);
  PageNumber++;
  if (PrintStopped) return;
  if (PauseEachPage) {
    AskYesNo("Continue with next page"_s, ContinueNextPage);
    if (!ContinueNextPage) {
      PrintStopped = true;
      return;
    }
    ShowPrintingStatus();
  }
  PrintPageHeader();
  LinesOnPage = 0;
}

// One character of line LineNo, or a new page.
void PrintChar(uint8_t ch, uint16_t lineNo) {
  for (uint8_t i = 0; i < 6; i++)
    if (ch == ControlFor[i]) {
      PrintCode(PrinterCodes[CodeFor[i]]);
      return;
    }
  if (ch == LineEnd) {
    PrintLineEnd();
    return;
  }
  if (PrintAltChars)
    for (uint8_t i = 0; i < 18; i++)
      if (ch == AltFrom[i]) {
        PrintByte((uint8_t)AltTo[i]);
        return;
      }
  if (ch == DescByte(DescPageBreakChar)) {
    if (LinesOnPage != 0 && lineNo != (uint16_t)(SectionStart(1) - 1)) StartNewPage();
    return;
  }
  if (ch == FormFeed) {
    StartNewPage();
    return;
  }
  PrintByte(ch);
}

// The printer kind question: Enter and E give Epson, H the laser printer.
// False on Esc.
bool AskPrinterKind() {
  uint8_t key = AskLetter(MessageAttr, " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? "_s,
                          "E "_s, "\r\x1B" "EH");
  CursorOff();
  DrawBars();
  if (key == KeyEsc) return false;
  PrinterIsHp = key == 'H';
  return true;
}

// The range and the page length, asked until both are good. False on Esc.
bool AskRangeAndLength() {
  for (;;) {
    AskOutputRange();
    if (DialogResult == DialogCancelled) return false;
    String<255> answer = AskLine("Printing page length: "_s, IntToStr(PageLength));
    if (DialogResult == DialogCancelled) return false;
    answer.Truncate(8);
    int32_t value;
    uint8_t errorPos;
    Val(answer, value, errorPos);
    // A number beyond the 16-bit range is no page length either.
    if (errorPos != 0 || value < -32768 || value > 32767) {
      PageLength = 66;
      continue;
    }
    PageLength = (int16_t)value;
    if (PageLength >= 13 && PageLength <= 199) return true;
  }
}

}  // namespace

bool PrinterReady() {
  // Not busy and selected, with no paper-out and no I/O error.
  return (PrinterStatus() & 0xB8) == 0x90;
}

void SetPrinterCodes() {
  for (uint8_t i = 0; i < PrinterCodeCount; i++) PrinterCodes[i].Assign(CodeData[PrinterIsHp ? 1 : 0][i]);
  PageLength = 66;
}

void PrintPageHeader() {
  if (OutputMarked) {
    PrintLineEnd();
    PrintLineEnd();
    return;
  }
  String<80> number;
  number.Assign(NumStr(PageNumber, 73));
  number.Append('.');
  PrintBytes(number);
  for (uint8_t i = 0; i < 6; i++) PrintLineEnd();
}

void ShowPrintingStatus() { WriteAt(1, ScreenRows, StatusAttr, "  PRINTING (press Esc to cancel)  "_s); }

void PrintCode(StrArg code) { PrintBytes(code); }

void PrintText() {
  StopAutoScroll();
  PauseEachPage = false;
  if (!PrinterReady()) {
    ReportNotReady();
    return;
  }
  if (!AskPrinterKind()) return;
  SetPrinterCodes();
  if (!AskRangeAndLength()) return;
  DrawBars();
  AskYesNo("Pause after each page"_s, PauseEachPage);
  AskYesNo("Use alternative line drawing characters"_s, PrintAltChars);
  ShowPrintingStatus();

  PrintStopped = false;
  PrinterFailed = false;
  String<8> lengthCode;
  lengthCode.Assign(PrinterCodes[PageLengthCode]);
  if (!PrinterIsHp) lengthCode.Append((char)PageLength);
  PrintCode(lengthCode);
  LinesOnPage = 0;
  PageNumber = 1;
  PrintPageHeader();
  for (uint16_t line = RangeFirst; line <= RangeLast && !PrintStopped; line++) {
    if (KeyPressed() && GetKey() == KeyEsc) {
      DrawBars();
      return;
    }
    if (LinesOnPage == (uint16_t)(PageLength - 12)) StartNewPage();
    if (PrintStopped) break;
    FetchLine(line, LineBuf, true);
    bool screenOnly = !IsRunLine && IsScreenOnlyText(LineBuf.text, LineBuf.Length());
    if (screenOnly) continue;
    String<255> text;
    text.Assign(MarginBlanks);
    text.Append(LineBuf);
    LineBuf.Assign(text);
    for (uint16_t i = 1; i <= LineBuf.Length() && !PrintStopped; i++) PrintChar((uint8_t)LineBuf.At(i), line);
    PrintChar(LineEnd, line);
    LinesOnPage++;
  }
  if (PrinterFailed) {
    ReportNotReady();
    return;
  }
  // No at a pause: the bars stay as the question left them.
  if (PrintStopped) return;
  if (!OutputMarked)
    for (uint16_t n = LinesOnPage; n < (uint16_t)(PageLength - 6); n++) PrintLineEnd();
  if (PrinterFailed) {
    ReportNotReady();
    return;
  }
  DrawBars();
  OutputMarked = false;
}
