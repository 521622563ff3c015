#!/usr/bin/env bash
# Checks the derivation of deb-src entries against fixture apt sources.
#   deb-src-entries-test.sh <tools/deb-src-entries.sh>
set -euo pipefail

script="$1"
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$here/deb-src"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

same_as_expected()   # folder what
{
    local f
    for f in skerrow-deb-src.list skerrow-deb-src.sources; do
        diff -u "$fixture/expected/$f" "$1/$f" || fail "$2: $f differs"
    done
}

# One-line and deb822 entries, mirrors, options, comments, disabled entries, files
# apt does not read, and entries that already have their deb-src.
bash "$script" "$fixture/apt" "$work/out"
same_as_expected "$work/out" "derived"

# Installed where apt reads them and derived again, the same files come out: the
# derivation does not read its own files.
cp -r "$fixture/apt" "$work/apt"
bash "$script" "$work/apt" "$work/apt/sources.list.d"
bash "$script" "$work/apt" "$work/apt/sources.list.d"
same_as_expected "$work/apt/sources.list.d" "derived again"

# Every entry already has its deb-src: nothing is written, and an earlier file goes.
mkdir -p "$work/covered/sources.list.d" "$work/covered-out"
printf '%s\n' "deb http://mirror.example.org/debian bookworm main contrib" \
    "deb-src [signed-by=/etc/key.gpg] http://mirror.example.org/debian/ bookworm contrib main" \
    >"$work/covered/sources.list"
printf '%s\n' "Types: deb-src deb" "URIs: http://mirror.example.org/debian-security" \
    "Suites: bookworm-security" "Components: main" >"$work/covered/sources.list.d/security.sources"
echo "deb-src http://stale.example.org/debian bookworm main" >"$work/covered-out/skerrow-deb-src.list"
bash "$script" "$work/covered" "$work/covered-out"
[ -z "$(ls -A "$work/covered-out")" ] || fail "covered: wrote $(ls "$work/covered-out")"

# No sources at all: nothing to write, and no failure.
mkdir -p "$work/empty"
bash "$script" "$work/empty" "$work/empty-out" || fail "empty: the derivation failed"
[ -z "$(ls -A "$work/empty-out")" ] || fail "empty: wrote $(ls "$work/empty-out")"

# apt itself reads the derived files: the source indexes it would fetch from them.
if command -v apt-get >/dev/null; then
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
    apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/out" \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1 \
        --print-uris update 2>&1 | grep -o "^'[^']*Sources[^']*'" | tr -d "'" | sort >"$work/uris"
    sort >"$work/expected-uris" <<'URIS'
file:/srv/local-archive/./Sources.xz
http://internal.example.com/tools/dists/stable/extra/source/Sources.xz
http://internal.example.com/tools/dists/stable/main/source/Sources.xz
http://mirror.example.org/debian/dists/bookworm-updates/main/source/Sources.xz
http://mirror.example.org/debian/dists/bookworm/main/source/Sources.xz
http://mirror.example.org/debian/dists/bookworm/non-free-firmware/source/Sources.xz
https://snapshot.example.net/archive/debian/20240601T000000Z/dists/bookworm-updates/main/source/Sources.xz
https://snapshot.example.net/archive/debian/20240601T000000Z/dists/bookworm/main/source/Sources.xz
URIS
    diff -u "$work/expected-uris" "$work/uris" || fail "apt reads other source indexes from the derived files"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "deb-src entries: all checks passed"
