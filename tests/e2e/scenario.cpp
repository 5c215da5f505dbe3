// The scenario reader: one statement a line, blocks of screen rows, and
// here-documents for file contents.
#include "tests/e2e/scenario.h"

#include <ctype.h>
#include <stdio.h>

#include <fstream>
#include <sstream>

#include "charset/Cp437.h"
#include "tests/e2e/keynames.h"

namespace {

const char* const Machines[] = {"hercules",     "cga",         "tandy",        "pcjr",
                                "ega",          "vgaonly",     "svga_s3",      "svga_et3000",
                                "svga_et4000",  "svga_paradise", "vesa_nolfb", "vesa_oldvbe"};

struct Token {
  std::string text;  // a quoted token without its quotes, escapes not yet read
  bool quoted;
};

// A row of an attribute block as written, resolved once the legend is known.
struct RawAttrRows {
  size_t index;  // into Scenario::attrs
  std::vector<std::pair<int, std::string>> rows;  // line, text
};

struct Reader {
  std::vector<std::string> lines;
  size_t next = 0;  // index of the next line to read
  int line = 0;     // number of the line being read
  std::string path, dir;
  std::string error;
  Scenario* scenario = nullptr;
  std::vector<RawAttrRows> rawAttrs;
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = (char)toupper((unsigned char)c);
  return out;
}

bool Fail(Reader& r, const std::string& message) {
  r.error = r.path + ":" + std::to_string(r.line) + ": " + message;
  return false;
}

bool Tokenize(Reader& r, const std::string& text, std::vector<Token>& tokens) {
  size_t i = 0;
  while (i < text.size()) {
    if (isspace((unsigned char)text[i])) {
      ++i;
      continue;
    }
    Token t{"", false};
    if (text[i] == '"') {
      t.quoted = true;
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) t.text += text[i++];
        t.text += text[i++];
      }
      if (i >= text.size()) return Fail(r, "a quoted text has no closing quote");
      ++i;
      if (i < text.size() && !isspace((unsigned char)text[i]))
        return Fail(r, "a quoted text must end its word");
    } else {
      while (i < text.size() && !isspace((unsigned char)text[i])) t.text += text[i++];
    }
    tokens.push_back(t);
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = (char)tolower((unsigned char)c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ToCp437(Reader& r, const std::string& text, std::string& bytes) {
  std::string bad;
  if (!Utf8ToCp437(text, bytes, bad)) return Fail(r, "\"" + bad + "\" is not in code page 437");
  return true;
}

// A quoted text: UTF-8 characters as CP437, and the escapes \r \n \t \e
// (Esc) \0 \\ \" \xHH (that byte).
bool DecodeQuoted(Reader& r, const std::string& raw, std::string& bytes) {
  bytes.clear();
  std::string plain;
  auto flush = [&]() {
    std::string cp;
    if (!ToCp437(r, plain, cp)) return false;
    bytes += cp;
    plain.clear();
    return true;
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      plain += raw[i];
      continue;
    }
    if (!flush()) return false;
    char e = raw[++i];
    switch (e) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'e': bytes += '\x1B'; break;
      case '0': bytes += '\0'; break;
      case '\\': bytes += '\\'; break;
      case '"': bytes += '"'; break;
      case 'x': {
        int hi = i + 1 < raw.size() ? HexDigit(raw[i + 1]) : -1;
        int lo = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
        if (hi < 0 || lo < 0) return Fail(r, "\\x needs two hexadecimal digits");
        bytes += (char)(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return Fail(r, std::string("unknown escape \\") + e);
    }
  }
  return flush();
}

bool ParseNumber(Reader& r, const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return Fail(r, "\"" + text + "\" is not a number");
  if (text.size() > 7 || std::stoi(text) < low || std::stoi(text) > high)
    return Fail(r, text + " is not within " + std::to_string(low) + ".." + std::to_string(high));
  value = std::stoi(text);
  return true;
}

bool ParseHex(Reader& r, const std::string& text, int digits, int& value) {
  if ((int)text.size() > digits || text.empty()) return Fail(r, "\"" + text + "\" is not hexadecimal");
  value = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return Fail(r, "\"" + text + "\" is not hexadecimal");
    value = value * 16 + d;
  }
  return true;
}

bool DosPath(Reader& r, const std::string& text, std::string& path) {
  path = Upper(text);
  for (char& c : path)
    if (c == '/') c = '\\';
  if (path.size() < 3 || !isalpha((unsigned char)path[0]) || path[1] != ':' || path[2] != '\\')
    return Fail(r, "\"" + text + "\" is not a full DOS path (like C:\\NAME.EXT)");
  return true;
}

// Contents: <<WORD (the lines up to WORD, each ended with CR LF), a quoted
// text, "hex" and bytes, or "from" and a file beside the scenario.
bool ParseContent(Reader& r, const std::vector<Token>& t, size_t at, std::string& bytes) {
  if (at >= t.size()) return Fail(r, "the contents are missing");
  const Token& first = t[at];
  if (first.quoted) {
    if (at + 1 != t.size()) return Fail(r, "nothing may follow the quoted contents");
    return DecodeQuoted(r, first.text, bytes);
  }
  if (first.text.compare(0, 2, "<<") == 0 && first.text.size() > 2) {
    if (at + 1 != t.size()) return Fail(r, "nothing may follow <<" + first.text.substr(2));
    std::string end = first.text.substr(2);
    int start = r.line;
    bytes.clear();
    while (true) {
      if (r.next >= r.lines.size()) {
        r.line = start;
        return Fail(r, "no line \"" + end + "\" ends these contents");
      }
      std::string l = r.lines[r.next++];
      r.line++;
      if (l == end) break;
      std::string cp;
      if (!ToCp437(r, l, cp)) return false;
      bytes += cp + "\r\n";
    }
    return true;
  }
  if (first.text == "hex") {
    std::string digits;
    for (size_t i = at + 1; i < t.size(); ++i) digits += t[i].text;
    if (digits.size() % 2) return Fail(r, "hex needs two digits a byte");
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
      int v = 0;
      if (!ParseHex(r, digits.substr(i, 2), 2, v)) return false;
      bytes += (char)v;
    }
    return true;
  }
  if (first.text == "from") {
    if (at + 2 != t.size()) return Fail(r, "from needs one file name");
    std::string file = r.dir + "/" + t[at + 1].text;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(r, "cannot read " + file);
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
  }
  return Fail(r, "contents are <<WORD, \"text\", hex ... or from FILE");
}

