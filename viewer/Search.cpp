// Search: the text prompt and scope question, the line-by-line scan with
// its per-cent display and Esc test on every 80th line, and the page move
// and highlight of a hit.
//
// The scan looks at the stored bytes before it expands a line: a line can
// hold the text only if its stored bytes give the text's key, two
// neighbouring characters of it (in either case), inside one byte's text
// or as the end of one byte's and the start of the next one's, control
// bytes between them left out. The stored bytes of a stretch of lines are
// scanned at once for bytes that can start the key, and only the lines
// where the key is found are fetched and compared as a whole.
#include "viewer/Search.h"

#include "runtime/screen.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Colours.h"
#include "viewer/History.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/Sections.h"
#include "viewer/ViewerState.h"

String<80> SearchText;
String<80> SearchTextUpper;
bool GlobalSearch;
uint16_t SearchFirst;
uint16_t SearchLast;
uint16_t LastHitLine;
uint8_t LastHitPos;
uint16_t SearchLine;
bool RepeatSearch;

namespace {

enum : uint8_t { ProgressColumn = 13 };
const uint16_t ProgressStep = 80;
const uint16_t FailedMessageMillis = 1500;

// The scope question: Enter keeps GlobalSearch, G and L set it, Esc
// cancels. Returns false when cancelled.
bool AskScope() {
  uint8_t key = AskLetter(MessageAttr, " <G>lobal or <L>ocal search? "_s, GlobalSearch ? "G "_s : "L "_s, "\r\x1BGL");
  bool accepted = key != KeyEsc;
  if (!accepted) DialogResult = DialogCancelled;
  if (key == 'G' || key == 'L') GlobalSearch = key == 'G';
  CursorOff();
  SetNormalTextAttr();
  DrawBars();
  return accepted;
}

// The per-cent of the scope reached at SearchLine, rounded half up, in the
// four places of the progress field. A repeat can start at an earlier
// search's hit before SearchFirst; those lines show 0.
void ShowProgress() {
  uint32_t done = SearchLine > SearchFirst ? (uint32_t)(SearchLine - SearchFirst) : 0;
  uint32_t size = (uint32_t)(SearchLast - SearchFirst) + 1;
  uint16_t percent = (uint16_t)((done * 200 + size) / (size * 2));
  String<8> field;
  field.Assign(NumStr(percent, 3));
  field.Append('%');
  WriteAt(ProgressColumn, ScreenRows, MessageAttr, field);
}

// Shows the characters P .. P + length of SearchText - 1 of the hit line
// (in LineBuf, fetched without controls) in HitAttr on Row, where the page
// drawing placed them. A run line shows every character in its own
// column; a text line hides its prefix and its page-break characters.
void HighlightHit(uint8_t row, uint16_t p, bool runLine) {
  uint8_t pageBreak = DescByte(DescPageBreakChar);
  uint16_t hidden = 0;
  // Page-break characters between the hidden prefix and the character at
  // hand take no column.
  uint16_t breaks = 0;
  if (!runLine) {
    if (IsScreenOnlyText(LineBuf.text, LineBuf.Length())) hidden = 3;
    hidden = (uint16_t)(hidden + LinkPrefixLength(LineBuf));
    for (uint16_t c = (uint16_t)(hidden + 1); c < p && c <= LineBuf.Length(); c++)
      if ((uint8_t)LineBuf.At((uint8_t)c) == pageBreak) breaks++;
  }
  uint16_t last = (uint16_t)(p + SearchText.Length() - 1);
  for (uint16_t c = p; c <= last && c <= LineBuf.Length(); c++) {
    uint16_t layout = c;
    if (!runLine) {
      if (c <= hidden) continue;
      if ((uint8_t)LineBuf.At((uint8_t)c) == pageBreak) {
        breaks++;
        continue;
      }
      layout = (uint16_t)(DescByte(DescLeftMargin) + c - hidden - breaks);
    }
    int16_t column = (int16_t)(layout - HScroll);
    if (column < 1 || column > 80 || (column == 1 && HScroll > 0)) continue;
    String<1> cell;
    cell.Clear();
    cell.Append(ReadScreenChar((uint8_t)column, row));
    WriteAt((uint8_t)column, row, HitAttr, cell);
  }
}

// Characters of English text, the most frequent first; a character not
// named here counts as rarer than all of them.
const char FrequencyOrder[] = " ETAOINSRHLDCUMFPGWYB,.VK-";

uint8_t Rank(uint8_t c) {
  uint8_t r = 0;
  while (FrequencyOrder[r] && (uint8_t)FrequencyOrder[r] != c) r++;
  return r;
}

// What a stored byte of a text line gives in a fetched line, upper-cased:
// a code's text, a tab's eight blanks, nothing for a control byte, else
// the character itself.
struct Expansion {
  uint8_t length;
  uint8_t text[TabWidth];
};

Expansion Expand(uint8_t b, bool codes) {
  Expansion e = {0, {}};
  if (codes && IsCodeByte(b)) {
    const uint8_t* entry = CodeTable[b - FirstCode];
    for (uint8_t i = 1; i <= entry[0] && i <= CodeLength; i++) e.text[e.length++] = Upcase(entry[i]);
  } else if (b == TabByte) {
    while (e.length < TabWidth) e.text[e.length++] = ' ';
  } else if (!IsControlByte(b)) {
    e.text[e.length++] = Upcase(b);
  }
  return e;
}

// The keys of a search: pairs of neighbouring characters of
// SearchTextUpper (one key of one character when it has only one). The
// first key is the pair least frequent in the text as far as some lines
// spread over the text show (SampleLines of them), among the first
// MaxKeyPairs pairs; between pairs found as often there, the one that no
// code holds (codes are the text's frequent strings), of the rarest
// characters. The others are the next pairs in that order, each one not
// chosen before, up to KeyCount keys: in prose every pair of a common word
// is frequent, but few lines give several of them.
enum : uint8_t { SampleLines = 40, MaxKeyPairs = 16, KeyCount = 6 };
uint8_t KeyFirst[KeyCount], KeySecond[KeyCount];
uint8_t Keys;
bool KeyIsPair;

bool CodeHoldsPair(uint8_t a, uint8_t b) {
  for (uint8_t c = 0; c < CodeCount; c++) {
    Expansion e = Expand((uint8_t)(FirstCode + c), true);
    for (uint8_t i = 1; i < e.length; i++)
      if (e.text[i - 1] == a && e.text[i] == b) return true;
  }
  return false;
}

void ChooseKeys() {
  uint8_t n = SearchTextUpper.Length();
  uint8_t p[81];  // p[1..n]: the text
  for (uint8_t i = 1; i <= n; i++) p[i] = (uint8_t)SearchTextUpper.At(i);
  Keys = 1;
  KeyIsPair = n >= 2;
  if (n == 0) return;  // occurs nowhere: MarkStoredBytes marks nothing
  KeyFirst[0] = p[1];
  if (!KeyIsPair) return;
  uint8_t pairs = n - 1 < MaxKeyPairs ? (uint8_t)(n - 1) : (uint8_t)MaxKeyPairs;
  uint8_t seen[MaxKeyPairs] = {};
  uint16_t step = (uint16_t)(TotalLines / SampleLines + 1);
  for (uint16_t line = 1; line <= TotalLines; line = (uint16_t)(line + step)) {
    FetchLine(line, LineBuf, false);
    const uint8_t* t = (const uint8_t*)LineBuf.text;
    for (uint8_t i = 1; i <= pairs; i++) {
      for (uint8_t j = 1; j < LineBuf.Length(); j++) {
        if (Upcase(t[j - 1]) == p[i] && Upcase(t[j]) == p[i + 1]) {
          seen[i - 1]++;
          break;
        }
      }
    }
  }
  int32_t cost[MaxKeyPairs];
  for (uint8_t i = 1; i <= pairs; i++)
    cost[i - 1] = seen[i - 1] * 1024 - Rank(p[i]) - Rank(p[i + 1]) - (CodeHoldsPair(p[i], p[i + 1]) ? 0 : 256);
  // Each round takes the cheapest pair left and drops it and its repeats.
  for (Keys = 0; Keys < KeyCount; Keys++) {
    int32_t best = INT32_MAX;
    for (uint8_t i = 1; i <= pairs; i++) {
      if (cost[i - 1] < best) {
        best = cost[i - 1];
        KeyFirst[Keys] = p[i];
        KeySecond[Keys] = p[i + 1];
      }
    }
    if (best == INT32_MAX) break;
    for (uint8_t i = 1; i <= pairs; i++)
      if (p[i] == KeyFirst[Keys] && p[i + 1] == KeySecond[Keys]) cost[i - 1] = INT32_MAX;
  }
}

// Marks of the stored bytes for the scans, one table a key, the two halves
// of a table on a 256-byte boundary, as FarScan wants them. Start marks
// (the first half): HoldsKey for a byte whose text holds the key;
// EndsInFirst for one whose text ends in the key's first character, which
// holds the pair when the next byte that is no control byte begins with
// the second; HoldsKey too for the bytes that begin lines of other kinds
// (runs, raw lines), whose lines are compared whole. Next marks (the
// second half): BeginsWithSecond for a byte whose text begins with the
// second character, ControlMark for a control byte.
enum : uint8_t { HoldsKey = 1, EndsInFirst = 2, BeginsWithSecond = 1, ControlMark = 2 };
alignas(256) uint8_t Marks[KeyCount][512];

void MarkStoredBytes() {
  bool codes = DescByte(DescCompressed) != 0;
  bool empty = SearchTextUpper.Length() == 0;  // occurs nowhere: nothing marked
  for (uint16_t b = 0; b < 256; b++) {
    Expansion e = Expand((uint8_t)b, codes);
    for (uint8_t k = 0; k < Keys; k++) {
      uint8_t start = 0, next = 0;
      for (uint8_t i = 0; i < e.length; i++) {
        if (e.text[i] != KeyFirst[k]) continue;
        if (!KeyIsPair || (i + 1 < e.length && e.text[i + 1] == KeySecond[k])) start = HoldsKey;
        else if (i + 1 == e.length && start == 0) start = EndsInFirst;
      }
      if (b == PlainRunMark || b == AttrRunMark || (codes && b == RawLineMark)) start = HoldsKey;
      if (IsControlByte((uint8_t)b)) next = ControlMark;
      else if (KeyIsPair && e.length > 0 && e.text[0] == KeySecond[k]) next = BeginsWithSecond;
      Marks[k][b] = empty ? 0 : start;
      Marks[k][256 + b] = empty ? 0 : next;
    }
  }
}

// The last line of the stretch that starts at First: the line before the
// next multiple of ProgressStep, SearchLast, or the last line of First's
// text block, whichever comes first.
uint16_t StretchEnd(uint16_t first) {
  uint16_t stop = (uint16_t)(first - first % ProgressStep + ProgressStep - 1);
  if (stop > SearchLast) stop = SearchLast;
  SelectTextBlock(first);
  FarPtr block = BlockPtr;
  while (stop > first && (SelectTextBlock(stop), BlockPtr != block)) stop--;
  return stop;
}

// Whether the line after Line is stored in Line's block, which
// SelectTextBlock(Line) has selected and which stays selected: the start
// of that line is then the end of Line's bytes.
bool SuccessorInBlock(uint16_t line) {
  uint16_t stored = (uint16_t)(TotalLines + DescByte(DescMenuPictureLines));
  FarPtr block = BlockPtr;
  bool successor = line < stored && line < MaxStoredLines && (SelectTextBlock((uint16_t)(line + 1)), BlockPtr == block);
  BlockPtr = block;
  return successor;
}

// Whether the Count stored bytes at P give every key but the first, each
// found by one scan of them.
bool GivesOtherKeys(FarPtr p, uint16_t count) {
  for (uint8_t k = 1; k < Keys; k++)
    if (FarScan(p, count, Marks[k]) == count) return false;
  return true;
}

// The first line of First..Stop (a stretch) whose stored bytes give every
// key, or Stop + 1 when none does: only those lines are fetched. The lines
// of a block follow one another, each after the line end of the one
// before, so the bytes from First's start to the start of Stop's
// successor hold them all; they are scanned for the first key, and each
// line where it turns up is scanned for the others. When Stop is the last
// line of its block its end is not known, and it counts as a line that may
// hold the text.
uint16_t FirstPossibleLine(uint16_t first, uint16_t stop) {
  SelectTextBlock(first);
  FarPtr block = BlockPtr;
  uint16_t end = SuccessorInBlock(stop) ? (uint16_t)(stop + 1) : stop;
  uint16_t from = (uint16_t)(LineStart(first) - 1);
  uint16_t to = (uint16_t)(LineStart(end) - 1);
  if (to < from || to > TextBlockSize) return first;  // out of order: fetched line by line
  uint16_t line = first;
  for (;;) {
    uint16_t at = (uint16_t)(from + FarScan(block + from, (uint16_t)(to - from), Marks[0]));
    if (at == to) return end;
    uint16_t next = (uint16_t)(LineStart((uint16_t)(line + 1)) - 1);
    while (line < stop && next <= at) {
      line++;
      from = next;
      next = (uint16_t)(LineStart((uint16_t)(line + 1)) - 1);
    }
    // The bytes From..Next - 1 are Line's, At among them; when the other
    // keys are not all there, the scan goes on from the next line.
    if (next < at || GivesOtherKeys(block + from, (uint16_t)(next - from))) return line;
    line++;
    from = next;
  }
}

// The end of every search that got past its questions.
void EndSearch() {
  ClearRunFlags();
  DrawBars();
}

}  // namespace

