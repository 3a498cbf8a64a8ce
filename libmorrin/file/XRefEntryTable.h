// XRefEntryTable: the entries of a cross-reference section, one packed word
// per object number, kept in PagedWords so that memory stays bounded.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "base/Limits.h"
#include "base/PagedWords.h"

// Entry is the section's entry type (kind, objNum, genNum, position, inUse).
// Numbers 1 to count have a slot, empty or holding one entry. An entry that
// does not fit a word (a position beyond 2^40, a large generation, an object
// stream beyond 2^23 ...) is kept aside in a map: only damaged or unusual
// files have any.
template <class Entry>
class XRefEntryTable
{
public:
    static constexpr int32_t kMaxCount = Limits::kObjNum;

    XRefEntryTable() = default;
    XRefEntryTable(const XRefEntryTable&) = delete;
    XRefEntryTable& operator=(const XRefEntryTable&) = delete;

    void SetTempDir(const char* directory) { words_.SetTempDir(directory); }
    int32_t GetCount() const { return count_; }
    int32_t GetPresentCount() const { return present_; }

    // Grows, or shrinks dropping the entries cut off; false (nothing changed)
    // for a negative count or one above kMaxCount.
    bool SetCount(int64_t count)
    {
        if (count < 0 || count > kMaxCount)
            return false;
        for (int64_t objNum = count + 1; objNum <= count_; ++objNum) {
            if (words_.IsBlankPage(objNum - 1)) {
                objNum = ((objNum - 1) | (PagedWords::kPageWords - 1)) + 1;
                continue;
            }
            if (words_.Get(objNum - 1) != 0)
                --present_;
        }
        aside_.erase(aside_.upper_bound(static_cast<int32_t>(count)), aside_.end());
        words_.Resize(count);
        count_ = static_cast<int32_t>(count);
        return true;
    }

    // The entry of objNum; none outside 1 to count or for an empty slot.
    std::optional<Entry> Get(int64_t objNum) const
    {
        if (objNum < 1 || objNum > count_)
            return std::nullopt;
        uint64_t word = words_.Get(objNum - 1);
        if (word == 0)
            return std::nullopt;
        if (word == kAside)
            return aside_.at(static_cast<int32_t>(objNum));
        return Unpack(static_cast<int32_t>(objNum), word);
    }

    // True when the slot of objNum holds an entry.
    bool Has(int64_t objNum) const { return objNum >= 1 && objNum <= count_ && words_.Get(objNum - 1) != 0; }

    // Stores entry in the slot of objNum; false outside 1 to count.
    bool Put(int64_t objNum, const Entry& entry)
    {
        if (objNum < 1 || objNum > count_)
            return false;
        auto number = static_cast<int32_t>(objNum);
        uint64_t old = words_.Get(objNum - 1);
        uint64_t word = Pack(number, entry);
        if (word == kAside)
            aside_[number] = entry;
        else if (old == kAside)
            aside_.erase(number);
        words_.Set(objNum - 1, word);
        if (old == 0)
            ++present_;
        return true;
    }

    // Put for an in-use kClassic entry of objNum, as a writer notes where each object went:
    // one that fits a word goes straight into its slot, without the entry's other checks.
    bool PutInUse(int64_t objNum, int32_t genNum, int64_t position)
    {
        if (objNum < 1 || objNum > count_)
            return false;
        const bool fits = genNum >= 0 && static_cast<uint64_t>(genNum) <= kNumberMask && position >= 0 &&
                          static_cast<uint64_t>(position) < kPositionMask;
        const uint64_t old = fits ? words_.Get(objNum - 1) : kAside;
        if (old == kAside) {
            const auto number = static_cast<int32_t>(objNum);
            return Put(objNum, Entry(Entry::kClassic, number, genNum, position, true));
        }
        words_.Set(objNum - 1, kPresent | (static_cast<uint64_t>(Entry::kClassic + 1) << kKindShift) | kInUse |
                                   (static_cast<uint64_t>(genNum) << kNumberShift) | static_cast<uint64_t>(position));
        if (old == 0)
            ++present_;
        return true;
    }

    // Adds a slot after the last one, holding entry; false (nothing changed)
    // when the table is full. A new object's entry takes this way: the slot is
    // known to be empty, so nothing of the shrinking or replacing work is done.
    bool Append(const Entry& entry)
    {
        if (count_ >= kMaxCount)
            return false;
        const int32_t number = count_ + 1;
        words_.Resize(number);
        count_ = number;
        const uint64_t word = Pack(number, entry);
        if (word == kAside)
            aside_[number] = entry;
        words_.Set(number - 1, word);
        ++present_;
        return true;
    }

    // Calls visit(objNum, entry) for every entry, in ascending object numbers.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (int64_t objNum = 1; objNum <= count_; ++objNum) {
            if (words_.IsBlankPage(objNum - 1)) {
                objNum = ((objNum - 1) | (PagedWords::kPageWords - 1)) + 1;
                continue;
            }
            if (std::optional<Entry> entry = Get(objNum))
                visit(static_cast<int32_t>(objNum), *entry);
        }
    }

private:
    // A word: bit 63 set for any entry; bits 61-62 the kind + 1; bit 60 in
    // use; then the generation (or the object stream's number) in bits 40-59
    // and the position in bits 0-39. kAside marks an entry kept in the map.
    static constexpr uint64_t kPresent = uint64_t(1) << 63;
    static constexpr int kKindShift = 61;
    static constexpr uint64_t kInUse = uint64_t(1) << 60;
    static constexpr int kNumberShift = 40;
    static constexpr uint64_t kNumberMask = (uint64_t(1) << 20) - 1;
    static constexpr uint64_t kPositionMask = (uint64_t(1) << 40) - 1;
    static constexpr uint64_t kAside = ~uint64_t(0);

    static uint64_t Pack(int32_t objNum, const Entry& entry)
    {
        const bool compressed = entry.kind == Entry::kCompressed;
        const int64_t number = compressed ? entry.objNum : entry.genNum;
        const bool fits = entry.kind >= -1 && entry.kind <= 2 && (compressed ? entry.genNum == 0 : entry.objNum == objNum) &&
                          number >= 0 && static_cast<uint64_t>(number) <= kNumberMask && entry.position >= 0 &&
                          static_cast<uint64_t>(entry.position) < kPositionMask;
        if (!fits)
            return kAside;
        return kPresent | (static_cast<uint64_t>(entry.kind + 1) << kKindShift) | (entry.inUse ? kInUse : 0) |
               (static_cast<uint64_t>(number) << kNumberShift) | static_cast<uint64_t>(entry.position);
    }

    static Entry Unpack(int32_t objNum, uint64_t word)
    {
        const int32_t kind = static_cast<int32_t>((word >> kKindShift) & 3) - 1;
        const auto number = static_cast<int32_t>((word >> kNumberShift) & kNumberMask);
        const auto position = static_cast<int64_t>(word & kPositionMask);
        const bool inUse = (word & kInUse) != 0;
        if (kind == Entry::kCompressed)
            return Entry(kind, number, 0, position, inUse);
        return Entry(kind, objNum, number, position, inUse);
    }

    int32_t count_ = 0;
    int32_t present_ = 0;
    PagedWords words_;
    std::map<int32_t, Entry> aside_;
};
