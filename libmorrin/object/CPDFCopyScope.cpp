// The per-level bookkeeping of copies between documents: depth, copy map, reserved numbers.
#include "CPDFCopyScope.h"

#include <cstdint>
#include <string>

#include "CPDFDict.h"
#include "CPDFDocStruct.h"
#include "CPDFName.h"
#include "CPDFObject.h"
#include "base/Limits.h"
#include "base/ScopedValue.h"

namespace {
// The copy walk's state on this thread. Plain values with constant initialisers, so that
// each access (several in every clone of a small dictionary or array) is a plain thread-local
// read with no guard and no wrapper call.
struct CopyWalkState
{
    // The levels of the copy in progress: never more than Limits::kObjectNesting.
    int depth;
    // Set when the copy in progress named an object of the page being copied (its
    // page, an annotation, or an object that reaches one): the nearest indirect
    // object around it belongs to that page's copy.
    bool namedPageCopy;
    // Set while a copy within one document runs (CloneWithin): references stay as they are.
    bool keepingReferences;
};
thread_local CopyWalkState copyWalk = {0, false, false};

// The failure of a level deeper than the bound, worded as any bounded walk words it.
[[noreturn]] void FailTooDeep()
{
    const std::string text =
        std::string("the copy nests more than ") + std::to_string(Limits::kObjectNesting) + " levels deep";
    throw Exception("BoundedWalk", "Walk", kInvalidFormat, text.c_str());
}

// Structure ids of the document-level structures that exist once per
// document and are never copied: the catalog, the outline and its items,
// threads and their beads.
constexpr int kDocumentBoundIds[] = {0, 15, 16, 23, 24};

// Annotations belong to their page: a copy of another page names its own.
constexpr int kAnnotationId = 9;

bool IsDocumentBound(const CPDFObject& object)
{
    auto* structure = dynamic_cast<const CPDFDocStruct*>(&object);
    if (!structure)
        return false;
    for (int id : kDocumentBoundIds) {
        if (structure->GetStructId() == id)
            return true;
    }
    return false;
}

bool IsAnnotation(const CPDFObject& object)
{
    auto* structure = dynamic_cast<const CPDFDocStruct*>(&object);
    return structure && structure->GetStructId() == kAnnotationId;
}

} // namespace

CPDFCopyScope::CPDFCopyScope(CPDFDoc* sourceDoc) : sourceDoc_(sourceDoc), map_(&ownMap_)
{
    if (!sourceDoc_)
        return;
    if (!HostOf(sourceDoc_)->GetDupMap()) {
        HostOf(sourceDoc_)->SetDupMap(&ownMap_);
        lent_ = true;
    }
    map_ = HostOf(sourceDoc_)->GetDupMap();
}

CPDFCopyScope::~CPDFCopyScope()
{
    if (lent_)
        HostOf(sourceDoc_)->SetDupMap(nullptr);
}

