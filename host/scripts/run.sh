#!/bin/sh
# Opens the desktop window with a built web app: [ZEL_SPORT=<edition>] run.sh <dist-folder>
# Exits at once with status 2 when there is no display, so callers can fall back
# to serving the web app in a browser.
set -eu
HOST_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${ZEL_HOST_BUILD_DIR:-$HOST_DIR/build}
DIST=${1:-}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display available" >&2
  exit 2
fi
if [ -z "$DIST" ] || [ ! -f "$DIST/index.html" ]; then
  echo "usage: run.sh <dist-folder>   (the folder must hold the built index.html)" >&2
  exit 1
fi
DIST=$(cd "$DIST" && pwd)

# The web app is embedded at build time: build the host with this folder, for the edition
# ZEL_SPORT names (table_soccer unless set).
cmake -S "$HOST_DIR" -B "$BUILD_DIR" -DZEL_WEB_DIST="$DIST" -DZEL_SPORT="${ZEL_SPORT:-table_soccer}" >/dev/null
cmake --build "$BUILD_DIR" --target morvalen -j "$(nproc)" >/dev/null

# A session bus is needed for the single-instance guard; start one if there is none.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  exec dbus-run-session -- "$BUILD_DIR/morvalen"
fi
exec "$BUILD_DIR/morvalen"
