// CPDFFont: the common entries, measuring and the font factory.
#include "CPDFFont.h"

#include <cstring>
#include <vector>

#include "CPDFCIDFont.h"
#include "CPDFEncoding.h"
#include "CPDFFontDesc.h"
#include "CPDFTrueTypeFont.h"
#include "CPDFType0Font.h"
#include "CPDFType1Font.h"
#include "CPDFType3Font.h"
#include "FontTyping.h"
#include "content/CPDFMatrix.h"
#include "fontfile/CMapFile.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace fonttyping;

namespace {

// Picks the class for a parsed font dictionary and supplies what the font classes share: common
// entries, encoding name and width arithmetic. LoadFont goes through kFontClasses, pairing a
// recogniser with a loader, while the two creation functions try a simple font first and fall back
// to a composite one. GetTextWidth adds up what the virtual GetStringWidth writes, and
// WidthsFromArray does that measuring for fonts with a Widths array. Entry access goes through
// GetOwner(), so the document has to be bound before setters are used.
constexpr float kGlyphSpaceScale = 0.001f;
constexpr unsigned char kSpace = 0x20;
// "ABCDEF+": six capitals and a plus sign before the name.
constexpr size_t kSubsetTagLength = 6;
// Six letters, the plus sign and at least one character of the name itself.
constexpr size_t kMinSubsetNameLength = 8;
constexpr const char* kStandardEncoding = "StandardEncoding";

// Gives every font class a loader of one signature, so that the table below can hold them as plain
// function pointers.
template <class Font>
std::unique_ptr<CPDFFont> Loaded(CPDFDoc* doc, CPDFDict& parsed)
{
    auto font = std::make_unique<Font>();
    if (!font->Load(doc, parsed))
        return nullptr;
    return font;
}

struct FontClass
{
    // Only inspects the dictionary; taking it over is left to load.
    bool (*recognise)(const CPDFDict& dict, CPDFDoc* doc);
    std::unique_ptr<CPDFFont> (*load)(CPDFDoc* doc, CPDFDict& parsed);
};

// In the order in which the factory tries them.
const FontClass kFontClasses[] = {
    {CPDFType1Font::IsType1, Loaded<CPDFType1Font>},     {CPDFTrueTypeFont::IsTrueType, Loaded<CPDFTrueTypeFont>},
    {CPDFMMType1Font::IsMMType1, Loaded<CPDFMMType1Font>}, {CPDFType3Font::IsType3, Loaded<CPDFType3Font>},
    {CPDFType0Font::IsType0, Loaded<CPDFType0Font>},
};

} // namespace

bool IsSubsetFontName(const char* name, size_t length)
{
    // The length is tested before the seventh character is read. "ABCDEF+X" just passes, "ABCDEF+"
    // is too short.
    if (!name || length < kMinSubsetNameLength || name[kSubsetTagLength] != '+')
        return false;
    for (size_t i = 0; i < kSubsetTagLength; ++i) {
        if (name[i] < 'A' || name[i] > 'Z')
            return false;
    }
    return true;
}

bool HasSimpleFontKeys(const CPDFDict& dict, CPDFDoc* doc)
{
    // Each entry must be present with the right type; a Widths that is no array counts as missing.
    return GetNumber(dict, doc, "FirstChar") && GetNumber(dict, doc, "LastChar") &&
           GetOf<CPDFArray>(dict, doc, "Widths", CPDFObject::kArray) &&
           GetOf<CPDFDict>(dict, doc, "FontDescriptor", CPDFObject::kDictionary);
}

bool HasSubtype(const CPDFDict& dict, CPDFDoc* doc, const char* subtype)
{
    auto* name = GetOf<CPDFName>(dict, doc, "Subtype", CPDFObject::kName);
    return name && name->Is(subtype);
}

float AddSpacing(float width, unsigned char code, float wordSpacing, float charSpacing)
{
    // Code 32 gets both spacings, other codes only the character spacing: with a width of 250,
    // word spacing 10 and character spacing 2 the results are 262 and 252. Nothing is scaled, so
    // spacings must be in the unit of the widths.
    if (code == kSpace)
        width += wordSpacing;
    return width + charSpacing;
}

