#!/usr/bin/env bash
# The program from a shell: --help and --version answer and never start the
# editor; in a terminal the first screen shows the bars, the text and the
# key labels, and QUIT on the command line leaves the file as it was.
source "$(dirname "$0")/lib.sh"

out=$(cd "$work" && "$binary" --help </dev/null)
rc=$?
((rc == 0)) || fail "--help exited $rc"
for word in "usage: scrivon" "INPUT" "OUTPUT" "/R" "EDIT=" "SCRIVON_DRIVES" "SCRIVON_DISPLAY"; do
  [[ $out == *"$word"* ]] || fail "--help does not mention '$word'"
done

out=$(cd "$work" && "$binary" --version </dev/null | od -An -c | tr -s ' ')
rc=${PIPESTATUS[0]}
want=$(printf 'Scrivon Full-Screen Text Editor\r\nVersion 1.11\r\n' | od -An -c | tr -s ' ')
[[ $out == "$want" ]] || fail "--version printed '$out'"
[[ -z $(ls "$work" | grep -v '^tmux.conf$') ]] || fail "--help or --version made files: $(ls "$work")"

printf 'first line\r\nsecond line\r\n\x1a' >"$work/Notes.txt"
start_editor Notes.txt
expect_row 1 "START OF TEXT"
expect_row 2 "first line"
expect_row 3 "second line"
expect_row 4 "END OF TEXT"
expect_row 25 "Complete file has been read into buffer."
keys Down
expect_row 25 "KEYS"
keys -l "CHANGED"
keys F2
expect_screen "COMMAND"
keys -l "quit"
keys Enter
expect_screen "QUIT anyway?"
keys -l "y"
expect_screen "EXITED 0"
cmp -s "$work/Notes.txt" <(printf 'first line\r\nsecond line\r\n\x1a') || fail "QUIT changed Notes.txt"
ls "$work" | grep -qi '\.tmp$' && fail "QUIT left an interim file: $(ls "$work")"
finish
