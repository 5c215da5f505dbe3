// Viewer: start-up, screen set-up and shutdown.
#include "viewer/Viewer.h"

#include "runtime/screen.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/FillStrings.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/InfoHelp.h"
#include "viewer/MainLoop.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/Search.h"
#include "viewer/SectionMenu.h"
#include "viewer/Sections.h"
#include "viewer/SendFile.h"
#include "viewer/ViewerState.h"

uint8_t StartAttr;
uint8_t AdapterKind;
bool IsCgaAdapter;

namespace {

enum : uint8_t { ColourTextMode = 3, MonoTextMode = 7, GreyTextMode = 2 };

}  // namespace

void InitViewer() {}

void RunViewer() {
  StartViewer();
  MainKeyLoop();
  SaveResumeFile(0);
  RestoreScreen();
}

void StartViewer() {
  StartAttr = CurrentTextAttr;
  InitScreen();
  GlobalSearch = true;
  Bookmark.Line = 0;
  AttachVolume(FarDataStart());
  ChooseColourScheme();
  StartAttr = CurrentTextAttr;
  TotalLines = DescWord(DescLineCount);
  SearchLine = 1;
  SearchText.Clear();
  SendFileName.Clear();
  HScroll = 0;
  SetNormalTextAttr();
  if (IsColourDisplay()) {
    HitAttr = MakeAttr(0, 3);
    SetMessageAttr();
  } else {
    HitAttr = 0x70;
    MessageAttr = 0x0F;
  }
  // Marked lines in grey on black when the text itself has the grey
  // background of the usual mark.
  if (HighNibble(MarkAttr) == HighNibble(NormalAttr)) MarkAttr = 0x07;
  LocateHelpFile();
  FillRectChar(1, 1, 80, ScreenRows, 7, 0, ' ');
  CursorOff();
  CurLine = 1;
  ScrollTop = 0;
  MenuSelection = 1;
  MarginBlanks.Assign(CharString(' ', DescByte(DescLeftMargin)));
  PadSectionTitles();
  bool resume = ReadResumeFile();
  if (DescByte(DescSectionTitleCount) <= 1 || (ResumeLoaded && resume)) {
    DrawBars();
    DrawPage();
  } else {
    ShowSectionMenu();
  }
}

void InitScreen() {
  // Only the 80-column text modes can show the rows: a start in a
  // graphics mode or a 40-column mode switches to 80 x 25 colour.
  uint8_t mode = CurrentVideoMode();
  if (mode != ColourTextMode && mode != MonoTextMode && mode != GreyTextMode) TextMode(ColourTextMode);
  ScreenRows = WindowBottom;
  InitBrightBackgrounds();
  CursorOff();
}

void InitBrightBackgrounds() {
  if (!IsColourDisplay()) {
    AdapterKind = MonoAdapter;
  } else if (HasEgaVga()) {
    AdapterKind = EgaVgaAdapter;
  } else {
    AdapterKind = CgaAdapter;
    IsCgaAdapter = true;
  }
  BrightBackgroundOn(AdapterKind);
}

void RestoreScreen() {
  BlinkOn(AdapterKind);
  CursorOn();
  CurrentTextAttr = StartAttr;
  ClrScr();
}
