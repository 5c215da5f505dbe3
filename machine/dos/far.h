// Far memory access of the DOS back end: the segment goes into FS for one
// access. A segment-override operand needs a base register (BX here).
#pragma once

inline uint8_t PeekB(FarPtr p) {
  uint8_t v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(v) : "r"((uint16_t)(p >> 16)), "b"((uint16_t)p) : "memory");
  return v;
}

inline uint16_t PeekW(FarPtr p) {
  uint16_t v;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(v) : "r"((uint16_t)(p >> 16)), "b"((uint16_t)p) : "memory");
  return v;
}

inline void PokeB(FarPtr p, uint8_t v) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               : : "r"((uint16_t)(p >> 16)), "b"((uint16_t)p), "q"(v) : "memory");
}

inline void PokeW(FarPtr p, uint16_t v) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               : : "r"((uint16_t)(p >> 16)), "b"((uint16_t)p), "r"(v) : "memory");
}
