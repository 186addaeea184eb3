#!/usr/bin/env bash
# measure-mutter.sh - the running cost of quarnview under mutter (GNOME's
# compositor) through Xwayland: mutter runs nested on a private Xvfb, in
# private namespaces with their own /tmp (mutter picks its display numbers
# from a fixed range), and quarnview runs on its Xwayland, visible and then
# minimised through its own button (mutter keeps a minimised window mapped).
# For each window: quarnview's CPU, the X server's (Xwayland's) and
# mutter's, % of one core, from /proc/PID/stat and schedstat. The nested
# display's own Xvfb is not counted. tools/measure.sh gives the same figures
# on a plain Xvfb under openbox.
#
# usage: tools/measure-mutter.sh [-b BINARY] [-t SECONDS] [-w WARMUP]
#   -b  the program (default: build/release/quarnview)
#   -t  length of each measuring window (default 60)
#   -w  warm-up before each window (default 5)
set -u
cd "$(dirname "$0")/.."
. tools/preamble.sh
WIN=60 WARM=5
option() {
  case $1 in t) WIN=$2;; w) WARM=$2;; esac
}
parse_options "t:w:" "$@"
need_binary
BIN=$(realpath "$BIN")
if [ -z "${QUARN_ISOLATED:-}" ]; then
  . tools/packages.sh
  # shellcheck disable=SC2086
  ensure_packages $COMPOSITOR_PACKAGES xvfb x11-utils xdotool || exit 1
  # Everything started here ends with the namespace.
  QUARN_ISOLATED=1 exec unshare -m -n -p -f --mount-proc sh -c \
    'mount -t tmpfs tmpfs /tmp && exec "$0" "$@"' "$0" -b "$BIN" -t "$WIN" -w "$WARM"
fi
HZ=$(getconf CLK_TCK)
WORK=/tmp/measure
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
load_places
export XDG_RUNTIME_DIR=$WORK/run HOME=$WORK/run XDG_STATE_HOME=$WORK/state
unset WAYLAND_DISPLAY XAUTHORITY QUARNVIEW_SCALE GDK_SCALE

Xvfb :0 -screen 0 1024x768x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X0 ] && break; sleep 0.05; done
DISPLAY=:0 MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 dbus-run-session -- mutter --wayland --nested > "$WORK/mutter.log" 2>&1 &
XW=""
for _ in $(seq 200); do
  XW=$(grep -o 'Using public X11 display :[0-9]*' "$WORK/mutter.log" | grep -o ':[0-9]*') && [ -n "$XW" ] && break
  sleep 0.1
done
[ -n "$XW" ] || { echo "mutter did not start:"; cat "$WORK/mutter.log"; exit 1; }
XAUTHORITY=$(ls "$WORK"/run/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
export XAUTHORITY
for _ in $(seq 100); do xprop -display "$XW" -root >/dev/null 2>&1 && break; sleep 0.1; done
XPID=$(pidof Xwayland) MPID=$(pidof mutter)
[ -n "$XPID" ] && [ -n "$MPID" ] || { echo "no Xwayland or mutter process"; exit 1; }

sched_ns() { local sum=0 t a; for t in /proc/"$1"/task/*/schedstat; do read -r a _ < "$t" && sum=$((sum + a)); done; echo $sum; }
ticks() { local s; s=$(<"/proc/$1/stat"); s=${s##*) }; local -a f; read -ra f <<< "$s"; echo $((f[11] + f[12])); }

# One measuring window: "program% programSched% xwayland% xwaylandSched% mutter% mutterSched%"
window() {
  local a0 a1 t0 t1 p
  a0="" a1=""
  for p in $PID $XPID $MPID; do a0="$a0 $(ticks $p) $(sched_ns $p)"; done
  t0=$EPOCHREALTIME
  sleep "$WIN"
  for p in $PID $XPID $MPID; do a1="$a1 $(ticks $p) $(sched_ns $p)"; done
  t1=$EPOCHREALTIME
  awk -v a0="$a0" -v a1="$a1" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v hz="$HZ" 'BEGIN {
    split(a0, x); split(a1, y)
    for (i = 1; i <= 6; i += 2) printf "%.3f %.3f ", 100 * (y[i] - x[i]) / hz / s, 100 * (y[i + 1] - x[i + 1]) / 1e9 / s
    printf "\n" }'
}

DISPLAY=$XW "$BIN" > "$WORK/prog.log" 2>&1 &
PID=$!
W=""
for _ in $(seq 100); do W=$(DISPLAY=$XW xdotool search --onlyvisible --name '^Quarnview$' 2>/dev/null | head -1); [ -n "$W" ] && break; sleep 0.1; done
[ -n "$W" ] || { echo "quarnview did not map (see $WORK/prog.log)"; exit 1; }
echo "quarnview under mutter $(mutter --version | head -1 | cut -d' ' -f2) on Xwayland $XW, $(nproc) CPUs, ${WIN} s windows, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"
sleep "$WARM"
VISIBLE=$(window)
# The minimise button, through the nested display's pointer (mutter's seat).
eval "$(DISPLAY=$XW xdotool getwindowgeometry --shell "$W")"
OUT=$(xwininfo -display :0 -root -children | awk '/ 1024x768\+/ { print $NF; exit }')  # "+X+Y" on the screen
OUT_X=${OUT#+}; OUT_X=${OUT_X%%+*}; OUT_Y=${OUT##*+}
DISPLAY=:0 xdotool mousemove $((OUT_X + X + MINIMISE_X)) $((OUT_Y + Y + MINIMISE_Y)) sleep 0.3 click 1
for _ in $(seq 50); do DISPLAY=$XW xprop -id "$W" WM_STATE 2>/dev/null | grep -q Iconic && break; sleep 0.1; done
DISPLAY=$XW xprop -id "$W" WM_STATE 2>/dev/null | grep -q Iconic || { echo "quarnview did not minimise"; exit 1; }
MAPPED=$(DISPLAY=$XW xwininfo -id "$W" | awk '/Map State/ { print $3 }')
sleep 2
MINIMISED=$(window)
kill $PID
printf '%s %s\n' visible "$VISIBLE" minimised "$MINIMISED" | awk -v mapped="$MAPPED" '
  { for (i = 2; i <= 7; ++i) v[$1, i] = $i }
  function row(label, i) { printf "%-40s %9.3f %9.3f\n", label, v["visible", i], v["minimised", i] }
  END {
    printf "%-40s %9s %9s\n", "% of one core", "visible", "minimised"
    row("quarnview CPU", 2); row("  the same from schedstat", 3)
    row("X server (Xwayland) CPU", 4); row("  the same from schedstat", 5)
    row("mutter CPU", 6); row("  the same from schedstat", 7)
    printf "the minimised window stays %s\n", mapped
  }'
