// CMyPDFDriver: the elements whose work is not built yet. Each writes its
// call-log lines and checks its nesting like every element, then fails with
// "not supported yet: ELEMENT".
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

// Refuses name dictionary and page action elements while keeping their log and nesting behaviour.
// Each Begin logs its arguments and hands its parent and own name to one helper, each End hands
// its name and log line to another, and both helpers report the failure from inside RunBegin or
// RunEnd. Arguments are only logged, so a missing one is not refused separately here.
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
    // Cleared outside the RunEnd callback, so the collected text is dropped whatever RunEnd
    // decides and cannot leak into a later element.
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
    // The nesting name is AAACTION, unlike the AAAction of the log lines; EndAAAction must pass
    // the same spelling.
    return NotSupportedBegin("AA", "AAACTION");
}

bool CMyPDFDriver::EndAAAction()
{
    return NotSupportedEnd("AAACTION", "End AAAction", true);
}
