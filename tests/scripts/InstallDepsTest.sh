#!/usr/bin/env bash
# scripts/install-deps.sh asks apt-get for exactly the packages dpkg has not
# unpacked: one in any state with its files on the system (triggers pending,
# unpacked, held) counts as installed. dpkg-query, apt-get and id are
# stand-ins on PATH, and so is find, which sees no package manager holding
# the lock; the script runs from a copy beside a list of its own.
# Usage: InstallDepsTest.sh <scripts folder>
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/tuckbox-deps-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/scripts"
cp "$1/install-deps.sh" "$work/scripts/"

# package, dpkg's status, whether it is missing
cases="
configured     install ok installed          no
triggered      install ok triggers-pending   no
awaiting       install ok triggers-awaited   no
unpacked       install ok unpacked           no
held           hold ok installed             no
removed        deinstall ok config-files     yes
never          unknown ok not-installed      yes
unknown        -                             yes
"
expected=()
while read -r package status; do
  [[ -z $package ]] && continue
  missing=${status##* }
  status=${status% *}
  status=$(echo $status)
  echo "$package" >> "$work/scripts/packages.txt"
  [[ $status == - ]] || printf '%s\t%s\n' "$package" "$status" >> "$work/status"
  [[ $missing == yes ]] && expected+=("$package")
done <<< "$cases"

cat > "$work/bin/dpkg-query" <<STUB
#!/bin/sh
# dpkg-query -W -f='\${Status}' PACKAGE
line=\$(grep "^\$3	" "$work/status") || exit 1
printf '%s' "\${line#*	}"
STUB
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
echo "\$@" >> "$work/apt-get.calls"
STUB
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
printf '#!/bin/sh\n' > "$work/bin/find"
chmod +x "$work/bin/"*

PATH="$work/bin:$PATH" "$work/scripts/install-deps.sh"
calls=$(cat "$work/apt-get.calls")
want="-o DPkg::Lock::Timeout=60 install -y --no-install-recommends ${expected[*]}"
if [[ "$calls" != "$want" ]]; then
  echo "apt-get was called as:"
  echo "$calls"
  echo "expected once as:"
  echo "$want"
  exit 1
fi

# Nothing missing: apt-get is not called at all.
grep -v -e removed -e never -e unknown "$work/scripts/packages.txt" > "$work/list"
mv "$work/list" "$work/scripts/packages.txt"
rm "$work/apt-get.calls"
PATH="$work/bin:$PATH" "$work/scripts/install-deps.sh"
if [[ -e "$work/apt-get.calls" ]]; then
  echo "apt-get was called with every package installed: $(cat "$work/apt-get.calls")"
  exit 1
fi
