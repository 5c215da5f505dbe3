// Typed files, text files and the printer device over DOS handles and the
// BIOS printer service, with the pending I/O result.
#include "runtime/files.h"

#include "machine/machine.h"
#include "runtime/dos.h"

namespace {

uint16_t InOutRes;

// False, with the result set, when an error is pending or F is not open
// in a mode that allows Need (FileInput or FileOutput).
bool Ready(FileRec& f, uint8_t need) {
  if (InOutRes) return false;
  if (f.mode == FileClosed) {
    InOutRes = FileNotOpen;
  } else if (!(f.mode & need)) {
    InOutRes = need == FileInput ? FileNotOpenForInput : FileNotOpenForOutput;
  }
  return InOutRes == 0;
}

// A DOS call whose error becomes the I/O result.
bool Dos(Regs& r) {
  uint16_t error = DosCall(r);
  if (error) InOutRes = error;
  return error == 0;
}

// Reads or writes Count bytes at Buf through F's handle (AH = 3Fh or 40h);
// the byte count DOS reports, 0 after an error.
uint16_t Transfer(FileRec& f, uint8_t function, const void* buf, uint16_t count) {
  Regs r = NewRegs();
  r.ax = Word(function, 0);
  r.bx = f.handle;
  r.cx = count;
  SetDsDx(r, buf);
  return Dos(r) ? r.ax : 0;
}

bool Write(FileRec& f, const void* buf, uint16_t count) {
  if (Transfer(f, 0x40, buf, count) == count) return true;
  if (!InOutRes) InOutRes = DiskWriteError;
  return false;
}

// Moves the file position (AL = 0 from the start, 1 from here, 2 from the
// end); the new position.
uint32_t Seek(FileRec& f, uint8_t how, uint32_t offset) {
  Regs r = NewRegs();
  r.ax = Word(0x42, how);
  r.bx = f.handle;
  r.cx = (uint16_t)(offset >> 16);
  r.dx = (uint16_t)offset;
  if (!Dos(r)) return 0;
  return ((uint32_t)r.dx << 16) | r.ax;
}

// Opens (AX = 3Dxxh, with the access mode in AL) or creates (AX = 3C00h)
// F's file and gives it Mode.
void Open(FileRec& f, uint16_t ax, uint8_t mode) {
  if (f.mode != FileClosed) Close(f);
  if (InOutRes) return;
  Regs r = NewRegs();
  r.ax = ax;
  SetDsDx(r, f.name);
  if (Dos(r)) {
    f.handle = r.ax;
    f.mode = mode;
  }
}

void CloseHandle(FileRec& f) {
  Regs r = NewRegs();
  r.ax = 0x3E00;
  r.bx = f.handle;
  uint16_t error = DosCall(r);
  if (error && !InOutRes) InOutRes = error;
  f.mode = FileClosed;
}

void OpenText(TextFile& t, uint16_t ax, uint8_t mode) {
  if (t.file.mode != FileClosed) Close(t);
  Open(t.file, ax, mode);
  t.bufPos = t.bufEnd = 0;
}

// Writes out what the buffer holds.
void Flush(TextFile& t) {
  uint16_t n = t.bufPos;
  t.bufPos = 0;
  if (n) Write(t.file, t.buffer, n);
}

// The next byte of the text, -1 at its end or after an error.
int16_t PeekByte(TextFile& t) {
  if (t.bufPos == t.bufEnd) {
    t.bufPos = 0;
    t.bufEnd = Transfer(t.file, 0x3F, t.buffer, sizeof t.buffer);
  }
  if (t.bufPos == t.bufEnd || t.buffer[t.bufPos] == 0x1A) return -1;
  return t.buffer[t.bufPos];
}

// One byte to LPT1; false when the printer did not take it.
bool PrinterOut(char c) {
  if (InOutRes) return false;
  Regs r = NewRegs();
  r.ax = (uint8_t)c;
  Interrupt(0x17, r);
  // Time-out, I/O error or out of paper.
  if (Hi(r.ax) & 0x29) InOutRes = DeviceWriteFault;
  return InOutRes == 0;
}

}  // namespace

uint16_t IOResult() {
  uint16_t result = InOutRes;
  InOutRes = 0;
  return result;
}

void Assign(FileRec& f, StrArg name) {
  MakeAsciiz(f.name, name);
  f.mode = FileClosed;
  f.handle = 0;
  f.recordSize = 0;
}

void Reset(FileRec& f, uint16_t recordSize) {
  f.recordSize = recordSize;
  Open(f, 0x3D02, FileInOut);
}

void Rewrite(FileRec& f, uint16_t recordSize) {
  f.recordSize = recordSize;
  Open(f, 0x3C00, FileInOut);
}

