// The viewer's tests: a volume put in place as the program's linked-in
// volume (FarDataStart), either built byte by byte from stored lines (for
// the drawing rules, which need exact bytes and codes) or compiled from a
// source; the viewer's load-time state; the screen read back by rows.
//
//   TEST(Example, Title) {
//     RawVolume v;
//     v.lines = {"Hello"};
//     StartViewerTest(v);
//     DrawLine(1, 2);
//     EXPECT_EQ(ScreenRow(2), Padded("Hello"));
//   }
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/model_fixture.h"
#include "tests/unit/volume_fixture.h"
#include "runtime/screen.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/FillStrings.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/InfoHelp.h"
#include "viewer/MainLoop.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/ProgramLinks.h"
#include "viewer/Search.h"
#include "viewer/SectionMenu.h"
#include "viewer/Sections.h"
#include "viewer/SendFile.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerState.h"

// The linked-in volume of the unit tests (defined in viewer_startup_test.cpp).
enum : uint32_t { TestFarDataSize = DescriptorSize + 2u * TextBlockSize };
extern "C" uint8_t VexloFarData[TestFarDataSize];

// A volume as it lies in memory, from the settings the tests vary and the
// stored bytes of each line (without its CR).
struct RawVolume {
  std::string title = "Test volume";
  uint8_t leftMargin = 0;
  uint8_t scheme = 2;
  std::array<uint8_t, 5> custom = {0x80, 0x07, 0x0C, 0x0A, 0x0E};
  uint8_t compressed = 0;
  uint8_t pageBreak = '~';
  uint8_t menuStyle = 1;
  uint8_t menuWindowAttr = 0x1F;
  uint8_t menuSelectAttr = 0x30;
  std::vector<std::string> headers;
  std::vector<std::string> lines;
  std::vector<std::string> picture;  // stored after the manuscript
  std::vector<uint16_t> sectionStarts;
  std::vector<std::string> sectionTitles;
};

inline void PutDescString(std::vector<uint8_t>& d, uint16_t offset, const std::string& s) {
  d[offset] = (uint8_t)s.size();
  std::memcpy(&d[offset + 1], s.data(), s.size());
}
inline void PutDescWord(std::vector<uint8_t>& d, uint16_t offset, uint16_t w) {
  d[offset] = (uint8_t)w;
  d[offset + 1] = (uint8_t)(w >> 8);
}

// One text block; every line must fit in it.
inline std::vector<uint8_t> BuildRawVolume(const RawVolume& v) {
  std::vector<uint8_t> d(DescriptorSize + TextBlockSize, 0);
  d[DescBlockCount] = 1;
  d[DescLeftMargin] = v.leftMargin;
  d[DescSchemeNumber] = v.scheme;
  for (int i = 0; i < 5; i++) d[DescCustomScheme + i] = v.custom[i];
  d[DescMenuWindowAttr] = v.menuWindowAttr;
  d[DescMenuSelectAttr] = v.menuSelectAttr;
  PutDescString(d, DescManuscriptTitle, v.title);
  d[DescMenuHeaderCount] = (uint8_t)v.headers.size();
  for (size_t k = 0; k < v.headers.size(); k++) PutDescString(d, MenuHeaderAt((uint16_t)(k + 1)), v.headers[k]);
  d[DescMenuStyle] = v.menuStyle;
  d[DescSectionTitleCount] = (uint8_t)v.sectionTitles.size();
  for (size_t i = 0; i < v.sectionTitles.size(); i++)
    PutDescString(d, SectionTitleAt((uint16_t)(i + 1)), v.sectionTitles[i]);
  std::vector<std::string> stored = v.lines;
  stored.insert(stored.end(), v.picture.begin(), v.picture.end());
  PutDescWord(d, BlockLastLineAt(1), (uint16_t)stored.size());
  PutDescWord(d, DescLineCount, (uint16_t)v.lines.size());
  size_t offset = 0;
  for (size_t l = 0; l < stored.size(); l++) {
    PutDescWord(d, LineOffsetAt((uint16_t)(l + 1)), (uint16_t)offset);
    std::memcpy(&d[DescriptorSize + offset], stored[l].data(), stored[l].size());
    offset += stored[l].size();
    d[DescriptorSize + offset++] = LineEnd;
  }
  d[DescSectionStartCount] = (uint8_t)v.sectionStarts.size();
  for (size_t k = 0; k < v.sectionStarts.size(); k++) PutDescWord(d, SectionStartAt((uint16_t)(k + 1)), v.sectionStarts[k]);
  d[DescCompressed] = v.compressed;
  d[DescPageBreakChar] = v.pageBreak;
  d[DescHasMenuPicture] = v.picture.empty() ? 0 : 1;
  d[DescMenuPictureLines] = (uint8_t)v.picture.size();
  return d;
}