uint8_t FindUpcased(StrArg text, uint8_t skip, StrArg upper) {
  uint8_t m = upper[0];
  uint8_t n = text[0];
  if (m == 0 || skip >= n || n - skip < m) return 0;
  const uint8_t* t = text + 1;
  uint8_t first = upper[1];
  // The scan compares each character with bit 5 set, which takes a letter's
  // two cases (and a few other pairs, sorted out below) in one comparison;
  // the whole text is compared only where that matches.
  uint8_t folded = (uint8_t)(first | 0x20);
  uint8_t last = (uint8_t)(n - m);
  for (uint8_t i = skip; i <= last; i++) {
    if ((uint8_t)(t[i] | 0x20) != folded || Upcase(t[i]) != first) continue;
    uint8_t k = 1;
    while (k < m && Upcase(t[i + k]) == upper[1 + k]) k++;
    if (k == m) return (uint8_t)(i + 1);
  }
  return 0;
}

uint16_t LinkPrefixLength(StrArg text) {
  if (!IsLinkText((const char*)text + 1, text[0])) return 0;
  uint16_t n = 3;
  while (n < text[0] && text[n + 1] != ']') n++;
  return (uint16_t)(n + 1);
}

void SetSearchText(StrArg text) {
  SearchText.Assign(text);
  SearchTextUpper.Assign(UpcaseString(SearchText));
  ChooseKeys();
  MarkStoredBytes();
}

