#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are
# present it only asks dpkg and returns at once.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang clang-format libclang-rt-14-dev pkg-config
  zlib1g-dev libssl-dev libisal-dev liburing-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libpugixml-dev libzip-dev librsvg2-bin fonts-wqy-microhei xvfb xdotool xauth xclip
  libfuse3-dev fuse3 rsync git dosfstools e2fsprogs
  strace # the crash tests kill or slow a command at a chosen system call
  gocryptfs # the benchmark's rows of the mount are compared with its folder
  # The Windows build of the core and the tool (scripts/build-windows.sh) and
  # its test under Wine; the wine package gives the wine command.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
