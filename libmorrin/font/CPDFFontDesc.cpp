// CPDFFontDesc: recogniser, creation from built-in values and AFM metrics,
// loading and copying of font descriptors.
#include "CPDFFontDesc.h"

#include <algorithm>
#include <cstring>

#include "CPDFFontFile.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/AFMFile.h"
#include "fontfile/FontDesc.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "object/CPDFString.h"

using namespace fonttyping;

namespace {

// These must be numbers for IsFontDescriptor to accept a dictionary. Load demands the same six but
// names them itself, so a change here has to be made there too.
constexpr const char* kRequiredNumbers[] = {"Ascent", "CapHeight", "Descent", "Flags", "ItalicAngle", "StemV"};
// Load types whichever of these is present; none of them is required.
constexpr const char* kFontFileKeys[] = {"FontFile", "FontFile2", "FontFile3"};
// Load turns these into numbers when they are present, and their absence is no error. AvgWidth is
// handled the same way on a line of its own.
constexpr const char* kOptionalNumbers[] = {"Leading", "MaxWidth", "MissingWidth", "StemH", "XHeight"};
// The AFM encoding scheme that makes CreateFromAFM mark a font as nonsymbolic; any other scheme
// counts as symbolic.
constexpr const char* kAdobeStandardEncoding = "AdobeStandardEncoding";

// Adapts IsFontDescriptor, which takes the dictionary first, to the argument order Load needs for
// its FD entries.
bool AcceptsDescriptor(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFFontDesc::IsFontDescriptor(dict, doc);
}

// Accepts null, so a missing key fails the recogniser in the same way as a value of another type.
bool IsParsedNumber(const CPDFObject* value)
{
    return value && value->GetType() == CPDFObject::kNumber;
}

std::unique_ptr<CPDFRect> RectOf(const int32_t box[4])
{
    // The four values keep their order, which for a PDF FontBBox is left, bottom, right, top.
    auto rect = std::make_unique<CPDFRect>();
    rect->SetCoords(static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                    static_cast<float>(box[3]));
    return rect;
}

// Adds an integer entry when the value is not 0; throws when it cannot be stored.
void AddNonZero(CPDFFontDesc& desc, const char* key, int32_t value)
{
    // A 0 is left out because PDF readers assume 0 when one of these optional entries is missing.
    // Failure is thrown and not returned, so calls must run inside CPDFTyping::Guard.
    if (value && !Set(desc, desc.GetOwner(), key, NewInt(value)))
        CPDFTyping::ThrowEmpty();
}

void AddStyle(CPDFFontDesc& desc, const uint8_t panose[FontDesc::kPanoseSize])
{
    auto style = std::make_unique<CPDFDict>();
    auto bytes = CPDFString::CreateFromTempString(reinterpret_cast<const char*>(panose), FontDesc::kPanoseSize);
    // The bytes are binary data and not text, so the string is marked as not literal, which in PDF
    // leaves the hexadecimal form.
    bytes->SetLiteral(false);
    // Panose has to go in first, because the second Set moves the style dictionary into the
    // descriptor and leaves style null.
    if (!Set(*style, desc.GetOwner(), "Panose", std::move(bytes)) ||
        !Set(desc, desc.GetOwner(), "Style", std::move(style)))
        CPDFTyping::ThrowEmpty();
}

// A TrueType value in 1000 units, rounded half away from zero.
int32_t Scaled(const TTFInfo& info, int32_t value)
{
    // The cast cuts toward zero, so the half is added with the sign of the value. With 2048 units
    // per em, 1556 scales to 759.77 and gives 760, and -1556 gives -760; adding 0.5 to the
    // negative value would give -759.
    float scaled = info.ScaleTo1000(static_cast<float>(value));
    return static_cast<int32_t>(scaled >= 0 ? scaled + 0.5f : scaled - 0.5f);
}

// The class byte of sFamilyClass that marks serif faces, and the one of script faces.
bool IsSerifClass(int familyClass)
{
    // Expects the class byte alone, already shifted down from the 16-bit value. Class 6 lies
    // between the accepted ones but does not count as serif.
    return (familyClass >= 1 && familyClass <= 5) || familyClass == 7;
}
constexpr int kScriptFamilyClass = 10;

int32_t TrueTypeFlags(const TTFInfo& info)
{
    // Either code page bit is enough. The choice sets exactly one of Symbolic and Nonsymbolic,
    // which PDF treats as opposites.
    bool latin = (info.codePageRange[0] & TTFInfo::kCodePageMacintosh) || (info.codePageRange[1] & TTFInfo::kCodePage437);
    // Flags are added and not combined with OR, which works because each is a separate bit and is
    // added at most once.
    int32_t flags = latin ? CPDFFontDesc::kNonsymbolic : CPDFFontDesc::kSymbolic;
    if (!info.IsProportional())
        flags += CPDFFontDesc::kFixedPitch;
    // The high byte is the class and the low byte the subclass: 0x0502 gives 5, a serif face,
    // while 0x0805 gives 8, which sets neither Serif nor Script. The mask drops the sign bits of a
    // negative value.
    int familyClass = (info.familyClass >> 8) & 0xFF;
    if (IsSerifClass(familyClass))
        flags += CPDFFontDesc::kSerif;
    if (familyClass == kScriptFamilyClass)
        flags += CPDFFontDesc::kScript;
    // The raw 16.16 angle is tested, not the whole degrees written to ItalicAngle, so a slant of
    // half a degree sets Italic while the entry reads 0.
    if (info.italicAngle)
        flags += CPDFFontDesc::kItalic;
    return flags;
}

} // namespace