void ShowSearchFailed() {
  StrArg message;
  if (RepeatSearch)
    message = GlobalSearch ? "- Repeat (global) search unsuccessful -"_s : "- Repeat (local) search unsuccessful -"_s;
  else
    message = GlobalSearch ? "- Global search unsuccessful -"_s : "- Local search unsuccessful -"_s;
  CentreInColours(1, 80, ScreenRows, 14, 0, message);
}

void FindText() {
  StopAutoScroll();
  DialogResult = 0;
  if (!RepeatSearch) {
    String<255> text = AskLine("Text to find: "_s, SearchText);
    if (DialogResult == DialogCancelled) {
      DrawBars();
      return;
    }
    bool accepted = AskScope();
    SetSearchText(text);
    // The scope follows the answer, or the unchanged scope when cancelled.
    if (GlobalSearch) {
      SearchFirst = 1;
      SearchLast = TotalLines;
    } else {
      SearchFirst = SectionFirstLine();
      SearchLast = SectionLastLine();
    }
    if (!accepted) {
      EndSearch();
      return;
    }
  }
  ExtendMarkedBlock();
  WriteAt(1, ScreenRows, MessageAttr, " Searching (    ) "_s);

  uint16_t firstLine = RepeatSearch ? LastHitLine : SearchFirst;
  uint8_t hit = 0;
  for (SearchLine = firstLine; SearchLine <= SearchLast; SearchLine++) {
    bool repeatStart = RepeatSearch && SearchLine == firstLine;
    if (!repeatStart && SearchLine % ProgressStep == 0) {
      if (KeyPressed()) {
        uint8_t key = GetKey();
        if (key == KeyEsc && !ExtendedKey) {
          DrawBars();
          DrawPage();
          return;
        }
      }
      ShowProgress();
    }
    if (!repeatStart) {
      // Lines whose stored bytes cannot give the key are passed over; the
      // loop's step then brings SearchLine to the line after the stretch.
      uint16_t stop = StretchEnd(SearchLine);
      SearchLine = FirstPossibleLine(SearchLine, stop);
      if (SearchLine > stop) {
        SearchLine--;
        continue;
      }
    }
    if (SearchLine == 0)
      LineBuf.Clear();
    else
      FetchLine(SearchLine, LineBuf, false);
    hit = FindUpcased(LineBuf, repeatStart ? LastHitPos : 0, SearchTextUpper);
    if (hit) break;
  }

  if (!hit) {
    ClearBottomRow();
    ShowSearchFailed();
    Delay(FailedMessageMillis);
    EndSearch();
    return;
  }
  uint16_t line = SearchLine;
  bool runLine = IsRunLine;  // the page drawing classifies lines anew
  LastHitPos = hit;
  LastHitLine = line;
  if (!RepeatSearch) PushPosition();
  CurLine = line > 10 ? (uint16_t)(line - 10) : (uint16_t)1;
  ScrollTop = (uint16_t)(CurLine - 1);
  SearchLine = (uint16_t)(line - CurLine + 2);
  ExtendMarkedBlock();
  DrawPage();
  HighlightHit((uint8_t)SearchLine, hit, runLine);
  EndSearch();
}
