// volc: compiles manuscript sources into volumes with one shared code
// table, or prints a volume back.
//
//   volc [--out DIR] [--table NAME] [--name VOLUME] SOURCE...
//       writes DIR/VOLUME.vol and DIR/VOLUME_volume.cpp for each source
//       (VOLUME is the source's file name without its extension unless a
//       --name before the source gives it), and DIR/NAME.bin and
//       DIR/NAME.cpp (NAME "codetable") for the table chosen over all of
//       them. Nothing is written when a source breaks a rule: every error
//       is reported as file:line: message.
//   volc --dump VOLUME --codes TABLE.bin     the volume as a source
//   volc --listing VOLUME --codes TABLE.bin  every stored line with its kind
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/volc/volc.h"

namespace fs = std::filesystem;

static bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

static int Usage() {
  std::cerr << "usage: volc [--out DIR] [--table NAME] [--name VOLUME] SOURCE...\n"
               "       volc --dump VOLUME --codes TABLE.bin\n"
               "       volc --listing VOLUME --codes TABLE.bin\n";
  return 2;
}

static int PrintBack(bool listing, const std::string& volumePath, const std::string& codesPath) {
  std::string vol, tab;
  if (!ReadFile(volumePath, vol)) {
    std::cerr << volumePath << ": cannot be read\n";
    return 1;
  }
  if (!ReadFile(codesPath, tab)) {
    std::cerr << codesPath << ": cannot be read\n";
    return 1;
  }
  volc::CodeTable codes;
  if (!volc::CodeTableFromBytes(std::vector<uint8_t>(tab.begin(), tab.end()), codes)) {
    std::cerr << codesPath << ": not a code table (896 bytes)\n";
    return 1;
  }
  std::vector<uint8_t> volume(vol.begin(), vol.end());
  std::cout << (listing ? volc::DumpListing(volume, codes) : volc::DumpSource(volume, codes));
  return 0;
}

int main(int argc, char** argv) {
  std::string outDir = ".", table = "codetable", dump, codesPath;
  bool listing = false;
  std::vector<std::string> sources, names;
  std::string nextName;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--out" && more) outDir = argv[++i];
    else if (a == "--table" && more) table = argv[++i];
    else if ((a == "--dump" || a == "--listing") && more) listing = a == "--listing", dump = argv[++i];
    else if (a == "--codes" && more) codesPath = argv[++i];
    else if (a == "--name" && more) nextName = argv[++i];
    else if (!a.empty() && a[0] == '-') return Usage();
    else {
      sources.push_back(a);
      names.push_back(nextName.empty() ? fs::path(a).stem().string() : nextName);
      nextName.clear();
    }
  }
  if (!dump.empty()) return codesPath.empty() || !sources.empty() ? Usage() : PrintBack(listing, dump, codesPath);
  if (sources.empty()) return Usage();

  std::vector<volc::SourceFile> files;
  for (const std::string& s : sources) {
    volc::SourceFile f{s, ""};
    if (!ReadFile(s, f.text)) {
      std::cerr << s << ": cannot be read\n";
      return 1;
    }
    files.push_back(f);
  }
  volc::Build build;
  volc::Diagnostics diags;
  bool ok = volc::CompileSources(files, build, diags);
  // By source, in the order given, and by line.
  auto rank = [&](const volc::Diagnostic& d) {
    return std::find(sources.begin(), sources.end(), d.file) - sources.begin();
  };
  std::stable_sort(diags.begin(), diags.end(), [&](const volc::Diagnostic& a, const volc::Diagnostic& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.line < b.line;
  });
  for (const volc::Diagnostic& d : diags) std::cerr << volc::FormatDiagnostic(d) << "\n";
  if (!ok) {
    size_t errors = std::count_if(diags.begin(), diags.end(), [](const volc::Diagnostic& d) { return !d.warning; });
    std::cerr << "volc: " << errors << (errors == 1 ? " error" : " errors") << "; nothing written\n";
    return 1;
  }

  // Every output goes to a temporary name first and is renamed only when
  // all of them are written.
  std::vector<std::pair<fs::path, std::string>> outputs;
  for (size_t i = 0; i < files.size(); i++) {
    const std::string& name = names[i];
    const std::vector<uint8_t>& v = build.volumes[i];
    outputs.push_back({fs::path(outDir) / (name + ".vol"), std::string(v.begin(), v.end())});
    outputs.push_back({fs::path(outDir) / (name + "_volume.cpp"), volc::VolumeSource(name, v[0])});
  }
  std::vector<uint8_t> tableBytes = volc::CodeTableBytes(build.codes);
  outputs.push_back({fs::path(outDir) / (table + ".bin"), std::string(tableBytes.begin(), tableBytes.end())});
  outputs.push_back({fs::path(outDir) / (table + ".cpp"), volc::CodeTableSource(build.codes)});
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const auto& [path, bytes] : outputs) {
    fs::path tmp = path;
    tmp += ".tmp";
    std::ofstream f(tmp, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    f.close();
    if (!f) {
      std::cerr << tmp.string() << ": cannot be written\n";
      for (const auto& o : outputs) fs::remove(fs::path(o.first).concat(".tmp"), ec);
      return 1;
    }
  }
  for (const auto& o : outputs) {
    fs::path tmp = o.first;
    tmp += ".tmp";
    fs::rename(tmp, o.first, ec);
    if (ec) {
      std::cerr << o.first.string() << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}
