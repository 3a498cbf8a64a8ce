// Article threads and beads: recognisers, loading with the bead-chain walk, accessors.
#include "CPDFThread.h"

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "document/CPDFInfo.h"
#include "object/CPDFRect.h"

CPDFThread::CPDFThread() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFThread::~CPDFThread() = default;

// Only the kind of F is tested, not whether it is a proper bead; TypeBeads applies IsBead later.
bool CPDFThread::IsThread(CPDFDoc* doc, const CPDFDict& dict)
{
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "F"), kDictionary) != nullptr;
}

bool CPDFThread::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeBeads(doc);
        CPDFTyping::TypeKey(*this, doc, "I", kDictionary, CPDFTyping::Loaded<CPDFInfo>());
    });
}

// Follows N from bead to bead. With F at A and the chain A, B, C, A, it types A through F, B
// through A and C through B, then stops because the N of C carries the reference of A.
void CPDFThread::TypeBeads(CPDFDoc* doc)
{
    auto typeBead = CPDFTyping::Loaded<CPDFBead>(CPDFBead::IsBead);
    CPDFObjRef firstRef;
    if (!GetObj(doc, "F", &firstRef))
        CPDFTyping::ThrowEmpty();
    CPDFTyping::TypeKey(*this, doc, "F", kDictionary, typeBead);
    // F is read again because typing may have put a new object in its place. If IsBead refused it,
    // the cast gives null and no walk takes place.
    CPDFBead* bead = TypedCast<CPDFBead>(GetObj(doc, "F"));
    // A chain, so its depth is bounded by the bead budget alone.
    BoundedWalk<const CPDFBead*> walk({"the thread", Limits::kThreadBeads, static_cast<size_t>(Limits::kThreadBeads)});
    // Meet also ends chains that return to a bead other than the first, or whose F is direct and
    // so has no reference to compare.
    while (bead && walk.Meet(bead)) {
        CPDFObjRef nextRef;
        CPDFObject* next = bead->GetObj(doc, "N", &nextRef);
        if (!next)
            CPDFTyping::ThrowEmpty();
        // Back at the first bead: the chain is closed.
        if (firstRef.IsValid() && nextRef == firstRef)
            return;
        // Only a dictionary that is still raw is typed; a bead typed earlier is kept as it is.
        if (next->IsRaw() && next->IsA(kDictionary))
            CPDFTyping::TypeKey(*bead, doc, "N", kDictionary, typeBead);
        bead = TypedCast<CPDFBead>(bead->GetObj(doc, "N"));
    }
}

CPDFInfo* CPDFThread::Get_I(CPDFObjRef* reference) const
{
    return TypedCast<CPDFInfo>(GetObj(GetOwner(), "I", reference));
}

bool CPDFThread::Set_I(std::unique_ptr<CPDFInfo> info, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "I", std::move(info), indirect, reference);
}

// ---- beads

CPDFBead::CPDFBead() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFBead::~CPDFBead() = default;

bool CPDFBead::IsBead(CPDFDoc* doc, const CPDFDict& dict)
{
    for (const char* key : {"V", "N", "P"}) {
        if (!ObjectCast<CPDFDict>(dict.GetObj(doc, key), kDictionary))
            return false;
    }
    return ObjectCast<CPDFArray>(dict.GetObj(doc, "R"), kArray) != nullptr;
}

bool CPDFBead::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The final true makes R required, so a bead without it fails to load.
        CPDFTyping::TypeKey(*this, doc, "R", kArray, CPDFTyping::RectFromArray, true);
    });
}

CPDFRect* CPDFBead::Get_R(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetObj(GetOwner(), "R", reference));
}

bool CPDFBead::Set_R(std::unique_ptr<CPDFRect> rect, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "R", std::move(rect), indirect, reference);
}
