// The unit tests' shared frame over the PC model: the model reset to a
// chosen machine with the run time started on it (and, for the toolkit and
// everything above it, the toolkit initialised in the program's order),
// keys typed as BIOS key words, the text screen read back as text, a look
// at the screen while the program waits for a key (OnKeyWait), readable
// differences of pages and memory for failure messages, and the program's
// end caught with its exit code.
//
//   TEST(Example, TypedNameIsShown) {
//     StartToolkit(Machine(ModelAdapter::Cga));
//     PushText("Ann");
//     PushKeys({KeyWordEnter});
//     ...the code under test...
//     EXPECT_EQ(ScreenText(1, 25, 3), "Ann");
//     EXPECT_EQ(ExitCodeOf([] { Halt(7); }), 7);
//   }
//
// The model keeps its state between tests until the next Start...: every
// test starts the machine it needs. A test that checks the call log or the
// port counters clears or reads them after its own set-up
// (ModelClearCalls, the counters' values before the call).
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/pcmodel.h"
#include "runtime/rtstring.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"

// BIOS key words (scan code << 8 | character) of the keys the tests type.
enum : uint16_t {
  KeyWordBackspace = KeyWordOf(ScanBackspace, KeyBackspace),
  KeyWordTab = KeyWordOf(ScanTab, KeyTab),
  KeyWordEnter = KeyWordOf(ScanEnter, KeyEnter),
  KeyWordEsc = KeyWordOf(ScanEsc, KeyEsc),
  KeyWordCtrlC = KeyWordOf(ScanC, 0x03),
  KeyWordF1 = KeyWordOf(ScanF1),
  KeyWordHome = KeyWordOf(ScanHome),
  KeyWordUp = KeyWordOf(ScanUp),
  KeyWordPageUp = KeyWordOf(ScanPgUp),
  KeyWordLeft = KeyWordOf(ScanLeft),
  KeyWordRight = KeyWordOf(ScanRight),
  KeyWordEnd = KeyWordOf(ScanEnd),
  KeyWordDown = KeyWordOf(ScanDown),
  KeyWordPageDown = KeyWordOf(ScanPgDn),
  KeyWordIns = KeyWordOf(ScanIns),
  KeyWordDel = KeyWordOf(ScanDel),
};

// A machine: the adapter, whether an EGA, MCGA or VGA drives a monochrome
// display, and the rows at start (43 on an EGA, 50 on a VGA with the 8x8
// font). The other settings of ModelConfig keep their defaults.
inline ModelConfig Machine(ModelAdapter adapter, bool monoDisplay = false, uint8_t rows = 25) {
  ModelConfig c;
  c.adapter = adapter;
  c.monoDisplay = monoDisplay;
  c.rows = rows;
  return c;
}

// The running program as DOS lays it out for the run time's parameters.
struct ModelProgram {
  std::string path = "C:\\TEST.EXE";
  std::string tail;
  std::vector<std::string> environment = {"PATH=C:\\"};
};

// Resets the model to Config, lays out the program and starts the run time
// (heap, exit chain, screen library), as the DOS start-up does.
inline void StartMachine(const ModelConfig& config = ModelConfig(), const ModelProgram& program = ModelProgram()) {
  ModelReset(config);
  ModelSetProgram(program.path, program.tail, program.environment);
  PrefixSeg = ModelPrefixSeg();
  RtStartup();
}

// StartMachine, then the toolkit's initialisation in the program's order,
// with the toolkit's load-time state (the editor in insert mode).
inline void StartToolkit(const ModelConfig& config = ModelConfig(), const ModelProgram& program = ModelProgram()) {
  StartMachine(config, program);
  InsertMode = true;
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
}

// Keys, typed in this order.
inline void PushKeys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) ModelPushKey(k);
}
// One-byte keys, one per character (code page 437 bytes, scan code 0).
inline void PushText(const std::string& text) {
  for (char c : text) ModelPushKey((uint8_t)c);
}

// A length-prefixed string from a host string (cut at 255 characters),
// and the text of one.
inline String<255> Str(const std::string& text) {
  String<255> s;
  StrAssignChars(&s.len, 255, text.data(), (uint16_t)text.size());
  return s;
}
inline std::string Text(StrArg s) { return std::string((const char*)s + 1, s[0]); }

// Characters and attributes of Length cells from (Column, Row), running on
// over row ends as the screen buffer does.
inline std::string ScreenText(int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; i++) {
    int index = (row - 1) * 80 + column - 1 + i;
    s += (char)ModelChar(index % 80 + 1, index / 80 + 1);
  }
  return s;
}
inline std::vector<uint8_t> ScreenAttrs(int column, int row, int length) {
  std::vector<uint8_t> a;
  for (int i = 0; i < length; i++) {
    int index = (row - 1) * 80 + column - 1 + i;
    a.push_back(ModelAttr(index % 80 + 1, index / 80 + 1));
  }
  return a;
}
// A whole row as text, 80 characters.
inline std::string ScreenRow(int row) { return ModelRowText(row); }

