/* Fills one field of page 1 of a form and draws a label, an image and a barcode on it. */
#include <stdio.h>

#include <vesk.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s TEMPLATE.pdf IMAGE.jpg OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    VeskHandle vesk = VeskCreate(NULL, NULL); /* no call log, temporary files in $TMPDIR */
    if (!vesk)
        return 1;
    int ok = VeskBeginVesk(vesk, argv[3], NULL, 0, 0) &&
             /* page 1 of the template; width and height are only for blank pages */
             VeskBeginPage(vesk, argv[1], 1, 0, 0) &&
             /* the field "date", which the output calls "date-1" (output page 1) */
             VeskBeginField(vesk, "date", "2026-12-15") && VeskEndField(vesk) &&
             /* Helvetica under the page's resource name "Lbl", then one line of text with it */
             VeskBeginFont(vesk, "TYPE1", "Helvetica", "Lbl") && VeskEndFont(vesk) &&
             VeskBeginLabel(vesk, "Lbl", 10, 30, 40, "LEFT", "BASELINE", 0, "#A73F3F", NULL, NULL) &&
             VeskLabel(vesk, "Paid with thanks") && VeskEndLabel(vesk) &&
             /* the image at half its natural size each way, so in proportion (a width alone
                would keep the natural height), its lower-left corner at (330, 30) */
             VeskBeginImage(vesk, argv[2], 330, 30, "50%", "50%", 0, 1, 0) && VeskEndImage(vesk) &&
             /* an EAN-13 barcode; the check digit 4 is added to the twelve digits */
             VeskBeginBarcode(vesk, "JAN", 180, 20, NULL, NULL, 0) &&
             VeskBeginBrcdParam(vesk, 1, 1, 0, 0) && VeskEndBrcdParam(vesk) &&
             VeskBarcode(vesk, "490123456789") && VeskEndBarcode(vesk) &&
             VeskEndPage(vesk) && VeskEndVesk(vesk);
    if (!ok) {
        char error[VESK_ERROR_SIZE];
        VeskGetError(vesk, error);
        fprintf(stderr, "%s\n", error);
    }
    VeskDelete(vesk); /* also removes an unfinished output */
    return ok ? 0 : 1;
}
