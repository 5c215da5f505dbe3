// TerminalKeys: the one table of the terminal's special keys and the PC
// scan codes they give alone and with Shift, Ctrl and Alt, and the decoder
// that reads the terminal's bytes through it.
#include "host/TerminalKeys.h"

#include <string.h>
#include <wchar.h>

#include <map>
#include <string>

#include "charset/Cp437.h"
#include "toolkit/KeyInput.h"

// Last: its capability macros would rename words of the headers above.
#include <term.h>

namespace {

// A special key: where the terminal's description names it, how the xterm
// and rxvt encodings write it, and its scan codes alone, with Shift, with
// Ctrl and with Alt (0 where the PC keyboard delivers nothing through
// INT 16h functions 00h and 01h; the BIOS lets Alt win over Ctrl, Ctrl
// over Shift).
struct KeyRow {
  const char* cap;   // terminfo capability of the key alone
  const char* stem;  // extended capabilities with modifiers: stem (Shift), stem3 .. stem8
  char final;        // ESC [ or ESC O, then this letter
  uint8_t number;    // ESC [ number ~
  uint8_t plain, shift, ctrl, alt;
};

const KeyRow Rows[] = {
    {"kcuu1", "kUP", 'A', 0, ScanUp, ScanUp, 0, 0},
    {"kcud1", "kDN", 'B', 0, ScanDown, ScanDown, 0, 0},
    {"kcuf1", "kRIT", 'C', 0, ScanRight, ScanRight, ScanCtrlRight, 0},
    {"kcub1", "kLFT", 'D', 0, ScanLeft, ScanLeft, ScanCtrlLeft, 0},
    {"khome", "kHOM", 'H', 1, ScanHome, ScanHome, ScanCtrlHome, 0},
    {nullptr, nullptr, 0, 7, ScanHome, ScanHome, ScanCtrlHome, 0},  // rxvt
    {"kend", "kEND", 'F', 4, ScanEnd, ScanEnd, ScanCtrlEnd, 0},
    {nullptr, nullptr, 0, 8, ScanEnd, ScanEnd, ScanCtrlEnd, 0},  // rxvt
    {"kpp", "kPRV", 0, 5, ScanPgUp, ScanPgUp, ScanCtrlPgUp, 0},
    {"knp", "kNXT", 0, 6, ScanPgDn, ScanPgDn, ScanCtrlPgDn, 0},
    {"kich1", "kIC", 0, 2, ScanIns, ScanIns, 0, 0},
    {"kdch1", "kDC", 0, 3, ScanDel, ScanDel, 0, 0},
    {"kcbt", nullptr, 'Z', 0, ScanTab, ScanTab, 0, 0},
    {"kf1", nullptr, 'P', 11, ScanF1, ScanShiftF1, ScanCtrlF1, ScanAltF1},
    {"kf2", nullptr, 'Q', 12, ScanF2, ScanShiftF2, ScanCtrlF2, ScanAltF2},
    {"kf3", nullptr, 'R', 13, ScanF3, ScanShiftF3, ScanCtrlF3, ScanAltF3},
    {"kf4", nullptr, 'S', 14, ScanF4, ScanShiftF4, ScanCtrlF4, ScanAltF4},
    {"kf5", nullptr, 0, 15, ScanF5, ScanShiftF5, ScanCtrlF5, ScanAltF5},
    {"kf6", nullptr, 0, 17, ScanF6, ScanShiftF6, ScanCtrlF6, ScanAltF6},
    {"kf7", nullptr, 0, 18, ScanF7, ScanShiftF7, ScanCtrlF7, ScanAltF7},
    {"kf8", nullptr, 0, 19, ScanF8, ScanShiftF8, ScanCtrlF8, ScanAltF8},
    {"kf9", nullptr, 0, 20, ScanF9, ScanShiftF9, ScanCtrlF9, ScanAltF9},
    {"kf10", nullptr, 0, 21, ScanF10, ScanShiftF10, ScanCtrlF10, ScanAltF10},
};
const int FirstFunctionRow = 13;  // Rows[FirstFunctionRow + n - 1] is Fn

// Modifiers as xterm numbers them: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
enum : int { NoModifier = 1, ShiftModifier = 2, CtrlModifier = 5, CtrlShiftModifier = 6, AltModifier = 3 };

struct Meaning {
  int row;
  int modifier;
};

// The sequences of the terminal's description.
std::map<std::string, Meaning> Known;
size_t LongestKnown;

void Add(const char* cap, int row, int modifier) {
  const char* seq = tigetstr(cap);
  if (seq == nullptr || seq == (const char*)-1 || seq[0] == 0) return;
  Known.emplace(seq, Meaning{row, modifier});
  if (strlen(seq) > LongestKnown) LongestKnown = strlen(seq);
}

uint16_t WordOf(int row, int modifier) {
  if (row < 0) return 0;
  const KeyRow& r = Rows[row];
  int bits = modifier - 1;
  uint8_t scan = bits & 10 ? r.alt : bits & 4 ? r.ctrl : bits & 1 ? r.shift : r.plain;
  return scan ? KeyWordOf(scan) : 0;
}

int WithAlt(int modifier) { return ((modifier - 1) | 2) + 1; }

int RowOfFinal(char final) {
  for (int i = 0; i < (int)(sizeof Rows / sizeof Rows[0]); i++)
    if (Rows[i].final == final) return i;
  return -1;
}

int RowOfNumber(int number) {
  for (int i = 0; i < (int)(sizeof Rows / sizeof Rows[0]); i++)
    if (Rows[i].number == number) return i;
  return -1;
}

// The key word of a one-byte key or of a character of the locale.
size_t CharKey(const std::string& in, bool complete, uint16_t& key) {
  static const uint8_t CtrlPunctuationScan[4] = {ScanBackslash, ScanRightBracket, Scan6, ScanMinus};  // 1Ch..1Fh
  uint8_t c = (uint8_t)in[0];
  if (c < 0x80) {
    if (c == 0x0D) key = KeyWordOf(ScanEnter, KeyEnter);
    else if (c == 0x0A) key = KeyWordOf(ScanEnter, 0x0A);  // Ctrl+Enter
    else if (c == 0x09) key = KeyWordOf(ScanTab, KeyTab);
    else if (c == 0x08 || c == 0x7F) key = KeyWordOf(ScanBackspace, KeyBackspace);
    else if (c == 0x00) key = KeyWordOf(Scan2);  // Ctrl+@
    else if (c <= 0x1A) key = KeyWordOf(CharScan['a' - 0x20 + c - 1], c);
    else if (c >= 0x1C && c <= 0x1F) key = KeyWordOf(CtrlPunctuationScan[c - 0x1C], c);
    else key = KeyWordOf(CharScan[c - 0x20], c);
    return 1;
  }
  // A character of the locale's encoding: its code page 437 byte, typed
  // as with Alt and the keypad (no scan code).
  mbstate_t state = {};
  wchar_t ch = 0;
  size_t n = mbrtowc(&ch, in.data(), in.size(), &state);
  if (n == (size_t)-2) return complete ? in.size() : 0;
  if (n == (size_t)-1 || n == 0) return 1;
  int b = Cp437FromGlyph((uint32_t)ch);
  key = b > 0 ? (uint16_t)b : 0;
  return n;
}

// Alt with a key of the main block: letters and digits have codes of
// their own; the PC gives nothing for Alt with the other keys.
uint16_t AltChar(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = (uint8_t)(c + 0x20);
  if (c >= 'a' && c <= 'z') return KeyWordOf(CharScan[c - 0x20]);
  if (c >= '1' && c <= '9') return KeyWordOf((uint8_t)(ScanAlt1 + c - '1'));
  if (c == '0') return KeyWordOf(ScanAlt0);
  if (c == '-') return KeyWordOf(ScanAltMinus);
  if (c == '=') return KeyWordOf(ScanAltEquals);
  return 0;
}

// The xterm and rxvt encodings: ESC [ params final or ESC O params final,
// with the modifier as the second parameter (ESC [ 1 ; 5 C is Ctrl+Right),
// rxvt's finals $ (Shift), ^ (Ctrl) and @ (Ctrl+Shift) after a number, its
// small letters for Shift (ESC [ c) and Ctrl (ESC O c) with the arrows, and
// the Linux console's ESC [ [ A..E for F1..F5. Returns the length (Row -1
// for a sequence that is no key here), 0 when In holds none; Wait when the
// bytes so far could be one.
size_t Encoded(const std::string& in, size_t pos, bool complete, int& row, int& modifier, bool& wait) {
  size_t size = in.size() - pos;
  const char* s = in.data() + pos;
  if (size < 2) return 0;
  char intro = s[1];
  if (intro != '[' && intro != 'O') return 0;
  row = -1;
  modifier = NoModifier;
  if (intro == '[' && size >= 3 && s[2] == '[') {
    if (size < 4) {
      wait = !complete;
      return complete ? 3 : 0;
    }
    if (s[3] >= 'A' && s[3] <= 'E') row = FirstFunctionRow + s[3] - 'A';
    return 4;
  }
  int params[2] = {0, 0};
  int count = 0;
  size_t i = 2;
  for (; i < size && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); i++) {
    if (s[i] == ';') {
      count++;
    } else if (count < 2) {
      params[count] = params[count] * 10 + (s[i] - '0');
    }
  }
  if (i > 2) count++;
  if (i >= size) {
    wait = !complete;
    // ESC and the introducer alone, with nothing after it, are Alt with it.
    return complete && i > 2 ? size : 0;
  }
  char final = s[i];
  if (final >= 'a' && final <= 'd') {
    row = RowOfFinal((char)(final - 0x20));
    modifier = intro == 'O' ? CtrlModifier : ShiftModifier;
  } else if (intro == '[' && (final == '~' || final == '$' || final == '^' || final == '@')) {
    row = RowOfNumber(params[0]);
    modifier = final == '$' ? ShiftModifier : final == '^' ? CtrlModifier : final == '@' ? CtrlShiftModifier
               : count >= 2 ? params[1] : NoModifier;
  } else {
    row = RowOfFinal(final);
    if (count >= 2) modifier = params[1];
    else if (intro == 'O' && count == 1) modifier = params[0];
  }
  if (modifier < NoModifier) modifier = NoModifier;
  return i + 1;
}

