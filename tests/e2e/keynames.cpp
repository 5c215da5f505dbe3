// Key names and the INT 16h words they stand for (US keyboard layout).
#include "tests/e2e/keynames.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include "toolkit/KeyInput.h"

namespace {

struct NamedKey {
  const char* name;
  uint16_t ax;
  bool grey;
};

const NamedKey NamedKeys[] = {
    {"enter", KeyWordOf(ScanEnter, KeyEnter), false},
    {"return", KeyWordOf(ScanEnter, KeyEnter), false},
    {"esc", KeyWordOf(ScanEsc, KeyEsc), false},
    {"escape", KeyWordOf(ScanEsc, KeyEsc), false},
    {"tab", KeyWordOf(ScanTab, KeyTab), false},
    {"shift+tab", KeyWordOf(ScanTab), false},
    {"backspace", KeyWordOf(ScanBackspace, KeyBackspace), false},
    {"bksp", KeyWordOf(ScanBackspace, KeyBackspace), false},
    {"space", KeyWordOf(ScanSpace, ' '), false},
    {"ctrl+enter", KeyWordOf(ScanEnter, 0x0A), false},
    {"ctrl+backspace", KeyWordOf(ScanBackspace, 0x7F), false},
    {"home", KeyWordOf(ScanHome), true},
    {"up", KeyWordOf(ScanUp), true},
    {"pgup", KeyWordOf(ScanPgUp), true},
    {"pageup", KeyWordOf(ScanPgUp), true},
    {"left", KeyWordOf(ScanLeft), true},
    {"right", KeyWordOf(ScanRight), true},
    {"end", KeyWordOf(ScanEnd), true},
    {"down", KeyWordOf(ScanDown), true},
    {"pgdn", KeyWordOf(ScanPgDn), true},
    {"pagedown", KeyWordOf(ScanPgDn), true},
    {"ins", KeyWordOf(ScanIns), true},
    {"insert", KeyWordOf(ScanIns), true},
    {"del", KeyWordOf(ScanDel), true},
    {"delete", KeyWordOf(ScanDel), true},
    {"ctrl+left", KeyWordOf(ScanCtrlLeft), true},
    {"ctrl+right", KeyWordOf(ScanCtrlRight), true},
    {"ctrl+end", KeyWordOf(ScanCtrlEnd), true},
    {"ctrl+pgdn", KeyWordOf(ScanCtrlPgDn), true},
    {"ctrl+home", KeyWordOf(ScanCtrlHome), true},
    {"ctrl+pgup", KeyWordOf(ScanCtrlPgUp), true},
    {"pad+", KeyWordOf(ScanPadPlus, '+'), false},
    {"pad-", KeyWordOf(ScanPadMinus, '-'), false},
    {"pad*", KeyWordOf(ScanPadStar, '*'), false},
};

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = (char)tolower((unsigned char)c);
  return out;
}

