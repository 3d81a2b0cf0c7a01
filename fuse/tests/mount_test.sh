#!/usr/bin/env bash
# The vault mounted as a folder, used with ordinary tools, then checked
# with the tool itself.
#   mount_test.sh VAULTLINE FIXTURES CASE
# CASE: journey, bad_input, git, interrupted, idle, large, batched, killed, fat_limit, low_space,
# commit_refused, umount, limits, drive_space, parallel. Exit 77: the case cannot run here (no /dev/fuse; fat_limit,
# low_space, commit_refused, drive_space: no drive of their own can be mounted).
set -euo pipefail

vaultline=$1
fixtures=$2
case_name=$3
export VAULTLINE_PASSWORD="correct horse"

if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  echo "SKIP: /dev/fuse or fusermount3 is missing, the vault cannot be mounted here"
  exit 77
fi

tmp=$(mktemp -d /tmp/vaultline-mount-test.XXXXXX)
drive=$tmp/drive
mnt=$tmp/mnt
server_pid=
extra_mounts=()

cleanup() {
  set +e
  if mountpoint -q "$mnt"; then fusermount3 -u -z "$mnt"; fi
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null
  for m in "${extra_mounts[@]}"; do fusermount3 -u -z "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command that must fail; its error message must contain $1.
must_fail() {
  local expected=$1
  shift
  local out
  if out=$("$@" 2>&1); then fail "succeeded: $*"; fi
  [[ $out == *"$expected"* ]] || fail "'$*' said '$out', not '$expected'"
}

same_bytes() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }

fresh_drive() {
  rm -rf "$drive"
  cp -a "$fixtures/vault-basic" "$drive"
  mkdir -p "$mnt"
}

mount_vault() {
  "$vaultline" mount "$drive" "$mnt" "$@" || fail "mount exited $?"
  mountpoint -q "$mnt" || fail "mount returned before the vault was mounted"
}

# The mount process ends once it has stored everything and given the
# vault's lock back: until then the tool finds the vault in use.
wait_until_released() {
  local of=${1:-$drive}
  for _ in $(seq 300); do
    if "$vaultline" ls "$of" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "the mount process still holds the vault 30 s after the unmount"
}

unmount_vault() {
  fusermount3 -u "$mnt" || fail "fusermount3 -u failed"
  wait_until_released
}

# A foreground mount in the background of this script, for signals.
mount_foreground() {
  "$vaultline" mount "$drive" "$mnt" -f &
  server_pid=$!
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && return 0
    sleep 0.1
  done
  fail "the foreground mount did not come up"
}

check_sound() {
  "$vaultline" check "$drive" --quiet || fail "vaultline check found problems"
}

# Every fixture file through plain cat and sha256sum, in the mount or in
# the folder given.
compare_with_expected() {
  local root=${1:-$mnt}
  while IFS=$'\t' read -r path size sum; do
    if [ "$size" = folder ]; then
      [ -d "$root/$path" ] || fail "$path is not a folder in $root"
    else
      [ "$(stat -c %s "$root/$path")" = "$size" ] || fail "$path: wrong size"
      [ "$(cat "$root/$path" | sha256sum | cut -d' ' -f1)" = "$sum" ] || fail "$path: wrong content"
    fi
  done <"$fixtures/vault-basic.expected"
}

# How many objects the vault holds (files in its fan-out folders).
object_count() {
  find "$drive/.CorvaneVaultline" -mindepth 2 -type f | wc -l
}

# Every entry below a folder with its modification time in seconds.
times_of() {
  (cd "$1" && find . -mindepth 1 -exec stat -c '%n %Y' {} + | sort)
}

# A time in the past that no copy made now has.
stamp=$(date -d '2001-02-03 04:05:06 UTC' +%s)

make_tree() {
  local t=$1
  mkdir -p "$t/sub/deeper" "$t/empty folder" "$t/日本"
  head -c 3145728 /dev/urandom >"$t/sub/random.bin"
  printf 'line %s\n' $(seq 2000) >"$t/sub/deeper/lines.txt"
  : >"$t/empty.txt"
  echo "ünïcödé" >"$t/日本/名前.txt"
}

