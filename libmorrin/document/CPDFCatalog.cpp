// The document catalog: creation, loading and accessors (those of the
// AcroForm entry are in interactive/CPDFCatalogAcroForm.cpp).
#include "CPDFCatalog.h"

#include "document/CPDFPages.h"
#include "object/CPDFName.h"

CPDFCatalog::CPDFCatalog() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CPDFCatalog::~CPDFCatalog() = default;

bool CPDFCatalog::IsCatalog(CPDFDoc* doc, const CPDFDict& dict)
{
    auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
    if (!type || !type->Is("Catalog"))
        return false;
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "Pages"), kDictionary) != nullptr;
}

bool CPDFCatalog::Create(CPDFDoc* doc)
{
    return CPDFTyping::Guard([&] {
        SetOwner(doc);
        if (!Set_Type())
            CPDFTyping::ThrowFailed("CPDFCatalog", "Create");
        auto pages = std::make_unique<CPDFPages>();
        if (!pages->Create(doc, CPDFObjRef()) || !Set_Pages(std::move(pages), true))
            CPDFTyping::ThrowEmpty();
        return true;
    });
}

bool CPDFCatalog::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Pages", kDictionary, CPDFTyping::Loaded<CPDFPages>(CPDFPages::IsPages), true);
        CPDFTyping::TypeKey(*this, doc, "AcroForm", kDictionary, TypeAcroForm);
    });
}

CPDFPages* CPDFCatalog::Get_Pages(CPDFObjRef* reference) const
{
    return TypedCast<CPDFPages>(GetObj(GetOwner(), "Pages", reference));
}

bool CPDFCatalog::Set_Pages(std::unique_ptr<CPDFPages> pages, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Pages", std::move(pages), indirect, reference);
}

CPDFObject* CPDFCatalog::Get_Dests() const
{
    return GetObj(GetOwner(), "Dests");
}

CPDFObject* CPDFCatalog::Get_Threads() const
{
    return GetObj(GetOwner(), "Threads");
}

CPDFObject* CPDFCatalog::Get_OpenAction(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "OpenAction", reference);
}

bool CPDFCatalog::Set_Type()
{
    return SetObj(GetOwner(), "Type", CPDFName::CreateFromText("Catalog"));
}
