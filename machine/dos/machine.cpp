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

uint16_t FarScan(FarPtr p, uint16_t count, const uint8_t* marks) {
  // BH holds the page of the marks and BL each byte in turn, so that (BX)
  // is the byte's mark and 256(BX) its class: three instructions a byte,
  // four bytes a round, until a marked byte; DX is the end.
  uint16_t start = (uint16_t)p, pos = start, n = count;
  uint16_t entry = (uint16_t)(uint32_t)marks;
  asm volatile(
      "movw %w3, %%fs\n\t"
      "movw %%si, %%dx\n\t"
      "addw %%cx, %%dx\n"
      "0:\n\t"
      "movw %%dx, %%cx\n\t"
      "subw %%si, %%cx\n\t"
      "shrw $2, %%cx\n\t"
      "jz 3f\n"
      "2:\n\t"
      "movb %%fs:(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "jne 9f\n\t"
      "movb %%fs:1(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "jne 6f\n\t"
      "movb %%fs:2(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "jne 7f\n\t"
      "movb %%fs:3(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "jne 8f\n\t"
      "addw $4, %%si\n\t"
      "loop 2b\n"
      "3:\n\t"
      "cmpw %%dx, %%si\n\t"
      "jae 10f\n\t"
      "movb %%fs:(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "jne 9f\n\t"
      "incw %%si\n\t"
      "jmp 3b\n"
      "8:\n\t"
      "incw %%si\n"
      "7:\n\t"
      "incw %%si\n"
      "6:\n\t"
      "incw %%si\n"
      // A marked byte at SI, BL its value: mark 1 picks it; mark 2 looks
      // past the bytes of class 2 behind it for one of class 1.
      "9:\n\t"
      "cmpb $1, (%%bx)\n\t"
      "je 10f\n\t"
      "movw %%si, %%di\n"
      "4:\n\t"
      "incw %%di\n\t"
      "cmpw %%dx, %%di\n\t"
      "jae 5f\n\t"
      "movb %%fs:(%%di), %%bl\n\t"
      "movb 256(%%bx), %%al\n\t"
      "cmpb $2, %%al\n\t"
      "je 4b\n\t"
      "cmpb $1, %%al\n\t"
      "je 10f\n"
      "5:\n\t"
      "incw %%si\n\t"
      "jmp 0b\n"
      "10:"
      : "+S"(pos), "+c"(n), "+b"(entry)
      : "r"((uint16_t)(p >> 16))
      : "ax", "di", "dx", "cc", "memory");
  return (uint16_t)(pos - start);
}
