// CPDFEncoding: loading, copying, the differences map and PDFDocEncoding.
#include "CPDFEncoding.h"

#include "FontTyping.h"
#include "fontfile/FontEncoding.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

// The runs of PDFDocEncoding's differences from StandardEncoding: a first code and the names that follow it.
struct DifferenceRun
{
    int firstCode;
    const char* const* names;
    // The run covers firstCode to firstCode + count - 1: eight names from 24 reach code 31.
    int count;
};

// The position in a table fixes the code, so inserting or dropping a name shifts all names after
// it. Codes between the runs, such as 161 to 163, have the same glyph in both encodings or none in
// PDFDocEncoding.
constexpr const char* kRun24[] = {"breve", "caron", "circumflex", "dotaccent", "hungarumlaut", "ogonek", "ring",
                                  "tilde"};
constexpr const char* kRun39[] = {"quotesingle"};
constexpr const char* kRun96[] = {"grave"};
// 31 names for the codes 128 to 158.
constexpr const char* kRun128[] = {"bullet", "dagger", "daggerdbl", "ellipsis", "emdash", "endash", "florin",
                                   "fraction", "guilsinglleft", "guilsinglright", "minus", "perthousand",
                                   "quotedblbase", "quotedblleft", "quotedblright", "quoteleft", "quoteright",
                                   "quotesinglbase", "trademark", "fi", "fl", "Lslash", "OE", "Scaron", "Ydieresis",
                                   "Zcaron", "dotlessi", "lslash", "oe", "scaron", "zcaron"};
constexpr const char* kRun160[] = {"Euro"};
constexpr const char* kRun164[] = {"currency"};
constexpr const char* kRun166[] = {"brokenbar"};
constexpr const char* kRun168[] = {"dieresis", "copyright", "ordfeminine"};
// The .notdef holds the place of code 173, so that registered falls on 174.
constexpr const char* kRun172[] = {"logicalnot", ".notdef", "registered", "macron", "degree", "plusminus",
                                   "twosuperior", "threesuperior", "acute", "mu"};
constexpr const char* kRun183[] = {"periodcentered", "cedilla", "onesuperior", "ordmasculine"};
constexpr const char* kRun188[] = {"onequarter", "onehalf", "threequarters"};
// 64 names, filling 192 to 255 exactly.
constexpr const char* kRun192[] = {
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute",
    "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute",
    "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis",
    "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae",
    "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis", "eth",
    "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute",
    "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis"};

// Takes the count from the array's type, so it cannot drift from the table.
template <size_t N>
constexpr DifferenceRun Run(int firstCode, const char* const (&names)[N])
{
    return {firstCode, names, static_cast<int>(N)};
}

// Twelve first codes and 128 names make the 140 elements that kPDFDocDifferencesCount states; a
// change to a table has to be carried over to that constant.
constexpr DifferenceRun kPDFDocRuns[] = {
    Run(24, kRun24),   Run(39, kRun39),   Run(96, kRun96),   Run(128, kRun128),
    Run(160, kRun160), Run(164, kRun164), Run(166, kRun166), Run(168, kRun168),
    Run(172, kRun172), Run(183, kRun183), Run(188, kRun188), Run(192, kRun192),
};

constexpr int kCodeMask = 0xFF;

} // namespace

CPDFEncoding::CPDFEncoding() : CPDFDataStruct(kStructId) {}

CPDFEncoding::~CPDFEncoding() = default;

bool CPDFEncoding::IsEncoding(const CPDFDict& dict)
{
    // GetAtom hands out the entry as stored, so a reference shows up here as a reference and is
    // not followed.
    CPDFAtom* type = dict.GetAtom("Type");
    if (!type || type->IsRef())
        return true;
    // A direct Type that is not a name makes the cast null and the dictionary is refused.
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("Encoding");
}

bool CPDFEncoding::Create(CPDFDoc* doc)
{
    // Binds the owner before Set_Type, which needs it.
    SetOwner(doc);
    return Set_Type();
}

