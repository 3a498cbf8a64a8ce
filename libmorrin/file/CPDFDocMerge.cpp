// CPDFDoc's page copy: a page of another document appended to this one with
// its content, resources, attributes and annotations.
#include "CPDFDoc.h"

#include <map>
#include <string_view>
#include <utility>

#include "base/ScopedValue.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "interactive/AnnotStandIns.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"

namespace {

const char kMethod[] = "MergePage";

[[noreturn]] void ThrowMissing(const char* failedCall)
{
    ThrowInternal("CPDFDoc", kMethod, failedCall);
}

// Entries of an annotation that name another annotation of the same page
// (a widget's Parent names a field node instead, never copied: it is dropped).
const char* const kAnnotLinks[] = {"Popup", "Parent", "IRT"};

const char* SetterName(const char* key)
{
    if (std::string_view(key) == "Parent")
        return "CPDFPopupAnnot::Set_Parent()";
    if (std::string_view(key) == "IRT")
        return "CPDFMarkupAnnot::Set_IRT()";
    return "CPDFAnnotation::Set_Popup()";
}

// A step of the copy that failed, named by the call that failed.
[[noreturn]] void ThrowFailed(const char* failedCall)
{
    ThrowInternal("CPDFDoc", kMethod, failedCall);
}

CPDFCatalog& Catalog(const CPDFDoc& doc)
{
    CPDFTrailer* trailer = doc.GetTrailer();
    if (!trailer)
        ThrowMissing("CPDFDoc::GetTrailer()");
    auto* catalog = TypedCast<CPDFCatalog>(trailer->Get_Root());
    if (!catalog)
        ThrowMissing("CPDFTrailer::Get_Root()");
    return *catalog;
}

// One call of MergePage: the copy of one page and what it must undo when it fails.
class PageMerge
{
public:
    PageMerge(CPDFDoc& target, CPDFDoc& source) : target_(target), source_(source) {}

    void Run(int32_t position);
    // The source's pages that the copy may name: the page being copied, once inserted.
    const CPDFPageRefMap& GetPageMap() const { return pageMap_; }
    // Takes the half-built page out of the page tree again; reports nothing.
    void RemoveNewPage();

private:
    void InsertNewPage();
    // The copy rule: the value under key (inherited: from the Parent chain
    // when the page lacks it), copied and stored, indirect when it was.
    void CopyAttr(const char* key, bool inherited);
    void CopyAnnots();
    void CopyAnnot(CPDFArray& annots, CPDFArray& copies, int index);
    void LinkAnnots(CPDFArray& copies);
    // A reference under key of copy renumbered through annotMap_, or removed.
    void MapAnnotRef(CPDFDict& copy, const char* key);
    void CopySeparationInfo();
    void RenumberDests();

