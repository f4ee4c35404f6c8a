# Sourced by the test scripts (POSIX sh): the tests never see the machine's own
# state. Home, XDG folders and TMPDIR move to a fresh folder that is removed on
# exit, settings stay in memory (no dconf or keyfile of the desktop), and the
# locale and time zone are fixed. Sets ZEL_TEST_HOME; call zel_test_env_cleanup
# from the caller's exit trap.
ZEL_TEST_HOME=$(mktemp -d "${TMPDIR:-/tmp}/zel-test-home.XXXXXX")
mkdir -p "$ZEL_TEST_HOME/config" "$ZEL_TEST_HOME/data" "$ZEL_TEST_HOME/cache" "$ZEL_TEST_HOME/state" \
  "$ZEL_TEST_HOME/runtime" "$ZEL_TEST_HOME/tmp"
chmod 700 "$ZEL_TEST_HOME/runtime"
export ZEL_TEST_HOME HOME="$ZEL_TEST_HOME"
export XDG_CONFIG_HOME="$ZEL_TEST_HOME/config" XDG_DATA_HOME="$ZEL_TEST_HOME/data"
export XDG_CACHE_HOME="$ZEL_TEST_HOME/cache" XDG_STATE_HOME="$ZEL_TEST_HOME/state"
export XDG_RUNTIME_DIR="$ZEL_TEST_HOME/runtime" TMPDIR="$ZEL_TEST_HOME/tmp"
export XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share
export GSETTINGS_BACKEND=memory
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION GTK_THEME GTK_MODULES \
  GDK_BACKEND DBUS_SESSION_BUS_ADDRESS

zel_test_env_cleanup() {
  [ -n "${ZEL_TEST_HOME:-}" ] && rm -rf "$ZEL_TEST_HOME"
}
