#!/usr/bin/env bash
# stateflood.sh - another client toggling _NET_WM_STATE_HIDDEN on quarnview's
# window as fast as it can (on a fresh Xvfb with no window manager): how long
# the plots take to resume after N toggles, and how long SIGTERM takes to end
# the program during the flood (tools/stateflood.c).
#
# usage: tools/stateflood.sh [-b BINARY] [-n TOGGLES]...
#   -b  the program (default: build/release/quarnview)
#   -n  toggles before the plots are timed (default 10000 and 50000)
set -u
cd "$(dirname "$0")/.."
BIN=build/release/quarnview COUNTS=()
while getopts "b:n:" o; do
  case $o in
    b) BIN=$OPTARG;; n) COUNTS+=("$OPTARG");;
    *) sed -n '2,9p' "$0"; exit 2;;
  esac
done
[ ${#COUNTS[@]} -gt 0 ] || COUNTS=(10000 50000)
[ -x "$BIN" ] || { echo "no program at $BIN (build it, or give -b)"; exit 1; }
WORK=$(mktemp -d /tmp/quarn-stateflood.XXXXXX)
XPID="" PID=""
cleanup() {
  [ -n "$PID" ] && { kill -9 "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; }
  [ -n "$XPID" ] && { kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; }
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

gcc -O2 -o "$WORK/stateflood" tools/stateflood.c -lX11 || { echo "cannot build tools/stateflood.c"; exit 1; }

. tools/xvfb.sh
start_xvfb -screen 0 1024x768x24 || exit 1
export XDG_STATE_HOME=$WORK/state

for n in "${COUNTS[@]}"; do
  "$BIN" > "$WORK/prog.log" 2>&1 &
  PID=$!
  "$WORK/stateflood" "$n" "$PID"
  wait "$PID" 2>/dev/null
  echo "  exit status $?"
  PID=""
done
