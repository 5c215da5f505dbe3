// InfoHelp: the info box and the help screen.
//
// HELP.DAT is plain text, read line by line on every call; each line takes
// a row of its own from column 2, and a longer one runs on over the frame
// into the next row. The screen shows ScreenRows - 4 lines at most.
#include "viewer/InfoHelp.h"

#include "runtime/dos.h"
#include "runtime/files.h"
#include "runtime/params.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Descriptor.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

String<80> HelpFilePath;
bool HelpFileFound;

namespace {

TextFile HelpFile;

enum : uint8_t { HighlightFore = 14 };

void ReportHelpMissing() { ShowMessageAndWait("The help file HELP.DAT cannot be found"_s); }

}  // namespace

void LocateHelpFile() {
  String<255> dirs;
  dirs.Assign(".;"_s);
  dirs.Append(GetEnv("path"_s));
  String<127> found = FileSearch("HELP.DAT"_s, dirs);
  HelpFilePath.Assign(found);
  HelpFileFound = HelpFilePath.Length() > 0;
  if (HelpFileFound) HelpFilePath.Assign(FullPath(HelpFilePath));
}

void GetPopupColours(int16_t& fore, int16_t& back) {
  bool colour = IsColourDisplay();
  fore = colour ? 15 : 7;
  back = colour ? 1 : 0;
}

void ShowInfo() {
  int16_t fore, back;
  StopAutoScroll();
  GetPopupColours(fore, back);
  OpenWindow(8, 6, 72, 20, fore, back, SingleFrame);
  uint8_t count = DescByte(DescInfoLineCount);
  for (uint16_t k = 1; k <= count; k++) {
    String<InfoLineLength> line;
    FetchDescString(InfoLineAt(k), line, InfoLineLength);
    CentreInColours(10, 70, (uint8_t)(k + 7), (uint8_t)fore, (uint8_t)back, line);
  }
  GetKey();
  CloseWindow();
  SetNormalTextAttr();
}

void ShowHelp() {
  StopAutoScroll();
  if (!HelpFileFound) {
    ReportHelpMissing();
    return;
  }
  int16_t fore, back;
  GetPopupColours(fore, back);
  Assign(HelpFile, HelpFilePath);
  Reset(HelpFile);
  if (IOResult() != 0) {
    ReportHelpMissing();
    return;
  }
  uint8_t highlight = MakeAttr(HighlightFore, (uint8_t)back);
  uint8_t plain = MakeAttr((uint8_t)fore, (uint8_t)back);
  FillRectChar(1, 1, 80, ScreenRows, (uint8_t)fore, (uint8_t)back, ' ');
  DrawFrame(1, 1, 80, ScreenRows, fore, back, SingleFrame);
  WriteCentred(1, 80, 1, highlight, " Help "_s);
  uint8_t HelpLineCount = 0;
  while (HelpLineCount <= ScreenRows - 5 && !Eof(HelpFile)) {
    uint16_t HelpColumn = 2;
    ReadLine(HelpFile, LineBuf);
    if (IOResult() != 0) break;
    HelpLineCount++;
    uint8_t row = (uint8_t)(HelpLineCount + 2);
    uint8_t p = 0;
    for (uint16_t i = 1; i <= LineBuf.Length() && p == 0; i++)
      if (LineBuf.At((uint8_t)i) == ':') p = (uint8_t)i;
    if (p > 0) {
      String<255> head;
      head.Assign(LineBuf);
      head.Truncate(p);
      WriteAt(2, row, highlight, head);
      LineBuf.Delete(1, p);
      HelpColumn = (uint16_t)(2 + p);
    }
    // The rest follows the highlighted part, on a later row when that
    // part ran over the row's end.
    WriteAt((uint8_t)((HelpColumn - 1) % 80 + 1), (uint8_t)(row + (HelpColumn - 1) / 80), plain, LineBuf);
  }
  Close(HelpFile);
  IOResult();
  WriteCentred(1, 80, ScreenRows, highlight, " Press any key "_s);
  GetKey();
  DrawBars();
  DrawPage();
}
