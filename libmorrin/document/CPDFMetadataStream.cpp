// The metadata stream: recogniser, loading and copying.
#include "CPDFMetadataStream.h"

#include "object/CPDFName.h"

namespace {

// Recognises a metadata stream by two name entries, and loads and copies it through the shared
// CPDFTyping helpers.
bool IsName(CPDFDoc* doc, const CPDFDict& dict, const char* key, const char* text)
{
    auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, key), CPDFObject::kName);
    return name && name->Is(text);
}

} // namespace

CPDFMetadataStream::CPDFMetadataStream() : CPDFDocStruct(kStructId) {}

CPDFMetadataStream::~CPDFMetadataStream() = default;

bool CPDFMetadataStream::IsMetadataStream(CPDFDoc* doc, const CPDFStream& stream)
{
    // Both names are required: IsName is false for a missing entry or one that is not a name, so a
    // stream without Type does not pass.
    return IsName(doc, stream, "Type", "Metadata") && IsName(doc, stream, "Subtype", "XML");
}

bool CPDFMetadataStream::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFMetadataStream::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::DuplicateStream(*this, target, source);
}
