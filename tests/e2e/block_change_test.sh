#!/usr/bin/env bash
# Line commands and a change in a real terminal: a block of two lines moved
# with MM and A, every "old" changed with CF, END. The saved file must hold
# exactly the expected bytes.
source "$(dirname "$0")/lib.sh"

printf 'alpha\r\nbeta\r\ngamma\r\ndelta\r\nold one\r\ntwo old old\r\n\x1a' >"$work/Block.txt"

start_editor Block.txt
expect_screen "alpha"
keys Down F3
keys -l "mm"
keys Down
keys -l "mm"
keys Down Down
keys -l "a"
keys Enter
expect_row 2 "gamma"
expect_row 4 "alpha"
keys F2
expect_screen "COMMAND"
keys -l "cf /old/new/ *"
keys Enter
expect_screen "two new new"
keys -l "end"
keys Enter
expect_screen "EXITED 0"

want=$(printf 'gamma\r\ndelta\r\nalpha\r\nbeta\r\nnew one\r\ntwo new new\r\n\x1a' | od -An -c)
got=$(od -An -c "$work/Block.txt")
[[ $got == "$want" ]] || fail "Block.txt holds: $got"
finish
