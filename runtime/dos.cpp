// DOS services of the run time over INT 21h.
#include "runtime/dos.h"

#include "runtime/files.h"

namespace {

// A DOS call on the zero-terminated form of Name (DS:DX); its error.
uint16_t NameCall(Regs& r, StrArg name) {
  char buf[128];
  if (!MakeAsciiz(buf, name)) return 3;  // path not found
  SetDsDx(r, buf);
  return DosCall(r);
}

// Name exists as a file: DOS reads its attributes and it is no directory
// or volume label.
bool FileExists(StrArg name) {
  Regs r = NewRegs();
  r.ax = 0x4300;
  return NameCall(r, name) == 0 && !(r.cx & (DirectoryAttr | VolumeIdAttr));
}

void SetDta(SearchRec& rec) {
  Regs r = NewRegs();
  r.ax = 0x1A00;
  SetDsDx(r, &rec);
  DosCall(r);
}

}  // namespace

uint16_t DosCall(Regs& r) {
  Interrupt(0x21, r);
  return (r.flags & CarryFlag) ? r.ax : 0;
}

void SetDsDx(Regs& r, const void* p) {
  FarPtr f = NearToFar(p);
  r.ds = FarSeg(f);
  r.dx = FarOff(f);
}

bool MakeAsciiz(char (&buf)[128], StrArg s) {
  uint8_t n = s[0] < 128 ? s[0] : 0;
  for (uint8_t i = 0; i < n; i++) buf[i] = (char)s[i + 1];
  buf[n] = 0;
  return n == s[0];
}

uint8_t CurrentDrive() {
  Regs r = NewRegs();
  r.ax = 0x1900;
  DosCall(r);
  return Lo(r.ax);
}

String<66> GetCurrentDir(uint8_t drive) {
  if (drive == 0) drive = (uint8_t)(CurrentDrive() + 1);
  String<66> dir;
  dir.Clear();
  dir.Append((char)('A' - 1 + drive));
  dir.Append(':');
  dir.Append('\\');
  char path[64];
  Regs r = NewRegs();
  r.ax = 0x4700;
  r.dx = drive;
  FarPtr p = NearToFar(path);
  r.ds = FarSeg(p);
  r.si = FarOff(p);
  if (DosCall(r) == 0)
    for (uint8_t i = 0; i < 63 && path[i]; i++) dir.Append(path[i]);
  return dir;
}

int32_t DiskFree(uint8_t drive) {
  Regs r = NewRegs();
  r.ax = 0x3600;
  r.dx = drive;
  DosCall(r);
  if (r.ax == 0xFFFF) return -1;
  return (int32_t)((uint32_t)r.ax * r.cx * r.bx);
}

bool GetDriveAllocation(uint8_t drive, DriveAllocation& info) {
  Regs r = NewRegs();
  r.ax = drive ? 0x1C00 : 0x1B00;
  r.dx = drive;
  DosCall(r);
  if (Lo(r.ax) == 0xFF) return false;
  info.sectorsPerCluster = Lo(r.ax);
  info.bytesPerSector = r.cx;
  info.clusters = r.dx;
  info.media = PeekB(RegsToFar(r.ds, r.bx));
  return true;
}

void FindFirst(StrArg pattern, uint8_t attr, SearchRec& rec) {
  SetDta(rec);
  Regs r = NewRegs();
  r.ax = 0x4E00;
  r.cx = attr;
  DosResult = NameCall(r, pattern);
}

void FindNext(SearchRec& rec) {
  SetDta(rec);
  Regs r = NewRegs();
  r.ax = 0x4F00;
  DosResult = DosCall(r);
}

uint8_t GetFileAttr(StrArg name) {
  Regs r = NewRegs();
  r.ax = 0x4300;
  DosResult = NameCall(r, name);
  return DosResult ? 0 : Lo(r.cx);
}

