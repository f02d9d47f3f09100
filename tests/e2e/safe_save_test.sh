#!/usr/bin/env bash
# A person edits a private file (mode 0600) through a symbolic link, in a
# directory where an earlier crash left Notes.tmp, and saves with END: the
# link stays a link, the file it leads to holds the new text and keeps its
# mode, and the earlier Notes.tmp is kept as Notes.sav, as the start says.
source "$(dirname "$0")/lib.sh"

mkdir "$work/real"
printf 'first line\r\nsecond line\r\n' >"$work/real/Notes.txt"
chmod 0600 "$work/real/Notes.txt"
ln -s real/Notes.txt "$work/link.txt"
printf 'the only copy\r\n' >"$work/real/Notes.tmp"

start_editor link.txt
expect_screen "first line"
change_first_line_and_end
expect_screen "Earlier file NOTES.TMP kept as NOTES.SAV."

[[ -L $work/link.txt ]] || fail "link.txt is no longer a link"
got=$(od -An -c "$work/real/Notes.txt" | tr -s ' ')
want=$(printf 'Xirst line\r\nsecond line\r\n' | od -An -c | tr -s ' ')
[[ $got == "$want" ]] || fail "Notes.txt holds '$got', expected '$want'"
mode=$(stat -c %a "$work/real/Notes.txt")
[[ $mode == 600 ]] || fail "Notes.txt has mode $mode, expected 600"
cmp -s "$work/real/Notes.sav" <(printf 'the only copy\r\n') || fail "Notes.sav is not the earlier Notes.tmp"
ls "$work/real" | grep -qi '\.tmp$' && fail "an interim file is left: $(ls "$work/real")"
finish
