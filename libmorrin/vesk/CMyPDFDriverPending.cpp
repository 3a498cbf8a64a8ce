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

bool CMyPDFDriver::BeginNames()
{
    LogLine("Begin NAMES");
    return NotSupportedBegin("VESK", "NAMES");
}

bool CMyPDFDriver::EndNames()
{
    return NotSupportedEnd("NAMES", "End NAMES", false);
}

bool CMyPDFDriver::BeginNameTree(const char* type)
{
    LogLine("Begin NAMETREE");
    LogLine("\tTYPE=%s", Text(type));
    return NotSupportedBegin("NAMES", "NAMETREE");
}

bool CMyPDFDriver::EndNameTree()
{
    return NotSupportedEnd("NAMETREE", "End NAMETREE", false);
}

bool CMyPDFDriver::BeginJSTreeItem(const char* name, const char* src)
{
    LogLine("Begin JSTREEITEM");
    LogLine("\tNAME=%s SRC=%s", Text(name), Text(src));
    return NotSupportedBegin("NAMETREE", "JSTREEITEM");
}

bool CMyPDFDriver::EndJSTreeItem()
{
    return NotSupportedEnd("JSTREEITEM", "End JSTREEITEM", true);
}

bool CMyPDFDriver::BeginAA()
{
    LogLine("Begin AA");
    return NotSupportedBegin("PAGE", "AA");
}

bool CMyPDFDriver::EndAA()
{
    return NotSupportedEnd("AA", "End AA", false);
}

bool CMyPDFDriver::BeginAAAction(const char* type, const char* subtype, const char* src)
{
    LogLine("Begin AAAction");
    LogLine("\tTYPE=%s SUBTYPE=%s SRC=%s", Text(type), Text(subtype), Text(src));
    return NotSupportedBegin("AA", "AAACTION");
}

bool CMyPDFDriver::EndAAAction()
{
    return NotSupportedEnd("AAACTION", "End AAAction", true);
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
