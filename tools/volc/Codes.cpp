// The code table and the compression of text lines. A code stands for one
// to six characters; a line is coded by the parse that stores it in the
// fewest bytes. The table is chosen over the text lines of all volumes of a
// build together.
#include <algorithm>
#include <queue>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"

namespace volc {

namespace {

const int Infinity = 1 << 30;

// Characters that a code's text may hold: the printable ASCII characters,
// less the page-break character of every volume of the build. The screen
// draws a code's text as it stands, while sending and printing interpret
// style bytes, tabs, form feeds and the page-break character, so no code
// holds one.
struct Codable {
  bool ok[256] = {};
  explicit Codable(const std::vector<uint8_t>& pageBreaks) {
    for (int b = 0x20; b <= 0x7E; b++) ok[b] = true;
    for (uint8_t p : pageBreaks) ok[p] = false;
  }
};

// A text line that can take codes: one of a compressed volume that needs
// no raw storage (no byte 7Fh..FEh, no 01h first).
bool TakesCodes(const std::string& text) {
  if (!text.empty() && (uint8_t)text[0] == RawLineMark) return false;
  for (char c : text)
    if (IsCodeByte((uint8_t)c)) return false;
  return true;
}

// Positions of a line that must stay plain bytes, because the viewer looks
// for them in the stored line: the "-C-" mark, and a program link's "[X"
// and the "]" that closes its command.
std::vector<bool> PlainPositions(const std::string& text) {
  std::vector<bool> plain(text.size(), false);
  if (IsScreenOnlyText(text.data(), text.size())) {
    plain[0] = plain[1] = plain[2] = true;
  } else if (IsLinkText(text.data(), text.size())) {
    plain[0] = plain[1] = true;
    size_t close = text.find(']');
    if (close != std::string::npos) plain[close] = true;
  }
  return plain;
}

// A trie of code texts over the printable characters.
struct Trie {
  std::vector<std::array<int16_t, 95>> next;
  std::vector<int16_t> code;

  void Clear() {
    next.assign(1, {});
    next[0].fill(-1);
    code.assign(1, -1);
  }
  void Add(const std::string& s, int id) {
    int node = 0;
    for (char ch : s) {
      int c = (uint8_t)ch - 0x20;
      if (c < 0 || c >= 95) return;
      if (next[node][c] < 0) {
        next[node][c] = (int16_t)next.size();
        next.push_back({});
        next.back().fill(-1);
        code.push_back(-1);
      }
      node = next[node][c];
    }
    code[node] = (int16_t)id;
  }
};

// The fewest bytes that store S[0..N) with the codes of T: Dp[i] for each
// prefix S[0..i). With Back set, records for each end position the code
// used (or -1 for a plain byte) and its length.
int ParseCost(const char* s, size_t n, const Trie& t, std::vector<int>& dp, std::vector<int>* back = nullptr,
              std::vector<int>* backLen = nullptr) {
  dp.assign(n + 1, Infinity);
  if (back) {
    back->assign(n + 1, -1);
    backLen->assign(n + 1, 1);
  }
  dp[0] = 0;
  for (size_t i = 0; i < n; i++) {
    int d = dp[i] + 1;
    if (d < dp[i + 1]) {
      dp[i + 1] = d;
      if (back) (*back)[i + 1] = -1, (*backLen)[i + 1] = 1;
    }
    int node = 0;
    for (size_t len = 1; len <= CodeLength && i + len <= n; len++) {
      int c = (uint8_t)s[i + len - 1] - 0x20;
      if (c < 0 || c >= 95) break;
      node = t.next[node][c];
      if (node < 0) break;
      int id = t.code[node];
      if (len >= 2 && id >= 0 && d < dp[i + len]) {
        dp[i + len] = d;
        if (back) (*back)[i + len] = id, (*backLen)[i + len] = (int)len;
      }
    }
  }
  return dp[n];
}

// The text that the tables are chosen over: the runs of codable characters
// of every text line that takes codes, split at the plain positions.
std::vector<std::string> Corpus(const std::vector<const Manuscript*>& volumes, const Codable& codable) {
  std::vector<std::string> segs;
  auto addLine = [&](const Line& l) {
    if (l.kind != LineKind::Text || !TakesCodes(l.text)) return;
    std::vector<bool> plain = PlainPositions(l.text);
    std::string seg;
    for (size_t i = 0; i <= l.text.size(); i++) {
      bool cut = i == l.text.size() || plain[i] || !codable.ok[(uint8_t)l.text[i]];
      if (!cut) {
        seg += l.text[i];
        continue;
      }
      if (seg.size() >= 2) segs.push_back(seg);
      seg.clear();
    }
  };
  for (const Manuscript* m : volumes) {
    if (!m->compressed) continue;
    for (const Line& l : m->lines) addLine(l);
    for (const Line& l : m->picture) addLine(l);
  }
  return segs;
}

uint64_t Key(const char* s, size_t len) {
  uint64_t k = len;
  for (size_t i = 0; i < len; i++) k |= (uint64_t)(uint8_t)s[i] << (3 + 8 * i);
  return k;
}

std::string KeyText(uint64_t k) {
  std::string s;
  size_t len = k & 7;
  for (size_t i = 0; i < len; i++) s += (char)((k >> (3 + 8 * i)) & 0xFF);
  return s;
}

// An open-addressing map from keys (never 0) to ids.
struct KeyMap {
  std::vector<uint64_t> keys;
  std::vector<int> ids;
  size_t mask = 0, used = 0;

