# Sourced by run.sh and test.sh: ensure_packages NAME... installs those of the named Debian
# packages that are not installed yet (through sudo when not root), with one apt-get update.
# The caller's name for messages is $script_name.

ensure_packages() {
  local me=${script_name:-poterin}
  if ! command -v dpkg-query >/dev/null; then
    echo "$me: not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "$me: root or sudo is needed to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "$me: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
