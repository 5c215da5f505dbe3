// Key names and the INT 16h words they stand for (US keyboard layout).
#include "tests/e2e/keynames.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct NamedKey {
  const char* name;
  uint16_t ax;
  bool grey;
};

const NamedKey NamedKeys[] = {
    {"enter", 0x1C0D, false},      {"return", 0x1C0D, false},     {"esc", 0x011B, false},
    {"escape", 0x011B, false},     {"tab", 0x0F09, false},        {"shift+tab", 0x0F00, false},
    {"backspace", 0x0E08, false},  {"bksp", 0x0E08, false},       {"space", 0x3920, false},
    {"ctrl+enter", 0x1C0A, false}, {"ctrl+backspace", 0x0E7F, false},
    {"home", 0x4700, true},        {"up", 0x4800, true},          {"pgup", 0x4900, true},
    {"pageup", 0x4900, true},      {"left", 0x4B00, true},        {"right", 0x4D00, true},
    {"end", 0x4F00, true},         {"down", 0x5000, true},        {"pgdn", 0x5100, true},
    {"pagedown", 0x5100, true},    {"ins", 0x5200, true},         {"insert", 0x5200, true},
    {"del", 0x5300, true},         {"delete", 0x5300, true},      {"ctrl+left", 0x7300, true},
    {"ctrl+right", 0x7400, true},  {"ctrl+end", 0x7500, true},    {"ctrl+pgdn", 0x7600, true},
    {"ctrl+home", 0x7700, true},   {"ctrl+pgup", 0x8400, true},   {"pad+", 0x4E2B, false},
    {"pad-", 0x4A2D, false},       {"pad*", 0x372A, false},
};

// Scan codes of the printable characters 20h..7Eh on a US keyboard.
const uint8_t CharScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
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
    scan = 0x1C;
  } else if (ch == 0x0A) {
    scan = 0x1C;  // Ctrl+Enter
  } else if (ch == 0x09) {
    scan = 0x0F;
  } else if (ch == 0x08) {
    scan = 0x0E;
  } else if (ch == 0x1B) {
    scan = 0x01;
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
  } groups[] = {{"f", 0x3B, 0x85}, {"shift+f", 0x54, 0x87}, {"ctrl+f", 0x5E, 0x89}, {"alt+f", 0x68, 0x8B}};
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
      ax = (uint16_t)((0x78 + c - '1') << 8);
      return true;
    }
    if (c == '0' || c == '-' || c == '=') {
      ax = (uint16_t)((c == '0' ? 0x81 : c == '-' ? 0x82 : 0x83) << 8);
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
