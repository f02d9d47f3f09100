#!/usr/bin/env bash
# The editor takes the window's size: in 80 x 24 (what most terminals open
# with) it shows 23 text rows and the key labels at once; grown to 132 x 43
# it shows 42 text rows of 124 line columns, and what was typed before the
# resize stays where it was and is saved.
source "$(dirname "$0")/lib.sh"

python3 - "$work/notes.txt" <<'PY'
import sys
lines = ["line %03d" % i for i in range(1, 61)]
lines[4] = "".join(chr(ord("a") + i % 26) for i in range(200))
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode())
PY

tm new-session -d -s ed -x 80 -y 24 -c "$work" \
  "env TERM=tmux-256color SCRIVON_BELL=off SCRIVON_EOL=crlf $binary notes.txt; echo EXITED \$?; sleep 30"
expect_row 1 "START OF TEXT"
expect_row 23 "line 022"
expect_row 24 "Complete file has been read into buffer."
screen_text | grep -q "enlarge the window" && fail "a notice at 80 x 24: $(screen_text)"
keys Down Down
keys -l "AB"
expect_row 3 "ABne 002"

tm resize-window -t ed -x 132 -y 43
expect_row 42 "line 041"
expect_row 43 "KEYS"
long=$(screen_text | sed -n 6p | sed "s/^.*║//")
[[ ${#long} == 124 ]] || fail "the long line shows ${#long} columns, expected 124: '$long'"
keys -l "CD"
expect_row 3 "ABCD 002"

tm resize-window -t ed -x 80 -y 24
expect_row 23 "line 022"
keys Down
expect_row 24 "KEYS"
keys F2
expect_row 23 "COMMAND"
keys -l "end"
keys Enter
expect_screen "EXITED 0"
sed -n 2p "$work/notes.txt" | grep -q "^ABCD 002" || fail "notes.txt line 2: $(sed -n 2p "$work/notes.txt")"
finish