CPDFFont::CPDFFont(int32_t fontKind, const char* subtypeText)
    : CPDFResource(kFont, "Font"), fontKind_(fontKind), subtypeText_(subtypeText)
{
}

CPDFFont::~CPDFFont() = default;

// ---- the factory

std::unique_ptr<CPDFFont> CPDFFont::LoadFont(CPDFDoc* doc, CPDFDict& parsed)
{
    for (const FontClass& fontClass : kFontClasses) {
        // The first recogniser that accepts settles the class. If its load fails the result is
        // null, and later classes are not tried.
        if (fontClass.recognise(parsed, doc))
            return fontClass.load(doc, parsed);
    }
    return nullptr;
}

std::unique_ptr<CPDFFont> CPDFFont::CreateAFMFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName)
{
    // A null here is not final: the name may belong to CID-keyed metrics, which the second call
    // handles.
    if (std::unique_ptr<CPDFFont> font = CPDFType1Font::CreateFont(doc, fontName, encodingName))
        return font;
    return CPDFType0CIDFont::CreateFont(doc, fontName, encodingName);
}

std::unique_ptr<CPDFFont> CPDFFont::CreateTrueTypeFont(CPDFDoc* doc, const CPDFName& fontName,
                                                       const CPDFName& encodingName)
{
    // The composite font is tried only when no simple TrueType font could be made.
    if (std::unique_ptr<CPDFFont> font = CPDFTrueTypeFont::CreateFont(doc, fontName, encodingName))
        return font;
    return CPDFType2CIDFont::CreateFont(doc, fontName, encodingName);
}

bool CPDFFont::IsFont(const CPDFDict& dict, CPDFDoc* doc)
{
    auto* type = GetOf<CPDFName>(dict, doc, "Type", kName);
    // BaseFont is required along with Type, so a font dictionary without it is refused here.
    // LoadFont does not apply this test.
    return type && type->Is("Font") && GetOf<CPDFName>(dict, doc, "BaseFont", kName);
}

bool CPDFFont::Create(CPDFDoc* doc, const char* baseFont)
{
    // Comes first because both setters pass GetOwner() on.
    SetOwner(doc);
    return Set_Type() && Set_BaseFont(baseFont);
}

// ---- what every class answers

bool CPDFFont::IsEmbedded() const
{
    CPDFFontDesc* desc = GetFontDescriptor();
    // Only the presence of a font file key counts; the program itself is not read. A class without
    // a descriptor answers false.
    return desc && (desc->HasKey("FontFile") || desc->HasKey("FontFile2") || desc->HasKey("FontFile3"));
}

bool CPDFFont::IsSubset() const
{
    CPDFName* name = Get_BaseFont();
    return name && IsSubsetFontName(name->GetText(), static_cast<size_t>(name->GetLength()));
}

bool CPDFFont::GetFontMatrix(CPDFMatrix& matrix) const
{
    matrix.SetIdentity();
    // Maps 1000 glyph units to 1, so a width of 500 becomes 0.5.
    matrix.Concat(kGlyphSpaceScale, 0, 0, kGlyphSpaceScale, 0, 0);
    return true;
}

CPDFFontDesc* CPDFFont::GetFontDescriptor(CPDFObjRef*) const
{
    // The answer of a class that does not override this; IsEmbedded is then false.
    return nullptr;
}

float CPDFFont::SumWidths(const float* widths, int count) const
{
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += widths[i];
    return sum;
}

float CPDFFont::GetTextWidth(const char* text, int length, float wordSpacing, float charSpacing)
{
    if (!text || length <= 0)
        return 0;
    // One slot per byte is enough for single-byte codes, and two-byte CIDs need only half. The
    // returned count tells how many slots were filled.
    std::vector<float> widths(static_cast<size_t>(length));
    int count = GetStringWidth(widths.data(), text, length, wordSpacing, charSpacing);
    // A negative count is measured as zero width, not passed on.
    return count < 0 ? 0 : SumWidths(widths.data(), count);
}

