// CMyPDFDriver: the PAGE element: the output opened at the first page,
// template pages copied through the duplicate-object hint cache, blank pages.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/FileUtil.h"
#include "base/Load.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "interactive/CPDFAcroForm.h"
#include "object/CPDFArray.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFRect.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/CPlace.h"

namespace {

// The copies of one template page tried before its copies are merged as objects for good.
constexpr int kPrepareTries = 3;

// Rotations that swap the page's width and height.
bool IsQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

// Finds a blank page's size that no viewer shows (not a number from kSmallestPageSize
// to kLargestPageSize) and gives it as "KEY=value".
bool FindInvalidPageSize(float width, float height, TempString& found)
{
    for (const auto& [key, value] : {std::pair<const char*, float>{"WIDTH", width}, {"HEIGHT", height}}) {
        if (!(value >= kSmallestPageSize && value <= kLargestPageSize)) {
            found.Format("%s=%f", key, static_cast<double>(value));
            return true;
        }
    }
    return false;
}

}  // namespace

bool CMyPDFDriver::BeginPage(const char* src, int32_t pos, float width, float height)
{
    LogLine("Begin PAGE");
    LogLine("\tSRC=%s POS=%ld WIDTH=%f HEIGHT=%f", Text(src), static_cast<long>(pos), width, height);
    return RunBegin("VESK", "PAGE", [&] {
        // A page whose End PAGE never ran stays in the document, as the object path left
        // it; nothing of it carries over to the new page (its own resources above all).
        if (!OpenOutput() || !MergePendingPage())
            return false;
        ResetPage();
        bool added = (src && *src) ? AddPageFrom(src, pos) : CreateBlankPage(width, height);
        return added && GetMediaBox();
    });
}

bool CMyPDFDriver::OpenOutput()
{
    if (!doc_) {
        Fail("cannot save PDF Document: %s", outputPath_.GetText());
        return false;
    }
    if (doc_->IsStreaming())
        return true;
    if (doc_->Save(outputPath_.GetText()))
        return true;
    FailWithRecord(doc_->GetError(), "cannot save PDF Document: %s", NameWithCause(outputPath_.GetText(), doc_->GetError()).c_str());
    return false;
}

bool CMyPDFDriver::AddPageFrom(const char* src, int32_t pos)
{
    // The file's state is taken anew for every page, so that a template changed under
    // its name is not taken for the one kept; the key's buffer is reused.
    CPDFDupObjHintCacheKey& key = pageKey_;
    const bool keyed = CPDFDupObjHintCacheKey::CreateFromFile(src, &key);
    // A template kept open under the same file state was checked when it was
    // opened: the rows after the first ask the system for nothing more.
    if (keyed && templates_.count(key))
        return MergeTemplatePage(src, pos, &key);
    struct stat status;
    if (!StatFile(src, &status)) {
        Fail("file not found: %s", src);
        return false;
    }
    if (IsPDFFile(src))
        return MergeTemplatePage(src, pos, keyed ? &key : nullptr);
    FileLoad input;
    if (!input.Open(src, -1, 0) || input.GetSize() < 0) {
        Fail("cannot open file: %s: %s", src, input.GetErrorText());
        return false;
    }
    input.Close();
    Fail("invalid format: %s", src);
    return false;
}

