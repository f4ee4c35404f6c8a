#!/usr/bin/env bash
# Set-up check of `make test`: every Debian package of the Makefile's list and of
# host/deps.txt is installed and gives the commands the build and the tests call,
# and Node is new enough for the web app. Names what is missing and exits 1, so a
# missing install step shows at once instead of as a failed build or a time-out.
# Usage: check-machine.sh <package[:command,...]>...
set -uo pipefail

missing_packages=()
missing_commands=()
for entry in "$@"; do
  package=${entry%%:*}
  commands=${entry#"$package"}
  commands=${commands#:}
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    missing_packages+=("$package")
  fi
  IFS=, read -r -a names <<<"$commands"
  for name in "${names[@]}"; do
    command -v "$name" >/dev/null 2>&1 || missing_commands+=("$name (Debian package $package)")
  done
done

status=0
if [ ${#missing_packages[@]} -gt 0 ]; then
  echo "check: Debian packages not installed: ${missing_packages[*]}" >&2
  echo "check: install them with: sudo apt-get install ${missing_packages[*]}" >&2
  status=1
fi
for c in "${missing_commands[@]}"; do
  echo "check: command not found: $c" >&2
  status=1
done

# The web app's toolchain (Angular 21) needs Node 20.19 or newer; Debian 12's own
# nodejs package is 18.
if command -v node >/dev/null 2>&1; then
  version=$(node -p 'process.versions.node')
  IFS=. read -r major minor _ <<<"$version"
  if [ "$major" -lt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -lt 19 ]; }; then
    echo "check: Node $version is too old: the web app needs Node 20.19 or newer (with npm)" >&2
    status=1
  fi
fi

[ $status -eq 0 ] || echo "check: the machine is not ready for make test (see above)" >&2
exit $status