bool CPDFEncoding::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The typing matters to UpdateDifferences, which takes only integer objects as codes.
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeNumberArrayKey(*this, doc, "Differences", CPDFTyping::kSkipUnresolved); });
}

std::unique_ptr<CPDFObject> CPDFEncoding::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

std::unique_ptr<CPDFEncoding> CPDFEncoding::CreatePDFDocEncoding(CPDFDoc* doc)
{
    auto encoding = std::make_unique<CPDFEncoding>();
    auto differences = std::make_unique<CPDFArray>();
    // Taken before the move, because the array is filled after the encoding has become its owner.
    CPDFArray* array = differences.get();
    if (!encoding->Create(doc) || !encoding->Set_Differences(std::move(differences)))
        return nullptr;
    for (const DifferenceRun& run : kPDFDocRuns) {
        // Each run adds its first code and then its names, as in 24 /breve /caron, the form that
        // UpdateDifferences reads back.
        array->PushObj(doc, NewInt(run.firstCode));
        for (int i = 0; i < run.count; ++i)
            array->PushObj(doc, NewName(run.names[i]));
    }
    return encoding;
}

FontEncoding* CPDFEncoding::GetFontEncoding()
{
    // The map is kept once built. Set_Differences does not reset it, so after a change to the
    // array UpdateDifferences has to be called to bring it up to date.
    if (!differences_ && !UpdateDifferences())
        return nullptr;
    return differences_.get();
}

bool CPDFEncoding::UpdateDifferences()
{
    // Starting from an empty map drops the pairs of an earlier build. A missing array then counts
    // as success with no pairs.
    differences_ = std::make_unique<FontEncoding>();
    CPDFDoc* doc = GetOwner();
    return Report(doc, "CPDFEncoding", "UpdateDifferences", false, [&] {
        CPDFArray* array = Get_Differences();
        // A pair needs a code and a name, so fewer than two elements define nothing.
        if (!array || array->GetCount() < 2)
            return true;
        // Names before the first code have no code: they are passed over.
        int code = -1;
        // For 65 /A /B 255 /x /y the map gets 65 A, 66 B, 255 x and 0 y. Elements that are neither
        // integers nor names are passed over without moving the code.
        for (int index = 0; index < array->GetCount(); ++index) {
            CPDFObject* element = array->GetObj(doc, index);
            if (auto* number = ObjectCast<CPDFNumber>(element, kInteger)) {
                // The mask brings each number into 0 to 255, so 300 becomes 44 and -1 becomes 255.
                // After the first number code is therefore never negative again.
                code = number->GetInt() & kCodeMask;
            } else if (auto* name = ObjectCast<CPDFName>(element, kName)) {
                if (code < 0)
                    continue;
                // A name too long for any glyph-name buffer leaves its code without a name.
                if (name->GetLength() <= FontEncoding::kMaxGlyphNameLength &&
                    !differences_->Define(static_cast<unsigned char>(code), name->GetText()))
                    throw CPDFException("CPDFEncoding", "UpdateDifferences", 5, "");
                // Advances even when the name was too long to define, so the names after it keep
                // their codes.
                code = (code + 1) & kCodeMask;
            }
        }
        return true;
    });
}

CPDFName* CPDFEncoding::Get_BaseEncoding() const
{
    return GetOf<CPDFName>(*this, GetOwner(), "BaseEncoding", kName);
}

CPDFArray* CPDFEncoding::Get_Differences() const
{
    return GetOf<CPDFArray>(*this, GetOwner(), "Differences", kArray);
}

bool CPDFEncoding::Set_Differences(std::unique_ptr<CPDFArray> array)
{
    return Set(*this, GetOwner(), "Differences", std::move(array));
}

bool CPDFEncoding::Set_Type()
{
    return Set(*this, GetOwner(), "Type", NewName("Encoding"));
}
