#!/usr/bin/env bash
# Checks an installed tree with prefix /usr: exactly the expected files, the programs' versions,
# the desktop entry and the metainfo with their validators, every manual page with man, every
# icon's size. A missing validator fails the check: it must never pass unchecked.
# Usage: check-install.sh install BUILD_DIR VERSION WITH_CLI(0|1)
#          installs the build into a temporary root (DESTDIR) and checks that;
#        check-install.sh tree ROOT VERSION WITH_CLI(0|1)
#          checks a tree already there (an unpacked package).
set -euo pipefail
mode="$1"
version="$3"
with_cli="$4"

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

for tool in desktop-file-validate appstreamcli man file; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (apt-get install desktop-file-utils appstream man-db file)" >&2; exit 1; }
done

if [ "$mode" = install ]; then
  root="$(mktemp -d)"
  trap 'rm -rf "$root"' EXIT
  DESTDIR="$root" cmake --install "$2" --prefix /usr >/dev/null
else
  root="$2"
fi

sizes=(16 24 32 48 64 128 256)
programs=(zavix-config zavix-sim)
[ "$with_cli" = 1 ] && programs+=(zavix)
expected=(usr/share/applications/zavix-config.desktop usr/share/metainfo/cz.zavix.config.metainfo.xml)
for p in "${programs[@]}"; do expected+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz"); done
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x$s/apps/zavix-config.png"); done

# The whole tree, links and files alike: nothing missing, nothing extra (tests, benchmarks, tools).
if ! diff <(printf '%s\n' "${expected[@]}" | sort) \
          <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >&2; then
  fail "the installed files differ from the list above (< expected, > installed)"
fi

# --version prints and exits, without a display and without opening a window.
for p in "${programs[@]}"; do
  out="$(env -u DISPLAY "$root/usr/bin/$p" --version 2>&1)" || fail "$p --version exited with $?: $out"
  [[ "$out" == *"$version"* ]] || fail "$p --version printed '$out', not the version $version"
done

desktop="$root/usr/share/applications/zavix-config.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
# The entry starts an installed program and names the installed icon.
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is no installed program"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is no installed icon"

out="$(appstreamcli validate --no-net --pedantic --no-color "$root"/usr/share/metainfo/*.xml 2>&1)" ||
  fail "appstreamcli validate: $out"
# The metainfo's launchable is the installed desktop entry.
grep -q '<launchable type="desktop-id">zavix-config.desktop</launchable>' \
  "$root"/usr/share/metainfo/*.xml || fail "the metainfo launches no zavix-config.desktop"
grep -q "<release version=\"$version\"" "$root"/usr/share/metainfo/*.xml ||
  fail "the metainfo has no release $version"
# It provides exactly the installed programs.
provided="$(sed -n 's|^ *<binary>\(.*\)</binary>$|\1|p' "$root"/usr/share/metainfo/*.xml | sort)"
[ "$provided" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
  fail "the metainfo provides '$(echo $provided)', not the installed '${programs[*]}'"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" ||
    fail "man -l $(basename "$page") failed: $out"
  [ -z "$out" ] || fail "man warns on $(basename "$page"): $out"
  [[ "$(zcat "$page" | sed -n '/^\.TH /p')" == *" $version\""* ]] ||
    fail "$(basename "$page") does not name version $version"
done

for s in "${sizes[@]}"; do
  f="$root/usr/share/icons/hicolor/${s}x$s/apps/zavix-config.png"
  [ -f "$f" ] || continue
  [[ "$(file -b "$f")" == "PNG image data, $s x $s, 8-bit/color RGBA, non-interlaced" ]] ||
    fail "$(basename "$(dirname "$(dirname "$f")")") icon: $(file -b "$f")"
done

[ "$status" = 0 ] && echo "installed tree: ${#expected[@]} files, all checks passed"
exit "$status"
