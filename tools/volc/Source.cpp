// Reading a manuscript source: characters, tags, directives and lines, with
// every rule of the format checked and reported by source line.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "tools/volc/volc.h"
#include "viewer/Colours.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"

namespace volc {

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string message = (d.warning ? "warning: " : "") + d.message;
  if (d.line > 0) return d.file + ":" + std::to_string(d.line) + ": " + message;
  return d.file + ": " + message;
}

namespace {

// One element of a line after its characters and tags are read.
enum class TokenKind : uint8_t {
  Char,       // a character written as itself
  Byte,       // {xHH}
  Tab,        // a tab character or {tab}
  FormFeed,   // a form-feed character or {ff}
  Control,    // {b} {/b} {i} {/i} {u} {/u}
  PageBreak,  // {page}
  Attr,       // {aHH}
};

struct Token {
  TokenKind kind;
  uint8_t value;
};

struct Context {
  std::string file;
  bool cp437 = false;
  Diagnostics* diags;
  bool failed = false;
  size_t storedUnits = 0;  // the least the lines so far take stored (StoredUnit a byte)
  bool reportedFull = false;
  std::set<int> reportedLines;  // one message for each source line: the first

  void Error(int line, const std::string& message) {
    Report(line, message, false);
    failed = true;
  }
  void Warning(int line, const std::string& message) { Report(line, message, true); }
  void Report(int line, const std::string& message, bool warning) {
    if (reportedLines.insert(line).second) diags->push_back({file, line, message, warning});
  }
};

std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02Xh", v & 0xFF);
  return buf;
}

std::string CodePoint(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", (unsigned)c);
  return buf;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two hex digits at S[At], or -1.
int HexByte(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return -1;
  int h = HexDigit(s[at]), l = HexDigit(s[at + 1]);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// A plain replacement for a character outside code page 437 that has an
// obvious one, as the end of its message; empty for the others.
std::string Replacement(uint32_t c) {
  static const struct {
    uint32_t c;
    const char* with;
  } Replacements[] = {
      {0x201C, "\""}, {0x201D, "\""}, {0x2018, "'"},   {0x2019, "'"},
      {0x2013, "-"},  {0x2014, "-"},  {0x00A9, "(c)"}, {0x00AE, "(R)"},
  };
  for (const auto& r : Replacements)
    if (r.c == c) return std::string(": write ") + r.with + " for it";
  return "";
}

// Decodes one source character at S[I] (UTF-8 or code page 437) into a
// token; advances I. Reports and returns nothing for a character that has
// no place in a manuscript.
std::optional<Token> ReadChar(Context& cx, int line, const std::string& s, size_t& i) {
  uint8_t b = (uint8_t)s[i];
  uint32_t c;
  if (cx.cp437) {
    i++;
    if (b == 0x09) return Token{TokenKind::Tab, TabByte};
    if (b == 0x0C) return Token{TokenKind::FormFeed, FormFeed};
    if (b < 0x20) {
      cx.Error(line, "control character " + Hex2(b) + ": write it as {x" + Hex2(b).substr(0, 2) + "}");
      return std::nullopt;
    }
    return Token{TokenKind::Char, b};
  }
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  bool valid = n > 0 && i + n <= s.size();
  c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; valid && k < n; k++) {
    uint8_t cb = (uint8_t)s[i + k];
    if ((cb & 0xC0) != 0x80) valid = false;
    c = (c << 6) | (cb & 0x3F);
  }
  if (valid && ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000))) valid = false;
  if (!valid) {
    cx.Error(line, "bytes that are not UTF-8: convert the source to UTF-8 (from Latin-1: iconv -f latin1 -t utf-8); "
                   "\"@encoding cp437\" as the first line is only for a file in code page 437, where for example "
                   "byte E9h is \"Θ\", not \"é\"");
    i++;
    while (i < s.size() && ((uint8_t)s[i] & 0xC0) == 0x80) i++;
    return std::nullopt;
  }
  i += n;
  if (c == 0x09) return Token{TokenKind::Tab, TabByte};
  if (c == 0x0C) return Token{TokenKind::FormFeed, FormFeed};
  if (c < 0x20 || c == 0x7F) {
    cx.Error(line, "control character " + CodePoint(c) + ": write the byte as {xHH}");
    return std::nullopt;
  }
  int cp = Cp437FromGlyph(c);
  if (cp < 0) {
    cx.Error(line, "\"" + s.substr(i - n, n) + "\" (" + CodePoint(c) + ") is not a code page 437 character" +
                       Replacement(c));
    return std::nullopt;
  }
  return Token{TokenKind::Char, (uint8_t)cp};
}

