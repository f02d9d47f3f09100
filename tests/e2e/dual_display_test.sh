#!/usr/bin/env bash
# SCRIVON_DISPLAY=dual offers SCREEN on key 15; it switches to the other
# display and back, and the text and the key labels are drawn again.
source "$(dirname "$0")/lib.sh"

export SCRIVON_DISPLAY=dual
printf 'first line\r\nsecond line\r\n\x1a' >"$work/Notes.txt"
start_editor Notes.txt
expect_row 2 "first line"
keys Down F1
expect_row 25 "5SCREEN"
keys F5
expect_row 25 "01 KEYS"
expect_row 2 "first line"
expect_row 3 "second line"
keys F1
expect_row 25 "5SCREEN"
keys F5
expect_row 25 "01 KEYS"
expect_row 2 "first line"
keys F2
expect_screen "COMMAND"
keys -l "quit"
keys Enter
expect_screen "EXITED 0"
finish
