// A volume read back: its settings, sections and stored lines decoded and
// printed as a source or as a listing, and every invariant of the format
// checked.
#include <cstdio>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"

namespace volc {

namespace {

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

struct Reader {
  const std::vector<uint8_t>& v;
  uint8_t Byte(size_t at) const { return at < v.size() ? v[at] : 0; }
  uint16_t Word(size_t at) const { return (uint16_t)(Byte(at) | (Byte(at + 1) << 8)); }
  std::string String(size_t at, size_t cap) const {
    size_t n = Byte(at);
    if (n > cap) n = cap;
    std::string s;
    for (size_t i = 0; i < n; i++) s += (char)Byte(at + 1 + i);
    return s;
  }
};

enum class StoredKind { Text, Raw, AttrRun, PlainRun };

const char* KindName(StoredKind k) {
  switch (k) {
    case StoredKind::Text: return "text";
    case StoredKind::Raw: return "raw";
    case StoredKind::AttrRun: return "attr-run";
    default: return "plain-run";
  }
}

// One stored line as found in its block.
struct Stored {
  unsigned block = 0;
  uint16_t offset = 0;
  std::string bytes;        // up to the CR, the marker included
  bool terminated = false;  // a CR ends it within the block
  StoredKind kind = StoredKind::Text;
  std::string text;         // text and raw lines: the characters, codes expanded
  std::vector<Cell> cells;  // run lines
  std::vector<std::string> runProblems;
};

unsigned BlockOf(const Reader& r, unsigned blockCount, unsigned line) {
  unsigned k = 1;
  while (k < blockCount && line > r.Word(BlockLastLineAt((uint16_t)k))) k++;
  return k;
}

// Decodes the runs after a run line's marker, noting what breaks the
// encoding rules.
void DecodeRuns(Stored& s, bool attrRun) {
  const std::string& b = s.bytes;
  size_t p = 1;
  auto field = [&](uint8_t& value) {
    if (p >= b.size()) {
      s.runProblems.push_back("a run is cut short by the line end");
      return false;
    }
    if (p + 1 < b.size() && b[p] == 0 && b[p + 1] == 0) {
      if (p + 2 >= b.size()) {
        s.runProblems.push_back("an escape is cut short by the line end");
        return false;
      }
      char d = b[p + 2];
      value = d == '1' ? 0x09 : d == '2' ? 0x0A : d == '3' ? 0x0D : d == '4' ? 0x1A : d == '5' ? 0x1B : 0x00;
      p += 3;
      return true;
    }
    value = (uint8_t)b[p++];
    return true;
  };
  while (p < b.size()) {
    uint8_t attr = 0, ch = 0, count = 0;
    if (attrRun && !field(attr)) return;
    if (!field(ch) || !field(count)) return;
    for (unsigned i = 0; i < count; i++) s.cells.push_back({attr, ch});
  }
}

// Reads line Line, taking at most Budget bytes, and lowers Budget by what
// it took: a line that runs on past it is read as one without its CR.
Stored ReadStored(const Reader& r, unsigned blockCount, unsigned line, const CodeTable& codes, size_t& budget) {
  Stored s;
  s.block = BlockOf(r, blockCount, line);
  s.offset = r.Word(LineOffsetAt((uint16_t)line));
  size_t base = DescriptorSize + (size_t)(s.block - 1) * TextBlockSize;
  for (size_t p = s.offset; p < TextBlockSize && base + p < r.v.size() && budget > 0; p++) {
    budget--;
    uint8_t c = r.v[base + p];
    if (c == LineEnd) {
      s.terminated = true;
      break;
    }
    s.bytes += (char)c;
  }
  bool compressed = r.Byte(DescCompressed) != 0;
  uint8_t first = s.bytes.empty() ? (uint8_t)LineEnd : (uint8_t)s.bytes[0];
  if (first == AttrRunMark || first == PlainRunMark) {
    s.kind = first == AttrRunMark ? StoredKind::AttrRun : StoredKind::PlainRun;
    DecodeRuns(s, s.kind == StoredKind::AttrRun);
    return s;
  }
  s.kind = compressed && first == RawLineMark ? StoredKind::Raw : StoredKind::Text;
  for (size_t i = s.kind == StoredKind::Raw ? 1 : 0; i < s.bytes.size(); i++) {
    uint8_t c = (uint8_t)s.bytes[i];
    if (s.kind == StoredKind::Text && compressed && IsCodeByte(c)) s.text += codes[c - FirstCode];
    else s.text += (char)c;
  }
  return s;
}

// The source notation of a directive's text or a run line's character.
std::string CharNotation(uint8_t b) {
  if (b == 0) return "{x00}";
  if (b == '{') return "{{";
  return Cp437ToUtf8(b);
}

std::string DirectiveTextNotation(const std::string& s) {
  std::string out;
  for (char c : s) out += CharNotation((uint8_t)c);
  return out;
}

std::string TextNotation(const std::string& text, uint8_t pageBreak) {
  std::string out;
  for (char ch : text) {
    uint8_t b = (uint8_t)ch;
    if (b == pageBreak) out += "{page}";
    else if (b == BoldOn) out += "{b}";
    else if (b == BoldOff) out += "{/b}";
    else if (b == ItalicOn) out += "{i}";
    else if (b == ItalicOff) out += "{/i}";
    else if (b == UnderlineOn) out += "{u}";
    else if (b == UnderlineOff) out += "{/u}";
    else if (b == TabByte) out += "{tab}";
    else if (b == FormFeed) out += "{ff}";
    else out += CharNotation(b);
  }
  // A text line that begins with "@" is written "@@".
  return !out.empty() && out[0] == '@' ? "@" + out : out;
}

std::string RunNotation(const std::vector<Cell>& cells, bool attrRun) {
  std::string out;
  bool haveAttr = false;
  uint8_t attr = 0;
  for (size_t i = 0; i < cells.size();) {
    size_t n = 1;
    while (i + n < cells.size() && cells[i + n] == cells[i]) n++;
    if (attrRun && (!haveAttr || cells[i].attr != attr)) {
      attr = cells[i].attr;
      haveAttr = true;
      out += "{a" + Hex(attr) + "}";
    }
    uint8_t c = cells[i].ch;
    if (n >= 5) {
      out += "{" + std::to_string(n) + "*" + (c == 0 ? std::string("x00") : Cp437ToUtf8(c)) + "}";
    } else {
      for (size_t k = 0; k < n; k++) out += CharNotation(c);
    }
    i += n;
  }
  return out;
}

std::string LineNotation(const Stored& s, uint8_t pageBreak) {
  switch (s.kind) {
    case StoredKind::AttrRun: {
      std::string c = RunNotation(s.cells, true);
      return c.empty() ? "@attr-run" : "@attr-run " + c;
    }
    case StoredKind::PlainRun: {
      std::string c = RunNotation(s.cells, false);
      return c.empty() ? "@plain-run" : "@plain-run " + c;
    }
    default: return TextNotation(s.text, pageBreak);
  }
}

std::string Directive(const std::string& name, const std::string& arg) {
  return arg.empty() ? "@" + name + "\n" : "@" + name + " " + arg + "\n";
}

std::string Settings(const Reader& r) {
  std::string out;
  out += Directive("title", DirectiveTextNotation(r.String(DescManuscriptTitle, ManuscriptTitleLength)));
  out += Directive("scheme", std::to_string(r.Byte(DescSchemeNumber)));
  std::string scheme;
  for (int i = 0; i < 5; i++) scheme += (i ? " " : "") + Hex(r.Byte(DescCustomScheme + i));
  out += Directive("custom-scheme", scheme);
  out += Directive("left-margin", std::to_string(r.Byte(DescLeftMargin)));
  out += Directive("menu-style", std::to_string(r.Byte(DescMenuStyle)));
  out += Directive("menu-colours", Hex(r.Byte(DescMenuWindowAttr)) + " " + Hex(r.Byte(DescMenuSelectAttr)));
  unsigned headers = r.Byte(DescMenuHeaderCount);
  for (unsigned k = 1; k <= headers && k <= MaxMenuHeaders; k++)
    out += Directive("menu-header", DirectiveTextNotation(r.String(MenuHeaderAt((uint16_t)k), MenuHeaderLength)));
  unsigned infos = r.Byte(DescInfoLineCount);
  for (unsigned k = 1; k <= infos && k <= MaxInfoLines; k++)
    out += Directive("info", DirectiveTextNotation(r.String(InfoLineAt((uint16_t)k), InfoLineLength)));
  out += Directive("page-break", CharNotation(r.Byte(DescPageBreakChar)));
  out += Directive("compress", r.Byte(DescCompressed) ? "on" : "off");
  return out;
}

// A section title as "@section" takes it: a title of blanks only has its
// first blank written as a byte, since "@section" alone has no title.
std::string SectionDirective(const std::string& title, bool titled) {
  if (!titled) return "@section\n";
  std::string t = DirectiveTextNotation(title);
  if (title.find_first_not_of(' ') == std::string::npos) t = "{x20}" + t.substr(title.empty() ? 0 : 1);
  return "@section " + t + "\n";
}

struct Volume {
  unsigned blockCount, lineCount, pictureLines;
  std::vector<Stored> lines;  // index 0 is line 1
};

Volume ReadVolume(const Reader& r, const CodeTable& codes) {
  Volume v;
  v.blockCount = r.Byte(DescBlockCount);
  if (v.blockCount < 1) v.blockCount = 1;
  if (v.blockCount > MaxTextBlocks) v.blockCount = MaxTextBlocks;
  v.lineCount = r.Word(DescLineCount);
  v.pictureLines = r.Byte(DescMenuPictureLines);
  unsigned total = v.lineCount + v.pictureLines;
  if (total > MaxStoredLines) total = MaxStoredLines;
  // The lines of a sound volume share no bytes, so together they hold no
  // more than its blocks; a damaged one (every offset 0, a block without a
  // CR) is read no further, whatever its line count.
  size_t budget = (size_t)v.blockCount * TextBlockSize;
  for (unsigned l = 1; l <= total; l++) v.lines.push_back(ReadStored(r, v.blockCount, l, codes, budget));
  return v;
}

}  // namespace

std::string DumpSource(const std::vector<uint8_t>& volume, const CodeTable& codes) {
  Reader r{volume};
  Volume v = ReadVolume(r, codes);
  uint8_t pageBreak = r.Byte(DescPageBreakChar);
  std::string out = Settings(r);
  unsigned starts = r.Byte(DescSectionStartCount), titles = r.Byte(DescSectionTitleCount);
  unsigned k = 1;
  for (unsigned l = 1; l <= v.lines.size(); l++) {
    if (l == v.lineCount + 1) out += "@picture\n";
    while (k <= starts && k <= MaxSectionStarts && r.Word(SectionStartAt((uint16_t)k)) == l) {
      out += SectionDirective(r.String(SectionTitleAt((uint16_t)k), SectionTitleLength), k <= titles);
      k++;
    }
    out += LineNotation(v.lines[l - 1], pageBreak) + "\n";
  }
  if (v.pictureLines > 0) out += "@end-picture\n";
  return out;
}

std::string DumpListing(const std::vector<uint8_t>& volume, const CodeTable& codes) {
  Reader r{volume};
  Volume v = ReadVolume(r, codes);
  uint8_t pageBreak = r.Byte(DescPageBreakChar);
  std::string out = "@# " + std::to_string(v.blockCount) + " text blocks, " + std::to_string(v.lineCount) +
                    " lines, " + std::to_string(v.pictureLines) + " menu picture lines\n";
  out += Settings(r);
  out += "@# line block offset kind      text\n";
  unsigned starts = r.Byte(DescSectionStartCount), titles = r.Byte(DescSectionTitleCount);
  unsigned k = 1;
  for (unsigned l = 1; l <= v.lines.size(); l++) {
    const Stored& s = v.lines[l - 1];
    if (l == v.lineCount + 1) out += "@# the menu picture\n";
    while (k <= starts && k <= MaxSectionStarts && r.Word(SectionStartAt((uint16_t)k)) == l) {
      out += "@# section " + std::to_string(k) + ": " + SectionDirective(r.String(SectionTitleAt((uint16_t)k), SectionTitleLength), k <= titles);
      k++;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%6u %5u %6u %-9s ", l, s.block, (unsigned)s.offset, KindName(s.kind));
    out += buf + LineNotation(s, pageBreak) + "\n";
  }
  return out;
}

std::vector<std::string> CheckCodeTable(const CodeTable& codes, const std::vector<uint8_t>& pageBreakChars) {
  std::vector<std::string> p;
  for (size_t i = 0; i < codes.size(); i++) {
    const std::string& c = codes[i];
    std::string name = "code " + Hex((unsigned)(FirstCode + i)) + "h";
    if (c.empty() || c.size() > CodeLength) p.push_back(name + " has " + std::to_string(c.size()) + " characters");
    for (char ch : c) {
      uint8_t b = (uint8_t)ch;
      if (b < 0x20 || b > 0x7E) p.push_back(name + " holds the byte " + Hex(b) + "h");
      for (uint8_t pb : pageBreakChars)
        if (b == pb) p.push_back(name + " holds a page-break character");
    }
  }
  return p;
}

std::vector<std::string> CheckVolume(const std::vector<uint8_t>& volume, const CodeTable& codes) {
  std::vector<std::string> p;
  Reader r{volume};
  if (volume.size() < DescriptorSize) return {"the volume is shorter than its descriptor"};
  unsigned blocks = r.Byte(DescBlockCount);
  if (blocks < 1 || blocks > MaxTextBlocks) return {"BlockCount " + std::to_string(blocks) + " is not 1..7"};
  if (volume.size() != DescriptorSize + (size_t)blocks * TextBlockSize)
    return {"the volume is not its descriptor and " + std::to_string(blocks) + " full text blocks"};
  unsigned lines = r.Word(DescLineCount), picture = r.Byte(DescMenuPictureLines);
  unsigned total = lines + picture;
  if (lines < 1) p.push_back("LineCount is 0");
  if ((r.Byte(DescHasMenuPicture) != 0) != (picture > 0)) p.push_back("HasMenuPicture does not match MenuPictureLines");
  if (picture > 50) p.push_back("the menu picture has more than 50 lines");
  if (total > MaxStoredLines) return {"more than 16,800 stored lines"};
  unsigned previous = 0;
  for (unsigned k = 1; k <= MaxTextBlocks; k++) {
    unsigned last = r.Word(BlockLastLineAt((uint16_t)k));
    if (k > blocks) {
      if (last != 0) p.push_back("BlockLastLine[" + std::to_string(k) + "] of a block the volume does not have is not 0");
      continue;
    }
    if (k < blocks && last <= previous) p.push_back("BlockLastLine does not ascend at block " + std::to_string(k));
    if (k == blocks && last != total) p.push_back("the last block's BlockLastLine is not the last stored line");
    previous = last;
  }
  if (!p.empty()) return p;

  unsigned starts = r.Byte(DescSectionStartCount), titles = r.Byte(DescSectionTitleCount);
  if (starts > MaxSectionStarts) p.push_back("more than 140 section starts");
  if (titles > MaxSectionTitles) p.push_back("more than 56 section titles");
  if (titles > starts) p.push_back("more section titles than section starts");
  unsigned prev = 0;
  for (unsigned k = 1; k <= starts && k <= MaxSectionStarts; k++) {
    unsigned s = r.Word(SectionStartAt((uint16_t)k));
    if (s <= prev || s > lines) p.push_back("SectionStart[" + std::to_string(k) + "] out of order or beyond the text");
    prev = s;
  }
  for (unsigned i = 1; i <= titles && i <= MaxSectionTitles; i++)
    if (r.Byte(SectionTitleAt((uint16_t)i)) > SectionTitleLength) p.push_back("a section title is too long");
  if (r.Byte(DescManuscriptTitle) > ManuscriptTitleLength) p.push_back("the title is too long");
  if (r.Byte(DescMenuHeaderCount) > MaxMenuHeaders) p.push_back("more than 3 menu headers");
  for (unsigned k = 1; k <= r.Byte(DescMenuHeaderCount) && k <= MaxMenuHeaders; k++)
    if (r.Byte(MenuHeaderAt((uint16_t)k)) > MenuHeaderLength) p.push_back("a menu header is too long");
  if (r.Byte(DescInfoLineCount) > MaxInfoLines) p.push_back("more than 10 info lines");
  for (unsigned k = 1; k <= r.Byte(DescInfoLineCount) && k <= MaxInfoLines; k++)
    if (r.Byte(InfoLineAt((uint16_t)k)) > InfoLineLength) p.push_back("an info line is too long");
  if (r.Byte(DescSchemeNumber) > 18) p.push_back("SchemeNumber above 18");
  if (r.Byte(DescLeftMargin) > 80) p.push_back("LeftMargin above 80");

  Volume v = ReadVolume(r, codes);
  uint8_t pageBreak = r.Byte(DescPageBreakChar);
  bool compressed = r.Byte(DescCompressed) != 0;
  for (unsigned l = 1; l <= v.lines.size(); l++) {
    const Stored& s = v.lines[l - 1];
    std::string at = "line " + std::to_string(l) + ": ";
    if (!s.terminated) p.push_back(at + "no CR before the end of its block");
    if (l == 1 || BlockOf(r, blocks, l - 1) != s.block) {
      if (s.offset != 0) p.push_back(at + "the first line of a block is not at offset 0");
    } else {
      const Stored& before = v.lines[l - 2];
      if (s.offset <= before.offset + before.bytes.size())
        p.push_back(at + "its offset does not lie after the line before it");
    }
    for (const std::string& rp : s.runProblems) p.push_back(at + rp);
    if (s.kind == StoredKind::AttrRun || s.kind == StoredKind::PlainRun) continue;
    size_t body = s.kind == StoredKind::Raw ? 1 : 0;
    if (s.kind == StoredKind::Raw && s.bytes.size() > 1 && ((uint8_t)s.bytes[1] == AttrRunMark || s.bytes[1] == 0))
      p.push_back(at + "a raw line whose first character would be drawn as a run line");
    std::string stored = s.bytes.substr(body);
    if (IsScreenOnlyText(s.text.data(), s.text.size())) {
      if (!IsScreenOnlyText(stored.data(), stored.size())) p.push_back(at + "its \"-C-\" mark is not plain bytes");
    } else if (IsLinkText(s.text.data(), s.text.size())) {
      if (!IsLinkText(stored.data(), stored.size())) p.push_back(at + "its \"[X\" is not plain bytes");
      std::string whole;
      for (char c : s.text) {
        if ((uint8_t)c == TabByte) whole.append(TabWidth, ' ');
        else whole += c;
      }
      LinkParts parts = ParseLinkParts(FetchedText(s.text));
      size_t firstStored = stored.find(']');
      if (parts.colon == std::string::npos || parts.close == std::string::npos || firstStored == std::string::npos) {
        p.push_back(at + "a program link without its \":\" or closing \"]\"");
      } else {
        // The part the screen hides must be the link up to its closing "]".
        std::string hidden;
        for (size_t i = 0; i <= firstStored; i++) {
          uint8_t c = (uint8_t)stored[i];
          if (c == TabByte) hidden.append(TabWidth, ' ');
          else if (s.kind == StoredKind::Text && compressed && IsCodeByte(c)) hidden += codes[c - FirstCode];
          else hidden += (char)c;
        }
        if (hidden != whole.substr(0, parts.close + 1))
          p.push_back(at + "the screen would hide other text than the program link");
      }
    }
    if (s.kind == StoredKind::Text && compressed)
      for (size_t i = 0; i < stored.size(); i++)
        if (IsCodeByte((uint8_t)stored[i]))
          for (char c : codes[(uint8_t)stored[i] - FirstCode])
            if ((uint8_t)c == pageBreak || (uint8_t)c < 0x20 || (uint8_t)c > 0x7E)
              p.push_back(at + "a code whose text holds a byte that sending or printing interprets");
  }
  return p;
}

}  // namespace volc