CPDFFontDesc::CPDFFontDesc() : CPDFDataStruct(kStructId) {}

CPDFFontDesc::~CPDFFontDesc() = default;

// Only tests and changes nothing, so it can be run on a parsed dictionary before it is loaded.
// FontBBox merely has to be an array here; turning it into a rectangle is left to Load.
bool CPDFFontDesc::IsFontDescriptor(const CPDFDict& dict, CPDFDoc* doc)
{
    auto* type = GetOf<CPDFName>(dict, doc, "Type", kName);
    if (!type || !type->Is("FontDescriptor"))
        return false;
    for (const char* key : kRequiredNumbers) {
        if (!IsParsedNumber(Get(dict, doc, key)))
            return false;
    }
    return GetOf<CPDFArray>(dict, doc, "FontBBox", kArray) && GetOf<CPDFName>(dict, doc, "FontName", kName);
}

bool CPDFFontDesc::Create(CPDFDoc* doc, const CPDFNumber& ascent, const CPDFNumber& capHeight,
                          const CPDFNumber& descent, const CPDFNumber& flags, const CPDFRect& fontBBox,
                          const CPDFName& fontName, const CPDFNumber& italicAngle, const CPDFNumber& stemV)
{
    // The owner is set first because Set_Type and the other setters take the document from
    // GetOwner.
    SetOwner(doc);
    // Each argument is turned into a new object that the descriptor owns, so callers may pass
    // temporaries, as the factories below do.
    auto integer = [](const CPDFNumber& number) { return std::make_unique<CPDFInt>(number); };
    // The chain stops at the first entry that cannot be stored and leaves the earlier ones in
    // place. On false the descriptor is incomplete and has to be thrown away.
    return Set_Type() && Set(*this, doc, "Ascent", integer(ascent)) &&
           Set(*this, doc, "CapHeight", integer(capHeight)) && Set(*this, doc, "Descent", integer(descent)) &&
           Set(*this, doc, "Flags", integer(flags)) && Set(*this, doc, "FontBBox", std::make_unique<CPDFRect>(fontBBox)) &&
           Set(*this, doc, "FontName", std::make_unique<CPDFName>(fontName)) &&
           Set(*this, doc, "ItalicAngle", integer(italicAngle)) && Set(*this, doc, "StemV", integer(stemV));
}

// A built-in descriptor of that name wins over the values of the font file, which are used only
// when the font host has none. Example for the angle: -12.5 degrees is 0xFFF38000 in 16.16 form,
// whose upper half 0xFFF3 is -13.
std::unique_ptr<CPDFFontDesc> CPDFFontDesc::CreateFromTTFInfo(CPDFDoc* doc, const CPDFName& fontName,
                                                             const TTFInfo* info)
{
    CPDFFontHost* lib = FontHostOf(doc);
    if (FontDesc* builtIn = lib ? lib->GetFontDesc(fontName.GetText()) : nullptr)
        return CreateFromFontDesc(doc, builtIn);
    // With neither a built-in descriptor nor font data there is nothing to build from, and the
    // caller gets null.
    if (!info)
        return nullptr;
    // TrueType boxes are in the font's own units, so each corner is scaled to the 1000 units PDF
    // expects.
    const int32_t box[4] = {Scaled(*info, info->boundingBox[0]), Scaled(*info, info->boundingBox[1]),
                            Scaled(*info, info->boundingBox[2]), Scaled(*info, info->boundingBox[3])};
    // The whole degrees of the 16.16 angle, rounded down.
    const int32_t italicAngle = static_cast<int16_t>(static_cast<uint32_t>(info->italicAngle) >> 16);
    auto desc = std::make_unique<CPDFFontDesc>();
    // Guard brings both kinds of failure, a false from Create and a throw from AddStyle, down to
    // one result.
    bool created = CPDFTyping::Guard([&] {
        // StemV is written as 0 because IsFontDescriptor requires the entry and no stem width is
        // taken from the TTFInfo here.
        if (!desc->Create(doc, CPDFInt(Scaled(*info, info->ascender)), CPDFInt(Scaled(*info, info->capHeight)),
                          CPDFInt(Scaled(*info, info->descender)), CPDFInt(TrueTypeFlags(*info)), *RectOf(box),
                          fontName, CPDFInt(italicAngle), CPDFInt(0)))
            return false;
        if (info->codePageRange[0] & TTFInfo::kCodePageCJK) {
            // The Panose string starts with the class and subclass bytes, so 0x0805 becomes 08 05,
            // and the font's own panose bytes follow from index 2. kPanoseSize must leave room for
            // both parts.
            uint8_t panose[FontDesc::kPanoseSize] = {static_cast<uint8_t>(info->familyClass >> 8),
                                                     static_cast<uint8_t>(info->familyClass)};
            std::copy(info->panose, info->panose + sizeof info->panose, panose + 2);
            AddStyle(*desc, panose);
        }
        return true;
    });
    // A descriptor that failed halfway is destroyed here, so callers see either a complete one or
    // null.
    return created ? std::move(desc) : nullptr;
}