    CPDFDoc& target_;
    CPDFDoc& source_;
    CPDFPage* srcPage_ = nullptr;
    CPDFObjRef srcPageRef_;
    CPDFPage* newPage_ = nullptr;
    CPDFObjRef newPageRef_;
    CPDFPageRefMap pageMap_;
    std::map<CPDFObjRef, CPDFObjRef> annotMap_;
};

void PageMerge::Run(int32_t position)
{
    if (target_.IsFDF())
        throw CPDFException("CPDFDoc", kMethod, kUserError, "There is no CPDFPage in FDF file.");
    Catalog(source_);
    CPDFObjRef rootRef;
    if (!Catalog(target_).Get_Pages(&rootRef) || !rootRef.IsValid())
        ThrowMissing("CPDFCatalog::Get_Pages()");
    int32_t srcCount = source_.GetPageCount();
    int32_t dstCount = target_.GetPageCount();
    if (position < 0 || position > static_cast<int64_t>(srcCount) - 1)
        throw CPDFException("CPDFDoc", kMethod, kUserError, "Source page position is out of range.");

    srcPage_ = source_.GetPage(position, &srcPageRef_);
    if (!srcPage_)
        ThrowMissing("CPDFDoc::GetPage()");
    InsertNewPage();
    // From here on whatever the copy reaches names this page by its copy.
    pageMap_[srcPageRef_] = newPageRef_;
    if (!srcPage_->FindAttr("MediaBox", true))
        throw CPDFException("CPDFDoc", kMethod, kInternalError, "The source page has no MediaBox.");
    CopyAttr("MediaBox", true);
    if (!newPage_->Concatenate(*srcPage_)) {
        // The source's record says why a value of its page could not be loaded.
        if (source_.GetError().code != 0)
            target_.RecordError(source_.GetError());
        ThrowMissing("CPDFPage::Concatenate()");
    }
    CopyAttr("CropBox", true);
    CopyAttr("Rotate", true);
    CopyAttr("Thumb", false);
    CopyAnnots();
    // A placeholder, so that the catch-all copy below leaves the beads behind.
    if (!newPage_->SetObj(&target_, "B", std::make_unique<CPDFNull>()))
        ThrowMissing("CPDFPage::SetObj()");
    for (const char* key : {"Dur", "Hid", "Trans"})
        CopyAttr(key, true);
    for (const char* key : {"AA", "PieceInfo", "LastModified", "PlateColor"})
        CopyAttr(key, false);
    CopySeparationInfo();
    for (const char* key : {"ArtBox", "TrimBox", "BleedBox", "ID", "PZ"})
        CopyAttr(key, false);
    if (!srcPage_->DuplicateTo(*newPage_, &target_, &source_, false))
        ThrowMissing("CPDFDict::Duplicate()");
    newPage_->RemoveObj(&target_, "B");
    srcPage_ = nullptr;
    if (!source_.ReleasePage(position))
        ThrowMissing("CPDFDoc::ReleasePage()");

    newPage_ = target_.GetPage(dstCount);
    if (!newPage_)
        ThrowMissing("CPDFDoc::GetPage()");
    RenumberDests();
}

void PageMerge::InsertNewPage()
{
    CPDFObjRef rootRef;
    CPDFPages* root = Catalog(target_).Get_Pages(&rootRef);
    auto page = std::make_unique<CPDFPage>();
    if (!page->Create(CPDFObjRef(), &target_))
        ThrowFailed("CPDFPage::Create()");
    CPDFPage* inserted = page.get();
    CPDFObjRef pageRef;
    if (!root || !root->InsertPage(-1, std::move(page), rootRef, &pageRef))
        ThrowFailed("CPDFPages::InsertPage()");
    newPage_ = inserted;
    newPageRef_ = pageRef;
}

void PageMerge::CopyAttr(const char* key, bool inherited)
{
    CPDFObjRef reference;
    CPDFObject* value = srcPage_->FindAttr(key, inherited, &reference);
    if (!value)
        return;
    std::unique_ptr<CPDFObject> copy = value->Duplicate(&target_, &source_);
    if (!copy)
        ThrowFailed("CPDFObject::Duplicate()");
    if (!newPage_->SetObj(&target_, key, std::move(copy), reference.IsValid()))
        ThrowFailed("CPDFPage::SetObj()");
}

void PageMerge::CopyAnnots()
{
    CPDFObjRef annotsRef;
    auto* annots = ObjectCast<CPDFArray>(srcPage_->FindAttr("Annots", false, &annotsRef), CPDFObject::kArray);
    if (!annots)
        return;
    auto fresh = std::make_unique<CPDFArray>();
    CPDFArray* copies = fresh.get();
    if (!newPage_->SetObj(&target_, "Annots", std::move(fresh), annotsRef.IsValid()))
        ThrowFailed("CPDFPage::Set_Annots()");
    for (int i = 0; i < annots->GetCount(); ++i)
        CopyAnnot(*annots, *copies, i);
    LinkAnnots(*copies);
}

void PageMerge::CopyAnnot(CPDFArray& annots, CPDFArray& copies, int index)
{
    CPDFObjRef srcAnnotRef;
    CPDFObject* element = source_.ResolveElement(annots, index, &srcAnnotRef);
    // A null, or an annotation the file does not define, is no annotation.
    if (!element)
        return;
    auto* annot = ObjectCast<CPDFDict>(element, CPDFObject::kDictionary);
    if (!annot)
        ThrowMissing("CPDFArray::GetObj()");
    if (AnnotStandIns::IsSignedSignature(&source_, *annot))
        return;
    std::unique_ptr<CPDFDict> copy = AnnotStandIns::Duplicate(&target_, &source_, *annot);
    if (!copy)
        ThrowFailed("CPDFAnnotation::Duplicate()");
    // Source numbers for now; LinkAnnots renumbers them once every copy exists.
    for (const char* key : kAnnotLinks) {
        CPDFObjRef reference = AnnotStandIns::GetRef(*annot, key);
        if (reference.IsValid() && !AnnotStandIns::SetRef(*copy, key, reference))
            ThrowMissing(SetterName(key));
    }
    // A popup is given the new page as well: its source P would name the template's page.
    if (!AnnotStandIns::SetRef(*copy, "P", newPageRef_))
        ThrowMissing("CPDFAnnotation::Set_P()");
    CPDFObjRef copyRef;
    if (!copies.PushObj(&target_, std::move(copy), true, &copyRef))
        ThrowMissing("CPDFArray::PushObj()");
    if (srcAnnotRef.IsValid())
        annotMap_[srcAnnotRef] = copyRef;
}

void PageMerge::LinkAnnots(CPDFArray& copies)
{
    for (int i = 0; i < copies.GetCount(); ++i) {
        auto* copy = ObjectCast<CPDFDict>(copies.GetObj(&target_, i), CPDFObject::kDictionary);
        if (!copy)
            ThrowMissing("CPDFArray::GetObj()");
        for (const char* key : kAnnotLinks)
            MapAnnotRef(*copy, key);
    }
}

void PageMerge::MapAnnotRef(CPDFDict& copy, const char* key)
{
    CPDFObjRef reference = AnnotStandIns::GetRef(copy, key);
    if (!reference.IsValid())
        return;
    auto mapped = annotMap_.find(reference);
    if (mapped == annotMap_.end()) {
        // Removing a bare reference must not delete the unrelated object of the same number.
        copy.TakeAtom(key);
        return;
    }
    if (!AnnotStandIns::SetRef(copy, key, mapped->second))
        ThrowMissing(SetterName(key));
}

void PageMerge::CopySeparationInfo()
{
    CPDFObjRef sepInfoRef;
    auto* sepInfo = ObjectCast<CPDFDict>(srcPage_->FindAttr("SeparationInfo", false, &sepInfoRef),
                                         CPDFObject::kDictionary);
    if (!sepInfo) {
        CopyAttr("SeparationInfo", false);
        return;
    }
    // The source's Pages names pages of the template: a placeholder keeps it
    // out of the copy, and the copy lists the new page instead.
    auto copy = std::make_unique<CPDFDict>();
    if (!copy->SetObj(&target_, "Pages", std::make_unique<CPDFNull>()) ||
        !sepInfo->DuplicateTo(*copy, &target_, &source_, false))
        ThrowMissing("CPDFDict::Duplicate()");
    auto list = std::make_unique<CPDFArray>();
    if (!list->PushRef(newPageRef_))
        ThrowMissing("CPDFArray::Push_Back()");
    if (!copy->SetObj(&target_, "Pages", std::move(list), true))
        ThrowMissing("CPDFSepInfo::Set_Pages()");
    if (!newPage_->SetObj(&target_, "SeparationInfo", std::move(copy), sepInfoRef.IsValid()))
        ThrowMissing("CPDFPage::SetObj()");
}

void PageMerge::RenumberDests()
{
    auto* annots = ObjectCast<CPDFArray>(newPage_->GetObj(&target_, "Annots"), CPDFObject::kArray);
    if (!annots)
        return;
    for (int i = 0; i < annots->GetCount(); ++i) {
        auto* annot = ObjectCast<CPDFDict>(annots->GetObj(&target_, i), CPDFObject::kDictionary);
        if (!annot)
            ThrowMissing("CPDFArray::GetObj()");
        CPDFArray* dest = target_.GetLinkDestArray(annot);
        CPDFAtom* first = dest ? dest->GetAtom(0) : nullptr;
        if (!first || !first->IsRef())
            continue;
        auto mapped = pageMap_.find(*static_cast<CPDFObjRef*>(first));
        if (mapped != pageMap_.end()) {
            dest->SetAtom(0, std::make_unique<CPDFObjRef>(mapped->second));
            continue;
        }
        dest->TakeAtom(0);
        if (!dest->PushObj(&target_, std::make_unique<CPDFNull>(), false, nullptr, false))
            ThrowMissing("CPDFArray::PushObj()");
    }
}

void PageMerge::RemoveNewPage()
{
    if (!newPageRef_.IsValid())
        return;
    try {
        auto* page = ObjectCast<CPDFDict>(target_.GetObj(newPageRef_), CPDFObject::kDictionary);
        CPDFObjRef nodeRef = page ? AnnotStandIns::GetRef(*page, "Parent") : CPDFObjRef();
        CPDFObjRef childRef = newPageRef_;
        for (int depth = 0; nodeRef.IsValid() && depth <= CPDFObject::kMaxNesting; ++depth) {
            auto* node = TypedCast<CPDFPages>(target_.GetObj(nodeRef));
            if (!node)
                break;
            if (CPDFArray* kids = node->Get_Kids(); kids && childRef == newPageRef_) {
                for (int i = kids->GetCount() - 1; i >= 0; --i) {
                    CPDFAtom* kid = kids->GetAtom(i);
                    if (kid && kid->IsRef() && *static_cast<CPDFObjRef*>(kid) == newPageRef_) {
                        kids->TakeAtom(i);
                        break;
                    }
                }
            }
            if (CPDFNumber* count = node->Get_Count(); count && count->GetInt() > 0)
                node->Set_Count(std::make_unique<CPDFNumber>(count->GetInt() - 1));
            target_.UpdateObj(nodeRef);
            childRef = nodeRef;
            nodeRef = AnnotStandIns::GetRef(*node, "Parent");
        }
        if (page) {
            // What this page alone holds: its annotations and content streams.
            for (const char* key : {"Annots", "Contents"}) {
                auto* list = ObjectCast<CPDFArray>(page->GetObj(&target_, key), CPDFObject::kArray);
                while (list && list->GetCount() > 0)
                    list->RemoveObj(&target_, list->GetCount() - 1);
                page->RemoveObj(&target_, key);
            }
            page->RemoveObj(&target_, "Resources");
        }
        target_.DeleteObj(newPageRef_);
    } catch (...) {
    }
    newPageRef_ = CPDFObjRef();
}

} // namespace

bool CPDFDoc::MergePage(CPDFDoc* source, int32_t position)
{
    ClearErrorCode();
    if (!source) {
        RecordError(CPDFException("CPDFDoc", kMethod, kInternalError, ""));
        return false;
    }
    // The source copies through the caller's map, else through one of its own for this call.
    CPDFObjRefMap ownMap;
    ScopedValue<CPDFObjRefMap*> useMap(source->dupMap_, source->dupMap_ ? source->dupMap_ : &ownMap);
    PageMerge merge(*this, *source);
    // No copy follows a reference to another page of the source.
    ScopedValue<const CPDFPageRefMap*> usePages(source->pageRefMap_, &merge.GetPageMap());
    try {
        merge.Run(position);
        return true;
    } catch (...) {
        // The removal runs registry operations that clear the record.
        CPDFException failure = error_;
        merge.RemoveNewPage();
        error_ = failure;
        RecordCaught(kMethod);
    }
    return false;
}

CPDFArray* CPDFDoc::GetLinkDestArray(CPDFDict* annotation)
{
    return annotation ? AnnotStandIns::GetDestArray(this, *annotation) : nullptr;
}
