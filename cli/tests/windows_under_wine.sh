#!/usr/bin/env bash
# The Windows tool under Wine, against the Linux tool: each reads, byte for
# byte, the vault the other wrote, and the Windows tool reads the fixture
# vault. Exits 77 (skipped) without the cross-built tool or without Wine.
#   windows_under_wine.sh LINUX_TOOL WINDOWS_TOOL FIXTURE_DRIVE FIXTURE_EXPECTED
set -euo pipefail
linux=$1 exe=$2 fixture=$3 expected=$4

if [ ! -f "$exe" ] || ! command -v wine >/dev/null; then
  echo "skipped: needs $exe (scripts/build-windows.sh) and wine"
  exit 77
fi

tmp=$(mktemp -d)
export WINEPREFIX=$tmp/wine WINEDEBUG=-all
# The new prefix's Documents (where backups go) is the home folder's.
export HOME=$tmp/home
mkdir -p "$HOME"
# No .NET or HTML engine in the new prefix: the tool needs neither, and
# looking for them is most of the time a new prefix takes.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# The prefix is made once, and one server kept for every run below:
# starting one per run costs more than the runs themselves.
mkdir -p "$WINEPREFIX"
wineserver -p

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

win() { wine "$exe" "$@"; }

# Sources whose bytes a text-mode stream would change: CR LF, a lone CR,
# Ctrl-Z (end of file to the Windows C library in text mode), NUL; an
# empty file; one larger than the core reads into memory (it is mapped);
# names in other scripts, on the computer and in the vault.
src=$tmp/src
mkdir -p "$src/Ordner ä"
printf 'line one\r\nline two\rno end\x1a\x00after\n' >"$src/text.txt"
: >"$src/empty.bin"
head -c 3000000 /dev/urandom >"$src/Ordner ä/big.bin"
printf '中文 %.0s' {1..500} >"$src/Ordner ä/名前.txt"
files=("text.txt" "empty.bin" "Ordner ä/big.bin" "Ordner ä/名前.txt")

export VAULTLINE_PASSWORD="wine and linux"

[ "$(win --version)" = "vaultline 1.0" ] || fail "vaultline.exe --version"

# Writes a vault with TOOL on DRIVE from the sources.
write_vault() {
  local tool=$1 drive=$2
  mkdir -p "$drive"
  $tool init "$drive" || fail "$tool init"
  $tool add "$drive" "$src/text.txt" "$src/empty.bin" || fail "$tool add files"
  $tool add "$drive" "$src/Ordner ä" || fail "$tool add a folder"
  $tool check "$drive" || fail "$tool check of its own vault"
}

# Reads the vault on DRIVE with TOOL: its listing is the sources', and each
# file's bytes are the source's.
read_vault() {
  local tool=$1 drive=$2
  local want got
  # In the vault's order: names compare without letter case.
  want=$(printf '%s\n' empty.bin "Ordner ä/" "Ordner ä/big.bin" "Ordner ä/名前.txt" text.txt)
  got=$($tool ls "$drive" -R) || fail "$tool ls $drive"
  [ "$got" = "$want" ] || fail "$tool ls -R of $drive: $got"
  for f in "${files[@]}"; do
    $tool cat "$drive" "$f" >"$tmp/out" || fail "$tool cat $f"
    cmp -s "$tmp/out" "$src/$f" || fail "$tool cat $f: other bytes than the source"
  done
  rm -rf "$tmp/got"
  $tool get "$drive" text.txt empty.bin "Ordner ä" --to "$tmp/got" || fail "$tool get"
  diff -r "$src" "$tmp/got" >/dev/null || fail "$tool get: other files than the sources"
  $tool check "$drive" || fail "$tool check $drive"
}

write_vault win "$tmp/windows-drive"
read_vault win "$tmp/windows-drive"
read_vault "$linux" "$tmp/windows-drive"

