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
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

namespace {

// A copy of value for another holder in the same document: dictionaries and arrays
// are copied, references stay references to the same objects and are never followed
// (what they name may be written out already). Typed values become plain ones, which
// write the same. Null when value nests too deep.
std::unique_ptr<CPDFAtom> CopyKeepingReferences(const CPDFAtom& value, int depth)
{
    if (depth > CPDFObject::kMaxNesting)
        return nullptr;
    if (value.IsRef())
        return std::make_unique<CPDFObjRef>(static_cast<const CPDFObjRef&>(value));
    const auto& object = static_cast<const CPDFObject&>(value);
    if (auto* dict = ObjectCast<CPDFDict>(const_cast<CPDFObject*>(&object), CPDFObject::kDictionary)) {
        auto copy = std::make_unique<CPDFDict>();
        for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
            std::unique_ptr<CPDFAtom> element = entry.second ? CopyKeepingReferences(*entry.second, depth + 1) : nullptr;
            if (!element || !copy->SetAtom(entry.first, std::move(element)))
                return nullptr;
        }
        return copy;
    }
    if (auto* array = ObjectCast<CPDFArray>(const_cast<CPDFObject*>(&object), CPDFObject::kArray)) {
        auto copy = std::make_unique<CPDFArray>();
        for (int i = 0; i < array->GetCount(); ++i) {
            CPDFAtom* atom = array->GetAtom(i);
            std::unique_ptr<CPDFAtom> element = atom ? CopyKeepingReferences(*atom, depth + 1) : nullptr;
            if (!element || !copy->PushAtom(std::move(element)))
                return nullptr;
        }
        return copy;
    }
    if (object.IsA(CPDFObject::kStream))
        return nullptr;
    return object.Duplicate(nullptr, nullptr);
}

}  // namespace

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
    if (!MergePendingPage())
        return false;
    // The copy is changed: later copies of its template are not written from it.
    preparable_ = false;
    if (!doc_ || !page_ || !pageResources_) {
        FailWithDocRecord("cannot get PDF Resources");
        return false;
    }
    return OwnPageResources();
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
    auto copy = std::make_unique<CPDFResDict>();
    copy->SetOwner(doc_.get());
    for (const CPDFDict::Entries::Entry& entry : pageResources_->GetEntries()) {
        std::unique_ptr<CPDFAtom> value = entry.second ? CopyKeepingReferences(*entry.second, 0) : nullptr;
        if (!value || !copy->SetAtom(entry.first, std::move(value))) {
            Fail("cannot get PDF Resources");
            return false;
        }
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
    std::unique_ptr<CPDFAtom> copy = shared ? CopyKeepingReferences(*shared, 0) : nullptr;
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
    // AddContents records its failure (message and record lines) before it throws.
    try {
        return AddContents(doc_.get(), page_, content, atEnd);
    } catch (const ErrorRecord&) {
        return false;
    }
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
