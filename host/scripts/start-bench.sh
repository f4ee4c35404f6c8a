#!/bin/sh
# The desktop start benchmark headless: builds host_start_bench with the web app the host build
# embeds and runs it RUNS times (5 unless set) on a desktop of its own (scripts/headless.sh), each
# run a new process with a fresh profile; prints each run and the median.
# Usage: start-bench.sh [web-app-dist-folder]
set -eu
HOST_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${ZEL_HOST_BUILD_DIR:-$HOST_DIR/build}
DIST=${1:-}
RUNS=${RUNS:-5}

if [ -n "$DIST" ]; then
  cmake -S "$HOST_DIR" -B "$BUILD_DIR" -DZEL_WEB_DIST="$(cd "$DIST" && pwd)" >/dev/null
else
  cmake -S "$HOST_DIR" -B "$BUILD_DIR" >/dev/null
fi
cmake --build "$BUILD_DIR" --target host_start_bench -j "${JOBS:-3}" >/dev/null

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$HOST_DIR/scripts/headless.sh" sh -c '
  status=0
  results=""
  run=1
  while [ $run -le "$1" ]; do
    # Each run its own profile folders (the test support makes them below ZEL_TEST_SCRATCH).
    export ZEL_TEST_SCRATCH=$(mktemp -d "$TMPDIR/start-bench.XXXXXX")
    out=$("$0/host_start_bench") || { echo "$out"; status=1; break; }
    [ $run -eq 1 ] && echo "$out"
    ms=$(echo "$out" | sed -n "s/.*launch to the usable list: *\([0-9]*\) ms.*/\1/p")
    echo "run $run: $ms ms"
    results="$results $ms"
    run=$((run + 1))
  done
  if [ $status -eq 0 ]; then
    median=$(printf "%s\n" $results | sort -n | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }")
    echo "launch to the usable list, median of $1 runs: $median ms (no target of its own; the browser boot target is 1500 ms)"
  fi
  exit $status
' "$BUILD_DIR" "$RUNS"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
