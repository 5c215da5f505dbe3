// The volume compiler: manuscript sources (docs/manuscript-format.md) in,
// volumes (descriptor and text blocks, byte for byte as the viewer reads
// them) and the build's shared code table out; and the way back, a volume
// printed as a source or as a listing of its stored lines.
#pragma once

#include <stdint.h>

#include <array>
#include <string>

#include "charset/Cp437.h"
#include <vector>

namespace volc {

// One message about a source: "file:line: message", or "file:line: warning:
// message" for a warning.
struct Diagnostic {
  std::string file;
  int line;  // 1-based source line; 0 for the file as a whole
  std::string message;
  bool warning = false;  // the volume is written all the same
};
using Diagnostics = std::vector<Diagnostic>;
std::string FormatDiagnostic(const Diagnostic& d);


struct Cell {
  uint8_t attr;
  uint8_t ch;
  bool operator==(const Cell&) const = default;
};

enum class LineKind { Text, AttrRun, PlainRun };

// One manuscript line as the source gives it.
struct Line {
  int sourceLine = 0;
  LineKind kind = LineKind::Text;
  std::string text;         // a text line's bytes: characters, control bytes, tabs
  std::vector<Cell> cells;  // a run line's columns, one cell each
};

// A parsed source: the descriptor's settings and the lines.
struct Manuscript {
  std::string file;
  std::string title;
  uint8_t scheme = 0;
  std::array<uint8_t, 5> customScheme = {0x80, 0x07, 0x0C, 0x0A, 0x0E};
  uint8_t leftMargin = 0;
  uint8_t menuStyle = 1;
  uint8_t menuWindowAttr = 0x1F;
  uint8_t menuSelectAttr = 0x30;
  std::vector<std::string> menuHeaders;
  std::vector<std::string> infoLines;
  uint8_t pageBreakChar = '~';
  bool compressed = true;
  std::vector<Line> lines;  // the manuscript proper
  bool hasPicture = false;
  std::vector<Line> picture;
  std::vector<uint16_t> sectionStarts;  // line numbers from 1, ascending
  std::vector<std::string> sectionTitles;
};

// Reads a source. On errors adds them to Diags and returns false.
bool ParseSource(const std::string& file, const std::string& source, Manuscript& out, Diagnostics& diags);

// The code table: the text of each code 7Fh + i.
using CodeTable = std::array<std::string, 128>;

// The table that saves the most bytes over the compressed volumes given.
CodeTable ChooseCodeTable(const std::vector<const Manuscript*>& volumes);
// The baseline: greedy picks by the count of each string in the text not
// yet covered by codes, recounted after every pick.
CodeTable ChooseCodeTableGreedy(const std::vector<const Manuscript*>& volumes);

// A text line of a volume as stored: a text line with codes, a raw line, or
// the line as it stands in an uncompressed volume.
std::string StoreTextLine(const Manuscript& m, const std::string& text, const CodeTable& codes);
// A run line as stored: its marker, its runs and the escapes.
std::string StoreRunLine(const std::vector<Cell>& cells, bool attrRun);

// The volume of a parsed source: the descriptor and its full text blocks.
// On a limit that the stored text breaks (blocks, line size) adds the
// errors and returns false.
bool BuildVolume(const Manuscript& m, const CodeTable& codes, std::vector<uint8_t>& volume, Diagnostics& diags);

// The code table as the 896 bytes the program holds, and back.
std::vector<uint8_t> CodeTableBytes(const CodeTable& codes);
bool CodeTableFromBytes(const std::vector<uint8_t>& bytes, CodeTable& codes);
// Generated C++: the code table, and a volume's block count.
std::string CodeTableSource(const CodeTable& codes);
std::string VolumeSource(const std::string& volumeName, uint8_t blockCount);

// One build: every source compiled with the one code table chosen for all.
struct SourceFile {
  std::string file;
  std::string text;
};
struct Build {
  std::vector<Manuscript> manuscripts;
  std::vector<std::vector<uint8_t>> volumes;
  CodeTable codes;
};
// Fixed, when given, is the table to use instead of choosing one.
bool CompileSources(const std::vector<SourceFile>& sources, Build& out, Diagnostics& diags,
                    const CodeTable* fixed = nullptr);

// A volume printed back: as a source that compiles to the same volume, and
// as a listing of every stored line with its number, block, offset and kind.
std::string DumpSource(const std::vector<uint8_t>& volume, const CodeTable& codes);
std::string DumpListing(const std::vector<uint8_t>& volume, const CodeTable& codes);

// Every invariant of the volume format that Volume breaks; empty when it
// is sound. Codes is the table it was compiled with.
std::vector<std::string> CheckVolume(const std::vector<uint8_t>& volume, const CodeTable& codes);
std::vector<std::string> CheckCodeTable(const CodeTable& codes, const std::vector<uint8_t>& pageBreakChars);

// The parts of a program link's text (the line as fetched), as the viewer
// parses it: the position of the ":" that ends the options (0-based, or
// npos), and of the "]" that closes the command (or npos).
struct LinkParts {
  size_t colon;
  size_t close;
};
LinkParts ParseLinkParts(const std::string& text);

// A text line's text with tabs as eight blanks, cut to 255 characters, as
// the viewer fetches it with its control bytes.
std::string FetchedText(const std::string& text);

}  // namespace volc