bool ParseRows(Reader& r, const std::vector<Token>& t, size_t& at, int& first, int& last) {
  first = 1;
  last = 0;
  if (at < t.size() && t[at].text == "rows") {
    if (at + 1 >= t.size()) return Fail(r, "rows needs a range like 3-5");
    std::string range = t[at + 1].text;
    size_t dash = range.find('-');
    if (!ParseNumber(r, range.substr(0, dash), 1, 60, first)) return false;
    last = first;
    if (dash != std::string::npos && !ParseNumber(r, range.substr(dash + 1), first, 60, last))
      return false;
    at += 2;
  }
  return true;
}

// The lines beginning with "|" that follow, without the "|".
std::vector<std::pair<int, std::string>> ReadRowBlock(Reader& r) {
  std::vector<std::pair<int, std::string>> rows;
  while (r.next < r.lines.size()) {
    const std::string& l = r.lines[r.next];
    size_t bar = l.find_first_not_of(" \t");
    if (bar == std::string::npos || l[bar] != '|') break;
    rows.push_back({++r.line, l.substr(bar + 1)});
    r.next++;
  }
  return rows;
}

bool AddKeys(Reader& r, const std::vector<Token>& t, std::vector<ScriptStep>& steps) {
  if (t.size() < 2) return Fail(r, "no keys given");
  for (size_t i = 1; i < t.size(); ++i) {
    std::string text = t[i].text;
    if (t[i].quoted && !DecodeQuoted(r, t[i].text, text)) return false;
    std::vector<KeyStroke> keys;
    std::string error;
    if (!ParseKeyToken(text, t[i].quoted, keys, error)) return Fail(r, error);
    for (const KeyStroke& k : keys)
      steps.push_back(ScriptStep{k.grey ? StepGreyKey : StepKey, k.ax, r.line, "key " + k.name});
  }
  return true;
}

