#!/usr/bin/env bash
# measure.sh - the running cost of quarnview beside xosview, on one fresh
# Xvfb under openbox, in one run: each program visible and then minimised
# (quarnview through its own minimise button, xosview through the window
# manager), one program at a time so the X server's share is that program's.
# For each window: the program's CPU and the X server's CPU (% of one core,
# from /proc/PID/stat and schedstat over the same window), peak RSS (VmHWM)
# and private memory (Private_Clean + Private_Dirty of smaps_rollup).
# Start-up time is tools/startup.sh's.
#
# usage: tools/measure.sh [-b BINARY] [-t SECONDS] [-w WARMUP] [-s SCALE] [-q] [-W]
#   -b  the program (default: build/release/quarnview)
#   -t  length of each measuring window (default 60)
#   -w  warm-up before each window (default 5)
#   -s  the scale factor, 1 to 4 (default 1): a screen of 96 x SCALE dpi
#   -q  quarnview only, no xosview
#   -W  under headless sway instead: the native Wayland backend beside the
#       X11 backend through sway's Xwayland (tools/measure-wayland.sh)
# Targets: visible, program <= 0.5 x xosview and X server <= 0.15 %;
# minimised, program <= 0.10 % and X server <= 0.01 %; private memory
# <= 1.0 MiB; peak RSS <= 7 MiB; at scale 2, at most 1.5 times the scale-1
# CPU of each.
set -u
cd "$(dirname "$0")/.."
. tools/packages.sh
. tools/preamble.sh
WIN=60 WARM=5 SCALE=1 PEER=1 WAYLAND=0
option() {
  case $1 in t) WIN=$2;; w) WARM=$2;; s) SCALE=$2;; q) PEER=0;; W) WAYLAND=1;; esac
}
parse_options "t:w:s:qW" "$@"
case $SCALE in [1-4]) ;; *) echo "the scale is a whole number from 1 to 4"; exit 2;; esac
need_binary
# shellcheck disable=SC2086
ensure_packages $MEASURE_PACKAGES || exit 1
# Pages of a freshly written binary are dirty in the page cache until written
# back, and would count as the program's own.
sync "$BIN"
make_work measure
STOP="PID WMPID" PID="" WMPID=""
load_places
HZ=$(getconf CLK_TCK)

