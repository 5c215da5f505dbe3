// State of the viewer that its modules share.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// Lines of the manuscript proper (the descriptor's LineCount), set at
// start-up; the menu picture's lines lie above it.
extern uint16_t TotalLines;
// The text attribute of the current colour scheme; plain-run lines take it.
extern uint8_t NormalAttr;

// The view: the text occupies rows 2 .. ScreenRows - 1 between the title
// bar (row 1) and the key bar (row ScreenRows) and shows the lines
// ScrollTop + 1 .. ScrollTop + ScreenRows - 2, scrolled HScroll columns to
// the left.
extern uint8_t ScreenRows;   // 25, 43 or 50, read at start-up
extern uint16_t CurLine;     // first visible line, from 1
extern uint16_t ScrollTop;   // CurLine - 1
extern uint8_t HScroll;      // columns scrolled to the left, 0..193
// The descriptor's LeftMargin as blanks, put before text lines.
extern String<80> MarginBlanks;
// The shared line buffer: what FetchLine gives the search, the sending, the
// printing and the program links, and the help screen's read buffer. The
// dialogs and bar redraws that these call while they work leave it alone.
extern String<255> LineBuf;