  explicit KeyMap(size_t expected) {
    size_t cap = 1024;
    while (cap < expected * 2) cap *= 2;
    keys.assign(cap, 0);
    ids.assign(cap, -1);
    mask = cap - 1;
  }
  size_t Slot(uint64_t k) const {
    size_t h = (size_t)((k * 0x9E3779B97F4A7C15ull) >> 17) & mask;
    while (keys[h] != 0 && keys[h] != k) h = (h + 1) & mask;
    return h;
  }
  int Find(uint64_t k) const { return ids[Slot(k)]; }
  // The id of K, made NewId when K is new.
  int Insert(uint64_t k, int newId, bool& added) {
    if (used * 2 >= keys.size()) Grow();
    size_t h = Slot(k);
    added = keys[h] == 0;
    if (added) {
      keys[h] = k;
      ids[h] = newId;
      used++;
    }
    return ids[h];
  }
  void Grow() {
    std::vector<uint64_t> oldKeys = std::move(keys);
    std::vector<int> oldIds = std::move(ids);
    keys.assign(oldKeys.size() * 2, 0);
    ids.assign(oldKeys.size() * 2, -1);
    mask = keys.size() - 1;
    for (size_t i = 0; i < oldKeys.size(); i++) {
      if (oldKeys[i] == 0) continue;
      size_t h = Slot(oldKeys[i]);
      keys[h] = oldKeys[i];
      ids[h] = oldIds[i];
    }
  }
};

// The strings of 2..6 characters worth a code, with the segments that hold
// each. Candidates are ranked by what each would save as the only code.
struct Candidates {
  std::vector<std::string> text;
  std::vector<int> soloGain;
  std::vector<std::vector<int>> segsOf;
  KeyMap map{1};
};

const size_t MaxCandidates = 40000;

Candidates FindCandidates(const std::vector<std::string>& segs) {
  KeyMap all(1 << 16);
  std::vector<uint64_t> keyOf;
  std::vector<int> count, lastSeg, lastEnd;
  for (int s = 0; s < (int)segs.size(); s++) {
    const std::string& seg = segs[s];
    for (size_t i = 0; i + 2 <= seg.size(); i++) {
      for (size_t len = 2; len <= CodeLength && i + len <= seg.size(); len++) {
        uint64_t k = Key(seg.data() + i, len);
        bool added;
        int id = all.Insert(k, (int)keyOf.size(), added);
        if (added) {
          keyOf.push_back(k);
          count.push_back(0);
          lastSeg.push_back(-1);
          lastEnd.push_back(0);
        }
        // Occurrences that do not overlap, counted from the left.
        if (lastSeg[id] != s || lastEnd[id] <= (int)i) {
          count[id]++;
          lastSeg[id] = s;
          lastEnd[id] = (int)(i + len);
        }
      }
    }
  }
  std::vector<int> order;
  for (int id = 0; id < (int)keyOf.size(); id++)
    if (count[id] >= 2) order.push_back(id);
  auto gain = [&](int id) { return count[id] * (int)((keyOf[id] & 7) - 1); };
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    int ga = gain(a), gb = gain(b);
    return ga != gb ? ga > gb : keyOf[a] < keyOf[b];
  });
  if (order.size() > MaxCandidates) order.resize(MaxCandidates);