void SetFileAttr(StrArg name, uint8_t attr) {
  Regs r = NewRegs();
  r.ax = 0x4301;
  r.cx = attr;
  DosResult = NameCall(r, name);
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
  Regs r = NewRegs();
  r.ax = 0x2A00;
  DosCall(r);
  year = r.cx;
  month = Hi(r.dx);
  day = Lo(r.dx);
  dayOfWeek = Lo(r.ax);
}

void UnpackTime(uint32_t packed, DateTime& t) {
  uint16_t date = (uint16_t)(packed >> 16), time = (uint16_t)packed;
  t.year = (uint16_t)(1980 + (date >> 9));
  t.month = (uint16_t)((date >> 5) & 15);
  t.day = (uint16_t)(date & 31);
  t.hour = (uint16_t)(time >> 11);
  t.minute = (uint16_t)((time >> 5) & 63);
  t.second = (uint16_t)((time & 31) * 2);
}

String<127> FileSearch(StrArg name, StrArg dirList) {
  String<127> candidate;
  candidate.Assign(name);
  if (name[0] <= 127 && FileExists(candidate)) return candidate;
  uint16_t n = dirList[0], i = 1;
  while (i <= n) {
    uint16_t start = i;
    while (i <= n && dirList[i] != ';') i++;
    uint16_t len = (uint16_t)(i - start);
    i++;
    candidate.Clear();
    // A candidate longer than a DOS path would be cut into another name.
    if (len + 1 + name[0] > 127) continue;
    StrAssignChars(&candidate.len, 127, (const char*)dirList + start, len);
    if (len > 0) {
      char last = candidate.At(len);
      if (last != ':' && last != '\\') candidate.Append('\\');
    }
    candidate.Append(name);
    if (FileExists(candidate)) return candidate;
  }
  candidate.Clear();
  return candidate;
}

String<127> FullPath(StrArg path) {
  String<127> full;
  uint16_t n = path[0], i = 1;
  uint8_t drive;
  if (n >= 2 && path[2] == ':') {
    drive = (uint8_t)(Upcase(path[1]) - 'A' + 1);
    i = 3;
  } else {
    drive = (uint8_t)(CurrentDrive() + 1);
  }
  if (i <= n && path[i] == '\\') {
    full.Clear();
    full.Append((char)('A' - 1 + drive));
    full.Append(':');
    full.Append('\\');
  } else {
    full.Assign(GetCurrentDir(drive));
  }
  // Each step of the rest: "." stays, ".." goes up (never above the root),
  // a name goes down.
  while (i <= n) {
    while (i <= n && path[i] == '\\') i++;
    uint16_t start = i;
    while (i <= n && path[i] != '\\') i++;
    uint16_t len = (uint16_t)(i - start);
    if (len == 0 || (len == 1 && path[start] == '.')) continue;
    if (len == 2 && path[start] == '.' && path[start + 1] == '.') {
      uint8_t k = full.Length();
      while (k > 3 && full.At(k) != '\\') k--;
      full.Truncate(k > 3 ? (uint8_t)(k - 1) : 3);
      continue;
    }
    if (full.At(full.Length()) != '\\') full.Append('\\');
    for (uint16_t k = 0; k < len; k++) full.Append((char)Upcase(path[start + k]));
  }
  return full;
}

bool ReadFileStart(StrArg name, void* buf, uint16_t count) {
  Regs r = NewRegs();
  r.ax = 0x3D00;
  DosResult = NameCall(r, name);
  if (DosResult != 0) return false;
  r.bx = r.ax;  // the handle, for the read and the close
  r.ax = 0x3F00;
  r.cx = count;
  SetDsDx(r, buf);
  DosResult = DosCall(r);
  if (DosResult == 0 && r.ax != count) DosResult = 30;
  r.ax = 0x3E00;
  DosCall(r);
  return DosResult == 0;
}

uint16_t FirstMemoryBlock() {
  Regs r = NewRegs();
  r.ax = 0x5200;
  DosCall(r);
  // The list of lists; the word in front of it is the first block's segment.
  return PeekW(RegsToFar(r.es, (uint16_t)(r.bx - 2)));
}
