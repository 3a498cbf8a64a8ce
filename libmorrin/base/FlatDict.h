// FlatDict: a compact ordered dictionary with unique keys, its entries kept
// side by side in ascending key order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/SmallBlocks.h"

// Whether an object of T may change its address by a copy of its bytes, its old place
// then being raw memory that no destructor runs on: true where the compiler copies T so.
// A key type that holds no pointer into itself and that nothing knows by its address
// may say so too, so that a dictionary moves the entries after a key it gains or loses
// as one block of bytes instead of one by one.
template <class T>
struct FlatDictRelocates : std::is_trivially_copyable<T>
{
};

// One block holds every entry, so a dictionary of a few keys costs one
// allocation instead of a node per key. Inserting or erasing a key moves the
// entries after it: iterators, and references to keys and values, last only
// until the dictionary next gains or loses a key (replacing a value moves
// nothing). Keys order through their operator<. The dictionary owns no
// value: its holder releases what the values point to. The block comes from the
// small-block lists: dictionaries are made and freed as often as objects.
template <class K, class V>
class FlatDict
{
public:
    using Entry = std::pair<K, V>;
    using Storage = std::vector<Entry, SmallBlocks::Allocator<Entry>>;

    // Forward iterator over the entries in ascending key order.
    class Const_Iterator
    {
    public:
        Const_Iterator() = default;

        const K& GetKey() const { return at_->first; }
        const V& GetValue() const { return at_->second; }
        const Entry& operator*() const { return *at_; }
        const Entry* operator->() const { return at_; }
        Const_Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const Const_Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Const_Iterator& other) const { return at_ != other.at_; }

    private:
        explicit Const_Iterator(const Entry* at) : at_(at) {}

