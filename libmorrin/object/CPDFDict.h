// CPDFDict: the owning PDF dictionary, ordered by its keys.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/FlatDict.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"

class CPDFCopyScope;

// A name holds its bytes, or the address of its own heap block, inside itself, nothing
// keeps the address of a dictionary's key, and its vtable pointer is the same wherever it
// lies: a dictionary moves its keys as bytes.
template <>
struct FlatDictRelocates<CPDFName> : std::true_type
{
};

// Values are owned atoms: a direct object or a reference to an object of a
// document. Getters return borrowed pointers.
class CPDFDict : public CPDFObject
{
public:
    // The entries side by side: a dictionary of a few keys is one block. A
    // key stored or removed moves the entries after it, so a loop over the
    // entries that changes which keys the dictionary holds collects them first.
    using Entries = FlatDict<CPDFName, CPDFAtom*>;

    CPDFDict();
    CPDFDict(const CPDFDict&) = delete;
    CPDFDict& operator=(const CPDFDict&) = delete;
    ~CPDFDict() override;

    // The value under key; a reference is copied to reference (first reset
    // to -1 -1) and resolved through doc (null without one). Null for an
    // absent key.
    CPDFObject* GetObj(CPDFDoc* doc, const CPDFName& key, CPDFObjRef* reference = nullptr) const;
    CPDFObject* GetObj(CPDFDoc* doc, const CPDFName::Wanted& key, CPDFObjRef* reference = nullptr) const;
    // Inline, so that the length of a key written in the code is known where it is written.
    CPDFObject* GetObj(CPDFDoc* doc, const char* key, CPDFObjRef* reference = nullptr) const
    {
        if (key)
            return GetObj(doc, CPDFName::Wanted(key), reference);
        if (reference)
            reference->Reset();
        return nullptr;
    }
    // The stored atom itself, reference or direct object; null when absent.
    CPDFAtom* GetAtom(const CPDFName& key) const;
    CPDFAtom* GetAtom(const CPDFName::Wanted& key) const;
    CPDFAtom* GetAtom(const char* key) const { return key ? GetAtom(CPDFName::Wanted(key)) : nullptr; }
    bool HasKey(const char* key) const { return GetAtom(key) != nullptr; }

    // Stores value under key, releasing an older value. With indirect, doc
    // registers value (under *reference when that is valid, else under a new
    // number written back to reference) and a reference is stored instead;
    // false without a doc. The value is owned by the dictionary or the
    // document afterwards, or freed on failure.
    bool SetObj(CPDFDoc* doc, const CPDFName& key, std::unique_ptr<CPDFObject> value, bool indirect = false,
                CPDFObjRef* reference = nullptr);
    bool SetObj(CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect = false,
                CPDFObjRef* reference = nullptr);
    // Stores an atom as it is (a reference stays a reference). The value it replaces goes to
    // displaced when given, else is freed.
    bool SetAtom(const CPDFName& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced = nullptr);
    // The same, taking the key over when the dictionary does not hold it yet.
    bool SetAtom(CPDFName&& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced = nullptr);
    bool SetRef(const char* key, const CPDFObjRef& reference);
    // Deletes the value under key; a referenced object is deleted from doc too.
    void RemoveObj(CPDFDoc* doc, const char* key);
    void RemoveObj(CPDFDoc* doc, const CPDFName& key);
    // Takes the value out of the dictionary without destroying it.
    std::unique_ptr<CPDFAtom> TakeAtom(const CPDFName& key);
    std::unique_ptr<CPDFAtom> TakeAtom(const CPDFName::Wanted& key);
    std::unique_ptr<CPDFAtom> TakeAtom(const char* key);
    void RemoveAll();
    // Gives back the room for entries the dictionary holds no longer, such as a copy's
    // placeholders: a copy that stays in memory beside many like it holds no unused room.
    void ShrinkToFit() { entries_.ShrinkToFit(); }
    // Room for count entries in all, so that a dictionary filled key by key in key order
    // takes one block.
    void Reserve(int count) { entries_.Reserve(count); }

    // Exchanges the entries of two dictionaries; flags, masks and classes stay.
    void Swap(CPDFDict& other);

    int GetCount() const { return entries_.GetCount(); }
    bool IsEmpty() const { return entries_.IsEmpty(); }
    // The entries in key order (iterate with begin/end or ConstBegin).
    const Entries& GetEntries() const { return entries_; }

    // "<<", CR LF, one line per non-null entry, ">>".
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    // A deep copy into target (DuplicateTo with all keys); null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // Hands every reference to doc's release and releases direct values.
    bool Release(CPDFDoc* doc) override;

    // Copies the entries into target, the referenced objects into targetDoc
    // (once per object, through the source document's copy map). Without
    // allKeys, keys target already holds are kept. The keys under leftOut are
    // not copied, nor anything their values refer to. False on failure; what
    // was copied before it is stored.
    bool DuplicateTo(CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allKeys,
                     std::initializer_list<const char*> leftOut = {}) const;

    // The copy within doc into target, empty, that DuplicateTo makes inside
    // CPDFCopyScope::CloneWithin, with the reference added (when given) under key in its
    // key-ordered place, in place of any value this dictionary holds there: a widget's
    // clone takes its page as it copies its entries. False when a copy fails.
    bool CloneAdding(CPDFDict& target, CPDFDoc* doc, const char* key, const CPDFObjRef* added) const;

    // Reads "<<...>>" (and a stream behind it), or a hexadecimal string after a
    // single "<". depth counts the enclosing containers.
    static std::unique_ptr<CPDFObject> SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(),
                                                       int depth = 0);
    // Fills this dictionary from "<<...>>".
    void Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(), int depth = 0);

protected:
    explicit CPDFDict(uint32_t typeMask);

private:
    // Reads one key and its value and appends them to gathered, which owns the value then.
    static void ParseEntry(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth,
                           std::vector<Entries::Entry>& gathered);
    // Moves the entries gathered from base on into the dictionary, in key order, and
    // removes them from gathered. Without room for them the values are freed and
    // false is returned.
    bool TakeGathered(std::vector<Entries::Entry>& gathered, size_t base) noexcept;
    // Stores the copies gathered from base on, in key order, and removes them from
    // gathered; throws std::bad_alloc, their values freed, without room for them.
    void TakeCopies(std::vector<Entries::Entry>& gathered, size_t base);
    // Copies the entries not left out into gathered, in key order (DuplicateTo's walk).
    bool GatherCopies(CPDFCopyScope& scope, const CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc,
                      bool allKeys, std::initializer_list<const char*> leftOut,
                      std::vector<Entries::Entry>& gathered) const;
    // Every value is a direct copyable number, name, string, or array of such: its copy
    // is its Duplicate, with nothing to map.
    bool HoldsPlainValues() const;
    // Copies such entries into target, empty, in one block of their number; false when
    // a copy fails (what was copied before it is stored).
    bool ClonePlainTo(CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc) const;
    // Stores value under key (a name, or one to take over); false without a value.
    template <class Key>
    bool StoreAtom(Key&& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced);
    // Registers value with doc when indirect (see SetObj) and stores it under key.
    template <class Key>
    bool StoreObj(CPDFDoc* doc, Key&& key, std::unique_ptr<CPDFObject> value, bool indirect,
                  CPDFObjRef* reference);

    Entries entries_;
};
