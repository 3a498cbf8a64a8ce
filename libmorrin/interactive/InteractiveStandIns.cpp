// Stand-ins for the interactive classes not built yet; see the header.
#include "InteractiveStandIns.h"

#include "interactive/CPDFAnnotation.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

#include <string>
#include <string_view>

namespace InteractiveStandIns {

std::unique_ptr<CPDFObject> LoadAppearanceForm(CPDFDoc*, CPDFStream&, bool)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadAddActDict(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadMarkup3DExData(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

namespace {

// Runs of Differences: the first code, then the names of consecutive codes.
struct DifferencesRun
{
    int firstCode;
    const char* names;
};

constexpr DifferencesRun kPDFDocDifferences[] = {
    {24, "breve caron circumflex dotaccent hungarumlaut ogonek ring tilde"},
    {39, "quotesingle"},
    {96, "grave"},
    {128, "bullet dagger daggerdbl ellipsis emdash endash florin fraction guilsinglleft guilsinglright minus "
          "perthousand quotedblbase quotedblleft quotedblright quoteleft quoteright quotesinglbase trademark fi fl "
          "Lslash OE Scaron Ydieresis Zcaron dotlessi lslash oe scaron zcaron"},
    {160, "Euro"},
    {164, "currency"},
    {166, "brokenbar"},
    {168, "dieresis copyright ordfeminine"},
    {172, "logicalnot .notdef registered macron degree plusminus twosuperior threesuperior acute mu"},
    {183, "periodcentered cedilla onesuperior ordmasculine"},
    {188, "onequarter onehalf threequarters"},
    {192, "Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis "
          "Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply "
          "Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex atilde "
          "adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
          "eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex "
          "udieresis yacute thorn ydieresis"},
};

bool AppendNames(CPDFArray& differences, std::string_view names)
{
    while (!names.empty()) {
        size_t end = names.find(' ');
        std::string name(names.substr(0, end));
        if (!differences.PushObj(nullptr, std::make_unique<CPDFName>(name.c_str())))
            return false;
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
    }
    return true;
}

} // namespace

std::unique_ptr<CPDFObject> CreatePDFDocEncoding(CPDFDoc* doc)
{
    auto encoding = std::make_unique<CPDFDict>();
    auto differences = std::make_unique<CPDFArray>();
    for (const DifferencesRun& run : kPDFDocDifferences) {
        if (!differences->PushObj(nullptr, std::make_unique<CPDFInt>(run.firstCode)) ||
            !AppendNames(*differences, run.names))
            return nullptr;
    }
    if (!encoding->SetObj(doc, "Type", std::make_unique<CPDFName>("Encoding")) ||
        !encoding->SetObj(doc, "Differences", std::move(differences)))
        return nullptr;
    return encoding;
}

std::unique_ptr<CPDFObject> CreateType1Font(CPDFDoc* doc, const char* baseFont, const CPDFObjRef* encoding)
{
    auto font = std::make_unique<CPDFDict>();
    if (!font->SetObj(doc, "Type", std::make_unique<CPDFName>("Font")) ||
        !font->SetObj(doc, "Subtype", std::make_unique<CPDFName>("Type1")) ||
        !font->SetObj(doc, "BaseFont", std::make_unique<CPDFName>(baseFont)))
        return nullptr;
    if (encoding && !font->SetRef("Encoding", *encoding))
        return nullptr;
    return font;
}

uint32_t SubtypeKind(CPDFDoc* doc, const CPDFDict& annot)
{
    if (auto* annotation = TypedCast<const CPDFAnnotation>(&annot); annotation && annotation->GetKind() != 0)
        return annotation->GetKind();
    auto* subtype = ObjectCast<CPDFName>(annot.GetObj(doc, "Subtype"), CPDFObject::kName);
    if (!subtype)
        return 0;
    if (subtype->Is("Widget"))
        return CPDFAnnotation::kWidget;
    return CPDFAnnotation::GetSubtypeKind(subtype->ToString().c_str());
}

CPDFArray* GetLinkDestArray(CPDFDoc* doc, const CPDFDict& annot)
{
    if (CPDFObject* dest = annot.GetObj(doc, "Dest"))
        return ObjectCast<CPDFArray>(dest, CPDFObject::kArray);
    auto* action = ObjectCast<CPDFDict>(annot.GetObj(doc, "A"), CPDFObject::kDictionary);
    auto* kind = action ? ObjectCast<CPDFName>(action->GetObj(doc, "S"), CPDFObject::kName) : nullptr;
    if (!kind || !kind->Is("GoTo"))
        return nullptr;
    return ObjectCast<CPDFArray>(action->GetObj(doc, "D"), CPDFObject::kArray);
}

} // namespace InteractiveStandIns
