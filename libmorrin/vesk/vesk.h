/* vesk.h: the C interface of libvesk.so, the Begin/End element interface that builds one PDF per handle. */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

/*
 * Conventions
 * - Text arguments (`const char*`) are NUL-terminated host texts in Shift-JIS, read only during the
 *   call; NULL counts as missing. Paths (PDF, SRC, the log path, the temporary directory) are the
 *   system's own bytes (UTF-8) with '/' as separator.
 * - The host texts that the library reads as Shift-JIS characters (the TITLE and VALUE of
 *   VeskBeginField, the TITLE of VeskBeginFieldW, the BASEFONT of VeskBeginFont) must read whole
 *   in code page 932: bytes it does not read (a lead byte without its trail byte, a code without
 *   a character, a user-defined character F040 to F9FC, a shift or escape code) are never
 *   dropped, but fail the call with "invalid ELEMENT argument: KEY: no Shift-JIS character at
 *   byte N: XX XX" (N counted from 1, then the bytes in hex), e.g. "invalid FIELD argument:
 *   VALUE: no Shift-JIS character at byte 1: F0 40". Other texts are taken as their bytes:
 *   keywords (where an unknown one is left out), passwords, texts that only reach the call log,
 *   LABEL's text (in the font's own codes) and BARCODE's data (checked by its symbology).
 * - UTF-16 texts (`const uint16_t*`, only the VALUE of VeskBeginFieldW) are NUL-terminated
 *   sequences of 16-bit code units in machine byte order.
 * - `int` flags count as true when not 0.
 * - Every Begin/End/character-data/trace function returns 1 on success and 0 on failure; the
 *   message of the last failure is copied out by VeskGetError into a buffer of VESK_ERROR_SIZE
 *   bytes. No function lets an exception or a signal of its own out.
 * - A handle is used by one thread at a time. Separate handles may be used from separate threads
 *   at once, each with output files of its own: handles share nothing that one could change under
 *   another (what the process loads once, fontconfig's configuration, is loaded before any use).
 * - Positions and lengths are points (1/72 inch). A blank page measures 3 to 14400 points each
 *   way, the sizes PDF viewers show; a size drawn on a page (a LABEL's SIZE, the WIDTH and HEIGHT
 *   that IMAGE, PLACE and BARCODE come to) is above 0 and at most 14400 points, no larger than the
 *   largest page. Other sizes are refused with the element's "invalid ... argument: %s".
 *   X and Y of LABEL, IMAGE, PLACE and BARCODE are measured from the lower-left corner of the page
 *   as a viewer shows it (after its Rotate and box), x to the right and y upwards. Angles and
 *   rotations are degrees counter-clockwise.
 * - Keywords (SUBTYPE, ALIGN, QUADDING, colour names, ...) are compared exactly, upper case; an
 *   unknown keyword is no error unless its comment says so: the setting is simply left out.
 * - A Begin function that fails has not opened its element: do not call its End. A Begin that
 *   returns 0 because a required argument is missing (NULL, or "" where a text is needed) sets
 *   "invalid ELEMENT argument: KEY=(null)" (KEY= followed by nothing for ""), e.g.
 *   "invalid FIELD argument: TITLE=(null)".
 *
 * Order of calls (each element may be opened only directly inside its parent):
 *
 *   VeskCreate
 *     VeskBeginVesk                       one output document
 *       VeskBeginSecurity                 optional, before the first page
 *         VeskBeginPermission / VeskEndPermission   any number
 *       VeskEndSecurity
 *       VeskBeginNames                    optional
 *         VeskBeginNameTree / VeskBeginJSTreeItem + VeskJSTreeItem / ...End...
 *       VeskEndNames
 *       VeskBeginPage                     one page; any number
 *         VeskBeginField or VeskBeginFieldW
 *           VeskBeginFAttr / VeskEndFAttr optional
 *         VeskEndField
 *         VeskBeginFont / VeskEndFont
 *         VeskBeginLabel, VeskLabel (the text), VeskEndLabel
 *         VeskBeginImage / VeskEndImage
 *         VeskBeginPlace / VeskEndPlace
 *         VeskBeginBarcode
 *           VeskBeginBrcdParam / VeskEndBrcdParam   optional, before the data
 *           VeskBarcode (the data)
 *         VeskEndBarcode
 *         VeskBeginAA, VeskBeginAAAction + VeskAAAction / VeskEndAAAction, VeskEndAA
 *       VeskEndPage                       fills the fields and writes the page to the file
 *     VeskEndVesk                         finishes the file
 *     (VeskBeginVesk ... VeskEndVesk again for another document on the same handle)
 *   VeskDelete
 *
 * Messages quoted below begin the text VeskGetError returns, which may go on with the cause
 * (the file, object and offset where known); "%s" stands for the argument named.
 * Given a NULL handle, every function that takes one, but VeskDelete, returns 0 and does nothing.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* The opaque handle made by VeskCreate; NULL means no handle. */
