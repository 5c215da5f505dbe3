// The PC model's keyboard service (INT 16h): a queue of BIOS key words,
// each typed at a model time. Reading a key that is not typed yet lets
// time pass until it is; waiting with nothing queued either asks the front
// end for input or, in tests, ends the run with ModelKeysExhausted.
#include <deque>

#include "machine/host/pcmodel.h"

const ModelHooks& ModelCurrentHooks();
void ModelNoteKeyRead();

namespace {

struct QueuedKey {
  uint16_t key;
  uint32_t at;
};
std::deque<QueuedKey> Keys;

}  // namespace

void ModelKeyboardReset() { Keys.clear(); }

void ModelPushKey(uint16_t key, uint32_t atMillis) { Keys.push_back(QueuedKey{key, atMillis}); }

void ModelPushText(const char* text) {
  for (const char* p = text; *p; p++) ModelPushKey((uint8_t)*p);
}

size_t ModelKeysLeft() { return Keys.size(); }

bool ModelKeyQueued() { return !Keys.empty(); }

bool ModelKeyDue() { return !Keys.empty() && Keys.front().at <= ModelMillis(); }

// Blocks the program until a key is due: the clock runs on to a key typed
// later, the front end is asked for input, or the run ends.
void ModelWaitForDueKey() {
  while (!ModelKeyDue()) {
    if (!Keys.empty()) {
      ModelAdvanceClock(Keys.front().at - ModelMillis());
      continue;
    }
    const ModelHooks& hooks = ModelCurrentHooks();
    if (!hooks.waitForKey) throw ModelKeysExhausted{};
    hooks.waitForKey(50);
  }
}

void ModelKeyboardService(Regs& r) {
  switch (Hi(r.ax)) {
    case 0x00:
    case 0x10:
      ModelWaitForDueKey();
      r.ax = Keys.front().key;
      Keys.pop_front();
      ModelNoteKeyRead();
      break;
    case 0x01:
    case 0x11:
      if (!ModelKeyDue() && Keys.empty() && ModelCurrentHooks().waitForKey)
        ModelCurrentHooks().waitForKey(0);  // let the terminal's keys in
      if (ModelKeyDue()) {
        r.ax = Keys.front().key;
        r.flags &= (uint16_t)~ZeroFlag;
      } else {
        r.flags |= ZeroFlag;
      }
      break;
    case 0x02:
      r.ax = (uint16_t)(r.ax & 0xFF00);  // no shift keys held
      break;
    default:
      break;
  }
}
