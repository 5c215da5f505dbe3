// The host back end of the machine seam: every call goes to the PC model.
#include <string.h>

#include "machine/host/pcmodel.h"
#include "machine/machine.h"

// The volume linked into a host program (the build's .incbin); absent in
// programs that carry none.
extern "C" __attribute__((weak)) uint8_t VexloFarData[];

void ModelDispatch(uint8_t n, Regs& r);

Regs NewRegs() {
  Regs r = {};
  return r;
}

void Interrupt(uint8_t n, Regs& r) { ModelDispatch(n, r); }
uint8_t InPort(uint16_t port) { return ModelPortIn(port); }
void OutPort(uint16_t port, uint8_t value) { ModelPortOut(port, value); }
void DisableInterrupts() { ModelSetInterruptFlag(false); }
void EnableInterrupts() { ModelSetInterruptFlag(true); }

FarPtr MakeFar(uint16_t seg, uint16_t off) { return ModelAddress(seg, off); }
FarPtr NearToFar(const void* p) { return (FarPtr)p; }
void* FarToNear(FarPtr p) { return p; }
SegReg FarSeg(FarPtr p) { return p; }
uint16_t FarOff(FarPtr) { return 0; }
FarPtr FarDataStart() { return VexloFarData; }

void FarCopy(FarPtr dst, FarPtr src, uint16_t count) {
  // Apart areas in one block move, as REP MOVSB does on DOS; overlapping
  // ones byte by byte from the lowest address.
  if (dst + count <= src || src + count <= dst) {
    memcpy(dst, src, count);
    return;
  }
  for (uint16_t i = 0; i < count; i++) dst[i] = src[i];
}

uint16_t FarScan(FarPtr p, uint16_t count, const uint8_t* table) {
  uint16_t i = 0;
  while (i < count && table[p[i]] == 0) i++;
  return i;
}
