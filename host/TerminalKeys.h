// The terminal's keys as the PC's key words (scan code << 8 | character,
// as INT 16h functions 00h and 01h deliver them). The sequences come from
// the terminal's own description (terminfo) and, for the modified keys that
// a description leaves out, from the xterm and rxvt encodings of Shift,
// Alt and Ctrl; Esc before a key is Alt.
#pragma once

#include <stdint.h>

#include <string>

// Reads the key sequences of the terminal whose terminfo description is
// set up (setupterm). False when there is none.
bool TerminalKeysSetup();

// Decodes one key from the bytes at the front of In. Returns the bytes it
// takes, with Key 0 for bytes that are no PC key (a combination that the
// PC keyboard does not deliver, an unknown sequence); 0 when the bytes
// could be the start of a longer sequence and Complete is false (no more
// bytes came within the wait), so that the caller reads on.
size_t DecodeTerminalKey(const std::string& in, bool complete, uint16_t& key);
