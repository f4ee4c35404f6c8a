#!/usr/bin/env bash
# Compiles better-sqlite3's native module from the sources in its package (its
# own install script would try to download a prebuilt binary first). Uses Node's
# installed headers and npm's bundled node-gyp, offline; ccache when present.
set -euo pipefail
cd "$(dirname "$0")/.."
pkg=node_modules/better-sqlite3
[ -f "$pkg/build/Release/better_sqlite3.node" ] && node -e "require('./$pkg')(':memory:').close()" 2>/dev/null && exit 0
gyp=$(npm prefix -g)/lib/node_modules/npm/node_modules/node-gyp/bin/node-gyp.js
[ -f "$gyp" ] || gyp=/usr/share/nodejs/node-gyp/bin/node-gyp.js
[ -f "$gyp" ] || { echo "build-native: node-gyp not found (npm's bundled copy)" >&2; exit 1; }
nodedir=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
[ -f "$nodedir/include/node/node.h" ] || nodedir=/usr
if command -v ccache >/dev/null 2>&1; then export CC="ccache gcc" CXX="ccache g++"; fi
echo "=== build better-sqlite3 (native module)"
started=$SECONDS
(cd "$pkg" && node "$gyp" rebuild --release --nodedir="$nodedir" -j "${JOBS:-$(nproc)}" --loglevel=warn)
node -e "require('./$pkg')(':memory:').close()"
echo "=== build better-sqlite3 took $((SECONDS - started)) s"
