#!/usr/bin/env bash
# A whole editing session in a real terminal: typing in insert and overtype
# mode, INPUT mode, DELETE and UNDELE, SPLIT, paging, scrolling sideways,
# VIEW mode, the command line with TOP, BOTTOM and END. The saved file must
# hold exactly the expected bytes.
source "$(dirname "$0")/lib.sh"
# a DOS file, edited and saved in the DOS format
export SCRIVON_EOL=crlf

python3 - "$work/Lines.txt" <<'PY'
import sys
lines = [f"line {n:02d}" for n in range(1, 61)] + ["tagged \x18x\x19text"]
open(sys.argv[1], "wb").write("".join(l + "\r\n" for l in lines).encode() + b"\x1a")
PY

start_editor Lines.txt
expect_screen "line 01"
keys Down IC
keys -l "A-"
keys IC Home
keys -l "B"
expect_screen "B-line 01"
# F5 opens a new row below the cursor line, its prefix INSERT►► (row 25
# shows "5INSERT" all along, so the row itself is what tells)
keys F5
expect_row 3 "INSERT►►"
keys -l "new one"
keys Enter Enter
keys C-PgUp Down Down Down F6
expect_row 4 "line 03"
keys F1 F6 F1 F1 F1
expect_row 4 "line 02"
# the cursor is in column 1: four steps right put it on the blank
keys Down Right Right Right Right F7
expect_row 6 " 03"
keys PgDn PgDn PgUp C-PgDn C-PgUp
keys Down C-Home C-Home
keys F2
expect_screen "WI→ 21: 92"
keys -l "left 100"
keys Enter
expect_screen "WI→  1: 72"
keys -l "bottom"
keys Enter
expect_screen "line 60"
keys F2 F4
expect_screen "tagged text"
keys F4 F2
keys -l "top"
keys Enter
expect_screen "START OF TEXT"
keys -l "end"
keys Enter
expect_screen "EXITED 0"

python3 - "$work/Lines.txt" <<'PY' || fail "the saved file differs"
import sys
lines = ["B-line 01", "new one", "line 02", "line", " 03"]
lines += [f"line {n:02d}" for n in range(4, 61)] + ["tagged \x18x\x19text"]
want = "".join(l + "\r\n" for l in lines).encode() + b"\x1a"
got = open(sys.argv[1], "rb").read()
if got != want:
    print("got ", got[:120], "...", got[-40:])
    print("want", want[:120], "...", want[-40:])
    sys.exit(1)
PY
finish
