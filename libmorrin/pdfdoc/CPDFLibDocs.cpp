// The library context as the factory of documents.
#include "CPDFLib.h"

#include "base/Exception.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

// Copies the document's error record to errorOut (when given); the document is freed.
std::unique_ptr<CPDFDoc> Refused(std::unique_ptr<CPDFDoc> doc, Exception* errorOut)
{
    if (errorOut)
        errorOut->Assign(doc->GetError());
    return nullptr;
}

} // namespace

std::unique_ptr<CPDFDoc> CPDFLib::CreateDoc(int major, int minor, Exception* errorOut)
{
    if (major == -1)
        major = 1;
    if (minor == -1)
        minor = 7;
    auto doc = std::make_unique<CPDFDoc>();
    if (!doc->Create(this, major, minor))
        return Refused(std::move(doc), errorOut);
    return doc;
}

std::unique_ptr<CPDFDoc> CPDFLib::OpenDoc(const char* path, Exception* errorOut)
{
    auto doc = std::make_unique<CPDFDoc>();
    if (!doc->Open("", this, path))
        return Refused(std::move(doc), errorOut);
    return doc;
}

void CPDFLib::CloseDoc(std::unique_ptr<CPDFDoc> doc)
{
    if (doc)
        doc->Close();
}