void ReadRecord(FileRec& f, void* record) {
  if (!Ready(f, FileInput)) return;
  if (Transfer(f, 0x3F, record, f.recordSize) != f.recordSize && !InOutRes) InOutRes = DiskReadError;
}

void WriteRecord(FileRec& f, const void* record) {
  if (Ready(f, FileOutput)) Write(f, record, f.recordSize);
}

uint32_t FileSize(FileRec& f) {
  if (!Ready(f, FileInput) || f.recordSize == 0) return 0;
  uint32_t here = Seek(f, 1, 0);
  uint32_t size = Seek(f, 2, 0);
  Seek(f, 0, here);
  return InOutRes ? 0 : size / f.recordSize;
}

void Close(FileRec& f) {
  if (f.mode == FileClosed) {
    if (!InOutRes) InOutRes = FileNotOpen;
    return;
  }
  CloseHandle(f);
}

void Reset(TextFile& t) { OpenText(t, 0x3D00, FileInput); }

void Rewrite(TextFile& t) { OpenText(t, 0x3C00, FileOutput); }

void Append(TextFile& t) {
  OpenText(t, 0x3D02, FileOutput);
  if (InOutRes) return;
  FileRec& f = t.file;
  uint32_t size = Seek(f, 2, 0);
  uint16_t tail = size < 128 ? (uint16_t)size : 128;
  uint32_t start = Seek(f, 0, size - tail);
  uint16_t n = Transfer(f, 0x3F, t.buffer, tail);
  // Only the end-of-file bytes that end the file go: a 1Ah inside the text
  // is a character (an arrow), and the text after it stays.
  uint16_t i = n;
  while (i > 0 && t.buffer[i - 1] == 0x1A) i--;
  if (i < n) {
    Seek(f, 0, start + i);
    Write(f, t.buffer, 0);  // a write of no bytes cuts the file here
  }
  // The position is now the end of the file: behind the cut, or where the
  // read of the last bytes stopped.
  if (InOutRes) CloseHandle(f);
}

void ReadLineInto(TextFile& t, uint8_t* line, uint8_t cap) {
  line[0] = 0;
  if (!Ready(t.file, FileInput)) return;
  for (;;) {
    int16_t c = PeekByte(t);
    if (c < 0) return;
    t.bufPos++;
    if (c == '\n') return;
    if (c == '\r') {
      if (PeekByte(t) == '\n') t.bufPos++;
      return;
    }
    if (line[0] < cap) line[++line[0]] = (uint8_t)c;
  }
}

bool Eof(TextFile& t) { return !Ready(t.file, FileInput) || PeekByte(t) < 0; }

void WriteChar(TextFile& t, char c) {
  if (!Ready(t.file, FileOutput)) return;
  t.buffer[t.bufPos++] = (uint8_t)c;
  if (t.bufPos == sizeof t.buffer) Flush(t);
}

void WriteText(TextFile& t, StrArg s) {
  for (uint16_t i = 1; i <= s[0]; i++) WriteChar(t, (char)s[i]);
}

void WriteLine(TextFile& t) {
  WriteChar(t, '\r');
  WriteChar(t, '\n');
}

void Close(TextFile& t) {
  if (t.file.mode == FileOutput && !InOutRes) Flush(t);
  t.bufPos = t.bufEnd = 0;
  Close(t.file);
}

void Erase(FileRec& f) {
  if (InOutRes) return;
  Regs r = NewRegs();
  r.ax = 0x4100;
  SetDsDx(r, f.name);
  Dos(r);
}

// Here rather than with the other directory services because it leaves
// the pending I/O result.
void ChangeDir(StrArg path) {
  if (InOutRes) return;
  if (path[0] >= 2 && path[2] == ':') {
    uint8_t letter = Upcase(path[1]);
    uint8_t drive = (uint8_t)(letter - 'A');
    Regs r = NewRegs();
    r.ax = 0x0E00;
    r.dx = drive;
    DosCall(r);
    if (CurrentDrive() != drive) {
      InOutRes = 15;  // invalid drive
      return;
    }
    if (path[0] == 2) return;
  }
  char buf[128];
  if (!MakeAsciiz(buf, path)) {
    InOutRes = 3;  // path not found
    return;
  }
  Regs r = NewRegs();
  r.ax = 0x3B00;
  SetDsDx(r, buf);
  Dos(r);
}

void PrinterWrite(char c) { PrinterOut(c); }

void PrinterWriteText(StrArg s) {
  for (uint16_t i = 1; i <= s[0] && PrinterOut((char)s[i]); i++) {
  }
}

void PrinterWriteLine() {
  if (PrinterOut('\r')) PrinterOut('\n');
}

uint8_t PrinterStatus() {
  Regs r = NewRegs();
  r.ax = 0x0200;
  Interrupt(0x17, r);
  return Hi(r.ax);
}
