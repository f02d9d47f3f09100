#!/usr/bin/env bash
# Two terminals, one file: `scrivon a.txt` in both. The second is told at
# once that another session edits the file and may only read it; the first
# changes a line and saves with END, the second leaves with QUIT. The edit
# is in the file, and nothing else is left beside it.
source "$(dirname "$0")/lib.sh"

printf 'first line\r\nsecond line\r\n\x1a' >"$work/a.txt"

start_editor a.txt
expect_screen "first line"
tm new-session -d -s second -x 80 -y 25 -c "$work" \
  "env TERM=tmux-256color SCRIVON_BELL=off $binary a.txt; echo EXITED \$?; sleep 30"

# waits until the second terminal shows the text
expect_second() {
  local i
  for ((i = 0; i < 200; i++)); do
    tm capture-pane -p -t second | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the second terminal never showed '$1'"
  tm capture-pane -p -t second
}

expect_second "File is being EDITED in another session. Read Only option is on."
expect_second "first line"
tm send-keys -t second F2
expect_second "Input file is READ ONLY, cannot modify."

change_first_line_and_end

tm send-keys -t second -l "quit"
tm send-keys -t second Enter
expect_second "EXITED 0"

got=$(od -An -c "$work/a.txt" | tr -s ' ')
want=$(printf 'Xirst line\r\nsecond line\r\n\x1a' | od -An -c | tr -s ' ')
[[ $got == "$want" ]] || fail "a.txt holds '$got', expected '$want'"
others=$(ls "$work" | grep -v -e '^a\.txt$' -e '^tmux\.conf$')
[[ -z $others ]] || fail "files left beside a.txt: $others"
finish