std::string Hex4(uint16_t v) {
  char buf[8];
  snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// The key that types character Ch (a CP437 byte).
KeyStroke CharKey(uint8_t ch) {
  uint16_t scan = 0;
  if (ch >= 0x20 && ch <= 0x7E) {
    scan = CharScan[ch - 0x20];
  } else if (ch == 0x0D) {
    scan = ScanEnter;
  } else if (ch == 0x0A) {
    scan = ScanEnter;  // Ctrl+Enter
  } else if (ch == 0x09) {
    scan = ScanTab;
  } else if (ch == 0x08) {
    scan = ScanBackspace;
  } else if (ch == 0x1B) {
    scan = ScanEsc;
  } else if (ch >= 0x01 && ch <= 0x1A) {
    scan = CharScan['a' - 0x20 + ch - 1];  // Ctrl+letter
  }
  std::string name = ch >= 0x20 && ch < 0x7F ? std::string(1, (char)ch) : "char " + Hex4(ch).substr(2) + "h";
  return KeyStroke{(uint16_t)(scan << 8 | ch), false, name};
}

// Function keys: F1..F12 alone and with Shift, Ctrl or Alt.
bool FunctionKey(const std::string& lower, uint16_t& ax) {
  static const struct {
    const char* prefix;
    uint8_t base, base11;
  } groups[] = {{"f", ScanF1, ScanF11},
                {"shift+f", ScanShiftF1, ScanF11 + 2},
                {"ctrl+f", ScanCtrlF1, ScanF11 + 4},
                {"alt+f", ScanAltF1, ScanF11 + 6}};
  for (const auto& g : groups) {
    std::string p = g.prefix;
    if (lower.compare(0, p.size(), p) != 0 || lower.size() == p.size()) continue;
    std::string num = lower.substr(p.size());
    if (num.size() > 2 || !isdigit((unsigned char)num[0]) || (num.size() == 2 && !isdigit((unsigned char)num[1])))
      continue;
    int n = std::stoi(num);
    if (n >= 1 && n <= 10) {
      ax = (uint16_t)((g.base + n - 1) << 8);
      return true;
    }
    if (n == 11 || n == 12) {
      ax = (uint16_t)((g.base11 + n - 11) << 8);
      return true;
    }
  }
  return false;
}

// Alt and Ctrl with a letter, Alt with a digit, "-" or "=".
bool ModifiedKey(const std::string& lower, uint16_t& ax) {
  if (lower.size() != 5 && lower.size() != 6) return false;
  char c = lower.back();
  std::string mod = lower.substr(0, lower.size() - 1);
  if (mod == "alt+") {
    if (c >= 'a' && c <= 'z') {
      ax = (uint16_t)(CharScan[c - 0x20] << 8);
      return true;
    }
    if (c >= '1' && c <= '9') {
      ax = KeyWordOf((uint8_t)(ScanAlt1 + c - '1'));
      return true;
    }
    if (c == '0' || c == '-' || c == '=') {
      ax = KeyWordOf(c == '0' ? ScanAlt0 : c == '-' ? ScanAltMinus : ScanAltEquals);
      return true;
    }
  }
  if (mod == "ctrl+" && c >= 'a' && c <= 'z') {
    ax = (uint16_t)(CharScan[c - 0x20] << 8 | (c - 'a' + 1));
    return true;
  }
  return false;
}

bool OneKey(const std::string& name, KeyStroke& key, std::string& error) {
  if (name.size() == 1) {
    key = CharKey((uint8_t)name[0]);
    return true;
  }
  std::string lower = Lower(name);
  for (const NamedKey& k : NamedKeys) {
    if (lower == k.name) {
      key = KeyStroke{k.ax, k.grey, name};
      return true;
    }
  }
  uint16_t ax = 0;
  if (FunctionKey(lower, ax) || ModifiedKey(lower, ax)) {
    key = KeyStroke{ax, false, name};
    return true;
  }
  if (lower.size() == 6 && lower.compare(0, 2, "0x") == 0) {
    char* end = nullptr;
    unsigned long v = strtoul(lower.c_str() + 2, &end, 16);
    if (*end == 0) {
      key = KeyStroke{(uint16_t)v, false, "0x" + Hex4((uint16_t)v)};
      return true;
    }
  }
  error = "unknown key \"" + name + "\"";
  return false;
}

}  // namespace

bool ParseKeyToken(const std::string& token, bool quoted, std::vector<KeyStroke>& keys,
                   std::string& error) {
  if (quoted) {
    for (char c : token) keys.push_back(CharKey((uint8_t)c));
    return true;
  }
  std::string name = token;
  int count = 1;
  size_t star = token.rfind('*');
  if (star != std::string::npos && star > 0 && star + 1 < token.size() &&
      token.find_first_not_of("0123456789", star + 1) == std::string::npos) {
    name = token.substr(0, star);
    count = std::stoi(token.substr(star + 1));
    if (count < 1 || count > 1000) {
      error = "repeat count out of range in \"" + token + "\"";
      return false;
    }
  }
  KeyStroke key{};
  if (!OneKey(name, key, error)) return false;
  for (int i = 0; i < count; ++i) keys.push_back(key);
  return true;
}
