#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it and checks what a
# user's system would get: programs, library, resources, desktop integration,
# man pages, and lintian without errors.
#   check_package.sh BUILD_DIR [CPACK]
set -uo pipefail
build=${1:?build folder}
cpack=${2:-cpack}

for tool in dpkg-deb desktop-file-validate appstreamcli xmllint update-mime-database groff man lintian gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_package: $tool is missing; run tools/deps" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! (cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "check_package: cpack failed" >&2
  exit 1
fi
debs=("$work"/out/zentorix_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "check_package: no package was made" >&2; exit 1; }
echo "package: $(basename "$deb")"
root="$work/root"
dpkg-deb -x "$deb" "$root"

# Control data: the libraries found by dpkg-shlibdeps, the Japanese font recommended.
control=$(dpkg-deb -f "$deb")
grep -q '^Depends:.*libc6' <<<"$control" || fail "Depends lacks the computed libraries"
# The phonebook check reads numbers with libphonenumber, linked by the programs.
grep -q '^Depends:.*libphonenumber' <<<"$control" || fail "Depends lacks libphonenumber"
grep -q '^Recommends:.*fonts-ipafont-gothic' <<<"$control" || fail "Recommends lacks fonts-ipafont-gothic"

# Programs and library where the editor looks for them.
[ -x "$root/usr/bin/zentorix" ] || fail "usr/bin/zentorix is missing or not executable"
if ! "$root/usr/bin/zentorix-setup" --help >"$work/help.txt" 2>&1 || ! grep -q -- '--quiet' "$work/help.txt"; then
  fail "zentorix-setup --help"
fi
[ -f "$root/usr/lib/zentorix/libzentorix.so" ] || fail "usr/lib/zentorix/libzentorix.so is missing"
[ -f "$root/usr/bin/../lib/zentorix/libzentorix.so" ] || fail "the library is not at ../lib/zentorix of the programs"
for file in usr/share/zentorix/LexpakJP.lang usr/share/zentorix/LexpakEG.lang \
  usr/share/zentorix/help/ZNHELPE/index.html usr/share/zentorix/help/ZNHELPJ/index.html \
  usr/share/doc/zentorix/copyright usr/share/doc/zentorix/changelog.gz; do
  [ -f "$root/$file" ] || fail "$file is missing"
done

# Desktop entry, MIME type, metainfo.
app=org.example.zentorix
desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
mime="$root/usr/share/mime/packages/zentorix.xml"
xmllint --noout "$mime" || fail "the MIME type file is not well-formed"
mkdir -p "$work/mime/packages" && cp "$mime" "$work/mime/packages/"
if ! XDG_DATA_DIRS="$work" update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || [ -s "$work/mime.log" ]; then
  cat "$work/mime.log" >&2
  fail "update-mime-database"
fi
grep -q '^application/x-zentorix-phonebook$' "$work/mime/types" 2>/dev/null || fail "MIME type not registered"
for glob in '\*.kdt2' '\*.kdt'; do
  grep -q "application/x-zentorix-phonebook:$glob$" "$work/mime/globs2" 2>/dev/null || fail "glob $glob not registered"
done
for magic in KDTL KDPL TVPL; do
  grep -aq "$magic" "$work/mime/magic" 2>/dev/null || fail "magic $magic not registered"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

# Icons: scalable and two bitmap sizes, each PNG of the size its folder says.
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "scalable icon is missing"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" || fail "the SVG icon is not well-formed"
for size in 48 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  if [ ! -f "$png" ]; then
    fail "${size}px icon is missing"
    continue
  fi
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
  height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}"
done

# Man pages render without a warning.
for page in zentorix zentorix-setup zentorix-cli; do
  gz="$root/usr/share/man/man1/$page.1.gz"
  if [ ! -f "$gz" ]; then
    fail "man page $page.1.gz is missing"
    continue
  fi
  warnings=$(zcat "$gz" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff on $page.1: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man on $page.1: $warnings"
done

# lintian: no errors (warnings are shown, not failed on).
if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian reports errors"
fi
cat "$work/lintian.log"

if [ "$failures" -ne 0 ]; then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "check_package: all checks passed"
