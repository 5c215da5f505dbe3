// A generated English-like text for the benchmarks: sentences built from a
// vocabulary of common English words with Zipf-like frequencies, in
// paragraphs of lines wrapped at 72 columns, with headings. Repeatable: the
// same seed gives the same text.
#pragma once

#include <string>

// About Bytes characters of text as a manuscript source (plain text lines;
// every 40 paragraphs a heading, the first 56 of them section titles).
std::string EnglishCorpus(size_t bytes, unsigned seed = 1);
