// PageDraw: lines, pages and scrolling.
//
// A line is laid out on columns counted from 1 whatever the scroll: a text
// line starts with LeftMargin blank columns, a run line at column 1. A run
// takes its count of columns, a tab 8, a code the length of its entry, a
// control byte and the page-break character none, any other byte one. With
// HScroll h, layout column c shows in screen column c - h; an element that
// begins in columns 1 .. h + 1 is not drawn, and whatever of it reaches
// into the view is blank (a run cut by the edge shows its own characters).
//
// The row is composed cell by cell in RowCells, each of the 80 cells
// written once, and then copied into the screen buffer in one go.
#include "viewer/PageDraw.h"

#include "runtime/screen.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerState.h"

uint8_t CurAttr;
bool DrawingMenuPicture;

namespace {

enum : uint8_t {
  Columns = 80,
  Blank = ' ',
  OrdinaryFirst = 0x12,
  OrdinaryLast = 0x7E,
};

uint16_t RowCells[Columns];

// Count cells of Character in Attribute from column Col (1-based); the
// caller keeps Col + Count - 1 within the row.
void FillCells(uint16_t col, uint16_t count, uint8_t attribute, uint8_t character) {
  uint16_t cell = Word(attribute, character);
  uint16_t* p = RowCells + (col - 1);
  for (; count > 0; count--) *p++ = cell;
}

// The attribute a control byte switches to.
uint8_t ControlAttr(uint8_t b) {
  switch (b) {
    case BoldOn: return BoldAttr;
    case ItalicOn: return ItalicAttr;
    case UnderlineOn: return UnderlineAttr;
    default: return NormalAttr;
  }
}

// What DrawLine knows of the line it draws, for the column skipper.
struct LineInfo {
  bool codes;         // bytes 7Fh..FEh are codes
  uint8_t pageBreak;  // the descriptor's PageBreakChar
};

// Characters 12h..7Eh but the page break: above the control bytes, the
// tab, the form feed and CR, below the code bytes; the bulk of a text.
inline bool IsOrdinary(uint8_t b, const LineInfo& info) {
  return (uint8_t)(b - OrdinaryFirst) <= (uint8_t)(OrdinaryLast - OrdinaryFirst) && b != info.pageBreak;
}

// Passes over the elements that begin in layout columns 1 .. h + 1,
// adding their widths to Skipped; Pos is left on the first element not
// passed over (or the line end). Control bytes passed over switch nothing.
void SkipScrolledColumns(uint16_t& pos, uint16_t& skipped, uint8_t h, const LineInfo& info) {
  for (;;) {
    uint8_t b = BlockByte(pos);
    if (b == LineEnd || skipped > h) return;
    if (IsRunLine) {
      ReadRun(pos);
      skipped += (uint8_t)RunCount;
      continue;
    }
    if (b == TabByte)
      skipped += TabWidth;
    else if (info.codes && IsCodeByte(b))
      skipped += CodeTable[b - FirstCode][0];
    else if (!IsControlByte(b) && b != info.pageBreak)
      skipped++;
    pos++;
  }
}

// Passes over the line's prefixes: a run line's kind byte; "-C-" of a
// screen-only line, or a link line up to its first "]" (only the first
// prefix that matches). Gives the layout width that lies before the
// drawn content: 0 for a run line, the margin for a text line.
uint16_t SkipPrefixes(uint16_t& pos, uint8_t margin) {
  if (IsRunLine) {
    pos++;
    return 0;
  }
  if (BlockByte(pos) == ScreenOnlyMark[0] && BlockByte((uint16_t)(pos + 1)) == ScreenOnlyMark[1] &&
      BlockByte((uint16_t)(pos + 2)) == ScreenOnlyMark[2]) {
    pos += 3;
  } else if (BlockByte(pos) == LinkStart[0] && BlockByte((uint16_t)(pos + 1)) == LinkStart[1]) {
    pos += 2;
    uint8_t b;
    while ((b = BlockByte(pos)) != LineEnd && b != ']') pos++;
    if (b == ']') pos++;
  }
  return margin;
}

// The runs of a run line from Pos, drawn from screen column Col on and
// cut at column 80; Col is left behind the last cell drawn.
void DrawRunCells(uint16_t pos, uint16_t& col, bool marked) {
  while (BlockByte(pos) != LineEnd) {
    ReadRun(pos);
    if (col > Columns) continue;
    uint16_t n = (uint8_t)RunCount;
    if (n > Columns + 1 - col) n = Columns + 1 - col;
    FillCells(col, n, marked ? MarkAttr : (uint8_t)RunAttr, RunChar);
    col += n;
  }
}

// The characters, tabs, codes and control bytes of a text line from Pos,
// drawn from screen column Col on in CurAttr; CurAttr is left as the
// line's last control byte set it. Content beyond column 80 puts the
// overflow mark into column 80 (Col has passed it then, so no fill
// follows). Col may pass 80 (a tab, the scroll); no cell beyond is written.
void DrawTextCells(uint16_t pos, uint16_t& col, const LineInfo& info, bool marked) {
  // The attribute in force and the position, kept in locals while the
  // line is read.
  uint8_t attr = CurAttr;
  bool overflow = false;
  for (uint16_t at = pos;; at++) {
    uint8_t b = BlockByte(at);
    if (IsOrdinary(b, info)) {
      if (col > Columns) {
        overflow = true;
        break;
      }
      // The bulk of a text: a stretch of ordinary characters, one cell
      // each, up to the next other byte, column 80 or the block's end.
      uint16_t high = Word(attr, 0);
      uint16_t* cell = RowCells + (col - 1);
      FarPtr text = BlockPtr + (uint16_t)(at - 1);
      uint16_t room = (uint16_t)(Columns + 1 - col);
      uint16_t left = (uint16_t)(TextBlockSize - (at - 1));
      uint16_t most = room < left ? room : left;
      uint16_t n = 0;
      do {
        *cell++ = (uint16_t)(high | b);
        if (++n == most) break;
        b = PeekB(text + n);
      } while (IsOrdinary(b, info));
      col = (uint16_t)(col + n);
      at = (uint16_t)(at + n - 1);  // the byte that ended the stretch is read again
      continue;
    }
    if (b == LineEnd) break;
    if (IsControlByte(b)) {
      if (!marked) attr = ControlAttr(b);
    } else if (b == TabByte) {
      // Eight blanks, through column 80 at most. Beyond column 80 Col
      // stays where it is: thousands of tabs must not wrap it round.
      if (col <= Columns) {
        FillCells(col, col + TabWidth <= Columns + 1 ? (uint16_t)TabWidth : Columns + 1 - col, attr, Blank);
        col = (uint16_t)(col + TabWidth);
      }
    } else if (info.codes && IsCodeByte(b)) {
      // A code that does not fit whole is cut at column 80 like the
      // characters it stands for, and marks the overflow.
      const uint8_t* entry = CodeTable[b - FirstCode];
      uint16_t length = entry[0];
      uint16_t room = col <= Columns ? Columns + 1 - col : 0;
      uint16_t n = length < room ? length : room;
      uint16_t high = Word(attr, 0);
      for (uint16_t i = 1; i <= n; i++) RowCells[col++ - 1] = (uint16_t)(high | entry[i]);
      if (length > room) {
        overflow = true;
        break;
      }
    } else if (b == info.pageBreak) {
      // Invisible: beyond column 80 it marks the overflow only when
      // more of the line follows.
      if (col > Columns) {
        overflow = BlockByte((uint16_t)(at + 1)) != LineEnd;
        break;
      }
    } else {
      // Any other character; one that no longer fits marks the overflow,
      // also when it is the last of the line.
      if (col > Columns) {
        overflow = true;
        break;
      }
      RowCells[col - 1] = Word(attr, b == FormFeed ? (uint8_t)Blank : b);
      col++;
    }
  }
  CurAttr = attr;
  if (overflow) RowCells[Columns - 1] = Word(attr, OverflowMark);
}

}  // namespace

