#!/usr/bin/env bash
# Start-up with damaged content and saves: one clear line and exit 1 where the game cannot go on; what can be
# read is kept (with a copy of the damaged file) where it can.
set -u
exe=$1
source_content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Runs the game for a few frames on a fresh copy of the content where FILE is replaced by TEXT (or removed
# when TEXT is "-"); expects exit 1 and exactly one line on standard error naming the file.
content_case() {
  local file=$1 text=$2
  rm -rf "$tmp/content" "$tmp/data"
  cp -r "$source_content" "$tmp/content"
  if [ "$text" = "-" ]; then rm "$tmp/content/$file"; else printf '%s' "$text" > "$tmp/content/$file"; fi
  CARDELIA_CONTENT_DIR="$tmp/content" timeout 60 "$exe" --headless --frames 10 --data-dir "$tmp/data" \
    >/dev/null 2>"$tmp/err"
  local code=$?
  [ $code -eq 1 ] || fail "$file (${text:0:20}): exit $code, not 1: $(cat "$tmp/err")"
  [ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "$file (${text:0:20}): not one line: $(cat "$tmp/err")"
  grep -q "$tmp/content/$file" "$tmp/err" || fail "$file (${text:0:20}): the line does not name the file: $(cat "$tmp/err")"
}
deep=$(head -c 200000 /dev/zero | tr '\0' '[')
for file in GameSettings.json WindowsSettings.json board/StageLayout.json; do
  content_case "$file" "-"
  content_case "$file" '{"cut off":'
  content_case "$file" "$deep"
done

# A folder given as the script.
mkdir "$tmp/folder"
timeout 60 "$exe" --headless --data-dir "$tmp/data" --script "$tmp/folder" >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] || fail "a folder as the script: exit code"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "a folder as the script: not one line"
grep -q "$tmp/folder" "$tmp/err" || fail "a folder as the script: the line does not name it"

# A damaged prefs.json: the readable entries survive the run, the damaged file is kept beside it.
rm -rf "$tmp/data" && mkdir "$tmp/data"
printf '{\n "StartCallendarDate": {\n  "string": "2020:3:15"\n },\n "launchCount": {\n  "int": 41\n },\n "x": {\n  "int": 1' \
  > "$tmp/data/prefs.json"
cp "$tmp/data/prefs.json" "$tmp/damaged"
printf 'state\nquit\n' | timeout 60 "$exe" --headless --data-dir "$tmp/data" --script - >/dev/null 2>"$tmp/err" \
  || fail "damaged prefs.json: the game did not go on: $(cat "$tmp/err")"
copies=("$tmp"/data/prefs.json.damaged-*)
[ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "damaged prefs.json: no copy kept"
cmp -s "${copies[0]}" "$tmp/damaged" || fail "damaged prefs.json: the copy differs from the damaged file"
# (the start counts one more launch, so the count may have moved on from 41; the start date is only read)
grep -q '"launchCount"' "$tmp/data/prefs.json" && grep -q '2020:3:15' "$tmp/data/prefs.json" \
  || fail "damaged prefs.json: a readable entry was lost"
grep -q '2020:3:15' "$tmp/data/prefs.json" || fail "damaged prefs.json: the start date was lost"

# A FIFO and a link to /dev/zero in place of prefs.json: start-up neither blocks nor reads without end.
for kind in fifo zero; do
  rm -rf "$tmp/data" && mkdir "$tmp/data"
  if [ $kind = fifo ]; then mkfifo "$tmp/data/prefs.json"; else ln -s /dev/zero "$tmp/data/prefs.json"; fi
  printf 'state\nquit\n' | timeout 60 "$exe" --headless --data-dir "$tmp/data" --script - >/dev/null 2>"$tmp/err"
  code=$?
  [ $code -ne 124 ] || fail "$kind prefs.json: start-up hung"
  grep -q "$tmp/data/prefs.json" "$tmp/err" || fail "$kind prefs.json: no line names it"
done

# Temporary files a killed run left are removed at start.
rm -rf "$tmp/data" && mkdir "$tmp/data"
touch "$tmp/data/prefs.json.tmp999999999" "$tmp/data/PlayerPrefs.txt.tmp999999998" "$tmp/data/QASettings.ini.tmp999999997"
printf 'quit\n' | timeout 60 "$exe" --headless --data-dir "$tmp/data" --script - >/dev/null 2>&1
ls "$tmp/data" | grep -q '\.tmp[0-9]' && fail "stale temporary files were left: $(ls "$tmp/data")"
echo "start-up with damaged files: all checks passed"
