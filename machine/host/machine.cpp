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
// Linear addresses count from the model's memory, so those of the model's
// own areas are the real-mode ones.
uint32_t FarLinear(FarPtr p) { return (uint32_t)((uintptr_t)p - (uintptr_t)ModelMemory()); }

// The host program's code is not in the model's memory: its addresses are
// plain pointers.
FarPtr CodeAddress(const void* p) { return (FarPtr)p; }
// The image ends where the model's program block ends.
FarPtr ImageEnd() { return MakeFar((uint16_t)(ModelPrefixSeg() + ModelProgramBlockParas()), 0); }

// The heap has the size of the DOS build's (the build sets both).
static uint8_t Heap[VEXLO_HEAP_SIZE] __attribute__((aligned(8)));
uint8_t* HeapArea() { return Heap; }
uint16_t HeapAreaSize() { return (uint16_t)sizeof Heap; }

uint16_t DosExecute(const char* path, void* block) {
  Regs r = NewRegs();
  r.ax = 0x4B00;
  r.ds = NearToFar(path);
  r.dx = 0;
  r.es = NearToFar(block);
  r.bx = 0;
  Interrupt(0x21, r);
  return (r.flags & CarryFlag) ? r.ax : 0;
}

void FarCopy(FarPtr dst, FarPtr src, uint16_t count) {
  // Apart areas in one block move, as REP MOVSB does on DOS; overlapping
  // ones byte by byte from the lowest address.
  if (dst + count <= src || src + count <= dst) {
    memcpy(dst, src, count);
    return;
  }
  for (uint16_t i = 0; i < count; i++) dst[i] = src[i];
}

uint16_t FarScan(FarPtr p, uint16_t count, const uint8_t* marks) {
  for (uint16_t i = 0; i < count; i++) {
    if (marks[p[i]] == 1) return i;
    if (marks[p[i]] != 2) continue;
    uint16_t k = (uint16_t)(i + 1);
    while (k < count && marks[256 + p[k]] == 2) k++;
    if (k < count && marks[256 + p[k]] == 1) return i;
  }
  return count;
}
