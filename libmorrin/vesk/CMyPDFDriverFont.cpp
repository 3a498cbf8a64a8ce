// CMyPDFDriver: the FONT element, which makes a font available to the current page
// under a name of the caller's, creating it at most once per document (font cache).
#include <cstring>
#include <string>

#include "base/FileUtil.h"
#include "document/CPDFResDict.h"
#include "font/CPDFFont.h"
#include "object/CPDFName.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

namespace {

// A font kind of the FONT element, how it is made and the texts of its failures.
struct FontKind
{
    const char* subtype;
    std::unique_ptr<CPDFFont> (*create)(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    const char* createFailed;
    const char* defineFailed;
};
const FontKind kFontKinds[] = {
    {"TYPE1", CPDFFont::CreateAFMFont, "cannot create PDF Type1Font: %s", "cannot define PDF Type1Font: %s"},
    {"TRUETYPE", CPDFFont::CreateTrueTypeFont, "cannot create PDF TrueTypeFont: %s",
     "cannot define PDF TrueTypeFont: %s"},
};

const FontKind* FindFontKind(const char* subtype)
{
    for (const FontKind& kind : kFontKinds) {
        if (std::strcmp(subtype, kind.subtype) == 0)
            return &kind;
    }
    return nullptr;
}

}  // namespace

bool CMyPDFDriver::BeginFont(const char* subtype, const char* baseFont, const char* name)
{
    LogLine("Begin FONT");
    LogLine("\tSUBTYPE=%s BASEFONT=%s NAME=%s", Text(subtype), Text(baseFont), Text(name));
    if (RefuseMissing("FONT", {{"SUBTYPE", subtype}, {"BASEFONT", baseFont}, {"NAME", name}}) ||
        RefuseNonShiftJIS("FONT", {{"BASEFONT", baseFont}}))
        return false;
    return RunBegin("PAGE", "FONT", [&] { return DefineFont(subtype, baseFont, name); });
}

bool CMyPDFDriver::DefineFont(const char* subtype, const char* baseFont, const char* name)
{
    const FontKind* kind = FindFontKind(subtype);
    if (!kind) {
        Fail("unknown font SUBTYPE: %s (TYPE1 or TRUETYPE)", subtype);
        return false;
    }
    // The base-font name is looked up as a file name (AFM and CMap files): never a path.
    if (!IsBareFileName(baseFont)) {
        Fail("invalid BASEFONT: %s (a font name, not a path)", baseFont);
        return false;
    }
    if (!PreparePageForDrawing())
        return false;
    const FontCacheKey key(subtype, baseFont);
    CPDFObjRef reference;
    if (fontCache_.Find(key, &reference)) {
        if (AddFontRef(name, reference))
            return true;
        Fail("cannot define PDF Font: %s", name);
        return false;
    }
    std::unique_ptr<CPDFFont> font = kind->create(doc_.get(), CPDFName(baseFont), CPDFName(""));
    if (!font) {
        FailWithDocRecord(kind->createFailed, baseFont);
        return false;
    }
    // Every later page of the document names the same object: it stays in memory
    // until the document is finished.
    font->SetReleasable(false);
    if (!doc_->RegistObj(std::move(font), &reference) || !AddFontRef(name, reference)) {
        if (reference.IsValid())
            doc_->DeleteObj(reference);
        FailWithDocRecord(kind->defineFailed, name);
        return false;
    }
    fontCache_.Insert(key, reference);
    return true;
}

bool CMyPDFDriver::AddFontRef(const char* name, const CPDFObjRef& reference)
{
    const CPDFName category("Font");
    CPDFName resourceName(name);
    if (!OwnResourceCategory("Font"))
        return false;
    auto* fonts = ObjectCast<CPDFDict>(pageResources_->GetObj(doc_.get(), category), CPDFObject::kDictionary);
    CPDFAtom* taken = fonts ? fonts->GetAtom(resourceName) : nullptr;
    const bool sameFont = taken && taken->IsRef() && *static_cast<CPDFObjRef*>(taken) == reference;
    // A name the page uses already keeps its font: the template's text, and labels
    // drawn before, still render with it.
    if (taken && !sameFont) {
        const std::string prefix = std::string(name) + "_";
        if (!pageResources_->GetUniqueNameWithPrefix(category, resourceName, prefix.c_str()))
            return false;
    }
    if (!sameFont && !pageResources_->AddResourceRef(category, resourceName, reference))
        return false;
    pageFontNames_[name] = std::string(resourceName.GetText(), static_cast<size_t>(resourceName.GetLength()));
    return true;
}

bool CMyPDFDriver::EndFont()
{
    LogEnd("End FONT", false);
    return RunEnd("FONT", [] { return true; });
}
