# Sourced by the measuring tools: start_xvfb ARGS... starts a private Xvfb
# on a free display (-displayfd picks it and writes it once the server is
# ready) with the arguments given, and sets XPID and DISPLAY. It needs
# $WORK, a directory of the caller's, and fails saying why when the server
# does not come up.
start_xvfb() {
  exec 3> >(cat > "$WORK/display")
  Xvfb -displayfd 3 "$@" -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
  XPID=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  [ -s "$WORK/display" ] || { echo "Xvfb did not start (see $WORK/xvfb.log)"; return 1; }
  export DISPLAY=:$(head -1 "$WORK/display")
}