// A count as the messages write it: 16800 as "16,800".
std::string Count(unsigned n) {
  std::string digits = std::to_string(n), out;
  for (size_t k = 0; k < digits.size(); k++) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// The least a token takes stored, in StoredUnit parts of a byte: a text
// line's character or byte a sixth (one of the characters of a code), a
// run line's cell its share of a full run (two bytes for 255 cells).
enum : size_t {
  StoredUnit = CodeLength * 255,
  TextTokenUnits = StoredUnit / CodeLength,
  RunCellUnits = StoredUnit * 2 / 255,
};

// The tags by name. The bytes they write in a text line are theirs alone:
// no page-break character may be one of them.
const struct {
  const char* name;
  TokenKind kind;
  uint8_t value;
} NamedTags[] = {
    {"b", TokenKind::Control, BoldOn},      {"/b", TokenKind::Control, BoldOff},
    {"i", TokenKind::Control, ItalicOn},    {"/i", TokenKind::Control, ItalicOff},
    {"u", TokenKind::Control, UnderlineOn}, {"/u", TokenKind::Control, UnderlineOff},
    {"tab", TokenKind::Tab, TabByte},       {"ff", TokenKind::FormFeed, FormFeed},
    {"page", TokenKind::PageBreak, 0},
};

// The name of the tag that writes byte B, or null.
const char* TagWriting(uint8_t b) {
  for (const auto& n : NamedTags)
    if (n.kind != TokenKind::PageBreak && n.value == b) return n.name;
  return nullptr;
}

// Reads the characters and tags of S into tokens. For a stored line of
// kind Stored the tokens are counted as they are built: a line that no
// text block could hold, or one past what the text blocks could hold, is
// reported and not built further, however many copies its repeats ask.
std::vector<Token> Tokenise(Context& cx, int line, const std::string& s, const LineKind* stored = nullptr) {
  std::vector<Token> out;
  size_t lineUnits = 0;
  bool cut = false;
  auto add = [&](const Token& t, size_t count) {
    if (cut) return;
    if (stored && t.kind != TokenKind::Attr) {
      size_t units = count * (*stored == LineKind::Text ? TextTokenUnits : RunCellUnits);
      if (lineUnits + units > (size_t)(TextBlockSize - 1) * StoredUnit) {
        cx.Error(line, "this line takes more bytes stored than a text block of " + Count(TextBlockSize) + " holds");
        cut = true;
        return;
      }
      if (cx.storedUnits + units > (size_t)MaxTextBlocks * TextBlockSize * StoredUnit) {
        if (!cx.reportedFull)
          cx.Error(line, "the text does not fit into " + std::to_string(MaxTextBlocks) + " text blocks of " +
                             Count(TextBlockSize) + " bytes");
        cx.reportedFull = true;
        cut = true;
        return;
      }
      lineUnits += units;
      cx.storedUnits += units;
    }
    out.insert(out.end(), count, t);
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '{') {
      if (auto t = ReadChar(cx, line, s, i)) add(*t, 1);
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '{') {
      add({TokenKind::Char, '{'}, 1);
      i += 2;
      continue;
    }
    // {N*c}: the character may itself be "}" or "{", so it is read apart.
    if (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
      size_t j = i + 1;
      unsigned long count = 0;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        count = count * 10 + (unsigned)(s[j++] - '0');
        if (count > 65536) count = 65536;
      }
      if (j >= s.size() || s[j] != '*' || j + 1 >= s.size()) {
        cx.Error(line, "a repeat is written {N*c}: N copies of the character c (write {{ for a \"{\")");
        size_t close = s.find('}', i);
        i = close == std::string::npos ? s.size() : close + 1;
        continue;
      }
      j++;
      std::optional<Token> t;
      if (s[j] == 'x' && HexByte(s, j + 1) >= 0 && j + 3 < s.size() && s[j + 3] == '}') {
        t = Token{TokenKind::Byte, (uint8_t)HexByte(s, j + 1)};
        j += 3;
      } else {
        t = ReadChar(cx, line, s, j);
      }
      if (j >= s.size() || s[j] != '}') {
        cx.Error(line, "a repeat is written {N*c}: N copies of one character c (write {{ for a \"{\")");
        size_t close = s.find('}', j);
        i = close == std::string::npos ? s.size() : close + 1;
        continue;
      }
      i = j + 1;
      if (count < 1 || count > 65535) {
        cx.Error(line, "a repeat count is 1..65535");
        continue;
      }
      if (t) add(*t, count);
      continue;
    }
    size_t close = s.find('}', i);
    if (close == std::string::npos) {
      cx.Error(line, "a \"{\" without its \"}\": write {{ for a \"{\"");
      break;
    }
    std::string tag = s.substr(i + 1, close - i - 1);
    i = close + 1;
    bool known = false;
    for (const auto& n : NamedTags) {
      if (tag == n.name) {
        add({n.kind, n.value}, 1);
        known = true;
      }
    }
    if (known) continue;
    if (tag.size() == 3 && (tag[0] == 'x' || tag[0] == 'a') && HexByte(tag, 1) >= 0) {
      add({tag[0] == 'x' ? TokenKind::Byte : TokenKind::Attr, (uint8_t)HexByte(tag, 1)}, 1);
      continue;
    }
    cx.Error(line, "unknown tag {" + tag + "} (write {{ for a \"{\")");
  }
  return out;
}

