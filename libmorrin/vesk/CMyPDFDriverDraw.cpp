// CMyPDFDriver: what the drawing elements (FONT, LABEL, IMAGE, PLACE, BARCODE)
// share: the page placement matrix, the content appended to a page, resources of
// the page's own and the resource names they add.
#include <memory>

#include "base/Matrix.h"
#include "content/CPDFExtGState.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "font/CPDFFont.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/CPreparedDrawing.h"

void CMyPDFDriver::GetPlacementMatrix(float values[6]) const
{
    float tx = 0;
    float ty = 0;
    if (pageRotation_ == 90) {
        ty = -pageHeight_;
    } else if (pageRotation_ == 180) {
        tx = -pageWidth_;
        ty = -pageHeight_;
    } else if (pageRotation_ == 270) {
        tx = -pageWidth_;
    }
    Matrix matrix;
    matrix.Concat(1, 0, 0, 1, tx, ty);
    matrix.Rotate(static_cast<float>(pageRotation_));
    matrix.Concat(1, 0, 0, 1, pageBox_[0], pageBox_[1]);
    const float result[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
    std::copy(result, result + 6, values);
}

bool CMyPDFDriver::PreparePageForDrawing()
{
    // A prepared copy stays prepared: what the row draws is written with its text.
    if (pendingPrepared_ && StartPreparedDrawing())
        return true;
    if (!MergePendingPage())
        return false;
    // The copy is changed: later copies of its template are prepared from it as it was.
    PrepareTemplatePage();
    preparable_ = false;
    if (!doc_ || !page_ || !pageResources_) {
        FailWithDocRecord("cannot get PDF Resources");
        return false;
    }
    return OwnPageResources();
}

bool CMyPDFDriver::StartPreparedDrawing()
{
    if (drawing_.IsStarted())
        return true;
    const CPreparedPage& page = *pendingPrepared_->page;
    if (!doc_ || !drawing_.Start(*doc_, page.GetPageEntry("Contents"), page.GetPageEntry("Resources")))
        return false;
    pageResources_ = drawing_.GetResources();
    pageResourcesOwn_ = true;
    return true;
}

bool CMyPDFDriver::TakePreparedDrawing()
{
    if (!drawing_.IsStarted())
        return true;
    preparable_ = false;
    // Resources written already (the copy was to be written at End PAGE) are no longer
    // in memory: the row draws nothing more.
    const bool written = drawing_.IsFinished();
    if (!page_ || !drawing_.MoveTo(*page_) || !(written || (pageResources_ = page_->Get_Resources()))) {
        drawing_.Clear();
        FailWithDocRecord("cannot add PDF Contents");
        return false;
    }
    if (written)
        pageResources_ = nullptr;
    pageResourcesOwn_ = true;
    return true;
}

bool CMyPDFDriver::OwnPageResources()
{
    if (pageResourcesOwn_)
        return true;
    // Resources that other pages name too (the copies of one template page share one
    // dictionary, kept in memory for them) or that the page inherits are not changed:
    // the page gets a copy of its own.
    CPDFObject* own = page_->GetObj(doc_.get(), "Resources");
    if (own == pageResources_ && pageResources_->IsReleasable()) {
        pageResourcesOwn_ = true;
        return true;
    }
    std::unique_ptr<CPDFResDict> copy = CopyResourcesKeepingReferences(*doc_, *pageResources_);
    if (!copy) {
        Fail("cannot get PDF Resources");
        return false;
    }
    if (!page_->Set_Resources(std::move(copy)) || !(pageResources_ = page_->Get_Resources())) {
        FailWithDocRecord("cannot get PDF Resources");
        return false;
    }
    pageResourcesOwn_ = true;
    return true;
}

bool CMyPDFDriver::OwnResourceCategory(const char* category)
{
    CPDFAtom* atom = pageResources_->GetAtom(category);
    if (!atom || !atom->IsRef())
        return true;
    // An indirect category dictionary may be named by other pages too.
    auto* shared = ObjectCast<CPDFDict>(pageResources_->GetObj(doc_.get(), category), CPDFObject::kDictionary);
    std::unique_ptr<CPDFAtom> copy = shared ? CopyKeepingReferences(*shared) : nullptr;
    return copy && pageResources_->SetAtom(CPDFName(category), std::move(copy));
}

void CMyPDFDriver::StartPlacedContent(CPDFGraphObjs& content) const
{
    float placement[6];
    GetPlacementMatrix(placement);
    content.Add_q();
    content.Add_cmFromArray(placement);
}

bool CMyPDFDriver::AddPlacedContent(CPDFGraphObjs& content, bool atEnd)
{
    content.Add_Q();
    if (drawing_.IsStarted())
        return AddPreparedContent(content, atEnd);
    // AddContents records its failure (message and record lines) before it throws.
    try {
        return AddContents(doc_.get(), page_, content, atEnd);
    } catch (const ErrorRecord&) {
        return false;
    }
}

bool CMyPDFDriver::AddPreparedContent(const CPDFGraphObjs& content, bool atEnd)
{
    CPDFStream stream;
    CPDFException error;
    if (!content.UpdateContents(&error, stream)) {
        FailWithRecord(error, "cannot update PDF Contents");
        return false;
    }
    if (!stream.EncodeFlate(false, &error)) {
        FailWithRecord(error, "cannot encode PDF Contents");
        return false;
    }
    if (!drawing_.AddContents(stream, atEnd)) {
        FailWithDocRecord("cannot add PDF Contents");
        return false;
    }
    return true;
}

bool CMyPDFDriver::AddXObjectRef(const char* prefix, const CPDFObjRef& reference, CPDFName& name)
{
    const CPDFName category("XObject");
    if (!OwnResourceCategory("XObject") || !pageResources_->GetUniqueNameWithPrefix(category, name, prefix)) {
        name = CPDFName("");
        return false;
    }
    return pageResources_->AddResourceRef(category, name, reference);
}

bool CMyPDFDriver::AddTransparencyState(float alpha, CPDFName& name)
{
    auto state = std::make_unique<CPDFExtGState>();
    if (!OwnResourceCategory("ExtGState") || !state->Create(doc_.get()) || !state->Set_CA(alpha) ||
        !state->Set_ca(alpha) || !pageResources_->GetUniqueName(name, *state)) {
        return false;
    }
    return pageResources_->AddResource(name, std::move(state));
}

CPDFFont* CMyPDFDriver::FindPageFont(const char* name, TempString& resourceName)
{
    auto given = pageFontNames_.find(name);
    resourceName.AssignCStr(given != pageFontNames_.end() ? given->second.c_str() : name);
    if (!pageResources_)
        return nullptr;
    return dynamic_cast<CPDFFont*>(pageResources_->FindResource(CPDFName("Font"), CPDFName(resourceName.GetText())));
}