bool ParseVideo(Reader& r, const std::vector<Token>& t, VideoExpect& v) {
  if (t.size() < 4) return Fail(r, "expect video needs a dump and checks like mode=3");
  for (size_t i = 3; i < t.size(); ++i) {
    std::string item = t[i].text;
    size_t eq = item.find('=');
    if (eq == std::string::npos) return Fail(r, "\"" + item + "\" is not NAME=VALUE");
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    int n = 0;
    if (key == "mode") {
      if (!ParseNumber(r, value, 0, 255, n)) return false;
      v.mode = n;
    } else if (key == "rows") {
      if (!ParseNumber(r, value, 1, 60, n)) return false;
      v.rows = n;
    } else if (key == "cols") {
      if (!ParseNumber(r, value, 1, 132, n)) return false;
      v.cols = n;
    } else if (key == "cursor" && value == "hidden") {
      v.hidden = true;
    } else if (key == "cursor") {
      size_t comma = value.find(',');
      if (comma == std::string::npos) return Fail(r, "cursor=ROW,COL or cursor=hidden");
      int row = 0, col = 0;
      if (!ParseNumber(r, value.substr(0, comma), 1, 60, row) ||
          !ParseNumber(r, value.substr(comma + 1), 1, 132, col))
        return false;
      v.cursorRow = row;
      v.cursorCol = col;
      v.hidden = false;
    } else if (key == "shape") {
      if (value.size() != 4 || !ParseHex(r, value, 4, n)) return Fail(r, "shape=HHHH, like shape=0607");
      v.shape = n;
    } else if (key == "blink") {
      if (value != "on" && value != "off") return Fail(r, "blink=on or blink=off");
      v.blink = value == "on" ? 1 : 0;
    } else {
      return Fail(r, "unknown check \"" + key + "\" (mode, rows, cols, cursor, shape, blink)");
    }
  }
  return true;
}

bool ParseExpect(Reader& r, const std::vector<Token>& t) {
  Scenario& s = *r.scenario;
  if (t.size() < 2) return Fail(r, "expect what?");
  const std::string& what = t[1].text;
  if (what == "exit") {
    if (t.size() != 3) return Fail(r, "expect exit N or expect exit any");
    s.exitLine = r.line;
    if (t[2].text == "any") {
      s.exitCode.reset();
      return true;
    }
    int n = 0;
    if (!ParseNumber(r, t[2].text, 0, 255, n)) return false;
    s.exitCode = n;
    return true;
  }
  if (what == "screen" || what == "attrs" || what == "video") {
    if (t.size() < 3) return Fail(r, "expect " + what + " needs a dump: a number, a label or end");
    DumpRef ref{-1, t[2].text};
    if (what == "video") {
      VideoExpect v{};
      v.line = r.line;
      v.dump = ref;
      if (!ParseVideo(r, t, v)) return false;
      s.videos.push_back(v);
      return true;
    }
    size_t at = 3;
    int first = 1, last = 0;
    if (!ParseRows(r, t, at, first, last)) return false;
    bool hex = false;
    if (what == "attrs" && at < t.size() && t[at].text == "hex") {
      hex = true;
      ++at;
    }
    if (at != t.size()) return Fail(r, "unexpected \"" + t[at].text + "\"");
    int line = r.line;
    auto rows = ReadRowBlock(r);
    if (rows.empty()) return Fail(r, "the rows (lines beginning with |) are missing");
    if (last && (int)rows.size() > last - first + 1) {
      r.line = rows[(size_t)(last - first + 1)].first;
      return Fail(r, "more rows than the range " + std::to_string(first) + "-" + std::to_string(last));
    }
    if (what == "screen") {
      ScreenExpect e{line, ref, first, last, {}};
      for (auto& [l, text] : rows) {
        r.line = l;
        std::string cp;
        if (!ToCp437(r, text, cp)) return false;
        e.rows.push_back(cp);
      }
      s.screens.push_back(e);
    } else {
      s.attrs.push_back(AttrExpect{line, ref, first, {}, hex});
      r.rawAttrs.push_back(RawAttrRows{s.attrs.size() - 1, rows});
    }
    return true;
  }
  if (what == "file" || what == "exists" || what == "absent") {
    if (t.size() < 3) return Fail(r, "expect " + what + " needs a DOS path");
    FileExpect f{r.line, "", FileCheck::Content, ""};
    if (!DosPath(r, t[2].text, f.dosPath)) return false;
    if (what == "file") {
      if (!ParseContent(r, t, 3, f.bytes)) return false;
    } else {
      if (t.size() != 3) return Fail(r, "expect " + what + " takes only a path");
      f.check = what == "exists" ? FileCheck::Exists : FileCheck::Absent;
    }
    s.fileExpects.push_back(f);
    return true;
  }
  if (what == "exhausted") {
    if (t.size() != 2) return Fail(r, "expect exhausted takes nothing more");
    s.expectExhausted = true;
    return true;
  }
  if (what == "printer") {
    s.printerLine = r.line;
    std::string bytes;
    if (!ParseContent(r, t, 2, bytes)) return false;
    s.printer = bytes;
    return true;
  }
  return Fail(r, "unknown expectation \"" + what + "\" (exit, screen, attrs, video, file, exists, absent, printer, exhausted)");
}

