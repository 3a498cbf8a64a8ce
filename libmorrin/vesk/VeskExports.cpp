// The 64 exported functions of libvesk.so: each forwards to one handler of
// the driver behind the handle and lets no exception out.
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "base/Log.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/vesk.h"

// C linkage keeps the exported names unmangled, so a caller can look them up by their plain
// spelling. Default visibility puts them in the dynamic symbol table even when the library is
// built with hidden visibility. A definition without this macro would lose both.
#define VESK_EXPORT extern "C" __attribute__((visibility("default")))

// The handle: the call log and the driver that writes to it.
struct VeskDriver
{
    // Has to exist before the driver, because VeskCreate passes its raw pointer to
    // CMyPDFDriver::Create.
    std::unique_ptr<CPDFLog> log;
    std::unique_ptr<CMyPDFDriver> driver;
};

// The library's application object: made when the library is loaded and
// destroyed when it is unloaded; it keeps a log without output and a text,
// which nothing reads.
class CVeskApp
{
private:
    CPDFLog log_{CMyPDFDriver::kLogThreshold};
    TempString text_;
};

namespace {

CVeskApp theApp;

// Longest error text VeskGetError copies, without its NUL.
constexpr size_t kMaxErrorText = VESK_ERROR_SIZE - 1;

// Keeps the text of an exception that escaped a handler as the last error.
void RecordEscaped(VeskHandle handle, const char* what)
{
    // Recording can throw as well, for instance when memory is short. The inner try keeps that
    // second exception from leaving the catch block in Call and crossing the C boundary.
    try {
        // The text goes in as an argument of "%s", not as the format, so a percent sign in an
        // exception message is copied rather than interpreted. A null or empty text is replaced,
        // which leaves a readable error in either case.
        handle->driver->Fail("%s", what && *what ? what : "internal error");
    } catch (...) {
        // Nothing more can be recorded; the call still reports its failure.
    }
}

// Runs a Begin or End handler: its result as 1 or 0, and 0 for anything thrown.
template <class Handler>
int Call(VeskHandle handle, Handler handler)
{
    // Tested before the try block, as there is no driver to record an error in. A caller that gets
    // 0 for a null handle therefore has no text to fetch.
    if (!handle || !handle->driver)
        return 0;
    try {
        // The handler's own false becomes 0 without any text being recorded here; RecordEscaped is
        // for exceptions alone.
        return handler(*handle->driver) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // This clause must stay ahead of the std::exception one, since bad_alloc derives from it
        // and the first matching clause wins. It reports the fixed VESK_OUT_OF_MEMORY text in
        // place of the library's what().
        RecordEscaped(handle, VESK_OUT_OF_MEMORY);
    } catch (const std::exception& error) {
        // The pointer from what() belongs to the exception object, which lives until this catch
        // block ends, so the text has to be taken over inside it.
        RecordEscaped(handle, error.what());
    } catch (...) {
        RecordEscaped(handle, nullptr);
    }
    return 0;
}

// Runs a call that only writes the call log: always 1 for a handle.
template <class Trace>
int CallTrace(VeskHandle handle, Trace trace)
{
    // The one case in which a trace call returns 0. Unlike Call, an exception from the trace
    // changes neither the result nor, through this function, the last error.
    if (!handle || !handle->driver)
        return 0;
    try {
        trace(*handle->driver);
    } catch (...) {
        // A trace line that cannot be written is dropped.
    }
    return 1;
}

int Characters(VeskHandle handle, const char* text)
{
    return CallTrace(handle, [&](CMyPDFDriver& driver) {
        // A null text is treated as an empty one, so strlen has a string to measure and the driver
        // receives a valid pointer with length 0. The length ends at the first NUL, so character
        // data cannot contain one.
        const char* kept = text ? text : "";
        driver.Characters(kept, static_cast<long>(std::strlen(kept)));
    });
}

}  // namespace

// ---- handle management

VESK_EXPORT int VeskInitialize(void)
{
    // Nothing is set up here: theApp is constructed when the library is loaded and the working
    // state is made for each handle in VeskCreate. The other functions in this file do not depend
    // on this call having been made.
    return 1;
}

