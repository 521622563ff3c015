#!/usr/bin/env bash
# Sets up a Debian 12 machine for Skerrow MIDI and builds it.
#   tools/setup.sh run    install, build and start the standalone app
#   tools/setup.sh test   install, build and run every test (optimised, then sanitised,
#                         then the Windows build under Wine)
#   tools/setup.sh windows  install, cross-build the Windows deliverables, test them under Wine
set -euo pipefail

cd "$(dirname "$0")/.."
mode="${1:-}"

packages=(
    build-essential cmake pkg-config ccache xvfb xauth
    juce-modules-source libgtest-dev libgmock-dev googletest libbenchmark-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libgl-dev libgtk-3-dev fonts-inter
    ardour
    clang libclang-rt-dev
    # The Windows x64 build: cross compilers, Wine to run its tests, and what
    # fetching and unpacking Debian's library sources takes.
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 dpkg-dev ninja-build
)

install_packages()
{
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done

    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

jobs="$(nproc)"

# apt-get source needs deb-src entries for the release the libraries come from: the
# same archives, suites and keys as the machine's own deb entries.
ensure_deb_src()
{
    local sudo="" parts=/etc/apt/sources.list.d work ext changed=0
    [ "$(id -u)" -eq 0 ] || sudo="sudo"

    work="$(mktemp -d)"
    bash tools/deb-src-entries.sh /etc/apt "$work"

    for ext in list sources; do
        local made="$work/skerrow-deb-src.$ext" installed="$parts/skerrow-deb-src.$ext"
        if [ -f "$made" ]; then
            if ! cmp -s "$made" "$installed"; then
                $sudo install -m 644 "$made" "$installed"
                changed=1
            fi
        elif [ -f "$installed" ]; then
            $sudo rm -f "$installed"
            changed=1
        fi
    done
    rm -rf "$work"

    # The source lists are fetched only by an update after the entries exist.
    if [ "$changed" -eq 1 ] || [ -z "$(apt-cache showsrc libogg 2>/dev/null)" ]; then
        $sudo apt-get update
    fi
}

# The Windows x64 deliverables and test programs, cross-built with MinGW-w64 into
# build-win (the static libraries once, into build-win/deps), then tested under Wine
# on a virtual display.
build_and_test_windows()
{
    local dir=build-win
    local juce_dir
    juce_dir="$(dirname "$(ls /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -n 1)")"

    ensure_deb_src
    bash tools/windows-deps.sh "$dir/deps"

    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64-x86_64.cmake" \
        -DSKERROW_WINDOWS_PREFIX="$PWD/$dir/deps" \
        -DJUCE_DIR="$juce_dir"
    cmake --build "$dir" --parallel "$jobs" \
        --target SkerrowMIDI_VST3 SkerrowMIDI_Standalone skerrow_tests skerrow_host_test skerrow_app_test

    xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/windows-tests.sh "$dir"
}

build()
{
    local dir="$1"; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$jobs"
}

# Configures with the given options and builds only the named target.
build_target()
{
    local dir="$1" target="$2"; shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$jobs" --target "$target"
}

# Runs every fuzz target of a fuzz build for a bounded time, each from seeds its
# own code writes. A finding stops the run; libFuzzer prints the input and its
# file (a crash-*, timeout-* or oom-* reproducer kept in the target's folder).
run_fuzz()
{
    local dir seconds="$2"
    dir="$(cd "$1" && pwd)"
    local found=0 suppressions="$PWD/tests/fuzz/ubsan.supp"

    for target in "$dir"/tests/fuzz/skerrow_fuzz_*; do
        [ -x "$target" ] || continue
        local name work
        name="$(basename "$target")"
        work="$dir/fuzz-runs/$name"
        rm -rf "$work"
        mkdir -p "$work/corpus"
        echo "== $name for ${seconds}s"
        if ! (cd "$work" && SKERROW_FUZZ_SEEDS="$PWD/corpus" \
                UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions" \
                "$target" corpus \
                -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
                -print_final_stats=1 -detect_leaks=0); then
            echo "== $name found a fault; reproducer:" >&2
            for f in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
                [ -f "$f" ] || continue
                echo "$f" >&2
                base64 "$f" >&2
            done
            found=1
        fi
    done

    return "$found"
}

run_tests()
{
    local dir="$1"
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --parallel "$jobs" --timeout 600)
}

case "$mode" in
    run)
        install_packages
        build build
        exec "build/SkerrowMIDI_artefacts/Release/Standalone/Skerrow MIDI"
        ;;
    test)
        install_packages
        build build
        run_tests build
        # Any sanitizer report aborts the test that made it.
        export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:halt_on_error=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        build build-asan -DSKERROW_SANITIZE=ON
        run_tests build-asan
        # The threaded hand-overs under ThreadSanitizer; its build holds only those tests.
        build_target build-tsan skerrow_tsan_tests -DSKERROW_TSAN=ON
        run_tests build-tsan
        # The readers of outside input under libFuzzer, about 30 s per target.
        CC=clang CXX=clang++ build_target build-fuzz skerrow_fuzz -DSKERROW_FUZZ=ON
        run_fuzz build-fuzz 30
        build_and_test_windows
        ;;
    windows)
        install_packages
        build_and_test_windows
        ;;
    *)
        echo "usage: tools/setup.sh run|test|windows" >&2
        exit 2
        ;;
esac
