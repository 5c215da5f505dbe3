// SectionMenu: layout, background, entries and keys of the section menu.
//
// The titles stand in one column up to 16 entries, two up to 32, three
// above; in three columns they are cut to 22 characters for the rest of
// the run. All titles have one width (padded at start-up), so every entry
// and the selection bar are that wide.
#include "viewer/SectionMenu.h"

#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/FillStrings.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Descriptor.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/Sections.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerState.h"

uint8_t MenuSelection = 1;
uint8_t MenuColumns;
uint8_t MenuColumnX[3];
uint8_t MenuTop;
uint8_t Column1Last;
uint8_t Column2Last;
uint8_t MenuWindowColour;
uint8_t MenuSelectColour;

namespace {

enum : uint8_t {
  ThreeColumnWidth = 22,  // the titles of a three-column menu
  HeaderColour = 14,      // yellow header lines
  LightShade = 0xB0,
  MediumShade = 0xB1,
  DarkShade = 0xB2,
  FullBlock = 0xDB,
  UpperHalf = 0xDF,
  LowerHalf = 0xDC,
  HeaderMiddle = 41,      // characters between the side bars
};

// Window and selection attribute of the colour styles 2..10 (style 1 is
// the descriptor's own).
const uint8_t MenuColourStyles[11][2] = {
    {0, 0},       {0, 0},       {0x07, 0x30}, {0x07, 0x40}, {0x4F, 0x30}, {0x2F, 0x02},
    {0x02, 0x70}, {0x02, 0x20}, {0x6F, 0xE0}, {0x9F, 0x0F}, {0x9F, 0xF0},
};

uint8_t TitleCount() { return DescByte(DescSectionTitleCount); }
uint8_t MenuStyle() { return DescByte(DescMenuStyle); }
uint8_t WindowFore() { return (uint8_t)(MenuWindowColour & 0x0F); }
uint8_t WindowBack() { return (uint8_t)(MenuWindowColour >> 4); }

uint8_t CeilHalf(uint8_t n) { return (uint8_t)((n + 1) / 2); }

void ComputeLayout() {
  uint8_t n = TitleCount();
  uint8_t w = SectionTitleWidth;
  if (MenuColumns == 1) {
    MenuColumnX[0] = (uint8_t)(41 - w / 2);
    MenuTop = (uint8_t)(14 - n / 2);
    if (n < 7) MenuTop--;
    if (n == 16) MenuTop++;
  } else if (MenuColumns == 2) {
    Column1Last = CeilHalf(n);
    MenuColumnX[0] = (uint8_t)(21 - w / 2);
    MenuColumnX[1] = (uint8_t)(61 - w / 2);
    MenuTop = (uint8_t)(14 - Column1Last / 2);
    if (n > 30) MenuTop++;
  } else {
    Column1Last = (uint8_t)((n + 2) / 3);
    Column2Last = (uint8_t)(Column1Last + CeilHalf((uint8_t)(n - Column1Last)));
    MenuColumnX[0] = (uint8_t)(17 - w / 2);
    MenuColumnX[1] = (uint8_t)(41 - w / 2);
    MenuColumnX[2] = (uint8_t)(65 - w / 2);
    MenuTop = (uint8_t)(14 - Column1Last / 2);
  }
}

// Three columns leave 22 places between one column start and the next
// less 2: longer titles are cut in the descriptor for the rest of the run.
void CutTitlesToThreeColumns() {
  bool cut = false;
  for (uint16_t i = 1; i <= TitleCount(); i++) {
    FarPtr title = DescAddress(SectionTitleAt(i));
    if (PeekB(title) > ThreeColumnWidth) {
      PokeB(title, ThreeColumnWidth);
      cut = true;
    }
  }
  if (!cut) return;
  SectionTitleWidth = ThreeColumnWidth;
  ComputeLayout();
}

uint8_t ColumnOf(uint8_t entry) {
  if (MenuColumns == 1 || entry <= Column1Last) return 1;
  if (MenuColumns == 2 || entry <= Column2Last) return 2;
  return 3;
}

void DrawItem(uint8_t attribute) {
  String<SectionTitleLength> title;
  FetchDescString(SectionTitleAt(MenuSelection), title, SectionTitleLength);
  WriteAt(MenuItemColumn(), MenuItemRow(), attribute, title);
}

void DrawHeaderRow(uint8_t row, uint8_t middle) {
  String<80> line;
  line.Assign(MenuSideBar(1));
  line.Append(CharString((char)middle, HeaderMiddle));
  line.Append(MenuSideBar(2));
  WriteAt(1, row, MenuWindowColour, line);
}

void DrawBackground() {
  if (DescByte(DescHasMenuPicture) != 0) {
    uint8_t savedScroll = HScroll;
    HScroll = 0;
    DrawingMenuPicture = true;
    uint8_t lines = DescByte(DescMenuPictureLines);
    for (uint8_t r = 1; r <= lines && r <= ScreenRows; r++) DrawLine((uint16_t)(TotalLines + r), r);
    DrawingMenuPicture = false;
    HScroll = savedScroll;
    return;
  }
  DrawFrame(1, 1, 80, ScreenRows, WindowFore(), WindowBack(), SingleFrame);
  uint8_t headers = DescByte(DescMenuHeaderCount);
  if (headers == 0) return;
  DrawHeaderRow(1, UpperHalf);
  for (uint16_t k = 1; k <= headers; k++) {
    DrawHeaderRow((uint8_t)(k + 1), ' ');
    String<MenuHeaderLength> header;
    FetchDescString(MenuHeaderAt(k), header, MenuHeaderLength);
    CentreInColours(1, 80, (uint8_t)(k + 1), HeaderColour, WindowBack(), header);
  }
  DrawHeaderRow((uint8_t)(headers + 2), LowerHalf);
}

// Layout, background, every entry, the selection and the prompt.
void DrawMenu() {
  ComputeLayout();
  if (MenuColumns == 3) CutTitlesToThreeColumns();
  DrawBackground();
  uint8_t selected = MenuSelection;
  for (uint16_t e = 1; e <= TitleCount(); e++) {
    MenuSelection = (uint8_t)e;
    DrawMenuItem();
  }
  MenuSelection = selected;
  DrawMenuItemSelected();
  CurrentTextAttr = MenuWindowColour;
  if (DescByte(DescHasMenuPicture) == 0)
    WriteCentred(1, 80, ScreenRows, MenuWindowColour,
                 " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit "_s);
}

[[noreturn]] void QuitFromMenu() {
  SaveResumeFile(1);
  RestoreScreen();
  Halt(0);
}

// The box asks; Q or Y quits, Esc or N clears it and draws the menu again.
// The keys are compared without ExtendedKey.
void QuitBox() {
  uint8_t m = (uint8_t)(ScreenRows / 2);
  if (DescByte(DescMenuHeaderCount) < 3) m--;
  FillRectChar(21, (uint8_t)(m - 1), 61, (uint8_t)(m + 5), WindowFore(), WindowBack(), ' ');
  DrawFrame(21, (int16_t)(m - 1), 61, (int16_t)(m + 5), WindowFore(), WindowBack(), DoubleFrame);
  WriteAt(35, (uint8_t)(m + 2), MenuWindowColour, "Quit ? (Y/N)"_s);
  do LastChoice = Upcase(GetKey());
  while (LastChoice != KeyEsc && LastChoice != 'N' && LastChoice != 'Q' && LastChoice != 'Y');
  if (LastChoice == 'Q' || LastChoice == 'Y') QuitFromMenu();
  FillRectChar(21, (uint8_t)(m - 1), 61, (uint8_t)(m + 5), WindowFore(), WindowBack(), ' ');
  DrawMenu();
}

// Left and Right: the same row of the neighbouring column, wrapping round;
// beyond the end of a shorter column, its last entry.
void MoveSideways(bool right) {
  uint8_t n = TitleCount();
  uint8_t e = MenuSelection;
  if (MenuColumns == 1) return;
  if (MenuColumns == 2) {
    if (e > Column1Last)
      e = (uint8_t)(e - Column1Last);
    else
      e = (uint8_t)(e + Column1Last < n ? e + Column1Last : n);
  } else {
    switch (ColumnOf(e)) {
      case 1:
        if (right)
          e = (uint8_t)(e + Column1Last < Column2Last ? e + Column1Last : Column2Last);
        else
          e = (uint8_t)(e + Column2Last < n ? e + Column2Last : n);
        break;
      case 2:
        if (right)
          e = (uint8_t)(e - Column1Last + Column2Last < n ? e - Column1Last + Column2Last : n);
        else
          e = (uint8_t)(e - Column1Last);
        break;
      default:
        e = right ? (uint8_t)(e - Column2Last) : (uint8_t)(e - Column2Last + Column1Last);
        break;
    }
  }
  MenuSelection = e;
}

}  // namespace

