#!/usr/bin/env bash
# The program's command line: usage errors, an unwritable data folder, and a headless screenshot.
set -u
exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$exe" --version | grep -q '^cardelia ' || fail "--version"
"$exe" --help | grep -q -- '--headless' || fail "--help"

"$exe" --no-such-option >/dev/null 2>"$tmp/err"; [ $? -eq 2 ] || fail "unknown option exit code"
grep -q '^usage: cardelia' "$tmp/err" || fail "unknown option prints the usage line"
"$exe" --size 12by3 >/dev/null 2>"$tmp/err"; [ $? -eq 2 ] || fail "bad --size exit code"
grep -q 'bad value for --size: 12by3' "$tmp/err" || fail "bad --size message"
"$exe" --today 2026-02-30 >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --today"

mkdir "$tmp/ro" && chmod 500 "$tmp/ro"
if [ "$(id -u)" -ne 0 ]; then
  "$exe" --headless --frames 1 --data-dir "$tmp/ro/sub" 2>"$tmp/err"; [ $? -eq 1 ] || fail "unwritable data folder"
  grep -q "$tmp/ro/sub" "$tmp/err" || fail "unwritable data folder names the path"
fi
"$exe" --headless --frames 1 --data-dir /proc/cardelia 2>"$tmp/err"; [ $? -eq 1 ] || fail "bad data folder exit code"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "bad data folder is one line"
grep -q '/proc/cardelia' "$tmp/err" || fail "bad data folder names the path"

env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$exe" --frames 1 --data-dir "$tmp/d" 2>"$tmp/err"
[ $? -eq 1 ] || fail "no display exit code"
grep -q -- '--headless' "$tmp/err" || fail "no display suggests --headless"

"$exe" --headless --test-scene --frames 60 --screenshot "$tmp/out.png" --data-dir "$tmp/d" || fail "headless run"
[ -s "$tmp/out.png" ] || fail "no screenshot written"
head -c 8 "$tmp/out.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "screenshot is not a PNG"
echo "program command line: all checks passed"