  Candidates c;
  c.map = KeyMap(order.size() + 1);
  for (int id : order) {
    bool added;
    c.map.Insert(keyOf[id], (int)c.text.size(), added);
    c.text.push_back(KeyText(keyOf[id]));
    c.soloGain.push_back(gain(id));
  }
  c.segsOf.resize(c.text.size());
  for (int s = 0; s < (int)segs.size(); s++) {
    const std::string& seg = segs[s];
    for (size_t i = 0; i + 2 <= seg.size(); i++) {
      for (size_t len = 2; len <= CodeLength && i + len <= seg.size(); len++) {
        int id = c.map.Find(Key(seg.data() + i, len));
        if (id >= 0 && (c.segsOf[id].empty() || c.segsOf[id].back() != s)) c.segsOf[id].push_back(s);
      }
    }
  }
  return c;
}

// The table's entries past the chosen ones: single characters and pairs,
// which save nothing, so that every code has a text.
void FillTable(std::vector<std::string>& chosen, const Codable& codable) {
  std::vector<std::string> spare;
  for (int a = 0x21; a <= 0x7E; a++)
    if (codable.ok[a]) spare.push_back(std::string(1, (char)a));
  for (int a = 0x21; a <= 0x7E && spare.size() < 128 * 2; a++)
    for (int b = 0x21; b <= 0x7E; b++)
      if (codable.ok[a] && codable.ok[b]) spare.push_back(std::string{(char)a, (char)b});
  for (const std::string& s : spare) {
    if (chosen.size() == 128) break;
    if (std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
  }
}

std::vector<uint8_t> PageBreaks(const std::vector<const Manuscript*>& volumes) {
  std::vector<uint8_t> p;
  for (const Manuscript* m : volumes) p.push_back(m->pageBreakChar);
  return p;
}

CodeTable ToTable(const std::vector<std::string>& chosen) {
  CodeTable t;
  for (size_t i = 0; i < 128; i++) t[i] = chosen[i];
  return t;
}

// The first occurrence of C (2..6 characters) in S at or after From, or
// npos; and the last one. Plain loops: the strings are short and frequent.
size_t Find(const std::string& s, const std::string& c, size_t from) {
  size_t n = s.size(), len = c.size();
  const char *p = s.data(), *q = c.data();
  for (size_t i = from; i + len <= n; i++) {
    if (p[i] != q[0] || p[i + 1] != q[1]) continue;
    size_t k = 2;
    while (k < len && p[i + k] == q[k]) k++;
    if (k == len) return i;
  }
  return std::string::npos;
}

size_t FindLast(const std::string& s, const std::string& c) {
  size_t n = s.size(), len = c.size();
  const char *p = s.data(), *q = c.data();
  for (size_t i = n - len + 1; i-- > 0;) {
    if (p[i] != q[0] || p[i + 1] != q[1]) continue;
    size_t k = 2;
    while (k < len && p[i + k] == q[k]) k++;
    if (k == len) return i;
  }
  return std::string::npos;
}

// The state of a selection: the chosen codes, the trie of them, and for
// every segment the fewest bytes that store each of its prefixes under them.
struct Selection {
  const std::vector<std::string>& segs;
  const Candidates& cand;
  std::vector<int> table;
  std::vector<bool> inTable;
  Trie trie;
  std::vector<std::vector<int>> prefixCost;  // segment s: prefixCost[s][i] for S[0..i)
  std::vector<int> work;

  Selection(const std::vector<std::string>& s, const Candidates& c) : segs(s), cand(c) {
    inTable.assign(c.text.size(), false);
    prefixCost.resize(s.size());
    for (size_t i = 0; i < s.size(); i++) {
      prefixCost[i].resize(s[i].size() + 1);
      for (size_t k = 0; k <= s[i].size(); k++) prefixCost[i][k] = (int)k;
    }
    Rebuild();
  }
  void Rebuild() {
    trie.Clear();
    for (int id : table) trie.Add(cand.text[id], id);
  }

  // Brings segment S's prefix costs up to date after a change of the table
  // that concerns the string Anchor alone (a code added or taken out), or
  // with Anchor as an extra code when Extra is set; returns the change of
  // the segment's cost, and keeps the new costs when Commit is set. Costs
  // before Anchor's first occurrence cannot change, and once past its last
  // occurrence they differ from the old ones by a constant as soon as they
  // do so over six positions (the longest code): only the stretch between
  // is parsed.
  int Refresh(int s, const std::string& anchor, bool extra, bool commit) {
    const std::string& seg = segs[s];
    if (seg.size() < anchor.size()) return 0;
    size_t first = Find(seg, anchor, 0);
    if (first == std::string::npos) return 0;
    size_t last = FindLast(seg, anchor), n = seg.size(), len = anchor.size();
    std::vector<int>& base = prefixCost[s];
    size_t start = first >= CodeLength - 1 ? first - (CodeLength - 1) : 0;
    if (work.size() < n + 1) work.resize(n + 1);
    for (size_t j = start; j <= first; j++) work[j] = base[j];
    size_t ready = first;  // work[0..ready] hold values
    auto relax = [&](size_t j, int v) {
      while (ready < j) work[++ready] = Infinity;
      if (v < work[j]) work[j] = v;
    };
    size_t next = extra ? first : std::string::npos;
    int same = 0, delta = 0;
    for (size_t i = start; i < n; i++) {
      if (i > first) {
        int d = work[i] - base[i];
        same = d == delta ? same + 1 : 1;
        delta = d;
        if (same >= (int)CodeLength && i >= last + CodeLength) {
          if (commit) {
            for (size_t j = start; j <= i; j++) base[j] = work[j];
            for (size_t j = i + 1; j <= n; j++) base[j] += delta;
          }
          return delta;
        }
      }
      int v = work[i] + 1;
      relax(i + 1, v);
      int node = 0;
      for (size_t k = 1; k <= CodeLength && i + k <= n; k++) {
        int ch = (uint8_t)seg[i + k - 1] - 0x20;
        if (ch < 0 || ch >= 95) break;
        node = trie.next[node][ch];
        if (node < 0) break;
        if (k >= 2 && trie.code[node] >= 0) relax(i + k, v);
      }
      if (i == next) {
        relax(i + len, v);
        next = Find(seg, anchor, i + 1);
      }
    }
    delta = work[n] - base[n];
    if (commit)
      for (size_t j = start; j <= n; j++) base[j] = work[j];
    return delta;
  }
  // Bytes saved by adding candidate Id to the table.
  int Gain(int id) {
    int g = 0;
    for (int s : cand.segsOf[id]) g -= Refresh(s, cand.text[id], true, false);
    return g;
  }
  void Add(int id) {
    table.push_back(id);
    inTable[id] = true;
    Rebuild();
    for (int s : cand.segsOf[id]) Refresh(s, cand.text[id], false, true);
  }
  // Bytes lost by taking Id out of the table; takes it out. SegLoss gets
  // the loss in each of Id's segments.
  int Remove(int id, std::vector<int>& segLoss) {
    table.erase(std::find(table.begin(), table.end(), id));
    inTable[id] = false;
    Rebuild();
    int loss = 0;
    segLoss.clear();
    for (int s : cand.segsOf[id]) {
      segLoss.push_back(Refresh(s, cand.text[id], false, true));
      loss += segLoss.back();
    }
    return loss;
  }
};

// Lazy greedy: each candidate's gain is recomputed only when it comes to
// the top, its last value standing as a bound of it. Adding a code is taken
// to shrink the others' gains (nearly always so). Taking one out can raise
// a candidate's gain, by at most what the code saved in the segments that
// hold both, and never past what the candidate saves alone: Raise moves the
// bounds up by that.
struct LazyQueue {
  std::priority_queue<std::pair<int, int>> heap;  // (bound, -id)
  std::vector<int> stamp, bound, raised;
  int version = 0, raise = 0;

  explicit LazyQueue(const Candidates& c) {
    stamp.assign(c.text.size(), -1);
    raised.assign(c.text.size(), -1);
    bound = c.soloGain;
    for (int id = 0; id < (int)c.text.size(); id++) heap.push({bound[id], -id});
  }
  void Push(int id, int gain) {
    stamp[id] = version;
    bound[id] = gain;
    heap.push({gain, -id});
  }
  // After code Id was taken out of Sel's table, with SegLoss the bytes it
  // saved in each of its segments: raises the bound of every candidate in a
  // segment where it saved bytes.
  void Raise(Selection& sel, int id, const std::vector<int>& segLoss) {
    const Candidates& c = sel.cand;
    std::vector<int> touched;
    for (size_t k = 0; k < c.segsOf[id].size(); k++) {
      if (segLoss[k] <= 0) continue;
      raise++;
      const std::string& seg = sel.segs[c.segsOf[id][k]];
      for (size_t i = 0; i + 2 <= seg.size(); i++) {
        for (size_t len = 2; len <= CodeLength && i + len <= seg.size(); len++) {
          int other = c.map.Find(Key(seg.data() + i, len));
          if (other < 0 || other == id || raised[other] == raise || sel.inTable[other]) continue;
          if (raised[other] < 0) touched.push_back(other);
          raised[other] = raise;
          bound[other] = std::min(bound[other] + segLoss[k], c.soloGain[other]);
        }
      }
    }
    for (int other : touched) {
      raised[other] = -1;
      heap.push({bound[other], -other});
    }
  }
  // The candidate that saves most now, taken from the queue; -1 when none
  // saves anything.
  int PopBest(Selection& sel) {
    while (!heap.empty()) {
      auto [g, negId] = heap.top();
      int id = -negId;
      heap.pop();
      if (sel.inTable[id] || g != bound[id]) continue;  // in the table, or a bound since replaced
      if (stamp[id] == version) return g > 0 ? id : -1;
      Push(id, sel.Gain(id));
    }
    return -1;
  }
};

}  // namespace

