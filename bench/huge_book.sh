#!/bin/sh
# Every heading of a book of 170,490 chapters (第一章 … 第十七万零四百九十章, a 第N卷 every 500,
# about 1 GiB of GB18030): the count found against the count written, then the chapter scan
# against wc -l on the same warm file, in turns, with the peak memory of each.
#   bench/huge_book.sh [RUNS]     after: cmake --preset bench && cmake --build --preset bench
set -eu
cd "$(dirname "$0")/.."
runs=${1:-11}
build=$PWD/build/bench
book=$build/web-novel-170490-chapters.gb18030.txt
python3 bench/web_novel_book.py "$book" 1024 --chinese --chapters 170490
cat "$book" > /dev/null
export LC_ALL=C
found=$($build/src/sablorin --chapters "$book" | wc -l)
echo "== headings: $found found of $(cat "$book.count") written; the last: "
$build/src/sablorin --chapters "$book" | tail -1 | iconv -f UTF-8 -t UTF-8
echo "== sablorin --chapters against wc -l"
python3 bench/interleaved.py "$runs" -- $build/src/sablorin --chapters "$book" -- wc -l "$book"
