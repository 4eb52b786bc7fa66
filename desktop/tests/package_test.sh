#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from the build folder: its control fields, its
# files, the installed tree as the desktop tools see it, and both programs in it able to run.
# Usage: package_test.sh BUILD_DIR GENERATOR_ID EDITOR_ID
set -euo pipefail
build="$1" gid="$2" eid="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
deb="${debs[0]}"

# Control fields: the shared libraries' packages found by dpkg-shlibdeps, and those loaded at run time.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "tovin-generator" ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Version)" ] && [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "control fields"
# The package names of a relation field, one a line, without versions.
names() { field "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | sed '/^$/d'; }
depends="$(field Depends)"
for package in libc6 libstdc++6 libasound2 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins; do
    names Depends | grep -qxF "$package" || fail "Depends lacks $package: $depends"
done
for package in libasound2-plugins qt6-translations-l10n; do
    names Recommends | grep -qxF "$package" || fail "Recommends lacks $package: $(field Recommends)"
done
dpkg-deb -I "$deb" >/dev/null

# The files, by path (dpkg-deb -c lists them as ./usr/...).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(
    /usr/bin/tovinator /usr/bin/pandrel
    /usr/share/tovinator/help/ /usr/share/pandrel/help/ /usr/share/tovinator/examples/
    "/usr/share/applications/$gid.desktop" "/usr/share/applications/$eid.desktop"
    "/usr/share/metainfo/$gid.metainfo.xml" "/usr/share/metainfo/$eid.metainfo.xml"
    "/usr/share/mime/packages/$gid.xml"
    /usr/share/man/man1/tovinator.1 /usr/share/man/man1/pandrel.1
)
for example in lautsprecher-seiten-polaritaet hoertest-pulse-rampen sweep-logarithmisch-langsam melodie-lueckenlos; do
    expected+=("/usr/share/tovinator/examples/$example.tns")
done
for id in "$gid" "$eid"; do
    expected+=("/usr/share/icons/hicolor/scalable/apps/$id.svg")
    for size in 16 22 24 32 48 64 128 256; do
        expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
    done
done
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/files" || { cat "$work/files"; fail "missing $path"; }
done
# Nothing of the build's own: no tests, benchmarks or tools, and nothing outside /usr.
unexpected="$(grep -vE '^/usr/(bin/(tovinator|pandrel)|share/)|^/$|^/usr/$|^/usr/bin/$' "$work/files" || true)"
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

# Unpacked as dpkg would: valid for the desktop tools, and the programs find their libraries and run.
dpkg-deb -x "$deb" "$work/root"
appstreamcli validate-tree --no-net "$work/root" || fail "appstreamcli validate-tree"
desktop-file-validate "$work/root/usr/share/applications/"*.desktop || fail "desktop-file-validate"
for program in tovinator pandrel; do
    if ldd "$work/root/usr/bin/$program" | grep -q "not found"; then
        ldd "$work/root/usr/bin/$program"
        fail "$program lacks a library"
    fi
done
for program in tovinator pandrel; do
    version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/$program" --version)"
    grep -qF "$(field Version)" <<<"$version" || fail "$program --version says '$version', the package $(field Version)"
done
echo "$(basename "$deb"): $(wc -l <"$work/files") entries; Depends: $depends"
