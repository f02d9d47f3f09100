#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT with no terminal at all: a script drives the
# editor headless (/R, keys from a pipe that stays open) and the editor is
# told to stop. The edit goes to Notes.sav, Notes.txt stays as it was, and
# the exit status tells of the signal, also when the keys end with the
# signal, in either order. A crash leaves no empty file behind. Then a long
# END (a 30 MB file) is stopped in the middle: the editor ends soon, the
# file's name holds the old text or the new one, whole, and the edit is in
# the SAV file.
source "$(dirname "$0")/lib.sh"

# redirected keys, as printf formats: F2 is 0x00 0x3C, Down 0x00 0x50
f2='\x00\x3c'
down='\x00\x50'

# starts the editor headless on $1 (no controlling terminal, no TERM) with
# the keys of the printf format $2 from the FIFO $work/keys, which descriptor 3 holds open; sets
# $pid
start_headless() {
  rm -f "$work/keys"
  mkfifo "$work/keys"
  exec 3<>"$work/keys"
  # shellcheck disable=SC2059
  printf "$2" >&3
  (cd "$work" && exec env -u TERM SCRIVON_BELL=off SCRIVON_EOL=crlf SCRIVON_SCREEN_DUMP="$work/dump.txt" "$binary" "$1" /R \
    <"$work/keys" >"$work/out.txt" 2>"$work/err.txt") &
  pid=$!
}

# waits until the editor has taken every key written and waits for more
wait_for_read() {
  local i
  for ((i = 0; i < 200; i++)); do
    grep -qE "pipe_read|poll" "/proc/$pid/wchan" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the editor never came to wait for keys"
}

# waits for the editor's end within about 10 seconds; sets $status
wait_for_end() {
  local i
  status=none
  for ((i = 0; i < 200; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.05
  done
  fail "the editor did not end after the signal"
  kill -KILL "$pid"
}

original=$'first line\r\nsecond line\r\n\x1a'
edited=$'NEW t line\r\nsecond line\r\n\x1a'

for signal in TERM HUP INT; do
  number=$(kill -l "$signal")
  printf '%s' "$original" >"$work/Notes.txt"
  rm -f "$work"/Notes.sav "$work"/Notes.tmp
  start_headless Notes.txt "${f2}${down}NEW "
  wait_for_read
  kill -"$signal" "$pid"
  wait_for_end
  exec 3>&-
  [[ $status == $((128 + number)) ]] || fail "SIG$signal: exit status $status, expected $((128 + number))"
  cmp -s "$work/Notes.txt" <(printf '%s' "$original") || fail "SIG$signal: Notes.txt was changed"
  cmp -s "$work/Notes.sav" <(printf '%s' "$edited") ||
    fail "SIG$signal: Notes.sav is missing or wrong: $(ls "$work")"
  grep -q "Edit interrupted. Text saved as Notes.sav" "$work/out.txt" ||
    fail "SIG$signal: no word of the save: $(cat "$work/out.txt")"
done

# a pipeline torn down: the signal and the end of the keys come together,
# in either order, and the signal wins over the keys that ran out
for order in signal-first end-first; do
  for ((try = 0; try < 5; try++)); do
    printf '%s' "$original" >"$work/Notes.txt"
    rm -f "$work"/Notes.sav "$work"/Notes.tmp
    start_headless Notes.txt "${f2}${down}NEW "
    wait_for_read
    if [[ $order == signal-first ]]; then
      kill -TERM "$pid"
      exec 3>&-
    else
      exec 3>&-
      kill -TERM "$pid"
    fi
    wait_for_end
    [[ $status == 143 ]] || fail "$order: exit status $status, expected 143: $(cat "$work/err.txt")"
    cmp -s "$work/Notes.sav" <(printf '%s' "$edited") ||
      fail "$order: Notes.sav is missing or wrong: $(ls "$work")"
    [[ ! -e $work/Notes.tmp ]] || fail "$order: Notes.tmp was left behind"
  done
done

# a crash leaves no empty file behind that the run made: neither the
# interim Notes.tmp nor a new file, headless or on a terminal
sanitized=false
grep -qa __asan_init "$binary" && sanitized=true
for signal in SEGV ABRT; do
  for name in Notes.txt New.txt; do
    printf '%s' "$original" >"$work/Notes.txt"
    rm -f "$work"/Notes.sav "$work"/Notes.tmp "$work"/New.txt
    start_headless "$name" ""
    wait_for_read
    [[ -e $work/Notes.tmp || -e $work/New.txt ]] || fail "SIG$signal $name: the run made no file"
    kill -"$signal" "$pid"
    wait_for_end
    exec 3>&-
    # a sanitizer build reports a SIGSEGV and ends in its own way
    [[ $status == $((128 + $(kill -l "$signal"))) || ($sanitized && $status != 0) ]] ||
      fail "SIG$signal $name: exit status $status"
    [[ ! -e $work/Notes.tmp && ! -e $work/New.txt ]] || fail "SIG$signal $name: left $(ls "$work")"
    cmp -s "$work/Notes.txt" <(printf '%s' "$original") || fail "SIG$signal $name: Notes.txt changed"
  done
done
printf '%s' "$original" >"$work/Notes.txt"
start_editor Notes.txt
expect_screen "Complete file has been read into buffer."
[[ -e $work/Notes.tmp ]] || fail "the terminal run made no Notes.tmp"
pane=$(tm display -p -t ed '#{pane_pid}')
editor=$(ps -o pid= --ppid "$pane" | tr -d ' ')
kill -SEGV "$editor"
expect_screen "EXITED 1"
if ! $sanitized; then
  screen_text | grep -q "EXITED 139" || fail "a crash on a terminal: $(screen_text | grep EXITED)"
fi
[[ ! -e $work/Notes.tmp ]] || fail "a crash on a terminal left Notes.tmp"
tm kill-session -t ed 2>/dev/null

# a long END stopped in the middle
python3 - "$work/Big.txt" <<'PY'
import sys
line = b"".join(bytes([97 + i % 26]) for i in range(60)) + b"\r\n"
with open(sys.argv[1], "wb") as f:
    for i in range(500000):
        f.write(b"%07d " % i + line)
    f.write(b"\x1a")
PY
cp "$work/Big.txt" "$work/old.txt"
rm -f "$work"/Big.sav
start_headless Big.txt "${f2}${down}X${f2}end\r"
# END is under way once its interim file grows
for ((i = 0; i < 400; i++)); do
  size=$(stat -c %s "$work/Big.tmp" 2>/dev/null || echo 0)
  ((size > 2000000)) && break
  sleep 0.025
done
((size > 2000000)) || fail "END never began to write Big.tmp"
started=$(date +%s%N)
kill -TERM "$pid"
# the work stops, and the way out begins the SAV file
for ((i = 0; i < 400; i++)); do
  [[ -e $work/Big.sav ]] && break
  sleep 0.005
done
stopped=$(date +%s%N)
wait_for_end
ended=$(date +%s%N)
exec 3>&-
echo "SIGTERM during a long END: stopped after $(((stopped - started) / 1000000)) ms," \
  "ended after $(((ended - started) / 1000000)) ms (the edit saved as Big.sav)"
[[ $status == 143 ]] || fail "long END: exit status $status, expected 143"
new_text() { sed '1s/^./X/' "$work/old.txt"; }
if cmp -s "$work/Big.txt" "$work/old.txt"; then
  cmp -s "$work/Big.sav" <(new_text) || fail "long END: Big.sav does not hold the edit"
else
  cmp -s "$work/Big.txt" <(new_text) || fail "long END: Big.txt is neither the old text nor the new"
fi
finish
