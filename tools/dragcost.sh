#!/usr/bin/env bash
# dragcost.sh - the cost of a long drag of quarnview's own move (on a fresh
# Xvfb with no window manager): the program's CPU during MOVES pointer moves
# and how far the window lags behind the last one (tools/dragcost.c).
#
# usage: tools/dragcost.sh [-b BINARY] [-n MOVES]
#   -b  the program (default: build/release/quarnview)
#   -n  pointer moves (default 40000)
set -u
cd "$(dirname "$0")/.."
BIN=build/release/quarnview MOVES=40000
while getopts "b:n:" o; do
  case $o in
    b) BIN=$OPTARG;; n) MOVES=$OPTARG;;
    *) sed -n '2,8p' "$0"; exit 2;;
  esac
done
[ -x "$BIN" ] || { echo "no program at $BIN (build it, or give -b)"; exit 1; }
WORK=$(mktemp -d /tmp/quarn-dragcost.XXXXXX)
XPID="" PID=""
cleanup() {
  [ -n "$PID" ] && { kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; }
  [ -n "$XPID" ] && { kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; }
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

gcc -O2 -o "$WORK/dragcost" tools/dragcost.c -lX11 -lXtst || { echo "cannot build tools/dragcost.c"; exit 1; }

. tools/xvfb.sh
start_xvfb -screen 0 1024x768x24 || exit 1
export XDG_STATE_HOME=$WORK/state

"$BIN" > "$WORK/prog.log" 2>&1 &
PID=$!
"$WORK/dragcost" "$MOVES" "$PID"
