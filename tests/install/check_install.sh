#!/usr/bin/env bash
# Usage: check_install.sh CMAKE BUILD_DIR SOURCE_DIR VERSION DESKTOP_FILE_VALIDATE APPSTREAMCLI
set -euo pipefail
cmake=$1 build=$2 source=$3 version=$4 desktop_file_validate=$5 appstreamcli=$6

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

id=org.quirewell.Quirewell
desktop=share/applications/$id.desktop
icon=share/icons/hicolor/scalable/apps/$id.svg
metainfo=share/metainfo/$id.metainfo.xml

# Exactly these files: the Debian package's own documents stay out of a normal install.
expected=$(printf '%s\n' bin/quirewell bin/quirewell-outline "$desktop" "$icon" "$metainfo" | sort)
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
if [ "$installed" != "$expected" ]; then
  fail "installed files (+) differ from the expected ones (-):"$'\n'"$(
    diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | tr '<>' '-+')"
fi

for f in bin/quirewell bin/quirewell-outline; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
for f in "$desktop" "$icon" "$metainfo"; do
  [ ! -f "$prefix/$f" ] || [ "$(stat -c %a "$prefix/$f")" = 644 ] ||
    fail "$f has mode $(stat -c %a "$prefix/$f"), not 644"
done
# The package is made by the same rules, so a directory closed to others here would be closed on
# the user's machine too.
closed=$(find "$prefix" -mindepth 1 -type d ! -perm 755)
[ -z "$closed" ] || fail "directories not 755: $closed"

cmp -s "$source/data/$id.svg" "$prefix/$icon" || fail "the icon is not data/$id.svg"
grep -qF "<release version=\"$version\" " "$prefix/$metainfo" ||
  fail "the metainfo has no release $version"
grep -qF "<project_license>GPL-3.0-or-later</project_license>" "$prefix/$metainfo" ||
  fail "the metainfo does not give the licence as GPL-3.0-or-later"

# The installed command runs from its new place.
"$prefix/bin/quirewell-outline" --help >/dev/null ||
  fail "the installed quirewell-outline --help failed"

# Hints count as failures too.
if ! report=$("$desktop_file_validate" "$prefix/$desktop" 2>&1) || [ -n "$report" ]; then
  fail "desktop-file-validate:"$'\n'"$report"
fi
# --strict fails on everything but pedantic hints, which are shown; validate-tree also checks
# that the launchable desktop entry is there and agrees with the metainfo.
if ! report=$("$appstreamcli" validate --no-net --pedantic --strict --explain \
    "$prefix/$metainfo" 2>&1); then
  fail "appstreamcli validate:"$'\n'"$report"
else
  echo "$report"
fi
if ! report=$("$appstreamcli" validate-tree --no-net --pedantic --strict "$prefix" 2>&1); then
  fail "appstreamcli validate-tree:"$'\n'"$report"
fi

[ "$failures" -eq 0 ]