typedef struct VeskDriver* VeskHandle;

/* The buffer given to VeskGetError must hold this many bytes (message of at most 4095 bytes + NUL). */
#define VESK_ERROR_SIZE 4096
/* The whole text VeskGetError returns after a call failed because memory ran out. */
#define VESK_OUT_OF_MEMORY "out of memory"

/* ---- Handle management ---- */

/* Does nothing and returns 1; calling it is optional and may be repeated. */
int VeskInitialize(void);

/* Makes a handle, which builds one output document at a time.
 * logPath: NULL for no call log; "" to trace every call to standard error; else a file that the
 * trace is appended to (a file that cannot be opened leaves the handle without a log).
 * tempDir: folder for the library's temporary files; NULL or "" for $TMPDIR, else /tmp.
 * Returns the handle, or NULL when the library cannot be set up. Free it with VeskDelete. */
VeskHandle VeskCreate(const char* logPath, const char* tempDir);

/* Frees the handle and everything it holds. A document still open (no VeskEndVesk) is dropped and
 * its unfinished output file removed; an earlier file of that name is left untouched.
 * Returns 1, also for NULL. The handle must not be used afterwards. */
int VeskDelete(VeskHandle handle);

/* Copies the message of the handle's last failure (the empty text when none) into buffer, which
 * must hold VESK_ERROR_SIZE bytes: at most 4095 bytes and a NUL. Successful calls do not clear it;
 * only VeskBeginVesk does. Returns 1; 0 for a NULL handle; 1 without copying for a NULL buffer. */
int VeskGetError(VeskHandle handle, char* buffer);

/* ---- Begin elements ---- */

/* Opens the root element VESK: starts a new output document. No other element may be open.
 * pdf: the output path; the file is created at the first VeskBeginPage (or at VeskEndVesk) under a
 * temporary name and takes this name when VeskEndVesk finishes it.
 * version: "1.2" to "1.7"; NULL, "" or any other text gives 1.7.
 * embedAP, embedField: only written to the call log. Filled fields get no appearance streams and
 * are never flattened; the output asks viewers to draw the values (NeedAppearances).
 * Clears the last error text. Fails with "cannot create PDF Document", and with
 * "Root Element already exist" when VESK is open already: that document is then dropped, its
 * output never written (no file under its name), and every element of it is closed; the handle
 * can begin a new VESK. */
int VeskBeginVesk(VeskHandle handle, const char* pdf, const char* version, int embedAP, int embedField);

/* Opens SECURITY inside VESK: the output is encrypted (standard security handler, 40-bit RC4)
 * when VeskEndSecurity is called. Must come before the first VeskBeginPage, else it fails with
 * "cannot set PDF Security after the first PAGE: ...".
 * version: only written to the call log. userPassword: needed to open the output; NULL or "" for
 * none. ownerPassword: lifts the permissions; NULL or "" for a random one nobody learns.
 * The call log shows each given password as eight asterisks. */
