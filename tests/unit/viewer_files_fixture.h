// A viewer on the PC model with drive C: in a fresh host directory: the
// toolkit started, a volume of numbered lines installed, the view at line
// 1, and helpers for the files of the drive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>

#include "tests/unit/model_fixture.h"
#include "tests/unit/volume_fixture.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/InfoHelp.h"
#include "viewer/MainLoop.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

// "@title", then Lines lines "Line 1", "Line 2", ... and the info lines.
inline std::string NumberedSource(int lines, const std::vector<std::string>& info = {}) {
  std::string s = "@title Test volume\n@scheme 16\n@compress off\n";
  for (const std::string& i : info) s += "@info " + i + "\n";
  for (int i = 1; i <= lines; i++) s += "Line " + std::to_string(i) + "\n";
  return s;
}

struct ViewerFiles : ::testing::Test {
  std::filesystem::path dir;
  TestVolume volume;

  // The machine, the volume and the view; the program runs as
  // C:\VIEW\VEXLO1.EXE with PATH C:\BIN.
  void Start(const ModelConfig& config = ModelConfig(), int lines = 60,
             const std::vector<std::string>& info = {}) {
    ModelProgram program;
    program.path = "C:\\VIEW\\VEXLO1.EXE";
    program.environment = {"PATH=C:\\BIN"};
    StartToolkit(config, program);
    dir = std::filesystem::temp_directory_path() /
          ("vexlo-hist-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "VIEW");
    std::filesystem::create_directories(dir / "BIN");
    ModelSetDrive('C', dir.string());
    ModelSetCurrentDrive('C');
    volume = CompileVolume(NumberedSource(lines, info));
    InstallVolume(volume);
    StartView();
  }

  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Host path of a file of drive C: given as "VIEW\\X".
  std::filesystem::path Host(const std::string& dosPath) const {
    std::string p = dosPath;
    for (char& c : p)
      if (c == '\\') c = '/';
    return dir / p;
  }
  void Put(const std::string& dosPath, const std::string& bytes) const {
    std::ofstream out(Host(dosPath), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  bool Exists(const std::string& dosPath) const { return std::filesystem::exists(Host(dosPath)); }
  std::string Get(const std::string& dosPath) const {
    std::ifstream in(Host(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The view state as start-up leaves it: the screen rows, the colours of
  // the volume's scheme, line 1 on top, no history, no bookmark, no help
  // file found.
  void StartView() {
    ScreenRows = ModelRows();
    ChooseColourScheme();
    CurLine = 1;
    ScrollTop = 0;
    HScroll = 0;
    AutoScrolling = false;
    HistoryCount = 0;
    for (Position& p : History) p = Position{0, 0, 0};
    Bookmark = Position{0, 0, 0};
    ResumeLoaded = false;
    HelpFileFound = false;
    HelpFilePath.Clear();
  }
};
