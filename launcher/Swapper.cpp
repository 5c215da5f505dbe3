// The swap store: EMS pages or a hidden swap file for the memory image,
// reserved before a swapped run and given back after it. The routines from
// CreateSwapFile on lie in the swapped image; they are never called while
// the image is out.
#include "launcher/Swapper.h"

#include "runtime/dos.h"
#include "runtime/system.h"

uint8_t EmsAllowed = 1;
int32_t SwapByteCount;
uint8_t EmsStoreActive;
uint8_t FileStoreActive;
uint16_t EmsHandle;
uint16_t EmsFrameSegment;
uint16_t SwapFileHandle;
String<80> SwapFilePath;

namespace {

const uint16_t EmsPageSize = 16384;
const char EmsDeviceName[] = "EMMXXXX0";

Regs Call(uint16_t ax) {
  Regs r = NewRegs();
  r.ax = ax;
  return r;
}

// A DOS call on the swap file's name (DS:DX).
Regs NameCall(uint16_t ax, uint16_t cx = 0) {
  Regs r = Call(ax);
  r.cx = cx;
  SetDsDx(r, SwapFilePath.text);
  Interrupt(0x21, r);
  return r;
}

}  // namespace

// The first routine of the swapped image: the DOS link puts its section
// at SwapStart, behind the resident part.
#define AT_SWAP_START __attribute__((section(".text.swapstart"), noinline))

int32_t LinearDistance(FarPtr a, FarPtr b) { return (int32_t)(FarLinear(a) - FarLinear(b)); }

void SwapExitHandler() { ReleaseSwapStore(); }

void ReleaseSwapStore() {
  if (EmsStoreActive) {
    EmsReleaseHandle(EmsHandle);
    EmsStoreActive = 0;
  } else if (FileStoreActive) {
    DiscardSwapFile();
    FileStoreActive = 0;
  }
}

bool PrepareSwapStore(FarPtr regionEnd, StrArg fileName) {
  if (EmsStoreActive || FileStoreActive) return false;
  SwapByteCount = LinearDistance(regionEnd, SwapStartAddress());
  if (SwapByteCount <= 0) return false;
  if (EmsAllowed && EmsDriverPresent()) {
    EmsHandle = EmsAllocatePages((uint16_t)((SwapByteCount + EmsPageSize - 1) / EmsPageSize));
    if (EmsHandle != 0xFFFF) {
      EmsFrameSegment = EmsPageFrameSegment();
      if (EmsFrameSegment != 0) {
        EmsStoreActive = 1;
        return true;
      }
      EmsReleaseHandle(EmsHandle);
    }
  }
  if (StrLength(fileName) == 0) return false;
  SwapFilePath.Assign(fileName);
  SwapFilePath.Truncate(79);
  SwapFilePath.Append('\0');
  char drive = (StrLength(fileName) >= 2 && StrChar(fileName, 2) == ':') ? (char)Upcase(StrChar(fileName, 1))
                                                                          : CurrentDriveLetter();
  if (DriveFreeBytes((uint8_t)(drive - 64)) > SwapByteCount && CreateSwapFile()) {
    FileStoreActive = 1;
    return true;
  }
  FileStoreActive = 0;
  return false;
}

void InitSwapper() { AddExitProc(SwapExitHandler); }

// Creates the swap file new (DOS 5Bh): a file of that name that is left
// may be the image of another instance still running, and is never
// truncated.
AT_SWAP_START bool CreateSwapFile() {
  Regs r = NameCall(0x5B00, 0x06);  // hidden and system
  if (r.flags & CarryFlag) return false;
  SwapFileHandle = r.ax;
  return true;
}

void DiscardSwapFile() {
  Regs r = Call(0x3E00);
  r.bx = SwapFileHandle;
  Interrupt(0x21, r);
  NameCall(0x4301);
  NameCall(0x4100);
}

bool EmsDriverPresent() {
  Regs r = Call(0x3D02);
  SetDsDx(r, EmsDeviceName);
  Interrupt(0x21, r);
  if (r.flags & CarryFlag) return false;
  r.bx = r.ax;
  r.ax = 0x3E00;
  Interrupt(0x21, r);
  return true;
}

uint16_t EmsPageFrameSegment() {
  Regs r = Call(0x4100);
  Interrupt(0x67, r);
  return Hi(r.ax) == 0 ? r.bx : 0;
}

uint16_t EmsAllocatePages(uint16_t pages) {
  Regs r = Call(0x4300);
  r.bx = pages;
  Interrupt(0x67, r);
  return Hi(r.ax) == 0 ? r.dx : 0xFFFF;
}

void EmsReleaseHandle(uint16_t handle) {
  Regs r = Call(0x4500);
  r.dx = handle;
  Interrupt(0x67, r);
}

char CurrentDriveLetter() {
  Regs r = Call(0x1900);
  Interrupt(0x21, r);
  return (char)('A' + Lo(r.ax));
}

int32_t DriveFreeBytes(uint8_t driveNumber) {
  Regs r = Call(0x3600);
  r.dx = driveNumber;
  Interrupt(0x21, r);
  if (r.ax == 0xFFFF) return -1;
  // Large clusters can pass the signed range; more than 2 GB counts as 2 GB.
  uint32_t bytes = (uint32_t)r.ax * r.cx * r.bx;
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)bytes;
}
