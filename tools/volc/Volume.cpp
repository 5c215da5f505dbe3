// The volume's bytes: the descriptor, the run encoding and the packing of
// the stored lines into text blocks; the code table as the program holds
// it; and a build of several sources with one table.
#include <cstdio>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"

namespace volc {

namespace {

void PutWord(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = (uint8_t)w;
  v[at + 1] = (uint8_t)(w >> 8);
}

void PutString(std::vector<uint8_t>& v, size_t at, const std::string& s) {
  v[at] = (uint8_t)s.size();
  for (size_t i = 0; i < s.size(); i++) v[at + 1 + i] = (uint8_t)s[i];
}

// A run field's bytes. A 0Dh is always the escape "3"; a 00h is one raw
// byte unless the byte after it (Next) is 00h too, which would make the
// pair an escape.
std::string Field(uint8_t v, uint8_t next) {
  if (v == LineEnd) return std::string("\0\0" "3", 3);
  if (v == 0 && next == 0) return std::string("\0\0" "0", 3);
  return std::string(1, (char)v);
}

}  // namespace

std::string StoreRunLine(const std::vector<Cell>& cells, bool attrRun) {
  std::vector<uint8_t> fields;
  for (size_t i = 0; i < cells.size();) {
    size_t n = 1;
    while (i + n < cells.size() && n < 255 && cells[i + n].ch == cells[i].ch &&
           (!attrRun || cells[i + n].attr == cells[i].attr))
      n++;
    if (attrRun) fields.push_back(cells[i].attr);
    fields.push_back(cells[i].ch);
    fields.push_back((uint8_t)n);
    i += n;
  }
  // From the end, so that each field knows the byte that follows it.
  std::vector<std::string> parts(fields.size());
  uint8_t next = LineEnd;
  for (size_t k = fields.size(); k > 0; k--) {
    parts[k - 1] = Field(fields[k - 1], next);
    next = (uint8_t)parts[k - 1][0];
  }
  std::string line(1, (char)(attrRun ? AttrRunMark : PlainRunMark));
  for (const std::string& p : parts) line += p;
  return line;
}

bool BuildVolume(const Manuscript& m, const CodeTable& codes, std::vector<uint8_t>& volume, Diagnostics& diags) {
  std::vector<uint8_t> d(DescriptorSize, 0);
  d[DescLeftMargin] = m.leftMargin;
  d[DescSchemeNumber] = m.scheme;
  for (int i = 0; i < 5; i++) d[DescCustomScheme + i] = m.customScheme[i];
  d[DescMenuWindowAttr] = m.menuWindowAttr;
  d[DescMenuSelectAttr] = m.menuSelectAttr;
  PutString(d, DescManuscriptTitle, m.title);
  d[DescMenuHeaderCount] = (uint8_t)m.menuHeaders.size();
  for (size_t k = 0; k < m.menuHeaders.size(); k++) PutString(d, MenuHeaderAt((uint16_t)(k + 1)), m.menuHeaders[k]);
  d[DescMenuStyle] = m.menuStyle;
  d[DescSectionTitleCount] = (uint8_t)m.sectionTitles.size();
  for (size_t i = 0; i < m.sectionTitles.size(); i++)
    PutString(d, SectionTitleAt((uint16_t)(i + 1)), m.sectionTitles[i]);
  PutWord(d, DescLineCount, (uint16_t)m.lines.size());
  d[DescSectionStartCount] = (uint8_t)m.sectionStarts.size();
  for (size_t k = 0; k < m.sectionStarts.size(); k++) PutWord(d, SectionStartAt((uint16_t)(k + 1)), m.sectionStarts[k]);
  d[DescCompressed] = m.compressed ? 1 : 0;
  d[DescInfoLineCount] = (uint8_t)m.infoLines.size();
  for (size_t k = 0; k < m.infoLines.size(); k++) PutString(d, InfoLineAt((uint16_t)(k + 1)), m.infoLines[k]);
  d[DescPageBreakChar] = m.pageBreakChar;
  d[DescHasMenuPicture] = m.hasPicture ? 1 : 0;
  d[DescMenuPictureLines] = (uint8_t)m.picture.size();

  // The stored lines, manuscript then picture, packed block by block.
  std::vector<std::vector<uint8_t>> blocks(1);
  bool ok = true, reportedFull = false;
  size_t used = 0;
  uint16_t number = 0;
  auto store = [&](const Line& l) {
    number++;
    std::string bytes = l.kind == LineKind::Text ? StoreTextLine(m, l.text, codes)
                                                 : StoreRunLine(l.cells, l.kind == LineKind::AttrRun);
    bytes += (char)LineEnd;
    if (bytes.size() > TextBlockSize) {
      diags.push_back({m.file, l.sourceLine,
                       "this line takes " + std::to_string(bytes.size()) + " bytes stored; a text block holds 64,512"});
      ok = false;
      return;
    }
    if (used + bytes.size() > TextBlockSize) {
      if (blocks.size() == MaxTextBlocks) {
        if (!reportedFull)
          diags.push_back({m.file, l.sourceLine,
                           "the text does not fit into 7 text blocks of 64,512 bytes: this line would begin an 8th"});
        reportedFull = true;
        ok = false;
        return;
      }
      PutWord(d, BlockLastLineAt((uint16_t)blocks.size()), (uint16_t)(number - 1));
      blocks.emplace_back();
      used = 0;
    }
    PutWord(d, LineOffsetAt(number), (uint16_t)used);
    blocks.back().insert(blocks.back().end(), bytes.begin(), bytes.end());
    used += bytes.size();
  };
  for (const Line& l : m.lines) store(l);
  for (const Line& l : m.picture) store(l);
  if (!ok) return false;
  PutWord(d, BlockLastLineAt((uint16_t)blocks.size()), number);
  d[DescBlockCount] = (uint8_t)blocks.size();

  volume = d;
  for (auto& b : blocks) {
    b.resize(TextBlockSize, 0);
    volume.insert(volume.end(), b.begin(), b.end());
  }
  return true;
}

std::vector<uint8_t> CodeTableBytes(const CodeTable& codes) {
  std::vector<uint8_t> v(CodeCount * (CodeLength + 1), 0);
  for (size_t i = 0; i < CodeCount; i++) PutString(v, i * (CodeLength + 1), codes[i].substr(0, CodeLength));
  return v;
}

bool CodeTableFromBytes(const std::vector<uint8_t>& bytes, CodeTable& codes) {
  if (bytes.size() != CodeCount * (CodeLength + 1)) return false;
  for (size_t i = 0; i < CodeCount; i++) {
    const uint8_t* e = &bytes[i * (CodeLength + 1)];
    if (e[0] > CodeLength) return false;
    codes[i].assign((const char*)e + 1, e[0]);
  }
  return true;
}

std::string CodeTableSource(const CodeTable& codes) {
  std::string s =
      "// Generated by volc: the code table shared by the volumes of this build.\n"
      "#include \"viewer/Manuscript.h\"\n\n"
      "uint8_t CodeTable[CodeCount][CodeLength + 1] = {\n";
  for (size_t i = 0; i < CodeCount; i++) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "    {%u", (unsigned)codes[i].size());
    s += buf;
    for (char c : codes[i]) {
      std::snprintf(buf, sizeof buf, ", 0x%02X", (unsigned)(uint8_t)c);
      s += buf;
    }
    std::string shown;
    for (char c : codes[i]) shown += c == '\\' ? '/' : c;  // no line splice in the comment
    std::snprintf(buf, sizeof buf, "},  // %02X ", (unsigned)(FirstCode + i));
    s += buf;
    s += "\"" + shown + "\"\n";
  }
  s += "};\n";
  return s;
}

