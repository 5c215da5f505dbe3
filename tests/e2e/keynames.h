// Keys by name, as the scenarios write them: "Down", "PgDn", "Alt+C",
// "F10", "Ctrl+Left", a single character ("y", "+"), a quoted text
// ("hello", each character one key), a raw INT 16h word ("0x2E03"), and
// any of these but a text with a repeat count ("Down*10").
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct KeyStroke {
  uint16_t ax;       // as INT 16h functions 00h and 01h deliver it
  bool grey;         // a grey cursor-block key: functions 10h/11h give AL = E0h
  std::string name;  // for messages
};

// Appends the keys that Token stands for. Quoted: Token is a text (CP437
// bytes) whose characters are typed one by one. False, with Error, for a
// name that is not a key.
bool ParseKeyToken(const std::string& token, bool quoted, std::vector<KeyStroke>& keys,
                   std::string& error);
