// One DOSBox run: directory, drives, batch file, configuration, the run
// under a time limit, and its results.
#include "tests/e2e/rig.h"

#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string DriveDir(const std::string& dir, char letter) {
  return dir + "/drive-" + (char)tolower((unsigned char)letter);
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = (char)toupper((unsigned char)c);
  return out;
}

// The components of a DOS path after "C:\".
std::vector<std::string> PathParts(const std::string& dosPath) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 3; i <= dosPath.size(); ++i) {
    if (i == dosPath.size() || dosPath[i] == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += dosPath[i];
    }
  }
  return parts;
}

std::string HostDirOfPath(const std::string& dir, const std::string& dosPath) {
  return dosPath[0] == 'R' ? dir + "/rig" : DriveDir(dir, dosPath[0]);
}

// Hard disk images: one FAT partition from the second track on, written
// with mtools from the drive's directory, and read back into it after the
// run so that the expectations see what DOS left.
const int ImageSectors = 63, ImageHeads = 16;
const long ImagePartitionStart = ImageSectors;  // in sectors

std::string ImagePath(const std::string& dir, char letter) { return DriveDir(dir, letter) + ".img"; }

int ImageCylinders(const DriveSetup& d) {
  long perCylinder = (long)ImageSectors * ImageHeads * 512;
  return (int)(((long)d.imageKb * 1024 + perCylinder - 1) / perCylinder);
}

std::string ImageSpec(const std::string& dir, char letter) {
  return "'" + ImagePath(dir, letter) + "@@" + std::to_string(ImagePartitionStart * 512) + "'";
}

int Shell(const std::string& command) {
  return system(("MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 " + command + " >/dev/null 2>&1").c_str());
}

bool MakeDiskImage(const std::string& dir, const DriveSetup& d, std::string& error) {
  long cylinders = ImageCylinders(d);
  long sectors = cylinders * ImageHeads * ImageSectors;
  std::vector<uint8_t> mbr(512, 0);
  uint8_t* entry = mbr.data() + 0x1BE;
  long last = cylinders - 1;
  uint8_t chs[8] = {0x80, 1, 1, 0, 0x06, (uint8_t)(ImageHeads - 1),
                    (uint8_t)(ImageSectors | ((last >> 8) << 6)), (uint8_t)last};
  memcpy(entry, chs, 8);
  uint32_t start = (uint32_t)ImagePartitionStart, count = (uint32_t)(sectors - ImagePartitionStart);
  memcpy(entry + 8, &start, 4);
  memcpy(entry + 12, &count, 4);
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  std::string path = ImagePath(dir, d.letter);
  {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)mbr.data(), 512);
    out.seekp(sectors * 512 - 1);
    out.put(0);
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  std::string spec = ImageSpec(dir, d.letter);
  if (Shell("mformat -i " + spec + " -T " + std::to_string(count) + " -h " + std::to_string(ImageHeads) + " -s " +
            std::to_string(ImageSectors) + " -H " + std::to_string(ImagePartitionStart) + " ::") != 0) {
    error = "mformat cannot format " + path + " (the Debian package mtools)";
    return false;
  }
  std::string drive = DriveDir(dir, d.letter);
  if (!fs::is_empty(drive) && Shell("cd '" + drive + "' && mcopy -s -Q -i " + spec + " * ::/") != 0) {
    error = "mcopy cannot fill " + path;
    return false;
  }
  return true;
}

void ReadDiskImage(const std::string& dir, const DriveSetup& d) {
  std::string drive = DriveDir(dir, d.letter);
  std::error_code ec;
  fs::remove_all(drive, ec);
  fs::create_directories(drive, ec);
  Shell("mcopy -s -n -i " + ImageSpec(dir, d.letter) + " '::/*' '" + drive + "/'");
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// "used=3 steps=5 ..." as numbers.
std::map<std::string, int> StateFields(const std::string& line) {
  std::map<std::string, int> fields;
  std::istringstream in(line);
  std::string item;
  while (in >> item) {
    size_t eq = item.find('=');
    if (eq != std::string::npos) fields[item.substr(0, eq)] = atoi(item.c_str() + eq + 1);
  }
  return fields;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return (bool)out;
}

std::string HostPath(const std::string& dir, const std::string& dosPath) {
  std::string path = HostDirOfPath(dir, dosPath);
  for (const std::string& part : PathParts(dosPath)) path += "/" + part;
  return path;
}

std::string FindHostFile(const std::string& dir, const std::string& dosPath) {
  std::string path = HostDirOfPath(dir, dosPath);
  for (const std::string& part : PathParts(dosPath)) {
    std::error_code ec;
    std::string found;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
      std::string name = entry.path().filename().string();
      if (Upper(name) == Upper(part)) {
        found = path + "/" + name;
        break;
      }
    }
    if (found.empty()) return "";
    path = found;
  }
  return path;
}

