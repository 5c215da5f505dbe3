// The terminal's key sequences as the PC's key words, for the descriptions
// of xterm, the Linux console, rxvt and screen.
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <string>

#include "host/TerminalKeys.h"
#include "toolkit/KeyInput.h"

#include <term.h>

namespace {

void UseTerminal(const char* name) {
  int error = 0;
  ASSERT_EQ(setupterm(name, STDERR_FILENO, &error), 0) << name;
  ASSERT_TRUE(TerminalKeysSetup()) << name;
}

struct KeyCase {
  const char* term;
  const char* bytes;
  uint16_t word;  // 0: no PC key, the bytes are dropped
};

const KeyCase Cases[] = {
    // xterm: the description's forms and the modifier parameter.
    {"xterm", "\x1bOA", KeyWordOf(ScanUp)},
    {"xterm", "\x1b[A", KeyWordOf(ScanUp)},
    {"xterm", "\x1b[1;2A", KeyWordOf(ScanUp)},
    {"xterm", "\x1b[1;5A", 0},  // Ctrl+Up: only the enhanced functions report it
    {"xterm", "\x1b[1;5C", KeyWordOf(ScanCtrlRight)},
    {"xterm", "\x1b[1;5D", KeyWordOf(ScanCtrlLeft)},
    {"xterm", "\x1b[1;3C", 0},  // Alt+Right
    {"xterm", "\x1b[1;7C", 0},  // Ctrl+Alt+Right: Alt wins, and gives nothing
    {"xterm", "\x1b[1;5H", KeyWordOf(ScanCtrlHome)},
    {"xterm", "\x1b[1;5F", KeyWordOf(ScanCtrlEnd)},
    {"xterm", "\x1b[5;5~", KeyWordOf(ScanCtrlPgUp)},
    {"xterm", "\x1b[6;5~", KeyWordOf(ScanCtrlPgDn)},
    {"xterm", "\x1b[6~", KeyWordOf(ScanPgDn)},
    {"xterm", "\x1b[2~", KeyWordOf(ScanIns)},
    {"xterm", "\x1b[3~", KeyWordOf(ScanDel)},
    {"xterm", "\x1bOH", KeyWordOf(ScanHome)},
    {"xterm", "\x1b[1~", KeyWordOf(ScanHome)},
    {"xterm", "\x1b[4~", KeyWordOf(ScanEnd)},
    {"xterm", "\x1b[Z", KeyWordOf(ScanTab)},
    {"xterm", "\x1bOP", KeyWordOf(ScanF1)},
    {"xterm", "\x1b[1;2P", KeyWordOf(ScanShiftF1)},
    {"xterm", "\x1b[1;3P", KeyWordOf(ScanAltF1)},
    {"xterm", "\x1b[1;5P", KeyWordOf(ScanCtrlF1)},
    {"xterm", "\x1b[1;6P", KeyWordOf(ScanCtrlF1)},  // Ctrl+Shift: Ctrl wins
    {"xterm", "\x1b[1;2R", KeyWordOf(ScanShiftF3)},
    {"xterm", "\x1b[1;3Q", KeyWordOf(ScanAltF2)},
    {"xterm", "\x1b[15~", KeyWordOf(ScanF5)},
    {"xterm", "\x1b[18;5~", KeyWordOf(ScanCtrlF7)},
    {"xterm", "\x1b[20;3~", KeyWordOf(ScanAltF9)},
    {"xterm", "\x1b[21~", KeyWordOf(ScanF10)},
    {"xterm", "\x1b[21;3~", KeyWordOf(ScanAltF10)},
    {"xterm", "\x1b[21;5~", KeyWordOf(ScanCtrlF10)},
    {"xterm", "\x1b[23~", 0},  // F11: only the enhanced functions report it
    {"xterm", "\x1b[99~", 0},  // no key
    {"xterm", "\x1b" "c", KeyWordOf(ScanC)},
    {"xterm", "\x1b" "C", KeyWordOf(ScanC)},
    {"xterm", "\x1b" "1", KeyWordOf(ScanAlt1)},
    {"xterm", "\x1b" "0", KeyWordOf(ScanAlt0)},
    {"xterm", "\x1b" "=", KeyWordOf(ScanAltEquals)},
    {"xterm", "\x1b" ";", 0},
    {"xterm", "\x1b\x1b[1;2P", KeyWordOf(ScanAltF1)},  // Esc before a key is Alt
    {"xterm", "\x1b\x1bOD", 0},                        // Alt+Left
    {"xterm", "\x7f", KeyWordOf(ScanBackspace, KeyBackspace)},
    {"xterm", "\x08", KeyWordOf(ScanBackspace, KeyBackspace)},
    {"xterm", "\r", KeyWordOf(ScanEnter, KeyEnter)},
    {"xterm", "\n", KeyWordOf(ScanEnter, 0x0A)},
    {"xterm", "\t", KeyWordOf(ScanTab, KeyTab)},
    {"xterm", "\x0c", KeyWordOf(ScanL, 0x0C)},
    {"xterm", "\x13", KeyWordOf(ScanS, 0x13)},
    {"xterm", "\x1d", KeyWordOf(ScanRightBracket, 0x1D)},
    {"xterm", "q", KeyWordOf(ScanQ, 'q')},
    {"xterm", "Q", KeyWordOf(ScanQ, 'Q')},
    {"xterm", "+", KeyWordOf(ScanEquals, '+')},
    {"xterm", " ", KeyWordOf(ScanSpace, ' ')},
    // The Linux console: its own F1..F5, Shift+F1..F10 as F11..F20, no
    // modifier on the cursor keys, Alt as an Esc prefix.
    {"linux", "\x1b[[A", KeyWordOf(ScanF1)},
    {"linux", "\x1b[[E", KeyWordOf(ScanF5)},
    {"linux", "\x1b[17~", KeyWordOf(ScanF6)},
    {"linux", "\x1b[23~", KeyWordOf(ScanShiftF1)},
    {"linux", "\x1b[25~", KeyWordOf(ScanShiftF3)},
    {"linux", "\x1b[34~", KeyWordOf(ScanShiftF10)},
    {"linux", "\x1b[1~", KeyWordOf(ScanHome)},
    {"linux", "\x1b[4~", KeyWordOf(ScanEnd)},
    {"linux", "\x1b[C", KeyWordOf(ScanRight)},
    {"linux", "\x1b\x1b[[A", KeyWordOf(ScanAltF1)},
    {"linux", "\x1b\x1b[19~", KeyWordOf(ScanAltF8)},
    // rxvt: its F keys, $ ^ @ finals and small letters for the modifiers.
    {"rxvt", "\x1b[11~", KeyWordOf(ScanF1)},
    {"rxvt", "\x1b[23~", KeyWordOf(ScanShiftF1)},
    {"rxvt", "\x1b[25~", KeyWordOf(ScanShiftF3)},
    {"rxvt", "\x1b[11^", KeyWordOf(ScanCtrlF1)},
    {"rxvt", "\x1b[18^", KeyWordOf(ScanCtrlF7)},
    {"rxvt", "\x1b[21^", KeyWordOf(ScanCtrlF10)},
    {"rxvt", "\x1b[11@", KeyWordOf(ScanCtrlF1)},
    {"rxvt", "\x1bOc", KeyWordOf(ScanCtrlRight)},
    {"rxvt", "\x1bOd", KeyWordOf(ScanCtrlLeft)},
    {"rxvt", "\x1b[c", KeyWordOf(ScanRight)},
    {"rxvt", "\x1b[5^", KeyWordOf(ScanCtrlPgUp)},
    {"rxvt", "\x1b[6^", KeyWordOf(ScanCtrlPgDn)},
    {"rxvt", "\x1b[6$", KeyWordOf(ScanPgDn)},
    {"rxvt", "\x1b[7~", KeyWordOf(ScanHome)},
    {"rxvt", "\x1b[8~", KeyWordOf(ScanEnd)},
    {"rxvt", "\x1b[7^", KeyWordOf(ScanCtrlHome)},
    {"rxvt", "\x1b[8^", KeyWordOf(ScanCtrlEnd)},
    {"rxvt", "\x1b\x1b[11~", KeyWordOf(ScanAltF1)},
    {"rxvt", "\x1b\x1b[21~", KeyWordOf(ScanAltF10)},
    // screen: a description without modified keys; the encodings carry them.
    {"screen", "\x1b[1;5C", KeyWordOf(ScanCtrlRight)},
    {"screen", "\x1b[6;5~", KeyWordOf(ScanCtrlPgDn)},
    {"screen", "\x1b[1;2P", KeyWordOf(ScanShiftF1)},
    {"screen", "\x1bOP", KeyWordOf(ScanF1)},
};

TEST(TerminalKeys, SequencesOfEachTerminalGiveThePcKeyWords) {
  std::string term;
  for (const KeyCase& c : Cases) {
    if (term != c.term) {
      term = c.term;
      UseTerminal(c.term);
    }
    std::string bytes = c.bytes;
    SCOPED_TRACE(testing::Message() << c.term << " " << testing::PrintToString(bytes));
    uint16_t key = 0xFFFF;
    EXPECT_EQ(DecodeTerminalKey(bytes, true, key), bytes.size());
    EXPECT_EQ(key, c.word) << std::hex << key;
    // A key followed by the next one takes only its own bytes.
    EXPECT_EQ(DecodeTerminalKey(bytes + "x", true, key), bytes.size());
    EXPECT_EQ(key, c.word) << std::hex << key;
  }
}

TEST(TerminalKeys, TheStartOfASequenceWaitsForTheRest) {
  UseTerminal("xterm");
  uint16_t key = 0;
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b\x1b[1"})
    EXPECT_EQ(DecodeTerminalKey(start, false, key), 0u) << testing::PrintToString(std::string(start));
  // When nothing more comes, a lone Esc is Esc.
  EXPECT_EQ(DecodeTerminalKey("\x1b", true, key), 1u);
  EXPECT_EQ(key, KeyWordOf(ScanEsc, KeyEsc));
  // ESC O and ESC [ with nothing after them are Alt+O and Alt+[ (no PC key).
  EXPECT_EQ(DecodeTerminalKey("\x1bO", true, key), 2u);
  EXPECT_EQ(key, KeyWordOf(ScanO));
  EXPECT_EQ(DecodeTerminalKey("\x1b[", true, key), 2u);
  EXPECT_EQ(key, 0);
  // Two Esc keys are two keys.
  EXPECT_EQ(DecodeTerminalKey("\x1b\x1b", true, key), 1u);
  EXPECT_EQ(key, KeyWordOf(ScanEsc, KeyEsc));
  // An unfinished sequence that stays so is dropped whole.
  EXPECT_EQ(DecodeTerminalKey("\x1b[1;5", true, key), 5u);
  EXPECT_EQ(key, 0);
}

TEST(TerminalKeys, CharactersOfTheLocaleAreCodePage437Characters) {
  UseTerminal("xterm");
  ASSERT_TRUE(setlocale(LC_CTYPE, "C.UTF-8"));
  uint16_t key = 0;
  EXPECT_EQ(DecodeTerminalKey("\xc3\xa9", true, key), 2u);  // é
  EXPECT_EQ(key, 0x82);
  EXPECT_EQ(DecodeTerminalKey("\xe2\x96\x91", true, key), 3u);  // light shade
  EXPECT_EQ(key, 0xB0);
  EXPECT_EQ(DecodeTerminalKey("\xe2\x82\xac", true, key), 3u);  // the euro sign: none
  EXPECT_EQ(key, 0);
  EXPECT_EQ(DecodeTerminalKey("\xc3", false, key), 0u);  // waits for the rest
  setlocale(LC_CTYPE, "C");
}

}  // namespace
