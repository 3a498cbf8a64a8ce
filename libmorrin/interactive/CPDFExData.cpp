// External data dictionaries of markup annotations and the 3D markup data.
#include "CPDFExData.h"

#include "content/GraphicsTyping.h"
#include "interactive/CPDF3DStream.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFName.h"

// Recognises, types and copies external data dictionaries. CreateExData checks the Type, then
// leaves the subtype's test and loading to CPDFMarkup3DExData, whose typed entries the accessors
// at the end reach. The subtype name is kept as a bare pointer, so it must outlive the object, as
// a string literal does.
CPDFExData::CPDFExData(uint32_t kind, const char* subtypeName)
    : CPDFDocStruct(kStructId), kind_(kind), subtypeName_(subtypeName)
{
}

CPDFExData::~CPDFExData() = default;

std::unique_ptr<CPDFObject> CPDFExData::CreateExData(CPDFDoc* doc, CPDFDict& parsed)
{
    if (!IsExData(doc, parsed))
        return nullptr;
    return CPDFTyping::Loaded<CPDFMarkup3DExData>(CPDFMarkup3DExData::IsMarkup3DExData)(doc, parsed);
}

bool CPDFExData::IsExData(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    // A Type that is present but not a name is refused; only a missing one is let through.
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("ExData");
}

// ---- 3D markup data

CPDFMarkup3DExData::CPDFMarkup3DExData() : CPDFExData(1, "Markup3D") {}

CPDFMarkup3DExData::~CPDFMarkup3DExData() = default;

bool CPDFMarkup3DExData::IsMarkup3DExData(CPDFDoc* doc, const CPDFDict& dict)
{
    // 3DA may be a raw string, an already typed text or a dictionary, but 3DV must be a
    // dictionary.
    return IsExData(doc, dict) && graphicstyping::IsName(dict, doc, "Subtype", "Markup3D") &&
           graphicstyping::Has(dict, doc, "3DA", kString | kText | kDictionary) &&
           graphicstyping::Has(dict, doc, "3DV", kDictionary);
}

bool CPDFMarkup3DExData::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Only a string is converted here, so a 3DA dictionary stays as read.
        CPDFTyping::TypeKey(*this, doc, "3DA", kString, CPDFTyping::TextFromString, true);
        CPDFTyping::TypeKey(*this, doc, "3DV", kDictionary, CPDFTyping::Loaded<CPDF3DView>(CPDF3DView::Is3DView),
                            true);
    });
}

std::unique_ptr<CPDFObject> CPDFMarkup3DExData::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMarkup3DExData, CPDFObject, 3DA)
VESK_DEFINE_KEY_ACCESSORS(CPDFMarkup3DExData, CPDF3DView, 3DV)