bool CMyPDFDriver::MergeTemplatePage(const char* src, int32_t pos, const CPDFDupObjHintCacheKey* key, bool merge)
{
    const bool usePrepared = key && usePreparedPages_;
    auto prepared = preparedPages_.end();
    if (usePrepared) {
        // Looked up through a kept pair whose buffers are reused.
        preparedLookup_.first = *key;
        preparedLookup_.second = pos;
        prepared = preparedPages_.find(preparedLookup_);
    }
    if (!merge && prepared != preparedPages_.end() && prepared->second.page) {
        // The copy is written at End PAGE from the prepared text, unless something
        // inside the page asks for it as objects first.
        pendingPrepared_ = &prepared->second;
        pendingKey_ = prepared->first;
        pendingSource_.AssignCStr(src);
        return true;
    }
    std::unique_ptr<CPDFDoc> unkept;
    CPDFDoc* templateDoc = nullptr;
    if (key) {
        templateDoc = KeptTemplate(src, *key, merge);
    } else {
        // Without the file's state there is no key: the template lives only
        // inside this call and every object is copied anew.
        Exception error;
        unkept = lib_->OpenDoc(src, &error);
        templateDoc = unkept.get();
        if (!templateDoc)
            FailWithRecord(error, "cannot open PDF Document: %s", NameWithCause(src, error).c_str());
    }
    if (!templateDoc)
        return false;
    ScopeGuard closeUnkept([&] {
        if (unkept)
            lib_->CloseDoc(std::move(unkept));
    });
    templateDoc->SetDupMap(key ? dupObjHintCache_.GetMap(*key) : nullptr);
    // Positions count from 1; anything below is no page (and must not wrap around).
    int32_t position = pos > 0 ? pos - 1 : -1;
    // What the document holds before the merge tells at End PAGE whether the copy can
    // be prepared for the next ones.
    CPDFXRef* xref = doc_->GetXRef();
    preparable_ = usePrepared && xref && (prepared == preparedPages_.end() || !prepared->second.settled);
    if (preparable_) {
        CPDFAcroForm* form = catalog_ ? catalog_->Get_AcroForm() : nullptr;
        CPDFArray* fields = form ? form->Get_Fields() : nullptr;
        mergeKey_ = TemplatePageKey(*key, pos);
        mergeSource_.AssignCStr(src);
        mergeBefore_.count = xref->GetCount();
        mergeBefore_.firstFree = xref->GetFirstFree();
        mergeBefore_.fields = fields ? fields->GetCount() : -1;
        CPDFArray* calculated = form ? form->Get_CO() : nullptr;
        mergeBefore_.calculated = calculated ? calculated->GetCount() : 0;
        // Read before the merge, which lets go of each annotation it copied.
        mergeTemplate_ = CPreparedPage::ReadTemplate(*templateDoc, position);
    }
    CPDFObjRef copyRef;
    if (!doc_->MergePage(templateDoc, position, preparable_, &copyRef)) {
        FailWithRecord(doc_->GetError(), "cannot merge PDF Document: %s", NameWithCause(src, doc_->GetError()).c_str());
        return false;
    }
    if (templateDoc->WasTableRebuilt() && rebuiltTold_.insert(src).second)
        LogLine("\tSRC=%s is damaged: it was read by rebuilding its cross-reference table from its objects", src);
    if (!TakeMergedPage(copyRef, "cannot get PDF Page: %ld"))
        return false;
    pageFromKeptTemplate_ = !unkept;
    if (!pageResources_) {
        FailWithDocRecord("cannot get PDF Resources");
        return false;
    }
    return true;
}

CPDFDoc* CMyPDFDriver::KeptTemplate(const char* src, const CPDFDupObjHintCacheKey& key, bool earlierState)
{
    auto kept = templates_.find(key);
    // A template is read only from the file its copies were made from: one let go of is
    // opened again only from it, and one the key of a row's Begin PAGE names (open or
    // not) is used only while the file is still in that state.
    if (kept != templates_.end() && (earlierState || !kept->second) && !IsInState(src, key)) {
        Fail("cannot open PDF Document: %s: the file changed during the merge", src);
        return nullptr;
    }
    if (kept != templates_.end() && kept->second)
        return kept->second.get();
    Exception error;
    std::unique_ptr<CPDFDoc> opened = lib_->OpenDoc(src, &error);
    if (!opened) {
        FailWithRecord(error, "cannot open PDF Document: %s", NameWithCause(src, error).c_str());
        return nullptr;
    }
    return (templates_[key] = std::move(opened)).get();
}

bool CMyPDFDriver::IsInState(const char* src, const CPDFDupObjHintCacheKey& key)
{
    CPDFDupObjHintCacheKey now;
    return CPDFDupObjHintCacheKey::CreateFromFile(src, &now) && !(now < key) && !(key < now);
}

CPDFDoc* CMyPDFDriver::TemplateAgain(const char* src, const CPDFDupObjHintCacheKey& key)
{
    auto kept = templates_.find(key);
    // The key was taken at the row's Begin PAGE: the file is looked at again on every use.
    if (kept == templates_.end() || !IsInState(src, key))
        return nullptr;
    if (!kept->second) {
        Exception error;
        kept->second = lib_->OpenDoc(src, &error);
    }
    return kept->second.get();
}

