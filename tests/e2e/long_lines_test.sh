#!/usr/bin/env bash
# A person opens files with lines far longer than the screen, under the
# default line ends: a minified JSON file saved unchanged, and a Markdown
# file with long paragraphs and mixed line ends saved with its title
# changed. Each comes back byte for byte but for that change.
source "$(dirname "$0")/lib.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset SCRIVON_EOL

python3 - "$work" <<'PY'
import json, sys
items = [{"id": i, "name": f"item {i}", "tags": ["alpha", "beta", "café"]} for i in range(60)]
open(sys.argv[1] + "/data.json", "w").write(json.dumps({"items": items}, separators=(",", ":")))
paragraph = " ".join(f"Sentence {i} of a long paragraph, with é and — in it." for i in range(20))
text = "# Title\r\n\r\n" + paragraph + "\r\n\n" + paragraph.upper() + "\nEnd."
open(sys.argv[1] + "/notes.md", "wb").write(text.encode())
PY
cp "$work/data.json" "$work/data.orig"
cp "$work/notes.md" "$work/notes.orig"

start_editor data.json
expect_screen "Long lines are shown in pieces of 254 columns."
keys F2
expect_screen "COMMAND"
keys -l "end"
keys Enter
expect_screen "SAVE anyway"
keys -l "y"
expect_screen "EXITED 0"
cmp -s "$work/data.json" "$work/data.orig" || fail "data.json changed"
tm kill-session -t ed

start_editor notes.md
expect_screen "Long lines are shown in pieces of 254 columns."
change_first_line_and_end
python3 - "$work" <<'PY' || fail "notes.md differs from the original in more than its first byte"
import sys
before = open(sys.argv[1] + "/notes.orig", "rb").read()
after = open(sys.argv[1] + "/notes.md", "rb").read()
sys.exit(0 if after == b"X" + before[1:] else 1)
PY
finish
