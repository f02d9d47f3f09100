#!/usr/bin/env bash
# A person edits a file and the terminal goes away before END: the editor
# saves the edited text as Notes.sav beside it, leaves Notes.txt as it was,
# and ends. First with a SIGHUP sent to the editor, then SIGTERM and SIGINT,
# then with the terminal itself closed under it.
source "$(dirname "$0")/lib.sh"

original=$(printf 'first line\r\nsecond line\r\n\x1a' | od -An -c | tr -s ' ')
want=$(printf 'NEW t line\r\nsecond line\r\n\x1a' | od -An -c | tr -s ' ')

editor_pid() {
  local pane_pid
  pane_pid=$(tm display-message -p -t ed '#{pane_pid}')
  pgrep -P "$pane_pid" -x scrivon
}

edit_notes() {
  printf 'first line\r\nsecond line\r\n\x1a' >"$work/Notes.txt"
  rm -f "$work"/Notes.sav "$work"/Notes.tmp
  start_editor Notes.txt
  expect_screen "first line"
  keys Down
  keys -l "NEW "
  expect_screen "NEW t line"  # typed over the start of the line
}

check_saved() {
  local how=$1 got
  [[ -f $work/Notes.sav ]] || { fail "$how: no Notes.sav in $(ls "$work")"; return; }
  got=$(od -An -c "$work/Notes.sav" | tr -s ' ')
  [[ $got == "$want" ]] || fail "$how: Notes.sav holds '$got', expected '$want'"
  got=$(od -An -c "$work/Notes.txt" | tr -s ' ')
  [[ $got == "$original" ]] || fail "$how: Notes.txt was changed to '$got'"
}

# 1. SIGHUP: the exit status tells of the signal, the terminal is given back
edit_notes
pid=$(editor_pid)
[[ -n $pid ]] || fail "no editor process found"
kill -HUP "$pid"
expect_screen "EXITED 129"
check_saved "SIGHUP"
tm kill-session -t ed 2>/dev/null

# 2. SIGTERM and SIGINT likewise
for signal in TERM INT; do
  edit_notes
  pid=$(editor_pid)
  [[ -n $pid ]] || fail "no editor process found"
  kill -"$signal" "$pid"
  expect_screen "EXITED $((128 + $(kill -l "$signal")))"
  check_saved "SIG$signal"
  tm kill-session -t ed 2>/dev/null
done

# 3. the terminal closed under the editor
edit_notes
pid=$(editor_pid)
[[ -n $pid ]] || fail "no editor process found"
tm kill-session -t ed
for ((i = 0; i < 200; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the editor is still running after its terminal went away"
check_saved "terminal closed"
finish