// Also the common end of the other two factories when the font host knows the name. FontName is
// then taken from the built-in entry and not from the name the caller asked for.
std::unique_ptr<CPDFFontDesc> CPDFFontDesc::CreateFromFontDesc(CPDFDoc* doc, const FontDesc* builtIn)
{
    if (!builtIn)
        return nullptr;
    auto desc = std::make_unique<CPDFFontDesc>();
    bool created = CPDFTyping::Guard([&] {
        if (!desc->Create(doc, CPDFInt(builtIn->ascent), CPDFInt(builtIn->capHeight), CPDFInt(builtIn->descent),
                          CPDFInt(builtIn->flags), *RectOf(builtIn->fontBBox), CPDFName(builtIn->fontName.GetText()),
                          CPDFInt(builtIn->italicAngle), CPDFInt(builtIn->stemV)))
            return false;
        // AddNonZero reports failure only by throwing, so these calls have no result to test;
        // Guard catches what they throw.
        AddNonZero(*desc, "AvgWidth", builtIn->avgWidth);
        AddNonZero(*desc, "Leading", builtIn->leading);
        AddNonZero(*desc, "MaxWidth", builtIn->maxWidth);
        AddNonZero(*desc, "MissingWidth", builtIn->missingWidth);
        AddNonZero(*desc, "StemH", builtIn->stemH);
        AddNonZero(*desc, "XHeight", builtIn->xHeight);
        // An empty character set writes no entry; only a failed Set ends the creation.
        if (!builtIn->charSet.IsEmpty() &&
            !Set(*desc, doc, "CharSet", CPDFString::CreateFromText(builtIn->charSet.GetText())))
            return false;
        if (builtIn->HasPanose())
            AddStyle(*desc, builtIn->panose);
        // This value decides the whole creation: a missing language counts as success, and a
        // language that cannot be stored discards the descriptor.
        return builtIn->language.IsEmpty() || Set(*desc, doc, "Language", NewName(builtIn->language.GetText()));
    });
    return created ? std::move(desc) : nullptr;
}

std::unique_ptr<CPDFFontDesc> CPDFFontDesc::CreateFromAFM(CPDFDoc* doc, const CPDFName& fontName, const AFMFile* afm)
{
    // The same order of sources as in CreateFromTTFInfo: the built-in descriptor first, then the
    // metrics, else null.
    CPDFFontHost* lib = FontHostOf(doc);
    if (FontDesc* builtIn = lib ? lib->GetFontDesc(fontName.GetText()) : nullptr)
        return CreateFromFontDesc(doc, builtIn);
    if (!afm)
        return nullptr;
    // Exactly one of Nonsymbolic and Symbolic is the starting value. Serif and Script are not
    // derived from AFM data.
    int32_t flags = TempString::EqualsCStr(afm->encodingScheme, kAdobeStandardEncoding) ? kNonsymbolic : kSymbolic;
    if (afm->isFixedPitch)
        flags += kFixedPitch;
    if (afm->italicAngle)
        flags += kItalic;
    const int32_t box[4] = {afm->fontBBox[0], afm->fontBBox[1], afm->fontBBox[2], afm->fontBBox[3]};
    auto desc = std::make_unique<CPDFFontDesc>();
    bool created = CPDFTyping::Guard([&] {
        // The AFM values are written without scaling, since AFM metrics already use 1000 units per
        // em. XHeight is stored even when it is 0, unlike in CreateFromFontDesc.
        return desc->Create(doc, CPDFInt(afm->ascender), CPDFInt(afm->capHeight), CPDFInt(afm->descender),
                            CPDFInt(flags), *RectOf(box), fontName, CPDFInt(afm->italicAngle), CPDFInt(0)) &&
               desc->Set_XHeight(std::make_unique<CPDFInt>(afm->xHeight));
    });
    return created ? std::move(desc) : nullptr;
}

