# Sourced by the measuring tools (measure.sh, measure-mutter.sh, dragcost.sh,
# startup.sh, stateflood.sh, screenshot.sh), from the source root, after
# `set -u`: what each of them starts with.
#
# parse_options LETTERS "$@"  -b BINARY (into BIN, default build/release/
#   quarnview) and the tool's own getopts LETTERS, each handed to the tool's
#   option LETTER VALUE; anything else prints the usage (the script's opening
#   comment) and exits 2.
# need_binary                 exits saying so when BIN is no program.
# make_work NAME              WORK, a fresh directory; at exit every process in
#   the variables the tool names in STOP (and XPID) ends and WORK is removed.
# build_helper NAME LIBS...   tools/NAME.c built as $WORK/NAME, with the
#   window's places (tools/places.cpp) given to it as macros.
# load_places                 sets the places as shell variables: WIDTH,
#   HEIGHT, SKIN_X/Y, MINIMISE_X/Y (its centre), PROC_X/Y/WIDTH/HEIGHT and
#   PROC_CENTRE_X/Y, in the window's pixels at scale 1.
# start_xvfb ARGS...          a private Xvfb on a free display (-displayfd
#   picks it and writes it once the server is ready) with the arguments
#   given; sets XPID and DISPLAY, and fails saying why when the server does
#   not come up.

BIN=build/release/quarnview
STOP="" XPID="" WORK=""

usage() {
  sed -n '2,/^[^#]/p' "$0" | sed -n 's/^# \{0,1\}//p'
  exit 2
}

parse_options() {
  local letters=$1 o
  shift
  OPTIND=1
  while getopts "b:$letters" o; do
    case $o in
      b) BIN=$OPTARG;;
      \?) usage;;
      *) option "$o" "${OPTARG:-}";;
    esac
  done
}

need_binary() {
  [ -x "$BIN" ] || { echo "no program at $BIN (build it, or give -b)"; exit 1; }
}

# Ends a process: TERM, a second to go, then KILL.
end_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 10); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

cleanup() {
  local v
  for v in $STOP XPID; do [ -n "${!v:-}" ] && end_process "${!v}"; done
  [ -n "$WORK" ] && rm -rf "$WORK"
  return 0
}

make_work() {
  WORK=$(mktemp -d "/tmp/quarn-$1.XXXXXX")
  trap cleanup EXIT
  trap 'exit 130' INT TERM
}

load_places() {
  [ -x "$WORK/places" ] || g++ -std=c++20 -I. -o "$WORK/places" tools/places.cpp ||
    { echo "cannot build tools/places.cpp"; exit 1; }
  eval "$("$WORK/places")"
}

build_helper() {
  local name=$1 defines=() line
  shift
  load_places
  while read -r line; do defines+=("-D$line"); done < <("$WORK/places")
  gcc -O2 "${defines[@]}" -o "$WORK/$name" "tools/$name.c" "$@" || { echo "cannot build tools/$name.c"; exit 1; }
}

start_xvfb() {
  exec 3> >(cat > "$WORK/display")
  Xvfb -displayfd 3 "$@" -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
  XPID=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  [ -s "$WORK/display" ] || { echo "Xvfb did not start (see $WORK/xvfb.log)"; return 1; }
  export DISPLAY=:$(head -1 "$WORK/display")
}