int VeskBeginSecurity(VeskHandle handle, const char* version, const char* userPassword, const char* ownerPassword);

/* Opens PERMISSION inside SECURITY and takes one permission away from the output: "NOPRINT"
 * (printing), "NOEDIT" (changing), "NOCOPY" (copying text and graphics), "NOEDITNOTES" (adding
 * annotations and filling fields). Permissions add up over the PERMISSION elements; any other
 * text takes nothing away. value NULL or "": returns 0, no element. */
int VeskBeginPermission(VeskHandle handle, const char* value);

/* Opens NAMES inside VESK: gives the output's catalog an empty name dictionary (kept for
 * compatibility: the library writes no document scripts). */
int VeskBeginNames(VeskHandle handle);

/* Opens NAMETREE inside NAMES. type (required, else 0 and no element) is only logged. */
int VeskBeginNameTree(VeskHandle handle, const char* type);

/* Opens JSTREEITEM inside NAMETREE; its text (VeskJSTreeItem) reaches only the call log.
 * name is required (else 0 and no element); src is only logged, the file is not read. */
int VeskBeginJSTreeItem(VeskHandle handle, const char* name, const char* src);

/* Opens PAGE inside VESK and appends one page to the output. The first page creates the output
 * file ("cannot save PDF Document: %s" when it cannot).
 * src: a PDF file, whose page pos (counted from 1) is copied with its contents, resources, form
 * fields and annotations; objects earlier pages took from the same file are shared, not copied
 * again. NULL or "": a blank page of width x height points instead (width and height are only used
 * for a blank page, 3 to 14400 each, else "invalid PAGE argument: %s"). Fails with
 * "file not found: %s", "invalid format: %s" (not a PDF), "cannot open PDF Document: %s" (damaged,
 * or needs a user password: no call gives a template one), "cannot merge PDF Document: %s"
 * (pos 0 or past the last page). A failure leaves no page open. */
int VeskBeginPage(VeskHandle handle, const char* src, int pos, float width, float height);

/* Opens AA inside PAGE: the page gets an empty additional-actions dictionary, replacing the
 * template's; no page action is written. */
int VeskBeginAA(VeskHandle handle);

/* Opens AAACTION inside AA; its text (VeskAAAction) reaches only the call log. type and subtype are
 * required (else 0 and no element); src is only logged. */
int VeskBeginAAAction(VeskHandle handle, const char* type, const char* subtype, const char* src);

/* Opens FIELD inside PAGE: gives the value of the page's form field whose full name (partial names
 * joined by '.') is title, byte for byte. Nothing changes until VeskEndPage, which writes the value
 * of every FIELD of that page; a title that names no field is ignored, and a second FIELD with the
 * same title replaces the first. At VeskEndPage every field of the page is renamed "name-N" (N the
 * output page number), so the pages' fields stay apart.
 * value: Shift-JIS (bytes it does not read fail the call, see Conventions); "" removes the field's
 * value; a backslash becomes U+00A5 (yen) in a text field.
 * Check boxes and radio groups take the name of a state ("Yes", an export value); a value that
 * names none is written as a name of its characters in UTF-8 (as PDF 2.0 reads names; the box
 * shows Off), unless its Shift-JIS bytes name a state. List and combo boxes take an option. title NULL or "", or value NULL: returns 0, no element. */
int VeskBeginField(VeskHandle handle, const char* title, const char* value);

/* VeskBeginField with the value in UTF-16 (machine byte order); the title is still Shift-JIS.
 * Characters without a Shift-JIS code keep their value in text fields. A backslash (U+005C) still
 * becomes U+00A5 (yen) in a text field, as in VeskBeginField: no text field can be given a
 * backslash. Close it with VeskEndField. */
