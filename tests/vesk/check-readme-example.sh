#!/bin/sh
# Checks the C program that the README shows: the README's block is the file's text, and the
# program, run on the bundled sample, fills the field and draws a label, an image (at the size its
# comment says) and a barcode.
# Usage: check-readme-example.sh README SOURCE PROGRAM TEMPLATE IMAGE WORKDIR
set -eu
readme=$1
source=$2
program=$3
template=$4
image=$5
work=$6

shown=$(awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme")
if [ "$shown" != "$(cat "$source")" ]; then
    echo "the README's C program differs from $source:"
    printf '%s\n' "$shown" | diff - "$source" || true
    exit 1
fi

sh "$(dirname "$0")/../require-judges.sh" qpdf pdftoppm pdftotext pdfimages zbarimg || exit $?
rm -rf "$work"
mkdir -p "$work"
output=$work/example.pdf
"$program" "$template" "$image" "$output"

failed=0
fail() {
    echo "$1"
    failed=1
}
qpdf --check "$output" >"$work/check.txt" 2>&1 || fail "qpdf --check fails: $(cat "$work/check.txt")"
fields=$(qpdf --json --json-key=acroform "$output" | /usr/bin/python3 -c '
import json, sys
for field in json.load(sys.stdin)["acroform"]["fields"]:
    print("%s=%s" % (field["fullname"], field["value"]))')
printf '%s\n' "$fields" | grep -qx "date-1=u:2026-12-15" || fail "the field date-1 does not hold 2026-12-15: $fields"
pdftotext "$output" - | grep -q "Paid with thanks" || fail "the label is not in the page's text"
pdftoppm -r 300 -png -singlefile "$output" "$work/page"
symbols=$(zbarimg -q "$work/page.png" || true)
[ "$symbols" = "EAN-13:4901234567894" ] || fail "the barcode reads \"$symbols\", not EAN-13:4901234567894"
# The image is drawn at half its natural size each way (one point a pixel: 144 pixels an inch).
images=$(pdfimages -list "$output" | awk 'NR > 2 { print $13 "x" $14 }')
[ "$images" = "144x144" ] || fail "the image is not drawn once at half its size in proportion: $images pixels per inch"
exit $failed
