// CPDFCIDFont, CPDFType0CIDFont and CPDFType2CIDFont: recognisers, loading,
// copying and the widths of CIDs.
#include "CPDFCIDFont.h"

#include <algorithm>
#include <cstring>

#include "CPDFCIDSysInfo.h"
#include "CPDFFontDesc.h"
#include "FontTyping.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

// Recognises the two kinds of CID font dictionary, loads them into typed objects and computes the
// widths of strings of two-byte CIDs. LoadCIDFont picks the class by subtype, and Load then types
// the nested dictionaries and the width numbers in place. GetStringWidth relies on that typing: it
// has CPDFCIDCharWidth turn DW and W into sorted ranges and looks up each CID there.
constexpr const char* kClassName = "CPDFCIDFont";
// The proportional and the half-width space of Adobe-Japan1.
constexpr uint16_t kSpaceCID = 1;
constexpr uint16_t kHalfwidthSpaceCID = 231;
// GetStringWidth steps by this and also joins exactly two bytes into a CID, so the two must change
// together.
constexpr int kBytesPerCID = 2;

// Swaps the arguments of the recogniser into the order that CPDFTyping::Loaded is given in Load.
bool AcceptsSysInfo(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFCIDSysInfo::IsCIDSysInfo(dict, doc);
}

bool AcceptsDescriptor(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFFontDesc::IsFontDescriptor(dict, doc);
}

// W or W2: numbers retyped, and the numbers of each inner array.
void TypeWidthArray(CPDFDict& font, CPDFDoc* doc, const char* key)
{
    auto* array = GetOf<CPDFArray>(font, doc, key, CPDFObject::kArray);
    if (!array)
        return;
    TypeNumberElements(*array, doc, CPDFTyping::kSkipUnresolved);
    // The outer pass types only the array's own elements; the width lists nested in it need this
    // second pass.
    for (int index = 0; index < array->GetCount(); ++index) {
        if (auto* inner = ObjectCast<CPDFArray>(array->GetObj(doc, index), CPDFObject::kArray))
            TypeNumberElements(*inner, doc);
    }
}

// The cast is unchecked: object must be non-null and already known to be a number.
int32_t IntOf(const CPDFObject* object)
{
    return static_cast<const CPDFNumber*>(object)->GetInt();
}

} // namespace

// ---- CPDFCIDCharWidth

bool CPDFCIDCharWidth::Parse(CPDFDoc* doc, const CPDFNumber* dw, const CPDFArray* w)
{
    defaultWidth_ = dw ? dw->GetInt() : kDefaultWidth;
    ranges_.clear();
    if (!w)
        return true;
    int count = w->GetCount();
    // Each turn takes one group of two or three elements. For [1 [500 600] 10 20 700], i goes 0,
    // 2, 5 and gives the ranges 1-2 with their own widths and 10-20 with 700 throughout.
    for (int i = 0; i < count;) {
        auto* first = ObjectCast<CPDFNumber>(w->GetObj(doc, i), kNumberTypes);
        CPDFObject* second = i + 1 < count ? w->GetObj(doc, i + 1) : nullptr;
        if (!first || !second)
            return false;
        // Only kInteger selects the "first last width" form, so a number still of type kNumber
        // here makes Parse fail. The typing done in Load has to come first.
        if (second->GetType() == CPDFObject::kInteger) {
            auto* width = ObjectCast<CPDFNumber>(i + 2 < count ? w->GetObj(doc, i + 2) : nullptr, kNumberTypes);
            if (!width)
                return false;
            ranges_.push_back({first->GetInt(), IntOf(second), {}, width->GetInt()});
            i += 3;
        } else if (auto* list = ObjectCast<CPDFArray>(second, CPDFObject::kArray)) {
            CPDFWidthRange range{first->GetInt(), 0, {}, 0};
            for (int k = 0; k < list->GetCount(); ++k) {
                auto* width = ObjectCast<CPDFNumber>(list->GetObj(doc, k), kNumberTypes);
                if (!width)
                    return false;
                range.widths.push_back(width->GetInt());
            }
            // The sum is taken in 64 bits so that a large first CID cannot overflow it. An empty
            // list gives a last one below first, so the range matches no CID and its empty widths
            // are not taken for a single shared width.
            range.last = static_cast<int32_t>(static_cast<int64_t>(range.first) + list->GetCount() - 1);
            ranges_.push_back(std::move(range));
            i += 2;
        } else {
            return false;
        }
    }
    // GetWidth stops at the first range that starts beyond the CID, which needs this order. Being
    // stable, the sort lets the earlier of two groups with the same first CID win.
    std::stable_sort(ranges_.begin(), ranges_.end(),
                     [](const CPDFWidthRange& a, const CPDFWidthRange& b) { return a.first < b.first; });
    return true;
}

// With the ranges 1-2 and 10-20, CID 2 reads the second listed width, CID 15 the shared one, and
// CID 5 stops at the range starting at 10 and gets the default.
int32_t CPDFCIDCharWidth::GetWidth(uint16_t cid) const
{
    for (const CPDFWidthRange& range : ranges_) {
        if (cid < range.first)
            break;
        if (cid > range.last)
            continue;
        if (range.widths.empty())
            return range.width;
        return range.widths[static_cast<size_t>(cid - range.first)];
    }
    return defaultWidth_;
}