// Builds the handle in a unique_ptr and gives it up only when log and driver both exist, so an
// early return or an exception frees whatever was made so far. The caller sees either a complete
// handle or null; because null carries no driver, VeskGetError cannot tell why creation failed.
VESK_EXPORT VeskHandle VeskCreate(const char* logPath, const char* tempDir)
{
    try {
        auto handle = std::make_unique<VeskDriver>();
        handle->log = std::make_unique<CPDFLog>(CMyPDFDriver::kLogThreshold);
        // Three cases: a null path opens no output, an empty one selects standard error, and any
        // other text is taken as a file path. The test for empty comes first so that "" is not
        // passed to OpenFile.
        if (logPath && !*logPath)
            handle->log->OpenStdErr();
        else if (logPath)
            handle->log->OpenFile(logPath);
        // The log is opened before this step so that output from the driver's creation, and the
        // error below, have somewhere to go. The driver gets a plain pointer; the handle keeps
        // ownership of the log.
        handle->driver = CMyPDFDriver::Create(handle->log.get(), tempDir);
        if (!handle->driver) {
            LogError(handle->log.get(), nullptr, "cannot create PDFDriver");
            handle->log->Close();
            return nullptr;
        }
        // Ownership passes to the caller here, who gives it back through VeskDelete.
        return handle.release();
    } catch (...) {
        return nullptr;
    }
}

// Reports 1 in every case, including a null handle. The handle is invalid afterwards and must not
// be passed to any export again, this one included.
VESK_EXPORT int VeskDelete(VeskHandle handle)
{
    if (!handle)
        return 1;
    // Takes ownership back before any cleanup step runs, so the structure is deleted on leaving
    // the function even if one of those steps throws.
    std::unique_ptr<VeskDriver> owned(handle);
    try {
        owned->log->Close();
        owned->log.reset();
        owned->driver->Terminate();
    } catch (...) {
        // The handle is freed below whatever failed.
    }
    return 1;
}

// Copies the last error without going through Call, so asking for it does not replace it. The
// buffer must hold the text and its NUL, at most VESK_ERROR_SIZE bytes. With a null buffer the
// result is still 1 and nothing is copied.
VESK_EXPORT int VeskGetError(VeskHandle handle, char* buffer)
{
    if (!handle)
        return 0;
    if (!buffer)
        return 1;
    const TempString& error = handle->driver->GetLastError();
    size_t length = static_cast<size_t>(error.GetLength());
    // The cut leaves room for the NUL: a text of exactly VESK_ERROR_SIZE characters loses its last
    // one, and the terminator lands on the final byte of the buffer.
    if (length > kMaxErrorText)
        length = kMaxErrorText;
    std::memcpy(buffer, error.GetText(), length);
    buffer[length] = 0;
    return 1;
}

// ---- Begin

VESK_EXPORT int VeskBeginVesk(VeskHandle handle, const char* pdf, const char* version, int embedAP, int embedField)
{
    // The lambda captures the parameters by reference, which works because Call runs it before
    // this function returns. Flags arrive as int for the C interface; any value other than 0
    // counts as true.
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginVesk(pdf, version, embedAP != 0, embedField != 0); });
}

VESK_EXPORT int VeskBeginSecurity(VeskHandle handle, const char* version, const char* userPassword,
                                  const char* ownerPassword)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginSecurity(version, userPassword, ownerPassword); });
}

VESK_EXPORT int VeskBeginPermission(VeskHandle handle, const char* value)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginPermission(value); });
}

VESK_EXPORT int VeskBeginNames(VeskHandle handle)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginNames(); });
}

VESK_EXPORT int VeskBeginNameTree(VeskHandle handle, const char* type)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginNameTree(type); });
}

VESK_EXPORT int VeskBeginJSTreeItem(VeskHandle handle, const char* name, const char* src)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginJSTreeItem(name, src); });
}

VESK_EXPORT int VeskBeginPage(VeskHandle handle, const char* src, int pos, float width, float height)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginPage(src, pos, width, height); });
}

VESK_EXPORT int VeskBeginAA(VeskHandle handle)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginAA(); });
}

VESK_EXPORT int VeskBeginAAAction(VeskHandle handle, const char* type, const char* subtype, const char* src)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginAAAction(type, subtype, src); });
}

VESK_EXPORT int VeskBeginField(VeskHandle handle, const char* title, const char* value)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginField(title, value); });
}