int VeskBeginFieldW(VeskHandle handle, const char* title, const uint16_t* value);

/* Opens FATTR inside FIELD: the look of the field's widget, applied at VeskEndPage. No argument is
 * required; each one NULL or unknown is "not given", and a second FATTR replaces all six.
 * borderColor, background: "#RRGGBB" (hex), a name (RED, GREEN, CYAN, WHITE, YELLOW, BLUE, MAGENTA,
 * LIGHTGRAY, DARKRED, DARKGREEN, DARKCYAN, DARKGRAY, DARKYELLOW, DARKBLUE, DARKMAGENTA, BLACK) or
 * "TRANSPARENT" (removes the colour). textColor: the same without TRANSPARENT (changes the colour
 * of the field's DA). borderType: SOLID, DASHED, BEVELED, INSET, UNDERLINED. borderWidth: THIN (1),
 * NORMAL (2), THICK (3). quadding: LEFT, CENTER, RIGHT (text fields). */
int VeskBeginFAttr(VeskHandle handle, const char* borderColor, const char* borderType, const char* borderWidth,
                   const char* background, const char* textColor, const char* quadding);

/* Opens FONT inside PAGE: makes a font available to LABEL under the name `name` (without the
 * slash). When the page already has a font of its own under that name (a template's "F1"), that
 * font stays for the page's text and the new one is stored under another resource name, which
 * LABEL still reaches by `name`. A font is made once per document and shared by later pages.
 * subtype: "TYPE1" for a standard font (Helvetica, Times-Roman, Courier, Symbol, ... with their
 * -Bold/-Italic forms) or a CID-keyed Japanese font (HeiseiMin-W3, HeiseiKakuGo-W5, ...), whose text
 * is Shift-JIS; "TRUETYPE" for an installed TrueType font by family name (IPAGothic, optionally
 * ",Bold"), referenced, not embedded. Any other subtype fails ("unknown font SUBTYPE: %s ...").
 * All three required (else 0 and no element). Fails with "cannot create PDF Type1Font: %s" or
 * "cannot create PDF TrueTypeFont: %s" when no such font exists. */
int VeskBeginFont(VeskHandle handle, const char* subtype, const char* baseFont, const char* name);

/* Opens LABEL inside PAGE: one line of text, given by VeskLabel calls and drawn at VeskEndLabel.
 * font: a font resource name of the page (from VeskBeginFont, or the template page's own); required
 * (else 0 and no element); VeskEndLabel fails with "font not found: %s" when the page has none.
 * size: font size in points (above 0, at most 14400). x, y: the anchor. The text is written in the
 * font's own codes, unconverted, so its bytes mean what the font's encoding says:
 *   - TYPE1 standard Latin fonts (Helvetica, Times, Courier): StandardEncoding, which is not
 *     Latin-1: ASCII but 0x27 (a right quote) and 0x60 (a left quote), and above 0x7F a few
 *     signs and letters (0xA3 pound, 0xE1 AE, 0xF1 ae, 0xFB germandbls, ...) but no accented
 *     letter: the 0xE9 of "caf\xe9" draws Oslash. Symbol and ZapfDingbats: their own encodings.
 *   - TYPE1 Japanese fonts (HeiseiMin-W3, ...): Shift-JIS (Microsoft code page 932, CMap
 *     90ms-RKSJ-H), half-width katakana as the single bytes 0xA1 to 0xDF.
 *   - TRUETYPE: by the code pages the font declares: Shift-JIS for a Japanese font (IPAGothic),
 *     Windows-1252 (WinAnsiEncoding) for a Latin one (DejaVuSans: "caf\xe9" is "caf\u00e9").
 * align: LEFT (default), CENTER or MIDDLE, RIGHT: where the anchor is on the line.
 * valign: BASELINE (default), BOTTOM (descent), CENTER or MIDDLE, TOP (ascent).
 * angle: degrees counter-clockwise about the anchor.
 * fillColor, strokeColor: "#GG" (gray), "#RRGGBB" or "#CCMMYYKK", hex; anything else: unchanged
 * (black). rendering: FILL, STROKE, FILLSTROKE, NOFILLSTROKE, FILLCLIP, STROKECLIP, FILLSTROKECLIP,
 * CLIP; anything else: fill. Non-finite numbers fail with "invalid LABEL argument: %s". */
