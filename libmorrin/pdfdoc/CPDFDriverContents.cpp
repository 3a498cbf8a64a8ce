// The driver base's content additions: a content list written, encoded and added to a page.
// CPDFGraphObjs::UpdateContents (content) and CPDFPage::AddContents
// (document) are the two halves of drawing on a page.
#include "pdfdoc/CPDFDriver.h"

#include "content/CPDFGraphObj.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFStream.h"

void CPDFDriver::Fail(const char* method, const char* message, const ErrorRecord& cause)
{
    SetError(log_, "%s", message);
    Log::WriteException(log_, cause);
    throw CPDFException("CPDFDriver", method, kInternalError, message);
}

bool CPDFDriver::AddContents(CPDFDoc* doc, CPDFPage* page, const CPDFGraphObjs& graphObjs, bool atEnd)
{
    CPDFStream stream;
    CPDFException error;
    if (!graphObjs.UpdateContents(&error, stream))
        Fail("AddContents", "cannot update PDF Contents", error);
    return EncodeAndAddContents(stream, doc, page, atEnd);
}

bool CPDFDriver::EncodeAndAddContents(CPDFStream& stream, CPDFDoc* doc, CPDFPage* page, bool atEnd)
{
    CPDFException error;
    if (!stream.EncodeFlate(false, &error))
        Fail("EncodeAndAddContents", "cannot encode PDF Contents", error);
    if (!page || !page->AddContents(&stream, atEnd))
        Fail("EncodeAndAddContents", "cannot add PDF Contents", doc ? doc->GetError() : CPDFException());
    return true;
}
