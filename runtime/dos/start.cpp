// The DOS entry of the run time, called by the start-up code: takes over
// the Ctrl-Break, Ctrl-C and critical-error vectors, starts the run time
// and the program, and ends with exit code 0 when the program returns.
#include "machine/machine.h"
#include "runtime/exec.h"
#include "runtime/system.h"

extern "C" void BreakHandler();
extern "C" void CriticalErrorHandler();

namespace {

const uint8_t HookedVectors[3] = {0x1B, 0x23, 0x24};
uint32_t SavedVectors[3];

uint16_t CodeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

void SetVector(uint8_t n, uint16_t seg, uint16_t off) {
  Regs r = NewRegs();
  r.ax = Word(0x25, n);
  r.ds = seg;
  r.dx = off;
  Interrupt(0x21, r);
}

void RestoreVectors() {
  for (uint8_t i = 0; i < 3; i++)
    SetVector(HookedVectors[i], (uint16_t)(SavedVectors[i] >> 16), (uint16_t)SavedVectors[i]);
}

// Puts the saved vectors in place and keeps the ones that were there, so
// that the next call puts those back.
void ExchangeVectors() {
  for (uint8_t i = 0; i < 3; i++) {
    Regs r = NewRegs();
    r.ax = Word(0x35, HookedVectors[i]);
    Interrupt(0x21, r);
    uint32_t current = ((uint32_t)r.es << 16) | r.bx;
    SetVector(HookedVectors[i], (uint16_t)(SavedVectors[i] >> 16), (uint16_t)SavedVectors[i]);
    SavedVectors[i] = current;
  }
}

}  // namespace

extern "C" [[noreturn]] void RtDosMain() {
  for (uint8_t i = 0; i < 3; i++) {
    Regs r = NewRegs();
    r.ax = Word(0x35, HookedVectors[i]);
    Interrupt(0x21, r);
    SavedVectors[i] = ((uint32_t)r.es << 16) | r.bx;
  }
  uint16_t cs = CodeSegment();
  SetVector(0x1B, cs, (uint16_t)(uint32_t)&BreakHandler);
  SetVector(0x23, cs, (uint16_t)(uint32_t)&BreakHandler);
  SetVector(0x24, cs, (uint16_t)(uint32_t)&CriticalErrorHandler);
  RtRestoreVectors = RestoreVectors;
  RtExchangeVectors = ExchangeVectors;
  RtStartup();
  ProgramMain();
  Halt(0);
}