VESK_EXPORT int VeskBeginFieldW(VeskHandle handle, const char* title, const uint16_t* value)
{
    // Only the value is a string of 16-bit units; the title stays a char string as in
    // VeskBeginField.
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginFieldW(title, value); });
}

VESK_EXPORT int VeskBeginFAttr(VeskHandle handle, const char* borderColor, const char* borderType,
                               const char* borderWidth, const char* background, const char* textColor,
                               const char* quadding)
{
    return Call(handle, [&](CMyPDFDriver& d) {
        return d.BeginFAttr(borderColor, borderType, borderWidth, background, textColor, quadding);
    });
}

VESK_EXPORT int VeskBeginFont(VeskHandle handle, const char* subtype, const char* baseFont, const char* name)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginFont(subtype, baseFont, name); });
}

VESK_EXPORT int VeskBeginLabel(VeskHandle handle, const char* font, float size, float x, float y, const char* align,
                               const char* valign, float angle, const char* fillColor, const char* strokeColor,
                               const char* rendering)
{
    return Call(handle, [&](CMyPDFDriver& d) {
        return d.BeginLabel(font, size, x, y, align, valign, angle, fillColor, strokeColor, rendering);
    });
}

VESK_EXPORT int VeskBeginImage(VeskHandle handle, const char* src, float x, float y, const char* width,
                               const char* height, int rotate, int pos, int transparent)
{
    return Call(handle,
                [&](CMyPDFDriver& d) { return d.BeginImage(src, x, y, width, height, rotate, pos, transparent != 0); });
}

VESK_EXPORT int VeskBeginPlace(VeskHandle handle, const char* src, float x, float y, const char* width,
                               const char* height, int rotate, int pos, int transparent, const char* layer,
                               float alpha)
{
    return Call(handle, [&](CMyPDFDriver& d) {
        return d.BeginPlace(src, x, y, width, height, rotate, pos, transparent != 0, layer, alpha);
    });
}

VESK_EXPORT int VeskBeginBarcode(VeskHandle handle, const char* type, float x, float y, const char* width,
                                 const char* height, int rotate)
{
    return Call(handle, [&](CMyPDFDriver& d) { return d.BeginBarcode(type, x, y, width, height, rotate); });
}

VESK_EXPORT int VeskBeginBrcdParam(VeskHandle handle, int checkDigit, int dispChar, int embedFont, int transparent)
{
    // checkDigit and dispChar are handed on as integers, so a value other than 0 or 1 reaches the
    // handler unchanged. The last two are reduced to bool.
    return Call(handle, [&](CMyPDFDriver& d) {
        return d.BeginBrcdParam(checkDigit, dispChar, embedFont != 0, transparent != 0);
    });
}

// ---- End

#define VESK_END(Export, Handler)                                                    \
    VESK_EXPORT int Export(VeskHandle handle)                                        \
    {                                                                                \
        return Call(handle, [](CMyPDFDriver& d) { return d.Handler(); });            \
    }

// Export name and handler name are given separately and checked by the compiler, so a misspelt
// handler fails the build. The lambda captures nothing because an End call has no arguments beyond
// the handle.
VESK_END(VeskEndVesk, EndVesk)
VESK_END(VeskEndSecurity, EndSecurity)
VESK_END(VeskEndPermission, EndPermission)
VESK_END(VeskEndNames, EndNames)
VESK_END(VeskEndNameTree, EndNameTree)
VESK_END(VeskEndJSTreeItem, EndJSTreeItem)
VESK_END(VeskEndPage, EndPage)
VESK_END(VeskEndAA, EndAA)
VESK_END(VeskEndAAAction, EndAAAction)
VESK_END(VeskEndField, EndField)
VESK_END(VeskEndFAttr, EndFAttr)
VESK_END(VeskEndFont, EndFont)
VESK_END(VeskEndLabel, EndLabel)
VESK_END(VeskEndImage, EndImage)
VESK_END(VeskEndPlace, EndPlace)
VESK_END(VeskEndBarcode, EndBarcode)
VESK_END(VeskEndBrcdParam, EndBrcdParam)

// ---- character data: one body under five names

