#!/usr/bin/env bash
# startup.sh - start-up time of quarnview on a fresh Xvfb with no window
# manager: the median over several launches of the time from exec to the
# first window mapped (the splash) and to the main window mapped.
#
# usage: tools/startup.sh [-b BINARY] [-n LAUNCHES]
#   -b  the program (default: build/release/quarnview)
#   -n  launches (default 15)
# Targets: first window <= 15 ms, main window <= 50 ms.
set -u
cd "$(dirname "$0")/.."
. tools/preamble.sh
LAUNCHES=15
option() { LAUNCHES=$2; }
parse_options "n:" "$@"
need_binary
make_work startup
build_helper startmap -lX11

start_xvfb -screen 0 1024x768x24 || exit 1
export XDG_STATE_HOME=$WORK/state

echo "quarnview on Xvfb $DISPLAY, $(nproc) CPUs, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"
"$WORK/startmap" "$LAUNCHES" Quarnview "$BIN"
