#!/usr/bin/env bash
# tools/start for a user who cannot become root: with a package missing it says why, prints the
# exact apt-get command, builds nothing and ends with status 1; with nothing missing the
# package check passes silently. As root (CI) the user is nobody; as any other user a sudo that
# always needs a password stands in for the real one.
# Usage: check-start-without-root.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
missing=fonts-dejavu-core

shim="$(mktemp -d)"
trap 'rm -rf "$shim"' EXIT
chmod 755 "$shim"
# The scripts run from a copy, since the checkout may sit where nobody cannot read.
mkdir -p "$shim/tree/tools"
cp "$source_dir/tools/start" "$source_dir/tools/setup" "$source_dir/tools/apt-functions.sh" \
   "$shim/tree/tools/"
chmod -R a+rX "$shim/tree"
# dpkg-query as the system has it, except that one package is not installed.
cat > "$shim/dpkg-query" <<SHIM
#!/bin/sh
for a in "\$@"; do
  [ "\$a" = "$missing" ] && { echo "dpkg-query: no packages found matching \$a" >&2; exit 1; }
done
exec $(command -v dpkg-query) "\$@"
SHIM
chmod 755 "$shim/dpkg-query"

run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
  run_as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' > "$shim/sudo"
  chmod 755 "$shim/sudo"
fi

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

set +e
out="$("${run_as_user[@]}" env PATH="$shim:$PATH" HOME=/tmp bash "$shim/tree/tools/start" \
       </dev/null 2>&1)"
code=$?
set -e
echo "$out"
[ "$code" -eq 1 ] || fail "tools/start ended with status $code, not 1"
grep -qx "    apt-get update && apt-get install $missing" <<<"$out" ||
  fail "no line '    apt-get update && apt-get install $missing'"
grep -q "needs root" <<<"$out" || fail "the message does not say that installing needs root"
grep -q "$missing" <<<"$(head -1 <<<"$out")" || fail "the first line does not name what is missing"
if grep -q "about a minute\|Installing:" <<<"$out"; then fail "it went on past the package check"; fi

# Nothing missing: the check passes and says nothing.
set +e
out="$("${run_as_user[@]}" bash -c "source '$shim/tree/tools/apt-functions.sh' && ensure_packages bash coreutils" 2>&1)"
code=$?
set -e
[ "$code" -eq 0 ] && [ -z "$out" ] || fail "with nothing missing: status $code, output '$out'"

exit "$status"
