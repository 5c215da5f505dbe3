// The benchmarks' generated English-like text (see EnglishCorpus.h).
#include "bench/EnglishCorpus.h"

#include <cstdint>
#include <vector>

namespace {

// Words by part of speech, most frequent first within each list.
const char* const Determiners[] = {"the", "a", "this", "that", "each", "every", "some", "no", "any", "its", "their",
                                   "our", "your", "his", "her", "another", "which", "one", "two", "all"};
const char* const Nouns[] = {
    "time", "program", "text", "line", "page", "screen", "user", "file", "way", "day", "part", "number", "key",
    "word", "section", "system", "memory", "disk", "menu", "window", "table", "value", "printer", "world", "year",
    "place", "hand", "case", "point", "group", "problem", "fact", "work", "end", "name", "question", "result",
    "change", "reader", "book", "story", "letter", "order", "idea", "example", "house", "room", "water", "light",
    "door", "road", "history", "city", "country", "friend", "family", "morning", "evening", "language", "machine",
    "colour", "picture", "character", "chapter", "manual", "command", "option", "drive", "directory", "search",
    "block", "mark", "title", "length", "side", "list", "note", "message", "answer", "moment", "reason", "power",
    "form", "level", "area", "interest", "body", "face", "voice", "sound", "garden", "tree", "river", "field"};
const char* const Verbs[] = {
    "is", "was", "has", "shows", "makes", "takes", "gives", "finds", "keeps", "moves", "reads", "writes", "holds",
    "turns", "brings", "follows", "needs", "opens", "closes", "starts", "ends", "runs", "prints", "sends", "marks",
    "changes", "begins", "leaves", "stands", "carries", "looks at", "comes to", "goes through", "points to",
    "belongs to", "depends on", "waits for", "asks for", "stays in", "passes over"};
const char* const Adjectives[] = {
    "new", "good", "first", "last", "long", "great", "little", "old", "small", "large", "next", "early", "young",
    "important", "few", "public", "bad", "same", "able", "whole", "clear", "simple", "short", "free", "full",
    "special", "easy", "strong", "certain", "real", "best", "better", "main", "single", "common", "present",
    "different", "possible", "blue", "bright", "quiet", "careful", "empty", "open", "plain", "entire"};
const char* const Prepositions[] = {"of", "in", "to", "for", "with", "on", "at", "from", "by", "about", "into",
                                    "over", "after", "under", "between", "through", "during", "without", "before"};
const char* const Adverbs[] = {"also", "then", "only", "now", "often", "never", "always", "again", "still", "soon",
                               "just", "even", "once", "almost", "already", "quickly", "slowly", "perhaps"};
const char* const Connectives[] = {"and", "but", "so", "when", "because", "while", "although", "if", "until",
                                   "as", "since", "or"};

struct Random {
  uint64_t state;
  unsigned Next(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (unsigned)((state >> 33) % n);
  }
  // An index into N words, the first ones far more often (about 1/rank).
  unsigned Zipf(unsigned n) {
    unsigned r = Next(1000000);
    double h = 0, total = 0;
    for (unsigned i = 1; i <= n; i++) total += 1.0 / i;
    double target = r / 1000000.0 * total;
    for (unsigned i = 1; i <= n; i++) {
      h += 1.0 / i;
      if (h >= target) return i - 1;
    }
    return n - 1;
  }
};

template <size_t N>
const char* Pick(Random& rnd, const char* const (&words)[N]) {
  return words[rnd.Zipf((unsigned)N)];
}

// The long tail of a real text's words: one of 4,000 words made of
// English-like syllables, the first ones far more often.
const char* const Syllables[] = {"con", "ter", "ment", "ing", "pro", "vi", "sion", "al", "re", "de", "com", "pa",
                                 "tion", "ex", "per", "ca", "mo", "dis", "na", "ble", "ven", "tu", "ly", "or",
                                 "ri", "si", "an", "gen", "ous", "ver", "in", "sta", "ful", "cor", "mi", "te",
                                 "lo", "ment", "ary", "ic"};

std::string TailWord(Random& rnd) {
  unsigned rank = rnd.Zipf(4000);
  uint64_t h = rank * 0x9E3779B97F4A7C15ull + 7;
  std::string w;
  for (unsigned k = 0, n = 2 + (unsigned)(h >> 60) % 2; k < n; k++, h = h * 6364136223846793005ull + 1)
    w += Syllables[(h >> 40) % 40];
  return w;
}

std::string Noun(Random& rnd) {
  std::string n = rnd.Next(5) == 0 ? TailWord(rnd) : std::string(Pick(rnd, Nouns));
  if (rnd.Next(3) == 0) n += n.back() == 's' || n.back() == 'h' ? "es" : "s";
  return n;
}

std::string NounPhrase(Random& rnd) {
  std::string s = Pick(rnd, Determiners);
  if (rnd.Next(3) == 0) s += std::string(" ") + Pick(rnd, Adjectives);
  s += " " + Noun(rnd);
  if (rnd.Next(4) == 0) s += std::string(" ") + Pick(rnd, Prepositions) + " " + Pick(rnd, Determiners) + " " + Noun(rnd);
  return s;
}

std::string Clause(Random& rnd) {
  std::string s = NounPhrase(rnd);
  if (rnd.Next(4) == 0) s += std::string(" ") + Pick(rnd, Adverbs);
  s += std::string(" ") + Pick(rnd, Verbs) + " " + NounPhrase(rnd);
  if (rnd.Next(3) == 0) s += std::string(" ") + Pick(rnd, Prepositions) + " " + NounPhrase(rnd);
  return s;
}

std::string Sentence(Random& rnd) {
  std::string s = Clause(rnd);
  if (rnd.Next(3) == 0) s += std::string(rnd.Next(2) ? ", " : " ") + Pick(rnd, Connectives) + " " + Clause(rnd);
  if (rnd.Next(12) == 0) s += " " + std::to_string(rnd.Next(2000)) + " times";
  s[0] = (char)(s[0] - 'a' + 'A');
  s += rnd.Next(10) == 0 ? "?" : ".";
  return s;
}

}  // namespace

std::string EnglishCorpus(size_t bytes, unsigned seed) {
  Random rnd{seed * 0x9E3779B97F4A7C15ull + 1};
  std::string out;
  int paragraphs = 0;
  while (out.size() < bytes) {
    if (paragraphs % 40 == 0) {
      std::string heading = NounPhrase(rnd);
      heading[0] = (char)(heading[0] - 'a' + 'A');
      // The menu has room for 56 titles; later headings are only bold lines.
      if (paragraphs / 40 < 56) out += "@section " + heading.substr(0, 40) + "\n";
      out += "{b}" + heading + "{/b}\n\n";
    }
    std::string line;
    int sentences = 2 + (int)rnd.Next(6);
    for (int k = 0; k < sentences; k++) {
      std::string s = Sentence(rnd);
      size_t i = 0;
      while (i < s.size()) {
        size_t j = s.find(' ', i);
        std::string word = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
        i = j == std::string::npos ? s.size() : j + 1;
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
          out += line + "\n";
          line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
      }
    }
    out += line + "\n\n";
    paragraphs++;
  }
  return out;
}