// Attribute rows: legend letters or hex pairs, "." (or "..") for any,
// and a final "*" repeating the last cell to the row's end.
bool ResolveAttrs(Reader& r) {
  Scenario& s = *r.scenario;
  for (const RawAttrRows& raw : r.rawAttrs) {
    AttrExpect& e = s.attrs[raw.index];
    for (auto& [line, text] : raw.rows) {
      r.line = line;
      std::string body = e.hex ? "" : text;
      if (e.hex)
        for (char c : text)
          if (c != ' ') body += c;
      bool repeat = !body.empty() && body.back() == '*';
      if (repeat) body.pop_back();
      std::vector<int> cells;
      if (e.hex) {
        if (body.size() % 2) return Fail(r, "hex attributes need two digits a cell");
        for (size_t i = 0; i < body.size(); i += 2) {
          int v = -1;
          if (body.compare(i, 2, "..") != 0 && !ParseHex(r, body.substr(i, 2), 2, v)) return false;
          cells.push_back(v);
        }
      } else {
        for (char c : body) {
          if (c == '.') {
            cells.push_back(-1);
            continue;
          }
          auto it = s.legend.find(c);
          if (it == s.legend.end()) return Fail(r, std::string("the letter '") + c + "' is not in the legend");
          cells.push_back(it->second);
        }
      }
      if (repeat) {
        if (cells.empty()) return Fail(r, "* repeats the cell before it; there is none");
        while (cells.size() < 132) cells.push_back(cells.back());
      }
      e.rows.push_back(cells);
    }
  }
  return true;
}

bool ResolveDumpRef(Reader& r, DumpRef& ref, int line) {
  const Scenario& s = *r.scenario;
  r.line = line;
  if (ref.text == "end") {
    ref.number = 0;
    return true;
  }
  if (!ref.text.empty() && ref.text.find_first_not_of("0123456789") == std::string::npos) {
    ref.number = std::stoi(ref.text);
    if (ref.number < 1 || ref.number > s.dumpCount)
      return Fail(r, "there is no dump " + ref.text + " (the script has " + std::to_string(s.dumpCount) + ")");
    return true;
  }
  auto it = s.dumpLabels.find(ref.text);
  if (it == s.dumpLabels.end()) return Fail(r, "no dump is labelled \"" + ref.text + "\"");
  ref.number = it->second;
  return true;
}