std::string TagName(const Token& t) {
  switch (t.kind) {
    case TokenKind::Tab: return "tab";
    case TokenKind::FormFeed: return "{ff}";
    case TokenKind::PageBreak: return "{page}";
    case TokenKind::Attr: return "{aHH}";
    case TokenKind::Control:
      switch (t.value) {
        case BoldOn: return "{b}";
        case BoldOff: return "{/b}";
        case ItalicOn: return "{i}";
        case ItalicOff: return "{/i}";
        case UnderlineOn: return "{u}";
        default: return "{/u}";
      }
    default: return "character";
  }
}

// A directive's text: characters and bytes only, at most Limit of them.
std::optional<std::string> DirectiveText(Context& cx, int line, const std::string& arg, const std::string& what,
                                         size_t limit) {
  std::string text;
  bool ok = true;
  for (const Token& t : Tokenise(cx, line, arg)) {
    if (t.kind == TokenKind::Char || t.kind == TokenKind::Byte) {
      text += (char)t.value;
    } else {
      cx.Error(line, "no " + TagName(t) + " in " + what);
      ok = false;
    }
  }
  if (text.size() > limit) {
    cx.Error(line, what + " is " + std::to_string(text.size()) + " characters long; at most " + std::to_string(limit));
    ok = false;
  }
  if (!ok) return std::nullopt;
  return text;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') j++;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

std::optional<unsigned> Number(Context& cx, int line, const std::string& arg, const std::string& name, unsigned max) {
  std::string s = Trim(arg);
  unsigned v = 0;
  bool ok = !s.empty() && s.size() <= 5;
  for (char c : s) {
    if (c < '0' || c > '9') ok = false;
    v = v * 10 + (unsigned)(c - '0');
  }
  if (!ok || v > max) {
    cx.Error(line, "@" + name + " takes a number 0.." + std::to_string(max));
    return std::nullopt;
  }
  return v;
}

bool Attributes(Context& cx, int line, const std::string& arg, const std::string& name, const char* parts,
                uint8_t* out, size_t count) {
  std::vector<std::string> w = Words(arg);
  bool ok = w.size() == count;
  for (size_t k = 0; ok && k < count; k++) {
    int v = w[k].size() == 2 ? HexByte(w[k], 0) : -1;
    if (v < 0) ok = false;
    else out[k] = (uint8_t)v;
  }
  if (!ok) cx.Error(line, "@" + name + " takes " + parts + ", each two hexadecimal digits");
  return ok;
}

// The page-break character that messages suggest to a text that uses its
// own: the pilcrow, byte 14h, which prose rarely holds.
const uint8_t SuggestedPageBreak = 0x14;

// The meaning a byte has in a text line, for the message when a character
// written as itself would not show as itself.
std::string MeaningInTextLine(uint8_t b, uint8_t pageBreak) {
  switch (b) {
    case BoldOn: return "bold on: write {b} for that";
    case BoldOff: return "bold off: write {/b} for that";
    case ItalicOn: return "italic on: write {i} for that";
    case ItalicOff: return "italic off: write {/i} for that";
    case UnderlineOn: return "underline on: write {u} for that";
    case UnderlineOff: return "underline off: write {/u} for that";
    case TabByte: return "the tab: write {tab} for that";
    case FormFeed: return "the form feed: write {ff} for that";
    case LineEnd: return "the line end";
    default:
      if (b == pageBreak)
        return "the page-break character: write {page} for a page break, or choose another, for example @page-break " +
               Cp437ToUtf8(b == SuggestedPageBreak ? '~' : SuggestedPageBreak);
      return "";
  }
}

// A source line waiting for the page-break character to be known.
struct PendingLine {
  int sourceLine;
  LineKind kind;
  std::vector<Token> tokens;
  bool picture;
};

// Display width of a text line, margin included.
size_t TextWidth(const std::string& text, const Manuscript& m) {
  size_t w = m.leftMargin;
  for (uint8_t b : text) {
    if (b == TabByte) w += TabWidth;
    else if (!IsControlByte(b) && b != m.pageBreakChar) w += 1;
  }
  return w;
}

// A text line that goes on past the last column the sideways scroll
// brings into view, or past the characters that a search sees (the line
// buffer's 255: tabs expanded, style bytes dropped), is kept as written,
// with a warning.
void WarnBeyondView(Context& cx, const Line& l, const Manuscript& m) {
  const size_t lastColumn = (size_t)MaxHScrollStep + TabWidth + 80, searched = 255;
  size_t width = TextWidth(l.text, m), length = 0;
  for (uint8_t b : l.text) length += b == TabByte ? TabWidth : IsControlByte(b) ? 0 : 1;
  if (width > lastColumn)
    cx.Warning(l.sourceLine, "this line is " + std::to_string(width) +
                                 " columns wide on the screen; the viewer shows the first " + std::to_string(lastColumn));
  else if (length > searched)
    cx.Warning(l.sourceLine, "this line is " + std::to_string(length) +
                                 " characters long; searching sees only the first " + std::to_string(searched));
}

bool IsBlockedInText(uint8_t b, uint8_t pageBreak) {
  return IsControlByte(b) || b == TabByte || b == FormFeed || b == LineEnd || b == pageBreak;
}

void BuildTextLine(Context& cx, const PendingLine& p, const Manuscript& m, Line& out) {
  out.sourceLine = p.sourceLine;
  out.kind = LineKind::Text;
  for (const Token& t : p.tokens) {
    switch (t.kind) {
      case TokenKind::Char:
        if (IsBlockedInText(t.value, m.pageBreakChar)) {
          cx.Error(p.sourceLine, "\"" + Cp437ToUtf8(t.value) + "\" is byte " + Hex2(t.value) +
                                     ", which in a text line is " + MeaningInTextLine(t.value, m.pageBreakChar));
          continue;
        }
        out.text += (char)t.value;
        break;
      case TokenKind::Byte:
        if (t.value == LineEnd) {
          cx.Error(p.sourceLine, "a line cannot hold the byte 0Dh: it is the line end");
          continue;
        }
        out.text += (char)t.value;
        break;
      case TokenKind::Tab:
      case TokenKind::FormFeed:
      case TokenKind::Control: out.text += (char)t.value; break;
      case TokenKind::PageBreak: out.text += (char)m.pageBreakChar; break;
      case TokenKind::Attr: cx.Error(p.sourceLine, "{aHH} belongs in attribute-run lines (@attr-run)"); break;
    }
  }
  if (!out.text.empty() && (uint8_t)out.text[0] == AttrRunMark)
    cx.Error(p.sourceLine, "a text line cannot begin with byte 1Bh: it would be read as an attribute-run line");
  if (!out.text.empty() && (uint8_t)out.text[0] == PlainRunMark)
    cx.Error(p.sourceLine, "a text line cannot begin with byte 00h: it would be read as a plain-run line");
  if (IsLinkText(out.text.data(), out.text.size())) {
    std::string full = FetchedText(out.text);  // cut at 255
    std::string whole;
    for (char c : out.text) {
      if ((uint8_t)c == TabByte) whole.append(TabWidth, ' ');
      else whole += c;
    }
    LinkParts cut = ParseLinkParts(full), all = ParseLinkParts(whole);
    size_t first = whole.find(']');
    const std::string noLink = " (a line that begins with \"[X\" but is no link is written as a plain-run line: "
                               "@plain-run [X...)";
    if (all.colon == std::string::npos)
      cx.Error(p.sourceLine, "a program link needs a \":\" before its command: [X options :command]label" + noLink);
    else if (all.close == std::string::npos)
      cx.Error(p.sourceLine,
               "a program link needs a \"]\" after its command: the screen would hide the whole line" + noLink);
    else if (first != all.close)
      cx.Error(p.sourceLine, "the first \"]\" of a program link must be the one that closes its command: the screen "
                             "hides the line up to its first \"]\"" + noLink);
    else if (cut.close != all.close)
      cx.Error(p.sourceLine, "the \"]\" that closes this program link lies beyond the 255th character, where the "
                             "viewer no longer reads the link");
  }
}

void BuildRunLine(Context& cx, const PendingLine& p, Line& out) {
  out.sourceLine = p.sourceLine;
  out.kind = p.kind;
  bool attr = p.kind == LineKind::AttrRun;
  bool haveAttr = !attr;
  uint8_t current = 0;
  bool reportedNoAttr = false;
  for (const Token& t : p.tokens) {
    switch (t.kind) {
      case TokenKind::Char:
      case TokenKind::Byte:
        if (!haveAttr) {
          if (!reportedNoAttr) cx.Error(p.sourceLine, "an attribute-run line sets its attribute with {aHH} before its first character");
          reportedNoAttr = true;
          continue;
        }
        out.cells.push_back({current, t.value});
        break;
      case TokenKind::Attr:
        if (!attr) {
          cx.Error(p.sourceLine, "a plain-run line has no attributes: {aHH} belongs in @attr-run lines");
          continue;
        }
        current = t.value;
        haveAttr = true;
        break;
      case TokenKind::Tab:
        cx.Error(p.sourceLine, "no tab in a run line: write {x09} for the character 09h");
        break;
      default: cx.Error(p.sourceLine, "no " + TagName(t) + " in a run line"); break;
    }
  }
}

}  // namespace

