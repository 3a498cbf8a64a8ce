// CPDFType1Font and CPDFMMType1Font: recognisers, creation from metrics,
// loading, copying, encodings and widths.
#include "CPDFType1Font.h"

#include <cstring>

#include "CPDFEncoding.h"
#include "CPDFFontDesc.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/AFMFile.h"
#include "fontfile/FontEncoding.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

// Recognises, creates, loads and measures Type1 fonts, and recognises and loads MMType1 ones.
// Widths come from AFM metrics by way of glyph names: FindEncoding picks the encodings and the
// metrics, MetricWidth turns a code into a name and the name into an advance, and FillWidths and
// GetStringWidth apply that to a range or a text. A Widths array in the font takes precedence when
// a string is measured. FindEncoding and FillWidths report failure by throwing, so they have to
// run inside Report.
constexpr const char* kClassName = "CPDFType1Font";
// A font named here passes IsType1 without the simple font keys, gets neither Widths nor
// FontDescriptor from CreateFont, and has its descriptor built on demand by GetFontDescriptor.
constexpr const char* kStandardFonts[] = {
    "Courier",   "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",   "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Times-Roman", "Times-Bold",
    "Times-Italic", "Times-BoldItalic", "Symbol", "ZapfDingbats",
};
constexpr const char* kAdobeStandardEncoding = "AdobeStandardEncoding";
// Metrics with this scheme can carry their own encoding, which FindEncoding uses when the font has
// no Encoding entry.
constexpr const char* kFontSpecific = "FontSpecific";
constexpr int32_t kFirstCode = 0;
constexpr int32_t kLastCode = 255;

AFMFile* MetricsOf(CPDFDoc* doc, const char* name)
{
    CPDFFontHost* lib = FontHostOf(doc);
    return lib ? lib->GetAFMFile(name) : nullptr;
}

FontEncoding* BaseEncodingOf(CPDFDoc* doc, const char* name)
{
    CPDFFontHost* lib = FontHostOf(doc);
    return lib ? lib->GetFontEncoding(name) : nullptr;
}

int32_t IntOr(const CPDFNumber* number, int32_t fallback)
{
    return number ? number->GetInt() : fallback;
}

} // namespace

// The differences are asked first. The base encoding is used when they have no name for the code,
// and also when the metrics do not know their name. If they call code 65 Aacute and the metrics
// lack that glyph, the base name A supplies the width. On false, width is left untouched; metrics
// must not be null.
bool MetricWidth(unsigned char code, const FontEncoding* base, const FontEncoding* differences, const AFMFile* metrics,
                 int* width)
{
    char name[FontEncoding::kGlyphNameBufferSize];
    const AFMFile::CharMetric* metric = nullptr;
    if (differences && differences->GetGlyphName(code, name))
        metric = metrics->GetCharMetric(name);
    if (!metric && base && base->GetGlyphName(code, name))
        metric = metrics->GetCharMetric(name);
    if (!metric)
        return false;
    *width = metric->horizontalAdvance;
    return true;
}

// ---- CPDFType1Font

CPDFType1Font::CPDFType1Font() : CPDFFont(kType1, "Type1") {}

CPDFType1Font::~CPDFType1Font() = default;

bool CPDFType1Font::IsStandardFont(const CPDFName& name)
{
    for (const char* standard : kStandardFonts) {
        if (name.Is(standard))
            return true;
    }
    return false;
}

bool CPDFType1Font::IsType1(const CPDFDict& dict, CPDFDoc* doc)
{
    if (!IsFont(dict, doc) || !HasSubtype(dict, doc, "Type1"))
        return false;
    auto* baseFont = GetOf<CPDFName>(dict, doc, "BaseFont", kName);
    return IsStandardFont(*baseFont) || HasSimpleFontKeys(dict, doc);
}

