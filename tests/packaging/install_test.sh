#!/usr/bin/env bash
# Installs the build into a throwaway folder and checks what lands where, and
# that the relay's unit starts the relay this install put in place.
#
#   install_test.sh <build folder> prefix    cmake --install --prefix <throwaway>
#   install_test.sh <build folder> destdir   DESTDIR=<throwaway> cmake --install --prefix /usr
set -euo pipefail
build_dir=$1
mode=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $mode in
  prefix) prefix=$scratch/prefix; root=; cmake --install "$build_dir" --prefix "$prefix" >/dev/null ;;
  destdir) prefix=/usr; root=$scratch/root; DESTDIR=$root cmake --install "$build_dir" --prefix "$prefix" >/dev/null ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
installed=$root$prefix

expect() {
  [ -e "$installed/$1" ] || { echo "missing after install: $1"; exit 1; }
}
expect bin/vellomar
expect bin/vellomar-relay
expect share/applications/vellomar.desktop
expect share/icons/hicolor/scalable/apps/vellomar.svg
expect share/icons/hicolor/256x256/apps/vellomar.png
expect lib/systemd/system/vellomar-relay.service

[ -x "$installed/bin/vellomar" ] || { echo "vellomar is not executable"; exit 1; }
desktop-file-validate "$installed/share/applications/vellomar.desktop"
"$installed/bin/vellomar-relay" --help >/dev/null

# The unit names the relay as the installed system sees it: under the prefix, without DESTDIR.
unit=$installed/lib/systemd/system/vellomar-relay.service
exec_start=$(sed -n 's/^ExecStart=\([^ ]*\) .*/\1/p' "$unit")
if [ "$exec_start" != "$prefix/bin/vellomar-relay" ]; then
  echo "ExecStart starts '$exec_start', not $prefix/bin/vellomar-relay"
  exit 1
fi

if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed: the unit was not verified"
  exit 0
fi
if [ -z "$root" ]; then
  systemd-analyze verify "$unit"
  # Hardened to what the tool rates OK (2.5 or less; it counts in tenths).
  systemd-analyze security --offline=true --threshold=25 "$unit" >"$scratch/security" ||
    { grep -v '^✓' "$scratch/security"; exit 1; }
else
  # Verified as the target system sees it; the root needs the targets the unit refers to.
  mkdir -p "$root/lib/systemd/system"
  cp /lib/systemd/system/*.target "$root/lib/systemd/system/"
  systemd-analyze verify --root="$root" vellomar-relay.service
fi
echo "install ok ($mode)"
