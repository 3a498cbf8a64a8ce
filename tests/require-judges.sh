#!/bin/sh
# Exits 0 when every named tool is on the PATH. A missing judge fails (1) under CI (CI set
# and not empty), which installs every judge with tools/install-deps, so a broken install
# step never passes; elsewhere it exits 77, which CTest counts as skipped.
# Usage: require-judges.sh TOOL...
for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    if [ -n "${CI:-}" ]; then
        echo "$tool is missing: CI installs every judge (tools/install-deps)"
        exit 1
    fi
    echo "skipped: $tool is missing"
    exit 77
done
exit 0
