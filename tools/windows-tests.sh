#!/usr/bin/env bash
# Runs the Windows test programs of a cross-built tree under Wine, on the X display
# the caller provides (xvfb-run). Every run is bounded; any failure fails the script.
#   tools/windows-tests.sh <build folder>
set -euo pipefail

dir="$(realpath "$1")"
bundle="$dir/SkerrowMIDI_artefacts/Release/VST3/Skerrow MIDI.vst3"
module="$bundle/Contents/x86_64-win/Skerrow MIDI.vst3"
app="$dir/SkerrowMIDI_artefacts/Release/Standalone/Skerrow MIDI.exe"

export WINEPREFIX="$dir/wine"
export WINEDEBUG=-all
# No Mono or Gecko prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# The module exports the three VST3 entry points and nothing else.
exports="$(x86_64-w64-mingw32-objdump -p "$module" \
    | awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next } NF == 0 { table = 0 } table { print $NF }' \
    | sort | tr '\n' ' ')"
if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "Skerrow MIDI.vst3 exports: $exports" >&2
    exit 1
fi

# One prefix per build folder, made once.
if [ ! -f "$WINEPREFIX/.complete" ]; then
    timeout 300 wineboot --init
    timeout 60 wineserver --wait
    touch "$WINEPREFIX/.complete"
fi

status=0
run()
{
    local limit="$1"; shift
    echo "== wine $(basename "$1")"
    timeout --kill-after=10 "$limit" wine "$@" || status=1
}

run 900 "$dir/tests/skerrow_tests.exe" --gtest_brief=1
run 300 "$dir/tests/host/skerrow_host_test_artefacts/Release/skerrow_host_test.exe" "$module"
run 300 "$dir/tests/app/skerrow_app_test.exe" "$app"

timeout 60 wineserver --wait || true
exit "$status"
