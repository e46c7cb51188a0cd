#!/usr/bin/env bash
# Stories of the Windows program under Wine, driven from outside as a reader would, on the
# X display of the run: choose a book in the open dialog, page, close, start again and
# resume; the sliders; a book opened from the command line; the window's title.
#   windows_stories.sh PROGRAM.exe
# Wine's environment (WINEPREFIX, LANG) and DISPLAY come from the caller.
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT
cp "$program" "$work/sablorin.exe"
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }
# Waits up to 20 s (or $patience tenths of a second) for a command to succeed.
wait_for() {
  for _ in $(seq "${patience:-200}"); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
setting() {  # the value of [section] 1= in setup.ini, as UTF-8
  [[ -f setup.ini ]] || return 0
  iconv -f GB18030 -t UTF-8 setup.ini | tr -d '\r' |
    awk -v want="[$1]" '/^\[/ { in_section = ($0 == want); next } in_section && /^1=/ { print substr($0, 3) }'
}
setting_is() { [[ "$(setting "$1")" == "$2" ]]; }
setting_set() { [[ -n "$(setting "$1")" ]]; }

# A GBK book of numbered lines, each 23 bytes with CR LF: line n starts at (n - 1) * 22.
python3 - << 'PY'
lines = ["第%05d行，一行正文。" % n for n in range(1, 3001)]
open("book.txt", "wb").write("\r\n".join(lines).encode("gbk") + b"\r\n")
open("other.txt", "wb").write("另一本书\r\n".encode("gbk") * 10)
PY
line_bytes=23
page_end() { echo $(( ($1 / line_bytes + 600) * line_bytes )); }  # the offset after a page
book="$(winepath -w "$work/book.txt")"
caption=" Sablorin                    [Quolvenna科技出品]"

start_program() {
  wine sablorin.exe "$@" > /dev/null 2>&1 &
  pid=$!
  # Wine's first start in a fresh prefix on a busy machine takes its time.
  patience=600 wait_for xdotool search --onlyvisible --name "^ Sablorin .*Quolvenna" || fail "the window did not come up"
  window=$(xdotool search --onlyvisible --name "^ Sablorin .*Quolvenna" | head -1)
  focus "$window"
}
# No window manager runs: the input focus is set directly, and keys go where it is.
focus() {
  xdotool windowfocus "$1" 2> /dev/null || true
  sleep 0.3
}
close_program() {
  focus "$window"
  xdotool key alt+F4
  wait_for bash -c "! kill -0 $pid" || fail "the window did not close"
  wait "$pid" || fail "the program did not end with 0 when closed"
  pid=
}
choose_book() {
  focus "$window"
  xdotool key ctrl+o
  wait_for xdotool search --onlyvisible --name '^打开$' || fail "no open dialog"
  focus "$(xdotool search --onlyvisible --name '^打开$' | head -1)"
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
}

echo "story: the window's title is the design's"
start_program
[[ "$(xdotool getwindowname "$window")" == "$caption" ]] || fail "title $(xdotool getwindowname "$window")"

echo "story: choose a book in the open dialog, page, close"
choose_book "$book"
wait_for setting_is suming "$book" || fail "the chosen book was not stored: $(setting suming)"
wait_for setting_is fanye "首页" || fail "the first page's mark"
focus "$window"; xdotool key ctrl+Next
wait_for setting_is num "$(page_end 0)" || fail "next page: num=$(setting num)"
focus "$window"; xdotool key ctrl+Next
second=$(page_end "$(page_end 0)")
wait_for setting_is num "$second" || fail "second page: num=$(setting num)"
close_program

echo "story: start again and resume"
start_program
choose_book "$book"
wait_for setting_is fanye "$second" || fail "not resumed: fanye=$(setting fanye)"
focus "$window"; xdotool key ctrl+Next
wait_for setting_is num "$(page_end "$second")" || fail "the resumed page: num=$(setting num)"

echo "story: the background slider recolours the text view"
# Its thumb takes the keys once clicked; End goes to 32, dark grey 0x606060.
read -r x y < <(xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
xdotool mousemove $(( x + 1 + 224 + 60 )) $(( y + 30 )) click 1
xdotool key End
pixel() { import -window root -crop "1x1+$(( x + 400 ))+$(( y + 400 ))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
background_is() { [[ "$(pixel)" == "$1" ]]; }
wait_for background_is "#606060" || fail "the text view's background is $(pixel)"
close_program

echo "story: a book given on the command line opens at once"
other="$(winepath -w "$work/other.txt")"
start_program "$other"
wait_for setting_is suming "$other" || fail "the book of the command line: $(setting suming)"
close_program

echo "story: at two and a half times the scale the window and the open dialog are fitted to the screen"
# A program reads the screen's dots per inch as it starts; the prefix gets 96 back after.
dpi() { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1; }
trap '[[ -n "$pid" ]] && kill "$pid" 2> /dev/null; dpi 96; rm -rf "$work"' EXIT
cp other.txt scaled.txt
scaled="$(winepath -w "$work/scaled.txt")"
# At this scale the open dialog as the system lays it out is taller than the screen.
dpi 240
start_program "$scaled"
dpi 96
wait_for setting_is suming "$scaled" || fail "the book did not open: $(setting suming)"
read -r width height < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
echo "window ${width}x${height} on a screen of ${screen_width}x${screen_height}"
(( width <= screen_width && height <= screen_height )) || fail "the window is larger than the screen"
(( width * 10 > screen_width * 9 && height * 10 > screen_height * 8 )) ||
  fail "the window does not take the screen: ${width}x${height}"
focus "$window"
xdotool key ctrl+o
wait_for xdotool search --onlyvisible --name '^打开$' || fail "no open dialog"
dialog=$(xdotool search --onlyvisible --name '^打开$' | head -1)
dialog_bottom() {
  xdotool getwindowgeometry "$dialog" |
    awk '/Position/ { split($2, p, ","); top = p[2] } /Geometry/ { split($2, s, "x"); print top + s[2] }'
}
dialog_on_screen() { (( $(dialog_bottom) <= screen_height )); }
# The dialog lays itself out after it first shows: what counts is where it settles.
patience=50 wait_for dialog_on_screen || fail "the open dialog runs off the screen to $(dialog_bottom)"
focus "$dialog"
xdotool key Escape
wait_for bash -c "! xdotool search --onlyvisible --name '^打开$'" || fail "the open dialog did not close"
close_program
echo "5 passed, 0 failed"
