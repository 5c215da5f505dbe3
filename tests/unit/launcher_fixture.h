// The launcher tests' frame: the PC model with drive C: a fresh host
// directory (more drives on request), the program's block of a chosen size
// with a pattern in its swapped image, EMS as configured, and the store
// and launcher state of a freshly loaded program.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "launcher/Launcher.h"
#include "launcher/Swapper.h"
#include "machine/host/model_exec.h"
#include "model_fixture.h"
#include "runtime/dos.h"
#include "runtime/exec.h"
#include "runtime/files.h"

namespace fs = std::filesystem;

// Paragraphs of the program's block in most tests: an image of about 128 KB.
const uint16_t TestBlockParas = 0x2200;

class LauncherTest : public ::testing::Test {
 protected:
  std::map<char, fs::path> roots;

  void SetUp() override {
    StartMachine(ModelConfig(), ModelProgram{"C:\\VIEWER.EXE", "", {"PATH=C:\\BIN"}});
    AddDrive('C');
    ModelSetProgramBlockParas(TestBlockParas);
    EmsAllowed = 1;
    EmsStoreActive = FileStoreActive = 0;
    SwapByteCount = 0;
    ExecResult = 0;
    SwapFileName.SetAt(7, '1');
    PrepareSwapProc = PrepareSwapStore;
    RunSwappedProc = RunSwappedOut;
    ReleaseSwapProc = ReleaseSwapStore;
    RtExchangeVectors = nullptr;
    IOResult();
    FillImage();
  }
  void TearDown() override {
    RtExchangeVectors = nullptr;
    for (const auto& d : roots) fs::remove_all(d.second);
    roots.clear();
  }

  // A drive from a fresh host directory.
  fs::path AddDrive(char letter, bool fixedDisk = true) {
    std::string tmpl = (fs::temp_directory_path() / "vexlo-launcher-XXXXXX").string();
    fs::path root = mkdtemp(tmpl.data());
    roots[letter] = root;
    ModelSetDrive(letter, root.string(), fixedDisk);
    return root;
  }
  fs::path Root(char letter) { return roots.at(letter); }

  // A file at Rel, a DOS path from the drive's root ("BIN\\X.COM").
  void Put(char drive, std::string rel, const std::string& content = "program") {
    for (char& c : rel)
      if (c == '\\') c = '/';
    fs::path p = Root(drive) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Sets a file's time stamp to noon of the given day.
  void Date(char drive, const std::string& rel, int year, int month, int day) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    struct utimbuf times;
    times.actime = times.modtime = mktime(&tm);
    utime((Root(drive) / rel).c_str(), &times);
  }
  bool Exists(char drive, const std::string& rel) { return fs::exists(Root(drive) / rel); }

  // The image: every byte from SwapStart to the block's end its own value.
  static uint8_t ImageByte(uint32_t i) { return (uint8_t)(i * 13 + i / 251); }
  uint32_t ImageBytes() { return (uint32_t)(ImageEnd() - SwapStartAddress()); }
  void FillImage() {
    uint8_t* p = SwapStartAddress();
    for (uint32_t i = 0; i < ImageBytes(); i++) p[i] = ImageByte(i);
  }
  // The first byte of the image (or of its first Length bytes) that
  // differs from the pattern, -1 for none.
  long ImageDamage(uint32_t length = 0) {
    const uint8_t* p = SwapStartAddress();
    for (uint32_t i = 0; i < (length ? length : ImageBytes()); i++)
      if (p[i] != ImageByte(i)) return (long)i;
    return -1;
  }
};