case_journey() {
  fresh_drive
  mount_vault
  compare_with_expected
  must_fail "in use by another program" "$vaultline" add "$drive" /etc/hostname
  mkdir "$tmp/second"
  must_fail "in use by another program" "$vaultline" mount "$drive" "$tmp/second"

  # cp -r and rsync -a in and out
  make_tree "$tmp/src"
  cp -r "$tmp/src" "$mnt/copied"
  diff -r "$tmp/src" "$mnt/copied" || fail "cp -r: the tree differs"
  # The vault holds no modes: the mount shows 0600 and 0700, so the source
  # gets those, and a second rsync -a then finds nothing to change.
  chmod -R u=rwX,go= "$tmp/src"
  rsync -a "$tmp/src/" "$mnt/synced/"
  rsync -a "$mnt/synced/" "$tmp/synced-out/"
  diff -r "$tmp/src" "$tmp/synced-out" || fail "rsync -a: the tree differs"
  [ "$(times_of "$tmp/src")" = "$(times_of "$tmp/synced-out")" ] ||
    fail "rsync -a: times differ after the round trip: $(diff <(times_of "$tmp/src") <(times_of "$tmp/synced-out"))"
  local again
  again=$(rsync -a --dry-run --itemize-changes "$tmp/src/" "$mnt/synced/")
  [ -z "$again" ] || fail "rsync -a again would change: $again"

  # touch -d and cp -p set the time of stored files, new files and folders
  touch -d "@$stamp" "$mnt/Docs/report.pdf" "$mnt/Docs"
  echo stamped >"$tmp/stamped.txt"
  touch -d "@$((stamp + 60))" "$tmp/stamped.txt"
  cp -p "$tmp/stamped.txt" "$mnt/stamped.txt"
  [ "$(stat -c %Y "$mnt/Docs/report.pdf")" = "$stamp" ] || fail "touch -d on a stored file"
  [ "$(stat -c %Y "$mnt/Docs")" = "$stamp" ] || fail "touch -d on a folder"
  [ "$(stat -c %Y "$mnt/stamped.txt")" = $((stamp + 60)) ] || fail "cp -p"

  # mv, rm -r, mkdir -p, rmdir, truncate, appending
  mkdir -p "$mnt/a/b/c"
  mv "$mnt/copied/sub/random.bin" "$mnt/a/b/c/"
  mv "$mnt/a/b" "$mnt/moved"
  same_bytes "$tmp/src/sub/random.bin" "$mnt/moved/c/random.bin"
  must_fail "subdirectory of itself" mv "$mnt/moved" "$mnt/moved/c/inside"
  rm -r "$mnt/synced"
  [ ! -e "$mnt/synced" ] || fail "rm -r left the folder"
  rmdir "$mnt/a"
  must_fail "Directory not empty" rmdir "$mnt/moved"
  truncate -s 5 "$mnt/Docs/notes.md"
  [ "$(stat -c %s "$mnt/Docs/notes.md")" = 5 ] || fail "truncate -s 5"
  truncate -s 4096 "$mnt/hello.txt"
  [ "$(stat -c %s "$mnt/hello.txt")" = 4096 ] || fail "truncate -s 4096"
  [ "$(head -c 14 "$mnt/hello.txt" | sha256sum | cut -d' ' -f1)" = \
    8ef88dcca8f5c0c71308ca781f447cfa61c4a58add47cc949e58d4274dc94739 ] || fail "truncate lost the start"
  echo "more" >>"$mnt/copied/empty.txt"
  [ "$(cat "$mnt/copied/empty.txt")" = more ] || fail "appending"

  # a rename that replaces a file, and letter case
  echo new >"$mnt/replacing"
  echo old >"$mnt/replaced"
  mv "$mnt/replacing" "$mnt/replaced"
  [ "$(cat "$mnt/replaced")" = new ] || fail "rename over a file"
  echo deeper >"$mnt/moved/over"
  mv "$mnt/replaced" "$mnt/moved/over"
  [ "$(cat "$mnt/moved/over")" = new ] && [ ! -e "$mnt/replaced" ] ||
    fail "rename over a file in another folder"
  [ -z "$(ls -A "$mnt" "$mnt/moved" | grep vaultline-rename)" ] || fail "a rename left its middle name"
  echo first >"$mnt/twin"
  echo second >"$mnt/TWIN"
  [ "$(ls "$mnt" | grep -ci '^twin$')" = 1 ] || fail "case twins made two entries"
  [ "$(cat "$mnt/twin")" = second ] || fail "case twins are not one file"
  python3 -c 'import os, sys; os.rename(sys.argv[1] + "/twin", sys.argv[1] + "/Twin")' "$mnt"
  [ "$(ls "$mnt" | grep -i '^twin$')" = Twin ] || fail "a case-only rename"

  # statfs: the drive's space
  local mine drives
  mine=$(stat -f -c '%a*%S' "$mnt")
  drives=$(stat -f -c '%a*%S' "$drive")
  (($(($mine)) / 1048576 - $(($drives)) / 1048576 < 64 && $(($drives)) / 1048576 - $(($mine)) / 1048576 < 64)) ||
    fail "free space $(($mine)) is not the drive's $(($drives))"

  unmount_vault
  check_sound
  "$vaultline" ls "$drive" --json -R >"$tmp/listing.json"
  for p in copied/sub/deeper/lines.txt 'copied/日本/名前.txt' moved/c/random.bin moved/over Twin hello.txt; do
    grep -qF "\"path\": \"$p\"" "$tmp/listing.json" || grep -qF "\"path\":\"$p\"" "$tmp/listing.json" ||
      fail "ls --json does not show $p"
  done
  "$vaultline" get "$drive" copied moved Twin --to "$tmp/out" --quiet
  echo more >"$tmp/src/empty.txt"
  mv "$tmp/src/sub/random.bin" "$tmp/random.bin"
  diff -r "$tmp/src" "$tmp/out/copied" || fail "vaultline get: the copied tree differs"
  [[ $(grep -F '"path": "Docs/report.pdf"' "$tmp/listing.json") == *"\"time\": $stamp}"* ]] ||
    fail "the vault does not keep the time set on Docs/report.pdf"
  [[ $(grep -F '"path": "Docs"' "$tmp/listing.json") == *"\"time\": $stamp}"* ]] ||
    fail "the vault does not keep the time set on Docs"
  [[ $(grep -F '"path": "stamped.txt"' "$tmp/listing.json") == *"\"time\": $((stamp + 60))}"* ]] ||
    fail "the vault does not keep the time cp -p gave stamped.txt"
  same_bytes "$tmp/random.bin" "$tmp/out/moved/c/random.bin"
  [ "$(cat "$tmp/out/Twin")" = second ] || fail "vaultline get: the case twin"

  # Times between the tool and the mount: get gives back what cp -p set,
  # and the mount shows what add kept.
  "$vaultline" get "$drive" stamped.txt --to "$tmp/out" --quiet
  [ "$(stat -c %Y "$tmp/out/stamped.txt")" = $((stamp + 60)) ] || fail "get: the time cp -p set"
  touch -d "@$((stamp + 120))" "$tmp/added.txt"
  "$vaultline" add "$drive" "$tmp/added.txt" --quiet
  mount_vault -o ro
  [ "$(stat -c %Y "$mnt/added.txt")" = $((stamp + 120)) ] || fail "the mount: the time add kept"
  unmount_vault
}

