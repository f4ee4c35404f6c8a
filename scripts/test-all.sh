#!/usr/bin/env bash
# Runs every test suite (after `make build`), goes on past a failing suite, and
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
step() {
  local name=$1
  shift
  echo "=== $name"
  local started=$SECONDS
  if ! "$@"; then
    failed_steps+=("$name")
  fi
  echo "=== $name took $((SECONDS - started)) s"
}

step lint scripts/lint.sh
step engine-native bash -c "ctest --test-dir build/engine-native --output-on-failure --timeout 900 &&
  cp build/engine-native/gtest-results.json '$RESULTS/gtest-engine-native.json'"
[ -f build/engine-native/gtest-results.json ] && cp build/engine-native/gtest-results.json "$RESULTS/gtest-engine-native.json"
step engine-wasm bash -c "ctest --test-dir build/engine-wasm --output-on-failure --timeout 900 | awk 'length(\$0) < 400'; exit \${PIPESTATUS[0]}"
[ -f build/engine-wasm/gtest-results.json ] && cp build/engine-wasm/gtest-results.json "$RESULTS/gtest-engine-wasm.json"
step engine-facade bash -c "cd main-app && npx vitest run --config engine/vitest.config.ts --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-engine-facade.json'"
step local-service bash -c "cd local-service && npx vitest run --config vitest.config.mjs --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-local-service.json'"
step unit bash -c "cd main-app && npx ng test --watch=false --reporters=default --reporters=json --output-file='$RESULTS/vitest-unit.json'"
step e2e bash -c "cd main-app && npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=json --outputFile.json='$RESULTS/vitest-e2e.json'"
if [ -x host/scripts/test.sh ]; then
  # `make build` built the host with this web app: the script only runs its tests.
  step host env GTEST_OUTPUT="json:$RESULTS/host/" ZEL_HOST_BUILD_DIR="$ROOT/build/host" ZEL_HOST_BUILT=1 \
    host/scripts/test.sh "$ROOT/main-app/dist/browser"
fi

node scripts/test-summary.mjs "$RESULTS" "${failed_steps[@]}"
