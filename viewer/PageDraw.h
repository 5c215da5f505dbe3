// PageDraw: the manuscript on the screen. DrawLine turns one stored line
// into one 80-column row (prefixes hidden, runs, tabs, codes, the
// attribute switches, the marked block, the sideways scroll and the marks
// of cut edges); DrawPage draws the text rows; the scrolls move the view
// by one line (moving the rows and drawing only the new one) or by eight
// columns.
#pragma once

#include <stdint.h>

enum : uint8_t {
  LeftScrollMark = 0xAE,  // column 1 while the view is scrolled sideways
  OverflowMark = 0xAF,    // column 80 when the line goes on beyond it
  MaxHScrollStep = 185,   // the sideways scrolls add only up to here
};

extern uint8_t CurAttr;            // attribute in force while a line is drawn
extern bool DrawingMenuPicture;    // the section menu draws its picture

// Line Line on screen row Row, all 80 columns.
void DrawLine(uint16_t line, uint8_t row);
// Rows 2 .. ScreenRows - 1 from ScrollTop.
void DrawPage();
// The last manuscript line on the screen.
uint16_t LastVisibleLine();
// Moves rows 2 .. ScreenRows - 1 one row down (Down) or up; the row
// opened is blank in NormalAttr.
void ScrollTextArea(bool down);
void ScrollLineUp();
void ScrollLineDown();
void ScrollLeftTab();
void ScrollRightTab();
