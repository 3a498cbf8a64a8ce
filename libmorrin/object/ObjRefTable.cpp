// ObjRefTable: open addressing with linear probing over packed references.
#include "object/ObjRefTable.h"

#include <algorithm>

namespace {

constexpr size_t kFirstCapacity = 16;

// Object numbers of one file are mostly consecutive: mixing spreads them over
// the whole table instead of filling runs of neighbouring slots.
uint64_t Mix(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

// The mixed key scaled to [0, capacity): any capacity, not only a power of two.
size_t Home(uint64_t key, size_t capacity)
{
    return static_cast<size_t>((static_cast<unsigned __int128>(Mix(key)) * capacity) >> 64);
}

// The fewest slots that hold count entries at most three quarters full.
size_t CapacityFor(size_t count)
{
    return std::max(kFirstCapacity, (count * 4 + 2) / 3);
}

} // namespace

uint64_t ObjRefTable::Pack(const CPDFObjRef& reference)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(reference.objNum)) << 32 |
           static_cast<uint32_t>(reference.genNum);
}

CPDFObjRef ObjRefTable::Unpack(uint64_t packed)
{
    return CPDFObjRef(static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xFFFFFFFFu));
}

size_t ObjRefTable::SlotOf(uint64_t key) const
{
    size_t slot = Home(key, capacity_);
    while (slots_[slot].key != key && slots_[slot].key != kFree)
        slot = slot + 1 == capacity_ ? 0 : slot + 1;
    return slot;
}

bool ObjRefTable::Find(const CPDFObjRef& key, CPDFObjRef* value) const
{
    if (!count_ || !key.IsValid())
        return false;
    const Slot& slot = slots_[SlotOf(Pack(key))];
    if (slot.key == kFree)
        return false;
    if (value)
        *value = Unpack(slot.value);
    return true;
}

void ObjRefTable::Set(const CPDFObjRef& key, const CPDFObjRef& value)
{
    if (!key.IsValid())
        return;
    // At most three quarters full, so that every probe ends at a free slot soon.
    if ((count_ + 1) * 4 > capacity_ * 3)
        Grow();
    Slot& slot = slots_[SlotOf(Pack(key))];
    if (slot.key == kFree) {
        slot.key = Pack(key);
        ++count_;
    }
    slot.value = Pack(value);
}

void ObjRefTable::Reserve(size_t count)
{
    const size_t capacity = CapacityFor(count);
    if (capacity > capacity_)
        Rehash(capacity);
}

void ObjRefTable::Grow()
{
    Rehash(capacity_ ? capacity_ * 2 : kFirstCapacity);
}

void ObjRefTable::Rehash(size_t capacity)
{
    auto slots = std::make_unique<Slot[]>(capacity);
    std::fill(slots.get(), slots.get() + capacity, Slot{kFree, kFree});
    std::swap(slots, slots_);
    const size_t oldCapacity = capacity_;
    capacity_ = capacity;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (slots[i].key != kFree)
            slots_[SlotOf(slots[i].key)] = slots[i];
    }
}

std::unique_ptr<ObjRefTable::Slot[]> ObjRefTable::SortedSlots() const
{
    auto sorted = std::make_unique<Slot[]>(count_);
    size_t used = 0;
    for (size_t i = 0; i < capacity_; ++i) {
        if (slots_[i].key != kFree)
            sorted[used++] = slots_[i];
    }
    std::sort(sorted.get(), sorted.get() + used,
              [](const Slot& a, const Slot& b) { return Unpack(a.key) < Unpack(b.key); });
    return sorted;
}
