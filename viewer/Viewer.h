// Viewer: the frame around the main loop. The start-up (screen, colours,
// the help file, the resume question, the first screen), the screen
// set-up shared with the program links, and the shutdown that gives the
// screen back to DOS.
#pragma once

#include <stdint.h>

extern uint8_t StartAttr;     // the text attribute found at start-up
extern uint8_t AdapterKind;   // AdapterClass: how bright backgrounds are switched
extern bool IsCgaAdapter;     // the line scrolls switch bright backgrounds on again

// The module's initialisation: nothing to do.
void InitViewer();
// Start-up, the main loop, and the shutdown.
void RunViewer();
void StartViewer();
// An 80-column text mode, ScreenRows, bright backgrounds, no cursor.
void InitScreen();
void InitBrightBackgrounds();
// Blinking back, the cursor shown, the start-up attribute, a clear screen.
void RestoreScreen();
