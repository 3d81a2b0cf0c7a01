#!/usr/bin/env bash
# A short tour of the vaultline tool on a drive folder: creates the vault
# (first run only), adds a few files, lists, reads them back and checks the
# vault. Safe to run again on the same drive.
#
# Usage: cli/demo.sh VAULTLINE_BINARY DRIVE_FOLDER
# The password is VAULTLINE_PASSWORD when set, else the demo password
# "demo-password", handed over in a private temporary file.
set -euo pipefail
vl=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
drive=$2
mkdir -p "$drive"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "${VAULTLINE_PASSWORD:-}" ]; then
  (umask 077 && printf '%s\n' demo-password >"$work/password")
  pw=(--password-file "$work/password")
else
  pw=()
fi

# Shows a command as a user would type it (the password option left out), then runs it.
step() {
  printf '\n$ vaultline'
  for a in "$@"; do
    case $a in
      *[[:space:]]*) printf ' "%s"' "$a" ;;
      *) printf ' %s' "$a" ;;
    esac
  done
  printf '\n'
  "$vl" "$@" "${pw[@]}"
}

if [ ! -e "$drive/.CorvaneVaultline/index" ]; then
  step init "$drive" --hint "the demo password"
fi

drive=$(cd "$drive" && pwd) # the steps run inside the work folder
cd "$work"
mkdir -p samples/photos out
printf 'Remember: the vault travels with the drive.\n' >samples/notes.txt
printf 'A holiday picture would go here.\n' >samples/photos/beach.txt
printf '日本語のメモ\n' >samples/メモ.txt

step mkdir "$drive" demo -p
step add "$drive" samples/notes.txt samples/photos samples/メモ.txt --to demo --overwrite
step ls "$drive" demo -l -R
step cat "$drive" demo/notes.txt
step get "$drive" demo --to out
diff -r samples out/demo && printf '(the saved copies match the originals)\n'
step check "$drive" && printf '(the vault is sound)\n'