bool Statement(Reader& r, const std::string& text) {
  Scenario& s = *r.scenario;
  std::vector<Token> t;
  if (!Tokenize(r, text, t)) return false;
  const std::string& key = t[0].text;
  std::string rest = Trim(text.substr(key.size()));
  auto argc = [&](size_t n) { return t.size() == n + 1 ? true : Fail(r, key + " takes " + std::to_string(n) + " value(s)"); };

  if (key == "machine") {
    if (!argc(1)) return false;
    for (const char* m : Machines)
      if (t[1].text == m) {
        s.machine = m;
        return true;
      }
    return Fail(r, "unknown machine \"" + t[1].text + "\"");
  }
  if (key == "memsize") return argc(1) && ParseNumber(r, t[1].text, 1, 63, s.memsize);
  if (key == "cycles") return argc(1) && ParseNumber(r, t[1].text, 100, 1000000, s.cycles);
  if (key == "timeout") return argc(1) && ParseNumber(r, t[1].text, 1, 600, s.timeout);
  if (key == "ems") {
    if (!argc(1)) return false;
    if (t[1].text != "on" && t[1].text != "off") return Fail(r, "ems on or ems off");
    s.ems = t[1].text == "on";
    return true;
  }
  if (key == "drive") {
    if (t.size() < 2) return Fail(r, "drive needs a letter, like drive A: floppy");
    std::string l = Upper(t[1].text);
    if (l.size() != 2 || l[1] != ':' || l[0] < 'A' || l[0] > 'Y' || l[0] == 'R')
      return Fail(r, "\"" + t[1].text + "\" is not a drive (A: to Y:, R: is the rig's)");
    DriveSetup d{l[0], false, -1};
    for (const DriveSetup& other : s.drives)
      if (other.letter == d.letter) return Fail(r, "drive " + l + " is set up twice");
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i].text == "floppy") {
        d.floppy = true;
      } else if (t[i].text == "freesize" && i + 1 < t.size()) {
        if (!ParseNumber(r, t[++i].text, 0, 1000000, d.freeSize)) return false;
      } else if (t[i].text == "image" && i + 1 < t.size()) {
        // DOSBox takes an image of up to 2,880 KB for a floppy.
        if (!ParseNumber(r, t[++i].text, 3072, 32000, d.imageKb)) return false;
      } else {
        return Fail(r, "drive options are floppy, freesize N and image KB");
      }
    }
    if (d.imageKb && (d.floppy || d.freeSize >= 0))
      return Fail(r, "a drive image takes no other option");
    s.drives.push_back(d);
    return true;
  }
  if (key == "exe") {
    if (t.size() != 2 && t.size() != 3) return Fail(r, "exe NAME [DOS path]");
    ExeSetup e{Upper(t[1].text), "", r.line};
    if (t.size() == 3) {
      if (!DosPath(r, t[2].text, e.dosPath)) return false;
    } else {
      e.dosPath = "C:\\" + e.name;
    }
    s.exes.push_back(e);
    return true;
  }
  if (key == "dir") {
    std::string p;
    if (!argc(1) || !DosPath(r, t[1].text, p)) return false;
    s.dirs.push_back(p);
    return true;
  }
  if (key == "file") {
    if (t.size() < 3) return Fail(r, "file PATH CONTENTS");
    FileSetup f;
    if (!DosPath(r, t[1].text, f.dosPath) || !ParseContent(r, t, 2, f.bytes)) return false;
    s.files.push_back(f);
    return true;
  }
  if (key == "set") {
    if (rest.find('=') == std::string::npos || rest[0] == '=') return Fail(r, "set NAME=VALUE");
    s.environment.push_back(rest);
    return true;
  }
  if (key == "cd") return argc(1) && DosPath(r, t[1].text, s.cd);
  if (key == "before" || key == "run") {
    if (rest.empty()) return Fail(r, key + " needs a command line");
    if (rest.size() > 120) return Fail(r, "a DOS command line holds at most 120 characters here");
    std::string cp;
    if (!ToCp437(r, rest, cp)) return false;
    if (key == "before") {
      s.before.push_back(cp);
    } else {
      if (!s.run.empty()) return Fail(r, "a scenario runs one program");
      s.run = cp;
    }
    return true;
  }
  if (key == "keys") return AddKeys(r, t, s.steps);
  if (key == "final") return AddKeys(r, t, s.finalKeys);
  if (key == "wait") {
    int n = 0;
    if (!argc(1) || !ParseNumber(r, t[1].text, 0, 65535, n)) return false;
    s.steps.push_back(ScriptStep{StepWait, (uint16_t)n, r.line, "wait " + t[1].text});
    return true;
  }
  if (key == "dump") {
    if (t.size() > 2) return Fail(r, "dump [LABEL]");
    s.dumpCount++;
    std::string what = "dump " + std::to_string(s.dumpCount);
    if (t.size() == 2) {
      const std::string& label = t[1].text;
      if (label == "end" || label.find_first_not_of("0123456789") == std::string::npos)
        return Fail(r, "a dump label is a word, not \"" + label + "\"");
      if (s.dumpLabels.count(label)) return Fail(r, "the label \"" + label + "\" is used twice");
      s.dumpLabels[label] = s.dumpCount;
      what += " (" + label + ")";
    }
    s.steps.push_back(ScriptStep{StepDump, 0, r.line, what});
    return true;
  }
  if (key == "printer") {
    if (!argc(1)) return false;
    int status = 0;
    if (t[1].text == "ready") {
      status = 0x90;
    } else if (t[1].text == "notready") {
      status = 0x28;
    } else if (!ParseHex(r, t[1].text, 2, status)) {
      return Fail(r, "printer ready, notready or a status byte in hexadecimal");
    }
    char hex[8];
    snprintf(hex, sizeof hex, "%02Xh", status);
    s.steps.push_back(ScriptStep{StepPrinter, (uint16_t)status, r.line, std::string("printer ") + hex});
    return true;
  }
  if (key == "legend") {
    if (t.size() < 2) return Fail(r, "legend L=HH ...");
    for (size_t i = 1; i < t.size(); ++i) {
      const std::string& item = t[i].text;
      int v = 0;
      if (item.size() < 3 || item[1] != '=' || item[0] == '.' || item[0] == '*' || item[0] == '|' ||
          !ParseHex(r, item.substr(2), 2, v))
        return Fail(r, "\"" + item + "\" is not LETTER=HH");
      s.legend[item[0]] = v;
    }
    return true;
  }
  if (key == "expect") return ParseExpect(r, t);
  return Fail(r, "unknown statement \"" + key + "\"");
}

