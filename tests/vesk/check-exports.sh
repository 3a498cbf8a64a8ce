#!/bin/sh
# Checks that the shared library defines exactly the functions its header declares.
# Usage: check-exports.sh LIBRARY HEADER
set -eu
library=$1
header=$2
sh "$(dirname "$0")/../require-judges.sh" nm || exit $?
declared=$(grep -o '\bVesk[A-Za-z]*(' "$header" | tr -d '(' | sort -u)
exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sed 's/@.*//' | sort -u)
if [ "$declared" != "$exported" ]; then
    echo "declared and exported functions differ:"
    printf '%s\n' "$declared" > "${TMPDIR:-/tmp}/vesk-declared.$$"
    printf '%s\n' "$exported" | diff "${TMPDIR:-/tmp}/vesk-declared.$$" - || true
    rm -f "${TMPDIR:-/tmp}/vesk-declared.$$"
    exit 1
fi
count=$(printf '%s\n' "$exported" | wc -l)
if [ "$count" -ne 64 ]; then
    echo "expected 64 exports, found $count"
    exit 1
fi
echo "ok: $count exports"
