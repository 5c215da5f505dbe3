// vexlo_e2e: runs one scenario in DOSBox and compares what it finds.
//
//   vexlo_e2e SCENARIO.scn --dosbox PATH --rig KEYHELP.COM=PATH ...
//             [--exe NAME=PATH ...] [--font FILE] [--keep] [--pictures DIR]
//   vexlo_e2e --extract-font OUT --dosbox PATH --rig FONTDUMP.COM=PATH
//
// Exit code 0 when the scenario passes, 1 when it fails (also when an
// executable it needs is not built), 2 when it cannot be run (a bad
// scenario, no DOSBox). A failed run's directory is kept and its path
// printed, with pictures of its screens when the font exists.
// With --pictures, a passing run draws each labelled dump as DIR/LABEL.png
// (the README's pictures are made so).
#include <stdio.h>

#include <string>

#include "tests/e2e/check.h"
#include "tests/e2e/rig.h"
#include "tests/e2e/scenario.h"
#include "tests/e2e/screendump.h"

namespace {

const int ExitPass = 0, ExitFail = 1, ExitCannot = 2;

struct Options {
  std::string scenario, extractFont, font, pictures;
  RigTools tools;
  bool keep = false;
};

bool AddPair(std::map<std::string, std::string>& to, const std::string& arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  to[arg.substr(0, eq)] = arg.substr(eq + 1);
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--dosbox" && hasValue) {
      o.tools.dosbox = argv[++i];
    } else if (a == "--exe" && hasValue) {
      if (!AddPair(o.tools.exes, argv[++i])) return false;
    } else if (a == "--rig" && hasValue) {
      if (!AddPair(o.tools.rig, argv[++i])) return false;
    } else if (a == "--font" && hasValue) {
      o.font = argv[++i];
    } else if (a == "--extract-font" && hasValue) {
      o.extractFont = argv[++i];
    } else if (a == "--pictures" && hasValue) {
      o.pictures = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a[0] != '-' && o.scenario.empty()) {
      o.scenario = a;
    } else {
      return false;
    }
  }
  if (o.tools.dosbox.empty()) o.tools.dosbox = "dosbox";
  return !o.scenario.empty() || !o.extractFont.empty();
}

// Runs FONTDUMP.COM on a VGA and keeps the font it writes.
int ExtractFont(const Options& o) {
  Scenario s;
  s.name = "font";
  s.machine = "vgaonly";
  s.run = "R:\\FONTDUMP.COM";
  s.drives.push_back(DriveSetup{'C', false, -1});
  s.cd = "C:\\";
  std::string dir, error, font;
  DosBoxRun run;
  if (!MakeRunDir(s.name, dir, error) ||
      !LayOut(s, o.tools, dir, "@echo off\r\nR:\\FONTDUMP.COM\r\n", error) ||
      !RunDosBox(o.tools.dosbox, dir, 60, run, error)) {
    fprintf(stderr, "vexlo_e2e: %s\n", error.c_str());
    return ExitCannot;
  }
  if (!run.finished || !ReadWholeFile(dir + "/rig/VGAFONT.BIN", font) || font.size() != 4096) {
    fprintf(stderr, "vexlo_e2e: DOSBox wrote no font; the run is kept in %s\n", dir.c_str());
    return ExitCannot;
  }
  std::string part = o.extractFont + ".part";
  if (!WriteWholeFile(part, font) || rename(part.c_str(), o.extractFont.c_str()) != 0) {
    fprintf(stderr, "vexlo_e2e: cannot write %s\n", o.extractFont.c_str());
    return ExitCannot;
  }
  RemoveTree(dir);
  return ExitPass;
}

