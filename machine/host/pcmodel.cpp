// The PC model's core: memory, configuration, the interrupt dispatch with
// its call log, the clock and the front end's hooks.
#include "machine/host/pcmodel.h"

#include <string.h>

#include "machine/host/model_exec.h"

namespace {

const uint32_t MemorySize = 0x110000;  // one megabyte and the HMA
uint8_t Memory[MemorySize];
ModelConfig Config;
ModelService Services[256];
std::vector<ModelCall> Calls;
ModelHooks Hooks;
uint32_t Millis;
bool InterruptsEnabled;
uint32_t InterruptDisables;

}  // namespace

uint8_t* ModelMemory() { return Memory; }

FarPtr ModelAddress(uint16_t seg, uint16_t off) { return Memory + ((uint32_t)seg << 4) + off; }

const ModelConfig& ModelSettings() { return Config; }

void ModelSetService(uint8_t intNo, ModelService service) { Services[intNo] = service; }

void ModelSetHooks(const ModelHooks& hooks) { Hooks = hooks; }

const ModelHooks& ModelCurrentHooks() { return Hooks; }

void ModelReset(const ModelConfig& config) {
  Config = config;
  memset(Memory, 0, sizeof Memory);
  for (auto& s : Services) s = nullptr;
  Calls.clear();
  Millis = 0;
  InterruptsEnabled = true;
  InterruptDisables = 0;
  Services[0x10] = ModelVideoService;
  Services[0x11] = ModelEquipmentService;
  Services[0x15] = ModelWaitService;
  Services[0x16] = ModelKeyboardService;
  Services[0x21] = ModelDosService;
  Services[0x28] = ModelIdleService;
  Services[0x67] = ModelEmsService;
  Services[0x17] = ModelPrinterService;
  ModelSystemReset();
  ModelEmsReset();
  ModelExecReset();
  ModelFilesReset();
  ModelPrinterReset();
  ModelKeyboardReset();
  ModelVideoReset();
}

void ModelDispatch(uint8_t n, Regs& r) {
  // A long terminal session must not grow the log without bound.
  if (Calls.size() >= 400000) Calls.erase(Calls.begin(), Calls.begin() + 200000);
  Calls.push_back(ModelCall{n, r.ax, r.bx, r.cx, r.dx});
  if (Services[n]) Services[n](r);
}

const std::vector<ModelCall>& ModelCalls() { return Calls; }
void ModelClearCalls() { Calls.clear(); }

size_t ModelCallCount(uint8_t intNo, int function) {
  size_t n = 0;
  for (const ModelCall& c : Calls)
    if (c.intNo == intNo && (function < 0 || Hi(c.ax) == function)) n++;
  return n;
}

uint32_t ModelMillis() { return Millis; }

void ModelSetInterruptFlag(bool enabled) {
  if (!enabled) InterruptDisables++;
  if (enabled && !InterruptsEnabled) ModelRetraceWaitEnded();
  InterruptsEnabled = enabled;
}
bool ModelInterruptsEnabled() { return InterruptsEnabled; }
uint32_t ModelInterruptDisables() { return InterruptDisables; }

void ModelAdvanceClock(uint32_t millis) {
  Millis += millis;
  // The BIOS tick count at 0040:006C, 18.2 ticks a second.
  uint32_t ticks = (uint32_t)((uint64_t)Millis * 182 / 10000);
  memcpy(Memory + 0x46C, &ticks, 4);
}
