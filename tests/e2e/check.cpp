// Comparing a run with its scenario, and the reports of what differs.
#include "tests/e2e/check.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>

#include "charset/Cp437.h"

namespace {

std::string Hex2(int v) {
  char buf[8];
  snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

std::string At(int line) { return " (line " + std::to_string(line) + ")"; }

std::string DumpName(int number) {
  return number == 0 ? std::string("the screen at the end") : "dump " + std::to_string(number);
}

// A screen row as the user sees it: 00h shows as a blank; trailing blanks
// do not count.
std::string Visible(std::string row) {
  std::replace(row.begin(), row.end(), '\0', ' ');
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string Pad(const std::string& cp437, int width) {
  std::string s = cp437.substr(0, (size_t)width);
  s.resize((size_t)width, ' ');
  return Cp437StringToUtf8(s);
}

const ScreenDump* FindScreen(const RunOutcome& o, int number, const std::string& what, int line,
                             std::vector<std::string>& failures) {
  auto it = o.screens.find(number);
  if (it != o.screens.end()) return &it->second;
  auto bad = o.screenErrors.find(number);
  if (bad != o.screenErrors.end())
    failures.push_back(what + At(line) + ": " + bad->second);
  else
    failures.push_back(what + At(line) + ": " + DumpName(number) + " was not taken" +
                       (number == 0 ? " (the batch file did not get past the program)"
                                    : " (the program did not ask for a key after it)"));
  return nullptr;
}

void CheckScreen(const ScreenExpect& e, const RunOutcome& o, std::vector<std::string>& failures) {
  std::string what = "screen of " + DumpName(e.dump.number);
  const ScreenDump* d = FindScreen(o, e.dump.number, what, e.line, failures);
  if (!d) return;
  int last = e.lastRow ? e.lastRow : d->rows;
  if (last > d->rows) {
    failures.push_back(what + At(e.line) + ": the screen has " + std::to_string(d->rows) + " rows, not " +
                       std::to_string(last));
    return;
  }
  std::vector<std::string> expected, actual, differ;
  for (int row = e.firstRow; row <= last; ++row) {
    size_t i = (size_t)(row - e.firstRow);
    std::string want = i < e.rows.size() ? Visible(e.rows[i]) : "";
    std::string got = Visible(DumpRowChars(*d, row));
    if ((int)want.size() > d->cols) {
      failures.push_back(what + At(e.line) + ": row " + std::to_string(row) + " is longer than " +
                         std::to_string(d->cols) + " columns");
      return;
    }
    expected.push_back(want);
    actual.push_back(got);
    if (want != got) differ.push_back(std::to_string(row));
  }
  if (differ.empty()) return;
  std::string list;
  for (const std::string& r : differ) list += (list.empty() ? "" : ", ") + r;
  failures.push_back(what + At(e.line) + ": row" + (differ.size() > 1 ? "s " : " ") + list + " differ" +
                     (differ.size() > 1 ? "" : "s") + "\n" + SideBySide(expected, actual, e.firstRow, d->cols));
}

// An attribute row written back in the scenario's notation.
std::string AttrRowText(const ScreenDump& d, int row, const std::map<char, int>& legend, bool hex) {
  std::string s;
  for (int col = 1; col <= d.cols; ++col) {
    int a = DumpAttr(d, row, col);
    if (hex) {
      s += Hex2(a);
      continue;
    }
    char letter = '?';
    for (const auto& [l, v] : legend)
      if (v == a) letter = l;
    s += letter;
  }
  return s;
}

std::string ExpectedAttrText(const std::vector<int>& cells, const std::map<char, int>& legend, bool hex,
                             int cols) {
  std::string s;
  for (int col = 0; col < cols && col < (int)cells.size(); ++col) {
    int a = cells[(size_t)col];
    if (hex) {
      s += a < 0 ? ".." : Hex2(a);
      continue;
    }
    char letter = '.';
    for (const auto& [l, v] : legend)
      if (v == a) letter = l;
    s += letter;
  }
  return s;
}

void CheckAttrs(const AttrExpect& e, const Scenario& s, const RunOutcome& o, std::vector<std::string>& failures) {
  std::string what = "attributes of " + DumpName(e.dump.number);
  const ScreenDump* d = FindScreen(o, e.dump.number, what, e.line, failures);
  if (!d) return;
  std::vector<std::string> expected, actual, cells;
  bool differs = false;
  for (size_t i = 0; i < e.rows.size(); ++i) {
    int row = e.firstRow + (int)i;
    if (row > d->rows) {
      failures.push_back(what + At(e.line) + ": the screen has only " + std::to_string(d->rows) + " rows");
      return;
    }
    for (int col = 1; col <= d->cols && col <= (int)e.rows[i].size(); ++col) {
      int want = e.rows[i][(size_t)(col - 1)];
      int got = DumpAttr(*d, row, col);
      if (want >= 0 && want != got) {
        differs = true;
        if (cells.size() < 8)
          cells.push_back("row " + std::to_string(row) + " column " + std::to_string(col) + ": expected " +
                          Hex2(want) + ", found " + Hex2(got));
      }
    }
    expected.push_back(ExpectedAttrText(e.rows[i], s.legend, e.hex, d->cols));
    actual.push_back(AttrRowText(*d, row, s.legend, e.hex));
  }
  if (!differs) return;
  std::string report = what + At(e.line) + ":";
  for (const std::string& c : cells) report += "\n  " + c;
  for (size_t i = 0; i < expected.size(); ++i) {
    report += "\n  expected " + std::to_string(e.firstRow + (int)i) + " |" + expected[i];
    report += "\n  actual   " + std::to_string(e.firstRow + (int)i) + " |" + actual[i];
  }
  report += "\n  (characters of those rows: ";
  for (size_t i = 0; i < expected.size(); ++i)
    report += "\n  " + std::to_string(e.firstRow + (int)i) + " |" +
              Cp437StringToUtf8(DumpRowChars(*d, e.firstRow + (int)i));
  report += ")";
  failures.push_back(report);
}

void CheckVideo(const VideoExpect& e, const RunOutcome& o, std::vector<std::string>& failures) {
  std::string what = "video state of " + DumpName(e.dump.number);
  const ScreenDump* d = FindScreen(o, e.dump.number, what, e.line, failures);
  if (!d) return;
  std::vector<std::string> wrong;
  auto check = [&](const char* name, const std::optional<int>& want, int got, bool hex) {
    if (want && *want != got)
      wrong.push_back(std::string(name) + " " + (hex ? Hex2(*want >> 8) + Hex2(*want) : std::to_string(*want)) +
                      " expected, " + (hex ? Hex2(got >> 8) + Hex2(got) : std::to_string(got)) + " found");
  };
  check("mode", e.mode, d->mode, false);
  check("rows", e.rows, d->rows, false);
  check("cols", e.cols, d->cols, false);
  if (e.hidden && *e.hidden != CursorHidden(*d))
    wrong.push_back(*e.hidden ? "cursor hidden expected, it is shown" : "cursor shown expected, it is hidden");
  check("cursor row", e.cursorRow, d->cursorRow, false);
  check("cursor column", e.cursorCol, d->cursorCol, false);
  check("cursor shape", e.shape, d->cursorStart << 8 | d->cursorEnd, true);
  if (e.blink) {
    if (d->blink == BlinkUnknown)
      wrong.push_back("blink state expected, but this adapter cannot report it (only a VGA can)");
    else if (*e.blink != (d->blink == BlinkEnabled))
      wrong.push_back(std::string("blink ") + (*e.blink ? "on" : "off") + " expected, it is " +
                      (d->blink == BlinkEnabled ? "on" : "off"));
  }
  if (wrong.empty()) return;
  std::string report = what + At(e.line) + ": " + DescribeDump(*d);
  for (const std::string& w : wrong) report += "\n  " + w;
  failures.push_back(report);
}

void CheckFile(const FileExpect& e, const std::string& dir, std::vector<std::string>& failures) {
  std::string path = FindHostFile(dir, e.dosPath);
  if (e.check == FileCheck::Absent) {
    if (!path.empty()) failures.push_back(e.dosPath + At(e.line) + ": the file exists, and should not");
    return;
  }
  if (path.empty()) {
    failures.push_back(e.dosPath + At(e.line) + ": there is no such file");
    return;
  }
  if (e.check == FileCheck::Exists) return;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    failures.push_back(e.dosPath + At(e.line) + ": cannot read " + path);
    return;
  }
  if (bytes != e.bytes)
    failures.push_back(e.dosPath + At(e.line) + ": the contents differ\n" + BytesDifference(e.bytes, bytes));
}

}  // namespace

std::string SideBySide(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                       int firstRow, int width) {
  std::ostringstream out;
  std::string title = "expected";
  out << "     " << Pad(title, width + 2) << " actual\n";
  for (size_t i = 0; i < expected.size(); ++i) {
    char num[8];
    snprintf(num, sizeof num, "%3d", firstRow + (int)i);
    out << (expected[i] == actual[i] ? "  " : "* ") << num << "|" << Pad(expected[i], width) << "| |"
        << Pad(actual[i], width) << "|\n";
  }
  std::string s = out.str();
  s.pop_back();
  return s;
}

std::string BytesDifference(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ostringstream out;
  out << "  expected " << expected.size() << " bytes, found " << actual.size() << "; first difference at offset "
      << at;
  size_t from = at > 16 ? at - 16 : 0;
  auto excerpt = [&](const char* name, const std::string& bytes) {
    out << "\n  " << name;
    for (size_t i = from; i < bytes.size() && i < from + 48; ++i) out << (i == at ? "[" : " ") << Hex2((uint8_t)bytes[i]);
    if (at >= bytes.size()) out << " [end";
  };
  excerpt("expected:", expected);
  excerpt("actual:  ", actual);
  return out.str();
}

std::vector<std::string> CheckOutcome(const Scenario& s, const RunOutcome& o, const std::string& dir) {
  std::vector<std::string> failures;
  if (!o.dosbox.finished) {
    std::string report = "DOSBox did not finish within the time limit of " + std::to_string(s.timeout) +
                         " s: the program hangs, or waits for a key in a way the helper does not serve";
    if (!o.screens.empty()) report += "; the last dump taken was " + DumpName(o.screens.rbegin()->first);
    failures.push_back(report);
    return failures;
  }
  if (o.helperFailed) {
    failures.push_back("the helper did not install: " + o.helperMessage);
    return failures;
  }
  if (s.expectExhausted && !o.exhausted)
    failures.push_back("the key script was to run out, and the program ended before it did");
  if (o.exhausted && !s.expectExhausted) {
    std::string report = "the key script ran out after all " + std::to_string(o.used) +
                         " steps: the program kept asking for keys";
    if (o.finalServed) report += " (and " + std::to_string(o.finalServed) + " final keys)";
    if (o.exhaustScreen) report += "; its screen then:\n" + DumpAsText(*o.exhaustScreen, false);
    failures.push_back(report);
  }
  if (!o.exitCode) {
    failures.push_back("the exit code was not recorded: the batch file did not get past the program");
  } else if (s.exitCode && *o.exitCode != *s.exitCode && !o.exhausted) {
    failures.push_back("exit code" + (s.exitLine ? At(s.exitLine) : std::string()) + ": expected " +
                       std::to_string(*s.exitCode) + ", found " + std::to_string(*o.exitCode));
  }
  if (!o.stateFound) {
    failures.push_back("KEYHELP /FLUSH did not report: the batch file did not get past the program");
  } else {
    if (o.used < (int)s.steps.size() && !o.exhausted) {
      const ScriptStep& next = s.steps[(size_t)o.used];
      failures.push_back("the program ended with " + std::to_string((int)s.steps.size() - o.used) + " of the " +
                         std::to_string(s.steps.size()) + " script steps unused; the next was " + next.what +
                         At(next.line));
    }
    if (o.lost) failures.push_back(std::to_string(o.lost) + " printed bytes were lost by the helper");
  }
  for (const ScreenExpect& e : s.screens) CheckScreen(e, o, failures);
  for (const AttrExpect& e : s.attrs) CheckAttrs(e, s, o, failures);
  for (const VideoExpect& e : s.videos) CheckVideo(e, o, failures);
  for (const FileExpect& e : s.fileExpects) CheckFile(e, dir, failures);
  if (s.printer && o.printed != *s.printer)
    failures.push_back("printer" + At(s.printerLine) + ": the printed bytes differ\n" +
                       BytesDifference(*s.printer, o.printed));
  return failures;
}
