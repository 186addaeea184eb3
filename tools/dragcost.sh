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
. tools/preamble.sh
MOVES=40000
option() { MOVES=$2; }
parse_options "n:" "$@"
need_binary
make_work dragcost
STOP=PID PID=""
build_helper dragcost -lX11 -lXtst

start_xvfb -screen 0 1024x768x24 || exit 1
export XDG_STATE_HOME=$WORK/state

"$BIN" > "$WORK/prog.log" 2>&1 &
PID=$!
"$WORK/dragcost" "$MOVES" "$PID"
