#!/bin/sh
# Measures rows of forms in the shapes users bring against the prepared page's plain case,
# in one run: a reportlab form of ten text fields (made by make-kind-forms.py), the same
# form with a calculation script and with an indirect Annots array and MK, this project's
# calculation fixture, and every generator form of tests/fixtures/generated/. Each row
# fills every field of page 1 (form-fields.py lists them). Prints one line per form: the
# path its rows take (prepared, or the call log's reason why each copy is made of
# objects), rows and MB a second, and its MB a second against the plain form's; then the
# same forms with VESK_PREPARED_PAGES=0 (the object path on every row).
# Usage: bench/form-kinds.sh BUILD_DIR [ROWS]   (ROWS defaults to 3000; best from a
# Release or RelWithDebInfo build with the target field_rows)
set -eu
build=${1:?usage: bench/form-kinds.sh BUILD_DIR [ROWS]}
rows=${2:-3000}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../tests/fixtures"
program="$build/bench/field_rows"
[ -x "$program" ] || { echo "form-kinds.sh: no $program: build the target field_rows first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/form-kinds-XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make-kind-forms.py" "$work"
forms="$work/ten-fields.pdf $work/ten-fields-calc.pdf $work/ten-fields-indirect.pdf
$fixtures/merge-script-field-names.pdf $(ls "$fixtures"/generated/*.pdf)"

# Runs ROWS rows of FORM (prepared pages as the environment says) and prints
# "ROWS_A_SECOND MB_A_SECOND".
run() {
    form=$1 count=$2
    shift 2
    /usr/bin/python3 "$here/form-fields.py" "$form" >"$work/fields"
    # One field a line, as bytes: the lines become the arguments.
    old=$IFS
    IFS='
'
    # shellcheck disable=SC2046
    set -- $(cat "$work/fields")
    IFS=$old
    "$program" "$form" "$work/out.pdf" "$count" - "$@" >"$work/report" 2>&1 ||
        { echo "form-kinds.sh: $form: $(cat "$work/report")" >&2; exit 1; }
    sed -n 's/.*(\([0-9]*\) rows a second), [0-9]* bytes, \([0-9.]*\) MB a second.*/\1 \2/p' "$work/report"
}

# The path of FORM's rows: "prepared", or the reason the call log gives.
path_of() {
    /usr/bin/python3 "$here/form-fields.py" "$1" >"$work/fields"
    old=$IFS
    IFS='
'
    # shellcheck disable=SC2046
    set -- "$1" $(cat "$work/fields")
    IFS=$old
    form=$1
    shift
    rm -f "$work/log"
    "$program" "$form" "$work/out.pdf" 10 "$work/log" "$@" >/dev/null 2>&1 || { echo "fails"; return; }
    reason=$(sed -n 's/.*is copied as objects on every page: //p' "$work/log" | head -n 1)
    echo "${reason:-prepared}"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $rows rows a form"
for setting in 1 0; do
    export VESK_PREPARED_PAGES=$setting
    [ "$setting" = 1 ] && echo "-- prepared pages where the form allows them" ||
        echo "-- VESK_PREPARED_PAGES=0: every row as objects"
    base=
    for form in $forms; do
        read -r perSecond megabytes <<EOF2
$(run "$form" "$rows")
EOF2
        [ -n "$megabytes" ] || exit 1
        base=${base:-$megabytes}
        path=$( [ "$setting" = 1 ] && path_of "$form" || echo "objects")
        awk -v f="$(basename "$form")" -v r="$perSecond" -v m="$megabytes" -v b="$base" -v p="$path" 'BEGIN {
            printf "%-32s %7d rows/s %7.2f MB/s %5.2fx  %s\n", f, r, m, m / b, p }'
    done
done