std::unique_ptr<CPDFFont> CPDFType1Font::CreateFont(CPDFDoc* doc, const CPDFName& fontName,
                                                    const CPDFName& encodingName)
{
    return Report(doc, kClassName, "CreateFont", std::unique_ptr<CPDFFont>(), [&]() -> std::unique_ptr<CPDFFont> {
        AFMFile* metrics = MetricsOf(doc, fontName.GetText());
        if (!metrics)
            ThrowMessage(kClassName, "CreateFont", 3, "AFM file not found: %s", fontName.GetText());
        if (metrics->isCIDFont)
            ThrowMessage(kClassName, "CreateFont", 3, "invalid AFM file: %s", fontName.GetText());
        auto font = std::make_unique<CPDFType1Font>();
        // A font that is not handed out takes the objects it registered with it.
        struct Unregister
        {
            CPDFType1Font* font;
            CPDFDoc* doc;
            // Runs on every way out of the lambda, a thrown exception included. The guard is
            // declared after font and so is destroyed before it, while the raw pointer is still
            // good.
            ~Unregister()
            {
                if (!font)
                    return;
                font->RemoveObj(doc, "Widths");
                font->RemoveObj(doc, "FontDescriptor");
            }
        } unregister{font.get(), doc};
        // A standard font needs only its name and subtype. The call is qualified because the
        // Create of this class hides the base one and asks for widths and a descriptor.
        if (IsStandardFont(fontName)) {
            if (!font->CPDFFont::Create(doc, fontName.GetText()) || !font->Set_Subtype("Type1"))
                return nullptr;
        } else {
            // BaseFont takes the name written in the metrics, not the requested one, and
            // FindEncoding later looks the metrics up by this BaseFont.
            CPDFName baseFont(metrics->fontName.GetText());
            std::unique_ptr<CPDFFontDesc> desc = CPDFFontDesc::CreateFromAFM(doc, baseFont, metrics);
            // The Widths array starts empty over codes 0 to 255 and is filled by CreateWidths
            // below.
            if (!desc || !font->Create(doc, baseFont.GetText(), kFirstCode, kLastCode, std::make_unique<CPDFArray>(),
                                       std::move(desc)))
                return nullptr;
        }
        // Has to precede CreateWidths, since the encoding decides which glyph, and so which width,
        // belongs to a code.
        if (encodingName.GetLength() > 0 && !font->Set_Encoding(encodingName.GetText()))
            return nullptr;
        if (!IsStandardFont(fontName) && !font->CreateWidths())
            return nullptr;
        // Disarms the guard: from here the font is handed out and keeps its registered objects.
        unregister.font = nullptr;
        return font;
    });
}

bool CPDFType1Font::Create(CPDFDoc* doc, const char* baseFont, int32_t firstChar, int32_t lastChar,
                           std::unique_ptr<CPDFArray> widths, std::unique_ptr<CPDFFontDesc> desc)
{
    CPDFObjRef descRef;
    // The chain stops at the first setter that fails, and keys written before it stay in the
    // dictionary.
    return CPDFFont::Create(doc, baseFont) && Set_Subtype("Type1") && Set_FirstChar(firstChar) &&
           Set_LastChar(lastChar) && Set_Widths(std::move(widths)) &&
           Set_FontDescriptor(std::move(desc), true, &descRef);
}

bool CPDFType1Font::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeSimpleFontKeys(doc, false); });
}

std::unique_ptr<CPDFObject> CPDFType1Font::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

bool CPDFType1Font::GetEncoding(FontEncoding** base, FontEncoding** differences, AFMFile** metrics)
{
    return Report(GetOwner(), kClassName, "GetEncoding", false, [&] {
        FindEncoding(base, differences, metrics);
        return true;
    });
}

