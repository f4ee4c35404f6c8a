#!/usr/bin/env bash
# Runs every test suite, or those named (after `make build-tests`), goes on past a failing suite, and
# ends with one line "N passed, N failed" summed over all of them.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RESULTS=$ROOT/build/test-results
rm -rf "$RESULTS"
mkdir -p "$RESULTS"
export NODE_PATH=/usr/share/nodejs NO_COLOR=1
# Every suite runs in its own home, XDG folders, settings, locale and time zone.
. scripts/test-env.sh
trap zel_test_env_cleanup EXIT

# step <name> <command...>: runs one suite; its result files land in $RESULTS.
failed_steps=()
# Arguments name the suites to run (all of them without); see the step names below.
SUITES=" $* "
for suite in "$@"; do
  case " lint engine-native engine-wasm engine-facade local-service unit e2e host " in
    *" $suite "*) ;;
    *) echo "test-all.sh: unknown suite \"$suite\" (lint engine-native engine-wasm engine-facade local-service unit e2e host)" >&2; exit 2 ;;
  esac
done
step() {
  local name=$1
  shift
  [ "$SUITES" = "  " ] || [[ "$SUITES" == *" $name "* ]] || return 0
  echo "=== $name"
  local started=$SECONDS
  if ! "$@"; then
    failed_steps+=("$name")
  fi
  echo "=== $name took $((SECONDS - started)) s"
}

# The cores this run may use (taskset and cgroup limits included).
CORES=$(nproc)
export ZEL_TEST_CORES=$CORES

step lint scripts/lint.sh
# The engine's tests run in slices (one CTest test each), as many at once as there are cores.
engine_tests() {
  local build=$1 out=$2
  rm -rf "$build/gtest-results" && mkdir -p "$build/gtest-results"
  ctest --test-dir "$build" -j "$CORES" --output-on-failure --timeout 1800 | awk 'length($0) < 400'
  local status=${PIPESTATUS[0]}
  mkdir -p "$RESULTS/$out" && cp "$build"/gtest-results/*.json "$RESULTS/$out/" 2>/dev/null
  return "$status"
}
step engine-native engine_tests build/engine-native gtest-engine-native
step engine-wasm engine_tests build/engine-wasm gtest-engine-wasm
step engine-facade bash -c "cd main-app && npx vitest run --config engine/vitest.config.ts --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-engine-facade.json'"
step local-service bash -c "cd local-service && npx vitest run --config vitest.config.mjs --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-local-service.json'"
step unit bash -c "cd main-app && npx ng test --watch=false --reporters=default --reporters=json --output-file='$RESULTS/vitest-unit.json'"
step e2e bash -c "cd main-app && npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-e2e.json'"
if [ -x host/scripts/test.sh ]; then
  # `make build-tests` built the host with this web app: the script only runs its tests.
  step host env GTEST_OUTPUT="json:$RESULTS/host/" ZEL_HOST_BUILD_DIR="$ROOT/build/host" ZEL_HOST_BUILT=1 \
    host/scripts/test.sh "$ROOT/main-app/dist/browser"
fi

node scripts/test-summary.mjs "$RESULTS" "${failed_steps[@]}"
