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
String<80> SwapDir;
String<3> SwapPrefix;  // the swap directory cut to its root: letter, colon, backslash
String<16> SwapPath;
SearchRec Found;
FileRec StaleSwapFile;

bool HasDot(StrArg s) {
  for (uint8_t i = 1; i <= StrLength(s); i++)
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

void ChooseSwapDir() {
  SwapDir.Clear();
  if (CurrentDriveIsFixedDisk()) {
    SwapDir.Assign(GetCurrentDir(0));
  } else {
    String<80> saved;
    saved.Assign(GetCurrentDir(0));
    ChangeDir("C:"_s);
    if (IOResult() == 0) {
      SwapDir.Assign(GetCurrentDir(0));
      if (!CurrentDriveIsFixedDisk()) SwapDir.Clear();
      ChangeDir(saved);
      IOResult();
    }
  }
  if (SwapDir.Length() == 0) SwapDir.Assign(GetCurrentDir(0));
}

// From the current digit on, the first name that is free in the swap
// root, erasing stale files; a name still taken at '9' stays chosen (the
// swap file's creation then refuses to touch it).
void ChooseSwapName() {
  SwapPrefix.Assign(SwapDir);
  for (;;) {
    SwapPath.Assign(SwapPrefix);
    SwapPath.Append(SwapFileName);
    FindFirst(SwapPath, AnyFileAttr, Found);
    if (DosResult != 0) return;
    if (SwapFileIsStale(Found.time)) {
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
  ChooseSwapDir();
  ChooseSwapName();
  if (noSwap) {
    ExecDirect();
    return;
  }
  if (PrepareSwapProc(ImageEnd(), SwapPath)) {
    SwapVectors();
    ExecResult = RunSwappedProc(ProgName, Params);
    SwapVectors();
    ReleaseSwapProc();
  } else {
    ExecDirect();
  }
}
