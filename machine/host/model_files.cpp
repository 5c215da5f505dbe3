// The PC model's DOS file services (INT 21h): drives mapped onto host
// directories, DOS names (8.3, upper case, matched without regard to the
// case of the host names), handles over host file descriptors, devices,
// attributes in a side table (the host has no hidden or system bits), the
// directory search, free space as a budget that writes use up, drive
// allocation information, the current drive and directory, the date and the
// program's memory block. Faults: failing writes, a full disk (short
// writes), read-only files, a drive that is not ready.
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "machine/host/pcmodel.h"
#include "runtime/rtstring.h"

namespace {

// DOS error codes.
enum : uint16_t {
  ErrFunction = 1, ErrFileNotFound = 2, ErrPathNotFound = 3, ErrTooManyFiles = 4,
  ErrAccessDenied = 5, ErrInvalidHandle = 6, ErrNoMemory = 8, ErrBlockAddress = 9,
  ErrAccessCode = 12, ErrInvalidDrive = 15, ErrNoMoreFiles = 18, ErrSeek = 25,
  ErrFailOnInt24 = 83,
};

enum Device : uint8_t { NoDevice, ConDevice, NulDevice, PrnDevice, AuxDevice };

const struct {
  const char* name;
  Device device;
} DeviceNames[] = {
    {"CON", ConDevice},  {"NUL", NulDevice},  {"PRN", PrnDevice},  {"LPT1", PrnDevice},
    {"LPT2", PrnDevice}, {"LPT3", PrnDevice}, {"AUX", AuxDevice},  {"COM1", AuxDevice},
    {"COM2", AuxDevice},
};

struct Drive {
  bool present = false;
  std::string host;                // the host directory of the root
  bool fixed = true;               // media F8h, else F0h (a floppy)
  std::vector<std::string> cwd;    // current directory, DOS names from the root
  uint64_t freeBytes = 0;          // what writes may still add
  bool notReady = false;
  std::string label;               // volume label; empty for none
};

// An open file or device: DOS's system file table entry, shared by
// duplicated handles.
struct OpenFile {
  int refs = 0;
  Device device = NoDevice;
  int fd = -1;
  uint8_t access = 0;  // 0 read, 1 write, 2 read and write
  int drive = 0;
  uint32_t pos = 0;
  uint16_t deviceInfo = 0;
};

const int HandleCount = 20;  // the program's handle table
const uint64_t DefaultFreeBytes = 100u << 20;
const uint16_t MediaSeg = 0x0060;  // where the media descriptor bytes lie

Drive Drives[26];
int CurrentDrive;
std::vector<OpenFile> Files;
int Handles[HandleCount];          // index into Files, -1 for a free handle
std::map<std::string, uint8_t> Attributes;  // by full DOS path
uint8_t* Dta;
uint16_t FailWriteError;
int DateYear, DateMonth, DateDay;  // DateYear 0: the host's date
uint16_t BlockParas;
uint16_t ResizeRefusal;
bool AllNameChars;

// The directory searches in progress; the disk transfer area holds the
// slot, its serial number and the next entry.
struct Search {
  uint16_t serial = 0;
  std::vector<std::vector<uint8_t>> entries;  // the 22 bytes from offset 21 of the DTA
};
Search Searches[16];
uint16_t SearchSerial;

std::string Asciiz(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 128 && p[i]; i++) s += (char)p[i];
  return s;
}

void Fail(Regs& r, uint16_t error) {
  r.ax = error;
  r.flags |= CarryFlag;
}

bool ValidNameChar(uint8_t c, bool wild) {
  if (c == '*' || c == '?') return wild;
  if (AllNameChars && strchr("\"+,;<=>[]|", c)) return true;
  return c > 0x20 && !strchr("\"+,/:;<=>[\\]|.", c);
}