void DrawLine(uint16_t line, uint8_t row) {
  bool marked = MarkExists && MarkFirst <= line && line <= MarkLast;
  uint8_t startAttr = marked ? MarkAttr : NormalAttr;
  CurAttr = startAttr;
  RunAttr = startAttr;
  RunChar = Blank;
  uint16_t col = 1;  // next screen column; beyond 80 nothing is drawn
  uint8_t h = HScroll;
  if (line > TotalLines && !DrawingMenuPicture) {
    FillCells(1, Columns, CurAttr, Blank);
    CopyToScreen(NearToFar(RowCells), CellAddress(1, row), Columns);
    return;
  }

  SelectTextBlock(line);
  uint16_t pos = LineStart(line);
  bool compressed = DescByte(DescCompressed) != 0;
  // The raw mark first, then the kind from the byte after it: the screen
  // reads a raw line as the line that follows its mark, so a raw line that
  // began with 1Bh or 00h would be drawn as a run line. FetchLine
  // classifies first and returns such a line's bytes as characters. Only
  // those lines tell the two orders apart, and the compiler refuses them.
  IsRawLine = compressed && BlockByte(pos) == RawLineMark;
  if (IsRawLine) pos++;
  ClassifyLine(pos);
  LineInfo info = {compressed && !IsRawLine, DescByte(DescPageBreakChar)};
  uint8_t margin = DescByte(DescLeftMargin);
  uint16_t skipped = SkipPrefixes(pos, margin);

  bool drawn = true;  // false: the whole line lies left of the view
  if (h == 0) {
    if (!IsRunLine) {
      FillCells(1, margin < Columns ? margin : (uint8_t)Columns, CurAttr, Blank);
      col = (uint16_t)(margin + 1);
    }
  } else {
    SkipScrolledColumns(pos, skipped, h, info);
    if (BlockByte(pos) == LineEnd && skipped <= h) {
      drawn = false;
    } else {
      // What is left of the element cut by the edge: a run shows its own
      // characters, anything else is blank.
      col = (uint16_t)(skipped - h + 1);
      uint16_t fill = col - 1 < Columns ? col - 1 : Columns;
      FillCells(1, fill, marked ? MarkAttr : (uint8_t)RunAttr, RunChar);
    }
  }

  if (drawn && IsRunLine)
    DrawRunCells(pos, col, marked);
  else if (drawn)
    DrawTextCells(pos, col, info, marked);

  if (col <= Columns) FillCells(col, Columns + 1 - col, CurAttr, Blank);
  if (h > 0) RowCells[0] = Word(CurAttr, LeftScrollMark);
  CopyToScreen(NearToFar(RowCells), CellAddress(1, row), Columns);
}