bool CMyPDFDriver::MergePendingPage()
{
    if (!pendingPrepared_)
        return true;
    pendingPrepared_ = nullptr;
    const TemplatePageKey key = pendingKey_;
    if (!MergeTemplatePage(pendingSource_.GetText(), key.second, &key.first, true)) {
        drawing_.Clear();
        return false;
    }
    return TakePreparedDrawing();
}

void CMyPDFDriver::PrepareTemplatePage()
{
    if (!preparable_ || !page_ || !pageFromKeptTemplate_)
        return;
    preparable_ = false;
    auto kept = templates_.find(mergeKey_.first);
    CPDFObjRefMap* copies = dupObjHintCache_.GetMap(mergeKey_.first);
    if (kept == templates_.end() || !kept->second || !copies)
        return;
    CPreparedPage::Template source = std::exchange(mergeTemplate_, {});
    // The copy exists: the template is let go of before the page is prepared, and read
    // again only for the values of buttons and choices (or a copy merged as objects).
    // A big form's template would otherwise stay in memory beside the prepared page and
    // the first copy, each of which costs about as much.
    lib_->CloseDoc(std::move(kept->second));
    source.open = [this, key = mergeKey_.first, src = std::string(mergeSource_.GetText())] {
        return TemplateAgain(src.c_str(), key);
    };
    bool later = false;
    std::string why;
    std::unique_ptr<CPreparedPage> prepared =
        CPreparedPage::Prepare(*doc_, *page_, pageRef_, mergeBefore_, std::move(source), *copies, &later, &why);
    PreparedTemplatePage& entry = preparedPages_[mergeKey_];
    // The first copies make what all copies share; one that still makes more after
    // them does so for good.
    entry.settled = !prepared && (!later || ++entry.tries >= kPrepareTries);
    if (!prepared) {
        // Said once: a settled template page is not prepared again.
        if (entry.settled)
            LogLine("\tSRC=%s POS=%ld is copied as objects on every page: %s", mergeSource_.GetText(),
                    static_cast<long>(mergeKey_.second), why.empty() ? "a field of the copy cannot be read" : why.c_str());
        return;
    }
    entry.page = std::move(prepared);
    std::copy(pageBox_, pageBox_ + 4, entry.box);
    entry.rotation = pageRotation_;
}

void CMyPDFDriver::CloseTemplates()
{
    // Prepared pages name objects of the templates.
    pendingPrepared_ = nullptr;
    drawing_.Clear();
    preparedPages_.clear();
    for (auto& kept : templates_) {
        if (lib_ && kept.second)
            lib_->CloseDoc(std::move(kept.second));
    }
    templates_.clear();
}

bool CMyPDFDriver::CreateBlankPage(float width, float height)
{
    // Refused before the page is made: a page no viewer shows is no page.
    TempString invalid;
    if (FindInvalidPageSize(width, height, invalid)) {
        Fail("invalid PAGE argument: %s", invalid.GetText());
        return false;
    }
    if (!doc_->CreatePage()) {
        FailWithDocRecord("cannot create PDF Page: %ld", static_cast<long>(doc_->GetPageCount()));
        return false;
    }
    if (!TakeLastPage("cannot create PDF Page: %ld"))
        return false;
    auto mediaBox = std::make_unique<CPDFRect>();
    mediaBox->SetCoords(0, 0, width, height);
    if (!page_->Set_MediaBox(std::move(mediaBox)))
        return false;
    pageResources_ = page_->Get_Resources();
    if (!pageResources_) {
        FailWithDocRecord("cannot get PDF Resources");
        return false;
    }
    return true;
}

// The document's last page becomes the driver's page, with its resources.
bool CMyPDFDriver::TakeLastPage(const char* format)
{
    int32_t count = doc_->GetPageCount();
    pageRef_ = CPDFObjRef();
    page_ = count > 0 ? doc_->GetPage(count - 1, &pageRef_) : nullptr;
    if (!page_) {
        FailWithDocRecord(format, static_cast<long>(count));
        return false;
    }
    pageResources_ = page_->Get_Resources();
    return true;
}

bool CMyPDFDriver::TakeMergedPage(const CPDFObjRef& copyRef, const char* format)
{
    // The merge appended the page as the page tree's last: no walk of the tree finds it again.
    auto* page = copyRef.IsValid() ? TypedCast<CPDFPage>(doc_->GetObj(copyRef)) : nullptr;
    if (!page)
        return TakeLastPage(format);
    doc_->ClearErrorCode();
    page_ = page;
    pageRef_ = copyRef;
    pageResources_ = page_->Get_Resources();
    return true;
}

