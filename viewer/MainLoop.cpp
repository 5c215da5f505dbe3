// MainLoop: the key tables and their dispatch.
//
// A key is upper-cased as soon as it is read, the scan code of a two-byte
// key too, so the two-byte keys with scan codes 61h..7Ah act as those 20h
// lower (Alt+F1 as Up, Ctrl+F7 as F10, ...). F10 acts as the plain key M,
// Enter as R. Every key, also one that does nothing, is followed by the
// position field.
#include "viewer/MainLoop.h"

#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/InfoHelp.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/Printing.h"
#include "viewer/ProgramLinks.h"
#include "viewer/Search.h"
#include "viewer/SectionMenu.h"
#include "viewer/Sections.h"
#include "viewer/SendFile.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerState.h"

uint8_t LastKey;
bool AutoScrolling;
bool AutoScrollDown = true;
uint16_t AutoScrollDelay = 66;

namespace {

enum : uint8_t {
  KeyCtrlL = 0x0C,
  KeyCtrlS = 0x13,
  QuitAttr = 0x07,
  AutoScrollStep = 22,  // milliseconds per digit of the speed keys
};

// The moves of the page: the marked block follows, then the page is drawn.
void Redraw() {
  ExtendMarkedBlock();
  DrawPage();
}

uint8_t PageStep() { return (uint8_t)(ScreenRows - 3); }

void LineUp() {
  if (ScrollTop == 0) return;
  AutoScrollDown = false;
  ScrollLineUp();
}

void LineDown() {
  AutoScrollDown = true;
  ScrollLineDown();
}

void ColumnLeft() {
  if (HScroll == 0) return;
  HScroll--;
  DrawPage();
}

void ColumnRight() {
  if (HScroll > MaxHScrollStep) return;
  HScroll++;
  DrawPage();
}

// One line of the old page stays on the new one.
void PageDown() {
  if ((uint16_t)(CurLine + PageStep()) < TotalLines) {
    AutoScrollDown = true;
    CurLine = (uint16_t)(CurLine + PageStep());
    ScrollTop = (uint16_t)(ScrollTop + PageStep());
    Redraw();
  } else {
    StopAutoScroll();
    AutoScrollDown = false;
  }
}

void PageUp() {
  if (ScrollTop > 0) {
    AutoScrollDown = false;
    if (CurLine < (uint16_t)(ScreenRows - 2)) {
      CurLine = 1;
      ScrollTop = 0;
    } else {
      CurLine = (uint16_t)(CurLine - PageStep());
      ScrollTop = (uint16_t)(ScrollTop - PageStep());
    }
    Redraw();
  } else {
    StopAutoScroll();
    AutoScrollDown = true;
  }
}

void GoHome() {
  AutoScrollDown = true;
  StopAutoScroll();
  CurLine = 1;
  ScrollTop = 0;
  Redraw();
}

// The last line on the last text row, when the text is longer than a page.
void GoToEnd() {
  if ((uint16_t)(ScreenRows - 2) >= TotalLines) return;
  StopAutoScroll();
  AutoScrollDown = false;
  CurLine = (uint16_t)(TotalLines - PageStep());
  ScrollTop = (uint16_t)(CurLine - 1);
  Redraw();
}

void RepeatLastSearch() {
  if (SearchText.Length() == 0) return;
  RepeatSearch = true;
  FindText();
  RepeatSearch = false;
}

void OpenSectionMenu() {
  if (DescByte(DescSectionTitleCount) <= 1) return;
  PushPosition();
  ShowSectionMenu();
}

void ToggleAutoScroll() { AutoScrolling = !AutoScrolling; }

void SetAutoScrollSpeed() {
  AutoScrolling = true;
  AutoScrollDelay = (uint16_t)((LastKey - '0') * AutoScrollStep);
}

// Asked by Esc on a volume with fewer than two section titles. The keys
// are compared without ExtendedKey, so a two-byte key whose scan code is
// one of the letters counts as that letter.
void QuitQuestion() {
  LastKey = AskLetter(QuitAttr, "  Quit? (Y/N) "_s, "Y  "_s, "\r\x1B" "NY", true);
  if (LastKey == KeyEnter || LastKey == 'Y') {
    SaveResumeFile(0);
    RestoreScreen();
    Halt(0);
  }
  CursorOff();
  DrawBars();
}

void EscapeKey() {
  if (DescByte(DescSectionTitleCount) >= 2)
    ShowSectionMenu();
  else
    QuitQuestion();
}

// The plain key Q ends the loop after its pass.
void NoAction() {}

// Packed: five bytes a row instead of eight in the data segment.
struct __attribute__((packed)) KeyBinding {
  uint8_t key;
  void (*action)();
};

// Keys by their code after upper-casing; the two-byte keys listed beside
// a row have scan codes 20h above it.
const KeyBinding ExtendedKeys[] = {
    {ScanUp, LineUp},                // Alt+F1
    {ScanDown, LineDown},            // Alt+F9
    {ScanLeft, ColumnLeft},          // Alt+F4
    {ScanRight, ColumnRight},        // Alt+F6
    {ScanShiftF1, ScrollRightTab},     // Ctrl+Right
    {ScanTab, ScrollLeftTab},        // Shift+Tab
    {ScanDel, ScrollLeftTab},        // Ctrl+Left
    {ScanPgDn, PageDown},            // Alt+F10
    {ScanPgUp, PageUp},              // Alt+F2
    {ScanHome, GoHome},              // Ctrl+F10
    {ScanCtrlPgUp, GoHome},
    {ScanEnd, GoToEnd},              // Alt+F8
    {ScanShiftF3, GoToEnd},          // Ctrl+PgDn
    {ScanC, NextColourScheme},       // Alt+C
    {ScanF1, ShowHelp},
    {ScanF10, OpenSectionMenu},      // Ctrl+F7; as the plain key M
};

const KeyBinding PlainKeys[] = {
    {'I', ShowInfo},
    {'F', FindText},
    {'R', RepeatLastSearch},
    {KeyEnter, RepeatLastSearch},
    {KeyCtrlL, RepeatLastSearch},
    {'T', SendToFile},
    {'P', PrintText},
    {'M', OpenSectionMenu},
    {'X', ExecuteMenu},
    {'H', ShowHelp},
    {'B', ToggleMark},
    {'+', JumpToNextSection},
    {'-', JumpToPreviousSection},
    {' ', ToggleAutoScroll},
    {'1', SetAutoScrollSpeed},
    {'2', SetAutoScrollSpeed},
    {'3', SetAutoScrollSpeed},
    {'4', SetAutoScrollSpeed},
    {'5', SetAutoScrollSpeed},
    {'6', SetAutoScrollSpeed},
    {'7', SetAutoScrollSpeed},
    {'8', SetAutoScrollSpeed},
    {'9', SetAutoScrollSpeed},
    {KeyTab, ScrollRightTab},
    {'S', SetBookmark},
    {KeyCtrlS, GoToBookmark},
    {KeyBackspace, GoBackKey},
    {KeyEsc, EscapeKey},
    {'Q', NoAction},
};

void Dispatch(const KeyBinding* table, uint8_t count) {
  for (uint8_t i = 0; i < count; i++)
    if (table[i].key == LastKey) {
      table[i].action();
      return;
    }
}

}  // namespace

void MainKeyLoop() {
  for (;;) {
    while (AutoScrolling && !KeyPressed()) {
      if (AutoScrollDown)
        ScrollLineDown();
      else
        ScrollLineUp();
      ShowPosition();
      Delay(AutoScrollDelay);
    }
    LastKey = Upcase(GetKey());
    if (ExtendedKey)
      Dispatch(ExtendedKeys, sizeof ExtendedKeys / sizeof ExtendedKeys[0]);
    else
      Dispatch(PlainKeys, sizeof PlainKeys / sizeof PlainKeys[0]);
    ShowPosition();
    if (!ExtendedKey && LastKey == 'Q') return;
  }
}
