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
. tools/preamble.sh
COUNTS=()
option() { COUNTS+=("$2"); }
parse_options "n:" "$@"
[ ${#COUNTS[@]} -gt 0 ] || COUNTS=(10000 50000)
need_binary
make_work stateflood
STOP=PID PID=""
build_helper stateflood -lX11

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
