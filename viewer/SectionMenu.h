// SectionMenu: the full-screen list of the section titles in one, two or
// three columns over the menu picture or a frame with header lines; the
// cursor keys move the selection, Enter jumps to the chosen section, C
// goes back to the page, Esc asks whether to quit and Q quits.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// The selected entry, 1..SectionTitleCount; kept from one opening to the next.
extern uint8_t MenuSelection;
// The layout of the opening in progress.
extern uint8_t MenuColumns;       // 1, 2 or 3
extern uint8_t MenuColumnX[3];    // first screen column of each column's titles
extern uint8_t MenuTop;           // the row above each column's first entry
extern uint8_t Column1Last;       // last entry of column 1 (two or three columns)
extern uint8_t Column2Last;       // last entry of column 2 (three columns)
// The colours of the opening in progress.
extern uint8_t MenuWindowColour;  // screen fill, frame, headers, prompt, entries
extern uint8_t MenuSelectColour;  // the selected entry

// Colours, the menu, the jump on Enter, and the page drawn again.
void ShowSectionMenu();
// Layout, background, entries, prompt and keys; DialogResult 0 for Enter,
// 27 for C. A quit ends the program.
void RunSectionMenu();
// The shaded end of a header row: the left one (Side 1) or the right one.
String<20> MenuSideBar(uint8_t side);
uint8_t MenuItemColumn();
uint8_t MenuItemRow();
void DrawMenuItem();
void DrawMenuItemSelected();
