#!/usr/bin/env bash
# Installs the build under a throwaway prefix and checks what lands where.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expect() {
  [ -e "$prefix/$1" ] || { echo "missing after install: $1"; exit 1; }
}
expect bin/vellomar
expect bin/vellomar-relay
expect share/applications/vellomar.desktop
expect lib/systemd/system/vellomar-relay.service

[ -x "$prefix/bin/vellomar" ] || { echo "vellomar is not executable"; exit 1; }
desktop-file-validate "$prefix/share/applications/vellomar.desktop"
grep -q "^ExecStart=$prefix/bin/vellomar-relay \|^ExecStart=.*/bin/vellomar-relay " "$prefix/lib/systemd/system/vellomar-relay.service"
"$prefix/bin/vellomar-relay" --help >/dev/null
echo "install ok"
