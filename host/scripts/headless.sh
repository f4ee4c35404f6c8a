#!/bin/sh
# Runs a command on a desktop of its own, for the host's tests and benchmark: a private X server
# (Xvfb), a session bus and a window manager, with the machine's desktop state out of sight (own
# home, XDG folders, settings in memory, fixed locale and time zone: scripts/test-env.sh).
# Usage: headless.sh COMMAND [ARGUMENT...]; exits with the command's status.
set -eu
HOST_DIR=$(cd "$(dirname "$0")/.." && pwd)

for tool in Xvfb dbus-run-session openbox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "headless.sh: $tool is missing (see host/deps.txt)" >&2; exit 1; }
done

# The command, the session bus and everything it starts (dconf, the window manager)
# see only the test environment.
. "$HOST_DIR/../scripts/test-env.sh"
export GDK_BACKEND=x11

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
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1

status=0
dbus-run-session -- sh -c '
  openbox >/dev/null 2>&1 &
  WM=$!
  sleep 0.5
  "$@"
  status=$?
  kill $WM 2>/dev/null || true
  exit $status
' headless "$@" || status=$?
exit $status
