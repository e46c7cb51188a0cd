#!/bin/sh
# The chapter list (Ctrl+T) of a book of 170,490 chapters opened to its pixels, the chapter on
# display selected, against the same list of a book of 30 chapters, in turns; the pixels of
# every window count, and Escape closes the list after each run, untimed. Both books'
# chapters are in the cache before the timing starts. Run under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/chapter_list.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-21}
build=$PWD/build/bench
huge=$build/web-novel-170490-chapters.gb18030.txt
small=$build/web-novel-30-chapters.gb18030.txt
python3 bench/web_novel_book.py "$huge" 1024 --chinese --chapters 170490
python3 bench/web_novel_book.py "$small" 1 --chinese --chapters 30
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each side has a runtime folder of its own: with one, the second program started would hand
# its book over to the first and end, and the timer would find no window of its own.
mkdir -m 700 "$work/run-a" "$work/run-b"
reader="/usr/bin/env XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache $build/src/sablorin"
reader_a="/usr/bin/env XDG_RUNTIME_DIR=$work/run-a XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache $build/src/sablorin"
reader_b="/usr/bin/env XDG_RUNTIME_DIR=$work/run-b XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache $build/src/sablorin"
for book in "$huge" "$small"; do
  cat "$book" > /dev/null
  before=$(ls "$work/cache/sablorin" 2> /dev/null | wc -l)
  $reader "$book" & pid=$!
  while [ "$(ls "$work/cache/sablorin" 2> /dev/null | wc -l)" = "$before" ]; do sleep 0.2; done
  kill $pid
  wait $pid || true
done
echo "== the list of 170,490 chapters against the list of 30"
$build/bench/damage_timer "$runs" ctrl+t --after Escape --screen -- $reader_a "$huge" -- $reader_b "$small"
