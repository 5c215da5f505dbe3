#!/bin/sh
# Writes a GNU Info manual as a manuscript source, for the benchmarks:
#   bench/info-manuscript.sh TITLE INFO.gz... > SOURCE
# The Info files are joined in order. Their node separators (1Fh) become
# empty lines, the index marks (00h 08h [index 00h 08h] and the like) are
# left out, other control characters but the tab too, and the few
# typographic quotes become ASCII ones. "{" is written as a tag, a line
# starting with "@" is doubled, and the page-break character is set to a
# byte the text never holds, so that every "~" stays a character.
set -e
title=$1
shift
printf '@title %s\n@page-break {x1F}\n' "$title"
zcat "$@" | perl -CSD -pe '
  s/\x00\x08\[[^\x00]*\x00\x08\]//g;
  s/[\x{2018}\x{2019}]/\x27/g;
  s/[\x{201C}\x{201D}]/"/g;
  s/[\x00-\x08\x0B-\x1F\x7F]//g;
  s/\{/{{/g;
  s/^@/@@/;
'
