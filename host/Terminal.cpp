// The terminal front end. The screen is drawn kilo-style: the model's
// video memory is compared with what the terminal shows, and only the
// difference is sent, in one write. Keys are decoded from the terminal's
// escape sequences into BIOS key words (scan code << 8 | character).
#include "host/Terminal.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <ctype.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "host/Cp437.h"
#include "machine/host/model_exec.h"
#include "runtime/system.h"

namespace {


// The VGA text palette.
const uint8_t Palette[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                                {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                                {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                                {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

bool Active;
bool InputIsTerminal;
bool InputEnded;
termios SavedTermios;
// What the terminal shows: character and attribute per cell; 0xFFFF = unknown.
uint16_t Shown[50 * 80];
int ShownRows;
std::string Out;

void Append(const char* s) { Out += s; }


void Flush() {
  size_t done = 0;
  while (done < Out.size()) {
    ssize_t n = write(STDOUT_FILENO, Out.data() + done, Out.size() - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  Out.clear();
}

void AppendAttr(uint8_t attr) {
  int fore = attr & 15, back = attr >> 4;
  bool blink = false;
  if (ModelBlinking()) {
    blink = (back & 8) != 0;
    back &= 7;
  }
  char buf[80];
  snprintf(buf, sizeof buf, "\x1b[0;%s38;2;%d;%d;%d;48;2;%d;%d;%dm", blink ? "5;" : "", Palette[fore][0],
           Palette[fore][1], Palette[fore][2], Palette[back][0], Palette[back][1], Palette[back][2]);
  Append(buf);
}

void Draw() {
  if (!Active) return;
  int rows = ModelRows();
  if (rows > 50) rows = 50;
  if (rows != ShownRows) {
    for (uint16_t& c : Shown) c = 0xFFFF;
    Append("\x1b[0m\x1b[2J");
    ShownRows = rows;
  }
  int lastAttr = -1, atRow = -1, atCol = -1;
  for (int row = 1; row <= rows; row++)
    for (int col = 1; col <= 80; col++) {
      uint8_t ch = ModelChar(col, row), attr = ModelAttr(col, row);
      uint16_t cell = (uint16_t)(attr << 8 | ch);
      uint16_t& shown = Shown[(row - 1) * 80 + col - 1];
      if (shown == cell) continue;
      shown = cell;
      if (row != atRow || col != atCol) {
        char buf[24];
        snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
        Append(buf);
      }
      if (attr != lastAttr) AppendAttr(attr);
      lastAttr = attr;
      AppendUtf8(Out, Cp437Glyph(ch));
      atRow = row;
      atCol = col + 1;
    }
  int col, row;
  ModelCursor(col, row);
  char buf[48];
  uint8_t start = (uint8_t)(ModelCursorShape() >> 8);
  snprintf(buf, sizeof buf, "\x1b[%d;%dH\x1b[%d q%s", row, col, (start & 0x1F) < 4 ? 2 : 4,
           ModelCursorVisible() ? "\x1b[?25h" : "\x1b[?25l");
  Append(buf);
  Flush();
}

// Scan codes of the letters A..Z, for Alt and Ctrl combinations.
const uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

uint16_t Extended(uint8_t scan) { return (uint16_t)(scan << 8); }

// Decodes one key from the bytes at the front of In; returns the bytes used
// (0 when the sequence is still incomplete).
size_t DecodeKey(const std::string& in, uint16_t& key) {
  uint8_t c = (uint8_t)in[0];
  if (c != 0x1B) {
    if (c == 0x7F || c == 0x08) key = 0x0E08;
    else if (c == 0x0D || c == 0x0A) key = 0x1C0D;
    else if (c == 0x09) key = 0x0F09;
    else if (c >= 1 && c <= 26) key = (uint16_t)(LetterScan[c - 1] << 8 | c);
    else key = c;
    return 1;
  }
  if (in.size() == 1) {
    key = 0x011B;
    return 1;
  }
  uint8_t d = (uint8_t)in[1];
  if (d != '[' && d != 'O') {
    if (d >= 'a' && d <= 'z') key = Extended(LetterScan[d - 'a']);
    else if (d >= 'A' && d <= 'Z') key = Extended(LetterScan[d - 'A']);
    else key = 0x011B;
    return d == 0x1B ? 1 : 2;
  }
  size_t i = 2;
  while (i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) i++;
  if (i >= in.size()) return 0;
  char final = in[i];
  int n = atoi(in.c_str() + 2);
  key = 0;
  switch (final) {
    case 'A': key = Extended(0x48); break;
    case 'B': key = Extended(0x50); break;
    case 'C': key = Extended(0x4D); break;
    case 'D': key = Extended(0x4B); break;
    case 'H': key = Extended(0x47); break;
    case 'F': key = Extended(0x4F); break;
    case 'Z': key = Extended(0x0F); break;
    case 'P': key = Extended(0x3B); break;
    case 'Q': key = Extended(0x3C); break;
    case 'R': key = Extended(0x3D); break;
    case 'S': key = Extended(0x3E); break;
    case '~':
      switch (n) {
        case 1: case 7: key = Extended(0x47); break;
        case 2: key = Extended(0x52); break;
        case 3: key = Extended(0x53); break;
        case 4: case 8: key = Extended(0x4F); break;
        case 5: key = Extended(0x49); break;
        case 6: key = Extended(0x51); break;
        case 11: key = Extended(0x3B); break;
        case 12: key = Extended(0x3C); break;
        case 13: key = Extended(0x3D); break;
        case 14: key = Extended(0x3E); break;
        case 15: key = Extended(0x3F); break;
        case 17: key = Extended(0x40); break;
        case 18: key = Extended(0x41); break;
        case 19: key = Extended(0x42); break;
        case 20: key = Extended(0x43); break;
        case 21: key = Extended(0x44); break;
        default: break;
      }
      break;
    default: break;
  }
  return i + 1;
}

std::string Pending;

void ReadInput(int millis) {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (InputEnded) throw ModelKeysExhausted{};
  if (poll(&p, 1, millis) <= 0) return;
  char buf[256];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    InputEnded = true;
    return;
  }
  Pending.append(buf, (size_t)n);
  // An escape sequence arrives in one read; give a split one a moment.
  if (!Pending.empty() && Pending.back() == 0x1B && InputIsTerminal) {
    if (poll(&p, 1, 30) > 0 && (n = read(STDIN_FILENO, buf, sizeof buf)) > 0) Pending.append(buf, (size_t)n);
  }
  while (!Pending.empty()) {
    uint16_t key;
    size_t used = DecodeKey(Pending, key);
    if (used == 0) {
      if (poll(&p, 1, 30) > 0 && (n = read(STDIN_FILENO, buf, sizeof buf)) > 0) {
        Pending.append(buf, (size_t)n);
        continue;
      }
      used = Pending.size();
      key = 0;
    }
    Pending.erase(0, used);
    if (key) ModelPushKey(key, ModelMillis());
  }
}

void WaitForKey(uint32_t millis) {
  Draw();
  ReadInput((int)millis);
}

void Delay(uint32_t micros) {
  Draw();
  timespec t = {(time_t)(micros / 1000000), (long)(micros % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

void Restore() {
  if (!Active) return;
  Active = false;
  const char* bye = "\x1b[0m\x1b[2J\x1b[H\x1b[0 q\x1b[?25h\x1b[?1049l";
  if (write(STDOUT_FILENO, bye, strlen(bye)) < 0) {
  }
  if (InputIsTerminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTermios);
}

void OnSignal(int sig) {
  Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

ModelConfig TerminalOptions(int& argc, char** argv) {
  ModelConfig c;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--adapter=vga") c.adapter = ModelAdapter::Vga;
    else if (a == "--adapter=ega") c.adapter = ModelAdapter::Ega;
    else if (a == "--adapter=cga") c.adapter = ModelAdapter::Cga;
    else if (a == "--adapter=mono") c.adapter = ModelAdapter::Mono;
    else if (a == "--adapter=mcga") c.adapter = ModelAdapter::Mcga;
    else if (a == "--mono-display") c.monoDisplay = true;
    else if (a == "--rows=43") c.rows = 43;
    else if (a == "--rows=50") c.rows = 50;
    else if (a == "--rows=25") c.rows = 25;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return c;
}

namespace {

// Raw keys and the alternate screen, drawn afresh from the next Draw.
void TakeTerminal() {
  if (InputIsTerminal) {
    termios raw = SavedTermios;
    raw.c_iflag &= ~(unsigned)(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~(unsigned)OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(unsigned)(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  Active = true;
  ShownRows = 0;
  Append("\x1b[?1049h\x1b[?25l");
  Flush();
}

// A program that a link of the text runs: the host file that its DOS path
// names, when that file is a host program. The terminal is the program's
// while it runs; the viewer's screen comes back afterwards. Anything else
// cannot be executed here (DOS error 11, invalid format).
uint16_t RunHostChild(const ModelChildRun& run) {
  std::string host = ModelHostPath(run.path);
  if (host.empty() || access(host.c_str(), X_OK) != 0) return 11;
  std::vector<std::string> words = {host};
  std::string word;
  for (char c : run.tail + " ") {
    if (c != ' ' && c != '\t') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  Draw();
  Restore();
  pid_t pid;
  int status = 0;
  bool started = posix_spawn(&pid, host.c_str(), nullptr, nullptr, args.data(), environ) == 0;
  if (started) waitpid(pid, &status, 0);
  TakeTerminal();
  return started ? 0 : 11;
}

}  // namespace

void TerminalStart() {
  InputIsTerminal = isatty(STDIN_FILENO);
  if (InputIsTerminal) tcgetattr(STDIN_FILENO, &SavedTermios);
  TakeTerminal();
  atexit(Restore);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) signal(sig, OnSignal);
  ModelHooks hooks;
  hooks.waitForKey = WaitForKey;
  hooks.delay = Delay;
  ModelSetHooks(hooks);
  ModelSetChild(RunHostChild);
}

void TerminalStop() { Restore(); }

int TerminalRun(int argc, char** argv) {
  ModelConfig config = TerminalOptions(argc, argv);
  ModelReset(config);
  std::string tail;
  for (int i = 1; i < argc; i++) tail += std::string(" ") + argv[i];
  // Drive C: is the current directory, where the user's files go; drive D:
  // holds the program itself, so that files kept beside the program (the
  // resume file, HELP.DAT) lie beside the host executable.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string exe = n > 0 ? std::string(self, (size_t)n) : std::string(argv[0]);
  std::string dir = exe.substr(0, exe.find_last_of('/') + 1);
  std::string name = exe.substr(exe.find_last_of('/') + 1);
  for (char& c : name) c = (char)toupper((unsigned char)c);
  char cwd[4096];
  ModelSetDrive('C', getcwd(cwd, sizeof cwd) ? cwd : ".");
  ModelSetDrive('D', dir.empty() ? "." : dir);
  ModelSetCurrentDrive('C');
  ModelSetPrinterFile(getenv("VEXLO_PRINTER"));
  ModelSetProgram("D:\\" + name + ".EXE", tail, {"PATH=D:\\"});
  PrefixSeg = ModelPrefixSeg();
  TerminalStart();
  int code = 0;
  try {
    RtStartup();
    ProgramMain();
    Halt(0);
  } catch (const ModelExit& e) {
    code = e.code;
  } catch (const ModelKeysExhausted&) {
    code = 1;
  }
  Draw();
  TerminalStop();
  return code;
}
