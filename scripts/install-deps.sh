#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# As root it uses apt-get; otherwise it names what is missing and fails.
# A package counts as there once dpkg has unpacked it, configured or not
# (a package whose triggers are still pending is installed). While another
# package manager holds the dpkg lock it says so and waits for it, up to
# $lock_wait seconds, then gives up with that reason.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lock_wait=300

# Whether dpkg has the files of package $1 on the system.
is_unpacked() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || return 1
  case "$status" in
    *" ok installed" | *" ok triggers-pending" | *" ok triggers-awaited" \
      | *" ok half-configured" | *" ok unpacked") return 0 ;;
    *) return 1 ;;
  esac
}

# The processes (pid and name) that hold dpkg's or apt's lock files open.
lock_holders() {
  local fd pid
  find /proc/[0-9]*/fd -maxdepth 1 \( -lname /var/lib/dpkg/lock \
    -o -lname /var/lib/dpkg/lock-frontend -o -lname /var/lib/apt/lists/lock \
    -o -lname /var/cache/apt/archives/lock \) 2> /dev/null \
    | while read -r fd; do
      pid=${fd#/proc/}
      pid=${pid%%/*}
      echo "$pid ($(cat "/proc/$pid/comm" 2> /dev/null))"
    done | sort -u | paste -sd ' ' -
}

# Waits, with one line that says so, while another package manager holds
# the lock; exits with status 100 and the reason when it keeps it.
wait_for_lock() {
  local holders waited
  holders=$(lock_holders)
  [[ -z "$holders" ]] && return 0
  echo "apt/dpkg is locked by another package manager (process $holders): waiting up to $lock_wait s for it to finish" >&2
  for ((waited = 0; waited < lock_wait; waited++)); do
    sleep 1
    [[ -z "$(lock_holders)" ]] && return 0
  done
  echo "apt/dpkg is still locked (process $(lock_holders)) after $lock_wait s: run this again once it has finished" >&2
  exit 100
}

# apt-get once the lock is free; it still waits a little itself for one
# taken in between.
apt() {
  wait_for_lock
  apt-get -o DPkg::Lock::Timeout=60 "$@"
}

mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  is_unpacked "$pkg" || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! apt install -y --no-install-recommends "${missing[@]}"; then
  apt update
  apt install -y --no-install-recommends "${missing[@]}"
fi
