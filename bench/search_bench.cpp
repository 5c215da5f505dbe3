// The search's cost against the line fetching it rests on: every line of
// a volume scanned once by FetchLine alone (BenchFetchAll) and once by a
// global search for a text that is not in it (BenchSearchAll). Run under
// callgrind with --toggle-collect on one of the two (bench/run-benchmarks.sh
// does, on the generated seven-block volume); the program prints the bytes
// of expanded text, so that the instruction counts become counts per byte.
//
//   search_bench VOLUME TABLE.bin
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "machine/host/pcmodel.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/Manuscript.h"
#include "viewer/Search.h"
#include "viewer/ViewerState.h"

namespace {

std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Volume;

bool LoadVolume(const char* volumePath, const char* tablePath) {
  Volume = ReadBytes(volumePath);
  std::vector<uint8_t> codes = ReadBytes(tablePath);
  if (Volume.size() < (size_t)DescriptorSize + TextBlockSize || codes.size() != sizeof CodeTable) return false;
  memcpy(CodeTable, codes.data(), sizeof CodeTable);
  AttachVolume(Volume.data());
  VolumeBlockCount = Volume[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  return true;
}

String<255> Line;

}  // namespace

// Every line of the text fetched without its control bytes, as the
// search fetches them; the bytes of text they make.
extern "C" __attribute__((noinline)) uint32_t BenchFetchAll() {
  uint32_t bytes = 0;
  for (uint16_t line = 1; line <= TotalLines; line++) {
    FetchLine(line, Line, false);
    bytes += Line.Length();
  }
  return bytes;
}

// A global search for a text that the volume does not hold: every line is
// fetched, upper-cased and searched, with the per-cent display and the
// key test on every 80th line, then the failure message.
extern "C" __attribute__((noinline)) void BenchSearchAll() {
  SetSearchText("CORRESPONDENCE"_s);
  GlobalSearch = true;
  SearchFirst = 1;
  SearchLast = TotalLines;
  LastHitLine = 0;
  LastHitPos = 0;
  RepeatSearch = true;
  FindText();
  RepeatSearch = false;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: search_bench VOLUME TABLE.bin\n");
    return 2;
  }
  ModelReset();
  ModelSetProgram("C:\\BENCH.EXE", "", {});
  PrefixSeg = ModelPrefixSeg();
  RtStartup();
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
  if (!LoadVolume(argv[1], argv[2])) {
    fprintf(stderr, "search_bench: %s is no volume with its code table %s\n", argv[1], argv[2]);
    return 1;
  }
  ScreenRows = 25;
  CurLine = 1;
  ScrollTop = 0;
  MessageAttr = 0x1F;
  HitAttr = 0x30;
  uint32_t bytes = BenchFetchAll();
  BenchSearchAll();
  if (LastHitLine != 0) {
    fprintf(stderr, "search_bench: the search text is in the volume\n");
    return 1;
  }
  printf("blocks=%u lines=%u bytes=%u\n", VolumeBlockCount, TotalLines, bytes);
  return 0;
}
