// CMyPDFDriver: the BARCODE and BRCDPARAM elements, which draw one linear barcode of
// the collected text with its text font and the document's barcode graphics state.
#include <cstring>
#include <string>

#include "content/CPDFExtGState.h"
#include "content/CPDFGraphObj.h"
#include "document/CPDFResDict.h"
#include "font/CPDFFont.h"
#include "font/CPDFT42FontEmbedder.h"
#include "object/CPDFName.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CBarcode.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/barcode/BarcodeTables.h"
#include "vesk/barcode/CBrcdException.h"

namespace {

// The barcode text font: its resource name and its font-cache entry.
constexpr const char* kBarcodeFont = "OCRB";
// Pairs with kBarcodeFont to form the fontCache_ key, so the lookup and the insert in
// DefineBarcodeFont meet on the same entry.
constexpr const char* kBarcodeFontKind = "TRUETYPE";

// The symbology names a TYPE may take, as "JAN, Postal, ... or CODE128".
std::string AcceptedTypes()
{
    std::string names;
    for (int kind = 0; kind < BarcodeTables::kKinds; ++kind) {
        // The last name gets " or " and the ones between get a comma: with three kinds, kind 1
        // tests 2 < 3 and adds ", ", kind 2 tests 3 < 3 and adds " or ", giving "A, B or C".
        if (kind > 0)
            names += kind + 1 < BarcodeTables::kKinds ? ", " : " or ";
        names += BarcodeTables::kKindNames[kind];
    }
    return names;
}

}  // namespace

// Only prepares the barcode: it is built and checked here, its text gathers in characters_, and
// EndBarcode does the drawing.
bool CMyPDFDriver::BeginBarcode(const char* type, float x, float y, const char* width, const char* height,
                                int32_t rotate)
{
    LogLine("Begin BARCODE");
    LogLine("\tTYPE=%s X=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d", Text(type), x, y, Text(width), Text(height), rotate);
    if (RefuseMissing("BARCODE", {{"TYPE", type}}))
        return false;
    return RunBegin("PAGE", "BARCODE", [&] {
        // A barcode of no symbology would draw nothing while every call succeeds.
        if (GetBrcdType(type) < 0) {
            // Built only for its type name, which goes into the message; it is not thrown.
            const CBrcdException unknown("CBarcode", "CBarcode", kBrcdUnknownSymbolType);
            Fail("%s: %s (%s)", unknown.GetTypeName(), type, AcceptedTypes().c_str());
            return false;
        }
        auto barcode = std::make_unique<CBarcode>(type, x, y, width, height, rotate, &barcodeFontMetrics_);
        TempString invalid;
        if (barcode->FindInvalidArgument(invalid)) {
            Fail("invalid BARCODE argument: %s", invalid.GetText());
            return false;
        }
        // Stored only after both checks pass, so a refused element does not replace barcode_.
        // Clearing characters_ keeps text collected earlier out of the barcode data.
        barcode_ = std::move(barcode);
        characters_.Clear();
        return true;
    });
}

bool CMyPDFDriver::BeginBrcdParam(int32_t checkDigit, int32_t dispChar, bool embedFont, bool transparent)
{
    LogLine("Begin BRCDPARAM");
    LogLine("\tCHECKDIGIT=%d DISPCHAR=%d EMBEDFONT=%s TRANSPARENT=%s", checkDigit, dispChar, Flag(embedFont),
            Flag(transparent));
    return RunBegin("BARCODE", "BRCDPARAM", [&] {
        if (barcode_)
            barcode_->SetParam(checkDigit, dispChar, embedFont, transparent);
        // Text collected between the start of BARCODE and this element is dropped and is not
        // encoded. EndBrcdParam does not clear, so what is collected from here on counts as data.
        characters_.Clear();
        return true;
    });
}

bool CMyPDFDriver::EndBrcdParam()
{
    LogEnd("End BRCDPARAM", false);
    return RunEnd("BRCDPARAM", [] { return true; });
}

bool CMyPDFDriver::EndBarcode()
{
    LogEnd("End BARCODE", true);
    // The element object and its text go whether the barcode is drawn or not.
    std::unique_ptr<CBarcode> barcode = std::move(barcode_);
    const TempString data = characters_;
    characters_.Clear();
    // Without a barcode_ there is nothing to draw and the element still ends successfully.
    return RunEnd("BARCODE", [&] { return !barcode || DrawBarcode(*barcode, data); });
}

