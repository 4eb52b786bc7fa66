#!/usr/bin/env bash
# The desktop entry and the file types it declares: valid for the desktop tools, and every type
# it names is defined with the glob the generator acts on.
set -euo pipefail
data="$1"
desktop="$data/tovinator.desktop"
mime="$data/tovinator-mime.xml"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

desktop-file-validate "$desktop"

# The database as a desktop builds it from the installed package file.
mkdir -p "$work/mime/packages"
cp "$mime" "$work/mime/packages/tovinator.xml"
XDG_DATA_HOME="$work" update-mime-database "$work/mime"

declared="$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)"
[ -n "$declared" ] || { echo "no MimeType in the desktop entry"; exit 1; }
defined="$(cut -d: -f1 "$work/mime/types" | sort)"
[ "$declared" = "$defined" ] || { echo "declared: $declared"; echo "defined: $defined"; exit 1; }

for pair in "application/x-tovin-tone-script:*.tns" "application/x-tovin-tone-settings:*.tnp"; do
    # globs2 lines: weight:type:glob[:flags]; "cs" marks the exact, case-sensitive ending.
    grep -qE "^[0-9]+:${pair//\*/\\*}:cs$" "$work/mime/globs2" || {
        echo "missing case-sensitive glob $pair"
        cat "$work/mime/globs2"
        exit 1
    }
done
echo "desktop entry and file types agree"
