// The document's failure record as objects reach it.
#include "CPDFDocHost.h"

#include "base/Exception.h"

void RecordCaughtIn(CPDFDoc* doc, const char* className, const char* method)
{
    if (!doc)
        return;
    try {
        throw;
    } catch (const ErrorRecord& error) {
        HostOf(doc)->RecordError(error);
    } catch (...) {
        HostOf(doc)->RecordError(CPDFException(className, method, kInternalError, ""));
    }
}