# Several programs at once: writers into folders of their own, readers of
# the stored files and listers of the whole tree side by side, so that their
# requests reach the mount's operations on its threads together (and the
# commit thread between them). Everything each of them wrote is there after
# the unmount, and the vault is sound.
case_parallel() {
  fresh_drive
  make_tree "$tmp/src"
  mount_vault
  local pids=() w i
  for w in 1 2 3 4; do
    (
      mkdir "$mnt/w$w"
      cp -r "$tmp/src" "$mnt/w$w/tree"
      for i in $(seq 20); do echo "writer $w, file $i" >"$mnt/w$w/n$i.txt"; done
      mv "$mnt/w$w/n1.txt" "$mnt/w$w/first.txt"
      rm "$mnt/w$w/n2.txt"
    ) &
    pids+=($!)
  done
  for w in 1 2; do
    # Names only (no -l): a file a writer removes between the listing and
    # a look at it is not the mount's fault.
    (for _ in 1 2 3; do
      compare_with_expected
      ls -R "$mnt" >/dev/null
    done) &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || fail "a program working beside the others failed"; done
  unmount_vault
  check_sound
  mount_vault -o ro
  for w in 1 2 3 4; do
    diff -r "$tmp/src" "$mnt/w$w/tree" || fail "writer $w: the copied tree differs"
    [ "$(cat "$mnt/w$w/first.txt")" = "writer $w, file 1" ] || fail "writer $w: the renamed file"
    [ ! -e "$mnt/w$w/n2.txt" ] || fail "writer $w: the removed file is back"
    for i in $(seq 3 20); do
      [ "$(cat "$mnt/w$w/n$i.txt")" = "writer $w, file $i" ] || fail "writer $w: file $i"
    done
  done
  compare_with_expected
  unmount_vault
}

