// The program launcher: name resolution, the swap file's place and name,
// and the choice between the swapped run and the plain execute.
#include "launcher/Launcher.h"

#include "runtime/dos.h"
#include "runtime/exec.h"
#include "runtime/files.h"
#include "runtime/params.h"

uint16_t ExecResult;
PrepareSwapRoutine PrepareSwapProc;
RunSwappedRoutine RunSwappedProc;
ReleaseSwapRoutine ReleaseSwapProc;
String<11> SwapFileName = {11, {'q', 'v', 's', 'w', 'a', 'p', '1', '.', '$', '$', '$'}};

namespace {

const uint8_t SwapDigitPos = 7;

// Working values of one ExecuteProgram; they lie in the swapped image,
// where the swapped run reads the name and the parameters before the
// image goes out.
String<255> ProgName;
String<255> Params;
String<3> SwapPrefix;  // the swap directory cut to its root: letter, colon, backslash
String<16> SwapPath;
SearchRec Found;
FileRec StaleSwapFile;

bool HasDot(StrArg s) {
  for (uint16_t i = 1; i <= StrLength(s); i++)
    if (StrChar(s, i) == '.') return true;
  return false;
}

// The program along the current directory and PATH: the name itself when
// it has an extension, else with ".com" in every place before ".exe" in
// any. A name without an extension never matches as it is: DOS would load
// a data file of that name as a program.
String<80> SearchProgram(bool noDot) {
  String<255> path = GetEnv("path"_s);
  String<80> found;
  found.Clear();
  if (!noDot) {
    found.Assign(FileSearch(ProgName, path));
    return found;
  }
  String<255> name;
  name.Assign(ProgName);
  name.Append(".com"_s);
  found.Assign(FileSearch(name, path));
  if (found.Length() == 0) {
    name.Assign(ProgName);
    name.Append(".exe"_s);
    found.Assign(FileSearch(name, path));
  }
  return found;
}

// The current directory of C: when C: is a fixed disk, else empty; the
// current drive and directory are put back after the probe.
String<80> FixedDiskCDir() {
  String<80> dir, saved;
  dir.Clear();
  saved.Assign(GetCurrentDir(0));
  ChangeDir("C:"_s);
  if (IOResult() == 0) {
    dir.Assign(GetCurrentDir(0));
    if (!CurrentDriveIsFixedDisk()) dir.Clear();
    ChangeDir(saved);
    IOResult();
  }
  return dir;
}

// The places a swap file may go to, in order: the current drive when it
// is a fixed disk, else C: when that is one, else the current drive. Step
// 0..2 gives each in turn, empty where it does not apply; the first that
// applies is the swap directory, the others are tried when the swap file
// cannot be set up there.
String<80> SwapDirCandidate(uint8_t step) {
  String<80> dir;
  dir.Clear();
  if (step == 0 && CurrentDriveIsFixedDisk()) dir.Assign(GetCurrentDir(0));
  if (step == 1) dir.Assign(FixedDiskCDir());
  if (step == 2) dir.Assign(GetCurrentDir(0));
  return dir;
}

// From the current digit on, the first name that is free in the swap
// root, erasing stale files (never one that a live instance still reads
// back); a name still taken at '9' stays chosen (the swap file's creation
// then refuses to touch it).
void ChooseSwapName() {
  for (;;) {
    SwapPath.Assign(SwapPrefix);
    SwapPath.Append(SwapFileName);
    FindFirst(SwapPath, AnyFileAttr, Found);
    if (DosResult != 0) return;
    if (SwapFileIsStale(Found.time) && !SwapFileIsLive(SwapPath)) {
      Assign(StaleSwapFile, SwapPath);
      Erase(StaleSwapFile);
      // A stale file that stays (read-only, a directory, a protected
      // disk) is passed over like one in use.
      if (IOResult() == 0) continue;
    }
    char digit = SwapFileName.At(SwapDigitPos);
    if (digit == '9') return;
    SwapFileName.SetAt(SwapDigitPos, (char)(digit + 1));
  }
}

// The extension of the program's name, upper-cased: what follows the
// last "." of its last step; empty for none.
String<3> Extension(StrArg name) {
  String<3> ext;
  ext.Clear();
  uint16_t n = StrLength(name), dot = 0;
  for (uint16_t i = 1; i <= n; i++) {
    char c = StrChar(name, (uint8_t)i);
    if (c == '.') dot = i;
    if (c == '\\' || c == ':') dot = 0;
  }
  if (dot == 0 || n - dot > 3) return ext;
  for (uint16_t i = dot + 1; i <= n; i++) ext.Append((char)Upcase(StrChar(name, (uint8_t)i)));
  return ext;
}

// DOS's error for a file that is no program.
const uint16_t BadFormat = 11;

// 0 when ProgName is a program that DOS loads as one: a .COM file, or an
// .EXE file that starts with an EXE header. DOS would run any other
// file's bytes as code: for it the ExecResult that says why not.
uint16_t ProgramFileError() {
  String<3> ext = Extension(ProgName);
  if (StrEqual(ext, "COM"_s)) return 0;
  if (!StrEqual(ext, "EXE"_s)) return BadFormat;
  uint8_t head[2];
  if (!ReadFileStart(ProgName, head, 2)) return DosResult == 30 ? BadFormat : DosResult;
  bool header = (head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M');
  return header ? 0 : BadFormat;
}

// Whether the found program may run; a batch file runs through the
// command interpreter that COMSPEC names, with "/C" and the batch file's
// path in front of the parameters. Otherwise ExecResult tells why not.
bool IsRunnable() {
  if (StrEqual(Extension(ProgName), "BAT"_s)) {
    String<255> tail;
    tail.Assign("/C "_s);
    tail.Append(ProgName);
    if (Params.Length() > 0) {
      tail.Append(' ');
      tail.Append(Params);
    }
    Params.Assign(tail);
    ProgName.Assign(GetEnv("comspec"_s));
  }
  uint16_t error = ProgramFileError();
  if (error != 0) ExecResult = error;
  return error == 0;
}

void ExecDirect() {
  SwapVectors();
  Exec(ProgName, Params);
  SwapVectors();
  ExecResult = DosResult;
}

}  // namespace

bool CurrentDriveIsFixedDisk() {
  DriveAllocation info;
  return GetDriveAllocation(0, info) && info.media == 0xF8;
}

bool SwapFileIsStale(uint32_t fileTime) {
  uint16_t year, month, day, dayOfWeek;
  GetDate(year, month, day, dayOfWeek);
  DateTime t;
  UnpackTime(fileTime, t);
  if ((uint16_t)(day - 1) > t.day || (uint16_t)(month - 1) > t.month) return true;
  // A file from an earlier year is stale too, unless it is yesterday's.
  bool yesterday = t.year + 1 == year && month == 1 && day == 1 && t.month == 12 && t.day == 31;
  return t.year < year && !yesterday;
}

bool SwapFileIsLive(StrArg path) {
  uint8_t n = StrLength(path);
  if (n == 0 || n >= LiveNameSize) return false;
  uint16_t seg = FirstMemoryBlock();
  for (uint16_t blocks = 0; blocks < 0x4000; blocks++) {
    FarPtr header = MakeFar(seg, 0);
    uint8_t kind = PeekB(header);
    if (kind != 'M' && kind != 'Z') return false;
    uint16_t owner = PeekW(header + 1), paras = PeekW(header + 3);
    // A program's own block: its prefix lies right behind the header.
    if (owner == (uint16_t)(seg + 1)) {
      uint16_t scan = paras < ResidentScanBytes / 16 ? (uint16_t)(paras * 16) : (uint16_t)ResidentScanBytes;
      FarPtr block = MakeFar(owner, 0);
      for (uint16_t at = 0; at + n < scan; at++) {
        uint8_t i = 0;
        while (i < n && PeekB(block + (uint16_t)(at + i)) == (uint8_t)StrChar(path, (uint8_t)(i + 1))) i++;
        if (i == n && PeekB(block + (uint16_t)(at + n)) == 0) return true;
      }
    }
    uint32_t next = (uint32_t)seg + paras + 1;
    if (kind == 'Z' || next > 0xFFFF) return false;
    seg = (uint16_t)next;
  }
  return false;
}

void ExecuteProgram(StrArg progName, StrArg params, bool noSwap) {
  ProgName.Assign(progName);
  Params.Assign(params);
  bool noDot = !HasDot(ProgName);
  // As named, also a hidden or system file, when it is a program file.
  FindFirst(ProgName, AnyFileAttr, Found);
  if (DosResult != 0 || noDot || (Found.attr & (DirectoryAttr | VolumeIdAttr))) {
    String<80> found = SearchProgram(noDot);
    if (found.Length() == 0) {
      ExecResult = ExecNotFound;
      return;
    }
    ProgName.Assign(FullPath(found));
  }
  if (!IsRunnable()) return;
  // The swap file's root, and the next one where the file cannot be set
  // up there (a drive that takes no writes or has no room).
  String<3> firstRoot;
  firstRoot.Clear();
  for (uint8_t step = 0; step < 3; step++) {
    SwapPrefix.Assign(SwapDirCandidate(step));
    if (SwapPrefix.Length() == 0 || StrEqual(SwapPrefix, firstRoot)) continue;
    ChooseSwapName();
    if (noSwap) break;
    if (PrepareSwapProc(ImageEnd(), SwapPath)) {
      SwapVectors();
      ExecResult = RunSwappedProc(ProgName, Params);
      SwapVectors();
      ReleaseSwapProc();
      return;
    }
    if (firstRoot.Length() == 0) firstRoot.Assign(SwapPrefix);
  }
  ExecDirect();
}
