// CPDFType0Font: recogniser, creation, loading, copying and measuring.
#include "CPDFType0Font.h"

#include <cstring>
#include <vector>

#include "CPDFCIDFont.h"
#include "CPDFFontFile.h"
#include "FontTyping.h"
#include "fontfile/CMapFile.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace fonttyping;

namespace {

// Recognises, builds, loads and measures a composite font, whose glyph data sits in the CID fonts
// of its DescendantFonts array. Loading turns the parsed elements into typed CID fonts, and later
// calls rely on that: GetDescendantFont gives null for an element that is not typed, and the
// subset test, the descriptor and the measuring all go through it. A string is measured in two
// steps, codes to CIDs with ToCID and then CIDs to widths in the descendant.
constexpr const char* kClassName = "CPDFType0Font";
// Sizes the CID buffer for the worst case of one-byte codes: 3 bytes of text can become 3 CIDs,
// which take 6 bytes.
constexpr int kBytesPerCID = 2;

bool AcceptsCMap(CPDFDoc* doc, const CPDFStream& stream)
{
    return CPDFCMap::IsCMap(stream, doc);
}

std::unique_ptr<CPDFObject> LoadedCIDFont(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, CPDFObject::kDictionary);
    return dict ? CPDFCIDFont::LoadCIDFont(doc, *dict) : nullptr;
}

} // namespace

CPDFType0Font::CPDFType0Font() : CPDFFont(kType0, "Type0") {}

CPDFType0Font::~CPDFType0Font() = default;

bool CPDFType0Font::IsType0(const CPDFDict& dict, CPDFDoc* doc)
{
    const CPDFObject* encoding = Get(dict, doc, "Encoding");
    return IsFont(dict, doc) && HasSubtype(dict, doc, "Type0") && GetOf<CPDFArray>(dict, doc, "DescendantFonts", kArray) &&
           encoding && encoding->IsA(kName | kStream);
}

bool CPDFType0Font::Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFArray> descendants,
                           const char* encoding)
{
    return CPDFFont::Create(doc, baseFont) && Set_Subtype("Type0") && Set_DescendantFonts(std::move(descendants)) &&
           Set_Encoding(encoding);
}

bool CPDFType0Font::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Tested before anything is typed, so a dictionary without descendants fails by exception
        // inside the callback of CPDFTyping::Load.
        if (!HasKey("DescendantFonts"))
            CPDFTyping::ThrowEmpty();
        CPDFTyping::TypeElements(*this, doc, "DescendantFonts", kDictionary, LoadedCIDFont);
        // Only a stream is typed as a CMap here; an Encoding that is a name is resolved by GetCMap
        // when a conversion needs it.
        CPDFTyping::TypeKey(*this, doc, "Encoding", kStream, CPDFTyping::Loaded<CPDFCMap, CPDFStream>(AcceptsCMap));
    });
}

std::unique_ptr<CPDFObject> CPDFType0Font::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFCIDFont* CPDFType0Font::GetDescendantFont() const
{
    CPDFArray* array = Get_DescendantFonts();
    // Only element 0 serves measuring and the descriptor, although CreateWidths walks the whole
    // array.
    if (!array || array->GetCount() < 1)
        return nullptr;
    return TypedCast<CPDFCIDFont>(array->GetObj(GetOwner(), 0));
}

bool CPDFType0Font::CreateWidths()
{
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "CreateWidths", false, [&] {
        CPDFArray* array = Get_DescendantFonts();
        if (!array)
            ThrowGetter(kClassName, "CreateWidths", "Get_DescendantFonts");
        for (int index = 0; index < array->GetCount(); ++index) {
            CPDFObjRef reference;
            auto* font = TypedCast<CPDFCIDFont>(array->GetObj(doc, index, &reference));
            if (!font)
                CPDFTyping::ThrowEmpty();
            // A descendant held by reference is announced to the document host before its widths
            // change; a direct one has no valid reference and skips the call.
            if (reference.IsValid() && !HostOf(doc)->UpdateObj(reference))
                CPDFTyping::ThrowEmpty();
            // The first failure ends the loop, and nothing here undoes the descendants already
            // rebuilt.
            if (!font->CreateWidths())
                throw CPDFException(kClassName, "CreateWidths", 5, "CPDFCIDFont::UpdateCharWidth()");
        }
        return true;
    });
}

bool CPDFType0Font::IsSubset() const
{
    CPDFCIDFont* descendant = GetDescendantFont();
    if (!descendant)
        return false;
    CPDFName* name = descendant->Get_BaseFont();
    return CPDFCIDFont::IsSubsetName(name ? name->GetText() : "");
}

CPDFFontDesc* CPDFType0Font::GetFontDescriptor(CPDFObjRef* reference) const
{
    CPDFCIDFont* descendant = GetDescendantFont();
    return descendant ? descendant->GetFontDescriptor(reference) : nullptr;
}

int CPDFType0Font::GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing)
{
    if (!widths || !text || length <= 0)
        return 0;
    std::vector<char> cids(static_cast<size_t>(length) * kBytesPerCID);
    // The result is a number of bytes, not of codes, which is the length CIDGetStringWidth takes.
    // With an Identity-H encoding the text is copied as it is, so 4 bytes of text give 4 here and
    // stand for two CIDs.
    int count = ToCID(text, cids.data(), length, static_cast<int>(cids.size()));
    if (count < 0)
        return -1;
    return CIDGetStringWidth(widths, cids.data(), count, wordSpacing, charSpacing);
}

int CPDFType0Font::CIDGetStringWidth(float* widths, const char* cids, int length, float wordSpacing,
                                     float charSpacing)
{
    // Errors are handled by hand here instead of through Report. A font without an owner has
    // nowhere to record them and still returns -1.
    CPDFDoc* doc = GetOwner();
    if (doc)
        HostOf(doc)->ClearErrorCode();
    CPDFCIDFont* descendant = GetDescendantFont();
    if (!descendant) {
        if (doc)
            HostOf(doc)->RecordError(CPDFException(kClassName, "CIDGetStringWidth", 5, "CPDFType0Font::GetDescendantFont()"));
        return -1;
    }
    return descendant->GetStringWidth(widths, cids, length, wordSpacing, charSpacing);
}

CPDFArray* CPDFType0Font::Get_DescendantFonts() const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "DescendantFonts", kArray);
}

bool CPDFType0Font::Set_DescendantFonts(std::unique_ptr<CPDFArray> array)
{
    return Set(*this, GetOwner(), "DescendantFonts", std::move(array));
}