case_bad_input() {
  fresh_drive
  must_fail "wrong password" env VAULTLINE_PASSWORD=wrong-one "$vaultline" mount "$drive" "$mnt"
  local code=0
  VAULTLINE_PASSWORD=wrong-one "$vaultline" mount "$drive" "$mnt" 2>/dev/null || code=$?
  [ "$code" = 3 ] || fail "a wrong password exited $code, not 3"
  ! mountpoint -q "$mnt" || fail "mounted with a wrong password"

  touch "$mnt/occupied"
  must_fail "must be an empty folder" "$vaultline" mount "$drive" "$mnt"
  rm "$mnt/occupied"
  touch "$tmp/a-file"
  must_fail "must be an empty folder, not a file" "$vaultline" mount "$drive" "$tmp/a-file"
  must_fail "cannot use the mount point" "$vaultline" mount "$drive" "$tmp/none"

  mount_vault
  must_fail "Invalid argument" touch "$mnt/what?"
  must_fail "Invalid argument" mkdir "$mnt/why?"
  must_fail "Invalid argument" touch "$mnt/back\\slash"
  must_fail "Invalid argument" touch "$mnt/$(printf 'latin1 \xe4')"
  # (mv words EINVAL from rename as "a subdirectory of itself")
  must_fail "Invalid argument" python3 -c 'import os, sys; os.rename(sys.argv[1], sys.argv[2])' \
    "$mnt/hello.txt" "$mnt/hello?.txt"
  [ -f "$mnt/hello.txt" ] || fail "a refused rename lost the file"
  unmount_vault
  check_sound
  "$vaultline" cat "$drive" hello.txt | cmp -s - <(printf 'Hello, vault!\n') || fail "hello.txt changed"

  # The drive goes away while mounted: operations fail with EIO, and the
  # unmount ends the process.
  mount_foreground
  ls "$mnt" >/dev/null
  mv "$drive" "$tmp/drive-gone"
  must_fail "Input/output error" cat "$mnt/Docs/report.pdf"
  must_fail "Input/output error" mkdir "$mnt/new-folder"
  fusermount3 -u "$mnt"
  wait "$server_pid" || true
  server_pid=
  mv "$tmp/drive-gone" "$drive"
  check_sound
}

case_git() {
  fresh_drive
  mount_vault
  mkdir "$mnt/repo"
  (
    cd "$mnt/repo"
    git init -q
    git config user.email test@example.org
    git config user.name Tester
    for i in 1 2 3; do
      echo "version $i" >file.txt
      seq "$i" 500 >"numbers-$i.txt"
      git add -A
      git commit -q -m "commit $i"
    done
    [ "$(git rev-list --count HEAD)" = 3 ] || fail "git log does not show three commits"
    [ -z "$(git status --porcelain)" ] || fail "git status is not clean"
    git fsck --no-progress 2>&1 | grep -v '^dangling' && true
    git fsck --no-progress >/dev/null 2>&1 || fail "git fsck failed"
  )
  unmount_vault
  check_sound
  mount_vault
  [ "$(git -C "$mnt/repo" log --format=%s | head -1)" = "commit 3" ] || fail "the repository after a new mount"
  unmount_vault
}

# Ctrl-C (SIGINT) of a foreground mount unmounts it and stores the file
# still open for writing.
case_interrupted() {
  fresh_drive
  mount_foreground
  exec 3>"$mnt/open-while-stopped.txt"
  echo "kept" >&3
  kill -INT "$server_pid"
  local code=0
  wait "$server_pid" || code=$?
  server_pid=
  exec 3>&-
  [ "$code" = 0 ] || fail "the interrupted mount exited $code"
  ! mountpoint -q "$mnt" || fail "still mounted after Ctrl-C"
  check_sound
  [ "$("$vaultline" cat "$drive" open-while-stopped.txt)" = kept ] || fail "the open file was not stored"
}

# --idle: a mount nobody uses unmounts itself, one with a file open stays.
# (The decision itself is unit-tested on a made-up clock; this is the whole
# path on the real one: one minute of idle time, checked every 15 s.)
case_idle() {
  fresh_drive
  local idle_drive=$tmp/idle-drive idle_mnt=$tmp/idle-mnt
  cp -a "$fixtures/vault-basic" "$idle_drive"
  mkdir -p "$idle_mnt"
  "$vaultline" mount "$idle_drive" "$idle_mnt" --idle 1 || fail "the idle mount exited $?"
  extra_mounts+=("$idle_mnt")
  mount_vault --idle 1
  exec 3<"$mnt/hello.txt"
  local opened=$SECONDS
  # Past the in-use mount's minute and the check after it, with a margin.
  while ((SECONDS - opened < 85)); do
    sleep 1
  done
  ! mountpoint -q "$idle_mnt" || fail "the unused mount is still mounted after its idle time"
  wait_until_released "$idle_drive"
  mountpoint -q "$mnt" || fail "the mount with an open file went away"
  [ "$(cat <&3)" = "Hello, vault!" ] || fail "the open file cannot be read any more"
  exec 3<&-
  unmount_vault
  check_sound
  "$vaultline" check "$idle_drive" --quiet || fail "vaultline check found problems after the idle unmount"
}