int CPDFFont::GetStringWidth(float*, const char*, int, float, float)
{
    // With no widths written, GetTextWidth gives 0 for a class that does not override this.
    return 0;
}

void CPDFFont::GetEncodingName(TempString& name) const
{
    // The preset name stays when there is no Encoding, or when a dictionary lacks BaseEncoding or
    // a stream lacks CMapName.
    name.AssignCStr(kStandardEncoding);
    CPDFObject* encoding = Get_Encoding();
    if (auto* named = ObjectCast<CPDFName>(encoding, kName)) {
        name.Assign(named->GetText(), named->GetLength());
    } else if (auto* stream = ObjectCast<CPDFStream>(encoding, kStream)) {
        if (auto* cmapName = GetOf<CPDFName>(*stream, GetOwner(), "CMapName", kName))
            name.Assign(cmapName->GetText(), cmapName->GetLength());
    } else if (auto* dict = ObjectCast<CPDFDict>(encoding, kDictionary)) {
        if (auto* base = GetOf<CPDFName>(*dict, GetOwner(), "BaseEncoding", kName))
            name.Assign(base->GetText(), base->GetLength());
    }
}

namespace {

// Adapts IsEncoding to the argument order that CPDFTyping::Loaded is given, also used for the
// descriptor check below; the document is not needed.
bool AcceptsEncoding(CPDFDoc*, const CPDFDict& dict)
{
    return CPDFEncoding::IsEncoding(dict);
}

bool AcceptsDescriptor(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFFontDesc::IsFontDescriptor(dict, doc);
}

} // namespace

// Turns the raw entries of a parsed simple font into typed objects. With required set, a missing
// Widths throws; Encoding stays optional in either case.
void CPDFFont::TypeSimpleFontKeys(CPDFDoc* doc, bool required)
{
    TypeNumberKey(*this, doc, "FirstChar", required);
    TypeNumberKey(*this, doc, "LastChar", required);
    // Checked separately because the typing call for Widths is not passed the required flag.
    if (required && !HasKey("Widths"))
        CPDFTyping::ThrowEmpty();
    TypeNumberArrayKey(*this, doc, "Widths");
    CPDFTyping::TypeKey(*this, doc, "Encoding", kDictionary, CPDFTyping::Loaded<CPDFEncoding>(AcceptsEncoding));
    CPDFTyping::TypeKey(*this, doc, "FontDescriptor", kDictionary,
                        CPDFTyping::Loaded<CPDFFontDesc>(AcceptsDescriptor), required);
}

int CPDFFont::WidthsFromArray(const char* className, float* widths, const unsigned char* text, int length,
                              float missingWidth, float wordSpacing, float charSpacing) const
{
    CPDFArray* array = Get_Widths();
    // The three lookups are done once before the loop, and each failure names the getter
    // concerned, so no width is written when one of them is missing.
    if (!array)
        ThrowGetter(className, "GetStringWidth", "Get_Widths");
    CPDFNumber* first = Get_FirstChar();
    if (!first)
        ThrowGetter(className, "GetStringWidth", "Get_FirstChar");
    CPDFNumber* last = Get_LastChar();
    if (!last)
        ThrowGetter(className, "GetStringWidth", "Get_LastChar");
    // 64 bits keep text[i] - firstChar from overflowing when FirstChar is far below zero.
    int64_t firstChar = first->GetInt();
    int64_t lastChar = last->GetInt();
    for (int i = 0; i < length; ++i) {
        // Stays in force for codes outside FirstChar to LastChar. With FirstChar 32, LastChar 126
        // and three widths, code 33 reads element 1, while code 65 would be element 33 and keeps
        // this value.
        float width = missingWidth;
        if (text[i] >= firstChar && text[i] <= lastChar) {
            // A Widths array shorter than the range gives the missing width, never a read beyond it.
            int64_t index = text[i] - firstChar;
            if (index < array->GetCount()) {
                auto* number = ObjectCast<CPDFNumber>(array->GetObj(GetOwner(), static_cast<int>(index)), kNumberTypes);
                // An element that is not a number is an error, unlike one that is absent, which
                // takes the missing width.
                if (!number)
                    ThrowGetter(className, "GetStringWidth", "Get_Widths");
                // Integers and reals keep their value in different readings, so the type picks the
                // getter.
                width = number->IsA(kInteger) ? static_cast<float>(number->GetInt()) : number->GetReal();
            }
        }
        // Spacing is added to the missing width as well.
        widths[i] = AddSpacing(width, text[i], wordSpacing, charSpacing);
    }
    return length;
}

