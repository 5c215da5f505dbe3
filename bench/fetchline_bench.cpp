// FetchLine over every line of a volume, with and without control bytes,
// for callgrind (bench/run-benchmarks.sh counts the instructions inside
// FetchLine and divides them by the bytes it returned).
//
//   fetchline_bench VOLUME TABLE.bin     fetches every line of VOLUME
//   fetchline_bench --generated DIR      writes DIR/generated.vol and
//                                        DIR/generated.bin, a volume of
//                                        generated English-like text
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/EnglishCorpus.h"
#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"
#include "viewer/ViewerState.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  std::string t = s.str();
  return std::vector<uint8_t>(t.begin(), t.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Every line, twice; the bytes FetchLine returned.
size_t FetchAll() {
  String<255> text;
  size_t bytes = 0;
  for (uint16_t line = 1; line <= TotalLines; line++) {
    FetchLine(line, text, false);
    bytes += text.len;
    FetchLine(line, text, true);
    bytes += text.len;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fetchline_bench VOLUME TABLE.bin | --generated DIR\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--generated") == 0) {
    volc::Build build;
    volc::Diagnostics diags;
    bool ok = volc::CompileSources({{"generated", EnglishCorpus(700000)}}, build, diags);
    for (const volc::Diagnostic& d : diags) std::fprintf(stderr, "%s\n", volc::FormatDiagnostic(d).c_str());
    if (!ok) return 1;
    WriteBytes(std::string(argv[2]) + "/generated.vol", build.volumes[0]);
    WriteBytes(std::string(argv[2]) + "/generated.bin", volc::CodeTableBytes(build.codes));
    return 0;
  }
  std::vector<uint8_t> volume = ReadBytes(argv[1]);
  volc::CodeTable codes;
  if (volume.size() < DescriptorSize + TextBlockSize || !volc::CodeTableFromBytes(ReadBytes(argv[2]), codes)) {
    std::fprintf(stderr, "fetchline_bench: %s or %s is no volume or code table\n", argv[1], argv[2]);
    return 1;
  }
  AttachVolume(volume.data());
  VolumeBlockCount = volume[DescBlockCount];
  TotalLines = DescWord(DescLineCount);
  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)codes[i].size();
    std::memcpy(&CodeTable[i][1], codes[i].data(), codes[i].size());
  }
  size_t bytes = FetchAll();
  std::printf("lines=%u blocks=%u bytes=%zu\n", (unsigned)TotalLines, (unsigned)VolumeBlockCount, bytes);
  return 0;
}