CodeTable ChooseCodeTable(const std::vector<const Manuscript*>& volumes) {
  Codable codable(PageBreaks(volumes));
  std::vector<std::string> segs = Corpus(volumes, codable);
  Candidates cand = FindCandidates(segs);
  Selection sel(segs, cand);
  LazyQueue queue(cand);
  while (sel.table.size() < 128) {
    int id = queue.PopBest(sel);
    if (id < 0) break;
    sel.Add(id);
    queue.version++;
  }
  // Re-selection: each code in turn is taken out and the best candidate
  // put in its place (the code itself when nothing saves more), once over
  // the table: a second pass saves a few hundredths of a per cent on a book
  // and costs as much as the first. No step stores more bytes than the one
  // before.
  std::vector<int> segLoss;
  for (size_t slot = 0; slot < 128 && sel.table.size() == 128; slot++) {
    int old = sel.table[0];
    int loss = sel.Remove(old, segLoss);
    queue.version++;
    queue.Raise(sel, old, segLoss);
    queue.Push(old, loss);
    int id = queue.PopBest(sel);
    if (id < 0) break;  // the code saved nothing, and nothing else would
    sel.Add(id);
    queue.version++;
  }
  std::vector<std::string> chosen;
  for (int id : sel.table) chosen.push_back(cand.text[id]);
  FillTable(chosen, codable);
  return ToTable(chosen);
}

