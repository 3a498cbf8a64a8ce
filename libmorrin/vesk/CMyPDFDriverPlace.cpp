// CMyPDFDriver: the PLACE element, which draws a page of another PDF file on the
// current page as a form XObject made once per document (place cache).
#include <cmath>
#include <cstring>

#include "content/CPDFGraphObj.h"
#include "content/CPDFGroupAttr.h"
#include "content/CPDFXObject.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/CPlace.h"

namespace {

// ALPHA is a percentage of opacity.
constexpr float kOpaque = 100;

}  // namespace

// Does all the drawing at Begin; EndPlace only logs and closes the nesting.
bool CMyPDFDriver::BeginPlace(const char* src, float x, float y, const char* width, const char* height,
                              int32_t rotate, int32_t pos, bool transparent, const char* layer, float alpha)
{
    LogLine("Begin PLACE");
    LogLine("\tSRC=%s X=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d POS=%ld TRANSPARENT=%s LAYER=%s ALPHA=%f", Text(src), x,
            y, Text(width), Text(height), rotate, static_cast<long>(pos), Flag(transparent), Text(layer), alpha);
    if (RefuseMissing("PLACE", {{"SRC", src}}))
        return false;
    return RunBegin("PAGE", "PLACE", [&] {
        // The comparison is case-sensitive, and a null layer or any value other than BG counts as
        // foreground.
        const bool background = layer && std::strcmp(layer, "BG") == 0;
        const CPlace place(x, y, width, height, rotate);
        return PlacePage(src, place, pos, transparent, background, alpha);
    });
}

// Gets the form from placeCache_ or builds it with CreatePlacedForm, then writes content that
// draws it under a name in this page's resources. Cheap argument checks come first, so a bad file,
// position or opacity fails before the page is touched.
bool CMyPDFDriver::PlacePage(const char* src, const CPlace& place, int32_t pos, bool transparent, bool background,
                             float alpha)
{
    CPDFDupObjHintCacheKey file;
    if (!CPDFDupObjHintCacheKey::CreateFromFile(src, &file)) {
        Fail("file not found: %s", src);
        return false;
    }
    // Page numbers count from 1; nothing below is a page (and must not wrap around).
    if (pos < 1) {
        Fail("cannot get PDF Page: %ld", static_cast<long>(pos));
        return false;
    }
    // Opacity outside 0 to 100 percent is no opacity a viewer can draw.
    if (transparent && !(std::isfinite(alpha) && alpha >= 0 && alpha <= kOpaque)) {
        Fail("invalid PLACE argument: ALPHA=%f", static_cast<double>(alpha));
        return false;
    }
    if (!PreparePageForDrawing())
        return false;
    // The key holds the zero-based page, so POS=3 is stored as 2. It also holds the transparent
    // flag, because only a transparent form carries a group: the same page placed both ways needs
    // two forms.
    const PlaceCacheKey key(file, pos - 1, transparent);
    PlaceCacheValue placed;
    TempString formName;
    if (placeCache_.Find(key, &placed)) {
        // A cached form passed this check with other arguments, so the new ones are checked
        // against its box again.
        if (!CheckPlaceArguments(place, placed))
            return false;
        CPDFName name("");
        // The form object is shared across the document; only a resource name for it is added
        // here.
        if (!AddXObjectRef("Fm", placed.form, name)) {
            Fail("cannot define PDF FormXObject: %s", name.GetText());
            return false;
        }
        formName.AssignCStr(name.GetText());
    } else if (!CreatePlacedForm(src, place, pos, transparent, key, placed, formName)) {
        return false;
    }
    CPDFName stateName("");
    // The percentage becomes a fraction, so ALPHA=25 gives 0.25. Without TRANSPARENT the alpha is
    // neither checked nor used, and Draw gets a null state name.
    if (transparent && !AddTransparencyState(alpha / kOpaque, stateName)) {
        Fail("cannot define PDF ExtGState: %s", stateName.GetText());
        return false;
    }
    CPDFGraphObjs content;
    StartPlacedContent(content);
    place.Draw(content, transparent ? stateName.GetText() : nullptr, formName.GetText(), placed.box);
    // Only a transparent background layer goes underneath the page's content.
    return AddPlacedContent(content, !(transparent && background));
}