bool CPDFCopyScope::CopyValue(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc,
                              CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out)
{
    out.reset();
    if (copyWalk.keepingReferences)
        return CopyKeepingReference(object, sourceRef, targetDoc, out);
    if (!object)
        return CopyUndefined(sourceRef, sourceDoc, out);
    // A direct value other than a dictionary has no number of the source to map and
    // cannot be a page, an annotation or an action: it is its own Duplicate.
    if (!sourceRef.IsValid() && !object->IsA(CPDFObject::kDictionary)) {
        if (!object->IsCopyable())
            return true;
        std::unique_ptr<CPDFObject> copy = object->Duplicate(targetDoc, sourceDoc);
        if (!copy)
            return false;
        out = std::move(copy);
        return true;
    }
    CPDFPageRefMap* pageMap = sourceDoc && sourceRef.IsValid() ? HostOf(sourceDoc)->GetPageRefMap() : nullptr;
    if (pageMap && (pageMap->Has(sourceRef) || IsPageObject(sourceDoc, *object)))
        return CopyPageRef(sourceRef, *pageMap, out);
    if (pageMap && pageMap->catalogCopy.IsValid() && sourceRef == pageMap->catalog) {
        out = std::make_unique<CPDFObjRef>(pageMap->catalogCopy);
        return true;
    }
    if (pageMap && pageMap->leftOut.count(sourceRef)) {
        out = std::make_unique<CPDFNull>();
        return true;
    }
    // The outline is typed only when asked for; as read, its parts are still never copied.
    const bool outlinePart =
        sourceDoc && sourceRef.IsValid() && object->IsRaw() && HostOf(sourceDoc)->IsOutlinePart(sourceRef, *object);
    if (!object->IsCopyable() || outlinePart) {
        if (!sourceRef.IsValid())
            return true;
        // Inside a page copy the source's numbers would name unrelated objects of the target:
        // an annotation the copy has a counterpart for is named by it, any other annotation
        // or document-level structure by nothing.
        if (pageMap && (outlinePart || IsDocumentBound(*object) || IsAnnotation(*object)))
            return CopyPageRef(sourceRef, *pageMap, out);
        out = std::make_unique<CPDFObjRef>(sourceRef);
        return true;
    }
    if (sourceRef.IsValid()) {
        CPDFObjRef mapped;
        if (map_->Find(sourceRef, &mapped) && (!targetDoc || HostOf(targetDoc)->HasObj(mapped))) {
            out = std::make_unique<CPDFObjRef>(mapped);
            return true;
        }
        if (targetDoc)
            return CopyIndirect(object, sourceRef, targetDoc, sourceDoc, out);
    }
    std::unique_ptr<CPDFObject> copy = CopyObject(*object, targetDoc, sourceDoc);
    if (!copy)
        return false;
    out = std::move(copy);
    return true;
}

std::unique_ptr<CPDFObject> CPDFCopyScope::CopyObject(const CPDFObject& object, CPDFDoc* targetDoc, CPDFDoc* sourceDoc)
{
    auto* dict = object.IsRaw() && object.IsA(CPDFObject::kDictionary) ? dynamic_cast<const CPDFDict*>(&object)
                                                                        : nullptr;
    // A copy the page copy makes itself and fails stays failed: copied again as any
    // dictionary, each level of a long chain would be copied twice.
    std::unique_ptr<CPDFObject> copy;
    CPDFDocHost* source = HostOf(sourceDoc);
    if (!(dict && source && source->GetPageRefMap() && source->CopyForPage(*dict, targetDoc, copy)))
        copy = object.Duplicate(targetDoc, sourceDoc);
    // An action left out gives its place to the actions its Next chain runs.
    auto* action = ObjectCast<CPDFDict>(const_cast<CPDFObject*>(&object), CPDFObject::kDictionary);
    if (source && copy && copy->IsA(CPDFObject::kNull) && action && action->HasKey("Next"))
        return source->CopyInPlaceOf(*action, targetDoc);
    return copy;
}

// A reference that resolved to nothing: the null object when the source
// document does not define the object, a failed copy when it could not load it.
bool CPDFCopyScope::CopyUndefined(const CPDFObjRef& sourceRef, CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out)
{
    if (!sourceRef.IsValid() || !sourceDoc || HostOf(sourceDoc)->GetError().code != 0)
        return false;
    out = std::make_unique<CPDFNull>();
    return true;
}

bool CPDFCopyScope::IsPageObject(CPDFDoc* sourceDoc, const CPDFObject& object)
{
    auto* dict = ObjectCast<CPDFDict>(const_cast<CPDFObject*>(&object), CPDFObject::kDictionary);
    if (!dict)
        return false;
    auto* type = ObjectCast<CPDFName>(dict->GetObj(sourceDoc, "Type"), CPDFObject::kName);
    return type && (type->Is("Page") || type->Is("Pages"));
}

bool CPDFCopyScope::HasRoom(int levels)
{
    return copyWalk.depth + levels <= Limits::kObjectNesting;
}

void CPDFCopyScope::NotePageCopyNamed()
{
    copyWalk.namedPageCopy = true;
}

