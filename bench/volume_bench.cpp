// The compression of the text blocks: for the shipped volumes (compiled
// together, as the build does) and for a large generated English-like text,
// the stored bytes of the lines against the raw text and against gzip -9 of
// the same text, with the chosen code table and with the greedy baseline.
//
//   volume_bench VOLUMES-DIR [SOURCE...]
//
// Each SOURCE is a real text in the manuscript format (as
// bench/info-manuscript.sh or bench/austen-manuscript.py writes one),
// reported as a volume of its own.
//
// Figures of 31 Dec 2026 (stored bytes of the lines and CRs; x gzip -9 of
// the raw text; the greedy baseline; time to choose the table):
//   shipped volumes together           9,499   1.621 x  (greedy 1.781 x)   0.2 s
//   GnuPG manual (Debian gnupg)      298,226   1.833 x  (greedy 1.996 x)   5.6 s
//   Pride and Prejudice (Debian
//     r-cran-janeaustenr)            359,469   1.446 x  (greedy 1.623 x)   9.1 s
//   generated text, 1 MB             406,970   1.340 x  (greedy 1.668 x)  23.1 s
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/EnglishCorpus.h"
#include "tools/volc/volc.h"

namespace {

// The text as the source gives it: each line's characters and a line end.
std::string RawText(const std::vector<const volc::Manuscript*>& volumes) {
  std::string raw;
  for (const volc::Manuscript* m : volumes) {
    for (const std::vector<volc::Line>* lines : {&m->lines, &m->picture}) {
      for (const volc::Line& l : *lines) {
        if (l.kind == volc::LineKind::Text) raw += l.text;
        else
          for (const volc::Cell& c : l.cells) raw += (char)c.ch;
        raw += '\n';
      }
    }
  }
  return raw;
}

// Bytes of all stored lines, CR included: what the text blocks hold.
size_t BlockBytes(const std::vector<const volc::Manuscript*>& volumes, const volc::CodeTable& codes) {
  size_t n = 0;
  for (const volc::Manuscript* m : volumes) {
    for (const std::vector<volc::Line>* lines : {&m->lines, &m->picture}) {
      for (const volc::Line& l : *lines) {
        std::string s = l.kind == volc::LineKind::Text ? volc::StoreTextLine(*m, l.text, codes)
                                                       : volc::StoreRunLine(l.cells, l.kind == volc::LineKind::AttrRun);
        n += s.size() + 1;
      }
    }
  }
  return n;
}

size_t GzipBytes(const std::string& text) {
  const char* path = "volume_bench.tmp";
  std::ofstream(path, std::ios::binary) << text;
  FILE* p = popen("gzip -9 -c volume_bench.tmp | wc -c", "r");
  size_t n = 0;
  if (p && fscanf(p, "%zu", &n) != 1) n = 0;
  if (p) pclose(p);
  std::remove(path);
  return n;
}

void Report(const char* name, const std::vector<const volc::Manuscript*>& volumes) {
  std::string raw = RawText(volumes);
  auto t0 = std::chrono::steady_clock::now();
  volc::CodeTable chosen = volc::ChooseCodeTable(volumes);
  auto t1 = std::chrono::steady_clock::now();
  volc::CodeTable greedy = volc::ChooseCodeTableGreedy(volumes);
  auto t2 = std::chrono::steady_clock::now();
  size_t blocks = BlockBytes(volumes, chosen), baseline = BlockBytes(volumes, greedy);
  size_t gzip = GzipBytes(raw);
  auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  std::printf("%s\n", name);
  std::printf("  raw text            %9zu bytes\n", raw.size());
  std::printf("  gzip -9             %9zu bytes  %5.3f of raw\n", gzip, (double)gzip / raw.size());
  std::printf("  text blocks         %9zu bytes  %5.3f of raw  %5.3f x gzip  (table chosen in %.1f s)\n", blocks,
              (double)blocks / raw.size(), (double)blocks / gzip, secs(t0, t1));
  std::printf("  greedy baseline     %9zu bytes  %5.3f of raw  %5.3f x gzip  (table chosen in %.1f s)\n", baseline,
              (double)baseline / raw.size(), (double)baseline / gzip, secs(t1, t2));
}

bool Parse(const std::string& file, const std::string& text, volc::Manuscript& m) {
  volc::Diagnostics diags;
  bool ok = volc::ParseSource(file, text, m, diags);
  for (const volc::Diagnostic& d : diags) std::fprintf(stderr, "%s\n", volc::FormatDiagnostic(d).c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: volume_bench VOLUMES-DIR [SOURCE...]\n");
    return 2;
  }
  std::vector<volc::Manuscript> shipped(2);
  for (int i = 0; i < 2; i++) {
    std::string file = std::string(argv[1]) + "/vexlo" + std::to_string(i + 1) + ".txt";
    std::ifstream f(file, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    if (!f || !Parse(file, s.str(), shipped[i])) return 1;
  }
  Report("shipped volumes (vexlo1 and vexlo2 together)", {&shipped[0], &shipped[1]});
  Report("shipped volume vexlo1 alone", {&shipped[0]});
  Report("shipped volume vexlo2 alone", {&shipped[1]});
  for (int i = 2; i < argc; i++) {
    volc::Manuscript real;
    std::ifstream f(argv[i], std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    if (!f || !Parse(argv[i], s.str(), real)) return 1;
    Report(argv[i], {&real});
  }
  // A megabyte, as two volumes of a build, since a volume holds 16,800 lines.
  std::vector<volc::Manuscript> corpus(2);
  for (unsigned i = 0; i < 2; i++)
    if (!Parse("generated", EnglishCorpus(500000, i + 1), corpus[i])) return 1;
  Report("generated English-like text, 1 MB in two volumes", {&corpus[0], &corpus[1]});
  return 0;
}