# The vault's lock between two Windows processes: a reader held up by a
# full pipe keeps its shared lock; another reader goes on, a writer is
# refused until the first is done.
drive=$tmp/windows-drive
mkfifo "$tmp/held"
win cat "$drive" "Ordner ä/big.bin" >"$tmp/held" &
reader=$!
exec 3<"$tmp/held"
# Its first bytes: it holds the lock now, and waits on the full pipe.
head -c 1 <&3 >/dev/null
win ls "$drive" >/dev/null || fail "a second reader beside a reader"
status=0
message=$(win mkdir "$drive" locked 2>&1) || status=$?
[ "$status" = 1 ] && [[ "$message" == *"in use by another program"* ]] ||
  fail "a writer beside a reader: $status $message"
cat <&3 >/dev/null
exec 3<&-
wait "$reader" || fail "the held reader"
win mkdir "$drive" locked || fail "a writer once the reader is done"
win rm "$drive" locked -r || fail "rm of the folder"

# find's patterns (the Windows build has its own matcher) find what the
# Linux tool finds.
for pattern in '*.TXT' '*ä*' '?????.bin' '[a-f]*' '[!a-f]*' '*[]]*' 'Ordner*' '名前.*' '*'; do
  [ "$(win find "$drive" "$pattern")" = "$("$linux" find "$drive" "$pattern")" ] ||
    fail "find '$pattern' on Windows: $(win find "$drive" "$pattern")"
done

# get keeps what is there unless told (the Windows form of the *at calls).
status=0
win get "$tmp/windows-drive" text.txt --to "$tmp/got" 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "get over an existing file gave exit code $status"
echo changed >"$tmp/got/text.txt"
win get "$tmp/windows-drive" text.txt --to "$tmp/got" --overwrite || fail "get --overwrite"
cmp -s "$tmp/got/text.txt" "$src/text.txt" || fail "get --overwrite: other bytes"

# backup, a change, restore: the vault as it was, for both tools; format
# leaves no vault.
win backup "$drive" >/dev/null || fail "backup"
win rm "$drive" text.txt || fail "rm before the restore"
win restore "$drive" 0 --yes || fail "restore"
read_vault win "$drive"
read_vault "$linux" "$drive"
cp -r "$drive" "$tmp/erased"
win format "$tmp/erased" --yes || fail "format"
status=0
win ls "$tmp/erased" 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "ls after format gave exit code $status"

write_vault "$linux" "$tmp/linux-drive"
# The drive named the Windows way, with its letter and backslashes.
read_vault win "$(winepath -w "$tmp/linux-drive")"

# The fixture, copied (a read takes the vault's lock, which may not write
# in the source tree); its expected list is "path<TAB>folder" or
# "path<TAB>size<TAB>sha256".
cp -r "$fixture" "$tmp/fixture"
export VAULTLINE_PASSWORD="correct horse"
want=$(while IFS=$'\t' read -r path kind _; do
  [ "$kind" = folder ] && echo "$path/" || echo "$path"
done <"$expected" | LC_ALL=C sort)
got=$(win ls "$tmp/fixture" -R | LC_ALL=C sort) || fail "ls of the fixture"
[ "$got" = "$want" ] || fail "ls -R of the fixture: $got"
while IFS=$'\t' read -r path size sum; do
  [ "$size" = folder ] && continue
  win cat "$tmp/fixture" "$path" >"$tmp/out" || fail "cat $path of the fixture"
  [ "$(stat -c %s "$tmp/out")" = "$size" ] || fail "$path of the fixture: size"
  [ "$(sha256sum <"$tmp/out" | cut -d' ' -f1)" = "$sum" ] || fail "$path of the fixture: content"
done <"$expected"
win check "$tmp/fixture" || fail "check of the fixture"

# A wrong password is refused with the tool's exit code for it.
status=0
VAULTLINE_PASSWORD="not the password" win ls "$tmp/fixture" 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "a wrong password gave exit code $status"

# What Windows cannot do is said so.
status=0
message=$(win mount "$tmp/fixture" "$tmp/mnt" 2>&1) || status=$?
[ "$status" = 1 ] && [ "$message" = "vaultline: mount is not available on Windows" ] ||
  fail "mount on Windows: $status $message"

echo "vaultline.exe and vaultline read each other's vaults and the fixture"
