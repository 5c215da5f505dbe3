// InfoHelp: the two pop-ups of the main loop. Key I shows the info box of
// the manuscript over the page; keys H and F1 show the help screen with
// the lines of HELP.DAT, each highlighted up to its first colon.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

extern String<80> HelpFilePath;  // full path of HELP.DAT when found
extern bool HelpFileFound;       // HELP.DAT was found at start-up

// Looks for HELP.DAT in the current directory and then along PATH.
void LocateHelpFile();
// The colours of both pop-ups: bright white on blue, grey on black on a
// monochrome display.
void GetPopupColours(int16_t& fore, int16_t& back);
void ShowInfo();
void ShowHelp();
