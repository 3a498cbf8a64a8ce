// CPDFTrueTypeFont: recogniser, loading, copying and measuring.
#include "CPDFTrueTypeFont.h"

#include "CPDFFontDesc.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/FontEncoding.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"

#include <algorithm>
#include <cmath>

using namespace fonttyping;

namespace {

// Builds simple TrueType font dictionaries from installed fonts and measures text with them.
// CreateFont looks up the font information, picks an encoding, and lets Create set the keys with
// an empty Widths array. CreateWidths then fills that array, for which BaseFont, Encoding,
// FirstChar and LastChar must already be set. GetStringWidth works from the stored widths and the
// descriptor without going back to the font file. The larger operations run inside Report, which
// is handed the result to give on failure.
constexpr const char* kClassName = "CPDFTrueTypeFont";
// A simple font has one-byte codes, so no code beyond this can occur in its text.
constexpr int32_t kLastSimpleCode = 255;
constexpr size_t kFontNameSize = 256;

// The simple encoding that the code pages of the font allow, or null.
const char* EncodingOfCodePages(const TTFInfo& info)
{
    // This test comes first, so a CJK or symbol font gets no simple encoding even if it also
    // declares a Latin code page. Among the rest, code page 437 takes precedence: a font with both
    // that and the Macintosh bit gets WinAnsiEncoding.
    if (info.codePageRange[0] & (TTFInfo::kCodePageCJK | TTFInfo::kCodePageSymbol))
        return nullptr;
    if (info.codePageRange[1] & TTFInfo::kCodePage437)
        return "WinAnsiEncoding";
    if (info.codePageRange[0] & TTFInfo::kCodePageMacintosh)
        return "MacRomanEncoding";
    return nullptr;
}

// The width of a code of encoding in 1000 units: the advance of the code that
// the code's glyph name has in the same encoding; 0 without a known name.
int32_t WidthOfCode(const TTFInfo& info, const FontEncoding& encoding, unsigned char code)
{
    char name[FontEncoding::kGlyphNameBufferSize];
    unsigned char named = 0;
    uint16_t advance = 0;
    // The order matters: the first call fills the name that the second one searches, and the code
    // found there selects the advance. The detour through the name means that codes sharing a
    // glyph name share a width. A failing step gives 0 and doesn't stop the rest of the array.
    if (!encoding.GetGlyphName(code, name) || !FontEncoding::GetCode(&encoding, name, &named) ||
        !info.GetAdvanceWidth(named, &advance))
        return 0;
    // Fractions are cut off, not rounded: 556.9 becomes 556.
    return static_cast<int32_t>(std::trunc(info.ScaleTo1000(advance)));
}


// The library's encoding of the font's Encoding name (StandardEncoding without one).
const FontEncoding& EncodingInForce(const CPDFFont& font, CPDFFontHost* lib)
{
    CPDFObject* encoding = font.Get_Encoding();
    // An Encoding may also be a dictionary, which has no single name to look up; that is refused
    // rather than measured with a wrong encoding.
    if (encoding && !encoding->IsA(CPDFObject::kName))
        ThrowReadFault(kClassName, "CreateWidths", ReadFault::kEncoding, encoding->GetTypeName());
    TempString name;
    font.GetEncodingName(name);
    // Without a font host nothing is found, so that case ends in the same error as an unknown
    // encoding name.
    FontEncoding* found = lib ? lib->GetFontEncoding(name) : nullptr;
    if (!found)
        ThrowMessage(kClassName, "CreateWidths", 3, "undefined Font Encoding: %s", name.GetText());
    return *found;
}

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

// The result is null when the font is unknown, when its code pages allow no simple encoding, or
// when a key can't be set. An empty encodingName leaves the choice to the code pages.
std::unique_ptr<CPDFFont> CPDFTrueTypeFont::CreateFont(CPDFDoc* doc, const CPDFName& fontName,
                                                       const CPDFName& encodingName)
{
    CPDFFontHost* lib = FontHostOf(doc);
    return Report(doc, kClassName, "CreateFont", std::unique_ptr<CPDFFont>(), [&]() -> std::unique_ptr<CPDFFont> {
        TTFInfo* info = lib ? lib->GetTTFInfo(fontName.GetText()) : nullptr;
        if (!info)
            ThrowMessage(kClassName, "CreateFont", 3, "TrueType info not found: %s", fontName.GetText());
        const char* encoding = EncodingOfCodePages(*info);
        // The check precedes the caller's choice, so a font without a suitable code page is
        // refused even when an encoding is named.
        if (!encoding)
            ThrowMessage(kClassName, "CreateFont", 3, "unknown TrueType encoding: %s", fontName.GetText());
        if (encodingName.GetLength() > 0)
            encoding = encodingName.GetText();
        char name[kFontNameSize];
        char style[kFontNameSize];
        // Twice the size, since it takes a font name and a style together.
        char baseFont[2 * kFontNameSize];
        // The style comes from the requested name, but the base name is the PostScript name of the
        // font found, so the dictionary may carry another name than the one asked for.
        if (!TTFInfo::SplitFontName(fontName.GetText(), name, sizeof name, style, sizeof style) ||
            !TTFInfo::MakeBaseFontName(baseFont, sizeof baseFont, info->postScriptName.GetText(), style))
            ThrowMessage(kClassName, "CreateFont", 3, "TrueType info not found: %s", fontName.GetText());
        auto desc = CPDFFontDesc::CreateFromTTFInfo(doc, CPDFName(info->postScriptName.GetText()), info);
        auto font = std::make_unique<CPDFTrueTypeFont>();
        // The chain follows the needs of CreateWidths, which reads the range, the encoding and the
        // Widths array back from the font and therefore runs last. The upper code is capped: a
        // font whose last character is 65533 gets LastChar 255.
        if (!desc ||
            !font->Create(doc, baseFont, info->firstCharIndex,
                          std::min<int32_t>(info->lastCharIndex, kLastSimpleCode), std::make_unique<CPDFArray>(),
                          std::move(desc)) ||
            !font->Set_Encoding(encoding) || !font->CreateWidths())
            return nullptr;
        return font;
    });
}

// Setting stops at the first failure, so after false the font may hold some of its keys and should
// be discarded. The array and the descriptor are handed over in either case.
bool CPDFTrueTypeFont::Create(CPDFDoc* doc, const char* baseFont, int32_t firstChar, int32_t lastChar,
                              std::unique_ptr<CPDFArray> widths, std::unique_ptr<CPDFFontDesc> desc)
{
    CPDFObjRef descRef;
    return CPDFFont::Create(doc, baseFont) && Set_Subtype("TrueType") && Set_FirstChar(firstChar) &&
           Set_LastChar(lastChar) && Set_Widths(std::move(widths)) &&
           Set_FontDescriptor(std::move(desc), true, &descRef);
}

// Everything that can be missing is fetched before the array is touched, so a font lacking a key,
// its font information or a known encoding fails with its old widths intact. Existing entries are
// replaced, which allows a repeated call after the range or encoding has changed.
bool CPDFTrueTypeFont::CreateWidths()
{
    CPDFDoc* doc = GetOwner();
    CPDFFontHost* lib = FontHostOf(doc);
    return Report(doc, kClassName, "CreateWidths", false, [&] {
        CPDFName* baseFont = Get_BaseFont();
        if (!baseFont)
            ThrowGetter(kClassName, "CreateWidths", "Get_BaseFont");
        CPDFObjRef reference;
        CPDFArray* widths = Get_Widths(&reference);
        if (!widths)
            ThrowGetter(kClassName, "CreateWidths", "Get_Widths");
        CPDFNumber* first = Get_FirstChar();
        if (!first)
            ThrowGetter(kClassName, "CreateWidths", "Get_FirstChar");
        CPDFNumber* last = Get_LastChar();
        if (!last)
            ThrowGetter(kClassName, "CreateWidths", "Get_LastChar");
        TTFInfo* info = lib ? lib->GetTTFInfo(baseFont->GetText()) : nullptr;
        if (!info)
            ThrowMessage(kClassName, "CreateWidths", 3, "undefined TrueType font: %s", baseFont->GetText());
        const FontEncoding& encoding = EncodingInForce(*this, lib);
        // The change is announced before the first entry is removed.
        if (reference.IsValid() && !HostOf(doc)->UpdateObj(reference))
            CPDFTyping::ThrowEmpty();
        for (int index = widths->GetCount() - 1; index >= 0; --index)
            widths->RemoveObj(doc, index);
        // Position i of the array belongs to code FirstChar + i, so codes outside 0 to 255 still
        // push a 0; skipping one would shift the widths after it. A range of 32 to 255 gives 224
        // entries, and a first code above the last leaves the array empty.
        for (int32_t code = first->GetInt(); code <= last->GetInt(); ++code) {
            int32_t width = code >= 0 && code <= kLastSimpleCode
                                ? WidthOfCode(*info, encoding, static_cast<unsigned char>(code))
                                : 0;
            if (!widths->PushObj(doc, NewInt(width)))
                CPDFTyping::ThrowEmpty();
        }
        return true;
    });
}

std::unique_ptr<CPDFObject> CPDFTrueTypeFont::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFFontDesc* CPDFTrueTypeFont::GetFontDescriptor(CPDFObjRef* reference) const
{
    return Get_FontDescriptor(reference);
}

// Two results need telling apart: 0 means there was nothing to measure, -1 is the value for a
// failure such as a missing Widths array or descriptor.
int CPDFTrueTypeFont::GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing)
{
    if (!widths || !text || length <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "GetStringWidth", -1, [&] {
        // BaseFont and Widths are fetched merely to make sure they exist before measuring; their
        // values aren't used here.
        if (!Get_BaseFont())
            ThrowGetter(kClassName, "GetStringWidth", "Get_BaseFont");
        if (!Get_Widths())
            ThrowGetter(kClassName, "GetStringWidth", "Get_Widths");
        CPDFFontDesc* desc = Get_FontDescriptor();
        if (!desc)
            ThrowGetter(kClassName, "GetStringWidth", "Get_FontDescriptor");
        CPDFNumber* missing = desc->Get_MissingWidth();
        // MissingWidth is optional and counts as 0 when absent. The text is passed as unsigned
        // bytes so that codes from 128 up stay positive.
        return WidthsFromArray(kClassName, widths, reinterpret_cast<const unsigned char*>(text), length,
                               missing ? missing->GetReal() : 0, wordSpacing, charSpacing);
    });
}
