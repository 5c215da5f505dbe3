// MainLoop: the viewer's one main loop. Each pass takes one auto-scroll
// step while auto-scroll is on and no key waits, or reads one key and
// dispatches it by the table of plain keys or of two-byte keys.
#pragma once

#include <stdint.h>

extern uint8_t LastKey;           // the key being dispatched, upper-cased
extern bool AutoScrolling;        // auto-scroll is on
extern bool AutoScrollDown;       // its direction: down (else up)
extern uint16_t AutoScrollDelay;  // milliseconds between its steps

// Runs until the plain key Q; the quit question may end the program.
void MainKeyLoop();
