#!/bin/sh
# Times swiss draws and pre-draws natively and in WebAssembly (Node), over the
# same seeded fields. The program is built in the engine's two build folders
# (make build-tests configures them; NATIVE and WASM name others).
# Usage: bench/swiss_timing.sh [max entries, default 1024 [min entries]]
set -e
# em++ finds its JavaScript tools through the system modules, as under make.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cd "$(dirname "$0")/.."
native=${NATIVE:-../../build/engine-native}
wasm=${WASM:-../../build/engine-wasm}
for build in "$native" "$wasm"; do
  [ -f "$build/CMakeCache.txt" ] || { echo "no engine build in $build (make build-tests first)" >&2; exit 1; }
  cmake "$build" >/dev/null  # a folder configured before the program was added gets it
  env -u MAKEFLAGS -u MFLAGS cmake --build "$build" -j"${JOBS:-3}" --target swiss_timing >/dev/null
done
echo "native:"
/usr/bin/time -f "peak memory %M KiB" "$native/swiss_timing" "$@"
echo "WebAssembly (node):"
/usr/bin/time -f "peak memory %M KiB" node --no-experimental-fetch "$wasm/swiss_timing.js" "$@"
