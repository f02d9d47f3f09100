# Shared by the end-to-end tests: the real binary in a private tmux server,
# keys sent as a person types them, and waits on what the screen shows.
set -u

binary=$(realpath "${SCRIVON_BINARY:?SCRIVON_BINARY is not set}")
[[ -x $binary ]] || { echo "FAIL: $binary is not built"; exit 1; }
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }

server=scrivon-e2e-$$-$RANDOM
work=$(mktemp -d)
failures=0

cleanup() {
  tmux -L "$server" kill-server 2>/dev/null
  # a server that ended with its last session leaves its socket behind
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$server"
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -s escape-time 10
set -g status off
set -g default-terminal tmux-256color
CONF

tm() { tmux -L "$server" -f "$work/tmux.conf" "$@"; }

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# starts the editor in $work with the given arguments in an 80 x 25 window
start_editor() {
  tm new-session -d -s ed -x 80 -y 25 -c "$work" \
    "env TERM=tmux-256color SCRIVON_BELL=off $binary $*; echo EXITED \$?; sleep 30"
}

screen_text() { tm capture-pane -p -t ed 2>/dev/null; }

# waits until the screen shows the text; false after about 10 seconds
wait_for() {
  local text=$1 i
  for ((i = 0; i < 200; i++)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

expect_screen() {
  wait_for "$1" || { fail "screen never showed '$1'"; screen_text; }
}

keys() { tm send-keys -t ed "$@"; }

# overtypes the first character of the first line with X and saves with
# END; the editor must then have ended with status 0
change_first_line_and_end() {
  keys Down
  keys -l "X"
  keys F2
  expect_screen "COMMAND"
  keys -l "end"
  keys Enter
  expect_screen "EXITED 0"
}

# a 564-byte profile with the built-in options, FileOptions replaced
write_profile() {
  local path=$1 file_options=$2
  python3 - "$path" "$file_options" <<'PY'
import sys
b = bytearray(564)
b[0] = int(sys.argv[2], 0); b[1] = 0x48; b[2] = 12; b[3] = 20; b[4] = 1; b[5] = 254
for c in range(254): b[8 + c] = 7 - c % 8
b[518:522] = bytes([0x12, 0x1B, 0x32, 0x0A])
b[528] = 2; b[533] = 4; b[534] = 2; b[535] = 66; b[540] = 0x20; b[541] = 11; b[542] = 0x08
open(sys.argv[1], "wb").write(b)
PY
}

finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok"
  exit 0
}

# waits until screen row $1 (from 1) holds the text $2; false after about
# 10 seconds
wait_row() {
  local row=$1 text=$2 i
  for ((i = 0; i < 200; i++)); do
    screen_text | sed -n "${row}p" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

expect_row() {
  wait_row "$1" "$2" || { fail "row $1 never showed '$2'"; screen_text; }
}
