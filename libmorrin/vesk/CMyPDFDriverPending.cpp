// CMyPDFDriver: the elements whose work is not built yet. Each writes its
// call-log lines and checks its nesting like every element, then fails with
// "not supported yet: ELEMENT".
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

bool CMyPDFDriver::NotSupportedBegin(const char* parent, const char* name)
{
    return RunBegin(parent, name, [&] {
        Fail("not supported yet: %s", name);
        return false;
    });
}

bool CMyPDFDriver::NotSupportedEnd(const char* name, const char* endLine, bool withCharacters)
{
    LogEnd(endLine, withCharacters);
    if (withCharacters)
        characters_.Clear();
    return RunEnd(name, [&] {
        Fail("not supported yet: %s", name);
        return false;
    });
}

bool CMyPDFDriver::BeginImage(const char* src, float x, float y, const char* width, const char* height,
                              int32_t rotate, int32_t pos, bool transparent)
{
    LogLine("Begin IMAGE");
    LogLine("\tSRC=%s X=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d POS=%ld TRANSPARENT=%s", Text(src), x, y,
            Text(width), Text(height), rotate, static_cast<long>(pos), Flag(transparent));
    return NotSupportedBegin("PAGE", "IMAGE");
}

bool CMyPDFDriver::EndImage()
{
    return NotSupportedEnd("IMAGE", "End IMAGE", false);
}

bool CMyPDFDriver::BeginBarcode(const char* type, float x, float y, const char* width, const char* height,
                                int32_t rotate)
{
    LogLine("Begin BARCODE");
    LogLine("\tTYPE=%s X=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d", Text(type), x, y, Text(width), Text(height), rotate);
    return NotSupportedBegin("PAGE", "BARCODE");
}

bool CMyPDFDriver::EndBarcode()
{
    return NotSupportedEnd("BARCODE", "End BARCODE", true);
}

bool CMyPDFDriver::BeginBrcdParam(int32_t checkDigit, int32_t dispChar, bool embedFont, bool transparent)
{
    LogLine("Begin BRCDPARAM");
    LogLine("\tCHECKDIGIT=%d DISPCHAR=%d EMBEDFONT=%s TRANSPARENT=%s", checkDigit, dispChar, Flag(embedFont),
            Flag(transparent));
    return NotSupportedBegin("BARCODE", "BRCDPARAM");
}

bool CMyPDFDriver::EndBrcdParam()
{
    return NotSupportedEnd("BRCDPARAM", "End BRCDPARAM", false);
}
