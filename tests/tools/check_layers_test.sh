#!/usr/bin/env bash
# scripts/check-layers passes the tree as it stands and fails, naming the
# file and line, on an include against the layer order and on a later
# layer's context named in an earlier layer.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
check="$top/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top" >/dev/null

fails_with() {  # expected text; the tree in $work/tree
  local out
  if out=$("$check" "$work/tree" 2>&1); then
    echo "check-layers passed a tree that breaks the order ($1)" >&2
    exit 1
  fi
  grep -qF -- "$1" <<<"$out" || { echo "expected '$1' in: $out" >&2; exit 1; }
}

fresh_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$top"/{platform,state,screen,text,files,commands,options,core} "$work/tree/"
}

fresh_tree
sed -i '1i #include "commands/line_commands.h"' "$work/tree/text/window.cpp"
fails_with "text/window.cpp:1: includes commands/line_commands.h"

fresh_tree
sed -i '1i #include "core/editor.h"' "$work/tree/platform/dos.h"
fails_with "platform/dos.h:1: includes core/editor.h"

fresh_tree
echo 'void Redraw(OptionsContext& ed);' >>"$work/tree/screen/messages.h"
fails_with "screen/messages.h"

# an include of the folder's own layer or one below is fine
fresh_tree
sed -i '1i #include "screen/messages.h"' "$work/tree/files/print.cpp"
"$check" "$work/tree" >/dev/null
echo "check-layers: ok"
