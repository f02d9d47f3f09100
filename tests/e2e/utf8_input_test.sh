#!/usr/bin/env bash
# A person with a UTF-8 locale opens a UTF-8 file, types é and € and pastes
# three lines with a blank one among them (a bracketed paste, as a desktop
# terminal sends it), and saves with END: the file holds exactly the UTF-8
# that any UTF-8 editor would have written.
source "$(dirname "$0")/lib.sh"

export LANG=C.UTF-8 LC_ALL=C.UTF-8 SCRIVON_EOL=lf
printf 'Caf\xc3\xa9 au lait\nsecond line\n' >"$work/notes.txt"

start_editor notes.txt
expect_screen "Café au lait"
keys Down
keys IC   # insert mode: the text handler starts in overtype
keys -l "é€ "
expect_screen "é"
# down to the END bar, where the paste goes after the last line
keys Down Down
tm set-buffer -b block "one"$'\n\n'"three"$'\n'
tm paste-buffer -p -b block -t ed
expect_screen "three"
keys F2
expect_screen "COMMAND"
keys -l "end"
keys Enter
expect_screen "EXITED 0"

want=$(printf '\xc3\xa9\xe2\x82\xac Caf\xc3\xa9 au lait\nsecond line\none\n\nthree\n' | od -An -tx1)
got=$(od -An -tx1 "$work/notes.txt")
[[ $got == "$want" ]] || fail "notes.txt holds$got, expected$want"
finish
