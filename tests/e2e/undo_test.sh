#!/usr/bin/env bash
# UNDO and REDO in a real terminal: a line typed over and a change on the
# command line taken back with Ctrl-Z and UNDO, one of them done again with
# REDO, and the saved file holding exactly the text the screen showed.
source "$(dirname "$0")/lib.sh"
export SCRIVON_EOL=lf

printf 'alpha line one\nbeta line two\ngamma line three\n' >"$work/notes.txt"

start_editor notes.txt
expect_screen "alpha line one"
keys Down Down
keys -l "XXXX"
expect_row 3 "XXXX line two"
keys C-z
expect_row 3 "beta line two"
keys Down
keys -l "G"
keys F2
keys -l "cf /line/LINE/ *"
keys Enter
expect_row 4 "Gamma LINE three"
keys -l "undo 2"
keys Enter
expect_row 4 "gamma line three"
keys -l "redo"
keys Enter
expect_row 4 "Gamma line three"
keys -l "redo"
keys Enter
expect_row 2 "alpha LINE one"
keys -l "redo"
keys Enter
expect_screen "Nothing to REDO."
keys -l "end"
keys Enter
expect_screen "EXITED 0"
expected=$'alpha LINE one\nbeta LINE two\nGamma LINE three\n'
[[ $(cat "$work/notes.txt"; echo .) == "$expected." ]] ||
  fail "saved: $(od -c "$work/notes.txt" | head -5)"
finish