launch() {  # COMMAND...; sets PID
  "$@" >> "$WORK/prog.log" 2>&1 &
  PID=$!
}
stop() {
  kill "$PID" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  PID=""
}
window_of() {  # NAME-PATTERN: the client window, once mapped
  local w="" _
  for _ in $(seq 100); do w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
  echo "$w"
}
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "Iconic"; }
sched_ns() { local sum=0 t a; for t in /proc/"$1"/task/*/schedstat; do read -r a _ < "$t" && sum=$((sum + a)); done; echo $sum; }
ticks() { local s; s=$(<"/proc/$1/stat"); s=${s##*) }; local -a f; read -ra f <<< "$s"; echo $((f[11] + f[12])); }
kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/$3"; }

# One measuring window on the running PID: prints
# "progTicks% progSched% xTicks% xSched% hwmMiB privMiB privCleanMiB privDirtyMiB"
window() {
  local p0 x0 pn0 xn0 t0 p1 x1 pn1 xn1 t1 hwm pc pd
  p0=$(ticks "$PID"); x0=$(ticks $XPID); pn0=$(sched_ns "$PID"); xn0=$(sched_ns $XPID); t0=$EPOCHREALTIME
  sleep "$WIN"
  p1=$(ticks "$PID"); x1=$(ticks $XPID); pn1=$(sched_ns "$PID"); xn1=$(sched_ns $XPID); t1=$EPOCHREALTIME
  hwm=$(kb "$PID" VmHWM status); pc=$(kb "$PID" Private_Clean smaps_rollup); pd=$(kb "$PID" Private_Dirty smaps_rollup)
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v pn=$((pn1 - pn0)) -v xn=$((xn1 - xn0)) -v t0="$t0" -v t1="$t1" \
      -v hz="$HZ" -v hwm="$hwm" -v pc="$pc" -v pd="$pd" 'BEGIN { s = t1 - t0
    printf "%.3f %.3f %.3f %.3f %.2f %.2f %.2f %.2f\n", 100 * p / hz / s, 100 * pn / 1e9 / s, 100 * x / hz / s,
           100 * xn / 1e9 / s, hwm / 1024, (pc + pd) / 1024, pc / 1024, pd / 1024 }'
}

# ---- -W: sway, not Xvfb
[ $WAYLAND = 1 ] && { . tools/measure-wayland.sh; exit; }

# ---- a fresh server
# Twice the size from scale 3: the program takes no factor at which its
# window (479 x 273 at scale 1) would not fit the screen.
SIDE=$(( SCALE > 2 ? 2 : 1 ))
start_xvfb -screen 0 $((1024 * SIDE))x$((768 * SIDE))x24 -dpi $((96 * SCALE)) || exit 1
export XDG_STATE_HOME=$WORK/state QUARNVIEW_SCALE=$SCALE
unset GDK_SCALE

# ---- openbox; it announces itself before it manages windows, so a moment more
openbox > "$WORK/openbox.log" 2>&1 &
WMPID=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
sleep 1

# measure NAME NAME-PATTERN MINIMISE COMMAND...: a visible window, then a minimised one.
measure() {
  local name=$1 pattern=$2 how=$3 w
  shift 3
  launch "$@"
  w=$(window_of "$pattern")
  [ -n "$w" ] || { echo "$name did not map a window (see $WORK/prog.log)"; exit 1; }
  sleep "$WARM"
  kill -0 "$PID" 2>/dev/null || { echo "$name died during the warm-up (see $WORK/prog.log)"; exit 1; }
  echo "$name visible $(window)" >> "$WORK/results"
  if [ "$how" = button ]; then
    xdotool mousemove --window "$w" $((MINIMISE_X * SCALE)) $((MINIMISE_Y * SCALE)) click 1
  else
    xdotool windowminimize "$w"
  fi
  for _ in $(seq 50); do iconic "$w" && break; sleep 0.1; done
  iconic "$w" || { echo "$name did not minimise"; exit 1; }
  sleep 2
  echo "$name minimised $(window)" >> "$WORK/results"
  stop
}

PEERS=""
[ $PEER = 1 ] && PEERS=" beside xosview"
echo "quarnview at scale $SCALE$PEERS on Xvfb $DISPLAY under openbox, $(nproc) CPUs, ${WIN} s windows, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"
: > "$WORK/results"
measure Quarnview '^Quarnview$' button "$BIN"
[ $PEER = 1 ] && measure xosview '^xosview' wm xosview
echo "loadavg at the end $(cut -d' ' -f1-3 /proc/loadavg)"

awk -v peer=$PEER '
  { k = $1 " " $2; pt[k] = $3; ps[k] = $4; xt[k] = $5; xs[k] = $6; hwm[k] = $7; pm[k] = $8; pc[k] = $9; pd[k] = $10 }
  function row(label, q, o, target) {
    if (peer) printf "%-44s %9.3f %9.3f   %s\n", label, q, o, target
    else printf "%-44s %9.3f   %s\n", label, q, target
  }
  END {
    if (peer) printf "%-44s %9s %9s   %s\n", "", "quarnview", "xosview", "target"
    else printf "%-44s %9s   %s\n", "", "quarnview", "target"
    for (s = 0; s < 2; ++s) {
      st = s ? "minimised" : "visible"; q = "Quarnview " st; o = "xosview " st
      row(st ": program CPU, % of one core", pt[q], pt[o], s ? "<= 0.10" : "<= 0.5 x xosview")
      row("  the same from schedstat", ps[q], ps[o], "")
      row(st ": X server CPU, % of one core", xt[q], xt[o], s ? "<= 0.01" : "<= 0.15")
      row("  the same from schedstat", xs[q], xs[o], "")
    }
    if (peer && ps["xosview visible"] > 0)
      printf "%-44s %9.2f               <= 0.5\n", "visible program CPU / xosview (schedstat)", ps["Quarnview visible"] / ps["xosview visible"]
    for (s = 0; s < 2; ++s) {
      st = s ? "minimised" : "visible"; q = "Quarnview " st; o = "xosview " st
      row(st ": private memory, MiB", pm[q], pm[o], "<= 1.0")
      row("  of which Private_Clean", pc[q], pc[o], "")
      row("  of which Private_Dirty", pd[q], pd[o], "")
    }
    row("peak RSS (VmHWM), MiB", hwm["Quarnview minimised"], hwm["xosview minimised"], "<= 7")
  }' "$WORK/results"
