/* vesk.h: the C interface of libvesk.so, the Begin/End element interface that builds one PDF per handle. */
#ifndef VESK_H
#define VESK_H

#include <stdint.h>

/*
 * Conventions
 * - Text arguments (`const char*`) are NUL-terminated host texts in Shift-JIS, read only during the
 *   call; NULL counts as missing. Paths (PDF, SRC, the log path, the temporary directory) are the
 *   system's own bytes (UTF-8) with '/' as separator.
 * - UTF-16 texts (`const uint16_t*`, only the VALUE of VeskBeginFieldW) are NUL-terminated
 *   sequences of 16-bit code units in machine byte order.
 * - `int` flags count as true when not 0.
 * - Every Begin/End/character-data/trace function returns 1 on success and 0 on failure; the
 *   message of the last failure is copied out by VeskGetError into a buffer of VESK_ERROR_SIZE
 *   bytes. No function lets an exception or a signal of its own out.
 * - A handle is used by one thread at a time.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* The opaque handle made by VeskCreate; NULL means no handle. */
typedef struct VeskDriver* VeskHandle;

/* The buffer given to VeskGetError must hold this many bytes (message of at most 4095 bytes + NUL). */
#define VESK_ERROR_SIZE 4096

/* Handle management */
int VeskInitialize(void);
VeskHandle VeskCreate(const char* logPath, const char* tempDir);
int VeskDelete(VeskHandle handle);
int VeskGetError(VeskHandle handle, char* buffer);

/* Begin elements */
int VeskBeginVesk(VeskHandle handle, const char* pdf, const char* version, int embedAP, int embedField);
int VeskBeginSecurity(VeskHandle handle, const char* version, const char* userPassword, const char* ownerPassword);
int VeskBeginPermission(VeskHandle handle, const char* value);
int VeskBeginNames(VeskHandle handle);
int VeskBeginNameTree(VeskHandle handle, const char* type);
int VeskBeginJSTreeItem(VeskHandle handle, const char* name, const char* src);
int VeskBeginPage(VeskHandle handle, const char* src, int pos, float width, float height);
int VeskBeginAA(VeskHandle handle);
int VeskBeginAAAction(VeskHandle handle, const char* type, const char* subtype, const char* src);
int VeskBeginField(VeskHandle handle, const char* title, const char* value);
int VeskBeginFieldW(VeskHandle handle, const char* title, const uint16_t* value);
int VeskBeginFAttr(VeskHandle handle, const char* borderColor, const char* borderType, const char* borderWidth,
                   const char* background, const char* textColor, const char* quadding);
int VeskBeginFont(VeskHandle handle, const char* subtype, const char* baseFont, const char* name);
int VeskBeginLabel(VeskHandle handle, const char* font, float size, float x, float y, const char* align,
                   const char* valign, float angle, const char* fillColor, const char* strokeColor,
                   const char* rendering);
int VeskBeginImage(VeskHandle handle, const char* src, float x, float y, const char* width, const char* height,
                   int rotate, int pos, int transparent);
int VeskBeginPlace(VeskHandle handle, const char* src, float x, float y, const char* width, const char* height,
                   int rotate, int pos, int transparent, const char* layer, float alpha);
int VeskBeginBarcode(VeskHandle handle, const char* type, float x, float y, const char* width, const char* height,
                     int rotate);
int VeskBeginBrcdParam(VeskHandle handle, int checkDigit, int dispChar, int embedFont, int transparent);

/* End elements */
int VeskEndVesk(VeskHandle handle);
int VeskEndSecurity(VeskHandle handle);
int VeskEndPermission(VeskHandle handle);
int VeskEndNames(VeskHandle handle);
int VeskEndNameTree(VeskHandle handle);
int VeskEndJSTreeItem(VeskHandle handle);
int VeskEndPage(VeskHandle handle);
int VeskEndAA(VeskHandle handle);
int VeskEndAAAction(VeskHandle handle);
int VeskEndField(VeskHandle handle);
int VeskEndFAttr(VeskHandle handle);
int VeskEndFont(VeskHandle handle);
int VeskEndLabel(VeskHandle handle);
int VeskEndImage(VeskHandle handle);
int VeskEndPlace(VeskHandle handle);
int VeskEndBarcode(VeskHandle handle);
int VeskEndBrcdParam(VeskHandle handle);

/* Character data for the innermost open element (JSTREEITEM, AAACTION, LABEL, BARCODE); always 1. */
int VeskJSTreeItem(VeskHandle handle, const char* text);
int VeskAAAction(VeskHandle handle, const char* text);
int VeskLabel(VeskHandle handle, const char* text);
int VeskBarcode(VeskHandle handle, const char* text);
int VeskQRCode(VeskHandle handle, const char* text);

/* Trace-only: these write their call-log lines and return 1; they change nothing else. */
int VeskBeginImpose(VeskHandle handle, const char* src, float x, float y, float width, float height, int rotate,
                    int pos, const char* align, float offset, float voffset, float scale, float vscale,
                    const char* bleed);
int VeskBeginQRCode(VeskHandle handle, float x, float y, const char* width, const char* height, int rotate,
                    const char* dataPath);
int VeskBeginQrcdParam(VeskHandle handle, const char* version, const char* errorCorrect, const char* encoding,
                       const char* quietZone, const char* cellSize, int transparent);
int VeskBeginContents(VeskHandle handle);
int VeskGSave(VeskHandle handle);
int VeskGRestore(VeskHandle handle);
int VeskGenGState(VeskHandle handle, const char* flatness, const char* lineCap, const char* dash,
                  const char* lineJoin, const char* lineWidth, const char* miterLimit);
int VeskColor(VeskHandle handle, const char* fill, const char* stroke);
int VeskBeginPath(VeskHandle handle);
int VeskMoveTo(VeskHandle handle, float x, float y);
int VeskLineTo(VeskHandle handle, float x, float y);
int VeskRect(VeskHandle handle, float x, float y, float width, float height);
int VeskClosePath(VeskHandle handle);
int VeskFill(VeskHandle handle);
int VeskStroke(VeskHandle handle);
int VeskEndImpose(VeskHandle handle);
int VeskEndQRCode(VeskHandle handle);
int VeskEndQrcdParam(VeskHandle handle);
int VeskEndContents(VeskHandle handle);
int VeskEndPath(VeskHandle handle);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
