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
BIN=build/release/quarnview LAUNCHES=15
while getopts "b:n:" o; do
  case $o in
    b) BIN=$OPTARG;; n) LAUNCHES=$OPTARG;;
    *) sed -n '2,9p' "$0"; exit 2;;
  esac
done
[ -x "$BIN" ] || { echo "no program at $BIN (build it, or give -b)"; exit 1; }
WORK=$(mktemp -d /tmp/quarn-startup.XXXXXX)
XPID=""
cleanup() {
  [ -n "$XPID" ] && { kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; }
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

gcc -O2 -o "$WORK/startmap" tools/startmap.c -lX11 || { echo "cannot build tools/startmap.c"; exit 1; }

. tools/xvfb.sh
start_xvfb -screen 0 1024x768x24 || exit 1
export XDG_STATE_HOME=$WORK/state

echo "quarnview on Xvfb $DISPLAY, $(nproc) CPUs, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"
"$WORK/startmap" "$LAUNCHES" Quarnview "$BIN"
