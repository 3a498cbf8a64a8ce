// ObjRefTable: object references to object references in one flat table of
// sixteen bytes a slot, for maps a page copy fills with one entry an annotation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "object/CPDFObject.h"

class ObjRefTable
{
public:
    // False when key has no value here (an invalid key never has); else value,
    // when not null, receives it.
    bool Find(const CPDFObjRef& key, CPDFObjRef* value = nullptr) const;
    bool Has(const CPDFObjRef& key) const { return Find(key); }
    // Gives key value, in place of the one it had; an invalid key is not kept.
    void Set(const CPDFObjRef& key, const CPDFObjRef& value);
    // Makes room for count entries in all, so that a table whose size is known takes
    // that much room and no more (growth doubles it).
    void Reserve(size_t count);
    size_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    // Calls visit(key, value) for every entry, by ascending key: the order of the
    // objects in the source.
    template <class Visit>
    void ForEachByKey(Visit&& visit) const
    {
        std::unique_ptr<Slot[]> sorted = SortedSlots();
        for (size_t i = 0; i < count_; ++i)
            visit(Unpack(sorted[i].key), Unpack(sorted[i].value));
    }

    // Calls visit(key, value) for every entry in no set order: for a walk whose outcome
    // does not hang on the order, without the sorted table ForEachByKey makes.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (size_t i = 0; i < capacity_; ++i) {
            if (slots_[i].key != kFree)
                visit(Unpack(slots_[i].key), Unpack(slots_[i].value));
        }
    }

private:
    struct Slot
    {
        uint64_t key;
        uint64_t value;
    };
    // The packing of the invalid reference, which marks a free slot.
    static constexpr uint64_t kFree = ~uint64_t(0);

    static uint64_t Pack(const CPDFObjRef& reference);
    static CPDFObjRef Unpack(uint64_t packed);
    // The slot of key, or the free slot where it would go.
    size_t SlotOf(uint64_t key) const;
    void Grow();
    void Rehash(size_t capacity);
    std::unique_ptr<Slot[]> SortedSlots() const;

    std::unique_ptr<Slot[]> slots_;
    // 0 before the first entry.
    size_t capacity_ = 0;
    size_t count_ = 0;
};
