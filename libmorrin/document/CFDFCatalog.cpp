// The root dictionary of an FDF document: recogniser, creation, loading and accessors.
#include "CFDFCatalog.h"

#include "document/CPDFSignature.h"

namespace {

bool IsSignatureDict(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFSignature::IsSignature(dict, doc);
}

// Keeps a value as it was read.
std::unique_ptr<CPDFObject> AsRead(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

} // namespace

CFDFCatalog::CFDFCatalog() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CFDFCatalog::~CFDFCatalog() = default;

bool CFDFCatalog::IsFDFCatalog(CPDFDoc* doc, const CPDFDict& dict)
{
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "FDF"), kDictionary) != nullptr;
}

bool CFDFCatalog::Create(CPDFDoc* doc)
{
    return CPDFTyping::Guard([&] {
        SetOwner(doc);
        if (!SetObj(doc, "FDF", std::make_unique<CPDFDict>()))
            CPDFTyping::ThrowFailed("CFDFCatalog", "Create");
        return true;
    });
}

bool CFDFCatalog::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "FDF", kDictionary, AsRead, true);
        CPDFTyping::TypeKey(*this, doc, "Sig", kDictionary, CPDFTyping::Loaded<CPDFSignature>(IsSignatureDict));
    });
}

CPDFDict* CFDFCatalog::Get_FDF(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFDict>(GetObj(GetOwner(), "FDF", reference), kDictionary);
}

CPDFSignature* CFDFCatalog::Get_Sig(CPDFObjRef* reference) const
{
    return TypedCast<CPDFSignature>(GetObj(GetOwner(), "Sig", reference));
}