        const Entry* at_ = nullptr;
        friend class FlatDict;
    };

    // The value stored under key; null when the key is absent.
    V* Find(const K& key)
    {
        auto it = LowerBound(key);
        return it != entries_.end() && !(key < it->first) ? &it->second : nullptr;
    }
    const V* Find(const K& key) const { return const_cast<FlatDict*>(this)->Find(key); }
    // The value stored under a key given in another form than K (a name's bytes), which
    // orders against K through operator< both ways; null when absent. Builds no K.
    template <class Other>
    const V* FindAs(const Other& key) const
    {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& entry, const Other& wanted) { return entry.first < wanted; });
        return it != entries_.end() && !(key < it->first) ? &it->second : nullptr;
    }

    // The same, where comparing for equality costs less than ordering: the order narrows
    // the search down to a few entries, which same(key, entryKey) then tells apart.
    template <class Other, class Same>
    const V* FindAs(const Other& key, Same same) const
    {
        const Entry* entry = EntryAs(key, same);
        return entry ? &entry->second : nullptr;
    }
    // Take for a key found as FindAs(key, same) finds it.
    template <class Other, class Same>
    bool TakeAs(const Other& key, Same same, V& taken)
    {
        const Entry* entry = EntryAs(key, same);
        if (!entry)
            return false;
        const auto index = static_cast<size_t>(entry - entries_.data());
        taken = std::move(entries_[index].second);
        if constexpr (kRelocates)
            EraseRelocating(index);
        else
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    // The value slot of key: the stored one when the key is present (its
    // stored key object stays), else a new entry holding a copy of key and V().
    V& Slot(const K& key) { return SlotOf(key); }
    // The same, taking key over for a new entry.
    V& Slot(K&& key) { return SlotOf(std::move(key)); }

    // Adds an entry at the end, in or out of key order, for a reader that gathers many
    // entries at once: until Settle, only appending and iterating are valid.
    void Append(K key, V value)
    {
        if (!entries_.empty() && !(entries_.back().first < key))
            unsorted_ = true;
        entries_.emplace_back(std::move(key), std::move(value));
    }
    // Adds an entry at the end for a caller that adds keys in ascending order, each once
    // and after every key held (a copy of a dictionary's entries): no comparison is made.
    void AppendInOrder(const K& key, V value) { entries_.emplace_back(key, std::move(value)); }
    // Puts appended entries into key order (one sort, where inserting each in its place
    // would move the entries after it every time); of equal keys the last appended
    // stays, and drop(value) is called for each earlier one.
    template <class Drop>
    void Settle(Drop drop)
    {
        if (!unsorted_)
            return;
        unsorted_ = false;
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (i + 1 < entries_.size() && !(entries_[i].first < entries_[i + 1].first)) {
                drop(entries_[i].second);
                continue;
            }
            if (kept != i)
                entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    }

    // Adds the entries of [first, last), in ascending key order and each key once, in one
    // pass that moves every entry once: an incoming key the dictionary holds replaces the
    // value, and drop(value) is called for the value replaced. The room for all is taken
    // first, so the dictionary stays as it was when that fails. Moves the incoming entries.
    template <class Iterator, class Drop>
    void MergeSorted(Iterator first, Iterator last, Drop drop)
    {
        Storage merged;
        merged.reserve(entries_.size() + static_cast<size_t>(std::distance(first, last)));
        auto held = entries_.begin();
        for (; first != last; ++first) {
            while (held != entries_.end() && held->first < first->first)
                merged.push_back(std::move(*held++));
            if (held != entries_.end() && !(first->first < held->first)) {
                drop(held->second);
                ++held;
            }
            merged.push_back(std::move(*first));
        }
        std::move(held, entries_.end(), std::back_inserter(merged));
        entries_.swap(merged);
    }

    // Takes the value of key out into taken and erases its entry; false when absent.
    bool Take(const K& key, V& taken)
    {
        auto it = LowerBound(key);
        if (it == entries_.end() || key < it->first)
            return false;
        taken = std::move(it->second);
        if constexpr (kRelocates)
            EraseRelocating(static_cast<size_t>(it - entries_.begin()));
        else
            entries_.erase(it);
        return true;
    }

    void Clear() { Storage().swap(entries_); }
    void Swap(FlatDict& other) { entries_.swap(other.entries_); }
    // Gives back the room that growth left unused.
    void ShrinkToFit()
    {
        if (entries_.capacity() > entries_.size())
            entries_.shrink_to_fit();
    }
    void Reserve(int count) { entries_.reserve(static_cast<size_t>(count)); }

    int GetCount() const { return static_cast<int>(entries_.size()); }
    // The entry at index, 0 <= index < GetCount(), in key order.
    const Entry& At(int index) const { return entries_[static_cast<size_t>(index)]; }
    bool IsEmpty() const { return entries_.empty(); }

    Const_Iterator ConstBegin() const { return Const_Iterator(entries_.data()); }
    Const_Iterator ConstEnd() const { return Const_Iterator(entries_.data() + entries_.size()); }
    Const_Iterator begin() const { return ConstBegin(); }
    Const_Iterator end() const { return ConstEnd(); }

private:
    template <class Key>
    V& SlotOf(Key&& key)
    {
        // Keys stored in ascending order (a copy, a reader) go behind the last at once.
        auto it = entries_.empty() || entries_.back().first < key ? entries_.end() : LowerBound(key);
        if (it != entries_.end() && !(key < it->first))
            return it->second;
        if (entries_.size() == entries_.capacity()) {
            const auto at = it - entries_.begin();
            entries_.reserve(entries_.size() + std::max(kLeastGrowth, entries_.size() / 2));
            it = entries_.begin() + at;
        }
        if constexpr (kRelocates) {
            if (it != entries_.end())
                return InsertRelocating(static_cast<size_t>(it - entries_.begin()), std::forward<Key>(key));
        }
        return entries_.emplace(it, std::forward<Key>(key), V())->second;
    }

    // Inserts key before the entry at index, room for one more entry being reserved: the
    // entries from index on move up as one block. The new entry is made first, so a key
    // whose copy fails leaves the dictionary as it was.
    template <class Key>
    V& InsertRelocating(size_t index, Key&& key)
    {
        Entry made(std::forward<Key>(key), V());
        // An empty entry at the end makes the count one more; its place is then taken
        // by the last entry's bytes, and the new entry is made in the place left at index.
        entries_.emplace_back();
        Entry* slots = entries_.data();
        const size_t last = entries_.size() - 1;
        slots[last].~Entry();
        std::memmove(static_cast<void*>(slots + index + 1), static_cast<const void*>(slots + index),
                     (last - index) * sizeof(Entry));
        Entry* placed = ::new (static_cast<void*>(slots + index)) Entry(std::move(made));
        return placed->second;
    }

    // Erases the entry at index: the entries after it move down as one block, and an
    // empty entry made in the last place leaves with the count.
    void EraseRelocating(size_t index)
    {
        Entry* slots = entries_.data();
        const size_t last = entries_.size() - 1;
        slots[index].~Entry();
        std::memmove(static_cast<void*>(slots + index), static_cast<const void*>(slots + index + 1),
                     (last - index) * sizeof(Entry));
        ::new (static_cast<void*>(slots + last)) Entry();
        entries_.pop_back();
    }

    // The entry FindAs finds; null when absent.
    template <class Other, class Same>
    const Entry* EntryAs(const Other& key, Same same) const
    {
        const Entry* first = entries_.data();
        size_t count = entries_.size();
        // Entries before first order before key; from first + count on, none does.
        while (count > kScanLength) {
            const size_t half = count / 2;
            if (first[half].first < key) {
                first += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        // The key, when present, is the first entry that does not order before it.
        const Entry* end = entries_.data() + entries_.size();
        const Entry* last = first + count < end ? first + count + 1 : end;
        for (const Entry* at = first; at != last; ++at) {
            if (same(key, at->first))
                return at;
        }
        return nullptr;
    }

    typename Storage::iterator LowerBound(const K& key)
    {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& entry, const K& wanted) { return entry.first < wanted; });
    }

    // A full dictionary that gains a key grows by half, at least by this many entries,
    // instead of doubling: a copied widget of eight entries that gains its value takes
    // room for twelve, not sixteen, and a page may hold 100,000 of them.
    static constexpr size_t kLeastGrowth = 4;
    // FindAs with an equality test compares this many entries one by one rather than
    // halving the range further.
    static constexpr size_t kScanLength = 8;
    // Entries move as bytes: the key type relocates, and the value type, which the
    // dictionary owns nothing through, is copied so anyway. Making an empty entry
    // must not fail, as it is made in the middle of such a move.
    static constexpr bool kRelocates = FlatDictRelocates<K>::value && std::is_trivially_copyable<V>::value &&
                                       std::is_nothrow_default_constructible<K>::value;

    Storage entries_;
    // Entries were appended out of key order and await Settle.
    bool unsorted_ = false;
};
