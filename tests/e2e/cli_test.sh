#!/usr/bin/env bash
# The program from a shell: --help, -h and --version answer and never start
# the editor, an unknown option is refused, "--" ends the options, and a run
# without a terminal takes SCRIVON_DISPLAY; in a terminal the first screen shows the bars, the text and the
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

out=$(cd "$work" && "$binary" -h </dev/null)
rc=$?
((rc == 0)) && [[ $out == "usage: scrivon"* ]] || fail "-h exited $rc, printed '${out:0:40}'"

# an argument beginning with "-" is an unknown option: two lines on
# standard error, nothing on standard output, exit status 2
for args in "--bogus" "-x" "Notes.txt -q" "- Notes.txt" "/R -v Notes.txt"; do
  # shellcheck disable=SC2086
  out=$(cd "$work" && "$binary" $args </dev/null 2>"$work/../stderr.$$")
  rc=$?
  err=$(cat "$work/../stderr.$$")
  rm -f "$work/../stderr.$$"
  option=$(printf '%s\n' $args | grep -m1 '^-')
  ((rc == 2)) || fail "'$args' exited $rc, expected 2"
  [[ -z $out ]] || fail "'$args' printed '$out' on standard output"
  want=$(printf "scrivon: unknown option '%s' (a file of that name: scrivon -- %s)\nusage: scrivon [INPUT [OUTPUT]] [/R]" "$option" "$option")
  [[ $err == "$want" ]] || fail "'$args' told '$err'"
done
[[ -z $(ls "$work" | grep -v '^tmux.conf$') ]] || fail "options made files: $(ls "$work")"

# "--" ends the options: the file named -x is edited (headless, its first
# screen dumped)
printf 'dash file\r\n\x1a' >"$work/-x"
(cd "$work" && TERM=dumb SCRIVON_SCREEN_DUMP="$work/dump" "$binary" -- -x /R </dev/null >/dev/null 2>&1)
rc=$?
((rc == 3)) || fail "'-- -x' exited $rc, expected 3 (keys ran out)"
[[ $(sed -n 2p "$work/dump" 2>/dev/null) == ".......║dash file"* ]] || fail "'-- -x' did not show -x: $(head -3 "$work/dump")"

# without a terminal SCRIVON_DISPLAY still chooses the display: mono draws
# the text in 07 and the bars in 78, colour in 17 and 4F
for display in mono color; do
  (cd "$work" && TERM=dumb SCRIVON_DISPLAY=$display SCRIVON_SCREEN_DUMP="$work/dump" "$binary" -- -x /R </dev/null >/dev/null 2>&1)
  attrs=$(sed -n '27p;28p' "$work/dump" | cut -c 17-18,79-80 | tr '\n' ' ')
  case $display in
  mono) want="0f78 0707 " ;;
  color) want="1e4f 1717 " ;;
  esac
  [[ $attrs == "$want" ]] || fail "SCRIVON_DISPLAY=$display: attributes '$attrs', expected '$want'"
done
# dual offers SCREEN (F1, then F5 of key set 1) headless too: the keys
# \033Y and \033] switch to the monochrome display
(cd "$work" && printf '\033Y\033]' | TERM=dumb SCRIVON_DISPLAY=dual SCRIVON_SCREEN_DUMP="$work/dump" \
  "$binary" -- -x /R >/dev/null 2>&1)
attrs=$(sed -n '27p;28p' "$work/dump" | cut -c 17-18,79-80 | tr '\n' ' ')
[[ $attrs == "0f78 0707 " ]] || fail "SCREEN with SCRIVON_DISPLAY=dual: attributes '$attrs', expected '0f78 0707 '"
rm -f "$work/-x" "$work/-x.tmp" "$work/dump"

printf 'first line\r\nsecond line\r\n\x1a' >"$work/Notes.txt"

# a terminal smaller than 80 x 24 gets a one-line notice that says so; a
# key typed meanwhile waits, and when the window grows the editor's screen
# shows and the key has its effect (Down: the message gives way to the key
# labels)
tm new-session -d -s ed -x 80 -y 23 -c "$work" \
  "env TERM=tmux-256color SCRIVON_BELL=off $binary Notes.txt; echo EXITED \$?; sleep 30"
expect_row 1 "Scrivon needs 80 x 24: enlarge the window (in tmux also: set status off)"
[[ $(screen_text | grep -c .) == 1 ]] || fail "the notice is not one line: $(screen_text)"
keys Down
sleep 0.3
tm resize-window -t ed -x 80 -y 24
expect_row 2 "first line"
expect_row 24 "KEYS"
tm kill-session -t ed

# SCRIVON_SCREEN=80x25 keeps the adapter's screen, which 24 rows cannot show
tm new-session -d -s ed -x 80 -y 24 -c "$work" \
  "env TERM=tmux-256color SCRIVON_BELL=off SCRIVON_SCREEN=80x25 $binary Notes.txt; sleep 30"
expect_row 1 "Scrivon needs 80 x 25: enlarge the window (in tmux also: set status off)"
tm resize-window -t ed -x 80 -y 25
expect_row 2 "first line"
tm kill-session -t ed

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
