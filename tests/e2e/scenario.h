// A scenario of the end-to-end rig: the DOS machine and drive to set up,
// the program to run, the key script, and what to find afterwards. The
// format is described in README.md beside this file.
#pragma once

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Operations of the helper's key script (the numbers are the file's).
enum : uint8_t { StepKey = 1, StepGreyKey = 2, StepWait = 3, StepDump = 4, StepPrinter = 5 };

struct ScriptStep {
  uint8_t op;
  uint16_t arg;      // key word, ticks, or printer status
  int line;          // scenario line, for messages
  std::string what;  // "key Down", "wait 18", "dump 2 (menu)"
};

struct DriveSetup {
  char letter;    // 'C'
  bool floppy;    // mounted with -t floppy
  int freeSize;   // -freesize N (MB, or KB for a floppy); -1 for none
  int imageKb = 0;  // a hard disk image of this size (imgmount -t hdd); 0 for a directory
};

struct ExeSetup {
  std::string name;     // the name the build knows it by: TKDEMO.EXE
  std::string dosPath;  // where it goes: C:\TKDEMO.EXE
  int line;
};

struct FileSetup {
  std::string dosPath;
  std::string bytes;
};

// A reference to a dump: its number (1..), or 0 for the screen the program
// left behind (END.DMP).
struct DumpRef {
  int number;
  std::string text;  // as written, for messages
};

struct ScreenExpect {
  int line;
  DumpRef dump;
  int firstRow, lastRow;          // lastRow 0: to the screen's last row
  std::vector<std::string> rows;  // CP437 text from firstRow on; rows not given are blank
};

struct AttrExpect {
  int line;
  DumpRef dump;
  int firstRow;
  std::vector<std::vector<int>> rows;  // attribute per cell, -1 for any; short rows end checks
  bool hex;                            // written in hexadecimal (else legend letters)
};

struct VideoExpect {
  int line;
  DumpRef dump;
  std::optional<int> mode, rows, cols, cursorRow, cursorCol, shape, blink;
  std::optional<bool> hidden;
};

enum class FileCheck { Content, Exists, Absent };

struct FileExpect {
  int line;
  std::string dosPath;
  FileCheck check;
  std::string bytes;
};

struct Scenario {
  std::string path;  // the scenario file
  std::string name;  // its base name without .scn

  std::string machine = "svga_s3";
  int memsize = 16;
  bool ems = true;
  int cycles = 10000;
  int timeout = 30;  // seconds of host time for the whole DOSBox run

  std::vector<DriveSetup> drives;
  std::vector<ExeSetup> exes;
  std::vector<std::string> dirs;
  std::vector<FileSetup> files;
  std::vector<std::string> environment;  // NAME=VALUE
  std::string cd;                        // current drive and directory
  std::vector<std::string> before;       // batch lines before the program
  std::string run;                       // the program's command line

  std::vector<ScriptStep> steps;
  std::vector<ScriptStep> finalKeys;
  int dumpCount = 0;
  std::map<std::string, int> dumpLabels;

  std::map<char, int> legend;
  std::optional<int> exitCode = 0;  // nullopt: any
  int exitLine = 0;
  std::vector<ScreenExpect> screens;
  std::vector<AttrExpect> attrs;
  std::vector<VideoExpect> videos;
  std::vector<FileExpect> fileExpects;
  std::optional<std::string> printer;
  int printerLine = 0;
  bool expectExhausted = false;  // the key script is to run out (the rig's own test)
};

// Reads and checks a scenario file. False, with Error naming the file and
// line, when it is not valid.
bool ParseScenarioFile(const std::string& path, Scenario& scenario, std::string& error);

// The same from text; Dir is where "from" files are looked for.
bool ParseScenarioText(const std::string& text, const std::string& path, const std::string& dir,
                       Scenario& scenario, std::string& error);

// The helper's script file for the scenario's steps.
std::string ScriptFile(const Scenario& scenario);