// Pictures of the run's screens beside its results, for looking at them.
void WritePictures(const RunOutcome& outcome, const std::string& fontPath, const std::string& dir) {
  std::string font, error;
  if (fontPath.empty() || !ReadFont(fontPath, font, error)) return;
  std::string list;
  auto write = [&](const ScreenDump& d, const std::string& name) {
    if (WriteWholeFile(dir + "/" + name, DumpAsPng(d, font))) list += " " + name;
  };
  for (const auto& [n, d] : outcome.screens) write(d, n == 0 ? "END.png" : "SCR" + std::to_string(n) + ".png");
  if (outcome.exhaustScreen) write(*outcome.exhaustScreen, "EXHAUST.png");
  if (!list.empty()) printf("pictures:%s\n", list.c_str());
}

// The labelled dumps of a passing run as DIR/LABEL.png; false, with a
// message, when one cannot be drawn or written.
bool WriteLabelledPictures(const Scenario& s, const RunOutcome& outcome, const Options& o) {
  std::string font, error;
  if (!ReadFont(o.font, font, error)) {
    fprintf(stderr, "vexlo_e2e: --pictures needs the font: %s\n", error.c_str());
    return false;
  }
  for (const auto& [label, number] : s.dumpLabels) {
    std::string path = o.pictures + "/" + label + ".png";
    auto d = outcome.screens.find(number);
    if (d == outcome.screens.end() || !WriteWholeFile(path, DumpAsPng(d->second, font))) {
      fprintf(stderr, "vexlo_e2e: cannot write %s\n", path.c_str());
      return false;
    }
    printf("picture: %s\n", path.c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    fprintf(stderr,
            "usage: vexlo_e2e SCENARIO.scn --dosbox PATH --rig NAME=PATH... [--exe NAME=PATH...]\n"
            "                 [--font FILE] [--keep] [--pictures DIR]\n"
            "       vexlo_e2e --extract-font OUT --dosbox PATH --rig FONTDUMP.COM=PATH\n");
    return ExitCannot;
  }
  if (!o.extractFont.empty()) return ExtractFont(o);

  Scenario s;
  std::string error;
  if (!ParseScenarioFile(o.scenario, s, error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return ExitCannot;
  }
  for (const ExeSetup& e : s.exes) {
    if (!o.tools.exes.count(e.name)) {
      printf("FAIL %s: %s is not built (no --exe %s=PATH)\n", s.name.c_str(), e.name.c_str(), e.name.c_str());
      return ExitFail;
    }
  }
  if (!o.tools.rig.count("KEYHELP.COM")) {
    fprintf(stderr, "vexlo_e2e: --rig KEYHELP.COM=PATH is missing\n");
    return ExitCannot;
  }

  std::string dir;
  RunOutcome outcome;
  if (!MakeRunDir(s.name, dir, error) || !LayOut(s, o.tools, dir, BatchFile(s), error) ||
      !RunDosBox(o.tools.dosbox, dir, s.timeout, outcome.dosbox, error)) {
    fprintf(stderr, "vexlo_e2e: %s\n", error.c_str());
    return ExitCannot;
  }
  ReadOutcome(s, dir, outcome);
  std::vector<std::string> failures = CheckOutcome(s, outcome, dir);

  if (failures.empty()) {
    printf("PASS %s (%.1f s in DOSBox)\n", s.name.c_str(), outcome.dosbox.seconds);
    if (!o.pictures.empty() && !WriteLabelledPictures(s, outcome, o)) return ExitCannot;
    if (o.keep)
      printf("run directory: %s\n", dir.c_str());
    else
      RemoveTree(dir);
    return ExitPass;
  }
  printf("FAIL %s (%s)\n", s.name.c_str(), s.path.c_str());
  for (const std::string& f : failures) printf("- %s\n", f.c_str());
  if (outcome.stateFound)
    printf("helper: %d of %d steps used, %d final keys, %d dumps, DOSBox ran %.1f s\n", outcome.used,
           outcome.steps, outcome.finalServed, outcome.dumps, outcome.dosbox.seconds);
  WritePictures(outcome, o.font, dir);
  printf("run directory kept: %s\n", dir.c_str());
  return ExitFail;
}
