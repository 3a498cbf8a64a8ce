// The metadata stream: recogniser, loading, copying and its write in encrypted documents.
#include "CPDFMetadataStream.h"

#include "file/CPDFEncrypt.h"
#include "file/CPDFFileHost.h"
#include "file/CPDFFileStruct.h"
#include "object/CPDFName.h"

namespace {

bool IsName(CPDFDoc* doc, const CPDFDict& dict, const char* key, const char* text)
{
    auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, key), CPDFObject::kName);
    return name && name->Is(text);
}

// The document's Encrypt says its metadata stays readable.
bool KeepsMetadataClear(CPDFDoc* doc)
{
    CPDFTrailer* trailer = doc ? FileHostOf(doc)->GetTrailer() : nullptr;
    CPDFEncrypt* encrypt = trailer ? trailer->Get_Encrypt() : nullptr;
    auto* flag = encrypt ? ObjectCast<CPDFBool>(encrypt->GetObj(doc, "EncryptMetadata"), CPDFObject::kBool) : nullptr;
    return flag && !flag->GetValue();
}

} // namespace

CPDFMetadataStream::CPDFMetadataStream() : CPDFDocStruct(kStructId) {}

CPDFMetadataStream::~CPDFMetadataStream() = default;

bool CPDFMetadataStream::IsMetadataStream(CPDFDoc* doc, const CPDFStream& stream)
{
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

void CPDFMetadataStream::Serialize(Store& out, const CPDFObjKey& key) const
{
    if (KeepsMetadataClear(GetOwner())) {
        CPDFStream::Serialize(out, CPDFObjKey());
        return;
    }
    CPDFStream::Serialize(out, key);
}