std::string FetchedText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (out.size() >= 255) break;
    if ((uint8_t)c == TabByte) out.append(TabWidth, ' ');
    else out += c;
  }
  if (out.size() > 255) out.resize(255);
  return out;
}

LinkParts ParseLinkParts(const std::string& text) {
  const size_t npos = std::string::npos;
  size_t n = text.size(), i = 2;
  for (int field = 0; field < 2; field++) {
    while (i < n && text[i] == ' ') i++;
    if (i < n && text[i] == '-') i += 2;  // "-" and the option character
  }
  size_t colon = i < n ? text.find(':', i) : npos;
  if (colon == npos) return {npos, npos};
  size_t close = colon + 2 < n ? text.find(']', colon + 2) : npos;
  return {colon, close};
}

namespace {

// What the directives and lines read so far have left for the next ones.
struct SourceState {
  Context cx;
  Manuscript* m;
  std::vector<PendingLine> pending;
  int pictureLine = 0;
  bool inPicture = false;
  int sectionLine = 0;  // the @section waiting for its line
  std::optional<std::string> sectionTitle;
  int untitledSectionLine = 0;
  int manuscriptLines = 0, pictureLines = 0;
  bool reportedLineLimit = false;
};

void AddLine(SourceState& st, int line, LineKind kind, const std::string& content) {
  Context& cx = st.cx;
  Manuscript& m = *st.m;
  if (st.manuscriptLines + st.pictureLines == MaxStoredLines && !st.reportedLineLimit) {
    cx.Error(line, "more than " + Count(MaxStoredLines) + " lines (manuscript and menu picture together)");
    st.reportedLineLimit = true;
  }
  st.pending.push_back({line, kind, Tokenise(cx, line, content, &kind), st.inPicture});
  if (st.inPicture) {
    st.pictureLines++;
    return;
  }
  st.manuscriptLines++;
  if (st.sectionLine) {
    if (m.sectionStarts.size() == MaxSectionStarts) {
      cx.Error(st.sectionLine, "more than " + Count(MaxSectionStarts) + " sections");
    } else {
      m.sectionStarts.push_back((uint16_t)st.manuscriptLines);
      if (st.sectionTitle) {
        if (m.sectionTitles.size() == MaxSectionTitles)
          cx.Error(st.sectionLine, "more than " + Count(MaxSectionTitles) + " section titles");
        else
          m.sectionTitles.push_back(*st.sectionTitle);
      }
    }
    st.sectionLine = 0;
  }
}

// The directives' handlers: the state, the directive's source line and
// name, and the text behind the name.
void Encoding(SourceState& st, int line, const std::string&, const std::string&) {
  if (line != 1) st.cx.Error(line, "@encoding belongs on the first line");
}

void AttrRun(SourceState& st, int line, const std::string&, const std::string& arg) {
  AddLine(st, line, LineKind::AttrRun, arg);
}

void PlainRun(SourceState& st, int line, const std::string&, const std::string& arg) {
  AddLine(st, line, LineKind::PlainRun, arg);
}

void Section(SourceState& st, int line, const std::string&, const std::string& arg) {
  Context& cx = st.cx;
  if (st.inPicture) {
    cx.Error(line, "no @section inside the menu picture");
    return;
  }
  if (st.sectionLine) {
    cx.Error(line, "two section starts at one line: the @section at line " + std::to_string(st.sectionLine) +
                       " has no line of its own");
  }
  st.sectionLine = line;
  st.sectionTitle.reset();
  if (!Trim(arg).empty()) {
    st.sectionTitle = DirectiveText(cx, line, arg, "a section title", SectionTitleLength);
    if (!st.sectionTitle) st.sectionTitle = std::string();
    if (st.untitledSectionLine)
      cx.Error(line, "a section with a title after one without (line " + std::to_string(st.untitledSectionLine) +
                         "): menu entry i leads to section i, so only the last sections may go without a title");
  } else if (!st.untitledSectionLine) {
    st.untitledSectionLine = line;
  }
}

void Picture(SourceState& st, int line, const std::string&, const std::string&) {
  st.pictureLine = line;
  st.inPicture = true;
  st.m->hasPicture = true;
}

void EndPicture(SourceState& st, int line, const std::string&, const std::string&) {
  Context& cx = st.cx;
  if (!st.inPicture) {
    cx.Error(line, "@end-picture without @picture");
    return;
  }
  st.inPicture = false;
  if (st.pictureLines == 0) cx.Error(st.pictureLine, "the menu picture has no lines");
  if (st.pictureLines > 50)
    cx.Error(st.pictureLine, "the menu picture has " + std::to_string(st.pictureLines) +
                                 " lines; the tallest screen shows 50");
}

void Title(SourceState& st, int line, const std::string&, const std::string& arg) {
  if (auto t = DirectiveText(st.cx, line, arg, "the title", ManuscriptTitleLength)) st.m->title = *t;
}

void Scheme(SourceState& st, int line, const std::string& name, const std::string& arg) {
  if (auto v = Number(st.cx, line, arg, name, LastColourScheme)) st.m->scheme = (uint8_t)*v;
}

void CustomScheme(SourceState& st, int line, const std::string& name, const std::string& arg) {
  Attributes(st.cx, line, arg, name, "five attributes (bar normal bold italic underline)", st.m->customScheme.data(),
             5);
}

void LeftMargin(SourceState& st, int line, const std::string& name, const std::string& arg) {
  if (auto v = Number(st.cx, line, arg, name, 80)) st.m->leftMargin = (uint8_t)*v;
}

void MenuStyle(SourceState& st, int line, const std::string& name, const std::string& arg) {
  if (auto v = Number(st.cx, line, arg, name, 255)) st.m->menuStyle = (uint8_t)*v;
}

void MenuColours(SourceState& st, int line, const std::string& name, const std::string& arg) {
  uint8_t a[2];
  if (Attributes(st.cx, line, arg, name, "two attributes (window selection)", a, 2)) {
    st.m->menuWindowAttr = a[0];
    st.m->menuSelectAttr = a[1];
  }
}

void PageBreak(SourceState& st, int line, const std::string&, const std::string& arg) {
  Context& cx = st.cx;
  std::vector<Token> t = Tokenise(cx, line, arg);
  if (t.size() != 1 || (t[0].kind != TokenKind::Char && t[0].kind != TokenKind::Byte)) {
    cx.Error(line, "@page-break takes one character (or {xHH})");
  } else if (t[0].value == LineEnd) {
    cx.Error(line, "the page-break character cannot be 0Dh: it is the line end");
  } else if (const char* tag = TagWriting(t[0].value)) {
    cx.Error(line, "the page-break character cannot be " + Hex2(t[0].value) + ": {" + tag + "} writes that byte");
  } else {
    st.m->pageBreakChar = t[0].value;
  }
}

void Compress(SourceState& st, int line, const std::string&, const std::string& arg) {
  std::string v = Trim(arg);
  if (v == "on") st.m->compressed = true;
  else if (v == "off") st.m->compressed = false;
  else st.cx.Error(line, "@compress takes \"on\" or \"off\"");
}

// One more entry of a list of at most Most texts of at most Length
// characters each: What names one entry, Entries them all.
void AddEntry(SourceState& st, int line, const std::string& arg, std::vector<std::string>& list, unsigned most,
              const std::string& entries, const std::string& what, size_t length) {
  if (list.size() == most) st.cx.Error(line, "more than " + Count(most) + " " + entries);
  else if (auto t = DirectiveText(st.cx, line, arg, what, length)) list.push_back(*t);
}

void MenuHeader(SourceState& st, int line, const std::string&, const std::string& arg) {
  AddEntry(st, line, arg, st.m->menuHeaders, MaxMenuHeaders, "menu headers", "a menu header", MenuHeaderLength);
}

void Info(SourceState& st, int line, const std::string&, const std::string& arg) {
  AddEntry(st, line, arg, st.m->infoLines, MaxInfoLines, "info lines", "an info line", InfoLineLength);
}

struct Directive {
  const char* name;
  bool onceOnly;  // a second one is an error and is not read
  void (*handle)(SourceState& st, int line, const std::string& name, const std::string& arg);
};

const Directive Directives[] = {
    {"encoding", false, Encoding},
    {"attr-run", false, AttrRun},
    {"plain-run", false, PlainRun},
    {"section", false, Section},
    {"picture", true, Picture},
    {"end-picture", false, EndPicture},
    {"title", true, Title},
    {"scheme", true, Scheme},
    {"custom-scheme", true, CustomScheme},
    {"left-margin", true, LeftMargin},
    {"menu-style", true, MenuStyle},
    {"menu-colours", true, MenuColours},
    {"page-break", true, PageBreak},
    {"compress", true, Compress},
    {"menu-header", false, MenuHeader},
    {"info", false, Info},
};
const size_t DirectiveCount = sizeof Directives / sizeof Directives[0];

// The source's physical lines; a UTF-8 byte order mark is skipped.
std::vector<std::string> SourceLines(const std::string& source) {
  std::vector<std::string> raw;
  size_t start = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string l = source.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    raw.push_back(l);
    start = end + 1;
  }
  return raw;
}

}  // namespace

