// Search: the text prompt and scope question, the line-by-line scan with
// its per-cent display and Esc test on every 80th line, and the page move
// and highlight of a hit.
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
    SearchText.Assign(AskLine("Text to find: "_s, SearchText));
    if (DialogResult == DialogCancelled) {
      DrawBars();
      return;
    }
    SearchTextUpper.Assign(UpcaseString(SearchText));
    bool accepted = AskScope();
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