std::string BatchFile(const Scenario& s) {
  std::string b;
  auto line = [&](const std::string& l) { b += l + "\r\n"; };
  line("@echo off");
  line("R:\\KEYHELP.COM R:\\KEYS.BIN >R:\\HELPER.TXT");
  line("if errorlevel 1 goto nohelper");
  line("cls");
  for (const std::string& e : s.environment) line("set " + e);
  for (const std::string& c : s.before) line(c);
  line(s.cd.substr(0, 2));
  line("cd " + s.cd.substr(2));
  line(s.run);
  // The exit code: every test whose level is reached appends its number.
  line("echo begin>R:\\EL.TXT");
  for (int n = 1; n <= 255; ++n) line("if errorlevel " + std::to_string(n) + " echo " + std::to_string(n) + ">>R:\\EL.TXT");
  line("R:\\KEYHELP.COM /FLUSH >>R:\\HELPER.TXT");
  line("goto end");
  line(":nohelper");
  line("echo failed>R:\\NOHELPER.TXT");
  line(":end");
  return b;
}

std::string ConfigFile(const Scenario& s, const std::string& dir) {
  std::string c;
  auto line = [&](const std::string& l) { c += l + "\n"; };
  line("[sdl]");
  line("fullscreen=false");
  line("output=surface");
  line("autolock=false");
  line("waitonerror=false");
  line("[dosbox]");
  line("machine=" + s.machine);
  line("memsize=" + std::to_string(s.memsize));
  line("captures=" + dir + "/capture");
  line("[render]");
  line("frameskip=0");
  line("[cpu]");
  line("core=normal");
  line("cycles=fixed " + std::to_string(s.cycles));
  line("[mixer]");
  line("nosound=true");
  line("[midi]");
  line("mpu401=none");
  line("mididevice=none");
  line("[sblaster]");
  line("sbtype=none");
  line("[gus]");
  line("gus=false");
  line("[speaker]");
  line("pcspeaker=false");
  line("tandy=off");
  line("disney=false");
  line("[joystick]");
  line("joysticktype=none");
  line("[serial]");
  line("serial1=disabled");
  line("serial2=disabled");
  line("[dos]");
  line("xms=true");
  line("ems=" + std::string(s.ems ? "true" : "false"));
  line("umb=true");
  line("keyboardlayout=none");
  line("[ipx]");
  line("ipx=false");
  line("[autoexec]");
  line("@mount r \"" + dir + "/rig\"");
  for (const DriveSetup& d : s.drives) {
    std::string m = std::string("@mount ") + (char)tolower((unsigned char)d.letter) + " \"" +
                    DriveDir(dir, d.letter) + "\"";
    if (d.imageKb)
      m = std::string("@imgmount ") + (char)tolower((unsigned char)d.letter) + " \"" + ImagePath(dir, d.letter) +
          "\" -t hdd -size 512," + std::to_string(ImageSectors) + "," + std::to_string(ImageHeads) + "," +
          std::to_string(ImageCylinders(d)) + " -fs fat";
    if (d.floppy) m += " -t floppy";
    if (d.freeSize >= 0) m += " -freesize " + std::to_string(d.freeSize);
    line(m);
  }
  line("@r:");
  line("@call R:\\T.BAT");
  line("@exit");
  return c;
}

bool MakeRunDir(const std::string& name, std::string& dir, std::string& error) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexlo-e2e-" + name + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) {
    error = "cannot make a directory like " + pattern;
    return false;
  }
  dir = buf.data();
  return true;
}