case_large() {
  fresh_drive
  mount_vault
  # Over one 512 MiB chunk, sparse on both sides.
  dd if=/dev/urandom of="$tmp/head.bin" bs=1M count=1 status=none
  truncate -s 600M "$tmp/big.ref"
  dd if="$tmp/head.bin" of="$tmp/big.ref" bs=1M seek=599 conv=notrunc status=none
  dd if="$tmp/head.bin" of="$mnt/big.bin" bs=1M seek=599 status=none
  [ "$(stat -c %s "$mnt/big.bin")" = $((600 << 20)) ] || fail "size of the large file"
  same_bytes "$tmp/big.ref" "$mnt/big.bin"
  unmount_vault
  check_sound
  "$vaultline" get "$drive" big.bin --to "$tmp/out" --quiet
  same_bytes "$tmp/big.ref" "$tmp/out/big.bin"

  # Reads at falling offsets (each before the last, on both sides of the
  # chunk boundary) on one descriptor, with nothing in the page cache.
  mount_vault -o ro
  python3 - "$mnt/big.bin" "$tmp/big.ref" <<'PY' || fail "reads at random offsets"
import os, sys
f, ref = os.open(sys.argv[1], os.O_RDONLY), os.open(sys.argv[2], os.O_RDONLY)
os.posix_fadvise(f, 0, 0, os.POSIX_FADV_DONTNEED)
for off in [629145000, 599 << 20, 536870911, 536866816, 300 << 20, 5 << 20, 4095, 0]:
    got, want = os.pread(f, 8192, off), os.pread(ref, 8192, off)
    if got != want:
        sys.exit("differs at %d" % off)
PY
  unmount_vault
}

# Changes reach the drive in batches: fsync makes a file durable before it
# returns, and without one the batch is committed within its period (2 s);
# a kill -9 afterwards loses none of it.
case_batched() {
  fresh_drive
  mount_foreground
  echo synced >"$mnt/synced.txt"
  mkdir "$mnt/folder"
  python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT); os.write(fd, b"fsynced open"); os.fsync(fd); os._exit(0)' "$mnt/folder/open.txt"
  sync "$mnt/synced.txt"
  kill_mount
  [ "$("$vaultline" cat "$drive" synced.txt)" = synced ] || fail "fsync did not make synced.txt durable"
  [ "$("$vaultline" cat "$drive" folder/open.txt)" = "fsynced open" ] ||
    fail "fsync of a file still open did not make it durable"
  check_sound

  mount_foreground
  make_tree "$tmp/src"
  cp -r "$tmp/src" "$mnt/copied"
  sleep 5
  kill_mount
  "$vaultline" get "$drive" copied --to "$tmp/out" --quiet || fail "the tree does not read back"
  diff -r "$tmp/src" "$tmp/out/copied" || fail "the batch was not committed within its period"
  check_sound
}

# kill -9 of a foreground mount, then the unmount a user would do.
kill_mount() {
  kill_mount_only
  fusermount3 -u "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt"
}

