#!/usr/bin/env bash
# screenshot.sh - remakes the README's picture of the window, docs/quarnview.png:
# the real program on a private Xvfb, the pointer resting on the CPU plot so
# the status strip shows a readout, captured after a few seconds of trails
# (with a passing load, so the CPU trail has a shape), with everything outside
# the window's outline transparent.
#
# usage: tools/screenshot.sh [-b BINARY] [-o PNG]
#   -b  the program (default: build/release/quarnview, built when missing)
#   -o  the picture to write (default: docs/quarnview.png)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/preamble.sh
OUT=docs/quarnview.png
option() { OUT=$2; }
parse_options "o:" "$@"
. tools/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $SCREENSHOT_PACKAGES
if [ ! -x "$BIN" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release -j"$(nproc)" --target quarnview
fi

make_work shot
STOP=QPID QPID=""
load_places

start_xvfb -screen 0 1024x768x24 -dpi 96 || exit 1

# The picture is of the window at its own size, whatever the scale settings say.
XDG_STATE_HOME=$WORK/state LC_ALL=C.UTF-8 QUARNVIEW_SCALE=1 "$BIN" 2>"$WORK/stderr" &
QPID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --onlyvisible --name '^Quarnview$' 2>/dev/null | head -n1) && [ -n "$WIN" ] && break
  sleep 0.05
done
[ -n "$WIN" ] || { echo "the window never mapped: $(cat "$WORK/stderr")"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WIN")"
xdotool mousemove $((X + PROC_CENTRE_X)) $((Y + PROC_CENTRE_Y))  # over the CPU plot
# Busy loops on a third of the cores, started one by one, give the CPU trail
# a rise and a fall to draw; they end before the capture.
for _ in $(seq $(( $(nproc) / 3 + 1 ))); do
  timeout 2 sh -c 'while :; do :; done' &
  sleep 0.3
done
sleep 2.5

/usr/bin/python3 - "$X" "$Y" assets/mask.gif "$OUT" <<'PY'
import os
import sys
from PIL import Image, ImageGrab
x, y, mask_file, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
mask = Image.open(mask_file).convert("RGB")
key = mask.getpixel((0, 0))  # the colour outside the outline
shot = ImageGrab.grab(bbox=(x, y, x + mask.width, y + mask.height), xdisplay=os.environ["DISPLAY"]).convert("RGBA")
alpha = Image.new("L", mask.size, 0)
alpha.putdata([0 if p == key else 255 for p in mask.getdata()])
shot.putalpha(alpha)
shot.save(out, optimize=True)
PY
echo "wrote $OUT"
