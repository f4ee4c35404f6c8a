#!/usr/bin/env bash
# Runs a command with the local service beside it: starts the service on
# 127.0.0.1:4310 (ZEL_LOCAL_SERVICE_PORT picks another port) with its data on
# disk, waits until it listens, runs the command, and stops the service when the
# command ends. The service's log (e-mailed codes included) goes to the terminal.
# Usage: with-service.sh <command> [args...]
set -uo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
service_port=${ZEL_LOCAL_SERVICE_PORT:-4310}
ready=$(mktemp)
node "$HERE/src/main.mjs" --port "$service_port" > >(while IFS= read -r line; do
  printf '%s\n' "$line"
  case $line in "local service listening on "*) echo ok >"$ready" ;; esac
done) 2>&1 &
pid=$!
# The partner service's stand-in for remote displays (127.0.0.1:9003, ZEL_PARTNER_PORT picks
# another port); without it only remote displays go without data.
node "$HERE/src/partner-main.mjs" --port "${ZEL_PARTNER_PORT:-9003}" > >(sed -u 's/^/partner: /') 2>&1 &
partner_pid=$!
stop() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  kill "$partner_pid" 2>/dev/null && wait "$partner_pid" 2>/dev/null
  rm -f "$ready"
}
trap stop EXIT
for _ in $(seq 1 300); do
  [ -s "$ready" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "with-service: the local service did not start (is port $service_port in use?)" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$ready" ]; then
  echo "with-service: the local service did not answer within 30 s" >&2
  exit 1
fi
status=0
"$@" || status=$?
exit $status
