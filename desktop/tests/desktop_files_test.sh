#!/usr/bin/env bash
# The desktop entries, AppStream files and file types as CMake writes them from the ids: valid for
# the desktop tools, naming each other and the icons consistently, and every type an entry names
# defined with the glob the generator acts on.
# Usage: desktop_files_test.sh SOURCE_DIR GENERATED_DIR DOCS_DIR GENERATOR_ID EDITOR_ID
set -euo pipefail
src="$1" gen="$2" docs="$3" gid="$4" eid="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

types_of_entry() { sed -n 's/^MimeType=//p' "$1" | tr ';' '\n' | sed '/^$/d' | sort; }
# The text of every <tag> in an AppStream file, one a line.
tags_of() { grep -o "<$2[^>]*>[^<]*</$2>" "$1" | sed 's/<[^>]*>//g' | sort; }

for id in "$gid" "$eid"; do
    desktop="$gen/$id.desktop"
    meta="$gen/$id.metainfo.xml"
    desktop-file-validate "$desktop" || fail "$desktop"
    appstreamcli validate --no-net "$meta" || fail "$meta"

    [ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "$desktop: Icon is not $id"
    [ "$(tags_of "$meta" id | head -n1)" = "$id" ] || fail "$meta: id is not $id"
    [ "$(tags_of "$meta" launchable)" = "$id.desktop" ] || fail "$meta: launchable is not $id.desktop"
    grep -qx 'Categories=AudioVideo;Audio;' "$desktop" || fail "$desktop: categories"
    [ "$(types_of_entry "$desktop")" = "$(tags_of "$meta" mediatype)" ] ||
        fail "$id: the entry and the metadata name different file types"
    # Each screenshot is one that scripts/screenshot.sh makes.
    shots="$(tags_of "$meta" image)"
    [ -n "$shots" ] || fail "$meta: no screenshot"
    for url in $shots; do
        [ -f "$docs/$(basename "$url")" ] || fail "$meta: $url is not among the pictures in $docs"
    done
done
[ -f "$src/icons/tovinator.svg" ] && [ -f "$src/icons/pandrel.svg" ] || fail "scalable icons missing"

# The database as a desktop builds it from the installed package file.
mkdir -p "$work/mime/packages"
cp "$gen/$gid.xml" "$work/mime/packages/"
XDG_DATA_HOME="$work" update-mime-database "$work/mime"
grep -q "<icon name=\"$gid\"/>" "$gen/$gid.xml" || fail "the file types do not use the generator's icon"

defined="$(cut -d: -f1 "$work/mime/types" | sort)"
declared="$(types_of_entry "$gen/$gid.desktop")"
[ -n "$declared" ] || fail "no MimeType in the generator's entry"
[ "$declared" = "$defined" ] || { echo "declared: $declared"; echo "defined: $defined"; fail "types differ"; }
for type in $(types_of_entry "$gen/$eid.desktop"); do
    grep -qx "$type" <<<"$defined" || fail "the editor's entry names $type, which is not defined"
done

for pair in "application/x-tovin-tone-script:*.tns" "application/x-tovin-tone-settings:*.tnp"; do
    # globs2 lines: weight:type:glob[:flags]; "cs" marks the exact, case-sensitive ending.
    grep -qE "^[0-9]+:${pair//\*/\\*}:cs$" "$work/mime/globs2" || {
        cat "$work/mime/globs2"
        fail "missing case-sensitive glob $pair"
    }
done
echo "desktop entries, metadata and file types agree"