// ---- entries

bool CPDFFont::Set_Type()
{
    return Set(*this, GetOwner(), "Type", NewName("Font"));
}

bool CPDFFont::Set_Subtype(const char* subtype)
{
    return Set(*this, GetOwner(), "Subtype", NewName(subtype));
}

CPDFName* CPDFFont::Get_BaseFont(CPDFObjRef* reference) const
{
    return GetOf<CPDFName>(*this, GetOwner(), "BaseFont", kName, reference);
}

bool CPDFFont::Set_BaseFont(const char* name)
{
    return Set(*this, GetOwner(), "BaseFont", NewName(name));
}

// Returned untyped because Encoding may be a name, a dictionary or a stream; GetEncodingName shows
// how to tell them apart.
CPDFObject* CPDFFont::Get_Encoding(CPDFObjRef* reference) const
{
    return Get(*this, GetOwner(), "Encoding", reference);
}

bool CPDFFont::Set_Encoding(const char* name)
{
    return Set(*this, GetOwner(), "Encoding", NewName(name));
}

bool CPDFFont::Set_EncodingRef(std::unique_ptr<CPDFObject> encoding, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "Encoding", std::move(encoding), indirect, reference);
}

bool CPDFFont::Set_EncodingRef(const CPDFObjRef& reference)
{
    // An invalid reference is refused before the entry is touched.
    return reference.IsValid() && SetRef("Encoding", reference);
}

CPDFStream* CPDFFont::Get_ToUnicode() const
{
    return GetOf<CPDFStream>(*this, GetOwner(), "ToUnicode", kStream);
}

CPDFNumber* CPDFFont::Get_FirstChar(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "FirstChar", reference);
}

bool CPDFFont::Set_FirstChar(int32_t value, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "FirstChar", NewInt(value), indirect, reference);
}

CPDFNumber* CPDFFont::Get_LastChar(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "LastChar", reference);
}

bool CPDFFont::Set_LastChar(int32_t value, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "LastChar", NewInt(value), indirect, reference);
}

CPDFArray* CPDFFont::Get_Widths(CPDFObjRef* reference) const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "Widths", kArray, reference);
}

bool CPDFFont::Set_Widths(std::unique_ptr<CPDFArray> widths, CPDFObjRef* reference)
{
    // Widths is always stored as an indirect object; fresh receives its reference when the caller
    // does not ask for it.
    CPDFObjRef fresh;
    return Set(*this, GetOwner(), "Widths", std::move(widths), true, reference ? reference : &fresh);
}

CPDFFontDesc* CPDFFont::Get_FontDescriptor(CPDFObjRef* reference) const
{
    // Looks for an object already typed as CPDFFontDesc, as TypeSimpleFontKeys and
    // Set_FontDescriptor leave it.
    return GetTyped<CPDFFontDesc>(*this, GetOwner(), "FontDescriptor", reference);
}

bool CPDFFont::Set_FontDescriptor(std::unique_ptr<CPDFFontDesc> desc, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "FontDescriptor", std::move(desc), indirect, reference);
}

bool CPDFFont::Set_ToUnicode(std::unique_ptr<CPDFStream> stream)
{
    CPDFObjRef reference;
    // Stored indirectly because PDF requires every stream to be an indirect object.
    return Set(*this, GetOwner(), "ToUnicode", std::move(stream), true, &reference);
}
