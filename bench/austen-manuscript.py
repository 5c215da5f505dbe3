#!/usr/bin/env python3
"""Writes Jane Austen's "Pride and Prejudice" as a manuscript source, for
the benchmarks:
  bench/austen-manuscript.py [RDATA.rdb] > SOURCE
The text comes from the Debian package r-cran-janeaustenr (its data file,
by default the installed one; `apt-get download r-cran-janeaustenr` and
`dpkg-deb -x` give it without R). The file is R's lazy-load database: a
run of records, each a 4-byte big-endian length and a zlib stream of an
object serialized in XDR form; each novel is one character vector, a line
a string. The page-break character is set to a byte the text never holds."""
import struct
import sys
import zlib

path = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/R/site-library/janeaustenr/data/Rdata.rdb"
data = open(path, "rb").read()


def records(d):
    pos = 0
    while pos + 4 < len(d):
        size = struct.unpack(">I", d[pos:pos + 4])[0]
        z = zlib.decompressobj()
        out = z.decompress(d[pos + 4:])
        if len(out) != size:
            raise SystemExit("unexpected record at %d" % pos)
        yield out
        pos = len(d) - len(z.unused_data)


def strings(obj):
    """The strings of the first character vector (type 16) of an object."""
    words = lambda i: struct.unpack(">i", obj[i:i + 4])[0]
    i = 14  # "X\n", format version, R version, oldest R version
    if words(2) == 3:
        i += 4 + words(14)  # the native encoding's name
    while words(i) & 0xFF != 16:
        i += 4
    n = words(i + 4)
    i += 8
    out = []
    for _ in range(n):
        if words(i) & 0xFF != 9:
            raise SystemExit("unexpected element at %d" % i)
        size = words(i + 4)
        i += 8
        out.append(obj[i:i + max(size, 0)].decode("utf-8"))
        i += max(size, 0)
    return out


for rec in records(data):
    lines = strings(rec)
    if lines and lines[0] == "PRIDE AND PREJUDICE":
        sys.stdout.write("@title Pride and Prejudice\n@page-break {x1F}\n")
        for line in lines:
            line = line.replace("{", "{{")
            sys.stdout.write(("@" + line if line.startswith("@") else line) + "\n")
        break
else:
    raise SystemExit("Pride and Prejudice not found in " + path)
