# Sourced by tools/run, tools/test, tools/build-windows, tools/package,
# tools/screenshot.sh, tools/measure.sh and tools/measure-mutter.sh: the
# package lists, and ensure_packages, which installs the Debian packages a
# step needs when any is missing (apt-get update first), as root or through sudo.
BUILD_PACKAGES="cmake g++ make pkg-config libx11-dev libxext-dev libxrandr-dev libgif-dev libxcursor-dev libwayland-dev libwayland-bin wayland-protocols"
# What tools/package needs to make and check the Debian package.
PACKAGE_PACKAGES="dpkg-dev file lintian"
# What tools/screenshot.sh needs besides the build.
SCREENSHOT_PACKAGES="xvfb xdotool python3-pil"
# What tools/measure.sh needs: the window manager, the pointer, the peer it is measured beside and its fonts.
MEASURE_PACKAGES="xvfb openbox x11-utils xdotool xosview xfonts-base"
# (libdbus-1-dev: the tests' own clients of headless mutter's remote desktop and kwin's screenshots;
# libpng-dev: the tests read weston-screenshooter's pictures.)
TEST_PACKAGES="libgtest-dev libdbus-1-dev libpng-dev libbenchmark-dev libxtst-dev xvfb openbox locales x11-xserver-utils desktop-file-utils appstream man-db $PACKAGE_PACKAGES"
# The compositors the end-to-end tests run the program under, through Xwayland
# and natively (grim reads native sway's output back)
# (mutter and kwin want a session bus of their own; sway's default
# configuration draws its wallpaper with swaybg).
COMPOSITOR_PACKAGES="mutter kwin-wayland weston sway swaybg sway-backgrounds grim xwayland dbus-daemon"
# The Windows program: the mingw-w64 cross compiler; its tests run under wine.
WINDOWS_PACKAGES="cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64"
WINE_PACKAGES="googletest wine wine64 stress-ng"

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # One update a run is enough, however many groups install.
  [ -n "${APT_UPDATED:-}" ] || { $sudo apt-get update -qq && APT_UPDATED=1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
