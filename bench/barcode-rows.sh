#!/bin/sh
# Rows that each draw a FONT, a LABEL, an IMAGE and a CODE128 barcode, once without the
# barcode's text and once with it (drawn_rows): a row with text should cost little more.
# Usage: bench/barcode-rows.sh BUILD_DIR [ROWS] (ROWS defaults to 5000); build drawn_rows.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$1
rows=${2:-5000}
form=$here/../tests/fixtures/ostrel-text-form.pdf
image=$here/../tests/fixtures/images/jpeg-baseline.jpg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for mode in bars text; do
    echo "barcode $mode:"
    "$build/bench/drawn_rows" "$form" "$image" "$work/$mode.pdf" "$rows" "$mode"
done