int VeskBeginLabel(VeskHandle handle, const char* font, float size, float x, float y, const char* align,
                   const char* valign, float angle, const char* fillColor, const char* strokeColor,
                   const char* rendering);

/* Opens IMAGE inside PAGE and draws an image file at once (close it with VeskEndImage).
 * src: a BMP (uncompressed), JPEG, PNG (no alpha) or TIFF file; required (else 0 and no element).
 * A file is embedded once per document and shared by later pages.
 * x, y: the lower-left corner of the placed image. width, height: NULL or "" for the natural size
 * (from the file's resolution; one point per pixel when it gives none), "50%" for a share of it,
 * "120" for points; a size text is a number or a number and "%", nothing else ("10mm", "1,5"
 * and "150%abc" are refused with "invalid IMAGE argument: WIDTH=10mm: ..."). rotate: degrees
 * counter-clockwise; for 0, 90, 180, 270 the turned image's lower-left corner stays at (x, y). pos: the image in the file, from 1 (a TIFF can hold
 * several; else 1). transparent: a black-and-white image becomes a stencil, its white parts
 * letting the page show through.
 * Fails with "file not found: %s", "cannot create PDF ImageXObject: %s" (unsupported or damaged
 * file, or pos out of range), "invalid IMAGE argument: %s" (a non-finite number, or a size that is
 * not above 0 and at most 14400 points). */
int VeskBeginImage(VeskHandle handle, const char* src, float x, float y, const char* width, const char* height,
                   int rotate, int pos, int transparent);

/* Opens PLACE inside PAGE and draws page pos (from 1) of the PDF file src at once, scaled and
 * turned like IMAGE (width, height: NULL or "" for its size, "50%", or points; any other text
 * is refused as IMAGE refuses it); close it with VeskEndPlace. A source page is converted once per document and shared by later pages.
 * transparent: draw it as a transparent group with opacity alpha (percent, 0 to 100), in front
 * of the page's content, or behind it when layer is "BG". Without transparent, alpha and layer are
 * ignored. src required (else 0 and no element). Fails with "file not found: %s",
 * "cannot open PDF Document: %s", "cannot get PDF Page: %ld", "invalid PLACE argument: %s". */
int VeskBeginPlace(VeskHandle handle, const char* src, float x, float y, const char* width, const char* height,
                   int rotate, int pos, int transparent, const char* layer, float alpha);

/* Opens BARCODE inside PAGE: a linear barcode whose data comes by VeskBarcode (after any
 * BRCDPARAM) and which is drawn at VeskEndBarcode.
 * type: "JAN" (EAN-13/EAN-8: 12 or 13, 7 or 8 digits; a leading letter is printed before the
 * symbol), "UPC" (UPC-A/UPC-E: 11 or 12, 7 or 8 digits), "ITF" (digits), "NW7" (Codabar, with its
 * start and stop letters A-D), "CODE39", "CODE128", "Postal" (Japanese customer barcode); exact
 * case. Required (else 0 and no element); any other text fails with
 * "Unknown Symbol Type: %s (JAN, Postal, UPC, ITF, NW7, CODE39 or CODE128)", no element.
 * Postal data: the 7 digits of the postal code, then the address's number part of digits, '-'
 * and capital letters A-Z (no spaces, small letters or other bytes). They fill 20 places, a
 * letter taking two; what goes beyond the 20 places is not encoded: a letter that does not fit
 * whole is left out with all that follows it, never cut to its first place, and the call log
 * names what was left out ("not encoded, past the 20 places of the Postal barcode: %s").
 * Fewer than 7 bytes, or any other byte, fails with "Invalid Data".
 * x, y: the lower-left corner. width, height: "200%" scales the symbol; NULL, "" or a number
 * keeps the size its symbology gives; any other text is refused as IMAGE refuses it. A scaled
 * symbol larger than 14400 points fails at VeskEndBarcode with "invalid BARCODE argument: %s".
 * rotate: as IMAGE. The human-readable text uses the font "OCRB" (installed, or a built-in
 * metric set). VeskEndBarcode fails with "Invalid Data" or "Incorrect Check Digit" for data the
 * symbology refuses, drawing nothing. */
