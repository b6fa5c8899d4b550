#!/usr/bin/env bash
# Configures, builds and installs the relay alone, as on a server: the
# configure must not look for any of the desktop's libraries, and the install
# holds the relay and its unit only.
#
#   relay_only_test.sh <source folder>
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$source_dir" -B "$scratch/build" -DVELLOMAR_RELAY_ONLY=ON >"$scratch/configure.log" ||
  { cat "$scratch/configure.log"; exit 1; }

# Every package a configure looks for leaves its entries in the cache.
desktop_only='^(__pkg_config_checked_|pkgcfg_lib_|Qt6(Gui|Widgets|Svg|DBus|Concurrent|Test)_DIR|CURL_|SQLite3?_|PKG_CONFIG_|GTest_|OpenSSL_|OPENSSL_)'
if grep -E "$desktop_only" "$scratch/build/CMakeCache.txt"; then
  echo "the relay-only configure looked for the desktop libraries above"
  exit 1
fi

cmake --build "$scratch/build" --target vellomar-relay -j 2 >"$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
cmake --install "$scratch/build" --prefix "$scratch/prefix" >/dev/null
installed=$(cd "$scratch/prefix" && find . -type f | sort | tr '\n' ' ')
if [ "$installed" != "./bin/vellomar-relay ./lib/systemd/system/vellomar-relay.service " ]; then
  echo "the relay-only install holds: $installed"
  exit 1
fi
"$scratch/prefix/bin/vellomar-relay" --help >/dev/null
echo "relay-only build ok"
