// The unit tests' volumes: a manuscript source compiled by the volume
// compiler and put in place as the program's linked-in volume, so that the
// viewer's readers work on it as on the real one.
//
//   TEST(Example, FirstLine) {
//     TestVolume v = CompileVolume("@section One\nHello\n");
//     InstallVolume(v);
//     String<255> text;
//     FetchLine(1, text, true);
//     ...
//   }
//
// InstallVolume points DescPtr at the volume, sets VolumeBlockCount from
// it, TotalLines from its LineCount (as start-up does) and the code table
// it was compiled with, and clears the run flags. The volume stays where
// it is while the TestVolume lives.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"
#include "viewer/ViewerState.h"

struct TestVolume {
  std::vector<uint8_t> bytes;
  volc::CodeTable codes;
  volc::Manuscript manuscript;
};

// Compiles Source on its own (its code table chosen from it alone); a
// source with errors fails the test that asked for it.
inline TestVolume CompileVolume(const std::string& source) {
  volc::Build build;
  volc::Diagnostics diags;
  TestVolume v;
  bool ok = volc::CompileSources({{"test.txt", source}}, build, diags);
  // Warnings (lines beyond what the viewer shows) are what some tests build.
  for (const volc::Diagnostic& d : diags)
    if (!d.warning) ADD_FAILURE() << volc::FormatDiagnostic(d);
  if (!ok) return v;
  v.bytes = build.volumes[0];
  v.codes = build.codes;
  v.manuscript = build.manuscripts[0];
  return v;
}

inline void InstallCodeTable(const volc::CodeTable& codes) {
  for (size_t i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)codes[i].size();
    std::memcpy(&CodeTable[i][1], codes[i].data(), codes[i].size());
  }
}

inline void InstallVolume(TestVolume& v) {
  ASSERT_GE(v.bytes.size(), (size_t)DescriptorSize + TextBlockSize);
  AttachVolume(v.bytes.data());
  VolumeBlockCount = v.bytes[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  InstallCodeTable(v.codes);
  ClearRunFlags();
}

// The text of a shipped manuscript source, volumes/NAME of the tree.
inline std::string ReadSource(const std::string& name) {
  std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  std::ifstream f(root / "volumes" / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