// Needs the form's box, so it can run only once the box is known: from the cache, or from the form
// just built.
bool CMyPDFDriver::CheckPlaceArguments(const CPlace& place, const PlaceCacheValue& value)
{
    TempString invalid;
    if (!place.FindInvalidArgument(value.box, invalid))
        return true;
    Fail("invalid PLACE argument: %s", invalid.GetText());
    return false;
}

// Builds the form from the source page, adds it to the page's resources and caches it. On success
// made holds the box and the object reference, and formName the resource name.
bool CMyPDFDriver::CreatePlacedForm(const char* src, const CPlace& place, int32_t pos, bool transparent,
                                    const PlaceCacheKey& key, PlaceCacheValue& made, TempString& formName)
{
    Exception error;
    std::unique_ptr<CPDFDoc> source = lib_->OpenDoc(src, &error);
    if (!source) {
        FailWithRecord(error, "cannot open PDF Document: %s", NameWithCause(src, error).c_str());
        return false;
    }
    // Closes the source on every return below. The guard is declared before the form, so an
    // unstored form is destroyed before the source closes.
    ScopeGuard closeSource([&] { lib_->CloseDoc(std::move(source)); });
    const int32_t pageCount = source->GetPageCount();
    // Gives a clearer message for a position past the end, such as page 5 of a 3-page file. A
    // negative count skips this and leaves the failure to GetPage.
    if (pageCount >= 0 && pos > pageCount) {
        Fail("cannot get PDF Page: %ld: page %ld asked for, %s holds %ld", static_cast<long>(pos),
             static_cast<long>(pos), src, static_cast<long>(pageCount));
        return false;
    }
    CPDFPage* page = source->GetPage(pos - 1);
    if (!page) {
        FailWithRecord(source->GetError(), "cannot get PDF Page: %ld: %s", static_cast<long>(pos),
                       NameWithCause(src, source->GetError()).c_str());
        return false;
    }
    std::unique_ptr<CPDFFormXObj> form = CPDFFormXObj::CreateFromPage(doc_.get(), *page);
    if (!form) {
        FailWithDocRecord("cannot create PDF FormXObject: %s", src);
        return false;
    }
    if (transparent) {
        // The group makes the form composite as one unit, with K marking it as a knockout group in
        // PDF terms.
        auto group = std::make_unique<CPDFTransGrpAttr>();
        if (!group->Create(doc_.get()) || !group->Set_K(true) || !form->Set_Group(std::move(group), true)) {
            FailWithDocRecord("cannot create PDF FormXObject: %s", src);
            return false;
        }
    }
    CPDFException encodeError;
    CPDFRect* box = form->Get_BBox();
    if (!box || !form->EncodeFlate(false, &encodeError)) {
        FailWithRecord(encodeError, "cannot create PDF FormXObject: %s", NameWithCause(src, encodeError).c_str());
        return false;
    }
    // The coordinates are copied out now because box points into the form, which is moved away
    // below.
    box->GetCoords(made.box);
    // Arguments are checked before the form is stored: a refused call adds nothing.
    if (!CheckPlaceArguments(place, made))
        return false;
    CPDFName name("");
    // The order matters: the page needs its own XObject category before a name is chosen and added
    // there. AddResource also fills made.form, the reference later placements use.
    if (!OwnResourceCategory("XObject") || !pageResources_->GetUniqueName(name, *form) ||
        !pageResources_->AddResource(name, std::move(form), &made.form)) {
        FailWithDocRecord("cannot define PDF FormXObject: %s", name.GetText());
        return false;
    }
    formName.AssignCStr(name.GetText());
    // Inserted only after the form is stored, so a cache hit always has a form to refer to. The
    // entry stays even if a later step of this placement fails.
    placeCache_.Insert(key, made);
    return true;
}

bool CMyPDFDriver::EndPlace()
{
    LogEnd("End PLACE", false);
    return RunEnd("PLACE", [] { return true; });
}
