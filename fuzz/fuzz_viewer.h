// The frame of the fuzzers that run viewer features on the PC model: a
// machine with drive C: in a directory of its own, the program started as
// C:\VEXLO1.EXE, the toolkit ready, and a volume of 30 short lines.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/host/pcmodel.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/ViewerState.h"

// Stops the run: the fuzzer reports it as a crash with the input.
#define FUZZ_CHECK(c) \
  do {                \
    if (!(c)) abort(); \
  } while (0)

inline const std::string& FuzzDrive() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/vexlo-fuzz-XXXXXX";
    dir = mkdtemp(pattern);
  }
  return dir;
}

inline void FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = fopen((FuzzDrive() + "/" + name).c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

// Lines "Line 1" .. "Line 30", uncompressed, in one block.
inline std::vector<uint8_t>& FuzzVolume() {
  static std::vector<uint8_t> v;
  if (v.empty()) {
    v.assign(DescriptorSize + TextBlockSize, 0);
    auto word = [&](size_t at, unsigned w) {
      v[at] = (uint8_t)w;
      v[at + 1] = (uint8_t)(w >> 8);
    };
    const unsigned lines = 30;
    word(DescLineCount, lines);
    word(BlockLastLineAt(1), lines);
    v[DescSchemeNumber] = 16;
    size_t at = DescriptorSize;
    for (unsigned l = 1; l <= lines; l++) {
      word(LineOffsetAt((uint16_t)l), (unsigned)(at - DescriptorSize));
      std::string text = "Line " + std::to_string(l) + "\r";
      std::memcpy(&v[at], text.data(), text.size());
      at += text.size();
    }
  }
  return v;
}

// A fresh machine of Rows rows, the run time and the toolkit started, the
// volume attached and the view at its start as start-up leaves it.
inline void FuzzStartViewer(uint8_t rows) {
  ModelConfig config;
  config.rows = rows;
  config.adapter = rows == 43 ? ModelAdapter::Ega : ModelAdapter::Vga;
  ModelReset(config);
  ModelSetProgram("C:\\VEXLO1.EXE", "", {"PATH=C:\\"});
  ModelSetDrive('C', FuzzDrive());
  PrefixSeg = ModelPrefixSeg();
  RtStartup();
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
  VolumeBlockCount = 1;
  AttachVolume(FuzzVolume().data());
  FuzzVolume()[DescSchemeNumber] = 16;
  TotalLines = DescWord(DescLineCount);
  ScreenRows = ModelRows();
  ChooseColourScheme();
  CurLine = 1;
  ScrollTop = 0;
  HScroll = 0;
  HistoryCount = 0;
  for (Position& p : History) p = Position{0, 0, 0};
  Bookmark = Position{0, 0, 0};
  ResumeLoaded = false;
}

// The view lies inside the text and its ranges.
inline void FuzzCheckView() {
  FUZZ_CHECK(CurLine >= 1 && CurLine <= TotalLines);
  FUZZ_CHECK(ScrollTop == CurLine - 1);
  FUZZ_CHECK(HScroll <= 193);
  FUZZ_CHECK(HistoryCount <= HistorySize);
}
