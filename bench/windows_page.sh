#!/bin/sh
# The Windows reader under Wine on an X server, against a bare Win32 floor program, in turns
# (A B A B), from the input to the last pixels it changes (XDamage on the program's window):
#  1. a page turn, Ctrl+PageDown timed from its press (after a click in the view, untimed, so that
#     Wine gives the window the keys), against page_floor_win32, which shows the next 600 lines
#     of the same book at each Ctrl+PageDown;
#  2. the first page: start-up with the book to the last pixels of the window, against the
#     floor starting with the same book (Wine's own start is in both; every window's pixels).
# The caret does not blink (it would never let the screen be quiet), and painting is over after
# 1 s without damage: under Wine the caret hides at once and the page comes a while later.
# The book is a 64 MiB GB18030 web novel, so that pages bring new glyphs. Builds what it
# needs (the bench preset's damage_timer, the reader and the floor cross-built). Run under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/windows_page.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-9}
bash scripts/install-packages.sh run test windows > /dev/null
bash scripts/windows-sources.sh > /dev/null
locale -a 2> /dev/null | grep -qix 'zh_CN.utf-\?8' || localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
cmake --preset bench > /dev/null
nice cmake --build --preset bench --target damage_timer > /dev/null
windows=$PWD/build/windows-bench
cmake --preset windows -B "$windows" -DSABLORIN_BUILD_TESTS=OFF -DSABLORIN_BUILD_BENCH=ON \
  > /dev/null
nice cmake --build "$windows" --target sablorin page_floor_win32 > /dev/null
timer=$PWD/build/bench/bench/damage_timer

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
trap 'bash scripts/wine-prefix.sh stop; rm -rf "$work"' EXIT
bash scripts/wine-prefix.sh start > /dev/null
wine reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /t REG_SZ /d -1 /f > /dev/null 2>&1
book="$work/web-novel-64m.gb18030.txt"
python3 bench/web_novel_book.py "$book" 64
cat "$book" > /dev/null
book=$(winepath -w "$book")
# Each side from a folder of its own: the reader keeps its settings beside it.
mkdir "$work/reader" "$work/floor"
cp "$windows/src/sablorin.exe" "$work/reader/"
cp "$windows/bench/page_floor_win32.exe" "$work/floor/"
wine=$(command -v wine)

echo "== page turn: the reader against page_floor_win32"
"$timer" "$runs" click:400,300,ctrl+Next --quiet 1000 --titled Sablorin -- "$wine" "$work/reader/sablorin.exe" "$book" \
  -- "$wine" "$work/floor/page_floor_win32.exe" "$book"
echo "== first page, start-up with the book: the reader against page_floor_win32"
# From a folder with no settings, so that the reader too opens the book at its first page.
mkdir "$work/reader-start"
cp "$windows/src/sablorin.exe" "$work/reader-start/"
"$timer" "$runs" start --quiet 1000 -- "$wine" "$work/reader-start/sablorin.exe" "$book" \
  -- "$wine" "$work/floor/page_floor_win32.exe" "$book"
