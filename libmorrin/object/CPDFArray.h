// CPDFArray: the owning PDF array.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TempArray.h"
#include "object/CPDFObject.h"

// The element store of arrays: small arrays grow in steps of 10 elements;
// from 100 on, by half their size, so that appending to a long array (the
// Kids of a page-tree node that receives every page of an output) costs the
// same for the last element as for the first.
class CPDFArrayElements : public TempArray<CPDFAtom*, 4>
{
public:
    int GrowSize(int n) override
    {
        int linear = TempArray::GrowSize(n);
        int64_t geometric = int64_t(GetCapacity()) + GetCapacity() / 2;
        if (linear < 0 || GetCapacity() < 100 || geometric < n || geometric > INT32_MAX)
            return linear;
        return static_cast<int>(geometric);
    }
};

// Elements are owned atoms: direct objects or references to objects of a
// document. Getters return borrowed pointers.
class CPDFArray : public CPDFObject
{
public:
    using Elements = CPDFArrayElements;

    CPDFArray();
    CPDFArray(const CPDFArray&) = delete;
    CPDFArray& operator=(const CPDFArray&) = delete;
    ~CPDFArray() override;

    int GetCount() const { return elements_->GetCount(); }
    bool IsEmpty() const { return elements_->IsEmpty(); }
    // The elements in order; null slots are skipped by readers and writers.
    const Elements& GetElements() const { return *elements_; }

    // The element at index; a reference is copied to reference (first reset
    // to -1 -1) and resolved through doc (null without one). Null outside
    // the array.
    CPDFObject* GetObj(CPDFDoc* doc, int index, CPDFObjRef* reference = nullptr) const;
    // The stored atom itself; null outside the array.
    CPDFAtom* GetAtom(int index) const;

    // Replaces the element at index (0 to count - 1, else false), releasing
    // the old one; indirect registers value with doc as for CPDFDict::SetObj.
    bool SetObj(CPDFDoc* doc, int index, std::unique_ptr<CPDFObject> value, bool indirect = false,
                CPDFObjRef* reference = nullptr);
    // Appends (atEnd) or prepends the value, or a reference to it with indirect.
    bool PushObj(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, bool indirect = false,
                 CPDFObjRef* reference = nullptr, bool atEnd = true);
    // Store an atom as it is (a reference stays a reference).
    bool SetAtom(int index, std::unique_ptr<CPDFAtom> value);
    bool PushAtom(std::unique_ptr<CPDFAtom> value, bool atEnd = true);
    bool PushRef(const CPDFObjRef& reference, bool atEnd = true);
    // Deletes the element at index (a referenced object is deleted from doc
    // too); the following elements move down.
    void RemoveObj(CPDFDoc* doc, int index);
    // Takes the element out without destroying it; the following elements move down.
    std::unique_ptr<CPDFAtom> TakeAtom(int index);
    void RemoveAll();

    // Exchanges the elements of two arrays; flags, masks and classes stay.
    void SwapElements(CPDFArray& other);

    // "[", the elements separated by spaces with CR LF once a line reaches 63 bytes, "]".
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    // A deep copy into target (DuplicateTo with all positions); null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool Release(CPDFDoc* doc) override;

    // Copies the elements into target as CPDFDict::DuplicateTo does; a position
    // target has is replaced (kept without allPositions), further ones appended.
    bool DuplicateTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allPositions) const;

    // Reads "[...]". depth counts the enclosing containers.
    static std::unique_ptr<CPDFArray> SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(),
                                                      int depth = 0);
    void Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(), int depth = 0);

private:
    std::unique_ptr<Elements> elements_;
};