bool ParseSource(const std::string& file, const std::string& source, Manuscript& m, Diagnostics& diags) {
  SourceState st;
  Context& cx = st.cx;
  cx.file = file;
  cx.diags = &diags;
  m = Manuscript();
  m.file = file;
  st.m = &m;

  std::vector<std::string> raw = SourceLines(source);
  if (!raw.empty() && raw[0].rfind("@encoding", 0) == 0) {
    if (Trim(raw[0].substr(9)) == "cp437") cx.cp437 = true;
    else cx.Error(1, "@encoding takes \"cp437\"; a source without it is UTF-8");
  }

  // The line of the first of each once-only directive, by table index.
  std::vector<int> firstLine(DirectiveCount, 0);
  for (size_t k = 0; k < raw.size(); k++) {
    int line = (int)k + 1;
    std::string s = raw[k];
    if (s.find('\r') != std::string::npos) {
      // Reported, and read without its CRs, so that the line still counts.
      cx.Error(line, "a CR inside a line (lines end with LF or CR LF)");
      s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    }
    if (s.empty() || s[0] != '@') {
      AddLine(st, line, LineKind::Text, s);
      continue;
    }
    if (s.size() >= 2 && s[1] == '@') {
      AddLine(st, line, LineKind::Text, s.substr(1));
      continue;
    }
    if (s.size() >= 2 && s[1] == '#') continue;  // a comment
    size_t space = s.find(' ');
    std::string name = s.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    std::string arg = space == std::string::npos ? std::string() : s.substr(space + 1);

    size_t d = 0;
    while (d < DirectiveCount && name != Directives[d].name) d++;
    if (d == DirectiveCount) {
      cx.Error(line, "unknown directive @" + name + " (a text line that begins with \"@\" is written \"@@\")");
      continue;
    }
    if (Directives[d].onceOnly) {
      if (firstLine[d]) {
        cx.Error(line, "a second @" + name + " (the first is at line " + std::to_string(firstLine[d]) + ")");
        continue;
      }
      firstLine[d] = line;
    }
    Directives[d].handle(st, line, name, arg);
  }
  int last = raw.empty() ? 1 : (int)raw.size();
  if (st.inPicture) cx.Error(st.pictureLine, "@picture without @end-picture");
  if (st.sectionLine) cx.Error(st.sectionLine, "no manuscript line follows this @section");
  if (st.manuscriptLines == 0) cx.Error(last, "the manuscript has no lines");

  // The lines, now that the page-break character is known.
  for (const PendingLine& p : st.pending) {
    Line l;
    if (p.kind == LineKind::Text) BuildTextLine(cx, p, m, l);
    else BuildRunLine(cx, p, l);
    if (p.picture) {
      size_t width = l.kind == LineKind::Text ? TextWidth(l.text, m) : l.cells.size();
      if (width > 80)
        cx.Error(p.sourceLine, "a menu picture line is " + std::to_string(width) + " columns wide; the menu shows 80");
      m.picture.push_back(std::move(l));
    } else {
      m.lines.push_back(std::move(l));
    }
  }
  // Warnings only for a source without errors, which is the one written.
  if (!cx.failed)
    for (const Line& l : m.lines)
      if (l.kind == LineKind::Text) WarnBeyondView(cx, l, m);
  return !cx.failed;
}

}  // namespace volc