void ShowSectionMenu() {
  BrightBackgroundOn(AdapterKind);
  if (IsColourDisplay()) {
    if (MenuStyle() > 50) PokeB(DescAddress(DescMenuStyle), 1);
    uint8_t style = (uint8_t)(MenuStyle() % 10);
    if (style == 0) style = 10;
    if (style == 1) {
      MenuWindowColour = DescByte(DescMenuWindowAttr);
      MenuSelectColour = DescByte(DescMenuSelectAttr);
    } else {
      MenuWindowColour = MenuColourStyles[style][0];
      MenuSelectColour = MenuColourStyles[style][1];
    }
  } else {
    MenuWindowColour = 0x0F;
    MenuSelectColour = 0x70;
  }
  FillRectChar(1, 1, 80, ScreenRows, WindowFore(), WindowBack(), ' ');
  RunSectionMenu();
  if (DialogResult != DialogCancelled) {
    CurLine = SectionStart(MenuSelection);
    ScrollTop = (uint16_t)(CurLine - 1);
  }
  DrawBars();
  ExtendMarkedBlock();
  DrawPage();
}

void RunSectionMenu() {
  StopAutoScroll();
  AutoScrollDown = true;
  uint8_t n = TitleCount();
  MenuColumns = n <= 16 ? 1 : n <= 32 ? 2 : 3;
  DrawMenu();
  for (;;) {
    LastChoice = Upcase(GetKey());
    DrawMenuItem();
    bool done = false;
    if (ExtendedKey) {
      switch (LastChoice) {
        case ScanUp: MenuSelection = MenuSelection > 1 ? (uint8_t)(MenuSelection - 1) : n; break;
        case ScanDown: MenuSelection = MenuSelection < n ? (uint8_t)(MenuSelection + 1) : 1; break;
        case ScanHome: MenuSelection = 1; break;
        case ScanEnd: MenuSelection = n; break;
        case ScanLeft: MoveSideways(false); break;
        case ScanRight: MoveSideways(true); break;
        default: break;
      }
    } else if (LastChoice == KeyEnter) {
      DialogResult = 0;
      done = true;
    } else if (LastChoice == 'C') {
      DialogResult = DialogCancelled;
      done = true;
    } else if (LastChoice == 'Q') {
      QuitFromMenu();
    } else if (LastChoice == KeyEsc) {
      QuitBox();
    }
    DrawMenuItemSelected();
    if (done) break;
  }
  CursorOff();
}