int VeskBeginBarcode(VeskHandle handle, const char* type, float x, float y, const char* width, const char* height,
                     int rotate);

/* Opens BRCDPARAM inside BARCODE. checkDigit: 1 computes/checks the check digit, 0 not, any other
 * value keeps the symbology's default. dispChar: 1 prints the human-readable text, 0 not, other:
 * default (Postal never prints it). embedFont: embed an installed OCRB font. transparent: no white
 * background behind the bars. Data given before this element is dropped: send it after
 * VeskEndBrcdParam. */
int VeskBeginBrcdParam(VeskHandle handle, int checkDigit, int dispChar, int embedFont, int transparent);

/* ---- End elements ----
 * Each closes the innermost open element, which must be the one named; else it returns 0 with
 * "invalid Element: %s (%s)" (the open element, then the one named) or "Element not found: %s". */

/* Closes VESK and finishes the output file: sets NeedAppearances when the output has fields, writes
 * what is left and gives the file its name. A document with no page gets an empty page tree.
 * Fails with "cannot flush PDF Document: %s"; a failure (also while another element is open)
 * drops the document and removes the unfinished file. The handle can then begin another VESK.
 * A VeskEndVesk that meets the document dropped so (the elements that were open closed since)
 * fails with "cannot flush PDF Document: %s: the document was dropped when VeskEndVesk failed: "
 * and that failure's message. */
int VeskEndVesk(VeskHandle handle);

/* Closes SECURITY and encrypts the output with its passwords and permissions
 * ("cannot set PDF Security" when the document refuses). */
int VeskEndSecurity(VeskHandle handle);

/* Closes PERMISSION. */
int VeskEndPermission(VeskHandle handle);

/* Closes NAMES. */
int VeskEndNames(VeskHandle handle);

/* Closes NAMETREE. */
int VeskEndNameTree(VeskHandle handle);

/* Closes JSTREEITEM; its text goes to the call log only. */
int VeskEndJSTreeItem(VeskHandle handle);

/* Closes PAGE: fills the page's fields from its FIELD elements, renames every field "name-N", writes
 * the page to the output file and frees it. Fails with "cannot process PDF Field" or
 * "cannot release PDF Page: %ld %ld"; also when an element inside is still open, and then the page
 * is written unfilled when the document is finished. */
int VeskEndPage(VeskHandle handle);

/* Closes AA. */
int VeskEndAA(VeskHandle handle);

/* Closes AAACTION; its text goes to the call log only. */
int VeskEndAAAction(VeskHandle handle);

/* Closes FIELD (also one opened by VeskBeginFieldW); its value waits for VeskEndPage. */
int VeskEndField(VeskHandle handle);

/* Closes FATTR. */
int VeskEndFAttr(VeskHandle handle);

/* Closes FONT. */
int VeskEndFont(VeskHandle handle);

/* Closes LABEL and draws the text collected by VeskLabel ("font not found: %s" when the page has no
 * font of the label's name). The element is closed whether drawing succeeds or not. */
int VeskEndLabel(VeskHandle handle);

/* Closes IMAGE (the image was drawn by VeskBeginImage). */
int VeskEndImage(VeskHandle handle);

