#!/usr/bin/env bash
# The option screens in a real terminal: started without names, the title
# screen and then Primary Options; a file named there, Backup File set on
# Profile Options, a phrase macro defined on Alt-Q, EDIT, the macro typed in
# the text, END with Re-Cycle on back to Primary Options, F10 to leave.
source "$(dirname "$0")/lib.sh"

printf 'hello\r\n\x1a' >"$work/Memo.txt"

start_editor
expect_screen "Scrivon Full-Screen Text Editor"
expect_screen "Primary Options"
keys -l "Memo.txt"
keys Enter
expect_screen "File Size ="
keys F4
expect_screen "Profile Options"
keys Down Down
keys -l "Y"
keys Enter
expect_screen "Backup File ════► YES"
keys F6
expect_screen "Data Macro Definitions"
for _ in $(seq 16); do keys Down; done
keys -l "Pmacro text"
keys Enter
expect_screen "Q  P  macro text"
keys F3
expect_screen "Primary Options"
keys F9
expect_screen "START OF TEXT"
keys Down M-q
expect_row 2 "macro texthello"
keys F2
expect_screen "COMMAND"
keys -l "end"
keys Enter
expect_screen "Options set from prior session."
expect_screen "MEMO.TXT"
keys F10
expect_screen "EXITED 0"

cmp -s "$work/Memo.txt" <(printf 'macro texthello\r\n\x1a') || fail "Memo.txt: $(od -c "$work/Memo.txt")"
cmp -s "$work/Memo.bak" <(printf 'hello\r\n\x1a') || fail "no Memo.bak with the old text"
profile=$(ls "$work" | grep -i '^\$txt\$\$\$\$\.prf$')
[[ -n $profile ]] || fail "no profile written: $(ls "$work")"
[[ -n $profile && $(stat -c %s "$work/$profile") -eq 1753 ]] || fail "the profile is not 1,753 bytes"
finish
