#!/usr/bin/env bash
# The Debian package of the build in $1: made by cpack, its dependencies
# computed from the binary, its files under /usr, and no lintian error.
set -euo pipefail
build=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/quarn-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || fail "cpack: $(cat "$out/cpack.log")"
deb=$(ls "$out"/quarnview_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libx11-6 libxrandr2 libgif7 libwayland-client0 libxcursor1; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The text is the program's own font: no font library.
for lib in libxft2 libfontconfig1 libfreetype6; do
  grep -q "\b$lib\b" <<<"$depends" && fail "Depends has $lib: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/quarnview ./usr/share/applications/quarnview.desktop ./usr/share/man/man1/quarnview.1.gz \
            ./usr/share/doc/quarnview/copyright ./usr/share/doc/quarnview/changelog.gz \
            ./usr/share/icons/hicolor/256x256/apps/quarnview.png ./usr/share/quarnview/installed; do
  grep -qx -- "$path" <<<"$files" || fail "the package lacks $path"
done
grep -q '^\./usr/local' <<<"$files" && fail "the package installs under /usr/local"

report=$(lintian --fail-on error --display-info "$deb" 2>&1) || fail "lintian reports errors:"$'\n'"$report"
# Debian strips the compilers' notes from its binaries; so does the package.
grep -q 'binary-has-unneeded-section' <<<"$report" && fail "the program keeps sections Debian strips:"$'\n'"$report"
grep -v '^running with root privileges' <<<"$report" || true
echo "package: passed"
