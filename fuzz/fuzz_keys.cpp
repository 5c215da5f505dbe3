// Typed keys through the whole viewer on a small volume with sections, a
// menu, a link, long lines, runs and codes: start-up, the main loop and
// every feature its keys reach, until the keys run out or Q ends the run.
// Nothing crashes, the view stays inside the text, and a run that ends
// (Q, or the menu's quit, which ends the program with code 0) leaves no
// file open.
//
// Input: one key a byte: 80h and above a two-byte key (the low four bits
// choose its scan code), else that character.
#include <stddef.h>
#include <stdint.h>

#include <filesystem>

#include "fuzz/fuzz_viewer.h"
#include "launcher/Launcher.h"
#include "launcher/Swapper.h"
#include "tools/volc/volc.h"
#include "viewer/MainLoop.h"
#include "viewer/Viewer.h"

alignas(16) uint8_t VexloFarData[DescriptorSize + TextBlockSize];

namespace {

const char* const Source =
    "@title Keys\n@left-margin 2\n@menu-header Chapters\n@info A volume for the key fuzzer\n"
    "@section First section\nThe first line of the text, with {b}bold{/b} and {i}italic{/i}.\n"
    "[X -P:CHILD.COM one two]Run the child\n-C-Shown only on the screen\n"
    "A line of some length: {300*w}\n{tab}Tabbed{page}break{ff}feed\n"
    "@section Second section with a longer title\n@attr-run {a1F}{40*-}{a4E}{40*=}\n"
    "@plain-run {90*.}\nsearch words here and there\n"
    "@section Third\nthe end of the text\nlast line\n";

const uint8_t Scans[16] = {0x48, 0x50, 0x4B, 0x4D, 0x49, 0x51, 0x47, 0x4F,
                           0x3B, 0x44, 0x52, 0x53, 0x73, 0x74, 0x84, 0x0F};

std::vector<uint8_t> Volume;
volc::CodeTable Codes;

void Compile() {
  volc::Build build;
  volc::Diagnostics diags;
  if (!volc::CompileSources({{"keys.txt", Source}}, build, diags)) abort();
  Volume = build.volumes[0];
  Codes = build.codes;
  if (Volume.size() > sizeof VexloFarData) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Volume.empty()) Compile();
  std::filesystem::remove_all(FuzzDrive());
  std::filesystem::create_directories(FuzzDrive());
  FuzzWriteFile("CHILD.COM", data, 0);
  FuzzStartViewer(25);
  std::memcpy(VexloFarData, Volume.data(), Volume.size());
  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)Codes[i].size();
    std::memcpy(&CodeTable[i][1], Codes[i].data(), Codes[i].size());
  }
  VolumeBlockCount = Volume[DescBlockCount];
  InitSwapper();
  RunSwappedProc = RunSwappedOut;
  PrepareSwapProc = PrepareSwapStore;
  ReleaseSwapProc = ReleaseSwapStore;
  EmsAllowed = true;
  for (size_t i = 0; i < size; i++)
    ModelPushKey(data[i] >= 0x80 ? (uint16_t)(Scans[data[i] & 15] << 8) : (uint16_t)(0x2000 | data[i]));
  bool ended = false;
  try {
    RunViewer();
    ended = true;
  } catch (const ModelKeysExhausted&) {
  } catch (const ModelExit& e) {
    // Quitting from the section menu ends the program there.
    FUZZ_CHECK(e.code == 0);
    ended = true;
  }
  FUZZ_CHECK(CurLine >= 1 && CurLine <= TotalLines);
  FUZZ_CHECK(HScroll <= 193);
  FUZZ_CHECK(HistoryCount <= HistorySize);
  if (ended) FUZZ_CHECK(ModelOpenHandles() == 0);
  return 0;
}
