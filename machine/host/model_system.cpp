// The PC model's system services: the equipment word (INT 11h), the BIOS
// wait (INT 15h 86h), the DOS idle call (INT 28h) and the part of DOS that
// every program needs (INT 21h: version, interrupt vectors, exit).
#include <string.h>

#include "machine/host/model_exec.h"
#include "machine/host/pcmodel.h"

const ModelHooks& ModelCurrentHooks();
bool ModelKeyQueued();
bool ModelKeyDue();
void ModelWaitForDueKey();

namespace {

uint32_t Vectors[256];
uint32_t IdleCalls;
uint32_t LastKeyMillis;
// A program that polls an empty key queue for this long without a front
// end has lost its key script.
const uint32_t IdleLimitMillis = 3600u * 1000u;

}  // namespace

void ModelSystemReset() {
  memset(Vectors, 0, sizeof Vectors);
  IdleCalls = 0;
  LastKeyMillis = 0;
}

void ModelNoteKeyRead() { LastKeyMillis = ModelMillis(); }

uint32_t ModelIdleCalls() { return IdleCalls; }

void ModelEquipmentService(Regs& r) {
  // Bits 4-5: initial video mode, 3 = 80x25 monochrome, 2 = 80x25 colour.
  int video = ModelSettings().equipmentVideo;
  if (video < 0) video = ModelSettings().adapter == ModelAdapter::Mono ? 3 : 2;
  r.ax = (uint16_t)((video & 3) << 4);
}

void ModelWaitService(Regs& r) {
  if (Hi(r.ax) != 0x86) {
    r.flags |= CarryFlag;
    return;
  }
  uint32_t micros = ((uint32_t)r.cx << 16) | r.dx;
  const ModelHooks& hooks = ModelCurrentHooks();
  if (hooks.delay) hooks.delay(micros);
  ModelAdvanceClock((micros + 999) / 1000);
  r.flags &= (uint16_t)~CarryFlag;
  if (!hooks.waitForKey && !ModelKeyQueued() && ModelMillis() - LastKeyMillis > IdleLimitMillis)
    throw ModelKeysExhausted{};
}

void ModelIdleService(Regs&) {
  IdleCalls++;
  // The program waits for a key: time passes until the next one is typed.
  if (!ModelKeyDue()) ModelWaitForDueKey();
}

void ModelDosService(Regs& r) {
  switch (Hi(r.ax)) {
    case 0x25:  // set interrupt vector AL to DS:DX
      Vectors[Lo(r.ax)] = r.dx;
      break;
    case 0x35:  // get interrupt vector AL into ES:BX
      r.bx = (uint16_t)Vectors[Lo(r.ax)];
      break;
    case 0x30:  // DOS version 5.0
      r.ax = 0x0005;
      break;
    case 0x4C:
      throw ModelExit{Lo(r.ax)};
    default:
      if (!ModelExecDosService(r)) ModelDosFileService(r);  // files, directories, drives, date, memory
      break;
  }
}

namespace {

const uint16_t EnvironmentSeg = 0x0080;
const uint16_t ProgramPrefixSeg = 0x00C0;

}  // namespace

uint16_t ModelPrefixSeg() { return ProgramPrefixSeg; }

void ModelSetProgram(const std::string& path, const std::string& tail, const std::vector<std::string>& env) {
  uint8_t* mem = ModelMemory();
  // The environment: NAME=value strings, an empty one, a word 1, the path.
  uint8_t* e = mem + EnvironmentSeg * 16;
  // Its block ends in front of the program's block header.
  size_t limit = (ProgramPrefixSeg - 1 - EnvironmentSeg) * 16 - 1, n = 0;
  auto put = [&](const std::string& s) {
    for (char c : s)
      if (n < limit) e[n++] = (uint8_t)c;
    if (n < limit) e[n++] = 0;
  };
  for (const std::string& s : env) put(s);
  put("");
  if (n + 2 < limit) {
    e[n++] = 1;
    e[n++] = 0;
  }
  put(path);
  // The PSP: INT 20h at 0, environment segment at 2Ch, command tail at 80h.
  uint8_t* psp = mem + ProgramPrefixSeg * 16;
  memset(psp, 0, 256);
  psp[0] = 0xCD;
  psp[1] = 0x20;
  psp[0x2C] = (uint8_t)EnvironmentSeg;
  psp[0x2D] = (uint8_t)(EnvironmentSeg >> 8);
  size_t len = tail.size() > 126 ? 126 : tail.size();
  psp[0x80] = (uint8_t)len;
  memcpy(psp + 0x81, tail.data(), len);
  psp[0x81 + len] = 0x0D;
}
