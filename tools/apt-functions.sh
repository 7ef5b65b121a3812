# Debian packages for the tools' set-up: which are missing, and installing them as root. Sourced
# by tools/setup; `ensure_packages` is the one entry.

# Prints the packages of the arguments that dpkg does not have installed, one per line.
missing_packages() {
  local p
  for p in "$@"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || echo "$p"
  done
}

# Installs the missing packages of the arguments: as root directly, otherwise with sudo when it
# works without a password or can ask for one on a terminal. When nothing makes this user root,
# prints the exact command to run and returns 1; it reads the package lists first, since a fresh
# minimal system (a container, a debootstrap root) has none yet.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo)
    elif command -v sudo >/dev/null && [ -t 0 ]; then
      echo "Installing packages needs root; sudo asks for your password."
      sudo=(sudo)
    else
      cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}
Installing them needs root, and this user cannot become root here (no sudo, or sudo
needs a password that cannot be asked for). Run this as root, then start again:

    apt-get update && apt-get install ${missing[*]}

MESSAGE
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
}
