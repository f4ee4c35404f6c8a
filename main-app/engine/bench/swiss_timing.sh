#!/bin/sh
# Times swiss draws and pre-draws natively and in WebAssembly (Node), over the
# same seeded fields. Usage: bench/swiss_timing.sh [max entries, default 1024 [min entries]]
set -e
cd "$(dirname "$0")/.."
out=build/swiss-timing
mkdir -p "$out"
[ -e "$out/nlohmann" ] || ln -s /usr/include/nlohmann "$out/nlohmann"
sources="bench/swiss_timing.cpp src/modes/swiss_types.cpp src/modes/swiss_history.cpp src/modes/swiss_matching.cpp
  src/modes/swiss_pairing.cpp src/modes/swiss_predraw.cpp src/modes/swiss_mode.cpp src/modes/mode.cpp
  src/modes/list_helpers.cpp src/util/random.cpp src/core/ids.cpp src/bridge/registry.cpp src/results/core_error.cpp"
g++ -std=c++20 -O2 -DNDEBUG -Isrc -isystem "$out" $sources -o "$out/swiss_timing"
em++ -std=c++20 -O2 -DNDEBUG -fwasm-exceptions -Isrc -isystem "$out" $sources -sALLOW_MEMORY_GROWTH \
  -sENVIRONMENT=node -o "$out/swiss_timing.cjs"
echo "native:"
/usr/bin/time -f "peak memory %M KiB" "$out/swiss_timing" "$@"
echo "WebAssembly (node):"
/usr/bin/time -f "peak memory %M KiB" node --no-experimental-fetch "$out/swiss_timing.cjs" "$@"
