// Page drawing over arbitrary stored lines and descriptor fields: DrawLine
// at every scroll writes only the 80 cells of its row; the bars, the
// section title, the info box and the section menu end and never crash,
// whatever the counts, string lengths, titles and headers hold.
//
// Input: byte 0 the rows (25, 43, 50 by its value mod 3) and the marked
// block (bit 2), byte 1 HScroll; then the descriptor fields listed in
// Fields, in order; the rest is the start of the one text block (its
// other bytes CR).
#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include "fuzz/fuzz_viewer.h"
#include "toolkit/FillStrings.h"
#include "viewer/Bars.h"
#include "viewer/InfoHelp.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/SectionMenu.h"
#include "viewer/Sections.h"

namespace {

struct Field {
  uint16_t at, size;
};

const Field Fields[] = {
    {DescLineCount, 2},
    {DescLeftMargin, 1},
    {DescCompressed, 1},
    {DescPageBreakChar, 1},
    {DescManuscriptTitle, 31},
    {DescSectionTitleCount, 1},
    {SectionTitleAt(1), 41 * 3},
    {DescSectionStartCount, 1},
    {SectionStartAt(1), 8},
    {DescMenuHeaderCount, 1},
    {DescMenuStyle, 1},
    {MenuHeaderAt(1), 41 * 3},
    {DescInfoLineCount, 1},
    {InfoLineAt(1), 59 * 2},
    {DescHasMenuPicture, 1},
    {DescMenuPictureLines, 1},
    {LineOffsetAt(1), 2 * 48},
};

std::vector<uint8_t> Volume;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const uint8_t Rows[3] = {25, 43, 50};
  FuzzStartViewer(Rows[data[0] % 3]);
  Volume.assign(DescriptorSize + TextBlockSize, LineEnd);
  std::memset(Volume.data(), 0, DescriptorSize);
  Volume[DescSchemeNumber] = 16;
  size_t at = 2;
  for (const Field& f : Fields)
    for (uint16_t i = 0; i < f.size && at < size; i++) Volume[f.at + i] = data[at++];
  if (at < size)
    std::memcpy(&Volume[DescriptorSize], data + at, std::min<size_t>(size - at, TextBlockSize));
  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)(i % CodeLength + 1);
    for (int j = 1; j <= CodeLength; j++) CodeTable[i][j] = (uint8_t)('A' + (i + j) % 26);
  }
  AttachVolume(Volume.data());
  TotalLines = DescWord(DescLineCount);
  if (TotalLines == 0) TotalLines = 1;
  MarginBlanks.Assign(CharString(' ', DescByte(DescLeftMargin)));
  PadSectionTitles();
  MarkExists = (data[0] & 4) != 0;
  MarkFirst = 2;
  MarkLast = 9;

  uint8_t* page = ModelAddress(ModelScreenSegment(), 0);
  const unsigned pageBytes = ModelRows() * 160u;
  std::memset(page + pageBytes, 0xA5, 4096);
  auto outsideUntouched = [&] {
    for (unsigned i = 0; i < 4096; i++)
      if (page[pageBytes + i] != 0xA5) return false;
    return true;
  };
  for (uint8_t h : {(uint8_t)0, (uint8_t)(data[1] % 194), (uint8_t)193}) {
    HScroll = h;
    for (uint16_t line = 0; line <= 60; line++) {
      DrawingMenuPicture = line > 50;
      DrawLine(line, (uint8_t)(line % ScreenRows + 1));
    }
  }
  DrawingMenuPicture = false;
  HScroll = 0;
  FUZZ_CHECK(outsideUntouched());
  for (uint16_t line : {1, 2, 10, 30, (int)TotalLines}) {
    CurLine = line;
    ScrollTop = (uint16_t)(line - 1);
    DrawBars();
  }
  FUZZ_CHECK(outsideUntouched());
  ModelPushKey(0x011B);
  ShowInfo();
  try {
    ModelPushKey(0x011B);
    ShowSectionMenu();
  } catch (const ModelKeysExhausted&) {
    // A menu of no entries may ask for more than the one key.
  }
  return 0;
}
