// Screen dumps: reading, text and picture.
#include "tests/e2e/screendump.h"

#include <stdio.h>

#include <fstream>
#include <sstream>

#include "charset/Cp437.h"
#include "tests/e2e/png.h"

namespace {

const int HeaderSize = 16;
const int GlyphWidth = 8;
const int GlyphHeight = 16;

// The sixteen colours of the VGA text modes.
const Rgb VgaColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

std::string Hex(unsigned value, int digits) {
  char buf[16];
  snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

// Foreground, background and underline of a cell as the adapter shows it.
void CellColours(const ScreenDump& dump, uint8_t attr, int& fore, int& back, bool& underline) {
  underline = false;
  if (dump.mode == 7) {
    // The monochrome adapter: normal, bright, reverse, underline, hidden.
    bool bright = (attr & 0x08) != 0;
    if ((attr & 0x77) == 0x00) {
      fore = back = 0;
    } else if ((attr & 0x77) == 0x70) {
      fore = 0;
      back = 7;
    } else {
      fore = bright ? 15 : 7;
      back = 0;
      underline = (attr & 0x07) == 0x01;
    }
    if (dump.blink == BrightBackgrounds && (attr & 0x80) && back != 0) back = 15;
    return;
  }
  fore = attr & 0x0F;
  back = (attr >> 4) & 0x0F;
  if (dump.blink != BrightBackgrounds) back &= 7;
}

}  // namespace

bool ReadScreenDump(const std::string& path, ScreenDump& dump, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint8_t* h = (const uint8_t*)data.data();
  if (data.size() < (size_t)HeaderSize || data.compare(0, 4, "VXDM") != 0 || h[4] != 1) {
    error = path + " is not a screen dump";
    return false;
  }
  dump.mode = h[5];
  dump.cols = h[6];
  dump.rows = h[7];
  dump.cursorRow = h[8] + 1;
  dump.cursorCol = h[9] + 1;
  dump.cursorStart = h[10];
  dump.cursorEnd = h[11];
  dump.page = h[12];
  dump.blink = h[13];
  dump.segment = (uint16_t)(h[14] | (h[15] << 8));
  size_t size = (size_t)dump.cols * dump.rows * 2;
  if (dump.cols == 0 || data.size() != HeaderSize + size) {
    error = path + ": the cells do not match the header's " + std::to_string(dump.cols) + "x" +
            std::to_string(dump.rows);
    return false;
  }
  dump.cells.assign(data.begin() + HeaderSize, data.end());
  return true;
}

uint8_t DumpChar(const ScreenDump& dump, int row, int col) {
  return dump.cells[((size_t)(row - 1) * dump.cols + (col - 1)) * 2];
}

uint8_t DumpAttr(const ScreenDump& dump, int row, int col) {
  return dump.cells[((size_t)(row - 1) * dump.cols + (col - 1)) * 2 + 1];
}

std::string DumpRowChars(const ScreenDump& dump, int row) {
  std::string out;
  for (int col = 1; col <= dump.cols; ++col) out += (char)DumpChar(dump, row, col);
  return out;
}

bool CursorHidden(const ScreenDump& dump) { return (dump.cursorStart & 0x20) != 0; }

std::string DescribeDump(const ScreenDump& dump) {
  std::string s = "mode " + Hex(dump.mode, 2) + "h, " + std::to_string(dump.cols) + "x" +
                  std::to_string(dump.rows) + ", cursor ";
  if (CursorHidden(dump))
    s += "hidden";
  else
    s += "at " + std::to_string(dump.cursorRow) + "," + std::to_string(dump.cursorCol);
  s += " shape " + Hex(dump.cursorStart, 2) + Hex(dump.cursorEnd, 2) + "h, segment " +
       Hex(dump.segment, 4) + "h, ";
  s += dump.blink == BlinkEnabled        ? "blink on"
       : dump.blink == BrightBackgrounds ? "blink off"
                                         : "blink unknown";
  return s;
}

std::string DumpAsText(const ScreenDump& dump, bool withAttrs) {
  std::ostringstream out;
  out << DescribeDump(dump) << "\n";
  std::string rule = "+" + std::string((size_t)dump.cols, '-') + "+\n";
  out << rule;
  for (int row = 1; row <= dump.rows; ++row)
    out << "|" << Cp437StringToUtf8(DumpRowChars(dump, row)) << "|\n";
  out << rule;
  if (withAttrs) {
    out << "attributes:\n";
    for (int row = 1; row <= dump.rows; ++row) {
      for (int col = 1; col <= dump.cols; ++col) out << Hex(DumpAttr(dump, row, col), 2);
      out << "\n";
    }
  }
  return out.str();
}

std::string DumpAsPng(const ScreenDump& dump, const std::string& font) {
  int width = dump.cols * GlyphWidth, height = dump.rows * GlyphHeight;
  std::vector<uint8_t> pixels((size_t)width * height, 0);
  // The cursor's lines, scaled from the adapter's character height.
  int cellHeight = dump.mode == 7 ? 14 : (dump.cursorEnd < 8 ? 8 : 16);
  int cursorFrom = dump.cursorStart * GlyphHeight / cellHeight;
  int cursorTo = (dump.cursorEnd + 1) * GlyphHeight / cellHeight - 1;
  bool cursorShown = !CursorHidden(dump) && dump.cursorStart <= dump.cursorEnd;
  for (int row = 1; row <= dump.rows; ++row) {
    for (int col = 1; col <= dump.cols; ++col) {
      int fore = 0, back = 0;
      bool underline = false;
      uint8_t ch = DumpChar(dump, row, col);
      CellColours(dump, DumpAttr(dump, row, col), fore, back, underline);
      bool cursorHere = cursorShown && row == dump.cursorRow && col == dump.cursorCol;
      for (int y = 0; y < GlyphHeight; ++y) {
        uint8_t bits = (uint8_t)font[(size_t)ch * GlyphHeight + y];
        if (underline && y == GlyphHeight - 2) bits = 0xFF;
        if (cursorHere && y >= cursorFrom && y <= cursorTo) bits = 0xFF;
        uint8_t* line = &pixels[((size_t)(row - 1) * GlyphHeight + y) * width + (col - 1) * GlyphWidth];
        for (int x = 0; x < GlyphWidth; ++x) line[x] = (uint8_t)((bits & (0x80 >> x)) ? fore : back);
      }
    }
  }
  return EncodePng(width, height, std::vector<Rgb>(VgaColours, VgaColours + 16), pixels);
}

bool ReadFont(const std::string& path, std::string& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the font " + path;
    return false;
  }
  font.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (font.size() != 256 * GlyphHeight) {
    error = path + " is not an 8x16 font of 4,096 bytes";
    return false;
  }
  return true;
}
