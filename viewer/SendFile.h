// Send to file: key T writes a range of the manuscript into a plain text
// file that the user names, appending to an existing file or overwriting
// it: codes expanded, attribute switches as "<" and ">", page-break
// characters dropped, screen-only lines left out, lines ended by CR LF.
#pragma once

#include <stdint.h>

#include "runtime/files.h"
#include "runtime/rtstring.h"

extern String<80> SendFileName;  // the last name given; preset of the prompt
extern char AppendDefault;       // 'A' or 'O': default of the existing-file question
// The output file of a send; its 1,024-byte buffer is the send buffer.
extern TextFile SendOutput;

// Key T.
void SendToFile();