// A name component in DOS's form: upper case, the base cut to 8 and the
// extension to 3 characters; empty when it is no valid name.
std::string DosName(const std::string& s, bool wild) {
  size_t dot = s.find('.');
  std::string base = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (base.empty()) return "";
  for (char c : base + ext)
    if (!ValidNameChar((uint8_t)c, wild)) return "";
  std::string name;
  for (size_t i = 0; i < base.size() && i < 8; i++) name += (char)Upcase(base[i]);
  if (!ext.empty()) name += '.';
  for (size_t i = 0; i < ext.size() && i < 3; i++) name += (char)Upcase(ext[i]);
  return name;
}

// The DOS name under which a host entry shows, empty when it has none (a
// long or otherwise non-DOS name).
std::string VisibleName(const std::string& host) {
  std::string upper;
  for (char c : host) upper += (char)Upcase(c);
  return DosName(upper, false) == upper ? upper : "";
}

// The host entry of Dir that shows as DosName, empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& dosName) {
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && VisibleName(n) == dosName && (found.empty() || n < found)) found = n;
  }
  closedir(d);
  return found;
}

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A DOS path taken apart and found on the host.
struct Target {
  int drive = 0;
  std::vector<std::string> parts;  // from the root; empty for the root itself
  Device device = NoDevice;
  std::string dirHost;   // host directory that holds the last part
  std::string host;      // host path of the last part (existing or to create)
  bool exists = false;
  bool isDir = false;
  std::string key;       // full DOS path, the attribute table's key
};

std::string KeyOf(int drive, const std::vector<std::string>& parts) {
  std::string k = std::string(1, (char)('A' + drive)) + ":";
  for (const std::string& p : parts) k += "\\" + p;
  return parts.empty() ? k + "\\" : k;
}

// Finds Name on the modelled drives; 0 or the DOS error. With Wild the last
// component may hold the wildcards * and ?.
uint16_t Locate(const std::string& name, Target& t, bool wild = false) {
  std::string s = name;
  t.drive = CurrentDrive;
  if (s.empty()) return ErrFileNotFound;
  if (s.size() >= 2 && s[1] == ':') {
    t.drive = Upcase(s[0]) - 'A';
    s = s.substr(2);
    if (t.drive < 0 || t.drive >= 26) return ErrPathNotFound;
  }
  const Drive& d = Drives[t.drive];
  if (!d.present) return ErrPathNotFound;
  if (d.notReady) return ErrFailOnInt24;
  if (s.empty()) return ErrPathNotFound;
  bool absolute = s[0] == '\\' || s[0] == '/';
  if (!absolute) t.parts = d.cwd;
  std::vector<std::string> comps;
  std::string c;
  for (size_t i = 0; i <= s.size(); i++) {
    if (i == s.size() || s[i] == '\\' || s[i] == '/') {
      comps.push_back(c);
      c.clear();
    } else {
      c += s[i];
    }
  }
  for (size_t i = 0; i < comps.size(); i++) {
    const std::string& p = comps[i];
    bool last = i + 1 == comps.size();
    if (p.empty()) {
      // Only the leading separator and one trailing one leave empty steps.
      if ((i == 0 && absolute) || (last && i > 0)) continue;
      return ErrPathNotFound;
    }
    if (p == ".") continue;
    if (p == "..") {
      if (t.parts.empty()) return ErrPathNotFound;
      t.parts.pop_back();
      continue;
    }
    std::string n = DosName(p, wild && last);
    if (n.empty()) return ErrPathNotFound;
    t.parts.push_back(n);
  }
  t.key = KeyOf(t.drive, t.parts);
  if (!t.parts.empty()) {
    std::string base = t.parts.back().substr(0, t.parts.back().find('.'));
    for (const auto& dev : DeviceNames)
      if (base == dev.name) {
        t.device = dev.device;
        return 0;
      }
  }
  t.dirHost = d.host;
  for (size_t i = 0; i + 1 < t.parts.size(); i++) {
    std::string e = FindEntry(t.dirHost, t.parts[i]);
    if (e.empty() || !IsDirectory(t.dirHost + "/" + e)) return ErrPathNotFound;
    t.dirHost += "/" + e;
  }
  if (t.parts.empty()) {
    t.host = d.host;
    t.exists = t.isDir = true;
    return 0;
  }
  std::string e = FindEntry(t.dirHost, t.parts.back());
  t.exists = !e.empty();
  t.host = t.dirHost + "/" + (t.exists ? e : t.parts.back());
  t.isDir = t.exists && IsDirectory(t.host);
  return 0;
}

