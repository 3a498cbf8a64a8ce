#!/bin/sh
# Measures Ostrel on the command line on a realistic form template (24 text fields, one
# Japanese font, one image; made here with reportlab and ImageMagick): rows per second,
# peak resident memory and output bytes per row, for each ROWS given (default 1000,
# 10000 and 100000).
# Usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]   (best from a Release build)
set -eu
build=${1:?usage: bench/ostrel-merge.sh BUILD_DIR [ROWS...]}
shift
[ $# -gt 0 ] || set -- 1000 10000 100000
program="$build/ostrel/Ostrel"
[ -x "$program" ] || { echo "no $program: build the target Ostrel first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

convert -size 120x60 gradient:red-blue "$work/logo.png"
/usr/bin/python3 - "$work" <<'PY'
import sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

work = sys.argv[1]
pdfmetrics.registerFont(UnicodeCIDFont("HeiseiKakuGo-W5"))
c = canvas.Canvas(work + "/form.pdf", pagesize=A4)
c.drawImage(work + "/logo.png", 450, 760, width=120, height=60)
c.setFont("HeiseiKakuGo-W5", 16)
c.drawString(40, 800, "ご請求書")
for i in range(24):
    x = 40 + (i % 2) * 270
    y = 720 - (i // 2) * 50
    c.setFont("HeiseiKakuGo-W5", 9)
    c.drawString(x, y + 24, "項目 %d" % (i + 1))
    c.acroForm.textfield(name="f%02d" % i, x=x, y=y, width=240, height=20)
c.showPage()
c.save()
PY

for rows in "$@"; do
    awk -v n="$rows" 'BEGIN {
        for (i = 0; i < 24; i++) printf "%sf%02d", (i ? "," : ""), i; print ""
        for (r = 1; r <= n; r++) {
            for (i = 0; i < 24; i++) printf "%svalue %d-%d", (i ? "," : ""), r, i; print ""
        }
    }' >"$work/rows.csv"
    stats=$( { /usr/bin/time -f "%e %M" "$program" "$work/form.pdf" "$work/rows.csv" "$work/out.pdf" >/dev/null; } 2>&1 | tail -n 1)
    seconds=${stats% *}
    peakKiB=${stats#* }
    bytes=$(stat -c %s "$work/out.pdf")
    awk -v n="$rows" -v s="$seconds" -v b="$bytes" -v m="$peakKiB" 'BEGIN {
        printf "Ostrel %6d rows: %.2f s, %.0f rows/s, %.0f bytes/row, peak %.1f MiB\n", n, s, n / (s > 0 ? s : 0.01), b / n, m / 1024 }'
    rm -f "$work/out.pdf"
done
