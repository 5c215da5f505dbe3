// BlinkSwitch: the CGA mode-control register or the EGA/VGA BIOS.
#include "toolkit/BlinkSwitch.h"

#include "machine/machine.h"

namespace {

// CGA mode control: 80x25 text, colour, video on; 20h enables blinking.
void Switch(uint8_t kind, bool blink) {
  if (kind == CgaAdapter) {
    OutPort(0x3D8, blink ? 0x29 : 0x09);
  } else if (kind == EgaVgaAdapter) {
    Regs r = NewRegs();
    r.ax = 0x1003;
    r.bx = blink ? 1 : 0;
    Interrupt(0x10, r);
  }
}

}  // namespace

void BrightBackgroundOn(uint8_t kind) { Switch(kind, false); }
void BlinkOn(uint8_t kind) { Switch(kind, true); }