CodeTable ChooseCodeTableGreedy(const std::vector<const Manuscript*>& volumes) {
  Codable codable(PageBreaks(volumes));
  std::vector<std::string> segs = Corpus(volumes, codable);
  Candidates cand = FindCandidates(segs);
  Selection sel(segs, cand);
  std::vector<int> count(cand.text.size()), lastSeg(cand.text.size()), lastEnd(cand.text.size());
  std::vector<int> dp, back, backLen;
  while (sel.table.size() < 128) {
    // Count every candidate in the stretches that no code covers yet.
    std::fill(count.begin(), count.end(), 0);
    std::fill(lastSeg.begin(), lastSeg.end(), -1);
    for (int s = 0; s < (int)segs.size(); s++) {
      const std::string& seg = segs[s];
      ParseCost(seg.data(), seg.size(), sel.trie, dp, &back, &backLen);
      std::vector<bool> literal(seg.size(), false);
      for (size_t end = seg.size(); end > 0; end -= backLen[end])
        if (back[end] == -1) literal[end - 1] = true;
      for (size_t i = 0; i < seg.size(); i++) {
        for (size_t len = 2; len <= CodeLength && i + len <= seg.size() && literal[i + len - 1]; len++) {
          if (!literal[i]) break;
          int id = cand.map.Find(Key(seg.data() + i, len));
          if (id < 0 || sel.inTable[id]) continue;
          if (lastSeg[id] != s || lastEnd[id] <= (int)i) {
            count[id]++;
            lastSeg[id] = s;
            lastEnd[id] = (int)(i + len);
          }
        }
      }
    }
    int best = -1, bestGain = 0;
    for (int id = 0; id < (int)cand.text.size(); id++) {
      int g = count[id] * (int)(cand.text[id].size() - 1);
      if (g > bestGain) best = id, bestGain = g;
    }
    if (best < 0) break;
    sel.Add(best);
  }
  std::vector<std::string> chosen;
  for (int id : sel.table) chosen.push_back(cand.text[id]);
  FillTable(chosen, codable);
  return ToTable(chosen);
}

