// One DOSBox run of a scenario: the fresh directory it runs in, the drives
// and files laid out there, the batch file and configuration, DOSBox itself
// under a time limit, and what the run left behind.
//
// Directory of a run:
//   rig/        drive R: the helper, the key script, T.BAT and the results
//   drive-c/    each drive of the scenario (drive-a/, ...)
//   home/       DOSBox's HOME, so that runs share no user configuration
//   dosbox.conf, dosbox.log
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tests/e2e/scenario.h"
#include "tests/e2e/screendump.h"

// The DOS files the build made, by the names scenarios use (TKDEMO.EXE),
// and the rig's own tools.
struct RigTools {
  std::string dosbox;                        // the dosbox program
  std::map<std::string, std::string> exes;   // NAME -> host path
  std::map<std::string, std::string> rig;    // files for R: (KEYHELP.COM, VMODE.COM, ...)
};

// The host path of a DOS path in the run directory Dir.
std::string HostPath(const std::string& dir, const std::string& dosPath);

// The same for a file the run made: names are matched without regard to
// case. Empty when there is no such file.
std::string FindHostFile(const std::string& dir, const std::string& dosPath);

// The batch file R:\T.BAT and the DOSBox configuration of a scenario.
std::string BatchFile(const Scenario& scenario);
std::string ConfigFile(const Scenario& scenario, const std::string& dir);

// A new, empty run directory under $TMPDIR (or /tmp).
bool MakeRunDir(const std::string& name, std::string& dir, std::string& error);

// Lays out the drives, the executables, the scenario's files and the rig
// drive with Batch as T.BAT.
bool LayOut(const Scenario& scenario, const RigTools& tools, const std::string& dir,
            const std::string& batch, std::string& error);

struct DosBoxRun {
  bool finished = false;  // DOSBox ended by itself
  int status = 0;         // its exit status
  double seconds = 0;
};

// Runs DOSBox on Dir's configuration, killing it after Timeout seconds.
bool RunDosBox(const std::string& dosbox, const std::string& dir, int timeout, DosBoxRun& run,
               std::string& error);

// What a run left on the rig drive.
struct RunOutcome {
  DosBoxRun dosbox;
  bool helperFailed = false;      // KEYHELP did not install
  std::string helperMessage;      // what it said
  std::optional<int> exitCode;    // recorded after the program
  bool stateFound = false;        // KEYHELP /FLUSH ran
  int used = 0, steps = 0, finalServed = 0, dumps = 0, lost = 0;
  bool exhausted = false;
  std::map<int, ScreenDump> screens;  // by number; 0 is END.DMP
  std::map<int, std::string> screenErrors;
  std::optional<ScreenDump> exhaustScreen;
  std::string printed;
};

void ReadOutcome(const Scenario& scenario, const std::string& dir, RunOutcome& outcome);

// Removes a run directory and everything in it.
void RemoveTree(const std::string& dir);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