bool CheckDrive(Reader& r, const std::string& dosPath, int line) {
  for (const DriveSetup& d : r.scenario->drives)
    if (d.letter == dosPath[0]) return true;
  r.line = line;
  return Fail(r, dosPath + " is on no drive of the scenario");
}

}  // namespace

bool ParseScenarioText(const std::string& text, const std::string& path, const std::string& dir,
                       Scenario& scenario, std::string& error) {
  Reader r;
  r.path = path;
  r.dir = dir;
  r.scenario = &scenario;
  scenario.path = path;
  std::string base = path.substr(path.find_last_of('/') + 1);
  scenario.name = base.substr(0, base.rfind(".scn"));
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.lines.push_back(l);
  }
  while (r.next < r.lines.size()) {
    std::string t = Trim(r.lines[r.next++]);
    r.line++;
    if (t.empty() || t[0] == '#') continue;
    bool ok = t[0] == '|' ? Fail(r, "a screen row belongs under expect screen or expect attrs")
                          : Statement(r, t);
    if (!ok) {
      error = r.error;
      return false;
    }
  }
  bool ok = true;
  if (scenario.run.empty()) {
    r.line = (int)r.lines.size();
    ok = Fail(r, "the scenario runs no program (run ...)");
  }
  if (ok && scenario.steps.size() + scenario.finalKeys.size() > 4000) {
    r.line = (int)r.lines.size();
    ok = Fail(r, "the key script has more than 4,000 steps");
  }
  if (ok && scenario.drives.empty()) scenario.drives.push_back(DriveSetup{'C', false, -1});
  if (ok && scenario.cd.empty()) {
    bool hasC = false;
    for (const DriveSetup& d : scenario.drives) hasC |= d.letter == 'C';
    scenario.cd = std::string(1, hasC ? 'C' : scenario.drives[0].letter) + ":\\";
  }
  for (const ExeSetup& e : scenario.exes) ok = ok && CheckDrive(r, e.dosPath, e.line);
  for (const FileExpect& f : scenario.fileExpects) ok = ok && CheckDrive(r, f.dosPath, f.line);
  ok = ok && ResolveAttrs(r);
  for (ScreenExpect& e : scenario.screens) ok = ok && ResolveDumpRef(r, e.dump, e.line);
  for (AttrExpect& e : scenario.attrs) ok = ok && ResolveDumpRef(r, e.dump, e.line);
  for (VideoExpect& e : scenario.videos) ok = ok && ResolveDumpRef(r, e.dump, e.line);
  if (!ok) error = r.error;
  return ok;
}

bool ParseScenarioFile(const std::string& path, Scenario& scenario, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t slash = path.find_last_of('/');
  return ParseScenarioText(text, path, slash == std::string::npos ? "." : path.substr(0, slash), scenario, error);
}

std::string ScriptFile(const Scenario& scenario) {
  std::string out = "KHS1";
  auto word = [&](unsigned v) {
    out += (char)(v & 0xFF);
    out += (char)(v >> 8);
  };
  word((unsigned)scenario.steps.size());
  word((unsigned)scenario.finalKeys.size());
  for (const auto* list : {&scenario.steps, &scenario.finalKeys})
    for (const ScriptStep& s : *list) {
      out += (char)s.op;
      out += (char)0;
      word(s.arg);
    }
  return out;
}
