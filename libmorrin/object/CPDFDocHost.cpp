// The document's failure record as objects reach it, and the hold of its object table.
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

TableHold::TableHold(CPDFDoc* doc) : host_(HostOf(doc))
{
    if (host_)
        host_->Hold();
}

TableHold::~TableHold()
{
    if (host_)
        host_->Unhold();
}
