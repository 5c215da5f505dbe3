// Far memory of the DOS back end, inline: each access puts the segment into
// FS for one instruction (a segment-override operand needs a base register,
// BX here), and the address operations are a few instructions each.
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

inline FarPtr RegsToFar(SegReg seg, uint16_t off) { return ((uint32_t)seg << 16) | off; }
inline FarPtr FarAdvanceParas(FarPtr p, uint16_t paras) { return p + ((uint32_t)paras << 16); }
inline uint32_t FarLinear(FarPtr p) { return ((p >> 16) << 4) + (uint16_t)p; }

inline FarPtr CodeAddress(const void* p) {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return ((uint32_t)cs << 16) | (uint16_t)(uint32_t)p;
}

// The heap lies between two marks of the linker script, the image ends at
// a third: the end of the data segment.
extern "C" uint8_t __heap_start[], __heap_end[], __dgroup_size[];
inline FarPtr ImageEnd() { return NearToFar(__dgroup_size); }
inline uint8_t* HeapArea() { return __heap_start; }
inline uint16_t HeapAreaSize() { return (uint16_t)(__heap_end - __heap_start); }
