// CPDFTrueTypeFont: recogniser, loading, copying and measuring.
#include "CPDFTrueTypeFont.h"

#include "CPDFFontDesc.h"
#include "FontTyping.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

constexpr const char* kClassName = "CPDFTrueTypeFont";

} // namespace

CPDFTrueTypeFont::CPDFTrueTypeFont() : CPDFFont(kTrueType, "TrueType") {}

CPDFTrueTypeFont::~CPDFTrueTypeFont() = default;

bool CPDFTrueTypeFont::IsTrueType(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsFont(dict, doc) && HasSubtype(dict, doc, "TrueType") && HasSimpleFontKeys(dict, doc);
}

bool CPDFTrueTypeFont::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeSimpleFontKeys(doc, true); });
}

std::unique_ptr<CPDFObject> CPDFTrueTypeFont::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFFontDesc* CPDFTrueTypeFont::GetFontDescriptor(CPDFObjRef* reference) const
{
    return Get_FontDescriptor(reference);
}

int CPDFTrueTypeFont::GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing)
{
    if (!widths || !text || length <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "GetStringWidth", -1, [&] {
        if (!Get_BaseFont())
            ThrowGetter(kClassName, "GetStringWidth", "Get_BaseFont");
        if (!Get_Widths())
            ThrowGetter(kClassName, "GetStringWidth", "Get_Widths");
        CPDFFontDesc* desc = Get_FontDescriptor();
        if (!desc)
            ThrowGetter(kClassName, "GetStringWidth", "Get_FontDescriptor");
        CPDFNumber* missing = desc->Get_MissingWidth();
        return WidthsFromArray(kClassName, widths, reinterpret_cast<const unsigned char*>(text), length,
                               missing ? missing->GetReal() : 0, wordSpacing, charSpacing);
    });
}
