// Program links and the execute menu.
#include "viewer/ProgramLinks.h"

#include "launcher/Launcher.h"
#include "runtime/screen.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerState.h"

uint8_t LinkNoPause;
uint8_t LinkNoSwap;

namespace {

const uint8_t MaxParams = 80;

uint8_t LinkCount;
uint16_t LinkCursor;

// The character at Pos, NUL past the end, so that every scan stops there.
char CharAt(const String<255>& s, uint16_t pos) { return pos >= 1 && pos <= s.Length() ? s.At((uint8_t)pos) : '\0'; }

uint16_t LastPageLine() { return (uint16_t)(ScrollTop + ScreenRows - 2); }

// One line on, wrapping within the page.
void StepLinkCursor(bool down) {
  if (down)
    LinkCursor = LinkCursor == LastPageLine() ? CurLine : (uint16_t)(LinkCursor + 1);
  else
    LinkCursor = LinkCursor == CurLine ? LastPageLine() : (uint16_t)(LinkCursor - 1);
}

// Moves the bar to the next link line of the page in the given direction.
void SelectNextLink(bool down) {
  if (LinkCursor > ScrollTop) DrawLine(LinkCursor, (uint8_t)(LinkCursor - ScrollTop + 1));
  do StepLinkCursor(down);
  while (!IsLinkLine(LinkCursor));
  uint8_t bar = IsColourDisplay() ? 0x30 : 0x70;
  uint8_t row = (uint8_t)(LinkCursor - ScrollTop + 1);
  for (uint8_t column = 1; column <= 80; column++) {
    String<1> cell;
    cell.Clear();
    cell.Append(ReadScreenChar(column, row));
    WriteAt(column, row, bar, cell);
  }
}

void CentreCut(uint8_t row, StrArg text) {
  String<80> line;
  line.Assign(text);
  CentreInColours(1, 80, row, 14, 0, line);
}

}  // namespace

bool IsLinkLine(uint16_t lineNo) {
  if (lineNo > TotalLines) return false;
  String<255> text;
  FetchLine(lineNo, text, true);
  return !IsRunLine && IsLinkText(text.text, text.Length());
}

void ParseLink(String<255>& linkText, String<80>& params) {
  LinkNoPause = 0;
  LinkNoSwap = 0;
  params.Clear();
  uint16_t i = 3;
  for (int field = 0; field < 2; field++) {
    while (CharAt(linkText, i) == ' ') i++;
    if (CharAt(linkText, i) == '-') {
      i++;
      uint8_t c = Upcase(CharAt(linkText, i));
      if (c == 'P') LinkNoPause = 1;
      if (c == 'S') LinkNoSwap = 1;
      i++;
    }
  }
  while (i <= linkText.Length() && CharAt(linkText, i) != ':') i++;
  i++;
  uint16_t j = (uint16_t)(i + 1);
  while (j <= linkText.Length() && CharAt(linkText, j) != ']') j++;
  String<255> command;
  command.Clear();
  for (uint16_t k = i; k < j && k <= linkText.Length(); k++) command.Append(CharAt(linkText, k));
  uint8_t blank = 0;
  for (uint16_t k = 1; k <= command.Length() && !blank; k++)
    if (command.At(k) == ' ') blank = (uint8_t)k;
  if (blank) {
    for (uint16_t k = (uint16_t)(blank + 1); k <= command.Length() && params.Length() < MaxParams; k++)
      params.Append(command.At(k));
    while (params.Length() > 0 && params.At(1) == ' ') params.Delete(1, 1);
    command.Truncate((uint8_t)(blank - 1));
  }
  linkText.Assign(UpcaseString(command));
}

void RunProgramLink(String<255>& linkText) {
  uint8_t savedRows = ScreenRows;
  String<80> params;
  ParseLink(linkText, params);
  RestoreScreen();
  WriteText("Executing "_s);
  WriteText(linkText);
  WriteLine();
  ExecuteProgram(linkText, params, LinkNoSwap);
  // The child may have left another mode or number of rows.
  ScreenRetakeMode();
  if (ExecResult == ExecOk) {
    CursorOff();
    if (!LinkNoPause) {
      WriteCentred(1, 80, WindowBottom, 0x0E, "Press any key to return to text viewer"_s);
      GetKey();
    }
    InitScreen();
    DrawBars();
  } else {
    InitScreen();
    FillRectChar(1, 1, 80, ScreenRows, 7, 0, ' ');
    String<255> text;
    if (ExecResult == ExecNotFound) {
      text.Assign(linkText);
      text.Append(" not found.  Press any key."_s);
      CentreCut(10, text);
    } else if (ExecResult == ExecNoMemory) {
      CentreCut(10, "Not enough memory to run program."_s);
      CentreCut(11, "Consider increasing the availability of"_s);
      CentreCut(12, "either EMS memory or disk space on current drive."_s);
      CentreCut(13, "Press any key."_s);
    } else {
      text.Assign("Cannot execute "_s);
      text.Append(linkText);
      text.Append("   Press any key."_s);
      CentreCut(10, text);
    }
    GetKey();
  }
  if (ScreenRows < savedRows && (savedRows == 43 || savedRows == 50)) {
    TextMode((uint16_t)(Lo(LastMode) + Font8x8));
    ScreenRows = WindowBottom;
    InitBrightBackgrounds();
    CursorOff();
    DrawBars();
  }
}

void ExecuteMenu() {
  StopAutoScroll();
  LinkCount = 0;
  for (uint16_t line = CurLine; line <= LastPageLine(); line++)
    if (IsLinkLine(line)) LinkCount++;
  if (LinkCount == 1) {
    LinkCursor = CurLine;
    while (!IsLinkLine(LinkCursor)) LinkCursor++;
  } else if (LinkCount > 1) {
    WriteAt(1, ScreenRows, IsColourDisplay() ? 0x4E : 0x70,
            " Select program to execute with arrow keys, Press Enter or X to execute, or Esc "_s);
    LinkCursor = (uint16_t)(CurLine - 1);
    SelectNextLink(true);
    uint8_t key;
    do {
      key = Upcase(GetKey());
      if (ExtendedKey) {
        if (key == ScanUp || key == ScanLeft) SelectNextLink(false);
        if (key == ScanDown || key == ScanRight) SelectNextLink(true);
      } else if (key == KeyEnter || key == 'X') {
        LinkCount = 1;
      }
    } while (key != KeyEnter && key != KeyEsc && key != 'X');
  }
  if (LinkCount == 1) {
    FetchLine(LinkCursor, LineBuf, true);
    RunProgramLink(LineBuf);
  }
  DrawBars();
  DrawPage();
}