std::string VolumeSource(const std::string& volumeName, uint8_t blockCount) {
  return "// Generated by volc: the block count of volume " + volumeName +
         ", which fixes the block selection of the deliverable that carries it.\n"
         "#include \"viewer/Manuscript.h\"\n\n"
         "uint8_t VolumeBlockCount = " +
         std::to_string(blockCount) + ";\n";
}

bool CompileSources(const std::vector<SourceFile>& sources, Build& out, Diagnostics& diags, const CodeTable* fixed) {
  out = Build();
  bool ok = true;
  out.manuscripts.resize(sources.size());
  for (size_t i = 0; i < sources.size(); i++)
    if (!ParseSource(sources[i].file, sources[i].text, out.manuscripts[i], diags)) ok = false;
  if (!ok) return false;
  std::vector<const Manuscript*> all;
  for (const Manuscript& m : out.manuscripts) all.push_back(&m);
  out.codes = fixed ? *fixed : ChooseCodeTable(all);
  out.volumes.resize(sources.size());
  for (size_t i = 0; i < sources.size(); i++)
    if (!BuildVolume(out.manuscripts[i], out.codes, out.volumes[i], diags)) ok = false;
  if (!ok) return false;
  // What was built must be sound; anything else is a fault of this tool.
  std::vector<uint8_t> pageBreaks;
  for (const Manuscript& m : out.manuscripts) pageBreaks.push_back(m.pageBreakChar);
  for (const std::string& p : CheckCodeTable(out.codes, pageBreaks)) {
    diags.push_back({sources[0].file, 0, "internal error: " + p});
    ok = false;
  }
  for (size_t i = 0; i < sources.size(); i++) {
    for (const std::string& p : CheckVolume(out.volumes[i], out.codes)) {
      diags.push_back({sources[i].file, 0, "internal error: " + p});
      ok = false;
    }
  }
  return ok;
}

}  // namespace volc