bool CPDFFontDesc::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The steps replace plain parsed values by typed ones, which getters such as Get_FontBBox
    // count on. The argument true marks a key whose absence makes the load fail.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        for (const char* key : {"Ascent", "CapHeight", "Descent", "Flags"})
            TypeNumberKey(*this, doc, key, true);
        CPDFTyping::TypeKey(*this, doc, "FontBBox", kArray, CPDFTyping::RectFromArray, true);
        TypeNumberKey(*this, doc, "ItalicAngle", true);
        TypeNumberKey(*this, doc, "StemV", true);
        TypeNumberKey(*this, doc, "AvgWidth");
        // An embedded font file must be a stream; it is loaded as a CPDFFontFile so that FontFile
        // can return it with that type.
        for (const char* key : kFontFileKeys)
            CPDFTyping::TypeKey(*this, doc, key, kStream, CPDFTyping::Loaded<CPDFFontFile, CPDFStream>());
        for (const char* key : kOptionalNumbers)
            TypeNumberKey(*this, doc, key);
        // Each entry of FD is itself a descriptor that must pass AcceptsDescriptor and then goes
        // through this same Load. An entry that cannot be resolved fails the outer load as well.
        CPDFTyping::TypeEntries(*this, doc, "FD", kDictionary, CPDFTyping::Loaded<CPDFFontDesc>(AcceptsDescriptor),
                                CPDFTyping::kFailUnresolved);
    });
}

std::unique_ptr<CPDFObject> CPDFFontDesc::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFNumber* CPDFFontDesc::Number(const char* key, CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), key, reference);
}

CPDFFontFile* CPDFFontDesc::FontFile(const char* key, CPDFObjRef* reference) const
{
    return GetTyped<CPDFFontFile>(*this, GetOwner(), key, reference);
}

CPDFRect* CPDFFontDesc::Get_FontBBox(CPDFObjRef* reference) const
{
    // Relies on Load or Create having put a CPDFRect under the key; in a freshly parsed dictionary
    // the entry is still a plain array.
    return GetTyped<CPDFRect>(*this, GetOwner(), "FontBBox", reference);
}

CPDFName* CPDFFontDesc::Get_FontName() const
{
    return GetOf<CPDFName>(*this, GetOwner(), "FontName", kName);
}

CPDFDict* CPDFFontDesc::Get_FD() const
{
    return GetOf<CPDFDict>(*this, GetOwner(), "FD", kDictionary);
}

bool CPDFFontDesc::Set_Type()
{
    // Uses the current owner, so SetOwner has to come first, as it does in Create.
    return Set(*this, GetOwner(), "Type", NewName("FontDescriptor"));
}

// The single path of the setters below. It takes over the value and uses the descriptor's owner as
// the document in which an indirect object would be made.
bool CPDFFontDesc::Put(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), key, std::move(value), indirect, reference);
}

bool CPDFFontDesc::Set_FontBBox(std::unique_ptr<CPDFRect> value, bool indirect, CPDFObjRef* reference)
{
    return Put("FontBBox", std::move(value), indirect, reference);
}

// PDF allows streams only as indirect objects, so the choice of indirect matters for the three
// font file setters, while a FontBBox may be stored either way.
bool CPDFFontDesc::Set_FontFile(std::unique_ptr<CPDFFontFile> value, bool indirect, CPDFObjRef* reference)
{
    return Put("FontFile", std::move(value), indirect, reference);
}

bool CPDFFontDesc::Set_FontFile2(std::unique_ptr<CPDFFontFile> value, bool indirect, CPDFObjRef* reference)
{
    return Put("FontFile2", std::move(value), indirect, reference);
}

bool CPDFFontDesc::Set_FontFile3(std::unique_ptr<CPDFFontFile> value, bool indirect, CPDFObjRef* reference)
{
    return Put("FontFile3", std::move(value), indirect, reference);
}

// This setter and the ones after it store the value directly in the dictionary, so they offer no
// reference to return.
bool CPDFFontDesc::Set_FontName(std::unique_ptr<CPDFName> value)
{
    return Put("FontName", std::move(value), false, nullptr);
}

bool CPDFFontDesc::Set_CharSet(std::unique_ptr<CPDFString> value)
{
    return Put("CharSet", std::move(value), false, nullptr);
}

bool CPDFFontDesc::Set_Style(std::unique_ptr<CPDFDict> value)
{
    return Put("Style", std::move(value), false, nullptr);
}

bool CPDFFontDesc::Set_Language(std::unique_ptr<CPDFName> value)
{
    return Put("Language", std::move(value), false, nullptr);
}
