#!/bin/sh
# What the reader sees on an X server, each against its floor, in turns (A B A B), from the
# input to the last pixels it changes (XDamage):
#  1. a page turn, a click on 下一页 timed from its release, against page_floor, which shows
#     the next 600 lines of the same book at each click;
#  2. the first page after Return in the open dialog (Ctrl+O, Return: the book again),
#     against page_floor's own small dialog;
#  3. start-up to the last pixels of the window, without a book and with the 1 GiB book,
#     against an empty window of the same size, and against one showing a line of Chinese
#     (what any window with Chinese text pays for its fonts).
# The book is the 1 GiB GB18030 web novel, so pages bring new glyphs. Run under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/window_floors.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-31}
. bench/web_novel.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Linked into folders of their own, whose setup.ini they keep: a start without a book reopens
# the last one, so the start-ups without a book use a copy that never read one.
mkdir "$work/reader" "$work/fresh"
for folder in reader fresh; do
  ln "$build/src/sablorin" "$work/$folder/" 2>/dev/null || cp "$build/src/sablorin" "$work/$folder/"
done
reader="/usr/bin/env XDG_CACHE_HOME=$work/cache $work/reader/sablorin"
fresh="/usr/bin/env XDG_CACHE_HOME=$work/cache $work/fresh/sablorin"

echo "== page turn: the reader against page_floor"
$build/bench/damage_timer "$runs" click:829,24 -- $reader "$book" -- $build/bench/page_floor "$book"
echo "== first page after Return in the open dialog: the reader against page_floor"
$build/bench/damage_timer "$runs" ctrl+o,Return -- $reader "$book" -- $build/bench/page_floor "$book"
echo "== start-up without a book: the reader against an empty window"
$build/bench/damage_timer "$runs" start -- $fresh -- $build/bench/empty_window
echo "== start-up with the book: the reader against an empty window"
$build/bench/damage_timer "$runs" start -- $reader "$book" -- $build/bench/empty_window
echo "== start-up without a book: the reader against a window with one line of Chinese"
$build/bench/damage_timer "$runs" start -- $fresh -- $build/bench/empty_window --text
