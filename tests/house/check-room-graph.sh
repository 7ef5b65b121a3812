#!/usr/bin/env bash
# The room graph on made-up trees: one without a circle, one with a circle between two platform
# rooms, one with a circle through three top-level rooms. Each must come out as it is.
#   check-room-graph.sh PYTHON TOOL
set -uo pipefail
python="$1"
tool="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# file ROOT PATH [INCLUDED...]: a source file that includes the given paths.
file() {
  local root="$1" path="$2"
  shift 2
  mkdir -p "$root/$(dirname "$path")"
  : >"$root/$path"
  for included in "$@"; do echo "#include \"$included\"" >>"$root/$path"; done
}

# expect NAME ROOT STATUS TEXT: the tool's --check ends with STATUS and prints TEXT.
expect() {
  local name="$1" root="$2" status="$3" text="$4" output actual
  output="$("$python" "$tool" --check "$root")"
  actual=$?
  if [ "$actual" != "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL $name: status $actual (expected $status), output lacks '$text':"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# Down only: ui on the interface headers and gdi, controls on ui, a room above on both; a
# generated header (a bare name) and includes within a room are no arrows.
clean="$work/clean"
file "$clean" platform/Windows.h
file "$clean" platform/gdi/Surface.h platform/Windows.h
file "$clean" platform/ui/WindowManager.h platform/Windows.h platform/gdi/Surface.h
file "$clean" platform/ui/Focus.cpp platform/ui/WindowManager.h Version.h
file "$clean" platform/controls/Edit.cpp platform/ui/WindowManager.h
file "$clean" framework/Window.cpp platform/Windows.h platform/controls/Edit.cpp
expect "no circle" "$clean" 0 "no circle"

# The window manager asks the controls to register, and the controls sit on the window manager.
platform="$work/platform"
cp -r "$clean" "$platform"
file "$platform" platform/controls/Classes.h
file "$platform" platform/ui/Records.cpp platform/ui/WindowManager.h platform/controls/Classes.h
expect "platform circle" "$platform" 1 "circle: platform/controls <-> platform/ui"
expect "the closing include" "$platform" 1 \
  "platform/ui -> platform/controls: platform/ui/Records.cpp:2 includes platform/controls/Classes.h"

# link -> framework -> console -> link: a circle of three top-level rooms.
top="$work/top"
cp -r "$clean" "$top"
file "$top" link/Port.h framework/Window.cpp
file "$top" framework/Box.h console/Main.h
file "$top" console/Main.h link/Port.h
expect "top-level circle" "$top" 1 "circle: console <-> framework <-> link"

[ "$failures" = 0 ] && echo "room graph: every made-up tree came out as it is"
exit $((failures > 0))