/* Closes PLACE (the page was drawn by VeskBeginPlace). */
int VeskEndPlace(VeskHandle handle);

/* Closes BARCODE and draws it with the data collected by VeskBarcode; fails with "Invalid Data",
 * "Incorrect Check Digit" or "font not found: %s". The element is closed either way. */
int VeskEndBarcode(VeskHandle handle);

/* Closes BRCDPARAM. */
int VeskEndBrcdParam(VeskHandle handle);

/* ---- Character data ----
 * The five are one function: text (NULL counts as "") is appended to the open element's text when
 * the innermost open element is JSTREEITEM, AAACTION, LABEL or BARCODE, and dropped otherwise,
 * whichever name is called. Always returns 1 for a handle. */

/* Script text of JSTREEITEM (call log only). */
int VeskJSTreeItem(VeskHandle handle, const char* text);

/* Script text of AAACTION (call log only). */
int VeskAAAction(VeskHandle handle, const char* text);

/* Text of LABEL, in the font's own codes. */
int VeskLabel(VeskHandle handle, const char* text);

/* Data of BARCODE (ASCII). */
int VeskBarcode(VeskHandle handle, const char* text);

/* Data for a QR code: QR codes are not drawn; VeskEndQRCode only logs it. */
int VeskQRCode(VeskHandle handle, const char* text);

/* ---- Trace-only ----
 * These write their call-log lines and return 1; they draw nothing, open no element and change
 * nothing else (imposition, QR codes and path drawing are not built). */

/* Logs an IMPOSE element. */
int VeskBeginImpose(VeskHandle handle, const char* src, float x, float y, float width, float height, int rotate,
                    int pos, const char* align, float offset, float voffset, float scale, float vscale,
                    const char* bleed);

/* Logs a QRCODE element. */
int VeskBeginQRCode(VeskHandle handle, float x, float y, const char* width, const char* height, int rotate,
                    const char* dataPath);

/* Logs a QRCDPARAM element. */
int VeskBeginQrcdParam(VeskHandle handle, const char* version, const char* errorCorrect, const char* encoding,
                       const char* quietZone, const char* cellSize, int transparent);

/* Logs a CONTENTS element. */
int VeskBeginContents(VeskHandle handle);

/* Logs GSAVE. */
int VeskGSave(VeskHandle handle);

/* Logs GRESTORE. */
int VeskGRestore(VeskHandle handle);

/* Logs GENGSTATE with its six settings. */
int VeskGenGState(VeskHandle handle, const char* flatness, const char* lineCap, const char* dash,
                  const char* lineJoin, const char* lineWidth, const char* miterLimit);

/* Logs COLOR with its fill and stroke colours. */
int VeskColor(VeskHandle handle, const char* fill, const char* stroke);

/* Logs the start of a PATH. */
int VeskBeginPath(VeskHandle handle);

/* Logs MOVETO. */
int VeskMoveTo(VeskHandle handle, float x, float y);

/* Logs LINETO. */
int VeskLineTo(VeskHandle handle, float x, float y);

/* Logs RECT. */
int VeskRect(VeskHandle handle, float x, float y, float width, float height);

/* Logs CLOSEPATH. */
int VeskClosePath(VeskHandle handle);

/* Logs FILL. */
int VeskFill(VeskHandle handle);

/* Logs STROKE. */
int VeskStroke(VeskHandle handle);

/* Logs the end of an IMPOSE. */
int VeskEndImpose(VeskHandle handle);

/* Logs the end of a QRCODE, with the text given by VeskQRCode. */
int VeskEndQRCode(VeskHandle handle);

/* Logs the end of a QRCDPARAM. */
int VeskEndQrcdParam(VeskHandle handle);

/* Logs the end of a CONTENTS. */
int VeskEndContents(VeskHandle handle);

/* Logs the end of a PATH. */
int VeskEndPath(VeskHandle handle);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
