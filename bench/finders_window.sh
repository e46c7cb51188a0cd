#!/bin/sh
# What the reader sees of the background chapter scan, on an X server, to the pixels:
#  1. a page turn (a click on 下一页) while a scan runs, against one without it;
#  2. a book's first page opened from the shelf (Ctrl+B, Down, Return: the other of two
#     books) when its chapters must be scanned, against one whose chapters come from the
#     cache.
# Each pair runs in turns, A B A B. Run under Xvfb, after building the bench preset:
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/finders_window.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-31}
. bench/web_novel.sh
work=$(mktemp -d)
trap 'kill $load 2> /dev/null || true; rm -rf "$work"' EXIT
reader() {  # a reader with settings of its own; CACHE names its chapter cache
  echo /usr/bin/env XDG_CONFIG_HOME=$work/$1 XDG_CACHE_HOME=$2 $build/src/sablorin "$book"
}
mkdir -p "$work/cache"
$build/src/sablorin --chapters "$book" > /dev/null

echo "== page turn: A while the chapter scan runs, B without it"
$build/bench/scan_load "$book" &
load=$!
$build/bench/damage_timer "$runs" click:829,24 --load $load \
  -- $(reader a "$work/cache") -- $(reader b "$work/cache")
kill $load

echo "== first page from the shelf: A scans each book it opens (no cache to keep them), B has them"
other=$build/web-novel-1g-other.gb18030.txt
ln -f "$book" "$other"  # a second book of the same bytes, on the same file system
warm() {  # opens both books once, so that both are on the shelf (and, for B, cached)
  for b in "$other" "$book"; do
    env XDG_CONFIG_HOME=$work/$1 XDG_CACHE_HOME=$2 $build/src/sablorin "$b" &
    sleep 4
    kill $!
    wait $! 2> /dev/null || true
  done
}
warm c /nonexistent/cache
warm d "$work/cache"
$build/bench/damage_timer "$runs" ctrl+b,Down,Return \
  -- $(reader c /nonexistent/cache) -- $(reader d "$work/cache")
