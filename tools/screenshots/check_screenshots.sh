#!/bin/sh
# Runs the screenshot program into a temporary folder and checks that every
# picture it lists was written as a PNG of window size with more in it than a
# flat fill (which compresses to a few kilobytes).
set -eu
program=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

"$program" "$out" >/dev/null
names=$("$program" --list)
[ -n "$names" ] || { echo "the program lists no pictures"; exit 1; }

# A big-endian 32-bit number at a byte offset of a file.
number_at() {
  od -An -tu1 -j "$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

for name in $names; do
  file=$out/$name
  [ -f "$file" ] || { echo "missing: $name"; exit 1; }
  magic=$(od -An -tx1 -N8 "$file" | tr -d ' \n')
  [ "$magic" = 89504e470d0a1a0a ] || { echo "not a PNG: $name"; exit 1; }
  width=$(number_at "$file" 16)
  height=$(number_at "$file" 20)
  [ "$width" -ge 400 ] && [ "$height" -ge 300 ] || { echo "too small: $name (${width}x${height})"; exit 1; }
  bytes=$(wc -c < "$file")
  [ "$bytes" -ge 12000 ] || { echo "nearly blank: $name ($bytes bytes)"; exit 1; }
done
echo "$(echo "$names" | wc -l) pictures checked"
