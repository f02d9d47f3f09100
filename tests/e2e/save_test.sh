#!/usr/bin/env bash
# A person opens an existing file, changes its first line, and saves with
# END on the command line: the file holds the new text, the old one is kept
# as .bak (Backup File on in the profile), and no interim file is left.
source "$(dirname "$0")/lib.sh"

printf 'first line\r\nsecond line\r\n\x1a' >"$work/Notes.txt"
write_profile "$work/\$TXT\$\$\$\$.PRF" 0x38   # Backup File, Read Input, Re-Cycle

start_editor Notes.txt
expect_screen "first line"
expect_screen "START OF TEXT"
keys Down
keys IC   # insert mode: the text handler starts in overtype
keys -l "NEW "
keys F2
expect_screen "COMMAND"
keys -l "end"
keys Enter
expect_screen "EXITED 0"

got=$(od -An -c "$work/Notes.txt" | tr -s ' ')
want=$(printf 'NEW first line\r\nsecond line\r\n\x1a' | od -An -c | tr -s ' ')
[[ $got == "$want" ]] || fail "Notes.txt holds '$got', expected '$want'"
[[ -f $work/Notes.bak ]] || fail "no Notes.bak"
cmp -s "$work/Notes.bak" <(printf 'first line\r\nsecond line\r\n\x1a') || fail "Notes.bak is not the old text"
ls "$work" | grep -qi '\.tmp$' && fail "an interim file is left: $(ls "$work")"
ls "$work" | grep -q 'NOTES' && fail "a name was spelled in upper case: $(ls "$work")"
finish
