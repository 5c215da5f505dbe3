// The volume compiler over arbitrary sources: either clear errors (each
// with the file, a line and a message) or volumes whose invariants hold,
// whose dump compiles back to the same bytes, and whose every line the
// viewer's FetchLine reads back as the source gives it.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"
#include "viewer/ViewerState.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::string Expected(const volc::Line& l, bool keepControls) {
  std::string out;
  if (l.kind == volc::LineKind::Text) {
    for (char c : l.text) {
      if ((uint8_t)c == TabByte) out.append(TabWidth, ' ');
      else if (keepControls || !IsControlByte((uint8_t)c)) out += c;
    }
  } else {
    for (const volc::Cell& cell : l.cells) out += (char)(cell.ch < 0x20 ? ' ' : cell.ch);
  }
  return out.substr(0, 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string source((const char*)data, size);
  // Repeats can make a short source very long; the rules do not depend on
  // length, so long texts are left out to keep each run short.
  {
    volc::Manuscript m;
    volc::Diagnostics diags;
    volc::ParseSource("fuzz.txt", source, m, diags);
    size_t total = 0;
    for (const volc::Line& l : m.lines) total += l.text.size() + l.cells.size();
    for (const volc::Line& l : m.picture) total += l.text.size() + l.cells.size();
    if (total > 200000) return 0;
  }
  volc::Build build;
  volc::Diagnostics diags;
  bool ok = volc::CompileSources({{"fuzz.txt", source}}, build, diags);
  // Every message names a source line; only the compiler's own faults
  // (a volume it built that breaks an invariant) have none.
  for (const volc::Diagnostic& d : diags) Require(d.file == "fuzz.txt" && d.line >= 1 && !d.message.empty());
  if (!ok) {
    Require(!diags.empty());
    return 0;
  }
  Require(diags.empty());
  const std::vector<uint8_t>& volume = build.volumes[0];
  Require(volc::CheckVolume(volume, build.codes).empty());

  std::string dump = volc::DumpSource(volume, build.codes);
  volc::Build again;
  volc::Diagnostics againDiags;
  Require(volc::CompileSources({{"dump.txt", dump}}, again, againDiags, &build.codes));
  Require(again.volumes[0] == volume);

  std::vector<uint8_t> copy = volume;
  AttachVolume(copy.data());
  VolumeBlockCount = copy[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)build.codes[i].size();
    std::memcpy(&CodeTable[i][1], build.codes[i].data(), build.codes[i].size());
  }
  const volc::Manuscript& m = build.manuscripts[0];
  String<255> text;
  for (size_t l = 0; l < m.lines.size(); l++) {
    for (bool keep : {true, false}) {
      FetchLine((uint16_t)(l + 1), text, keep);
      Require(std::string(text.text, text.len) == Expected(m.lines[l], keep));
    }
  }
  return 0;
}
