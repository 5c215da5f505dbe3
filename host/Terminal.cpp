// The terminal front end. The terminal is driven through its own
// description (terminfo): the alternate screen, cursor moves, shapes and
// visibility, colours (the VGA palette exactly where the terminal takes
// direct colour, else the nearest of its 256, 16 or 8 colours) and the code
// page 437 glyphs (in the locale's character set, else the terminal's line
// drawing set, else plain ASCII). The screen is drawn kilo-style: the
// model's video memory is compared with what the terminal shows, and only
// the difference is sent, in one write. The model's screen needs 80
// columns and its rows; a smaller terminal shows a notice of the size
// until it is large enough again.
#include "host/Terminal.h"

#include <ctype.h>
#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "charset/Cp437.h"
#include "host/TerminalKeys.h"
#include "machine/host/model_exec.h"
#include "runtime/system.h"

// Last: its capability macros would rename words of the headers above.
#include <term.h>

namespace {

// The VGA text palette.
const uint8_t Palette[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                                {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                                {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                                {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

const int ScreenColumns = 80;
const int MaxRows = 50;
const int EscapeWaitMillis = 30;  // for the rest of a sequence after ESC

enum class ColourDepth { Direct, Of256, Of16, Of8, None };

// How a code page 437 byte goes out: its text, in the line drawing set or not.
struct Glyph {
  std::string text;
  bool lineDrawing;
};

// Where the program's screen is: on the alternate screen as the viewer's,
// or, after a child program, still on the normal screen below its output.
enum Showing : int { NotShown, ViewerScreen, AfterChild };

volatile sig_atomic_t Shown = NotShown;
volatile sig_atomic_t Resized;
bool InputIsTerminal;
bool InputEnded;
termios SavedTermios;
// The sequences that give the terminal back, ready for a signal handler.
std::string GiveBackViewer, GiveBackAfterChild;

ColourDepth Depth;
uint8_t Nearest256[16];
Glyph Glyphs[256];
int TerminalColumns = ScreenColumns, TerminalRows = 25;

// What the terminal shows: attribute << 8 | character per cell; 0xFFFF = unknown.
uint16_t Cells[MaxRows * ScreenColumns];
int CellRows;
bool InLineDrawing;
int CursorShapeShown = -1, CursorVisibleShown = -1;
// The model's screen when a child program ended.
uint16_t ChildEndCells[MaxRows * ScreenColumns];
std::string Out;
std::string Pending;

const char* Cap(const char* name) {
  const char* s = tigetstr(name);
  return s && s != (const char*)-1 ? s : "";
}

void Append(const char* s) { Out += s; }

void WriteAll(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(STDOUT_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (size_t)n;
  }
}

void Flush() {
  WriteAll(Out.data(), Out.size());
  Out.clear();
}

void MoveTo(int column, int row) { Append(tiparm(Cap("cup"), row - 1, column - 1)); }

// The rows of the model's screen that the terminal shows.
int ShownRows() { return ModelRows() > MaxRows ? MaxRows : ModelRows(); }

// The model's cell, as the screen compares it.
uint16_t ModelCell(int column, int row) { return (uint16_t)(ModelAttr(column, row) << 8 | ModelChar(column, row)); }

void EndLineDrawing() {
  if (InLineDrawing) Append(Cap("rmacs"));
  InLineDrawing = false;
}

// --- colours ---------------------------------------------------------------

int Distance(const uint8_t a[3], int r, int g, int b) {
  return (a[0] - r) * (a[0] - r) + (a[1] - g) * (a[1] - g) + (a[2] - b) * (a[2] - b);
}

// The nearest of the 240 fixed colours of a 256-colour terminal (its
// first 16 are the terminal's own choice).
uint8_t NearestOf256(const uint8_t rgb[3]) {
  static const int Levels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16, bestDistance = 1 << 30;
  for (int i = 16; i < 256; i++) {
    int r, g, b;
    if (i < 232) {
      r = Levels[(i - 16) / 36], g = Levels[(i - 16) / 6 % 6], b = Levels[(i - 16) % 6];
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    int d = Distance(rgb, r, g, b);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return (uint8_t)best;
}

// The ANSI colour of a VGA colour: the same colour, with red and blue
// swapped in the number.
int Ansi(int vga) { return (vga & 0x0A) | (vga & 1) << 2 | (vga & 4) >> 2; }

void SetUpColours() {
  const char* colourTerm = getenv("COLORTERM");
  bool direct = (colourTerm && (strcmp(colourTerm, "truecolor") == 0 || strcmp(colourTerm, "24bit") == 0)) ||
                tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  int colours = tigetnum("colors");
  bool settable = Cap("setaf")[0] && Cap("setab")[0];
  if (direct) Depth = ColourDepth::Direct;
  else if (settable && colours >= 256) Depth = ColourDepth::Of256;
  else if (settable && colours >= 16) Depth = ColourDepth::Of16;
  else if (settable && colours >= 8) Depth = ColourDepth::Of8;
  else Depth = ColourDepth::None;
  for (int i = 0; i < 16; i++) Nearest256[i] = NearestOf256(Palette[i]);
}

void AppendAttr(uint8_t attr) {
  int fore = attr & 15, back = attr >> 4;
  bool blink = false;
  if (ModelBlinking()) {
    blink = (back & 8) != 0;
    back &= 7;
  }
  EndLineDrawing();
  Append(Cap("sgr0"));
  if (blink) Append(Cap("blink"));
  char buf[64];
  switch (Depth) {
    case ColourDepth::Direct:
      snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm\x1b[48;2;%d;%d;%dm", Palette[fore][0], Palette[fore][1],
               Palette[fore][2], Palette[back][0], Palette[back][1], Palette[back][2]);
      Append(buf);
      break;
    case ColourDepth::Of256:
      Append(tiparm(Cap("setaf"), Nearest256[fore]));
      Append(tiparm(Cap("setab"), Nearest256[back]));
      break;
    case ColourDepth::Of16:
      Append(tiparm(Cap("setaf"), Ansi(fore)));
      Append(tiparm(Cap("setab"), Ansi(back)));
      break;
    case ColourDepth::Of8:
      if (fore & 8) Append(Cap("bold"));
      Append(tiparm(Cap("setaf"), Ansi(fore) & 7));
      Append(tiparm(Cap("setab"), Ansi(back) & 7));
      break;
    case ColourDepth::None: {
      auto light = [](int c) { return Palette[c][0] + Palette[c][1] + Palette[c][2]; };
      if (fore & 8) Append(Cap("bold"));
      if (light(back) > light(fore)) Append(Cap("rev"));
      break;
    }
  }
}

// --- glyphs ----------------------------------------------------------------

// The glyphs that the VT100 line drawing set has: the Unicode character,
// the set's letter for it, and a plain ASCII stand-in.
struct LineGlyph {
  uint16_t ch;
  char letter, plain;
};
const LineGlyph LineGlyphs[] = {
    {0x2500, 'q', '-'}, {0x2550, 'q', '='}, {0x2502, 'x', '|'}, {0x2551, 'x', '|'}, {0x250C, 'l', '+'},
    {0x2554, 'l', '+'}, {0x2552, 'l', '+'}, {0x2553, 'l', '+'}, {0x2510, 'k', '+'}, {0x2557, 'k', '+'},
    {0x2555, 'k', '+'}, {0x2556, 'k', '+'}, {0x2514, 'm', '+'}, {0x255A, 'm', '+'}, {0x2558, 'm', '+'},
    {0x2559, 'm', '+'}, {0x2518, 'j', '+'}, {0x255D, 'j', '+'}, {0x255B, 'j', '+'}, {0x255C, 'j', '+'},
    {0x251C, 't', '+'}, {0x2560, 't', '+'}, {0x255E, 't', '+'}, {0x255F, 't', '+'}, {0x2524, 'u', '+'},
    {0x2563, 'u', '+'}, {0x2561, 'u', '+'}, {0x2562, 'u', '+'}, {0x252C, 'w', '+'}, {0x2566, 'w', '+'},
    {0x2564, 'w', '+'}, {0x2565, 'w', '+'}, {0x2534, 'v', '+'}, {0x2569, 'v', '+'}, {0x2567, 'v', '+'},
    {0x2568, 'v', '+'}, {0x253C, 'n', '+'}, {0x256C, 'n', '+'}, {0x256A, 'n', '+'}, {0x256B, 'n', '+'},
    {0x2591, 'a', '#'}, {0x2592, 'a', '#'}, {0x2593, 'a', '#'}, {0x2588, '0', '#'}, {0x25A0, '0', '#'},
    {0x2584, '0', '#'}, {0x2580, '0', '#'}, {0x258C, '0', '#'}, {0x2590, '0', '#'}, {0x00B0, 'f', 'o'},
    {0x00B1, 'g', '#'}, {0x00B7, '~', '.'}, {0x2219, '~', '.'}, {0x2022, '~', '*'}, {0x2264, 'y', '<'},
    {0x2265, 'z', '>'}, {0x03C0, '{', '*'}, {0x00A3, '}', 'L'}, {0x2666, '`', '*'}, {0x2192, '+', '>'},
    {0x2190, ',', '<'}, {0x2191, '-', '^'}, {0x2193, '.', 'v'},
};

void SetUpGlyphs() {
  std::string pairs = Cap("acsc");
  bool lineDrawing = Cap("smacs")[0] && Cap("rmacs")[0];
  for (int b = 0; b < 256; b++) {
    uint32_t ch = Cp437Glyph((uint8_t)b);
    Glyph& g = Glyphs[b];
    g = Glyph{std::string(1, '?'), false};
    char buf[16];
    mbstate_t state = {};
    size_t n = wcrtomb(buf, (wchar_t)ch, &state);
    if (n != (size_t)-1) {
      g.text.assign(buf, n);
      continue;
    }
    for (const LineGlyph& line : LineGlyphs) {
      if (line.ch != ch) continue;
      g.text = std::string(1, line.plain);
      for (size_t i = 0; lineDrawing && i + 1 < pairs.size(); i += 2)
        if (pairs[i] == line.letter) {
          g = Glyph{std::string(1, pairs[i + 1]), true};
          break;
        }
    }
  }
}

void AppendGlyph(uint8_t byte) {
  const Glyph& g = Glyphs[byte];
  if (g.lineDrawing != InLineDrawing) {
    Append(Cap(g.lineDrawing ? "smacs" : "rmacs"));
    InLineDrawing = g.lineDrawing;
  }
  Out += g.text;
}

// --- the screen --------------------------------------------------------------

void ReadSize() {
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    TerminalColumns = ws.ws_col;
    TerminalRows = ws.ws_row;
  } else if (tigetnum("cols") > 0 && tigetnum("lines") > 0) {
    TerminalColumns = tigetnum("cols");
    TerminalRows = tigetnum("lines");
  }
}

// The next draw writes every cell on a cleared screen.
void ForgetScreen() {
  for (uint16_t& c : Cells) c = 0xFFFF;
  CursorShapeShown = CursorVisibleShown = -1;
  EndLineDrawing();
  Append(Cap("sgr0"));
  Append(Cap("clear"));
}

void EnterViewerScreen() {
  Append(Cap("smcup"));
  Append(Cap("smkx"));
  Append(Cap("enacs"));
  Shown = ViewerScreen;
  ForgetScreen();
}

// The terminal in raw mode: every key byte as typed, no echo, no signals
// from keys, output as sent.
void RawKeys() {
  if (!InputIsTerminal) return;
  termios raw = SavedTermios;
  raw.c_iflag &= ~(unsigned)(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~(unsigned)OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(unsigned)(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
}

// Gives the terminal back as it was; safe in a signal handler.
void GiveBack() {
  int shown = Shown;
  if (shown == NotShown) return;
  Shown = NotShown;
  const std::string& bye = shown == ViewerScreen ? GiveBackViewer : GiveBackAfterChild;
  WriteAll(bye.data(), bye.size());
  if (InputIsTerminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTermios);
}

void PrepareGiveBack() {
  std::string common = std::string(Cap("rmacs")) + Cap("sgr0") + Cap("cnorm") + Cap("Se") + Cap("rmkx");
  GiveBackViewer = std::string(Cap("sgr0")) + Cap("clear") + common + Cap("rmcup");
  GiveBackAfterChild = common;
}

// A character that shows as nothing.
bool Blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// A row of the model's screen as plain text, without the blanks at its end.
void AppendRowText(int row) {
  int last = ScreenColumns;
  while (last > 0 && Blank(ModelChar(last, row))) last--;
  for (int column = 1; column <= last; column++) AppendGlyph(ModelChar(column, row));
  EndLineDrawing();
  Append("\r\n");
}

// What the program has left on the model's screen, written as lines onto
// the terminal's normal screen: the rows down to the last that holds text.
void WriteModelText() {
  int rows = ShownRows();
  int last = 0;
  for (int row = 1; row <= rows; row++)
    for (int column = 1; column <= ScreenColumns; column++)
      if (!Blank(ModelChar(column, row))) last = row;
  for (int row = 1; row <= last; row++) AppendRowText(row);
  Flush();
}

// Waits, with a notice of the size, until the terminal has room for
// Rows rows of 80 columns. Keys typed meanwhile are dropped. False when
// the input ended.
bool WaitForRoom(int rows) {
  while (TerminalColumns < ScreenColumns || TerminalRows < rows) {
    char has[48], needs[48];
    snprintf(has, sizeof has, "The terminal has %d x %d characters;", TerminalColumns, TerminalRows);
    snprintf(needs, sizeof needs, "Vexlo needs %d x %d.", ScreenColumns, rows);
    const std::string notice[3] = {has, needs, "Please make the window larger."};
    Append(Cap("sgr0"));
    Append(Cap("clear"));
    Append(Cap("civis"));
    int top = TerminalRows > 3 ? (TerminalRows - 3) / 2 + 1 : 1;
    for (int i = 0; i < 3 && top + i <= TerminalRows; i++) {
      std::string text = notice[i].substr(0, (size_t)TerminalColumns);
      MoveTo((TerminalColumns - (int)text.size()) / 2 + 1, top + i);
      Out += text;
    }
    Flush();
    CursorVisibleShown = -1;
    while (!Resized) {
      pollfd p = {STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, -1) <= 0) continue;
      char buf[256];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n == 0) {
        InputEnded = true;
        return false;
      }
    }
    Resized = 0;
    ReadSize();
  }
  ForgetScreen();
  return true;
}

void DrawViewerScreen() {
  if (Resized) {
    Resized = 0;
    ReadSize();
    ForgetScreen();
  }
  int rows = ShownRows();
  if (rows != CellRows) {
    ForgetScreen();
    CellRows = rows;
  }
  if ((TerminalColumns < ScreenColumns || TerminalRows < rows) && !WaitForRoom(rows)) return;
  int lastAttr = -1, atRow = -1, atColumn = -1;
  for (int row = 1; row <= rows; row++)
    for (int column = 1; column <= ScreenColumns; column++) {
      uint16_t cell = ModelCell(column, row);
      uint16_t& shown = Cells[(row - 1) * ScreenColumns + column - 1];
      if (shown == cell) continue;
      shown = cell;
      if (row != atRow || column != atColumn) MoveTo(column, row);
      uint8_t attr = (uint8_t)(cell >> 8);
      if (attr != lastAttr) AppendAttr(attr);
      lastAttr = attr;
      AppendGlyph((uint8_t)cell);
      atRow = row;
      atColumn = column + 1;
    }
  EndLineDrawing();
  int column, row;
  ModelCursor(column, row);
  MoveTo(column, row);
  // A cursor that starts in the upper half of the cell is a block, else an
  // underline (DECSCUSR shapes 2 and 4).
  int shape = (ModelCursorShape() >> 8 & 0x1F) < 4 ? 2 : 4;
  if (shape != CursorShapeShown && Cap("Ss")[0]) Append(tiparm(Cap("Ss"), shape));
  CursorShapeShown = shape;
  int visible = ModelCursorVisible() ? 1 : 0;
  if (visible != CursorVisibleShown) Append(Cap(visible ? "cnorm" : "civis"));
  CursorVisibleShown = visible;
  Flush();
}

// Takes the model's row as what the normal screen shows of it.
void KeepChildEndRow(int row) {
  for (int column = 1; column <= ScreenColumns; column++)
    ChildEndCells[(row - 1) * ScreenColumns + column - 1] = ModelCell(column, row);
}

// After a child program the screen stays on the normal screen, below the
// child's output, while the model adds only text on rows that were blank
// when the child ended (a message such as "Press any key"): those rows are
// written as lines. Any other change, or the next key, brings the viewer's
// screen back.
void DrawAfterChild() {
  int rows = ShownRows();
  for (int row = 1; row <= rows; row++) {
    bool changed = false, wasBlank = true;
    for (int column = 1; column <= ScreenColumns; column++) {
      uint16_t then = ChildEndCells[(row - 1) * ScreenColumns + column - 1];
      changed |= then != ModelCell(column, row);
      wasBlank &= Blank((uint8_t)then);
    }
    if (!changed) continue;
    if (!wasBlank) {
      EnterViewerScreen();
      DrawViewerScreen();
      return;
    }
    AppendRowText(row);
    KeepChildEndRow(row);
  }
  Flush();
}

void Draw() {
  if (Shown == ViewerScreen) DrawViewerScreen();
  else if (Shown == AfterChild) DrawAfterChild();
}

// --- keys ------------------------------------------------------------------

// Reads what the terminal has sent within Millis; false when nothing came.
bool ReadMore(int millis) {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, millis) <= 0) return false;
  char buf[256];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n == 0) InputEnded = true;
  if (n <= 0) return false;
  Pending.append(buf, (size_t)n);
  return true;
}

void ReadInput(int millis) {
  if (InputEnded) throw ModelKeysExhausted{};
  if (!ReadMore(millis)) return;
  while (!Pending.empty()) {
    uint16_t key;
    size_t used = DecodeTerminalKey(Pending, false, key);
    if (used == 0) {
      if (ReadMore(EscapeWaitMillis)) continue;
      used = DecodeTerminalKey(Pending, true, key);
    }
    Pending.erase(0, used);
    if (!key) continue;
    ModelPushKey(key, ModelMillis());
    if (Shown == AfterChild) EnterViewerScreen();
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

// --- signals, children, the run ----------------------------------------------

void OnSignal(int sig) {
  GiveBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { Resized = 1; }

// A program that a link of the text runs: the host file that its DOS path
// names, when that file is a host program. It runs on the terminal's
// normal screen, below what the model's screen showed ("Executing ...");
// the viewer's screen comes back afterwards (DrawAfterChild). Anything
// else cannot be executed here (DOS error 11, invalid format).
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
  GiveBack();
  WriteModelText();
  // Ctrl+C and Ctrl+\ are the child's while it runs, as with a shell.
  struct sigaction ignore = {}, oldInt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int status = 0;
  bool started = posix_spawn(&pid, host.c_str(), nullptr, &attr, args.data(), environ) == 0;
  posix_spawnattr_destroy(&attr);
  if (started)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  RawKeys();
  Append(Cap("smkx"));
  Flush();
  Shown = AfterChild;
  for (int row = 1; row <= ShownRows(); row++) KeepChildEndRow(row);
  return started ? 0 : 11;
}

// Takes over the terminal: its description, raw keys, the alternate
// screen; and gives it back at every end. False, with a message, when the
// terminal cannot show the screen.
bool TakeTerminal() {
  setlocale(LC_CTYPE, "");
  int error = 0;
  const char* term = getenv("TERM");
  if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
    fprintf(stderr, "The terminal type \"%s\" (TERM) has no terminfo description.\n", term ? term : "");
    return false;
  }
  if (!Cap("cup")[0] || !Cap("clear")[0]) {
    fprintf(stderr, "The terminal type \"%s\" (TERM) cannot place the cursor.\n", term ? term : "");
    return false;
  }
  TerminalKeysSetup();
  SetUpColours();
  SetUpGlyphs();
  PrepareGiveBack();
  ReadSize();
  InputIsTerminal = isatty(STDIN_FILENO);
  if (InputIsTerminal) tcgetattr(STDIN_FILENO, &SavedTermios);
  RawKeys();
  EnterViewerScreen();
  Flush();
  atexit(GiveBack);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, OnSignal);
  struct sigaction resize = {};
  resize.sa_handler = OnResize;  // no SA_RESTART: a resize ends the wait for input
  sigaction(SIGWINCH, &resize, nullptr);
  ModelHooks hooks;
  hooks.waitForKey = WaitForKey;
  hooks.delay = Delay;
  ModelSetHooks(hooks);
  ModelSetChild(RunHostChild);
  return true;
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
  if (!TakeTerminal()) return 1;
  int code = 0;
  bool ended = false;  // the program ended itself, not the input
  try {
    RtStartup();
    ProgramMain();
    Halt(0);
  } catch (const ModelExit& e) {
    code = e.code;
    ended = true;
  } catch (const ModelKeysExhausted&) {
    code = 1;
  }
  Draw();
  bool onViewerScreen = Shown == ViewerScreen;
  GiveBack();
  if (ended && onViewerScreen) WriteModelText();
  return code;
}