// A special key at In[Pos]: first the description's sequences, the longest
// that fits, then the encodings.
size_t Sequence(const std::string& in, size_t pos, bool complete, int& row, int& modifier, bool& wait) {
  std::string rest = in.substr(pos);
  auto next = Known.lower_bound(rest);
  if (!complete && next != Known.end() && next->first.size() > rest.size() &&
      next->first.compare(0, rest.size(), rest) == 0) {
    wait = true;
    return 0;
  }
  for (size_t len = rest.size() < LongestKnown ? rest.size() : LongestKnown; len >= 2; len--) {
    auto it = Known.find(rest.substr(0, len));
    if (it != Known.end()) {
      row = it->second.row;
      modifier = it->second.modifier;
      return len;
    }
  }
  return Encoded(in, pos, complete, row, modifier, wait);
}

}  // namespace

bool TerminalKeysSetup() {
  Known.clear();
  LongestKnown = 0;
  int count = (int)(sizeof Rows / sizeof Rows[0]);
  for (int i = 0; i < count; i++) {
    if (Rows[i].cap) Add(Rows[i].cap, i, NoModifier);
    if (!Rows[i].stem) continue;
    std::string stem = Rows[i].stem;
    Add(stem.c_str(), i, ShiftModifier);
    for (int m = 3; m <= 8; m++) Add((stem + std::to_string(m)).c_str(), i, m);
  }
  // The descriptions of the xterm family number the function keys in groups
  // of twelve, one group for each modifier (kf13, Shift+F1, is written with
  // the modifier 2); those of the Linux console and rxvt number Shift+F1..F10
  // as F11..F20, and rxvt's Ctrl+F1..F10 as F23..F32.
  const char* kf13 = tigetstr("kf13");
  bool groupsOfTwelve = kf13 && kf13 != (const char*)-1 && strstr(kf13, ";2");
  for (int n = 1; n <= 10; n++) {
    int row = FirstFunctionRow + n - 1;
    auto f = [](int k) { return "kf" + std::to_string(k); };
    if (groupsOfTwelve) {
      Add(f(n + 12).c_str(), row, ShiftModifier);
      Add(f(n + 24).c_str(), row, CtrlModifier);
      Add(f(n + 36).c_str(), row, CtrlShiftModifier);
      Add(f(n + 48).c_str(), row, AltModifier);
    } else {
      Add(f(n + 10).c_str(), row, ShiftModifier);
      Add(f(n + 22).c_str(), row, CtrlModifier);
    }
  }
  return !Known.empty();
}

size_t DecodeTerminalKey(const std::string& in, bool complete, uint16_t& key) {
  key = 0;
  if ((uint8_t)in[0] != 0x1B) return CharKey(in, complete, key);
  int row = -1, modifier = NoModifier;
  bool wait = false;
  size_t n = Sequence(in, 0, complete, row, modifier, wait);
  if (wait) return 0;
  if (n) {
    key = WordOf(row, modifier);
    return n;
  }
  if (in.size() == 1) {
    if (!complete) return 0;
    key = KeyWordOf(ScanEsc, KeyEsc);
    return 1;
  }
  // Esc before a key is Alt with it (the Meta key of most terminals).
  if (in[1] == 0x1B) {
    n = Sequence(in, 1, complete, row, modifier, wait);
    if (wait) return 0;
    if (n) {
      key = WordOf(row, WithAlt(modifier));
      return n + 1;
    }
    key = KeyWordOf(ScanEsc, KeyEsc);
    return 1;
  }
  key = AltChar((uint8_t)in[1]);
  return 2;
}
