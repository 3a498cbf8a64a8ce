// The per-level bookkeeping of copies between documents: depth, copy map, reserved numbers.
#include "CPDFCopyScope.h"

#include "CPDFObject.h"

namespace {
thread_local int copyDepth = 0;
}

CPDFCopyScope::CPDFCopyScope(CPDFDoc* sourceDoc) : sourceDoc_(sourceDoc), map_(&ownMap_)
{
    ++copyDepth;
    if (!sourceDoc_)
        return;
    if (!sourceDoc_->GetDupMap()) {
        sourceDoc_->SetDupMap(&ownMap_);
        lent_ = true;
    }
    map_ = sourceDoc_->GetDupMap();
}

CPDFCopyScope::~CPDFCopyScope()
{
    --copyDepth;
    if (lent_)
        sourceDoc_->SetDupMap(nullptr);
}

bool CPDFCopyScope::IsTooDeep() const
{
    return copyDepth > CPDFObject::kMaxNesting;
}

bool CPDFCopyScope::CopyValue(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc,
                              CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out)
{
    out.reset();
    if (!object) {
        // A reference to an object that the source does not define is the null object.
        if (!sourceRef.IsValid() || !sourceDoc || sourceDoc->HasObj(sourceRef))
            return false;
        out = std::make_unique<CPDFNull>();
        return true;
    }
    if (!object->IsCopyable()) {
        if (sourceRef.IsValid())
            out = std::make_unique<CPDFObjRef>(sourceRef);
        return true;
    }
    if (sourceRef.IsValid()) {
        CPDFObjRef mapped;
        if (map_->Find(sourceRef, &mapped) && (!targetDoc || targetDoc->HasObj(mapped))) {
            out = std::make_unique<CPDFObjRef>(mapped);
            return true;
        }
        if (targetDoc)
            return CopyIndirect(object, sourceRef, targetDoc, sourceDoc, out);
    }
    std::unique_ptr<CPDFObject> copy = object->Duplicate(targetDoc, sourceDoc);
    if (!copy)
        return false;
    out = std::move(copy);
    return true;
}

bool CPDFCopyScope::CopyIndirect(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc,
                                 CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out)
{
    CPDFObjRef reserved;
    if (!targetDoc->RegistObj(std::make_unique<CPDFNull>(), &reserved))
        return false;
    if (!map_->Insert(sourceRef, reserved)) {
        targetDoc->DeleteObj(reserved);
        return false;
    }
    std::unique_ptr<CPDFObject> copy = object->Duplicate(targetDoc, sourceDoc);
    if (!copy || !targetDoc->RegistObj(std::move(copy), &reserved)) {
        targetDoc->DeleteObj(reserved);
        map_->GetDict().EraseKey(sourceRef);
        return false;
    }
    out = std::make_unique<CPDFObjRef>(reserved);
    return true;
}