VESK_EXPORT int VeskJSTreeItem(VeskHandle handle, const char* text)
{
    // The element name is not passed on: this and the four functions after it make the same driver
    // call, so the driver has to know from its own state which element the text belongs to.
    return Characters(handle, text);
}

VESK_EXPORT int VeskAAAction(VeskHandle handle, const char* text)
{
    return Characters(handle, text);
}

VESK_EXPORT int VeskLabel(VeskHandle handle, const char* text)
{
    return Characters(handle, text);
}

VESK_EXPORT int VeskBarcode(VeskHandle handle, const char* text)
{
    return Characters(handle, text);
}

VESK_EXPORT int VeskQRCode(VeskHandle handle, const char* text)
{
    return Characters(handle, text);
}

// ---- trace only

VESK_EXPORT int VeskBeginImpose(VeskHandle handle, const char* src, float x, float y, float width, float height,
                                int rotate, int pos, const char* align, float offset, float voffset, float scale,
                                float vscale, const char* bleed)
{
    // Goes through CallTrace, so the arguments are not judged here and a live handle gets 1
    // whatever they hold. The same is true of the functions that follow.
    return CallTrace(handle, [&](CMyPDFDriver& d) {
        d.TraceBeginImpose(src, x, y, width, height, rotate, pos, align, offset, voffset, scale, vscale, bleed);
    });
}

VESK_EXPORT int VeskBeginQRCode(VeskHandle handle, float x, float y, const char* width, const char* height,
                                int rotate, const char* dataPath)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) { d.TraceBeginQRCode(x, y, width, height, rotate, dataPath); });
}

VESK_EXPORT int VeskBeginQrcdParam(VeskHandle handle, const char* version, const char* errorCorrect,
                                   const char* encoding, const char* quietZone, const char* cellSize, int transparent)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) {
        d.TraceBeginQrcdParam(version, errorCorrect, encoding, quietZone, cellSize, transparent != 0);
    });
}

VESK_EXPORT int VeskGenGState(VeskHandle handle, const char* flatness, const char* lineCap, const char* dash,
                              const char* lineJoin, const char* lineWidth, const char* miterLimit)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) {
        d.TraceGenGState(flatness, lineCap, dash, lineJoin, lineWidth, miterLimit);
    });
}

VESK_EXPORT int VeskColor(VeskHandle handle, const char* fill, const char* stroke)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) { d.TraceColor(fill, stroke); });
}

VESK_EXPORT int VeskMoveTo(VeskHandle handle, float x, float y)
{
    // MoveTo and LineTo share one driver method; the keyword is what tells their log lines apart.
    return CallTrace(handle, [&](CMyPDFDriver& d) { d.TracePoint("MOVETO", x, y); });
}

VESK_EXPORT int VeskLineTo(VeskHandle handle, float x, float y)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) { d.TracePoint("LINETO", x, y); });
}

VESK_EXPORT int VeskRect(VeskHandle handle, float x, float y, float width, float height)
{
    return CallTrace(handle, [&](CMyPDFDriver& d) { d.TraceRect(x, y, width, height); });
}

VESK_EXPORT int VeskEndQRCode(VeskHandle handle)
{
    return CallTrace(handle, [](CMyPDFDriver& d) { d.TraceEndQRCode(); });
}

// For calls whose log line is fixed text. Line is pasted into a lambda without captures, so it has
// to be a literal or another constant, not a local variable.
#define VESK_TRACE(Export, Line)                                                     \
    VESK_EXPORT int Export(VeskHandle handle)                                        \
    {                                                                                \
        return CallTrace(handle, [](CMyPDFDriver& d) { d.TraceLine(Line); });        \
    }

VESK_TRACE(VeskBeginContents, "Begin CONTENTS")
VESK_TRACE(VeskGSave, "GSAVE")
VESK_TRACE(VeskGRestore, "GRESTORE")
VESK_TRACE(VeskBeginPath, "Begin PATH")
VESK_TRACE(VeskClosePath, "CLOSEPATH")
VESK_TRACE(VeskFill, "FILL")
VESK_TRACE(VeskStroke, "STROKE")
VESK_TRACE(VeskEndImpose, "End IMPOSE")
VESK_TRACE(VeskEndQrcdParam, "End QRCDPARAM")
VESK_TRACE(VeskEndContents, "End CONTENTS")
VESK_TRACE(VeskEndPath, "End PATH")