String<20> MenuSideBar(uint8_t side) {
  uint8_t style = MenuStyle();
  String<20> bar;
  if (style <= 10) {
    // The gradient from light shade to the full block and back.
    static const uint8_t Steps[4][2] = {{LightShade, 11}, {MediumShade, 5}, {DarkShade, 3}, {FullBlock, 1}};
    bar.Clear();
    for (uint8_t s = 0; s < 4; s++) {
      uint8_t k = side == 1 ? s : (uint8_t)(3 - s);
      uint8_t count = Steps[k][1];
      if (side != 1 && k == 0) count = 10;
      for (uint8_t i = 0; i < count; i++) bar.Append((char)Steps[k][0]);
    }
    return bar;
  }
  uint8_t shade = style > 40 ? FullBlock : style > 30 ? DarkShade : style > 20 ? MediumShade : LightShade;
  bar.Assign(CharString((char)shade, side == 1 ? 20 : 19));
  return bar;
}

uint8_t MenuItemColumn() { return MenuColumnX[ColumnOf(MenuSelection) - 1]; }

uint8_t MenuItemRow() {
  uint8_t e = MenuSelection;
  switch (ColumnOf(e)) {
    case 1: return (uint8_t)(MenuTop + e);
    case 2: return (uint8_t)(MenuTop + e - Column1Last);
    default: return (uint8_t)(MenuTop + e - Column2Last);
  }
}

void DrawMenuItem() { DrawItem(MenuWindowColour); }
void DrawMenuItemSelected() { DrawItem(MenuSelectColour); }
