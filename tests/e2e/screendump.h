// The screen dumps that the resident helper writes (SCRn.DMP, END.DMP,
// EXHAUST.DMP): reading them, and showing them as text or as a picture.
//
// File layout: a 16-byte header, then Rows x Columns cells (character,
// attribute), row after row:
//   0 "VXDM"  4 version 1  5 video mode  6 columns  7 rows
//   8 cursor row  9 cursor column (both from 0)  10 cursor start line
//   11 cursor end line  12 page  13 blink state (below)  14 screen segment
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum : uint8_t {
  BlinkEnabled = 0,       // attribute bit 7 makes the character blink
  BrightBackgrounds = 1,  // attribute bit 7 is the background intensity
  BlinkUnknown = 0xFF,    // the adapter cannot be asked (all but the VGA)
};

struct ScreenDump {
  uint8_t mode;
  int cols, rows;
  int cursorRow, cursorCol;  // from 1, as the scenarios count
  uint8_t cursorStart, cursorEnd;
  uint8_t page;
  uint8_t blink;
  uint16_t segment;
  std::vector<uint8_t> cells;  // character, attribute, ...
};

bool ReadScreenDump(const std::string& path, ScreenDump& dump, std::string& error);

// Row and column count from 1.
uint8_t DumpChar(const ScreenDump& dump, int row, int col);
uint8_t DumpAttr(const ScreenDump& dump, int row, int col);

// The characters of one row as CP437 bytes.
std::string DumpRowChars(const ScreenDump& dump, int row);

// The BIOS hides the cursor with bit 5 of the start line (shape 2000h).
bool CursorHidden(const ScreenDump& dump);

// One line: mode, size, cursor, segment, blink state.
std::string DescribeDump(const ScreenDump& dump);

// The dump as UTF-8 text: the description, then the rows in a frame;
// with WithAttrs also every row's attributes in hexadecimal.
std::string DumpAsText(const ScreenDump& dump, bool withAttrs);

// The dump as a PNG picture in the VGA colours, drawn with an 8x16 font
// of 256 glyphs (4,096 bytes, top line first, bit 7 the left pixel).
std::string DumpAsPng(const ScreenDump& dump, const std::string& font);

// Reads the 8x16 font file; false when it is missing or of the wrong size.
bool ReadFont(const std::string& path, std::string& font, std::string& error);
