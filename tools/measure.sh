#!/usr/bin/env bash
# measure.sh - the running cost of quarnview on a fresh Xvfb: its own CPU and
# the X server's CPU (% of one core, from /proc/PID/stat over the same
# window) and peak RSS (VmHWM). No window manager runs. Start-up time is
# tools/startup.sh's.
#
# usage: tools/measure.sh [-b BINARY] [-t SECONDS] [-w WARMUP] [-s SCALE]
#   -b  the program (default: build/release/quarnview)
#   -t  length of the measuring window (default 60)
#   -w  warm-up before the window (default 5)
#   -s  the scale factor, 1 to 4 (default 1): a screen of 96 x SCALE dpi
# Targets: program <= 0.25 %, X server <= 0.15 %, peak RSS <= 5 MiB; at
# scale 2, at most 1.5 times the scale-1 CPU of each.
set -u
cd "$(dirname "$0")/.."
BIN=build/release/quarnview WIN=60 WARM=5 SCALE=1
while getopts "b:t:w:s:" o; do
  case $o in
    b) BIN=$OPTARG;; t) WIN=$OPTARG;; w) WARM=$OPTARG;; s) SCALE=$OPTARG;;
    *) sed -n '2,13p' "$0"; exit 2;;
  esac
done
case $SCALE in [1-4]) ;; *) echo "the scale is a whole number from 1 to 4"; exit 2;; esac
[ -x "$BIN" ] || { echo "no program at $BIN (build it, or give -b)"; exit 1; }
WORK=$(mktemp -d /tmp/quarn-measure.XXXXXX)
HZ=$(getconf CLK_TCK)

# ---- a fresh server; -displayfd picks a free display number
exec 3> >(cat > "$WORK/display")
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi $((96 * SCALE)) -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
XPID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start (see $WORK/xvfb.log)"; kill $XPID; exit 1; }
export DISPLAY=:$(head -1 "$WORK/display")
export XDG_STATE_HOME=$WORK/state QUARNVIEW_SCALE=$SCALE
unset GDK_SCALE
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  kill $XPID 2>/dev/null; wait $XPID 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

launch() {  # sets PID
  "$BIN" 2>> "$WORK/prog.log" &
  PID=$!
}
stop() {
  kill "$PID" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  PID=""
}
sched_ns() { local sum=0 t a; for t in /proc/"$1"/task/*/schedstat; do read -r a _ < "$t" && sum=$((sum + a)); done; echo $sum; }
ticks() { local s; s=$(<"/proc/$1/stat"); s=${s##*) }; local -a f; read -ra f <<< "$s"; echo $((f[11] + f[12])); }
kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

echo "quarnview at scale $SCALE on Xvfb $DISPLAY, $(nproc) CPUs, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- running cost
launch
sleep "$WARM"
kill -0 "$PID" 2>/dev/null || { echo "the program died during the warm-up (see $WORK/prog.log)"; exit 1; }
p0=$(ticks "$PID"); x0=$(ticks $XPID); pn0=$(sched_ns "$PID"); xn0=$(sched_ns $XPID); t0=$EPOCHREALTIME
sleep "$WIN"
p1=$(ticks "$PID"); x1=$(ticks $XPID); pn1=$(sched_ns "$PID"); xn1=$(sched_ns $XPID); t1=$EPOCHREALTIME
HWM=$(kb "$PID" VmHWM); RSS=$(kb "$PID" VmRSS)
stop

awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v pn=$((pn1 - pn0)) -v xn=$((xn1 - xn0)) -v t0="$t0" -v t1="$t1" -v hz="$HZ" -v hwm="$HWM" -v rss="$RSS" \
 'BEGIN {
  s = t1 - t0
  printf "%-40s %8.3f   (target <= 0.25)\n", "program CPU, % of one core", 100 * p / hz / s
  printf "%-40s %8.3f\n", "  the same from schedstat (ns)", 100 * pn / 1e9 / s
  printf "%-40s %8.3f   (target <= 0.15)\n", "X server CPU, % of one core", 100 * x / hz / s
  printf "%-40s %8.3f\n", "  the same from schedstat (ns)", 100 * xn / 1e9 / s
  printf "%-40s %8.2f   (target <= 5)\n", "peak RSS (VmHWM), MiB", hwm / 1024
  printf "%-40s %8.2f\n", "RSS at the end, MiB", rss / 1024
  printf "%-40s %8.1f\n", "measured over, s", s
}'