void DrawPage() {
  for (uint16_t line = (uint16_t)(ScrollTop + 1); line <= (uint16_t)(ScrollTop + ScreenRows - 2); line++)
    DrawLine(line, (uint8_t)(line - ScrollTop + 1));
}

uint16_t LastVisibleLine() {
  uint16_t last = (uint16_t)(CurLine + ScreenRows - 3);
  return last < TotalLines ? last : TotalLines;
}

void ScrollTextArea(bool down) {
  SetNormalTextAttr();
  SetWindow(1, 2, Columns, (uint8_t)(ScreenRows - 1));
  MoveCursor(1, 1);
  if (down)
    InsLine();
  else
    DelLine();
  // The BIOS scroll of a CGA rewrites the mode-control register with
  // blinking on; bright backgrounds are switched on again.
  if (IsCgaAdapter) BrightBackgroundOn(CgaAdapter);
  SetWindow(1, 1, Columns, ScreenRows);
}

void ScrollLineUp() {
  if (ScrollTop > 0) {
    ScrollTextArea(true);
    CurLine--;
    ScrollTop--;
    ExtendMarkedBlock();
    if (Marking)
      DrawPage();
    else
      DrawLine((uint16_t)(ScrollTop + 1), 2);
  } else {
    StopAutoScroll();
    AutoScrollDown = true;
  }
}

void ScrollLineDown() {
  if ((uint16_t)(ScrollTop + ScreenRows - 2) < TotalLines) {
    CurLine++;
    ScrollTop++;
    ExtendMarkedBlock();
    ScrollTextArea(false);
    if (Marking)
      DrawPage();
    else
      DrawLine((uint16_t)(ScrollTop + ScreenRows - 2), (uint8_t)(ScreenRows - 1));
  } else {
    StopAutoScroll();
    AutoScrollDown = false;
  }
}

void ScrollLeftTab() {
  HScroll = HScroll >= TabWidth ? (uint8_t)(HScroll - TabWidth) : 0;
  DrawPage();
}

void ScrollRightTab() {
  if (HScroll > MaxHScrollStep) return;
  HScroll = (uint8_t)(HScroll + TabWidth);
  DrawPage();
}
