// The swapped-out run on the host: the DOS build's resident routine step
// by step over the PC model's services. The image is the model's memory
// from SwapStart (a fixed resident part above the program segment prefix)
// to the end of the program's block; while the child runs it is overwritten
// with what the child leaves, so an image that does not come back whole
// shows. The resident part holds the swap file's name at its start, as
// the DOS build's does, while the image is in the file.
#include "launcher/Swapper.h"
#include "runtime/exec.h"
#include "runtime/system.h"

namespace {

// The resident part of the host image, in paragraphs from the prefix.
const uint16_t ResidentParas = 0x48;
const uint16_t EmsPiece = 16384;
const uint16_t FilePiece = 32768;

Regs Call(uint16_t ax) {
  Regs r = NewRegs();
  r.ax = ax;
  return r;
}

// The image is lost: a text mode again (7 stays, else 3), then the end.
[[noreturn]] void Terminate(uint8_t code) {
  Regs r = Call(0x0F00);
  Interrupt(0x10, r);
  uint8_t mode = (uint8_t)(Lo(r.ax) & 0x7F);
  r = Call(mode == 7 ? 0x0007 : 0x0003);
  Interrupt(0x10, r);
  r = Call((uint16_t)(0x4C00 | code));
  Interrupt(0x21, r);
  __builtin_unreachable();  // DOS's terminate does not return
}

void SetPageMap(uint8_t function, uint16_t handle) {
  Regs r = Call(Word(function, 0));
  r.dx = handle;
  Interrupt(0x67, r);
}

bool MapPage(uint16_t handle, uint16_t page) {
  Regs r = Call(0x4400);
  r.bx = page;
  r.dx = handle;
  Interrupt(0x67, r);
  return Hi(r.ax) == 0;
}

bool SeekStart(uint16_t handle) {
  Regs r = Call(0x4200);
  r.bx = handle;
  Interrupt(0x21, r);
  return !(r.flags & CarryFlag);
}

// One piece to or from the swap file; false when DOS fails or moves fewer bytes.
bool Transfer(uint8_t function, uint16_t handle, FarPtr at, uint16_t count) {
  Regs r = Call(Word(function, 0));
  r.bx = handle;
  r.cx = count;
  r.ds = FarSeg(at);
  r.dx = FarOff(at);
  Interrupt(0x21, r);
  return !(r.flags & CarryFlag) && r.ax == count;
}

bool Resize(uint16_t prefix, uint16_t paras) {
  Regs r = Call(0x4A00);
  r.es = MakeFar(prefix, 0);
  r.bx = paras;
  Interrupt(0x21, r);
  return !(r.flags & CarryFlag);
}

uint16_t Piece(uint32_t left, uint16_t limit) { return left < limit ? (uint16_t)left : limit; }

// The image's two check sums, as the DOS build takes them: over its
// double words (the end that is no whole 16 bytes of a piece byte by
// byte) and over their running sum.
uint64_t SumImage(FarPtr image, uint32_t count) {
  uint32_t sum = 0, sumOfSums = 0, i = 0;
  for (; i < count / 16 * 16; i += 4) {
    sum += (uint32_t)image[i] | (uint32_t)image[i + 1] << 8 | (uint32_t)image[i + 2] << 16 |
           (uint32_t)image[i + 3] << 24;
    sumOfSums += sum;
  }
  for (; i < count; i++) {
    sum += image[i];
    sumOfSums += sum;
  }
  return (uint64_t)sumOfSums << 32 | sum;
}

FarPtr LiveName() { return MakeFar((uint16_t)(PrefixSeg + 0x10), 0); }

// The first 15 characters of the swap file's name (which ends in a NUL);
// the 16th byte stays 0.
void SetLiveName(StrArg name) {
  for (uint8_t i = 0; i < LiveNameSize - 1; i++)
    PokeB(LiveName() + i, i < StrLength(name) ? (uint8_t)StrChar(name, (uint8_t)(i + 1)) : 0);
  PokeB(LiveName() + LiveNameSize - 1, 0);
}

}  // namespace

FarPtr SwapStartAddress() { return MakeFar((uint16_t)(PrefixSeg + ResidentParas), 0); }