// The viewer's variables as the program's load leaves them.
inline void ResetViewerState() {
  MarkAttr = 0x70;
  AutoScrolling = false;
  AutoScrollDown = true;
  AutoScrollDelay = 66;
  MenuSelection = 1;
  IsCgaAdapter = false;
  SectionIndex = 0;
  SectionTitleWidth = 0;
  DrawingMenuPicture = false;
  MarkExists = false;
  Marking = false;
  MarkFirst = MarkLast = 0;
  HistoryCount = 0;
  for (Position& p : History) p = Position{0, 0, 0};
  Bookmark = Position{0, 0, 0};
  ResumeLoaded = false;
  HelpFileFound = false;
  HelpFilePath.Clear();
  DialogResult = 0;
  LastChoice = 0;
  SearchText.Clear();
  CurLine = 1;
  ScrollTop = 0;
  HScroll = 0;
}

// Puts Bytes in place as the linked-in volume and points the store at it.
inline void InstallFarData(const std::vector<uint8_t>& bytes) {
  ASSERT_LE(bytes.size(), (size_t)TestFarDataSize);
  std::memset(VexloFarData, 0, TestFarDataSize);
  std::memcpy(VexloFarData, bytes.data(), bytes.size());
  AttachVolume(FarDataStart());
  VolumeBlockCount = bytes[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  ClearRunFlags();
}

// A machine, the toolkit, the viewer's load-time state and Volume in
// place; the view as start-up sets it up: ScreenRows, bright backgrounds,
// line 1 on top, the volume's scheme, the start-up attributes.
inline void StartViewerTest(const RawVolume& v, const ModelConfig& config = ModelConfig(),
                            const ModelProgram& program = ModelProgram()) {
  StartToolkit(config, program);
  ResetViewerState();
  InstallFarData(BuildRawVolume(v));
  ScreenRows = ModelRows();
  InitBrightBackgrounds();
  SetColourScheme(IsColourDisplay() ? SchemeNumber() : 0);
  MessageAttr = 0x1F;
  HitAttr = 0x30;
  MarginBlanks.Assign(CharString(' ', v.leftMargin));
}

// The same with a volume compiled from a source by the volume compiler.
inline TestVolume StartViewerSource(const std::string& source, const ModelConfig& config = ModelConfig(),
                                    const ModelProgram& program = ModelProgram()) {
  StartToolkit(config, program);
  ResetViewerState();
  TestVolume v = CompileVolume(source);
  if (v.bytes.empty()) return v;
  InstallFarData(v.bytes);
  InstallCodeTable(v.codes);
  ScreenRows = ModelRows();
  InitBrightBackgrounds();
  SetColourScheme(IsColourDisplay() ? SchemeNumber() : 0);
  MessageAttr = 0x1F;
  HitAttr = 0x30;
  MarginBlanks.Assign(CharString(' ', DescByte(DescLeftMargin)));
  return v;
}

// How Body ended: its exit code, KeysRanOut when it waited for a key that
// no one typed, NoExit when it returned.
const int KeysRanOut = -2;
inline int Outcome(const std::function<void()>& body) {
  try {
    body();
  } catch (const ModelExit& e) {
    return e.code;
  } catch (const ModelKeysExhausted&) {
    return KeysRanOut;
  }
  return NoExit;
}

// Text padded with blanks to a whole row of 80 columns.
inline std::string Padded(const std::string& text) {
  std::string s = text;
  s.resize(80, ' ');
  return s;
}

// The attributes of a row as one string of bytes, to compare whole rows.
inline std::vector<uint8_t> RowAttrs(int row) { return ScreenAttrs(1, row, 80); }
inline std::vector<uint8_t> Attrs(std::initializer_list<std::pair<int, uint8_t>> runs) {
  std::vector<uint8_t> a;
  for (auto [count, attr] : runs) a.insert(a.end(), count, attr);
  return a;
}

// "Line 1" .. "Line N", one per stored line.
inline std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; i++) lines.push_back("Line " + std::to_string(i));
  return lines;
}
