// The run time's files over DOS handles: typed files of fixed-size
// records, text files with a 1,024-byte buffer, erase, and the printer
// text device on LPT1 through the BIOS.
//
// Every operation leaves its outcome in the pending I/O result, which
// IOResult reads and clears. A failing operation sets it to DOS's error
// code or to one of the run time's own (below); while it is not zero,
// every further file operation but Close does nothing, so a caller reads
// it after each operation that may fail. Close always gives the handle
// back. DOS reports a full disk as a write of fewer bytes than asked with
// no error; that becomes DiskWriteError.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// The run time's own I/O results beside DOS's error codes.
enum : uint16_t {
  DiskReadError = 100,     // a record read found fewer bytes than one record
  DiskWriteError = 101,    // DOS wrote fewer bytes than asked (disk full)
  FileNotOpen = 103,
  FileNotOpenForInput = 104,
  FileNotOpenForOutput = 105,
  DeviceWriteFault = 160,  // the printer did not take a byte
};

uint16_t IOResult();

enum : uint8_t { FileClosed = 0, FileInput = 1, FileOutput = 2, FileInOut = 3 };

// A file: its name, and while it is open its DOS handle and mode. Typed
// files use it directly; a text file holds one.
struct FileRec {
  uint16_t handle;
  uint8_t mode;
  uint16_t recordSize;
  char name[128];  // zero-terminated; empty when the assigned name was too long
};

struct TextFile {
  FileRec file;
  uint16_t bufPos, bufEnd;  // input: next byte and end of the data; output: bytes held
  uint8_t buffer[1024];
};

// Binds F to Name (closed). A name of more than 127 characters is no DOS
// path: the file then fails to open.
void Assign(FileRec& f, StrArg name);
inline void Assign(TextFile& t, StrArg name) { Assign(t.file, name); }

// Typed files. Reset opens an existing file for reading and writing,
// Rewrite creates it empty (or truncates it); both at record 0.
void Reset(FileRec& f, uint16_t recordSize);
void Rewrite(FileRec& f, uint16_t recordSize);
// Reads or writes one record at the file position; a short read gives
// DiskReadError, a short write DiskWriteError.
void ReadRecord(FileRec& f, void* record);
void WriteRecord(FileRec& f, const void* record);
// Whole records in the file.
uint32_t FileSize(FileRec& f);
void Close(FileRec& f);

// Text files. Reset opens for reading, Rewrite creates for writing, Append
// opens for writing at the end, first cutting off the end-of-file bytes
// (1Ah) that end the file, as far as its last 128 bytes reach.
void Reset(TextFile& t);
void Rewrite(TextFile& t);
void Append(TextFile& t);
// Reads the next line (ended by CR LF, LF or a lone CR) into Line of
// capacity Cap; characters beyond the capacity are skipped. 1Ah ends the
// file's text.
void ReadLineInto(TextFile& t, uint8_t* line, uint8_t cap);
template <int Cap>
void ReadLine(TextFile& t, String<Cap>& line) {
  ReadLineInto(t, &line.len, Cap);
}
// No more text to read (also when an error is pending).
bool Eof(TextFile& t);
// Output collects in the buffer and goes to DOS when it is full and at
// Close.
void WriteChar(TextFile& t, char c);
void WriteText(TextFile& t, StrArg s);
void WriteLine(TextFile& t);  // CR LF
void Close(TextFile& t);

// Deletes the closed file F.
void Erase(FileRec& f);
inline void Erase(TextFile& t) { Erase(t.file); }

// The printer text device on LPT1: every byte goes at once through the
// BIOS printer service (INT 17h, printer 0); a byte that the printer does
// not take gives DeviceWriteFault and drops the rest of that write.
void PrinterWrite(char c);
void PrinterWriteText(StrArg s);
void PrinterWriteLine();  // CR LF
// The BIOS status byte of LPT1 (bit 7 not busy, 5 out of paper, 4 selected,
// 3 I/O error, 0 time-out).
uint8_t PrinterStatus();