uint8_t AttributeOf(const Target& t) {
  if (t.isDir) return 0x10;
  auto a = Attributes.find(t.key);
  return a == Attributes.end() ? 0x20 : a->second;
}

uint32_t HostSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (uint32_t)st.st_size : 0;
}

// The free-space budget of a drive after a file changed from Old to New bytes.
void Account(int drive, uint64_t oldSize, uint64_t newSize) {
  uint64_t& free = Drives[drive].freeBytes;
  if (newSize >= oldSize)
    free -= std::min(free, newSize - oldSize);
  else
    free += oldSize - newSize;
}

// A new handle for an open file entry; -1 when the table is full.
int NewHandle(const OpenFile& f) {
  int h = 0;
  while (h < HandleCount && Handles[h] >= 0) h++;
  if (h == HandleCount) return -1;
  size_t i = 0;
  while (i < Files.size() && Files[i].refs > 0) i++;
  if (i == Files.size()) Files.push_back(OpenFile());
  Files[i] = f;
  Files[i].refs = 1;
  Handles[h] = (int)i;
  return h;
}

bool HandleFree() {
  for (int h : Handles)
    if (h < 0) return true;
  return false;
}

OpenFile* FileOf(uint16_t handle) {
  if (handle >= HandleCount || Handles[handle] < 0) return nullptr;
  return &Files[Handles[handle]];
}

OpenFile DeviceFile(Device device) {
  OpenFile f;
  f.device = device;
  f.access = 2;
  static const uint16_t Info[] = {0, 0x80D3, 0x8084, 0xA0C0, 0x80C0};
  f.deviceInfo = Info[device];
  return f;
}

void CloseHandle(uint16_t handle) {
  OpenFile& f = Files[Handles[handle]];
  Handles[handle] = -1;
  if (--f.refs == 0 && f.fd >= 0) {
    close(f.fd);
    f.fd = -1;
  }
}