# kill -9 of a foreground mount, leaving its dead mount point.
kill_mount_only() {
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# kill -9 while a large file is being stored: the stored data nothing names
# yet is what the cut-off mount left (a note, not damage), so check finds
# the vault sound, and every file it lists reads back.
case_killed() {
  # Killed after only reading, a mount leaves nothing to explain.
  fresh_drive
  mount_foreground
  compare_with_expected
  kill_mount
  local said
  said=$("$vaultline" mkdir "$drive" after-a-reading-mount 2>&1) || fail "mkdir after a killed reading mount: $said"
  [ -z "$said" ] || fail "a mount that changed nothing left a note behind: $said"

  fresh_drive
  head -c $((300 << 20)) /dev/urandom >"$tmp/large.bin"
  local before
  before=$(object_count)
  mount_foreground
  cp "$tmp/large.bin" "$mnt/large.bin" &
  local copier=$!
  for _ in $(seq 600); do
    (($(object_count) > before)) && break
    sleep 0.05
  done
  (($(object_count) > before)) || fail "the large file was never stored"
  kill_mount
  wait "$copier" 2>/dev/null || true
  local out
  out=$("$vaultline" check "$drive" --quiet 2>&1) || fail "after kill -9, check says: $out"
  [[ $out == *"the vault is sound: 0 damaged items, 0 missing items, "*"left by a 'vaultline mount' that was cut off"* ]] ||
    fail "after kill -9, check does not explain the leftovers: $out"
  "$vaultline" get "$drive" / --to "$tmp/out" --quiet || fail "a listed file does not read back"
  compare_with_expected "$tmp/out"
  if [ -e "$tmp/out/large.bin" ]; then same_bytes "$tmp/large.bin" "$tmp/out/large.bin"; fi
  # The next mount mentions the leftovers; check --clean removes them.
  mount_vault
  compare_with_expected
  unmount_vault
  "$vaultline" check "$drive" --clean --quiet >/dev/null 2>&1 || fail "check --clean after kill -9"
  check_sound
  [ -z "$("$vaultline" check "$drive" 2>&1)" ] || fail "leftovers after check --clean"
}

case_fat_limit() {
  [ "$(id -u)" = 0 ] && command -v mkfs.vfat >/dev/null || {
    echo "SKIP: needs root and mkfs.vfat to loop-mount a FAT drive"
    exit 77
  }
  truncate -s 64M "$tmp/fat.img"
  mkfs.vfat "$tmp/fat.img" >/dev/null
  mkdir "$tmp/fat"
  mount -o loop "$tmp/fat.img" "$tmp/fat" 2>/dev/null || {
    echo "SKIP: a loop device cannot be mounted here"
    exit 77
  }
  extra_mounts+=("$tmp/fat")
  drive=$tmp/fat
  "$vaultline" init "$drive"
  mkdir -p "$mnt"
  mount_vault
  echo small >"$mnt/small.txt"
  must_fail "File too large" truncate -s 5G "$mnt/small.txt"
  must_fail "File too large" dd if=/dev/zero of="$mnt/huge.bin" bs=1M count=1 seek=4096 status=none
  [ "$(cat "$mnt/small.txt")" = small ] || fail "the refused truncation changed the file"
  unmount_vault
  check_sound
  # dd created the file; its refused write stored nothing in it.
  [ "$("$vaultline" cat "$drive" huge.bin | wc -c)" = 0 ] || fail "a refused write was stored"
}

# A small drive of its own (tmpfs), for running out of space; the case is
# skipped where none can be mounted.
small_drive() {
  mkdir -p "$tmp/small"
  mount -t tmpfs -o "size=${1:-40m}" tmpfs "$tmp/small" 2>/dev/null || {
    echo "SKIP: a tmpfs drive cannot be mounted here"
    exit 77
  }
  extra_mounts+=("$tmp/small")
  drive=$tmp/small
  mkdir -p "$mnt"
}

# Fills the drive from outside until about $1 KiB are left.
fill_drive_to() {
  dd if=/dev/zero of="$drive/filler" bs=64k status=none 2>/dev/null || true
  truncate -s "-$(($1 * 1024))" "$drive/filler"
}

# On a drive with about 60 KiB free (a folder of 3,000 files, whose index
# the drive cannot take again), every change the mount acknowledges is in
# the vault after the unmount, and every other fails with ENOSPC; once
# space is freed, the changes go through again.
case_low_space() {
  small_drive
  "$vaultline" init "$drive" </dev/null
  mkdir "$tmp/many"
  for i in $(seq 3000); do echo "file $i" >"$tmp/many/f$i"; done
  "$vaultline" add "$drive" "$tmp/many" --quiet
  fill_drive_to 60
  mount_vault
  local ok=()
  for i in 1 2 3; do
    if (echo important >"$mnt/many/new$i.txt") 2>"$tmp/err"; then
      ok+=("new$i.txt")
    else
      grep -q "No space left on device" "$tmp/err" || fail "close failed otherwise: $(cat "$tmp/err")"
    fi
  done
  local rm_ok=no mv_ok=no mkdir_ok=no
  rm "$mnt/many/f1" 2>"$tmp/err" && rm_ok=yes
  mv "$mnt/many/f2" "$mnt/many/f2-moved" 2>>"$tmp/err" && mv_ok=yes
  mkdir "$mnt/many/sub" 2>>"$tmp/err" && mkdir_ok=yes
  if [ "$rm_ok$mv_ok$mkdir_ok" != yesyesyes ]; then
    grep -q "No space left on device" "$tmp/err" || fail "a change failed otherwise: $(cat "$tmp/err")"
  fi
  # Space freed while mounted: the changes go through again.
  rm "$drive/filler"
  echo "after freeing" >"$mnt/many/later.txt" || fail "a change still fails after space was freed"
  "$vaultline" umount "$mnt" || fail "vaultline umount exited $?"
  "$vaultline" ls "$drive" many >"$tmp/listing" || fail "ls after the unmount"
  for f in "${ok[@]}" later.txt; do
    grep -qx "$f" "$tmp/listing" || fail "$f was acknowledged and is not in the vault"
  done
  [ "$rm_ok" = yes ] && grep -qx f1 "$tmp/listing" && fail "rm was acknowledged and undone"
  [ "$rm_ok" = no ] && ! grep -qx f1 "$tmp/listing" && fail "a failed rm deleted the file"
  [ "$mv_ok" = yes ] && ! grep -qx f2-moved "$tmp/listing" && fail "mv was acknowledged and undone"
  [ "$mv_ok" = no ] && ! grep -qx f2 "$tmp/listing" && fail "a failed mv moved the file"
  [ "$mkdir_ok" = yes ] && ! grep -qx sub "$tmp/listing" && fail "mkdir was acknowledged and undone"
  local out
  out=$("$vaultline" check "$drive" 2>&1) || fail "check after the full drive: $out"
  [[ $out != *"cut off"* ]] || fail "check blames a cut-off mount after a clean end: $out"
  [ -z "$("$vaultline" config "$drive" get vaultline.unfinished 2>/dev/null)" ] ||
    fail "the note stayed after a clean end"

  # A mount that ended with changes it could not record leaves a note that
  # each command on the drive tells, until one that changes the vault has.
  "$vaultline" config "$drive" set vaultline.unfinished "mount:No space left on device"
  for _ in 1 2; do
    out=$("$vaultline" ls "$drive" 2>&1 >/dev/null)
    [[ $out == *"'vaultline mount' were not recorded on the drive and are lost (No space left on device)"* ]] ||
      fail "ls does not tell of the lost changes: $out"
  done
  out=$("$vaultline" mkdir "$drive" told 2>&1)
  [[ $out == *"were not recorded"* && $out != *"cut off"* ]] || fail "mkdir does not tell it once: $out"
  out=$("$vaultline" ls "$drive" 2>&1 >/dev/null)
  [[ $out != *"not recorded"* ]] || fail "told again after a command that changes the vault: $out"
}

# A commit the drive refuses after the change was acknowledged (the drive
# filled from outside while the mount was stopped): every later change
# fails with ENOSPC, vaultline umount exits 1 saying why, the note tells
# the next commands, and check blames no cut-off mount.
case_commit_refused() {
  small_drive 100m
  "$vaultline" init "$drive" </dev/null
  mkdir "$tmp/many"
  for i in $(seq 3000); do echo "file $i" >"$tmp/many/f$i"; done
  "$vaultline" add "$drive" "$tmp/many" --quiet
  # A file that leaves little space is committed before its close returns:
  # a kill at once keeps it.
  local avail
  avail=$(stat -f -c '%a*%S' "$drive")
  head -c $(($avail - (40 << 20))) /dev/urandom >"$tmp/big.bin"
  mount_foreground
  cp "$tmp/big.bin" "$mnt/big.bin"
  kill_mount
  "$vaultline" cat "$drive" big.bin | cmp -s - "$tmp/big.bin" || fail "the large file was not committed at its close"
  "$vaultline" rm "$drive" big.bin
  mount_vault
  local pid
  pid=$(pgrep -f "vaultline mount $drive" | head -1)
  [ -n "$pid" ] || fail "the mount's process is not found"
  # Stopped before its commit half a second later.
  echo acknowledged >"$mnt/many/new.txt" && kill -STOP "$pid"
  fill_drive_to 16
  kill -CONT "$pid"
  sleep 1
  must_fail "No space left on device" mkdir "$mnt/many/later"
  must_fail "No space left on device" rm "$mnt/many/f1"
  local out code=0
  out=$("$vaultline" umount "$mnt" 2>&1) || code=$?
  [ "$code" = 1 ] || fail "vaultline umount exited $code after a refused commit: $out"
  [[ $out == *"were not recorded on the drive and are lost (No space left on device)"* ]] ||
    fail "vaultline umount does not say why: $out"
  out=$("$vaultline" ls "$drive" many 2>&1) || fail "ls after the refused commit: $out"
  [[ $out == *"were not recorded"* ]] || fail "the next command does not tell of the lost changes: $out"
  [[ $out == *$'\nf1\n'* ]] || fail "a refused rm deleted the file"
  rm "$drive/filler"
  out=$("$vaultline" check "$drive" 2>&1) || fail "check after the refused commit: $out"
  [[ $out == *"were not recorded"* && $out != *"that was cut off"* ]] || fail "check does not tell why data is unused: $out"
}

# vaultline umount returns once the mount has committed everything and let
# the vault go: the next command finds it free, and a kill -9 of what is
# left of the mount then loses nothing. An idle mount commits within a
# second without it.
case_umount() {
  fresh_drive
  must_fail "not the mount point of a vault" "$vaultline" umount "$mnt"
  mount_vault
  mkdir "$mnt/fifty"
  for i in $(seq 50); do echo "file $i" >"$mnt/fifty/f$i"; done
  local pid
  pid=$(pgrep -f "vaultline mount $drive" | head -1)
  "$vaultline" umount "$mnt" || fail "vaultline umount exited $?"
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  ! mountpoint -q "$mnt" || fail "still mounted after vaultline umount"
  [ "$("$vaultline" ls "$drive" fifty | wc -l)" = 50 ] || fail "not every file is in the vault after umount"

  mount_foreground
  for i in $(seq 50); do echo "idle $i" >"$mnt/fifty/idle$i"; done
  sleep 1.5
  kill_mount
  [ "$("$vaultline" ls "$drive" fifty | grep -c '^idle')" = 50 ] ||
    fail "an idle mount had not committed its changes after 1.5 s"
  check_sound
}

# What the mount refuses: what the tool could not list or save (names past
# the computer's longest, paths past its deepest level), links and FIFOs.
# What it shows: owner-only permissions unless -o umask= says otherwise. A
# dead mount point gets the command that clears it.
case_limits() {
  fresh_drive
  mount_vault
  local longest
  longest=$(printf 'n%.0s' $(seq 255))
  echo fits >"$mnt/$longest" || fail "a name of 255 bytes was refused"
  must_fail "File name too long" touch "$mnt/${longest}x"
  must_fail "File name too long" mkdir "$mnt/${longest}x"
  must_fail "File name too long" mv "$mnt/hello.txt" "$mnt/${longest}x"
  local deep=$mnt
  for _ in $(seq 255); do deep=$deep/d; done
  mkdir -p "$deep/level256" || fail "256 levels of folders were refused"
  echo last >"$deep/file" || fail "a file at the 256th level was refused"
  must_fail "File name too long" mkdir "$deep/level256/level257"
  must_fail "File name too long" touch "$deep/level256/file"
  mkdir "$mnt/two" "$mnt/two/levels"
  mv "$mnt/two" "$deep/../moved" || fail "a folder moved as deep as it fits was refused"
  must_fail "File name too long" mv "$deep/../moved" "$deep/moved"
  must_fail "Operation not permitted" ln -s hello.txt "$mnt/link"
  must_fail "Operation not permitted" ln "$mnt/hello.txt" "$mnt/hard"
  must_fail "Operation not permitted" mkfifo "$mnt/fifo"
  [ "$(stat -c %a "$mnt/hello.txt") $(stat -c %a "$mnt/Docs")" = "600 700" ] ||
    fail "modes are $(stat -c %a "$mnt/hello.txt") and $(stat -c %a "$mnt/Docs"), not 600 and 700"
  unmount_vault
  "$vaultline" ls "$drive" -R >/dev/null || fail "ls -R refuses what the mount made"
  "$vaultline" get "$drive" / --to "$tmp/out" --quiet || fail "get refuses what the mount made"

  mount_vault -o umask=022
  [ "$(stat -c %a "$mnt/hello.txt") $(stat -c %a "$mnt/Docs")" = "644 755" ] || fail "-o umask=022"
  unmount_vault
  must_fail "umask= takes an octal mask" "$vaultline" mount "$drive" "$mnt" -o umask=9

  mount_foreground
  kill_mount_only
  must_fail "fusermount3 -u $mnt" "$vaultline" mount "$drive" "$mnt"
  "$vaultline" umount "$mnt" || fail "vaultline umount of a dead mount point exited $?"
  mount_vault
  unmount_vault
}

# statfs answers the drive's figures: df's Used (blocks - bfree) and Avail
# (bavail) are the drive's, on a drive that keeps a reserve for the
# administrator (ext4), where bfree and bavail differ.
case_drive_space() {
  [ "$(id -u)" = 0 ] && command -v mkfs.ext4 >/dev/null || {
    echo "SKIP: needs root and mkfs.ext4 to loop-mount an ext4 drive"
    exit 77
  }
  truncate -s 64M "$tmp/ext4.img"
  mkfs.ext4 -q -m 5 "$tmp/ext4.img"
  mkdir "$tmp/ext4"
  mount -o loop "$tmp/ext4.img" "$tmp/ext4" 2>/dev/null || {
    echo "SKIP: a loop device cannot be mounted here"
    exit 77
  }
  extra_mounts+=("$tmp/ext4")
  drive=$tmp/ext4
  "$vaultline" init "$drive"
  mkdir -p "$mnt"
  mount_vault
  # Total, unused and available bytes, to within the mount's block of 4 KiB.
  local mine drives
  mine=($(stat -f -c '%S %b %f %a' "$mnt" | awk '{print $2*$1, $3*$1, $4*$1}'))
  drives=($(stat -f -c '%S %b %f %a' "$drive" | awk '{print $2*$1, $3*$1, $4*$1}'))
  ((drives[1] - drives[2] > 4096)) || fail "the ext4 drive keeps no reserve: ${drives[*]}"
  for i in 0 1 2; do
    ((drives[i] - mine[i] >= 0 && drives[i] - mine[i] < 4096)) ||
      fail "statfs says total, unused, available ${mine[*]}; the drive ${drives[*]}"
  done
  unmount_vault
}

"case_$case_name"
echo "PASS: $case_name"
