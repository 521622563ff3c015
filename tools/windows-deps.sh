#!/usr/bin/env bash
# Cross-builds static Windows x64 copies of the libraries that Debian's JUCE links
# from the system (libpng, libjpeg-turbo, flac, libogg, libvorbis) and GoogleTest,
# from Debian's own sources, into one prefix. Runs once: a finished prefix is reused.
#   tools/windows-deps.sh <prefix>
set -euo pipefail

cd "$(dirname "$0")/.."
root="$(pwd)"
prefix="$(realpath -m "$1")"
toolchain="$root/cmake/MinGW-w64-x86_64.cmake"
sources="$prefix/src"
jobs="$(nproc)"

[ -f "$prefix/.complete" ] && exit 0

mkdir -p "$sources"

# Unpacks (with Debian's patches applied) one source package into $sources/<package>.
fetch()
{
    local package="$1"
    [ -d "$sources/$package" ] && return 0

    local work="$sources/$package.download"
    rm -rf "$work" && mkdir -p "$work"
    # Newest first; an archive or mirror may list a version (a security update, say)
    # whose source files it does not serve, so an older one of the release serves then.
    local version fetched=""
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
        if (cd "$work" && apt-get source --download-only "$package=$version" >/dev/null 2>&1); then
            fetched="$version"
            break
        fi
        rm -rf "$work" && mkdir -p "$work"
    done
    if [ -z "$fetched" ]; then
        echo "windows-deps: no source of $package could be fetched" >&2
        return 1
    fi
    # apt-get extracts as its own user when it can; dpkg-source does the same work here.
    local dsc
    dsc="$(ls "$work"/*.dsc)"
    (cd "$work" && dpkg-source --no-check -x "$dsc" tree >/dev/null)
    mv "$work/tree" "$sources/$package"
    rm -rf "$work"
}

# Configures, builds and installs one CMake project into the prefix, statically.
# Its output goes to a log, shown when it fails.
cross_cmake()
{
    local package="$1"; shift
    local build="$sources/$package.build"
    local log="$sources/$package.log"

    if ! {
        cmake -S "$sources/$package" -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DSKERROW_WINDOWS_PREFIX="$prefix" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DCMAKE_PREFIX_PATH="$prefix" \
            -DBUILD_SHARED_LIBS=OFF \
            -DBUILD_TESTING=OFF \
            "$@" &&
        cmake --build "$build" --parallel "$jobs" &&
        cmake --install "$build"
    } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "cross-building $package failed; the whole log is $log" >&2
        exit 1
    fi
}

for p in libpng1.6 libjpeg-turbo libogg flac libvorbis; do
    fetch "$p"
done

cross_cmake libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

cross_cmake libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE builds its JPEG reader with JPEG_INTERNALS, which needs the library's private header.
cp "$sources/libjpeg-turbo/jpegint.h" "$prefix/include/"

cross_cmake libogg -DINSTALL_DOCS=OFF
cross_cmake flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
cross_cmake libvorbis

# GoogleTest from the sources Debian's googletest package installs.
cp -r /usr/src/googletest "$sources/googletest"
cross_cmake googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON

touch "$prefix/.complete"