// The order matters: data and size are checked first, then the page, font and graphics state are
// made ready, and the content is appended last, once Draw has succeeded.
bool CMyPDFDriver::DrawBarcode(CBarcode& barcode, const TempString& data)
{
    // Data the symbology refuses is refused before anything is added to the page.
    CBrcdException refused;
    if (!barcode.Check(data.GetText(), data.GetLength(), &refused)) {
        Fail("%s", refused.GetTypeName());
        return false;
    }
    TempString oversize;
    if (barcode.FindOversize(oversize)) {
        Fail("invalid BARCODE argument: %s", oversize.GetText());
        return false;
    }
    // The page must be prepared first, because that step sets pageResources_ and makes it the
    // page's own, and DefineBarcodeFont looks up and adds its font there.
    if (!PreparePageForDrawing() || !DefineBarcodeFont(barcode))
        return false;
    // Stays null when the barcode names no font, and Draw is then given null. A named font must be
    // in the page's resources by now; DefineBarcodeFont adds only the one named kBarcodeFont.
    CPDFFont* font = nullptr;
    if (const char* fontName = barcode.GetFontName()) {
        font = dynamic_cast<CPDFFont*>(pageResources_->FindResource(CPDFName("Font"), CPDFName(fontName)));
        if (!font) {
            Fail("font not found: %s", fontName);
            return false;
        }
    }
    TempString stateName;
    if (!DefineBarcodeState(stateName))
        return false;
    CPDFGraphObjs content;
    // Opens a saved graphics state with the placement matrix; AddPlacedContent writes the matching
    // restore. If Draw fails in between, the local content is discarded and none of it reaches the
    // page.
    StartPlacedContent(content);
    CBrcdException error;
    if (!barcode.Draw(content, stateName.GetText(), font, data.GetText(), data.GetLength(), &error)) {
        Fail("%s", error.GetTypeName());
        return false;
    }
    // Data left over is logged, not refused: if 23 characters are given and 20 are encoded, the
    // log shows the last 3 and the barcode is still added.
    const long encoded = barcode.EncodedLength(data.GetText(), data.GetLength());
    if (encoded < data.GetLength())
        LogLine("\tnot encoded, past the 20 places of the Postal barcode: %s", data.GetText() + encoded);
    return AddPlacedContent(content, true);
}

// Makes sure the page has the kBarcodeFont resource, trying the cheapest source first: the page
// itself, then the document's cached reference, then a new font. Other font names are left to the
// lookup in DrawBarcode.
bool CMyPDFDriver::DefineBarcodeFont(CBarcode& barcode)
{
    const char* fontName = barcode.GetFontName();
    if (!fontName || std::strcmp(fontName, kBarcodeFont) != 0)
        return true;
    const CPDFName category("Font");
    const CPDFName name(kBarcodeFont);
    if (pageResources_->FindResource(category, name))
        return true;
    // The Font dictionary may be an indirect object shared with other pages, so it must be made
    // the page's own before a font is added to it.
    if (!OwnResourceCategory("Font")) {
        FailWithDocRecord("cannot define PDF Font: %s", kBarcodeFont);
        return false;
    }
    const FontCacheKey key(kBarcodeFontKind, kBarcodeFont);
    CPDFObjRef reference;
    // A cached font is only referenced again, never rebuilt. The barcode's embed setting therefore
    // counts only when the font is created; later barcodes use it as it is.
    if (fontCache_.Find(key, &reference)) {
        if (pageResources_->AddResourceRef(category, name, reference))
            return true;
        FailWithDocRecord("cannot define PDF Font: %s", kBarcodeFont);
        return false;
    }
    // A null result is not yet a failure: embedding is skipped and CreateOCRBFont below supplies
    // the font instead.
    std::unique_ptr<CPDFFont> font = CPDFFont::CreateTrueTypeFont(doc_.get(), name, CPDFName(""));
    if (font && barcode.GetEmbedFont()) {
        bool embedded = false;
        try {
            CPDFT42FontEmbedder embedder;
            embedded = embedder.InitInstance(doc_.get(), font.get()) && embedder.Embed();
        } catch (const ErrorRecord&) {
            // A thrown record is turned into the same failure as a false return, so both are
            // reported by the one message below.
            embedded = false;
        }
        if (!embedded) {
            FailWithDocRecord("cannot embed TrueTypeFont: %s", kBarcodeFont);
            return false;
        }
    }
    if (!font && !(font = CreateOCRBFont(doc_.get()))) {
        FailWithDocRecord("cannot create PDF TrueTypeFont: %s", kBarcodeFont);
        return false;
    }
    // Every later page of the document names the same object: it stays in memory
    // until the document is finished.
    font->SetReleasable(false);
    // Ownership of the font passes to the resources here, so its settings must be made before this
    // call. The reference it fills in is what the cache keeps.
    if (!pageResources_->AddResource(name, std::move(font), &reference)) {
        FailWithDocRecord("cannot define PDF TrueTypeFont: %s", kBarcodeFont);
        return false;
    }
    fontCache_.Insert(key, reference);
    return true;
}

// Gives the resource name of the barcode graphics state, adding it to the page's resources if
// needed. A remembered name is returned without looking at pageResources_, so it must be emptied
// before another page's resources are used.
bool CMyPDFDriver::DefineBarcodeState(TempString& name)
{
    if (!barcodeStateName_.IsEmpty()) {
        name = barcodeStateName_;
        return true;
    }
    CPDFName stateName("");
    bool stored = false;
    if (!OwnResourceCategory("ExtGState")) {
        stored = false;
    } else if (barcodeState_.IsValid()) {
        // The state object already exists in the document, so this page only needs a free name and
        // a reference to it.
        stored = pageResources_->GetUniqueNameWithPrefix(CPDFName("ExtGState"), stateName, "GS") &&
                 pageResources_->AddResourceRef(CPDFName("ExtGState"), stateName, barcodeState_);
    } else {
        auto state = std::make_unique<CPDFExtGState>();
        // The unique name is taken from the state while this function still owns it; AddResource
        // then takes it over and fills barcodeState_, which later calls reference instead of
        // creating another state.
        stored = state->Create(doc_.get()) && state->Set_SA(false) && pageResources_->GetUniqueName(stateName, *state) &&
                 pageResources_->AddResource(stateName, std::move(state), &barcodeState_);
    }
    if (!stored) {
        FailWithDocRecord("cannot define PDF ExtGState: %s", stateName.GetText());
        return false;
    }
    // Remembered only on success, so after a failure the next barcode tries again.
    barcodeStateName_.AssignCStr(stateName.GetText());
    name = barcodeStateName_;
    return true;
}