namespace {

uint16_t RunWithName(StrArg programPath, StrArg parameters) {
  // What the resident area would hold.
  uint32_t count = (uint32_t)SwapByteCount;
  uint16_t emsHandle = EmsHandle, frame = EmsFrameSegment, file = SwapFileHandle, prefix = PrefixSeg;
  FarPtr image = SwapStartAddress();
  bool toEms;
  uint32_t left = count;
  if (EmsStoreActive) {
    SetPageMap(0x47, emsHandle);
    for (uint16_t n = 0; left > 0; n++) {
      if (!MapPage(emsHandle, n)) {
        SetPageMap(0x48, emsHandle);
        return ExecSwapFailed;
      }
      uint16_t piece = Piece(left, EmsPiece);
      FarCopy(MakeFar(frame, 0), FarAdvance(image, (uint32_t)n * EmsPiece), piece);
      left -= piece;
    }
    SetPageMap(0x48, emsHandle);
    toEms = true;
  } else if (FileStoreActive) {
    SetLiveName(SwapFilePath);
    if (!SeekStart(file)) return ExecSwapFailed;
    for (uint32_t k = 0; left > 0; k++) {
      uint16_t piece = Piece(left, FilePiece);
      if (!Transfer(0x40, file, FarAdvance(image, k * FilePiece), piece)) return ExecSwapFailed;
      left -= piece;
    }
    toEms = false;
    Regs r = Call(0x4500);
    r.bx = file;
    Interrupt(0x21, r);
    if (!(r.flags & CarryFlag)) {
      r.bx = r.ax;
      r.ax = 0x3E00;
      Interrupt(0x21, r);
    }
  } else {
    return ExecSwapFailed;
  }
  uint64_t stored = SumImage(image, count);
  uint16_t blockSize = (uint16_t)(FarLinear(ImageEnd()) / 16 - prefix);

  // The execute data, cut as the resident fields hold them.
  String<63> path;
  path.Assign(programPath);
  char pathField[64];
  for (uint8_t i = 0; i < path.Length(); i++) pathField[i] = path.text[i];
  pathField[path.Length()] = 0;
  uint8_t tail[128];
  uint8_t n = StrLength(parameters) > 126 ? 126 : StrLength(parameters);
  tail[0] = n;
  for (uint8_t i = 0; i < n; i++) tail[i + 1] = (uint8_t)StrChar(parameters, (uint8_t)(i + 1));
  tail[n + 1] = 0x0D;
  uint8_t fcb1[16], fcb2[16];
  ParseCommandFcbs(NearToFar(tail + 1), NearToFar(fcb1), NearToFar(fcb2));
  ExecParamBlock block;
  block.environment = PeekW(MakeFar(prefix, 0x2C));
  block.commandTail = NearToFar(tail);
  block.fcb1 = NearToFar(fcb1);
  block.fcb2 = NearToFar(fcb2);

  if (!Resize(prefix, ResidentParas)) return ExecSwapFailed;
  Regs r = Call(0x4B00);
  r.ds = NearToFar(pathField);
  r.dx = 0;
  r.es = NearToFar(&block);
  r.bx = 0;
  Interrupt(0x21, r);
  uint16_t result = (r.flags & CarryFlag) ? r.ax : (uint16_t)ExecOk;
  if (!Resize(prefix, blockSize)) Terminate(SwapExitGrow);

  left = count;
  if (toEms) {
    SetPageMap(0x47, emsHandle);
    for (uint16_t p = 0; left > 0; p++) {
      if (!MapPage(emsHandle, p)) Terminate(SwapExitEms);
      uint16_t piece = Piece(left, EmsPiece);
      FarCopy(FarAdvance(image, (uint32_t)p * EmsPiece), MakeFar(frame, 0), piece);
      left -= piece;
    }
    SetPageMap(0x48, emsHandle);
  } else {
    if (!SeekStart(file)) Terminate(SwapExitFile);
    for (uint32_t k = 0; left > 0; k++) {
      uint16_t piece = Piece(left, FilePiece);
      if (!Transfer(0x3F, file, FarAdvance(image, k * FilePiece), piece)) Terminate(SwapExitFile);
      left -= piece;
    }
  }
  if (SumImage(image, count) != stored) Terminate(SwapExitFile);
  return result;
}

}  // namespace

extern "C" uint16_t RunSwappedOut(StrArg programPath, StrArg parameters) {
  uint16_t result = RunWithName(programPath, parameters);
  PokeB(LiveName(), 0);
  return result;
}
