#!/usr/bin/env bash
# HELP in a real terminal, as a newcomer meets it: a new file opens in INPUT
# mode, a line is typed, Enter on the next line reaches the command line,
# `help` shows the pages, PgDn turns them, any other key brings back the
# screen as it was (attributes and cursor too), and END saves the line.
source "$(dirname "$0")/lib.sh"
export SCRIVON_EOL=lf

start_editor letter.txt
expect_screen "START OF TEXT"
keys -l "Dear Sir,"
keys Enter Enter
expect_screen "COMMAND"
tm capture-pane -p -e -t ed >"$work/before.txt"
cursor_before=$(tm display -p -t ed '#{cursor_x},#{cursor_y}')

keys -l "help"
keys Enter
expect_screen "Help: Keys, Saving and Leaving"
expect_screen "To save and leave:       END on the command line"
keys NPage
expect_screen "Help: Commands"
expect_screen "HELP, ?"
keys NPage
expect_screen "Help: Line Commands"
keys PPage PPage
expect_screen "Page 1 of 4"
keys -l "q"
expect_screen "COMMAND"
tm capture-pane -p -e -t ed >"$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" ||
  fail "the screen after HELP differs: $(diff "$work/before.txt" "$work/after.txt" | head -10)"
cursor_after=$(tm display -p -t ed '#{cursor_x},#{cursor_y}')
[[ $cursor_after == "$cursor_before" ]] || fail "cursor $cursor_after, was $cursor_before"

keys -l "end"
keys Enter
expect_screen "EXITED 0"
[[ $(cat "$work/letter.txt"; echo .) == $'Dear Sir,\n.' ]] ||
  fail "saved: $(od -c "$work/letter.txt" | head -5)"
finish
