// CPDFCopyScope: one container level of a copy between documents.
#pragma once

#include <memory>
#include <new>

#include "base/BoundedWalk.h"
#include "object/CPDFDocHost.h"

class CPDFAtom;
class CPDFObject;

// One level of the copy walk on this thread (its seen-set is the copy map)
// and the copy map.
// When the source document holds no map, the outermost level lends it one for
// the whole copy, so that every object reached again (a reference cycle
// included) is copied once.
class CPDFCopyScope
{
public:
    explicit CPDFCopyScope(CPDFDoc* sourceDoc);
    CPDFCopyScope(const CPDFCopyScope&) = delete;
    CPDFCopyScope& operator=(const CPDFCopyScope&) = delete;
    ~CPDFCopyScope();

    // Runs copy(scope) as one level of a copy: false when the levels nest
    // deeper than Limits::kObjectNesting (the failure then says so) or when
    // anything but an allocation failure is thrown.
    template <class Copy>
    static bool Run(CPDFDoc* sourceDoc, Copy copy)
    {
        return FailSoft([&] {
            CPDFCopyScope scope(sourceDoc);
            return copy(scope);
        });
    }

    // The copy of one container value: object as fetched from the source,
    // sourceRef valid when the value was a reference. out becomes the atom to
    // store in the target, or stays null when nothing is stored. False when
    // the copy fails. A reference to an object the source does not define
    // becomes the null object. While the source document has a page map, a
    // reference to a page or page-tree node is never followed: it becomes
    // the mapped reference, or the null object when the page is not mapped;
    // so does a reference to an annotation or a document-level structure.
    // An object whose copy names a mapped one is mapped too, and left out of
    // the copy map: it belongs to the page's copy.
    bool CopyValue(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc, CPDFDoc* sourceDoc,
                   std::unique_ptr<CPDFAtom>& out);

    // True when a copy levels deeper than the levels entered now stays within
    // Limits::kObjectNesting: a container whose copy needs no level of its own
    // (it holds nothing to map) is copied without one, but never deeper than one would go.
    static bool HasRoom(int levels = 1);

    // Tells the copy in progress that it named the copy of a mapped object (for a
    // typed value that maps a page reference itself).
    static void NotePageCopyNamed();

    // A copy of value, an object of doc, for doc itself: its direct values copied, each of
    // its own class, its references kept as they stand (they name the same objects of
    // doc). Null when the copy cannot be made.
    static std::unique_ptr<CPDFObject> CloneWithin(const CPDFObject& value, CPDFDoc* doc);
    // The same into copy, empty, of value's class (a typed class makes its own first);
    // with added, the reference added is stored under addedKey as the entries are copied.
    static bool CloneWithin(const CPDFDict& value, CPDFDict& copy, CPDFDoc* doc, const char* addedKey = nullptr,
                            const CPDFObjRef* added = nullptr);
    // True while CloneWithin runs on this thread: nothing is looked up or mapped.
    static bool KeepsReferences();

    // One level of the copy walk on this thread, for a copy scope and for a copy that
    // maps nothing (inside CloneWithin) alike, so that every copy stays within
    // Limits::kObjectNesting; throws when the levels would nest deeper.
    class PlainLevel
    {
    public:
        PlainLevel();
        PlainLevel(const PlainLevel&) = delete;
        PlainLevel& operator=(const PlainLevel&) = delete;
        ~PlainLevel() { --*depth_; }

    private:
        // This thread's count of levels entered, taken once: leaving needs no second look-up.
        int* depth_;
    };

private:
    // CopyValue inside CloneWithin: a reference as it stands, a direct value's own copy.
    static bool CopyKeepingReference(const CPDFObject* object, const CPDFObjRef& reference, CPDFDoc* doc,
                                     std::unique_ptr<CPDFAtom>& out);
    static bool CopyUndefined(const CPDFObjRef& sourceRef, CPDFDoc* sourceDoc, std::unique_ptr<CPDFAtom>& out);
    static bool IsPageObject(CPDFDoc* sourceDoc, const CPDFObject& object);
    static bool CopyPageRef(const CPDFObjRef& sourceRef, const CPDFPageRefMap& pageMap,
                            std::unique_ptr<CPDFAtom>& out);
    // object's Duplicate, or inside a page copy the copy the page copy makes of it.
    static std::unique_ptr<CPDFObject> CopyObject(const CPDFObject& object, CPDFDoc* targetDoc, CPDFDoc* sourceDoc);
    // Copies a referenced object into targetDoc under a number reserved
    // before the copy starts, so that references back to it meet the map.
    bool CopyIndirect(const CPDFObject* object, const CPDFObjRef& sourceRef, CPDFDoc* targetDoc, CPDFDoc* sourceDoc,
                      std::unique_ptr<CPDFAtom>& out);

    PlainLevel level_;
    CPDFDoc* sourceDoc_;
    CPDFObjRefMap ownMap_;
    CPDFObjRefMap* map_;
    bool lent_ = false;
};
