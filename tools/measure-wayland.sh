# measure-wayland.sh - sourced by tools/measure.sh -W, with its options,
# WORK, HZ and its measuring helpers: the running cost of quarnview under
# one headless sway (pixman, no GPU) with Xwayland on, in one run, the
# native Wayland backend and then the X11 backend through sway's Xwayland,
# each visible and then unseen (sway showing another workspace). For each
# window: the program's CPU, sway's and Xwayland's (% of one core, from
# /proc/PID/stat and schedstat), private memory, the shared memory (the
# window's buffers, which the compositor reads; Xwayland's own for the X11
# window) and peak RSS. -s SCALE is the output's scale here. Prints figures,
# asserts nothing.
# shellcheck shell=bash disable=SC2154,SC2034
ensure_packages sway xwayland x11-xserver-utils || exit 1
SWAY_USER=$(id -un)
# sway refuses root: a run as root starts it as the tests' user.
if [ "$(id -u)" -eq 0 ]; then
  SWAY_USER=quarnview-test
  id -u $SWAY_USER >/dev/null 2>&1 || { echo "sway refuses root: make the user (useradd --system $SWAY_USER)"; exit 1; }
fi
RUN=$WORK/run
mkdir -m 700 "$RUN"
chown "$SWAY_USER": "$WORK" "$RUN"
printf 'xwayland force\noutput * bg #202020 solid_color\n' > "$WORK/sway.config"
chmod 644 "$WORK/sway.config"
env -i PATH="$PATH" XDG_RUNTIME_DIR="$RUN" HOME="$RUN" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups \
  sway -c "$WORK/sway.config" > "$WORK/sway.log" 2>&1 &
SWAYPID=$!
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  kill $SWAYPID 2>/dev/null; wait $SWAYPID 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# wlroots starts Xwayland through a fork of its own: it is known by its runtime directory.
xwayland_of_run() {
  local p
  for p in $(pgrep -x Xwayland); do
    { tr '\0' '\n' < "/proc/$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$RUN" && echo "$p"
  done
}
PID="" XWPID="" SOCK=""
for _ in $(seq 200); do
  SOCK=$(ls "$RUN"/sway-ipc.*.sock 2>/dev/null)
  XWPID=$(xwayland_of_run)
  [ -n "$SOCK" ] && [ -n "$XWPID" ] && [ -S "$RUN/wayland-1" ] && break
  sleep 0.1
done
if [ -z "$SOCK" ] || [ -z "$XWPID" ]; then
  echo "sway or its Xwayland did not start:"
  cat "$WORK/sway.log"
  exit 1
fi
sway_do() { swaymsg -s "$SOCK" "$@" > /dev/null; }
XW_DISPLAY=$(tr '\0' '\n' < "/proc/$XWPID/cmdline" | grep -m1 '^:[0-9]')
# The Xwayland is the sway user's: this user is let in.
sway_do exec "xhost +si:localuser:$(id -un)"
sway_do output HEADLESS-1 scale "$SCALE"
XPID=$SWAYPID  # the server window() measures beside the program: sway

# The program's view, once sway shows it (its tree names the client's pid).
mapped() {
  local _
  for _ in $(seq 100); do swaymsg -s "$SOCK" -t get_tree | grep -q "\"pid\": $PID," && return 0; sleep 0.1; done
  return 1
}
# window(), with Xwayland's CPU over the same time after it and the
# program's shared memory at its end: "... xwTicks% xwSched% shmemMiB".
window_xw() {
  local t0 n0 s0 figures
  t0=$EPOCHREALTIME n0=$(ticks "$XWPID") s0=$(sched_ns "$XWPID")
  figures=$(window)
  awk -v f="$figures" -v n=$(($(ticks "$XWPID") - n0)) -v s=$(($(sched_ns "$XWPID") - s0)) -v t0="$t0" \
      -v t1="$EPOCHREALTIME" -v hz="$HZ" -v sh="$(kb "$PID" RssShmem status)" 'BEGIN { d = t1 - t0
    printf "%s %.3f %.3f %.2f\n", f, 100 * n / hz / d, 100 * s / 1e9 / d, sh / 1024 }'
}
# measure_on NAME ENV...: the program visible on workspace 1, then unseen on it while 2 is shown.
measure_on() {
  local name=$1
  shift
  sway_do workspace 1
  launch env -u DISPLAY -u WAYLAND_DISPLAY -u QUARNVIEW_SCALE -u GDK_SCALE XDG_RUNTIME_DIR="$RUN" \
    XDG_STATE_HOME="$WORK/state" "$@" "$BIN"
  mapped || { echo "$name: no window on sway (see $WORK/prog.log)"; exit 1; }
  sleep "$WARM"
  kill -0 "$PID" 2>/dev/null || { echo "$name died during the warm-up (see $WORK/prog.log)"; exit 1; }
  echo "$name visible $(window_xw)" >> "$WORK/results"
  sway_do workspace 2
  sleep 2
  echo "$name unseen $(window_xw)" >> "$WORK/results"
  stop
}

echo "quarnview under headless sway $(sway --version | cut -d' ' -f3), output scale $SCALE, $(nproc) CPUs," \
     "${WIN} s windows, loadavg $(cut -d' ' -f1-3 /proc/loadavg)"
: > "$WORK/results"
measure_on native QUARNVIEW_BACKEND=wayland WAYLAND_DISPLAY=wayland-1
measure_on xwayland QUARNVIEW_BACKEND=x11 DISPLAY="$XW_DISPLAY"
echo "loadavg at the end $(cut -d' ' -f1-3 /proc/loadavg)"

awk '
  { k = $1 " " $2; pt[k] = $3; ps[k] = $4; ct[k] = $5; cs[k] = $6; hwm[k] = $7; pm[k] = $8; pc[k] = $9; pd[k] = $10
    wt[k] = $11; ws[k] = $12; sh[k] = $13 }
  function row(label, a, b, target) { printf "%-40s %9.3f %9.3f   %s\n", label, a, b, target }
  END {
    printf "%-40s %9s %9s   %s\n", "", "native", "xwayland", "target"
    for (s = 0; s < 2; ++s) {
      st = s ? "unseen" : "visible"; n = "native " st; x = "xwayland " st
      row(st ": program CPU, % of one core", pt[n], pt[x], s ? "the bare 80 ms loop" : "native <= xwayland")
      row("  the same from schedstat", ps[n], ps[x], "")
      row(st ": sway CPU, % of one core", ct[n], ct[x], "")
      row("  the same from schedstat", cs[n], cs[x], "")
      row(st ": Xwayland CPU, % of one core", wt[n], wt[x], "")
      row("  the same from schedstat", ws[n], ws[x], "")
    }
    for (s = 0; s < 2; ++s) {
      st = s ? "unseen" : "visible"; n = "native " st; x = "xwayland " st
      row(st ": private memory, MiB", pm[n], pm[x], "<= 1.0")
      row("  of which Private_Clean", pc[n], pc[x], "")
      row("  of which Private_Dirty", pd[n], pd[x], "")
      row(st ": shared memory (RssShmem), MiB", sh[n], sh[x], "")
    }
    row("peak RSS (VmHWM), MiB", hwm["native unseen"], hwm["xwayland unseen"], "")
  }' "$WORK/results"