bool CMyPDFDriver::GetMediaBox()
{
    if (pendingPrepared_) {
        std::copy(pendingPrepared_->box, pendingPrepared_->box + 4, pageBox_);
        pageRotation_ = pendingPrepared_->rotation;
    } else {
        if (!page_ || !page_->GetEffectiveCoords(pageBox_)) {
            FailWithDocRecord("cannot get PDF MediaBox");
            return false;
        }
        pageRotation_ = page_->GetNormalizedRotate();
    }
    float width = pageBox_[2] - pageBox_[0];
    float height = pageBox_[3] - pageBox_[1];
    pageWidth_ = IsQuarterTurn(pageRotation_) ? height : width;
    pageHeight_ = IsQuarterTurn(pageRotation_) ? width : height;
    return true;
}

bool CMyPDFDriver::EndPage()
{
    LogEnd("End PAGE", false);
    // The FIELD objects and the page fields belong to this page only. A page whose
    // End PAGE failed stays in the document: a prepared copy not written yet is merged.
    ScopeGuard forgetPage([&] {
        MergePendingPage();
        fieldCache_.RemoveAll();
        currentField_ = nullptr;
        ResetPage();
    });
    return RunEnd("PAGE", [&] { return WritePage(); });
}

bool CMyPDFDriver::WritePage()
{
    if (pendingPrepared_ && doc_) {
        CPDFDoc* doc = doc_.get();
        // Counted before the write: counting reads the page tree, which clears the
        // document's record of a failure the message must carry.
        const long pageNumber = static_cast<long>(doc->GetPageCount()) + 1;
        if (drawing_.IsStarted() && !drawing_.Finish()) {
            FailWithDocRecord("cannot release PDF Page: %ld %ld", pageNumber, 1L);
            return false;
        }
        switch (pendingPrepared_->page->Write(*doc, fieldCache_, drawing_.IsStarted() ? &drawing_ : nullptr)) {
        case CPreparedPage::kWritten: {
            pendingPrepared_ = nullptr;
            // The objects the drawing added go out as a released page's objects do.
            const bool released = drawing_.Release();
            drawing_.Clear();
            if (!released) {
                FailWithDocRecord("cannot release PDF Page: %ld %ld", pageNumber, 1L);
                return false;
            }
            return true;
        }
        case CPreparedPage::kFailed:
            pendingPrepared_ = nullptr;
            FailWithDocRecord("cannot release PDF Page: %ld %ld", pageNumber, 1L);
            return false;
        case CPreparedPage::kNotWritten:
            break;
        }
    }
    if (!MergePendingPage())
        return false;
    if (!page_ || !doc_)
        return true;
    PrepareTemplatePage();
    if (!ProcessFields(page_->Get_Annots())) {
        Fail("cannot process PDF Field");
        return false;
    }
    if (!page_->ReleaseAnnots()) {
        FailWithDocRecord("cannot release PDF Annotation");
        return false;
    }
    // The page this row appended is the document's last: pageRef_ names it, and no page is
    // appended while a row's page is open (Begin PAGE merges a pending one before its own).
    int32_t count = -1;
    bool released = false;
    if (pageRef_.IsValid()) {
        released = doc_->ReleaseLastPage(pageRef_, count);
    } else {
        count = doc_->GetPageCount();
        released = doc_->ReleasePage(count - 1);
    }
    if (!released) {
        FailWithDocRecord("cannot release PDF Page: %ld %ld", static_cast<long>(count), 1L);
        return false;
    }
    return true;
}

void CMyPDFDriver::ResetPage()
{
    page_ = nullptr;
    pageResources_ = nullptr;
    pageFromKeptTemplate_ = false;
    pendingPrepared_ = nullptr;
    drawing_.Clear();
    preparable_ = false;
    pageResourcesOwn_ = false;
    pageFontNames_.clear();
    barcodeStateName_.Clear();
    pageRef_ = CPDFObjRef();
    for (float& coordinate : pageBox_)
        coordinate = 0;
    pageRotation_ = 0;
    pageWidth_ = 0;
    pageHeight_ = 0;
}
