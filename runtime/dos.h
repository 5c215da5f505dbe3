// DOS services of the run time beside the files: drives and directories,
// free space and allocation information, the directory search, file
// attributes, the date, the file search along a directory list and the
// full-path expansion. The directory search and the attribute calls leave
// their result in DosResult; ChangeDir, like the file operations, leaves it
// in the pending I/O result (runtime/files.h).
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

// 0 or the DOS error code of the last directory search or attribute call.
extern uint16_t DosResult;

// File attributes of DOS.
enum : uint8_t {
  ReadOnlyAttr = 0x01, HiddenAttr = 0x02, SystemAttr = 0x04, VolumeIdAttr = 0x08,
  DirectoryAttr = 0x10, ArchiveAttr = 0x20, AnyFileAttr = 0x3F
};

// INT 21h with R: 0 when DOS reports success, else its error code (AX
// when the carry flag is set).
uint16_t DosCall(Regs& r);
// Points DS:DX at P, a buffer of the program's own data.
void SetDsDx(Regs& r, const void* p);
// S as a zero-terminated name in Buf; false when it is longer than 127
// characters, which no DOS path is (Buf then holds an empty name).
bool MakeAsciiz(char (&buf)[128], StrArg s);

// The current drive, 0 = A.
uint8_t CurrentDrive();
// The current directory of Drive (0 = the current drive, 1 = A, ...) as
// drive letter, colon, backslash and path: "C:\DOCS"; "X:\" for a drive
// that DOS does not know.
String<66> GetCurrentDir(uint8_t drive);
// Changes the current drive ("A:") or the current drive and directory
// ("A:\SUB", "SUB"); I/O result 15 for a drive that does not exist, else
// DOS's error.
void ChangeDir(StrArg path);

// Free bytes on Drive (0 = the current drive, 1 = A, ...); -1 when DOS
// does not know the drive.
int32_t DiskFree(uint8_t drive);

// The allocation information of a drive, with its media descriptor byte
// (F8h fixed disk, F0h and others removable media).
struct DriveAllocation {
  uint8_t sectorsPerCluster;
  uint16_t bytesPerSector;
  uint16_t clusters;
  uint8_t media;
};
// Drive 0 = the current drive (DOS function 1Bh), 1 = A, ... (1Ch); false
// when DOS does not know the drive.
bool GetDriveAllocation(uint8_t drive, DriveAllocation& info);

// The directory search record: the disk transfer area that DOS fills.
// Time holds the packed time in its low word and the date in its high word.
struct SearchRec {
  uint8_t reserved[21];  // DOS's state between FindFirst and FindNext
  uint8_t attr;
  uint32_t time;
  uint32_t size;
  char name[13];  // zero-terminated
} __attribute__((packed));
static_assert(sizeof(SearchRec) == 43, "the disk transfer area of a directory search");

// The first entry that matches Pattern (wildcards * and ?) and Attr
// (hidden, system, directory and volume entries only when asked for);
// DosResult 0, or 2, 3 or 18 (no more files).
void FindFirst(StrArg pattern, uint8_t attr, SearchRec& rec);
void FindNext(SearchRec& rec);

// The attributes of a file or directory; DosResult 0 or DOS's error.
uint8_t GetFileAttr(StrArg name);
void SetFileAttr(StrArg name, uint8_t attr);

// Today's date; DayOfWeek 0 = Sunday.
void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);

// A packed DOS time stamp (date in the high word) taken apart.
struct DateTime {
  uint16_t year, month, day, hour, minute, second;
};
void UnpackTime(uint32_t packed, DateTime& t);

// Looks for Name itself (relative to the current directory), then in each
// directory of DirList (separated by ";") in order: the first candidate
// that exists as a file (not a directory or volume label), as it was
// tried ("dir\name"; an empty entry stands for the current directory), or
// empty when there is none.
String<127> FileSearch(StrArg name, StrArg dirList);
// Path as a full path: drive, directory from the root and name, upper-cased
// (a..z), with the "." and ".." steps resolved.
String<127> FullPath(StrArg path);

// Reads the first Count bytes of file Name (opened for reading only) into
// Buf; false when it cannot be opened or is shorter, with DOS's error in
// DosResult (30, read fault, for a file that is too short).
bool ReadFileStart(StrArg name, void* buf, uint16_t count);

// The segment of the first memory control block of DOS's chain.
uint16_t FirstMemoryBlock();