// Sets base, differences and metrics or throws. The two encodings are cleared first, and
// differences stays null unless Encoding is a typed encoding dictionary. The results are borrowed
// pointers that the caller must not delete.
void CPDFType1Font::FindEncoding(FontEncoding** base, FontEncoding** differences, AFMFile** metrics)
{
    CPDFDoc* doc = GetOwner();
    *base = nullptr;
    *differences = nullptr;
    CPDFName* baseFont = Get_BaseFont();
    if (!baseFont)
        ThrowGetter(kClassName, "GetEncoding", "Get_BaseFont");
    AFMFile* afm = MetricsOf(doc, baseFont->GetText());
    if (!afm)
        ThrowMessage(kClassName, "GetEncoding", 3, "undefined AFM: %s", baseFont->GetText());
    // Only metrics of a simple font with one of the two known encoding schemes are accepted, as
    // the lookup by single-byte code and glyph name depends on them.
    if (afm->isCIDFont || (!TempString::EqualsCStr(afm->encodingScheme, kAdobeStandardEncoding) &&
                           !TempString::EqualsCStr(afm->encodingScheme, kFontSpecific)))
        ThrowMessage(kClassName, "GetEncoding", 3, "invalid AFM: %s", baseFont->GetText());
    *metrics = afm;
    CPDFObject* encoding = Get_Encoding();
    TempString name;
    GetEncodingName(name);
    if (!encoding) {
        // Symbol, for example, has a FontSpecific scheme, so without an Encoding entry its codes
        // are read by the table in its own metrics. Other fonts without Encoding go on to the
        // lookup by name at the end.
        if (TempString::EqualsCStr(afm->encodingScheme, kFontSpecific) && afm->fontSpecificEncoding) {
            *base = afm->fontSpecificEncoding.get();
            return;
        }
    } else if (auto* dict = TypedCast<CPDFEncoding>(encoding)) {
        *base = BaseEncodingOf(doc, name.GetText());
        if (!*base)
            ThrowMessage("CPDFFont", "GetEncoding", 3, "undefined Font Encoding: %s", name.GetText());
        *differences = dict->GetFontEncoding();
        if (!*differences)
            throw CPDFException(kClassName, "GetEncoding", 4, "invalid Font Encoding");
        // Returns here because base was already looked up for the dictionary, and the final lookup
        // serves the other cases.
        return;
    } else if (!encoding->IsA(kName)) {
        ThrowReadFault(kClassName, "GetEncoding", ReadFault::kEncoding, encoding->GetTypeName());
    }
    *base = BaseEncodingOf(doc, name.GetText());
    // Reached with an Encoding that is a name, or with none when the metrics gave no encoding of
    // their own.
    if (!*base)
        ThrowMessage(kClassName, "GetEncoding", 3, "undefined Font Encoding: %s", name.GetText());
}

// Appends one number per code without clearing, so the array must arrive empty for its positions
// to match: with 32 to 34 it gets three entries, and code 33 is at index 1. A firstChar above
// lastChar adds nothing.
void CPDFType1Font::FillWidths(CPDFArray& array, int32_t firstChar, int32_t lastChar)
{
    FontEncoding* base = nullptr;
    FontEncoding* differences = nullptr;
    AFMFile* metrics = nullptr;
    FindEncoding(&base, &differences, &metrics);
    // The 64-bit counter lets the loop end even when lastChar is the largest int32_t, where a
    // 32-bit one would overflow.
    for (int64_t code = firstChar; code <= lastChar; ++code) {
        int width = 0;
        // The range test must come before the cast, which would turn code 256 into 0 and give it
        // the width of another glyph. Codes outside the range or without a metric still get an
        // entry of 0, keeping the positions aligned.
        if (code < kFirstCode || code > kLastCode ||
            !MetricWidth(static_cast<unsigned char>(code), base, differences, metrics, &width))
            width = 0;
        if (!array.PushObj(GetOwner(), NewInt(width)))
            CPDFTyping::ThrowEmpty();
    }
}

bool CPDFType1Font::CreateWidths()
{
    return Report(GetOwner(), kClassName, "CreateWidths", false, [&] {
        CPDFObjRef reference;
        CPDFArray* widths = Get_Widths(&reference);
        if (!widths) {
            // The raw pointer is taken before the move, and the array is filled after Set_Widths
            // has accepted it. A missing FirstChar or LastChar counts as 0 or 255 here, which
            // makes 256 entries when both are absent; refilling an existing array requires both.
            auto array = std::make_unique<CPDFArray>();
            CPDFArray* filled = array.get();
            int32_t first = IntOr(Get_FirstChar(), kFirstCode);
            int32_t last = IntOr(Get_LastChar(), kLastCode);
            if (!Set_Widths(std::move(array)))
                CPDFTyping::ThrowEmpty();
            FillWidths(*filled, first, last);
            return true;
        }
        CPDFNumber* first = Get_FirstChar();
        if (!first)
            ThrowGetter(kClassName, "CreateWidths", "Get_FirstChar");
        CPDFNumber* last = Get_LastChar();
        if (!last)
            ThrowGetter(kClassName, "CreateWidths", "Get_LastChar");
        if (reference.IsValid() && !HostOf(GetOwner())->UpdateObj(reference))
            CPDFTyping::ThrowEmpty();
        // The old widths are dropped only after both limits were found and the update was
        // announced, so a missing limit leaves them intact.
        widths->RemoveAll();
        FillWidths(*widths, first->GetInt(), last->GetInt());
        return true;
    });
}

