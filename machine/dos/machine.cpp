// The DOS back end of the machine seam: real-mode instructions, a few
// lines each.
#include "machine/machine.h"

extern "C" void DoInterrupt(uint8_t n, Regs* r);
extern "C" char __fardata_para[];

static uint16_t DataSeg() {
  uint16_t s;
  asm volatile("movw %%ds, %0" : "=r"(s));
  return s;
}

Regs NewRegs() {
  Regs r = {};
  r.ds = r.es = DataSeg();
  return r;
}

void Interrupt(uint8_t n, Regs& r) { DoInterrupt(n, &r); }

uint8_t InPort(uint16_t port) {
  uint8_t v;
  asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
  return v;
}

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
void EnableInterrupts() { asm volatile("sti" ::: "memory"); }

FarPtr MakeFar(uint16_t seg, uint16_t off) { return ((uint32_t)seg << 16) | off; }
FarPtr NearToFar(const void* p) { return MakeFar(DataSeg(), (uint16_t)(uint32_t)p); }
void* FarToNear(FarPtr p) { return (void*)(uint32_t)(uint16_t)p; }
SegReg FarSeg(FarPtr p) { return (uint16_t)(p >> 16); }
uint16_t FarOff(FarPtr p) { return (uint16_t)p; }

FarPtr FarAdvance(FarPtr p, uint32_t bytes) {
  uint32_t linear = FarLinear(p) + bytes;
  return MakeFar((uint16_t)(linear >> 4), (uint16_t)(linear & 15));
}


FarPtr FarDataStart() { return FarAdvanceParas(CodeAddress(0), (uint16_t)(uint32_t)__fardata_para); }

void FarCopy(FarPtr dst, FarPtr src, uint16_t count) {
  uint32_t d = (uint16_t)dst, s = (uint16_t)src, c = count;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "movw %w4, %%ds\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+D"(d), "+S"(s), "+c"(c)
      : "r"((uint16_t)(dst >> 16)), "r"((uint16_t)(src >> 16))
      : "memory");
}
