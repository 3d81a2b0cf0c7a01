#!/usr/bin/env bash
# Installs the peers the benchmark compares with, from Debian: 7-Zip, and
# gocryptfs with FUSE (used only where FUSE mounts work). Idempotent: when
# they are present it only asks dpkg. A peer that cannot be installed is
# left out of the benchmark, which says so.
set -uo pipefail

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
if ! installed 7zip && ! installed p7zip-full; then
  missing+=(7zip)
fi
for p in gocryptfs fuse3 openssl gzip tar; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "bench/setup.sh: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq || true
for p in "${missing[@]}"; do
  if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null; then
    # Older releases ship 7-Zip as p7zip-full.
    if [ "$p" = 7zip ]; then
      "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends p7zip-full >/dev/null ||
        echo "bench/setup.sh: 7-Zip not installed; it will be skipped" >&2
    else
      echo "bench/setup.sh: $p not installed; what needs it will be skipped" >&2
    fi
  fi
done
exit 0