// ---- CPDFCIDFont

CPDFCIDFont::CPDFCIDFont(int32_t cidKind, const char* cidSubtype)
    : CPDFFont(kCIDFont, "CID"), cidKind_(cidKind), cidSubtype_(cidSubtype)
{
}

CPDFCIDFont::~CPDFCIDFont() = default;

bool CPDFCIDFont::IsCIDFont(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsFont(dict, doc) && GetOf<CPDFDict>(dict, doc, "CIDSystemInfo", kDictionary) &&
           GetOf<CPDFDict>(dict, doc, "FontDescriptor", kDictionary);
}

// Null when the dictionary matches neither subtype or when loading fails; a partly loaded font is
// dropped.
std::unique_ptr<CPDFCIDFont> CPDFCIDFont::LoadCIDFont(CPDFDoc* doc, CPDFDict& parsed)
{
    std::unique_ptr<CPDFCIDFont> font;
    if (CPDFType0CIDFont::IsType0CIDFont(parsed, doc))
        font = std::make_unique<CPDFType0CIDFont>();
    else if (CPDFType2CIDFont::IsType2CIDFont(parsed, doc))
        font = std::make_unique<CPDFType2CIDFont>();
    if (!font || !font->Load(doc, parsed))
        return nullptr;
    return font;
}

bool CPDFCIDFont::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "CIDSystemInfo", kDictionary, CPDFTyping::Loaded<CPDFCIDSysInfo>(AcceptsSysInfo),
                            true);
        CPDFTyping::TypeKey(*this, doc, "FontDescriptor", kDictionary,
                            CPDFTyping::Loaded<CPDFFontDesc>(AcceptsDescriptor), true);
        TypeNumberKey(*this, doc, "DW");
        // W and W2 may nest arrays, so they take the two-level typing, while DW2 is typed as a
        // flat array.
        TypeWidthArray(*this, doc, "W");
        TypeNumberArrayKey(*this, doc, "DW2");
        TypeWidthArray(*this, doc, "W2");
    });
}

CPDFFontDesc* CPDFCIDFont::GetFontDescriptor(CPDFObjRef* reference) const
{
    return Get_FontDescriptor(reference);
}

// Returns how many widths were written, one per byte pair, so widths needs room for length / 2
// values: a length of 5 writes 2.
int CPDFCIDFont::GetStringWidth(float* widths, const char* cids, int length, float wordSpacing, float charSpacing)
{
    if (!widths || !cids || length <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "GetStringWidth", -1, [&] {
        // Built anew on each call, so changes to DW or W since the last call count.
        CPDFCIDCharWidth table;
        table.Parse(GetOwner(), Get_DW(), Get_W());
        // Read as unsigned so that bytes from 0x80 up are not sign-extended when joined.
        auto* bytes = reinterpret_cast<const unsigned char*>(cids);
        int written = 0;
        // A last single byte of an odd length is no CID.
        for (int i = 0; i + 1 < length; i += kBytesPerCID) {
            // The high byte comes first: 0x01 0x02 is CID 258.
            auto cid = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
            float width = static_cast<float>(table.GetWidth(cid));
            if (cid == kSpaceCID || cid == kHalfwidthSpaceCID)
                width += wordSpacing;
            widths[written++] = width + charSpacing;
        }
        return written;
    });
}

bool CPDFCIDFont::IsSubsetName(const char* name)
{
    return name && IsSubsetFontName(name, std::strlen(name));
}

CPDFCIDSysInfo* CPDFCIDFont::Get_CIDSystemInfo(CPDFObjRef* reference) const
{
    return GetTyped<CPDFCIDSysInfo>(*this, GetOwner(), "CIDSystemInfo", reference);
}

CPDFNumber* CPDFCIDFont::Get_DW(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "DW", reference);
}

CPDFArray* CPDFCIDFont::Get_W(CPDFObjRef* reference) const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "W", kArray, reference);
}

CPDFArray* CPDFCIDFont::Get_DW2() const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "DW2", kArray);
}

CPDFArray* CPDFCIDFont::Get_W2() const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "W2", kArray);
}

// ---- the two descendants

CPDFType0CIDFont::CPDFType0CIDFont() : CPDFCIDFont(1, "Type0") {}

CPDFType0CIDFont::~CPDFType0CIDFont() = default;

bool CPDFType0CIDFont::IsType0CIDFont(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsCIDFont(dict, doc) && HasSubtype(dict, doc, "CIDFontType0");
}

// Overridden in each concrete class so that CPDFTyping::Duplicate is handed the concrete type
// rather than CPDFCIDFont.
std::unique_ptr<CPDFObject> CPDFType0CIDFont::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFType2CIDFont::CPDFType2CIDFont() : CPDFCIDFont(2, "Type2") {}

CPDFType2CIDFont::~CPDFType2CIDFont() = default;

bool CPDFType2CIDFont::IsType2CIDFont(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsCIDFont(dict, doc) && HasSubtype(dict, doc, "CIDFontType2");
}

std::unique_ptr<CPDFObject> CPDFType2CIDFont::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}