std::unique_ptr<CPDFObject> CPDFCopyScope::CloneWithin(const CPDFObject& value, CPDFDoc* doc)
{
    // No source document: nothing is looked up, nor mapped through a source's map.
    const ScopedValue<bool> keep(copyWalk.keepingReferences, true);
    return value.Duplicate(doc, nullptr);
}

bool CPDFCopyScope::CloneWithin(const CPDFDict& value, CPDFDict& copy, CPDFDoc* doc, const char* addedKey,
                                const CPDFObjRef* added)
{
    const ScopedValue<bool> keep(copyWalk.keepingReferences, true);
    if (added)
        return value.CloneAdding(copy, doc, addedKey, added);
    return value.DuplicateTo(copy, doc, nullptr, true);
}

bool CPDFCopyScope::KeepsReferences()
{
    return copyWalk.keepingReferences;
}

CPDFCopyScope::PlainLevel::PlainLevel() : depth_(&copyWalk.depth)
{
    // Checked before the level is entered: a failed level is never left.
    if (*depth_ + 1 > Limits::kObjectNesting)
        FailTooDeep();
    ++*depth_;
}

bool CPDFCopyScope::CopyKeepingReference(const CPDFObject* object, const CPDFObjRef& reference, CPDFDoc* doc,
                                         std::unique_ptr<CPDFAtom>& out)
{
    if (reference.IsValid()) {
        out = std::make_unique<CPDFObjRef>(reference);
        return true;
    }
    if (!object)
        return false;
    std::unique_ptr<CPDFObject> copy = object->Duplicate(doc, nullptr);
    if (!copy)
        return false;
    out = std::move(copy);
    return true;
}

bool CPDFCopyScope::CopyPageRef(const CPDFObjRef& sourceRef, const CPDFPageRefMap& pageMap,
                                std::unique_ptr<CPDFAtom>& out)
{
    CPDFObjRef copyRef;
    if (!pageMap.Find(sourceRef, &copyRef)) {
        out = std::make_unique<CPDFNull>();
        return true;
    }
    out = std::make_unique<CPDFObjRef>(copyRef);
    NotePageCopyNamed();
    return true;
}

bool CPDFCopyScope::CopyIndirect(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc,
                                 CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out)
{
    CPDFObjRef reserved;
    if (!HostOf(targetDoc)->RegistObj(std::make_unique<CPDFNull>(), &reserved))
        return false;
    if (!map_->Insert(sourceRef, reserved)) {
        HostOf(targetDoc)->DeleteObj(reserved);
        return false;
    }
    const bool outerNamedPage = copyWalk.namedPageCopy;
    copyWalk.namedPageCopy = false;
    std::unique_ptr<CPDFObject> copy = CopyObject(*object, targetDoc, sourceDoc);
    const bool namesPage = copyWalk.namedPageCopy;
    copyWalk.namedPageCopy = outerNamedPage || namesPage;
    // An object that cannot be made valid in the target (an action whose target was not
    // copied) copies to the null object: what held it leaves it out, so no number is kept.
    CPDFPageRefMap* pageMap = sourceDoc ? HostOf(sourceDoc)->GetPageRefMap() : nullptr;
    if (copy && copy->IsA(CPDFObject::kNull)) {
        HostOf(targetDoc)->DeleteObj(reserved);
        map_->GetDict().EraseKey(sourceRef);
        if (pageMap)
            pageMap->leftOut.insert(sourceRef);
        out = std::move(copy);
        return true;
    }
    if (!copy || !HostOf(targetDoc)->RegistObj(std::move(copy), &reserved)) {
        HostOf(targetDoc)->DeleteObj(reserved);
        map_->GetDict().EraseKey(sourceRef);
        return false;
    }
    out = std::make_unique<CPDFObjRef>(reserved);
    if (namesPage && pageMap) {
        // It names this page's copy (a hide action naming an annotation of the page): the
        // next copy of the page makes its own instead of naming this one.
        map_->GetDict().EraseKey(sourceRef);
        pageMap->Set(sourceRef, reserved);
    }
    return true;
}
