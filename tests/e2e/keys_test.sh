#!/usr/bin/env bash
# Runs the keyshow tool in a private tmux server under several TERM values,
# sends keys the way a person's terminal would, and checks the PC key pairs
# it logs, the glyphs of code page 437 and the colours of attributes 0x17
# and 0x1E on the screen.
source "$(dirname "$0")/lib.sh"

build=${SCRIVON_BUILD_DIR:?SCRIVON_BUILD_DIR is not set}
keyshow=$build/tests/keyshow
[[ -x $keyshow ]] || { echo "FAIL: $keyshow is not built"; exit 1; }
command -v python3 >/dev/null || { echo "FAIL: python3 is needed to read the screen"; exit 1; }

# each failure names the TERM value being tried
term=-
fail() {
  echo "FAIL [$term]: $*"
  failures=$((failures + 1))
}

# waits until the log has more than $1 lines; false after about 5 seconds
wait_lines() {
  local want=$1 i
  for ((i = 0; i < 100; i++)); do
    (($(wc -l <"$log") > want)) && return 0
    sleep 0.05
  done
  return 1
}

wait_screen() {
  local text=$1 i
  for ((i = 0; i < 100; i++)); do
    tm capture-pane -p -t keys 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

# send KEY EXPECTED: sends one tmux key and checks the next logged line
# starts with EXPECTED ("KEY cc ss" or with " shift=xx")
send() {
  local key=$1 expected=$2 before
  ((gone)) && return
  before=$(wc -l <"$log")
  tm send-keys -t keys "$key"
  if ! wait_lines "$before"; then
    fail "$key: nothing logged (expected '$expected')"
    # no use waiting for every further key of a run that has ended
    tm has-session -t keys 2>/dev/null || { gone=1; fail "keyshow ended early"; }
    return
  fi
  local got
  got=$(sed -n "$((before + 1))p" "$log")
  [[ $got == "$expected"* ]] || fail "$key: got '$got', expected '$expected'"
}

check_screen() {
  tm capture-pane -p -e -t keys >"$work/screen.txt"
  python3 - "$work/screen.txt" <<'EOF' || fail "screen: $(cat "$work/screen.err")"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
state = {"fg": None, "bg": None, "bold": False}
cells = []  # (row, glyph, fg, bg, bold)
def apply(params):
    ps = [p for p in params.split(";")] if params else ["0"]
    i = 0
    while i < len(ps):
        p = int(ps[i] or 0)
        if p == 0: state.update(fg=None, bg=None, bold=False)
        elif p == 1: state["bold"] = True
        elif p == 22: state["bold"] = False
        elif 30 <= p <= 37: state["fg"] = p - 30
        elif 90 <= p <= 97: state["fg"] = p - 90 + 8
        elif 40 <= p <= 47: state["bg"] = p - 40
        elif 100 <= p <= 107: state["bg"] = p - 100 + 8
        elif p == 39: state["fg"] = None
        elif p == 49: state["bg"] = None
        elif p in (38, 48) and i + 2 < len(ps) and ps[i + 1] == "5":
            state["fg" if p == 38 else "bg"] = int(ps[i + 2]); i += 2
        i += 1
for row, line in enumerate(text.split("\n")):
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(1) is not None: apply(m.group(1))
        elif m.group(2): cells.append((row, m.group(2), state["fg"], state["bg"], state["bold"]))
def find(glyph):
    for c in cells:
        if c[1] == glyph: return c
    return None
errors = []
for g in "╔═╗║╚╝►◄↑↓→←☺☻░▒▓█╞╡¶§ßπ√":
    if not find(g): errors.append("glyph %s missing" % g)
# curses colours: base 0-7 (4 blue, 3 yellow, 7 white) and brightness
def colour(glyph, base, bright, bg, what):
    c = find(glyph)
    if not c: return
    fg = c[2]
    shown_base = None if fg is None else (fg % 8 if fg < 16 else fg)
    shown_bright = fg is not None and ((8 <= fg < 16) or c[4])
    if shown_base != base or shown_bright != bright or c[3] != bg:
        errors.append("%s (%s) shows fg=%s bg=%s bold=%s" % (what, glyph, fg, c[3], c[4]))
colour("╔", 7, False, 4, "attribute 17 white on blue")
colour("K", 3, True, 4, "attribute 1E yellow on blue")
colour("╞", 3, True, 4, "attribute 1E glyph")
if errors:
    open(sys.argv[1].replace("screen.txt", "screen.err"), "w").write("; ".join(errors))
    sys.exit(1)
EOF
}

run_for_term() {
  term=$1
  infocmp "$term" >/dev/null 2>&1 || { echo "skip: no terminfo entry for $term"; return; }
  log=$work/$term.log
  : >"$log"
  gone=0
  tm new-session -d -s keys -x 80 -y 25 \
    "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 $keyshow $log"
  if ! wait_lines 0 || ! wait_screen "KEYSHOW"; then
    fail "keyshow did not come up"
    tm kill-session -t keys 2>/dev/null
    return
  fi
  check_screen

  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    send "F$i" "$(printf 'KEY 00 %02x' $((0x3a + i)))"
  done
  send S-F1 "KEY 00 54"
  send S-F10 "KEY 00 5d"
  send C-F1 "KEY 00 5e"
  send C-F10 "KEY 00 67"
  send M-F1 "KEY 00 68"
  send M-F10 "KEY 00 71"
  send C-Home "KEY 00 77"
  send C-End "KEY 00 75"
  send C-PgUp "KEY 00 84"
  send C-PgDn "KEY 00 76"
  send C-Left "KEY 00 73"
  send C-Right "KEY 00 74"
  send Home "KEY 00 47"
  send End "KEY 00 4f"
  send PPage "KEY 00 49"
  send NPage "KEY 00 51"
  send Up "KEY 00 48"
  send Down "KEY 00 50"
  send Left "KEY 00 4b"
  send Right "KEY 00 4d"
  send BTab "KEY 00 0f"
  send M-a "KEY 00 1e"
  send M-q "KEY 00 10"
  send M-1 "KEY 00 78"
  send M-0 "KEY 00 81"
  send a "KEY 61 1e shift=00"
  send Enter "KEY 0d 1c"
  send BSpace "KEY 08 0e"
  send Tab "KEY 09 0f"
  send C-a "KEY 01 1e"
  send C-s "KEY 13 1f"
  send C-j "KEY 0a 1c"
  # Ins is a key and flips the Insert toggle
  send IC "KEY 00 52 shift=80"
  send DC "KEY 00 53 shift=80"
  send IC "KEY 00 52 shift=00"
  send Escape "KEY 1b 01"
  # F12 is no key: it only flips Scroll Lock
  tm send-keys -t keys F12
  send x "KEY 78 2d shift=10"
  tm send-keys -t keys F12
  send x "KEY 78 2d shift=00"

  # characters beyond ASCII: a code page 437 glyph is its byte, any other
  # comes with its UTF-8
  send_text() {
    local text=$1 expected=$2 before
    ((gone)) && return
    before=$(wc -l <"$log")
    tm send-keys -t keys -l "$text"
    if wait_lines "$before"; then
      local got
      got=$(sed -n "$((before + 1))p" "$log")
      [[ $got == *"$expected"* ]] || fail "'$text' gave '$got', expected '$expected'"
    else
      fail "'$text': nothing logged"
    fi
  }
  send_text $'\u00e9' "KEY 82 00"
  send_text $'\u20ac' "KEY 00 f0 shift=00 scan:F0 TEXT e2 82 ac"

  # a bracketed paste arrives as one text, not as keys
  local before
  before=$(wc -l <"$log")
  tm set-buffer -b keys "p"$'\n\n'"q"$'\t'$'\u00e9'
  tm paste-buffer -p -r -b keys -t keys
  if wait_lines "$before"; then
    local pasted
    pasted=$(sed -n "$((before + 1))p" "$log")
    [[ $pasted == "KEY 00 f1 shift=00 scan:F1 TEXT 70 0a 0a 71 09 c3 a9" ]] ||
      fail "paste gave '$pasted'"
  else
    fail "paste: nothing logged"
  fi

  tm send-keys -t keys C-x q
  local j
  for ((j = 0; j < 100; j++)); do
    grep -q '^END$' "$log" && break
    sleep 0.05
  done
  grep -q '^END$' "$log" || fail "keyshow did not end on Ctrl-X q"
  tm kill-session -t keys 2>/dev/null
}

# the terminal comes back after a crash signal and after SIGTERM: a shell
# in the pane runs keyshow, and then reports the terminal's modes
run_signal() {
  local signal=$1
  term=signal-$signal
  log=$work/$signal.log
  : >"$log"
  tm new-session -d -s sig -x 80 -y 25 "env -i PATH=/usr/bin:/bin bash --norc"
  tm send-keys -t sig "TERM=tmux-256color LANG=C.UTF-8 $keyshow $log; echo status=\$? >$work/$signal.status; stty -a >$work/$signal.stty" Enter
  if ! wait_lines 0; then
    fail "keyshow did not come up"
    tm kill-session -t sig 2>/dev/null
    return
  fi
  local pid i
  pid=$(sed -n 's/^READY.* pid=\([0-9]*\).*/\1/p' "$log")
  # the screen is up once the alternate screen is
  for ((i = 0; i < 100; i++)); do
    [[ $(tm display -p -t sig '#{alternate_on}') == 1 ]] && break
    sleep 0.05
  done
  kill "-$signal" "$pid"
  for ((i = 0; i < 100; i++)); do
    [[ -s $work/$signal.stty ]] && break
    sleep 0.05
  done
  if [[ ! -s $work/$signal.stty ]]; then
    fail "the shell did not get the terminal back"
  else
    grep -qw -- -icanon "$work/$signal.stty" && fail "canonical mode not restored"
    grep -qw -- -echo "$work/$signal.stty" && fail "echo not restored"
    [[ $(tm display -p -t sig '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
    if [[ $signal == TERM ]]; then
      grep -q '^status=3$' "$work/$signal.status" || fail "exit $(cat "$work/$signal.status"), expected 3"
      grep -q '^END$' "$log" || fail "keyshow did not end its run"
    fi
  fi
  tm kill-session -t sig 2>/dev/null
}

for t in tmux-256color screen-256color xterm-256color screen; do
  run_for_term "$t"
done
run_signal SEGV
run_signal TERM

finish
