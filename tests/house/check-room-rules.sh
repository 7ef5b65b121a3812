#!/usr/bin/env bash
# The rooms whose place the layer table fixes, as the tree's include graph shows them: the
# configuration room sits below both front ends and above the link, and includes neither the
# window layer nor the command line nor the link's combo box; the command line includes no
# window layer either.
#   check-room-rules.sh PYTHON TOOL ROOT
set -uo pipefail
python="$1"
tool="$2"
root="$3"
failures=0
graph="$("$python" "$tool" "$root")"

# arrows ROOM: the rooms ROOM includes, one a line.
arrows() {
  grep -E "^  [0-9]+  $1 +->" <<<"$graph" | sed -E 's/.*-> //; s/ \([0-9]+\)//g; s/, /\n/g'
}

# may ROOM ALLOWED...: every room ROOM includes is one of ALLOWED.
may() {
  local room="$1" target
  shift
  while read -r target; do
    [ -z "$target" ] || [ "$target" = "-" ] && continue
    if ! printf '%s\n' "$@" | grep -qxF "$target"; then
      echo "FAIL $room includes $target"
      failures=$((failures + 1))
    fi
  done < <(arrows "$room")
}

# needs ROOM TARGET: ROOM includes TARGET.
needs() {
  if ! arrows "$1" | grep -qxF "$2"; then
    echo "FAIL $1 does not include $2"
    failures=$((failures + 1))
  fi
}

may configuration text conversions link platform
may cli configuration plots link conversions platform text
needs configuration link
needs cli configuration
if grep -rn --include='*.h' --include='*.cpp' '#include "link/PortComboBox.h"' "$root/configuration" "$root/cli"; then
  echo "FAIL the port combo box is included below the window"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "room rules: the configuration room sits where the layer table puts it"
exit $((failures > 0))
