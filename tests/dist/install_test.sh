#!/usr/bin/env bash
# `cmake --install` of the build in $1 into a scratch DESTDIR: the files land
# under the default prefix, and the desktop's own validators accept them.
set -euo pipefail
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/quarn-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root cmake --install "$build" >/dev/null
prefix=$root/usr/local
share=$prefix/share

expected="bin/quarnview
share/applications/quarnview.desktop
share/doc/quarnview/changelog.gz
share/doc/quarnview/copyright
share/man/man1/quarnview.1.gz
share/metainfo/example.quarnview.Quarnview.metainfo.xml
share/quarnview/installed"
for size in 16 22 24 32 48 64 128 256; do
  expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/quarnview.png"
done
found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "installed files differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$found"))"
[ -z "$(cd "$root" && find . ! -path './usr/local*' ! -path . ! -path ./usr)" ] || fail "files outside the prefix"

[ -x "$prefix/bin/quarnview" ] || fail "the program is not executable"
# Every file that names the version names the program's.
version=$("$prefix/bin/quarnview" --version | sed -n 's/^quarnview //p')
[ -n "$version" ] || fail "--version prints no version"
zcat "$share/doc/quarnview/changelog.gz" | head -n1 | grep -q "^quarnview ($version) " || fail "the changelog is not at $version"
zcat "$share/man/man1/quarnview.1.gz" | grep -q "^\.TH QUARNVIEW 1 .* \"Quarnview $version\"" || fail "the manual page is not at $version"
grep -q "<release version=\"$version\"" "$share/metainfo/example.quarnview.Quarnview.metainfo.xml" ||
  fail "the AppStream data has no release $version"

for size in 16 22 24 32 48 64 128 256; do
  file -b "$share/icons/hicolor/${size}x${size}/apps/quarnview.png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "the ${size} px icon is not a $size x $size RGBA PNG"
done

desktop=$share/applications/quarnview.desktop
said=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$said" ] || fail "desktop-file-validate: $said"
# The window manager matches the entry to the window by its WM_CLASS class.
grep -qx 'StartupWMClass=Quarnview' "$desktop" || fail "StartupWMClass is not the window's class"
grep -qx 'Icon=quarnview' "$desktop" || fail "the entry names another icon"

appstreamcli validate --no-net "$share/metainfo/example.quarnview.Quarnview.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net "$share/metainfo/example.quarnview.Quarnview.metainfo.xml")"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/quarnview.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings:"$'\n'"$warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/quarnview.1.gz" 2>/dev/null | grep -q '^EXIT STATUS' ||
  fail "the manual page has no EXIT STATUS section"
echo "install layout and validation: passed"