// Bytes of modelled memory, to compare before and after.
inline std::vector<uint8_t> MemoryBytes(uint16_t seg, uint16_t off, uint32_t length) {
  const uint8_t* p = ModelAddress(seg, off);
  return std::vector<uint8_t>(p, p + length);
}
// The text screen page as it stands: ModelRows() rows of 80 cells.
inline std::vector<uint8_t> ScreenBytes() { return MemoryBytes(ModelScreenSegment(), 0, ModelRows() * 160u); }

// Where two pages of ScreenBytes differ, for a failure message: the first
// few cells as "(column,row) char/attr, expected char/attr" and the count
// of differing cells; empty when the pages are the same.
inline std::string CellDifferences(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
  if (expected.size() != actual.size()) return "pages of different sizes";
  std::string out;
  char line[96];
  size_t count = 0;
  for (size_t i = 0; i + 1 < expected.size(); i += 2) {
    if (expected[i] == actual[i] && expected[i + 1] == actual[i + 1]) continue;
    if (++count <= 5) {
      snprintf(line, sizeof line, "(%zu,%zu) %02X/%02X, expected %02X/%02X; ", i / 2 % 80 + 1, i / 2 / 80 + 1,
               actual[i], actual[i + 1], expected[i], expected[i + 1]);
      out += line;
    }
  }
  if (count) out += std::to_string(count) + " cells differ";
  return out;
}
// The same for bytes of memory from Seg:0.
inline std::string ByteDifferences(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual,
                                   uint16_t seg) {
  std::string out;
  char line[64];
  size_t count = 0;
  for (size_t i = 0; i < expected.size() && i < actual.size(); i++) {
    if (expected[i] == actual[i]) continue;
    if (++count <= 5) {
      snprintf(line, sizeof line, "%04X:%04zX %02X, expected %02X; ", (unsigned)(seg + i / 0x10000 * 0x1000),
               i % 0x10000, actual[i], expected[i]);
      out += line;
    }
  }
  if (count) out += std::to_string(count) + " bytes differ";
  return out;
}

// Gives every cell of the page its own character and attribute (from the
// cell's position; attributes 01h..7Fh), so that a restore that misplaces
// or drops one cell shows.
inline void FillScreenPattern() {
  uint8_t* p = ModelAddress(ModelScreenSegment(), 0);
  for (int i = 0; i < ModelRows() * 80; i++) {
    p[2 * i] = (uint8_t)('!' + i % 90);
    p[2 * i + 1] = (uint8_t)(1 + (i / 90 + i) % 127);
  }
}

// The cursor as the BIOS holds it: column and row on the screen, 1-based.
struct CursorPlace {
  int column, row;
  bool operator==(const CursorPlace&) const = default;
};
inline CursorPlace ModelCursorPlace() {
  CursorPlace c;
  ModelCursor(c.column, c.row);
  return c;
}
inline void PrintTo(const CursorPlace& c, std::ostream* os) { *os << "(" << c.column << ", " << c.row << ")"; }

// While one lives, Action runs each time the program waits for a key that
// is not queued (GetKey's idle call, a key read): it looks at the screen
// as the program shows it then, and types the next keys. When it types
// none the run ends there with ModelKeysExhausted. Key-waiting tests
// (KeyPressed) on an empty queue do not call it.
class OnKeyWait {
 public:
  explicit OnKeyWait(std::function<void()> action) {
    Action() = std::move(action);
    ModelHooks hooks;
    hooks.waitForKey = [](uint32_t millis) {
      if (millis == 0) return;
      Action()();
      if (ModelKeysLeft() == 0) throw ModelKeysExhausted{};
    };
    ModelSetHooks(hooks);
  }
  ~OnKeyWait() {
    ModelSetHooks(ModelHooks());
    Action() = nullptr;
  }
  OnKeyWait(const OnKeyWait&) = delete;
  OnKeyWait& operator=(const OnKeyWait&) = delete;

 private:
  static std::function<void()>& Action() {
    static std::function<void()> action;
    return action;
  }
};

// What Body did to the program's run: the exit code it ended with
// (INT 21h 4Ch), or NoExit when Body returned.
const int NoExit = -1;
template <class Body>
int ExitCodeOf(Body body) {
  try {
    body();
  } catch (const ModelExit& e) {
    return e.code;
  }
  return NoExit;
}

// Names the cases of a parameterised suite by their place in its table, so
// that the test names stay short and the same from build to build.
struct CaseNumber {
  template <class P>
  std::string operator()(const testing::TestParamInfo<P>& info) const {
    return "case" + std::to_string(info.index);
  }
};

// A fresh host directory as DOS drive C: for tests of files, with helpers to
// lay out and read back the files in it. A fixture derives from it, calls
// CreateDrive after StartMachine and RemoveDrive when it ends.
struct SandboxDrive {
  std::filesystem::path root;

  void CreateDrive(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    root = mkdtemp(pattern.data());
    ModelSetDrive('C', root.string());
  }
  void RemoveDrive() { std::filesystem::remove_all(root); }
  void Put(const std::string& rel, const std::string& content) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << content;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& rel) { return std::filesystem::exists(root / rel); }
};
