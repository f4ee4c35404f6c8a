#!/bin/sh
# Runs the host tests headless: a private X server (Xvfb), a session bus and a
# window manager, then the GoogleTest suite through CTest. Usage: test.sh [web-app-dist-folder]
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

for tool in Xvfb dbus-run-session openbox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "test.sh: $tool is missing (see host/deps.txt)" >&2; exit 1; }
done

# The tests, the session bus and everything it starts (dconf, the window manager)
# never see the machine's desktop state: own home, XDG folders, settings in memory,
# fixed locale and time zone.
. "$HOST_DIR/../scripts/test-env.sh"
export GDK_BACKEND=x11
# The checkout, for the web-app test that seeds a tournament with the engine in Node.
export ZEL_TEST_SOURCE_ROOT="$HOST_DIR/.."

# Pick a free display number.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() {
  kill "$XVFB_PID" 2>/dev/null || true
  zel_test_env_cleanup
}
trap cleanup EXIT INT TERM
i=0
while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done

export DISPLAY=":$n"
unset WAYLAND_DISPLAY
# A GtkApplication registers once per process, so CTest runs every test in a
# process of its own; -V shows GoogleTest's output of each.
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1

dbus-run-session -- sh -c '
  openbox >/dev/null 2>&1 &
  WM=$!
  sleep 0.5
  ctest --test-dir "$0" -V --no-tests=error
  status=$?
  kill $WM 2>/dev/null || true
  exit $status
' "$BUILD_DIR"
