#!/bin/sh
# Runs the host tests headless (scripts/headless.sh: a private X server, a session bus and a
# window manager), the GoogleTest suite through CTest. Usage: test.sh [web-app-dist-folder]
# The tests use their own assets under host/test/assets; the folder, when given, is what
# the host build embeds, and one test then starts that web app inside the host.
set -eu
HOST_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${ZEL_HOST_BUILD_DIR:-$HOST_DIR/build}
DIST=${1:-}

# The build lists the tests (CTest discovery); that listing must not land among results.
# ZEL_HOST_BUILT=1: the caller has just built BUILD_DIR with this web app.
if [ "${ZEL_HOST_BUILT:-}" != 1 ]; then
  if [ -n "$DIST" ]; then
    env -u GTEST_OUTPUT cmake -S "$HOST_DIR" -B "$BUILD_DIR" -DZEL_WEB_DIST="$DIST" >/dev/null
  else
    env -u GTEST_OUTPUT cmake -S "$HOST_DIR" -B "$BUILD_DIR" >/dev/null
  fi
  env -u GTEST_OUTPUT cmake --build "$BUILD_DIR" -j "$(nproc)" >/dev/null
fi

# The checkout, for the web-app test that seeds a tournament with the engine in Node.
export ZEL_TEST_SOURCE_ROOT="$HOST_DIR/.."
# A GtkApplication registers once per process, so CTest runs every test in a
# process of its own; -V shows GoogleTest's output of each.
exec "$HOST_DIR/scripts/headless.sh" ctest --test-dir "$BUILD_DIR" -V --no-tests=error
