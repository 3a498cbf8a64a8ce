#!/bin/sh
# Installs the build into a new prefix and builds a C program against vesk.h and
# libvesk.so with the flags pkg-config gives for vesk, then runs it.
# Usage: check-pkgconfig.sh BUILD_DIR WORK_DIR RUN(1: run the program, 0: build only)
set -eu
build=$1
work=$2
run=$3
sh "$(dirname "$0")/../require-judges.sh" pkg-config cc || exit $?
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name vesk.pc)
[ -n "$pc" ] || { echo "vesk.pc was not installed"; exit 1; }
export PKG_CONFIG_PATH="$(dirname "$pc")"
cat > "$work/prog.c" <<'PROGRAM'
#include <stdio.h>
#include <vesk.h>

int main(void)
{
    char error[VESK_ERROR_SIZE];
    VeskHandle handle = VeskCreate(NULL, NULL);
    int ended = VeskEndVesk(handle);
    VeskGetError(handle, error);
    VeskDelete(handle);
    printf("%d %s\n", ended, error);
    return handle ? 0 : 1;
}
PROGRAM
# A sanitizer build's library leaves its runtime to the program (clang's does), so a
# program only built may leave those symbols to it.
shlib=
[ "$run" = 1 ] || shlib=-Wl,--allow-shlib-undefined
# shellcheck disable=SC2046
cc "$work/prog.c" $(pkg-config --cflags --libs vesk) $shlib -o "$work/prog"
[ "$run" = 1 ] || exit 0
output=$(LD_LIBRARY_PATH="$(pkg-config --variable=libdir vesk)" "$work/prog")
expected="0 Element not found: VESK"
if [ "$output" != "$expected" ]; then
    echo "the program printed \"$output\", expected \"$expected\""
    exit 1
fi