std::string StoreTextLine(const Manuscript& m, const std::string& text, const CodeTable& codes) {
  if (!m.compressed) return text;
  if (!TakesCodes(text)) return std::string(1, (char)RawLineMark) + text;
  static CodeTable cached;
  static Trie trie;
  static bool ready = false;
  if (!ready || cached != codes) {
    trie.Clear();
    for (int i = 0; i < 128; i++) trie.Add(codes[i], i);
    cached = codes;
    ready = true;
  }
  std::vector<bool> plain = PlainPositions(text);
  for (size_t k = 0; k < text.size(); k++)
    if ((uint8_t)text[k] == m.pageBreakChar) plain[k] = true;
  std::string out;
  std::vector<int> dp, back, backLen;
  size_t i = 0;
  while (i < text.size()) {
    if (plain[i]) {
      out += text[i++];
      continue;
    }
    size_t j = i;
    while (j < text.size() && !plain[j]) j++;
    ParseCost(text.data() + i, j - i, trie, dp, &back, &backLen);
    std::string seg;
    for (size_t end = j - i; end > 0; end -= backLen[end]) {
      if (back[end] >= 0) seg += (char)(FirstCode + back[end]);
      else seg += text[i + end - 1];
    }
    out.append(seg.rbegin(), seg.rend());
    i = j;
  }
  return out;
}

}  // namespace volc