bool LayOut(const Scenario& s, const RigTools& tools, const std::string& dir, const std::string& batch,
            std::string& error) {
  std::error_code ec;
  fs::create_directories(dir + "/rig", ec);
  fs::create_directories(dir + "/home", ec);
  for (const DriveSetup& d : s.drives) fs::create_directories(DriveDir(dir, d.letter), ec);
  auto copy = [&](const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path(), ec);
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
      error = "cannot copy " + from + " to " + to + ": " + ec.message();
      return false;
    }
    return true;
  };
  for (const auto& [name, path] : tools.rig)
    if (!copy(path, dir + "/rig/" + name)) return false;
  for (const ExeSetup& e : s.exes) {
    auto it = tools.exes.find(e.name);
    if (it == tools.exes.end()) {
      error = e.name + " is not among the executables the build made";
      return false;
    }
    if (!copy(it->second, HostPath(dir, e.dosPath))) return false;
  }
  for (const std::string& d : s.dirs) fs::create_directories(HostPath(dir, d), ec);
  for (const FileSetup& f : s.files) {
    std::string path = HostPath(dir, f.dosPath);
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!WriteWholeFile(path, f.bytes)) {
      error = "cannot write " + path;
      return false;
    }
  }
  for (const DriveSetup& d : s.drives)
    if (d.imageKb && !MakeDiskImage(dir, d, error)) return false;
  if (!WriteWholeFile(dir + "/rig/KEYS.BIN", ScriptFile(s)) || !WriteWholeFile(dir + "/rig/T.BAT", batch) ||
      !WriteWholeFile(dir + "/dosbox.conf", ConfigFile(s, dir))) {
    error = "cannot write the rig files in " + dir;
    return false;
  }
  return true;
}

bool RunDosBox(const std::string& dosbox, const std::string& dir, int timeout, DosBoxRun& run,
               std::string& error) {
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    error = "cannot fork";
    return false;
  }
  if (pid == 0) {
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int log = open((dir + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0) dup2(in, 0);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string conf = dir + "/dosbox.conf";
    execlp(dosbox.c_str(), "dosbox", "-conf", conf.c_str(), "-noconsole", (char*)nullptr);
    _exit(127);
  }
  setpgid(pid, pid);
  int status = 0;
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      run.finished = true;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Now() - start > timeout) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.finished = false;
      break;
    }
    usleep(20000);
  }
  run.seconds = Now() - start;
  if (run.finished && run.status == 127) {
    error = "cannot start " + dosbox;
    return false;
  }
  return true;
}

void ReadOutcome(const Scenario& s, const std::string& dir, RunOutcome& o) {
  for (const DriveSetup& d : s.drives)
    if (d.imageKb) ReadDiskImage(dir, d);
  std::string rig = dir + "/rig/", text;
  ReadWholeFile(rig + "HELPER.TXT", o.helperMessage);
  o.helperFailed = fs::exists(rig + "NOHELPER.TXT");
  if (ReadWholeFile(rig + "EL.TXT", text)) {
    std::istringstream in(text);
    std::string l;
    bool begun = false;
    while (std::getline(in, l)) {
      while (!l.empty() && isspace((unsigned char)l.back())) l.pop_back();
      if (l == "begin") {
        begun = true;
        o.exitCode = 0;
      } else if (begun && !l.empty()) {
        o.exitCode = atoi(l.c_str());
      }
    }
  }
  if (ReadWholeFile(rig + "STATE.TXT", text) || ReadWholeFile(rig + "EXHAUST.TXT", text)) {
    auto f = StateFields(text);
    o.stateFound = fs::exists(rig + "STATE.TXT");
    o.used = f["used"];
    o.steps = f["steps"];
    o.finalServed = f["final"];
    o.dumps = f["dumps"];
    o.lost = f["lost"];
  }
  o.exhausted = fs::exists(rig + "EXHAUST.TXT");
  for (int n = 0; n <= s.dumpCount; ++n) {
    std::string path = rig + (n == 0 ? std::string("END.DMP") : "SCR" + std::to_string(n) + ".DMP");
    if (!fs::exists(path)) continue;
    ScreenDump d;
    std::string error;
    if (ReadScreenDump(path, d, error))
      o.screens[n] = d;
    else
      o.screenErrors[n] = error;
  }
  ScreenDump d;
  std::string error;
  if (ReadScreenDump(rig + "EXHAUST.DMP", d, error)) o.exhaustScreen = d;
  ReadWholeFile(rig + "PRINTED.CAP", o.printed);
}

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}
