// Page drawing on the PC model, for callgrind (bench/run-benchmarks.sh
// counts the instructions inside BenchDrawPages and BenchScrollLines and
// divides them by the cells drawn and by the scrolls).
//
//   pagedraw_bench VOLUME TABLE.bin   DrawPage of 50 pages of VOLUME from
//                                     its middle, then 200 one-line scrolls
//   pagedraw_bench --full             the same over a volume of lines of
//                                     exactly 80 ordinary characters
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/pcmodel.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "tools/volc/volc.h"
#include "viewer/Colours.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

namespace {

const int Pages = 50;
const int Scrolls = 200;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  std::string t = s.str();
  return std::vector<uint8_t>(t.begin(), t.end());
}

// A source of Lines lines of 80 letters and blanks, stored uncompressed.
std::string FullSource(int lines) {
  std::string s = "@title Full page\n@compress off\n";
  for (int i = 0; i < lines; i++) {
    std::string line;
    for (int c = 0; line.size() < 80; c++) line += (c + i) % 7 == 6 ? ' ' : (char)('a' + (c * 5 + i) % 26);
    s += line + "\n";
  }
  return s;
}

}  // namespace

// The two measured parts, by these names for callgrind's --toggle-collect.
// Every page drawn starts Step lines after the one before.
__attribute__((noinline)) void BenchDrawPages(uint16_t first, uint16_t step) {
  for (int p = 0; p < Pages; p++) {
    ScrollTop = (uint16_t)(first + p * step);
    CurLine = (uint16_t)(ScrollTop + 1);
    DrawPage();
  }
}

__attribute__((noinline)) void BenchScrollLines() {
  for (int s = 0; s < Scrolls; s++) ScrollLineDown();
}

int main(int argc, char** argv) {
  std::vector<uint8_t> volume;
  volc::CodeTable codes;
  if (argc == 2 && std::strcmp(argv[1], "--full") == 0) {
    volc::Build build;
    volc::Diagnostics diags;
    if (!volc::CompileSources({{"full", FullSource(2000)}}, build, diags)) return 1;
    volume = build.volumes[0];
    codes = build.codes;
  } else if (argc == 3) {
    volume = ReadBytes(argv[1]);
    if (!volc::CodeTableFromBytes(ReadBytes(argv[2]), codes)) volume.clear();
  }
  if (volume.size() < DescriptorSize + TextBlockSize) {
    std::fprintf(stderr, "usage: pagedraw_bench VOLUME TABLE.bin | --full\n");
    return 2;
  }
  ModelReset();
  RtStartup();
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
  AttachVolume(volume.data());
  VolumeBlockCount = volume[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)codes[i].size();
    std::memcpy(&CodeTable[i][1], codes[i].data(), codes[i].size());
  }
  ScreenRows = ModelRows();
  SetColourScheme(SchemeNumber());
  uint16_t rows = (uint16_t)(ScreenRows - 2);
  uint16_t step = (uint16_t)((TotalLines / 2) / Pages);
  if (step < 1) step = 1;
  uint16_t first = (uint16_t)(TotalLines / 4);
  if (first + Pages * step + rows > TotalLines) first = 0;
  BenchDrawPages(first, step);
  BenchScrollLines();
  std::printf("lines=%u pages=%d cells=%u scrolls=%d\n", (unsigned)TotalLines, Pages, (unsigned)(Pages * rows * 80),
              Scrolls);
  return 0;
}
