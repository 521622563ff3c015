#!/usr/bin/env bash
# The plug-in in a real DAW: Ardour's VST3 scanner must accept the bundle, and in
# a headless Ardour session a test tone on a mono and on a stereo audio track must
# come out of the plug-in as a note-on of its key.
#   run_daw_test.sh <VST3 bundle> <expected key>
set -euo pipefail

bundle="$(cd "$1" && pwd)"
key="$2"
here="$(cd "$(dirname "$0")" && pwd)"

# Ardour's tools live beside its own libraries, which they need on the library path.
luasession="$(dpkg -L ardour 2>/dev/null | grep '/luasession$' | head -n 1 || true)"
scanner="$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -n 1 || true)"

if [ -z "$luasession" ] || [ -z "$scanner" ]; then
    echo "Ardour (Debian's ardour package) is not installed: the DAW test cannot run" >&2
    exit 77
fi

libs="$(dirname "$luasession")"
name="$(basename "$libs")"

# A home of its own: the bundle in ~/.vst3, a config that shows the Dummy backend,
# the test's Lua DSP scripts, and an empty plug-in cache.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/$name/scripts"
# A copy dated a little back: Ardour trusts a scan only when its cache is newer
# than the module, and a module built within the same second would not be.
cp -R "$bundle" "$HOME/.vst3/"
find "$HOME/.vst3" -exec touch -h -d "@$(( $(date +%s) - 5 ))" {} +
cp "$here/SkerrowTestTone.lua" "$here/SkerrowMidiCount.lua" "$XDG_CONFIG_HOME/$name/scripts/"
cat > "$XDG_CONFIG_HOME/$name/config" <<'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
CONFIG

export LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ARDOUR_DLL_PATH="$libs" ARDOUR_DATA_PATH="/usr/share/$name" ARDOUR_CONFIG_PATH="/etc/$name"

echo "== $scanner"
scan="$(timeout 120 "$scanner" -v -f "$HOME/.vst3/$(basename "$bundle")" 2>&1)" || { echo "$scan"; echo "the VST3 scanner failed" >&2; exit 1; }
echo "$scan"
grep -q "Found Plugin: Skerrow MIDI" <<< "$scan" || { echo "the VST3 scanner did not accept the bundle" >&2; exit 1; }
grep -q 'n_midi_inputs="1" n_midi_outputs="1"' <<< "$scan" || { echo "the scanner saw no MIDI input and output" >&2; exit 1; }

echo "== $luasession"
out="$(timeout 180 "$luasession" "$here/DawSession.lua" "$work/session" 3 2>&1)" || { echo "$out"; echo "the Ardour session failed" >&2; exit 1; }
echo "$out"
grep -q "^RESULT done" <<< "$out" || { echo "the Ardour session script did not finish" >&2; exit 1; }

status=0
for channels in 1 2; do
    line="$(grep "^RESULT channels=$channels " <<< "$out" || true)"
    noteons="$(sed -n 's/.* noteons=\([0-9]*\).*/\1/p' <<< "$line")"
    keys="$(sed -n 's/.* keys=\(.*\)$/\1/p' <<< "$line")"

    if [ -z "$noteons" ] || [ "$noteons" -lt 1 ]; then
        echo "FAIL: the $channels-channel track gave no note-on" >&2
        status=1
    elif [ "$keys" != "${key}x$noteons" ]; then
        echo "FAIL: the $channels-channel track gave note-ons of keys $keys, expected only $key" >&2
        status=1
    fi
done

exit $status
