// Piece information and application data: recogniser, loading, copying, accessors.
#include "CPDFPieceInfo.h"

#include "document/CPDFDate.h"

// Types piece information and the application data inside it when a parsed dictionary is loaded.
// CPDFPieceInfoDict goes through its entries and hands each dictionary that IsAppData recognises
// to CPDFAppData, whose own Load then turns LastModified into a date. Both rely on CPDFTyping for
// taking over the entries and for copying.
CPDFPieceInfoDict::CPDFPieceInfoDict() : CPDFDataStruct(kStructId) {}

CPDFPieceInfoDict::~CPDFPieceInfoDict() = default;

bool CPDFPieceInfoDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        std::vector<CPDFName> names;
        // The names are copied first because typing an entry replaces its value in the dictionary
        // being walked.
        for (const auto& entry : GetEntries())
            names.push_back(entry.first);
        for (const CPDFName& name : names) {
            CPDFObjRef reference;
            // An entry whose reference leads to nothing fails the whole load; one that is missing
            // without a valid reference goes on to TypeKey.
            if (CPDFTyping::IsMissing(doc, GetObj(doc, name, &reference), reference) && reference.IsValid())
                CPDFTyping::ThrowEmpty();
            CPDFTyping::TypeKey(*this, doc, name, kDictionary, CPDFTyping::Loaded<CPDFAppData>(CPDFAppData::IsAppData));
        }
    });
}

std::unique_ptr<CPDFObject> CPDFPieceInfoDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFAppData::CPDFAppData() : CPDFDataStruct(kStructId) {}

CPDFAppData::~CPDFAppData() = default;

bool CPDFAppData::IsAppData(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* date = dict.GetObj(doc, "LastModified");
    // Tests the type as read, so data whose date has already been typed is not expected here.
    return date && date->GetType() == kString;
}

bool CPDFAppData::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "LastModified", kString, CPDFDate::FromString, true);
    });
}

std::unique_ptr<CPDFObject> CPDFAppData::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFAppData::Get_LastModified(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "LastModified", reference);
}

bool CPDFAppData::Set_LastModified(std::unique_ptr<CPDFObject> date, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "LastModified", std::move(date), indirect, reference);
}
