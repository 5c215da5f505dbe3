// A small viewer on the PC model for the tests of searching, marking,
// sending to a file and printing: a volume compiled from a source by the
// volume compiler, attached as the program's manuscript, the toolkit
// started, and the view state, colours and feature state as the start-up
// leaves them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/pcmodel.h"
#include "tests/unit/model_fixture.h"
#include "tests/unit/volume_fixture.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/Search.h"
#include "viewer/ViewerState.h"

// The attributes the tests start from (a colour display).
enum : uint8_t { TestNormal = 0x07, TestBar = 0x70, TestMessage = 0x1F, TestHit = 0x30, TestMark = 0x70 };

// The volume of the test under way; it stays in place until the next one.
inline TestVolume& LoadedVolume() {
  static TestVolume volume;
  return volume;
}

// A source of Count numbered lines "Line 1" .. "Line N", with Extra lines
// placed at their numbers (1-based) instead.
inline std::string LinesSource(int count, const std::vector<std::pair<int, std::string>>& extra = {},
                                  const std::string& settings = "") {
  std::string s = settings;
  for (int i = 1; i <= count; i++) {
    std::string line = "Line " + std::to_string(i);
    for (const auto& e : extra)
      if (e.first == i) line = e.second;
    s += line + "\n";
  }
  return s;
}

// The toolkit on a VGA of Rows rows, the volume attached, the view at line
// 1 and every feature's state as at program start.
inline void StartViewerOn(const std::string& source, uint8_t rows = 25) {
  StartToolkit(Machine(ModelAdapter::Vga, false, rows));
  LoadedVolume() = CompileVolume(source);
  InstallVolume(LoadedVolume());
  ScreenRows = rows;
  CurLine = 1;
  ScrollTop = 0;
  HScroll = 0;
  NormalAttr = TestNormal;
  BoldAttr = 0x0E;
  ItalicAttr = 0x0A;
  UnderlineAttr = 0x0F;
  BarAttr = TestBar;
  MessageAttr = TestMessage;
  HitAttr = TestHit;
  MarkAttr = TestMark;
  MarginBlanks.Clear();
  for (uint8_t i = 0; i < DescByte(DescLeftMargin); i++) MarginBlanks.Append(' ');
  SearchText.Clear();
  SearchTextUpper.Clear();
  GlobalSearch = true;
  SearchFirst = SearchLast = 0;
  LastHitLine = 0;
  LastHitPos = 0;
  SearchLine = 1;
  RepeatSearch = false;
  MarkExists = Marking = false;
  MarkAnchor = MarkFirst = MarkLast = 0;
  RangeFirst = RangeLast = 0;
  OutputMarked = false;
  HistoryCount = 0;
  DrawPage();
}

// Keys as one-byte characters followed by Enter.
inline void TypeLine(const std::string& text) {
  PushText(text);
  PushKeys({KeyWordEnter});
}