CPDFFontDesc* CPDFType1Font::GetFontDescriptor(CPDFObjRef* reference) const
{
    if (!Get_BaseFont())
        return nullptr;
    // An entry in the dictionary always wins, even for a standard font.
    if (HasKey("FontDescriptor"))
        return Get_FontDescriptor(reference);
    // A descriptor made below is not an entry of the dictionary, so the caller's reference is
    // cleared instead of keeping an old value.
    if (reference)
        reference->Reset();
    CPDFName* baseFont = Get_BaseFont();
    if (!IsStandardFont(*baseFont))
        return nullptr;
    // Built on the first request and owned by the font; callers get the same object each time and
    // must not delete it.
    if (privateDesc_)
        return privateDesc_.get();
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "GetFontDescriptor", static_cast<CPDFFontDesc*>(nullptr), [&]() -> CPDFFontDesc* {
        AFMFile* metrics = MetricsOf(doc, baseFont->GetText());
        if (!metrics)
            ThrowMessage(kClassName, "GetFontDescriptor", 3, "AFM file not found: %s", baseFont->GetText());
        if (metrics->isCIDFont)
            ThrowMessage(kClassName, "GetFontDescriptor", 3, "invalid AFM file: %s", baseFont->GetText());
        // If creation gives null, nothing is kept and the next call tries again.
        privateDesc_ = CPDFFontDesc::CreateFromAFM(doc, *baseFont, metrics);
        return privateDesc_.get();
    });
}

int CPDFType1Font::GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing)
{
    if (!widths || !text || length <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "GetStringWidth", -1, [&] {
        // Read as unsigned so that codes above 127 compare correctly with the range: the byte E9
        // is 233, not a negative number.
        auto* bytes = reinterpret_cast<const unsigned char*>(text);
        // Asks only for the dictionary's own descriptor, so a standard font without one has a
        // missing width of 0 and no private descriptor is built for measuring.
        CPDFFontDesc* desc = Get_FontDescriptor();
        CPDFNumber* missing = desc ? desc->Get_MissingWidth() : nullptr;
        float missingWidth = missing ? missing->GetReal() : 0;
        if (HasKey("Widths"))
            return WidthsFromArray(kClassName, widths, bytes, length, missingWidth, wordSpacing, charSpacing);
        int32_t first = IntOr(Get_FirstChar(), kFirstCode);
        int32_t last = IntOr(Get_LastChar(), kLastCode);
        FontEncoding* base = nullptr;
        FontEncoding* differences = nullptr;
        AFMFile* metrics = nullptr;
        FindEncoding(&base, &differences, &metrics);
        for (int i = 0; i < length; ++i) {
            int width = 0;
            float measured = missingWidth;
            // A code outside the range, or one whose glyph has no metric, keeps the missing width
            // set above. With a range of 32 to 126, code 200 is not looked up at all.
            if (bytes[i] >= first && bytes[i] <= last && MetricWidth(bytes[i], base, differences, metrics, &width))
                measured = static_cast<float>(width);
            widths[i] = AddSpacing(measured, bytes[i], wordSpacing, charSpacing);
        }
        // One width is written per byte of text, so widths needs room for length values.
        return length;
    });
}

// ---- CPDFMMType1Font

CPDFMMType1Font::CPDFMMType1Font() : CPDFFont(kMMType1, "MMType1") {}

CPDFMMType1Font::~CPDFMMType1Font() = default;

// The simple font keys are required in every case; the exception for standard font names in
// IsType1 does not apply here.
bool CPDFMMType1Font::IsMMType1(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsFont(dict, doc) && HasSubtype(dict, doc, "MMType1") && HasSimpleFontKeys(dict, doc);
}

bool CPDFMMType1Font::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeSimpleFontKeys(doc, true); });
}

std::unique_ptr<CPDFObject> CPDFMMType1Font::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}