void OpenOrCreate(Regs& r, bool create) {
  Target t;
  std::string name = Asciiz(r.ds + r.dx);
  uint8_t access = create ? 2 : (uint8_t)(Lo(r.ax) & 7);
  if (!create && access > 2) return Fail(r, ErrAccessCode);
  if (uint16_t e = Locate(name, t)) return Fail(r, e);
  if (!HandleFree()) return Fail(r, ErrTooManyFiles);
  if (t.device) {
    r.ax = (uint16_t)NewHandle(DeviceFile(t.device));
    return;
  }
  OpenFile f;
  f.drive = t.drive;
  f.access = access;
  if (create) {
    if (t.isDir || (t.exists && (AttributeOf(t) & 0x01)) || (r.cx & 0x18)) return Fail(r, ErrAccessDenied);
    struct stat st;
    uint64_t old = t.exists && stat(t.host.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
    f.fd = open(t.host.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (f.fd < 0) return Fail(r, ErrAccessDenied);
    Account(t.drive, old, 0);
    Attributes[t.key] = (uint8_t)((r.cx & 0x07) | 0x20);
  } else {
    if (!t.exists) return Fail(r, ErrFileNotFound);
    if (t.isDir || (access != 0 && (AttributeOf(t) & 0x01))) return Fail(r, ErrAccessDenied);
    f.fd = open(t.host.c_str(), access == 0 ? O_RDONLY : O_RDWR);
    if (f.fd < 0) return Fail(r, ErrAccessDenied);
  }
  f.deviceInfo = (uint16_t)t.drive;
  r.ax = (uint16_t)NewHandle(f);
}

void ReadHandle(Regs& r) {
  OpenFile* f = FileOf(r.bx);
  if (!f) return Fail(r, ErrInvalidHandle);
  if (f->device) {
    r.ax = 0;  // devices give no input: end of file at once
    return;
  }
  if (f->access == 1) return Fail(r, ErrAccessDenied);
  if (Drives[f->drive].notReady) return Fail(r, ErrFailOnInt24);
  ssize_t n = pread(f->fd, r.ds + r.dx, r.cx, f->pos);
  if (n < 0) return Fail(r, ErrAccessDenied);
  f->pos += (uint32_t)n;
  r.ax = (uint16_t)n;
}

void WriteHandle(Regs& r) {
  OpenFile* f = FileOf(r.bx);
  if (!f) return Fail(r, ErrInvalidHandle);
  if (f->device) {
    r.ax = r.cx;  // the devices take everything and keep nothing
    return;
  }
  if (f->access == 0) return Fail(r, ErrAccessDenied);
  if (Drives[f->drive].notReady) return Fail(r, ErrFailOnInt24);
  if (FailWriteError) return Fail(r, FailWriteError);
  uint64_t size = HostSize(f->fd);
  if (r.cx == 0) {
    // A write of no bytes sets the file's end at the position.
    if (ftruncate(f->fd, f->pos) != 0) return Fail(r, ErrAccessDenied);
    Account(f->drive, size, f->pos);
    r.ax = 0;
    return;
  }
  uint64_t end = (uint64_t)f->pos + r.cx, free = Drives[f->drive].freeBytes;
  uint64_t count = r.cx;
  if (end > size && end - size > free) {
    // The disk is full: DOS writes what fits and reports no error.
    uint64_t excess = end - size - free;
    count = excess >= count ? 0 : count - excess;
  }
  ssize_t n = count ? pwrite(f->fd, r.ds + r.dx, count, f->pos) : 0;
  if (n < 0) return Fail(r, ErrAccessDenied);
  f->pos += (uint32_t)n;
  Account(f->drive, size, std::max<uint64_t>(size, f->pos));
  r.ax = (uint16_t)n;
}

void DeleteFile(Regs& r) {
  Target t;
  if (uint16_t e = Locate(Asciiz(r.ds + r.dx), t)) return Fail(r, e);
  if (t.device) return Fail(r, ErrAccessDenied);
  if (!t.exists) return Fail(r, ErrFileNotFound);
  if (t.isDir || (AttributeOf(t) & 0x01)) return Fail(r, ErrAccessDenied);
  struct stat st;
  uint64_t size = stat(t.host.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
  if (unlink(t.host.c_str()) != 0) return Fail(r, ErrAccessDenied);
  Account(t.drive, size, 0);
  Attributes.erase(t.key);
}

void SeekHandle(Regs& r) {
  OpenFile* f = FileOf(r.bx);
  if (!f) return Fail(r, ErrInvalidHandle);
  if (Lo(r.ax) > 2) return Fail(r, ErrFunction);
  int64_t offset = (int32_t)(((uint32_t)r.cx << 16) | r.dx);
  int64_t base = 0;
  if (f->device) {
    r.ax = r.dx = 0;
    return;
  }
  if (Lo(r.ax) == 1) base = f->pos;
  if (Lo(r.ax) == 2) base = HostSize(f->fd);
  int64_t pos = base + offset;
  if (pos < 0 || pos > 0xFFFFFFFFll) return Fail(r, ErrSeek);
  f->pos = (uint32_t)pos;
  r.dx = (uint16_t)(f->pos >> 16);
  r.ax = (uint16_t)f->pos;
}

void FileAttributes(Regs& r) {
  Target t;
  if (Lo(r.ax) > 1) return Fail(r, ErrFunction);
  if (uint16_t e = Locate(Asciiz(r.ds + r.dx), t)) return Fail(r, e);
  if (t.device || !t.exists) return Fail(r, ErrFileNotFound);
  if (Lo(r.ax) == 0) {
    r.cx = AttributeOf(t);
    return;
  }
  if (t.isDir || (r.cx & 0x18)) return Fail(r, ErrAccessDenied);
  Attributes[t.key] = (uint8_t)(r.cx & 0x27);
}

void DeviceControl(Regs& r) {
  OpenFile* f = FileOf(r.bx);
  if (!f) return Fail(r, ErrInvalidHandle);
  if (Lo(r.ax) == 0) {
    r.dx = f->deviceInfo;
  } else if (Lo(r.ax) == 1 && f->device) {
    f->deviceInfo = (uint16_t)((f->deviceInfo & 0xFF00) | Lo(r.dx) | 0x80);
  } else {
    Fail(r, ErrFunction);
  }
}

void DuplicateHandle(Regs& r) {
  OpenFile* f = FileOf(r.bx);
  if (!f) return Fail(r, ErrInvalidHandle);
  int h = 0;
  while (h < HandleCount && Handles[h] >= 0) h++;
  if (h == HandleCount) return Fail(r, ErrTooManyFiles);
  Handles[h] = Handles[r.bx];
  f->refs++;
  r.ax = (uint16_t)h;
}

// Drive DL of the functions that count 0 as the current drive, 1 as A.
int DriveOf(uint8_t dl) { return dl == 0 ? CurrentDrive : dl - 1; }

bool DriveUsable(int drive) { return drive >= 0 && drive < 26 && Drives[drive].present && !Drives[drive].notReady; }

void CurrentDirectory(Regs& r) {
  int drive = DriveOf(Lo(r.dx));
  if (!DriveUsable(drive)) return Fail(r, ErrInvalidDrive);
  std::string s;
  for (const std::string& p : Drives[drive].cwd) s += (s.empty() ? "" : "\\") + p;
  uint8_t* out = r.ds + r.si;
  memcpy(out, s.c_str(), std::min<size_t>(s.size() + 1, 64));
  out[63] = 0;
  r.ax = 0x0100;
}

void ChangeDirectory(Regs& r) {
  Target t;
  if (uint16_t e = Locate(Asciiz(r.ds + r.dx), t)) return Fail(r, e);
  if (t.device || !t.isDir) return Fail(r, ErrPathNotFound);
  Drives[t.drive].cwd = t.parts;
}

// Clusters of a drive's free space: 512-byte sectors, the cluster doubled
// until the count fits in 16 bits (at most 64 sectors, 2 GB in all).
void Geometry(int drive, uint16_t& sectorsPerCluster, uint16_t& clusters) {
  uint64_t free = Drives[drive].freeBytes;
  sectorsPerCluster = 1;
  while (free / (512u * sectorsPerCluster) > 0xFFFF && sectorsPerCluster < 64) sectorsPerCluster *= 2;
  clusters = (uint16_t)std::min<uint64_t>(0xFFFF, free / (512u * sectorsPerCluster));
}

void FreeSpace(Regs& r) {
  int drive = DriveOf(Lo(r.dx));
  if (!DriveUsable(drive)) {
    r.ax = 0xFFFF;
    return;
  }
  uint16_t spc, clusters;
  Geometry(drive, spc, clusters);
  r.ax = spc;
  r.bx = clusters;
  r.cx = 512;
  r.dx = 0xFFFF;
}

void AllocationInfo(Regs& r, int drive) {
  if (!DriveUsable(drive)) {
    SetLo(r.ax, 0xFF);
    return;
  }
  uint16_t spc, clusters;
  Geometry(drive, spc, clusters);
  ModelAddress(MediaSeg, 0)[drive] = Drives[drive].fixed ? 0xF8 : 0xF0;
  SetLo(r.ax, (uint8_t)spc);
  r.cx = 512;
  r.dx = 0xFFFF;
  r.ds = ModelAddress(MediaSeg, 0);
  r.bx = (uint16_t)drive;
}

void Today(int& year, int& month, int& day) {
  if (DateYear) {
    year = DateYear, month = DateMonth, day = DateDay;
    return;
  }
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
}

void GetDate(Regs& r) {
  int y, m, d;
  Today(y, m, d);
  // Day of the week, 0 = Sunday.
  static const int MonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int yy = m < 3 ? y - 1 : y;
  int dow = (yy + yy / 4 - yy / 100 + yy / 400 + MonthOffset[m - 1] + d) % 7;
  r.cx = (uint16_t)y;
  r.dx = Word((uint8_t)m, (uint8_t)d);
  SetLo(r.ax, (uint8_t)dow);
}

// The packed DOS date (high word) and time of a host time stamp.
uint32_t PackedTime(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) return (1 << 5 | 1) << 16;
  uint32_t date = (uint32_t)((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  uint32_t tod = (uint32_t)(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | tod;
}

// The 11-character form of a name or pattern: base and extension padded
// with blanks, "*" filling the rest of its field with "?".
std::string Fcb(const std::string& name) {
  std::string f(11, ' ');
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; i++) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; k++) f[at + k] = '?';
        return;
      }
      f[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return f;
}

bool Matches(const std::string& pattern11, const std::string& name) {
  if (name == "." || name == "..") {
    std::string n = name + std::string(11 - name.size(), ' ');
    for (int i = 0; i < 11; i++)
      if (pattern11[i] != '?' && pattern11[i] != n[i]) return false;
    return true;
  }
  std::string n = Fcb(name);
  for (int i = 0; i < 11; i++)
    if (pattern11[i] != '?' && pattern11[i] != n[i]) return false;
  return true;
}

std::vector<uint8_t> EntryBytes(uint8_t attr, uint32_t packed, uint32_t size, const std::string& name) {
  std::vector<uint8_t> e(22, 0);
  e[0] = attr;
  memcpy(&e[1], &packed, 4);
  memcpy(&e[5], &size, 4);
  memcpy(&e[9], name.c_str(), std::min<size_t>(name.size(), 12));
  return e;
}

void NextEntry(Regs& r) {
  uint16_t slot, serial, next;
  memcpy(&slot, Dta, 2);
  memcpy(&serial, Dta + 2, 2);
  memcpy(&next, Dta + 4, 2);
  if (slot >= 16 || Searches[slot].serial != serial || serial == 0 || next >= Searches[slot].entries.size())
    return Fail(r, ErrNoMoreFiles);
  const std::vector<uint8_t>& e = Searches[slot].entries[next];
  memcpy(Dta + 21, e.data(), e.size());
  next++;
  memcpy(Dta + 4, &next, 2);
}

void FindFirst(Regs& r) {
  Target t;
  if (uint16_t e = Locate(Asciiz(r.ds + r.dx), t, true)) return Fail(r, e);
  if (t.parts.empty()) return Fail(r, ErrNoMoreFiles);
  uint8_t attr = Lo(r.cx);
  std::string pattern = Fcb(t.parts.back());
  Search s;
  // The volume label comes first in the root, when the pattern matches it.
  std::string label = Drives[t.drive].label;
  if (label.size() > 8) label = label.substr(0, 8) + "." + label.substr(8);
  if (t.parts.size() == 1 && (attr & 0x08) && !label.empty() && Matches(pattern, label))
    s.entries.push_back(EntryBytes(0x08, PackedTime(0), 0, label));
  if (attr != 0x08) {
    std::vector<std::pair<std::string, std::string>> names;  // DOS name, host name
    if (t.parts.size() > 1) {
      names.push_back({".", "."});
      names.push_back({"..", ".."});
    }
    std::vector<std::pair<std::string, std::string>> found;
    if (DIR* d = opendir(t.dirHost.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name, v = VisibleName(n);
        if (n != "." && n != ".." && !v.empty()) found.push_back({v, n});
      }
      closedir(d);
    }
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i < found.size(); i++)
      if (i == 0 || found[i].first != found[i - 1].first) names.push_back(found[i]);
    for (const auto& [dosName, hostName] : names) {
      if (!Matches(pattern, dosName)) continue;
      struct stat st;
      if (stat((t.dirHost + "/" + hostName).c_str(), &st) != 0) continue;
      Target entry = t;
      entry.parts.back() = dosName;
      entry.key = KeyOf(t.drive, entry.parts);
      entry.isDir = S_ISDIR(st.st_mode);
      uint8_t a = AttributeOf(entry);
      // Hidden, system and directory entries only when the search asks for them.
      if (a & 0x16 & ~attr) continue;
      s.entries.push_back(EntryBytes(a, PackedTime(st.st_mtime), entry.isDir ? 0 : (uint32_t)st.st_size, dosName));
    }
  }
  if (s.entries.empty()) return Fail(r, ErrNoMoreFiles);
  uint16_t slot = (uint16_t)(SearchSerial % 16);
  s.serial = ++SearchSerial ? SearchSerial : ++SearchSerial;
  Searches[slot] = s;
  uint16_t next = 0;
  memset(Dta, 0, 21);
  memcpy(Dta, &slot, 2);
  memcpy(Dta + 2, &s.serial, 2);
  memcpy(Dta + 4, &next, 2);
  NextEntry(r);
}

void PutHeader(uint16_t seg, char kind, uint16_t owner, uint16_t paras) {
  uint8_t* h = ModelAddress(seg, 0);
  memset(h, 0, 16);
  h[0] = (uint8_t)kind;
  memcpy(h + 1, &owner, 2);
  memcpy(h + 3, &paras, 2);
}

void ResizeBlock(Regs& r) {
  uint16_t psp = ModelPrefixSeg();
  uint16_t most = (uint16_t)(0xA000 - psp);
  if (r.es != ModelAddress(psp, 0)) return Fail(r, ErrBlockAddress);
  if (ResizeRefusal || r.bx > most) {
    r.bx = most;
    return Fail(r, ResizeRefusal ? ResizeRefusal : (uint16_t)ErrNoMemory);
  }
  BlockParas = r.bx;
  ModelWriteMemoryBlocks();
}

// INT 21h 52h: the list of lists, with the first memory block's segment
// in the word in front of it.
const uint16_t ListSeg = 0x0070, ListOff = 0x0010;

void ListOfLists(Regs& r) {
  uint16_t first = ModelFirstBlockSeg;
  memcpy(ModelAddress(ListSeg, ListOff - 2), &first, 2);
  r.es = ModelAddress(ListSeg, 0);
  r.bx = ListOff;
}

int DriveIndex(char letter) { return Upcase((uint8_t)letter) - 'A'; }

}  // namespace

void ModelWriteMemoryBlocks() {
  uint16_t psp = ModelPrefixSeg();
  PutHeader(ModelFirstBlockSeg, 'M', psp, (uint16_t)(psp - 2 - ModelFirstBlockSeg));
  uint16_t end = (uint16_t)(psp + BlockParas);
  bool rest = end + 1 < 0xA000;
  PutHeader((uint16_t)(psp - 1), rest ? 'M' : 'Z', psp, BlockParas);
  if (rest) PutHeader(end, 'Z', 0, (uint16_t)(0xA000 - end - 1));
}

void ModelFilesReset() {
  for (Drive& d : Drives) d = Drive();
  CurrentDrive = 2;
  Files.clear();
  for (int& h : Handles) h = -1;
  // The standard handles: input, output and error on CON, then AUX and PRN.
  NewHandle(DeviceFile(ConDevice));
  Handles[1] = Handles[2] = Handles[0];
  Files[0].refs = 3;
  NewHandle(DeviceFile(AuxDevice));
  NewHandle(DeviceFile(PrnDevice));
  Attributes.clear();
  Dta = ModelAddress(ModelPrefixSeg(), 0x80);
  FailWriteError = 0;
  DateYear = DateMonth = DateDay = 0;
  BlockParas = (uint16_t)(0xA000 - ModelPrefixSeg());
  ModelWriteMemoryBlocks();
  ResizeRefusal = 0;
  AllNameChars = false;
  for (Search& s : Searches) s = Search();
  SearchSerial = 0;
}

void ModelSetDrive(char letter, const std::string& hostDir, bool fixedDisk) {
  Drive& d = Drives[DriveIndex(letter)];
  d = Drive();
  d.present = true;
  d.host = hostDir;
  d.fixed = fixedDisk;
  d.freeBytes = DefaultFreeBytes;
  d.label = std::string(1, (char)Upcase((uint8_t)letter)) + "_DRIVE";  // as DOSBox names it
}

void ModelSetCurrentDrive(char letter) { CurrentDrive = DriveIndex(letter); }

bool ModelSetCurrentDir(const std::string& dosPath) {
  Regs r = {};
  std::vector<uint8_t> name(dosPath.begin(), dosPath.end());
  name.push_back(0);
  r.ds = name.data();
  ChangeDirectory(r);
  return !(r.flags & CarryFlag);
}

std::string ModelCurrentDir(char letter) {
  std::string s = std::string(1, (char)Upcase((uint8_t)letter)) + ":\\";
  const std::vector<std::string>& cwd = Drives[DriveIndex(letter)].cwd;
  for (size_t i = 0; i < cwd.size(); i++) s += (i ? "\\" : "") + cwd[i];
  return s;
}

void ModelSetFreeSpace(char letter, uint64_t bytes) { Drives[DriveIndex(letter)].freeBytes = bytes; }
uint64_t ModelFreeSpace(char letter) { return Drives[DriveIndex(letter)].freeBytes; }
void ModelSetDriveNotReady(char letter, bool notReady) { Drives[DriveIndex(letter)].notReady = notReady; }
void ModelSetVolumeLabel(char letter, const std::string& label) { Drives[DriveIndex(letter)].label = label; }
void ModelFailWrites(uint16_t dosError) { FailWriteError = dosError; }
void ModelAcceptAllNameChars(bool accept) { AllNameChars = accept; }

int ModelFileAttributes(const std::string& dosPath) {
  Target t;
  if (Locate(dosPath, t) || !t.exists || t.device) return -1;
  return AttributeOf(t);
}

std::string ModelHostPath(const std::string& dosPath) {
  Target t;
  if (Locate(dosPath, t) || !t.exists || t.device || t.isDir) return "";
  return t.host;
}

void ModelSetDate(uint16_t year, uint8_t month, uint8_t day) {
  DateYear = year;
  DateMonth = month;
  DateDay = day;
}

size_t ModelOpenHandles() {
  size_t n = 0;
  for (int h = 5; h < HandleCount; h++)
    if (Handles[h] >= 0) n++;
  return n;
}

uint16_t ModelProgramBlockParas() { return BlockParas; }
void ModelSetProgramBlockParas(uint16_t paras) {
  BlockParas = paras;
  ModelWriteMemoryBlocks();
}
void ModelRefuseResize(uint16_t dosError) { ResizeRefusal = dosError; }

void ModelDosFileService(Regs& r) {
  r.flags &= (uint16_t)~CarryFlag;
  switch (Hi(r.ax)) {
    case 0x0E:  // select drive DL (0 = A); AL = the number of drives
      if (Lo(r.dx) < 26 && Drives[Lo(r.dx)].present) CurrentDrive = Lo(r.dx);
      SetLo(r.ax, 26);
      break;
    case 0x19:
      SetLo(r.ax, (uint8_t)CurrentDrive);
      break;
    case 0x1A:
      Dta = r.ds + r.dx;
      break;
    case 0x1B:
      AllocationInfo(r, CurrentDrive);
      break;
    case 0x1C:
      AllocationInfo(r, DriveOf(Lo(r.dx)));
      break;
    case 0x2A:
      GetDate(r);
      break;
    case 0x2F:
      r.es = Dta;
      r.bx = 0;
      break;
    case 0x36:
      FreeSpace(r);
      break;
    case 0x3B:
      ChangeDirectory(r);
      break;
    case 0x3C:
      OpenOrCreate(r, true);
      break;
    case 0x3D:
      OpenOrCreate(r, false);
      break;
    case 0x3E:
      if (!FileOf(r.bx)) return Fail(r, ErrInvalidHandle);
      CloseHandle(r.bx);
      break;
    case 0x3F:
      ReadHandle(r);
      break;
    case 0x40:
      WriteHandle(r);
      break;
    case 0x41:
      DeleteFile(r);
      break;
    case 0x42:
      SeekHandle(r);
      break;
    case 0x43:
      FileAttributes(r);
      break;
    case 0x44:
      DeviceControl(r);
      break;
    case 0x45:
      DuplicateHandle(r);
      break;
    case 0x47:
      CurrentDirectory(r);
      break;
    case 0x4A:
      ResizeBlock(r);
      break;
    case 0x52:
      ListOfLists(r);
      break;
    case 0x4E:
      FindFirst(r);
      break;
    case 0x4F:
      NextEntry(r);
      break;
    default:
      Fail(r, ErrFunction);
      break;
  }
}
