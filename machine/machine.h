// The machine seam: everything the program knows of the PC passes through
// here. Interrupts with a register block, byte ports, far memory, and the
// interrupt flag. The DOS back end is a few lines of inline assembly per
// operation; the host back end hands each call to the PC model.
#pragma once

#include <stdint.h>

#if defined(VEXLO_DOS)
// A far address: segment in the high word, offset in the low word.
typedef uint32_t FarPtr;
// A segment register value.
typedef uint16_t SegReg;
#else
// On the host a far address is a real pointer into the model's memory or
// into the program's own data; a segment register holds the base pointer
// that the offset registers are relative to.
typedef uint8_t* FarPtr;
typedef uint8_t* SegReg;
#endif

// The register block of one interrupt call, in and out.
struct Regs {
  uint16_t ax, bx, cx, dx, si, di;
  SegReg ds, es;
  uint16_t flags;  // out: the flags after the call (bit 0 carry, bit 6 zero)
};

enum : uint16_t { CarryFlag = 0x0001, ZeroFlag = 0x0040 };

inline uint8_t Lo(uint16_t w) { return (uint8_t)w; }
inline uint8_t Hi(uint16_t w) { return (uint8_t)(w >> 8); }
inline uint16_t Word(uint8_t hi, uint8_t lo) { return (uint16_t)((hi << 8) | lo); }
inline void SetLo(uint16_t& w, uint8_t v) { w = (uint16_t)((w & 0xFF00) | v); }
inline void SetHi(uint16_t& w, uint8_t v) { w = (uint16_t)((w & 0x00FF) | (v << 8)); }

// A register block with every register 0 and DS/ES set to the program's
// data segment, so that near buffers can be passed by offset.
Regs NewRegs();

// INT n with the registers of R; R receives the registers and flags after it.
void Interrupt(uint8_t n, Regs& r);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

// Far memory. MakeFar builds the address of a real-mode segment:offset
// (the screen buffer, the EMS page frame). NearToFar gives the far address
// of the program's own data. Offsets are added with + as long as they stay
// within the segment.
FarPtr MakeFar(uint16_t seg, uint16_t off);
FarPtr NearToFar(const void* p);
// The near address of a far address into the program's own data.
void* FarToNear(FarPtr p);

// The far data linked into the program: the volume of the manuscript.
FarPtr FarDataStart();

// The segment and offset parts of a far address, for the register block.
SegReg FarSeg(FarPtr p);
uint16_t FarOff(FarPtr p);

#if defined(VEXLO_DOS)
#include "dos/far.h"
#else
inline uint8_t PeekB(FarPtr p) { return *p; }
inline uint16_t PeekW(FarPtr p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline void PokeB(FarPtr p, uint8_t v) { *p = v; }
inline void PokeW(FarPtr p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
#endif

// Copies Count bytes from Src to Dst, lowest address first.
void FarCopy(FarPtr dst, FarPtr src, uint16_t count);

// The number of the Count bytes at P that come before the first byte B
// whose Table[B] is non-zero; Count when there is none. Table is 256 bytes
// of the program's data at an address that is a multiple of 256, and the
// Count bytes lie within P's segment.
uint16_t FarScan(FarPtr p, uint16_t count, const uint8_t* table);
