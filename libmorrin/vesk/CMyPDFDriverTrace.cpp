// CMyPDFDriver: the calls that only write their call-log lines; they neither
// check nor change the element stack or the document.
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

// Builds call-log entries from the arguments alone: the name of an element or operation on one
// line and, where it has arguments, a second line that starts with a tab and lists them as
// KEY=value. Optional texts go through Text() and the one bool through Flag() before they meet a
// %s. No method here reads a member or returns a result, so one call does not depend on another.
// The caller's line is an argument of "%s" and not the format itself, so a percent sign in it is
// printed as it is.
void CMyPDFDriver::TraceLine(const char* line)
{
    LogLine("%s", line);
}

// Keys and arguments are matched by position only, so a new one goes at the same place in both
// lists.
void CMyPDFDriver::TraceBeginImpose(const char* src, float x, float y, float width, float height, int32_t rotate,
                                    int32_t pos, const char* align, float offset, float voffset, float scale,
                                    float vscale, const char* bleed)
{
    LogLine("Begin IMPOSE");
    LogLine("\tSRC=%s X=%f Y=%f WIDTH=%f HEIGHT=%f ROTATE=%d POS=%d ALIGN=%s OFFSET=%f VOFFSET=%f SCALE=%f "
            "VSCALE=%f BLEED=%s",
            Text(src), x, y, width, height, rotate, pos, Text(align), offset, voffset, scale, vscale, Text(bleed));
}

void CMyPDFDriver::TraceBeginQRCode(float x, float y, const char* width, const char* height, int32_t rotate,
                                    const char* dataPath)
{
    LogLine("Begin QRCODE");
    LogLine("\tX=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d DATAPATh=%s", x, y, Text(width), Text(height), rotate,
            Text(dataPath));
}

void CMyPDFDriver::TraceEndQRCode()
{
    LogEnd("End QRCODE", true);
}

void CMyPDFDriver::TraceBeginQrcdParam(const char* version, const char* errorCorrect, const char* encoding,
                                       const char* quietZone, const char* cellSize, bool transparent)
{
    LogLine("Begin QRCDPARAM");
    LogLine("\tVERSION=%s ERRORCORRECT=%s ENCODING=%s QUIETZONE=%s CELLSIZE=%s TRANSPARENT=%s", Text(version),
            Text(errorCorrect), Text(encoding), Text(quietZone), Text(cellSize), Flag(transparent));
}

void CMyPDFDriver::TraceGenGState(const char* flatness, const char* lineCap, const char* dash, const char* lineJoin,
                                  const char* lineWidth, const char* miterLimit)
{
    LogLine("GENGSTATE");
    LogLine("\tFLATNESS=%s LINECAP=%s DASH=%s LINEJOIN=%s LINEWIDTH=%s MITERLIMIT=%s", Text(flatness),
            Text(lineCap), Text(dash), Text(lineJoin), Text(lineWidth), Text(miterLimit));
}

void CMyPDFDriver::TraceColor(const char* fill, const char* stroke)
{
    LogLine("COLOR");
    LogLine("\tFILL=%s STROKE=%s", Text(fill), Text(stroke));
}

// The operation is the whole first line, so one method serves every operation that takes a point.
void CMyPDFDriver::TracePoint(const char* operation, float x, float y)
{
    LogLine("%s", operation);
    LogLine("\tX=%f Y=%f", x, y);
}

void CMyPDFDriver::TraceRect(float x, float y, float width, float height)
{
    LogLine("RECT");
    LogLine("\tX=%f Y=%f WIDTH=%f HEIGHT=%f", x, y, width, height);
}
