// PDF dictionaries: accessors, copying between documents, reading and writing.
#include "CPDFDict.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "CPDFArray.h"
#include "CPDFCopyScope.h"
#include "CPDFException.h"
#include "CPDFStream.h"
#include "CPDFString.h"
#include "PDFLexical.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFDocHost.h"

// Storing or removing a key moves the entries after it; a move that could
// fail halfway would leave a value under two keys.
static_assert(std::is_nothrow_move_constructible<CPDFDict::Entries::Entry>::value &&
                  std::is_nothrow_move_assignable<CPDFDict::Entries::Entry>::value,
              "dictionary entries must move without failing");

CPDFDict::CPDFDict() : CPDFDict(kDictionary) {}

CPDFDict::CPDFDict(uint32_t typeMask) : CPDFObject(typeMask) {}

CPDFDict::~CPDFDict()
{
    // One pass in ascending key order, as RemoveAll; the keys and their block go with
    // the member.
    for (const Entries::Entry& entry : entries_)
        delete entry.second;
}

// ---- accessors

CPDFAtom* CPDFDict::GetAtom(const CPDFName& key) const
{
    return GetAtom(CPDFName::Wanted(key));
}

// GetAtom for a key of kInlineLength bytes or more, which few are: apart, so that the
// search for a short key calls nothing and saves no register.
__attribute__((noinline)) static CPDFAtom* FindLongKey(const CPDFDict::Entries& entries,
                                                       const CPDFName::Wanted& key)
{
    CPDFAtom* const* value =
        entries.FindAs(key, [](const CPDFName::Wanted& wanted, const CPDFName& name) { return name.Is(wanted); });
    return value ? *value : nullptr;
}

CPDFAtom* CPDFDict::GetAtom(const CPDFName::Wanted& key) const
{
    if (!key.IsShort())
        return FindLongKey(entries_, key);
    // Most keys are short: their test is two word comparisons for every entry, and the
    // search calls nothing. Halving by the first bytes alone keeps entries that begin
    // below the key before first, and none of them from first + count on.
    const size_t held = static_cast<size_t>(entries_.GetCount());
    const Entries::Entry* first = held ? &entries_.At(0) : nullptr;
    const Entries::Entry* const end = first + held;
    size_t count = held;
    constexpr size_t kScanLength = 8;
    while (count > kScanLength) {
        const size_t half = count / 2;
        if (first[half].first.PrefixBefore(key)) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // The key, when present, is among the entries from first that begin as it does,
    // which lie side by side: mostly within the next few, tested by equality alone.
    const Entries::Entry* at = first;
    for (const Entries::Entry* last = first + std::min(count + 1, static_cast<size_t>(end - first)); at != last; ++at) {
        if (at->first.IsShort(key))
            return at->second;
    }
    for (; at != end && at->first.SharesPrefix(key); ++at) {
        if (at->first.IsShort(key))
            return at->second;
    }
    return nullptr;
}

CPDFObject* CPDFDict::GetObj(CPDFDoc* doc, const CPDFName& key, CPDFObjRef* reference) const
{
    return GetObj(doc, CPDFName::Wanted(key), reference);
}

CPDFObject* CPDFDict::GetObj(CPDFDoc* doc, const CPDFName::Wanted& key, CPDFObjRef* reference) const
{
    CPDFAtom* atom = GetAtom(key);
    // Most values looked up are references: the document's look-up clears its error
    // code itself, so that is not done twice.
    if (atom && atom->IsRef() && doc) {
        const CPDFObjRef& target = *static_cast<CPDFObjRef*>(atom);
        if (reference)
            *reference = target;
        return HostOf(doc)->GetObj(target);
    }
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (reference)
        reference->Reset();
    if (!atom)
        return nullptr;
    return atom->IsObject() ? static_cast<CPDFObject*>(atom) : ResolveAtom(atom, doc, reference);
}

template <class Key>
bool CPDFDict::StoreAtom(Key&& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced)
{
    if (!value)
        return false;
    // The dictionary owns what its entries hold; a replaced value goes first.
    CPDFAtom*& slot = entries_.Slot(std::forward<Key>(key));
    std::unique_ptr<CPDFAtom> replaced(slot);
    slot = value.release();
    if (displaced)
        *displaced = std::move(replaced);
    return true;
}

bool CPDFDict::SetAtom(const CPDFName& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced)
{
    return StoreAtom(key, std::move(value), displaced);
}

bool CPDFDict::SetAtom(CPDFName&& key, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced)
{
    return StoreAtom(std::move(key), std::move(value), displaced);
}

template <class Key>
bool CPDFDict::StoreObj(CPDFDoc* doc, Key&& key, std::unique_ptr<CPDFObject> value, bool indirect,
                        CPDFObjRef* reference)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (!value)
        return false;
    if (!indirect)
        return StoreAtom(std::forward<Key>(key), std::move(value), nullptr);
    if (!doc)
        return false;
    CPDFObjRef registered = reference ? *reference : CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(value), &registered))
        return false;
    if (reference)
        *reference = registered;
    return StoreAtom(std::forward<Key>(key), std::make_unique<CPDFObjRef>(registered), nullptr);
}

bool CPDFDict::SetObj(CPDFDoc* doc, const CPDFName& key, std::unique_ptr<CPDFObject> value, bool indirect,
                      CPDFObjRef* reference)
{
    return StoreObj(doc, key, std::move(value), indirect, reference);
}

bool CPDFDict::SetObj(CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect,
                      CPDFObjRef* reference)
{
    if (!key)
        return false;
    return StoreObj(doc, CPDFName(key), std::move(value), indirect, reference);
}

bool CPDFDict::SetRef(const char* key, const CPDFObjRef& reference)
{
    return key && SetAtom(CPDFName(key), std::make_unique<CPDFObjRef>(reference));
}
void CPDFDict::RemoveObj(CPDFDoc* doc, const CPDFName& key)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    std::unique_ptr<CPDFAtom> value = TakeAtom(key);
    if (value && value->IsRef() && doc)
        HostOf(doc)->DeleteObj(*static_cast<CPDFObjRef*>(value.get()));
}

void CPDFDict::RemoveObj(CPDFDoc* doc, const char* key)
{
    if (key)
        RemoveObj(doc, CPDFName(key));
}

std::unique_ptr<CPDFAtom> CPDFDict::TakeAtom(const CPDFName& key)
{
    CPDFAtom* value = nullptr;
    if (!entries_.Take(key, value))
        return nullptr;
    return std::unique_ptr<CPDFAtom>(value);
}

std::unique_ptr<CPDFAtom> CPDFDict::TakeAtom(const CPDFName::Wanted& key)
{
    // Found as GetAtom finds it.
    CPDFAtom* value = nullptr;
    const bool taken =
        key.IsShort()
            ? entries_.TakeAs(key, [](const CPDFName::Wanted& wanted, const CPDFName& name) { return name.IsShort(wanted); }, value)
            : entries_.TakeAs(key, [](const CPDFName::Wanted& wanted, const CPDFName& name) { return name.Is(wanted); }, value);
    return taken ? std::unique_ptr<CPDFAtom>(value) : nullptr;
}

std::unique_ptr<CPDFAtom> CPDFDict::TakeAtom(const char* key)
{
    return key ? TakeAtom(CPDFName(key)) : nullptr;
}

void CPDFDict::RemoveAll()
{
    Entries entries;
    entries.Swap(entries_);
    // Ascending key order, as the values were stored.
    for (const Entries::Entry& entry : entries)
        delete entry.second;
}

void CPDFDict::Swap(CPDFDict& other)
{
    entries_.Swap(other.entries_);
}

// ---- writing

namespace {

// How a dictionary writes a value: formatted in the store's buffer behind its key
// (kind other than kSelf), taking at most room bytes there, or by itself.
struct ValuePlacing
{
    enum Kind : uint8_t { kSelf, kReference, kName, kNumber, kString, kArray };
    Kind kind;
    // The form of a string.
    bool literal;
    size_t room;
};

// References, names, numbers, short arrays and, without key material, strings are
// placed; any other value (a dictionary, a boolean, null, a string to encrypt) writes
// itself.
// One test of the type decides both the room and the writer.
ValuePlacing PlacingOf(const CPDFAtom& value, bool encrypting)
{
    if (value.IsRef())
        return {ValuePlacing::kReference, false, CPDFObjRef::kMaxText};
    if (!value.IsObject())
        return {ValuePlacing::kSelf, false, 0};
    const auto& object = static_cast<const CPDFObject&>(value);
    switch (object.GetType()) {
    case CPDFObject::kName:
        return {ValuePlacing::kName, false, static_cast<const CPDFName&>(object).GetFormRoom()};
    case CPDFObject::kNumber:
    case CPDFObject::kInteger:
    case CPDFObject::kReal:
        return {ValuePlacing::kNumber, false, CPDFNumber::kShortText};
    case CPDFObject::kString:
    case CPDFObject::kText:
        if (!encrypting) {
            const auto& string = static_cast<const CPDFString&>(object);
            const bool literal = string.WritesLiteral();
            return {ValuePlacing::kString, literal, string.GetFormRoom(literal)};
        }
        break;
    case CPDFObject::kArray:
        // Its elements hold no key material to use: an array writes them alike either way.
        if (const size_t room = static_cast<const CPDFArray&>(object).GetFormRoom())
            return {ValuePlacing::kArray, false, room};
        break;
    default:
        break;
    }
    return {ValuePlacing::kSelf, false, 0};
}

// Writes value at text as its own Serialize does, the way placing says; returns the
// end, or null when the value writes itself (a number of long text among them, or an
// array of another kind of element).
char* PlaceValue(const CPDFAtom& value, const ValuePlacing& placing, char* text)
{
    switch (placing.kind) {
    case ValuePlacing::kReference:
        return static_cast<const CPDFObjRef&>(value).Format(text);
    case ValuePlacing::kName:
        return static_cast<const CPDFName&>(value).PlaceForm(text);
    case ValuePlacing::kNumber:
        return static_cast<const CPDFNumber&>(value).FormatShort(text);
    case ValuePlacing::kString:
        return static_cast<const CPDFString&>(value).PlaceForm(text, placing.literal);
    case ValuePlacing::kArray:
        return static_cast<const CPDFArray&>(value).PlaceForm(text);
    case ValuePlacing::kSelf:
        break;
    }
    return nullptr;
}

} // namespace

void CPDFDict::Serialize(Store& out, const CPDFObjKey& key) const
{
    // Each entry takes one room check: its key and most values are formatted in the
    // store's buffer, with the line end before them (the opening before the first
    // key). Only dictionaries, arrays of other elements and what the buffer cannot hold
    // in one piece are written by themselves. The closing tells a failed store.
    static constexpr char kOpen[] = "<<\r\n";
    constexpr size_t kOpenLength = sizeof kOpen - 1;
    const bool encrypting = key.IsSet();
    bool opening = true;
    // A value was written by itself: its line end comes before the next key.
    bool lineOpen = false;
    for (const Entries::Entry& entry : entries_) {
        const CPDFAtom* value = entry.second;
        if (!value)
            continue;
        const CPDFName& name = entry.first;
        const ValuePlacing placing = PlacingOf(*value, encrypting);
        char* text = out.Reserve(static_cast<int64_t>(kOpenLength + name.GetFormRoom() + 1 + placing.room + 2));
        if (!text) {
            // A key or value longer than the buffer holds, or a write that failed and is told here.
            if (opening)
                Put(out, kOpen, kOpenLength);
            else if (lineOpen)
                Put(out, "\r\n", 2);
            opening = false;
            name.Serialize(out);
            Put(out, " ", 1);
            SerializeAtom(out, *value, key);
            lineOpen = true;
            continue;
        }
        if (opening) {
            memcpy(text, kOpen, kOpenLength);
            text += kOpenLength;
            opening = false;
        } else if (lineOpen) {
            *text++ = '\r';
            *text++ = '\n';
        }
        text = name.PlaceForm(text);
        *text++ = ' ';
        char* placed = PlaceValue(*value, placing, text);
        lineOpen = placed == nullptr;
        if (placed) {
            text = placed;
            *text++ = '\r';
            *text++ = '\n';
        }
        out.Commit(text);
        // Only a direct object is left to write itself: a reference was placed.
        if (lineOpen && value->IsObject())
            static_cast<const CPDFObject*>(value)->Serialize(out, key);
    }
    // Put without its call and count, for the common case of room in the buffer.
    auto close = [&](const char* closing, size_t length) {
        char* room = out.Reserve(static_cast<int64_t>(length));
        if (!room) {
            Put(out, closing, static_cast<long>(length));
            return;
        }
        memcpy(room, closing, length);
        out.Commit(room + length);
        if (out.HasError())
            CheckStore(out);
    };
    if (opening)
        close("<<\r\n>>", 6);
    else if (lineOpen)
        close("\r\n>>", 4);
    else
        close(">>", 2);
}

// ---- copying and releasing

// The entries of the dictionaries being read or copied on this thread, the
// innermost last: a dictionary gathers its entries here while its values are
// read or copied (a value may be a dictionary gathering its own behind them)
// and takes them in one block of exactly their size at its end, so no
// dictionary grows its block step by step nor keeps room it does not use.
static std::vector<CPDFDict::Entries::Entry>& GatheredEntries()
{
    thread_local std::vector<CPDFDict::Entries::Entry> gathered;
    return gathered;
}

// The most entries the gathering keeps room for between two outermost dictionaries.
constexpr size_t kKeptGatheringRoom = 4096;

// Removes the entries gathered from base on, and gives the room back after a large outermost one.
static void DropGathered(std::vector<CPDFDict::Entries::Entry>& gathered, size_t base)
{
    gathered.erase(gathered.begin() + static_cast<std::ptrdiff_t>(base), gathered.end());
    if (base == 0 && gathered.capacity() > kKeptGatheringRoom)
        std::vector<CPDFDict::Entries::Entry>().swap(gathered);
}

std::unique_ptr<CPDFObject> CPDFDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFDict>();
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

// True when name is one of keys.
static bool IsOneOf(const CPDFName& name, std::initializer_list<const char*> keys)
{
    const std::string_view text(name.GetText(), static_cast<size_t>(name.GetLength()));
    // Most keys differ from each in the first byte: tested before the length is counted.
    for (const char* key : keys) {
        if (!text.empty() && key[0] != text[0])
            continue;
        if (text == key)
            return true;
    }
    return false;
}

bool CPDFDict::GatherCopies(CPDFCopyScope& scope, const CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc,
                            bool allKeys, std::initializer_list<const char*> leftOut,
                            std::vector<Entries::Entry>& gathered) const
{
    // Both dictionaries are in key order: one walk along target tells the keys it holds.
    int held = 0;
    const int heldCount = allKeys ? 0 : target.GetCount();
    for (const Entries::Entry& entry : entries_) {
        if (!entry.second)
            continue;
        // One comparison a step: the target's key before this one is passed, the same is held.
        int order = 1;
        while (held < heldCount && (order = CPDFName::Compare(target.entries_.At(held).first, entry.first)) < 0)
            ++held;
        if (held < heldCount && order == 0 && target.entries_.At(held).second)
            continue;
        if (leftOut.size() != 0 && IsOneOf(entry.first, leftOut))
            continue;
        // The entry's own value: looking its key up again would find the same.
        if (sourceDoc)
            HostOf(sourceDoc)->ClearErrorCode();
        CPDFObjRef sourceRef;
        CPDFObject* value = ResolveAtom(entry.second, sourceDoc, &sourceRef);
        std::unique_ptr<CPDFAtom> copy;
        if (!scope.CopyValue(value, sourceRef, targetDoc, sourceDoc, copy))
            return false;
        // A null value is as good as no entry: left out of the copy.
        if (!copy || (copy->IsObject() && static_cast<CPDFObject&>(*copy).IsA(kNull)))
            continue;
        // The gathered entry owns the value once it is appended.
        gathered.emplace_back(entry.first, copy.get());
        copy.release();
    }
    return true;
}

void CPDFDict::TakeCopies(std::vector<Entries::Entry>& gathered, size_t base)
{
    // Nothing copied (every key held already): the entries stay in their block.
    if (gathered.size() == base)
        return;
    const auto from = gathered.begin() + static_cast<std::ptrdiff_t>(base);
    try {
        entries_.MergeSorted(from, gathered.end(), [](CPDFAtom* replaced) { delete replaced; });
    } catch (...) {
        for (auto at = from; at != gathered.end(); ++at)
            delete at->second;
        DropGathered(gathered, base);
        throw;
    }
    DropGathered(gathered, base);
}

bool CPDFDict::HoldsPlainValues() const
{
    for (const Entries::Entry& entry : entries_) {
        if (!entry.second || !entry.second->IsObject())
            return false;
        const auto& value = static_cast<const CPDFObject&>(*entry.second);
        if (value.IsA(kDictionary | kStream) || !value.IsCopyable())
            return false;
        if (value.IsA(kArray) && !static_cast<const CPDFArray&>(value).HoldsPlainValues())
            return false;
    }
    return true;
}

bool CPDFDict::ClonePlainTo(CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc) const
{
    return FailSoft([&] {
        target.CopyFlagsFrom(*this);
        if (entries_.IsEmpty())
            return true;
        // As a look-up of the entry would: the source's last error is no longer this copy's.
        if (sourceDoc)
            HostOf(sourceDoc)->ClearErrorCode();
        target.entries_.Reserve(GetCount());
        bool leftOut = false;
        for (const Entries::Entry& entry : entries_) {
            std::unique_ptr<CPDFObject> copy = static_cast<const CPDFObject*>(entry.second)->Duplicate(targetDoc, sourceDoc);
            if (!copy)
                return false;
            // A null value is as good as no entry: left out of the copy.
            if (copy->IsA(kNull)) {
                leftOut = true;
                continue;
            }
            // In key order: each key goes behind the last.
            target.entries_.Slot(entry.first) = copy.release();
        }
        if (leftOut)
            target.entries_.ShrinkToFit();
        return true;
    });
}

// The copies of from's entries appended to to, empty, in key order, for a copy within
// doc: a reference as it stands, a direct value its own Duplicate, a null copy left
// out, as the copy walk gives them inside CloneWithin. With added, the reference under
// addedKey goes in its key-ordered place as the copies pass it, in place of an entry
// from holds under that key. False when a copy fails (what was copied before it is
// stored).
static bool CloneKeepingReferences(const CPDFDict::Entries& from, CPDFDict::Entries& to, CPDFDoc* doc,
                                   const char* addedKey = nullptr, const CPDFObjRef* added = nullptr)
{
    const int count = from.GetCount();
    // The room for every entry at once, the added one included.
    to.Reserve(count + (added ? 1 : 0));
    // The added reference goes before the first key that does not order before addedKey, in
    // place of that entry when it is addedKey itself: found once by halving, so that the
    // copies below compare no key. Most dictionaries a clone copies add nothing.
    const CPDFDict::Entries::Entry* addBefore = nullptr;
    bool replaces = false;
    bool addLast = false;
    if (added) {
        const CPDFName::Wanted wanted(addedKey);
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (from.At(middle).first < wanted)
                low = middle + 1;
            else
                high = middle;
        }
        addLast = low == count;
        if (!addLast) {
            addBefore = &from.At(low);
            replaces = !(wanted < addBefore->first);
        }
    }
    auto place = [&] {
        auto reference = std::make_unique<CPDFObjRef>(*added);
        to.AppendInOrder(CPDFName(addedKey), reference.get());
        (void)reference.release();
    };
    bool leftOut = false;
    for (const CPDFDict::Entries::Entry& entry : from) {
        if (&entry == addBefore) {
            place();
            if (replaces)
                continue;
        }
        const CPDFAtom* value = entry.second;
        if (!value)
            continue;
        std::unique_ptr<CPDFAtom> copy;
        if (value->IsObject()) {
            std::unique_ptr<CPDFObject> made = static_cast<const CPDFObject*>(value)->Duplicate(doc, nullptr);
            if (!made)
                return false;
            if (made->IsA(CPDFObject::kNull)) {
                leftOut = true;
                continue;
            }
            copy = std::move(made);
        } else if (value->IsRef() && static_cast<const CPDFObjRef*>(value)->IsValid()) {
            copy = std::make_unique<CPDFObjRef>(*static_cast<const CPDFObjRef*>(value));
        } else {
            return false;
        }
        // In key order: each key goes behind the last, into the room reserved above.
        to.AppendInOrder(entry.first, copy.get());
        (void)copy.release();
    }
    if (addLast)
        place();
    if (leftOut)
        to.ShrinkToFit();
    return true;
}

bool CPDFDict::CloneAdding(CPDFDict& target, CPDFDoc* doc, const char* key, const CPDFObjRef* added) const
{
    if (&target == this || !target.IsEmpty() || (added && !key))
        return false;
    return FailSoft([&] {
        const CPDFCopyScope::PlainLevel level;
        target.CopyFlagsFrom(*this);
        return CloneKeepingReferences(entries_, target.entries_, doc, key, added);
    });
}

bool CPDFDict::DuplicateTo(CPDFDict& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allKeys,
                           std::initializer_list<const char*> leftOut) const
{
    if (&target == this)
        return false;
    // A copy within one document (a kept prototype's clone) maps nothing: an empty target
    // takes the entries straight in key order instead of gathering and merging them.
    if (CPDFCopyScope::KeepsReferences() && target.IsEmpty() && leftOut.size() == 0)
        return CloneAdding(target, targetDoc, nullptr, nullptr);
    // Numbers, names, strings and arrays of them (a border style, the colours of a widget):
    // nothing to map, so no level of the copy walk of their own, and the entries go into
    // one block of their number. Room for two levels: one of its arrays would take one.
    if (target.IsEmpty() && leftOut.size() == 0 && HoldsPlainValues() && CPDFCopyScope::HasRoom(2))
        return ClonePlainTo(target, targetDoc, sourceDoc);
    return CPDFCopyScope::Run(sourceDoc, [&](CPDFCopyScope& scope) {
        target.CopyFlagsFrom(*this);
        // The copies gather in key order and go into target at the end in one block, as
        // large as it comes to be, instead of a search and a move of the entries behind
        // for each key.
        std::vector<Entries::Entry>& gathered = GatheredEntries();
        const size_t base = gathered.size();
        bool copied = false;
        try {
            copied = GatherCopies(scope, target, targetDoc, sourceDoc, allKeys, leftOut, gathered);
        } catch (...) {
            // What was copied so far is stored, as when the copy fails.
            target.TakeCopies(gathered, base);
            throw;
        }
        target.TakeCopies(gathered, base);
        return copied;
    });
}

bool CPDFDict::Release(CPDFDoc* doc)
{
    try {
        for (const Entries::Entry& entry : entries_) {
            CPDFAtom* value = entry.second;
            // A held container releases its own values: called straight, as ReleaseHeld would.
            if (value && value->IsObject()) {
                auto* object = static_cast<CPDFObject*>(value);
                if (object->IsA(kArray | kDictionary | kStream) && !object->Release(doc))
                    return false;
                continue;
            }
            if (!ReleaseAtom(value, doc))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---- reading

// Takes ">>" when it is next; any other two bytes are left in the input.
static bool TakeClosing(Load& in)
{
    char two[2];
    int64_t got = in.Read(two, 2);
    if (got < 2)
        ThrowEndOfData("CPDFDict", "Serialize", ReadFault::kDictionaryEnd);
    if (two[0] == '>' && two[1] == '>')
        return true;
    if (in.Back(2) < 0)
        ThrowIOError("CPDFDict", "Serialize", "the input cannot go back to the start of the dictionary's next key");
    return false;
}

void CPDFDict::ParseEntry(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth,
                          std::vector<Entries::Entry>& gathered)
{
    // The key is read in place: it is moved into the entry, never kept as an object.
    CPDFName name;
    if (in.Peek() == '/') {
        name.Parse(in);
    } else {
        std::unique_ptr<CPDFObject> other = CPDFObject::SerializeObject(doc, in, key, depth + 1);
        if (!other)
            ThrowNextToken(in, "CPDFDict");
        ThrowReadFault("CPDFDict", "Serialize", ReadFault::kKey, other->GetTypeName());
    }
    std::unique_ptr<CPDFAtom> value = CPDFObjRef::Parse(in);
    if (!value)
        value = CPDFObject::SerializeObject(doc, in, key, depth + 1);
    if (!value)
        ThrowNextToken(in, "CPDFDict");
    // The gathered entry owns the value once it is appended.
    gathered.emplace_back(std::move(name), value.get());
    value.release();
}

bool CPDFDict::TakeGathered(std::vector<Entries::Entry>& gathered, size_t base) noexcept
{
    bool taken = true;
    try {
        entries_.Reserve(entries_.GetCount() + static_cast<int>(gathered.size() - base));
    } catch (...) {
        for (size_t at = base; at < gathered.size(); ++at)
            delete gathered[at].second;
        taken = false;
    }
    if (taken) {
        // The room is there and keys move without failing: nothing below throws.
        for (size_t at = base; at < gathered.size(); ++at)
            entries_.Append(std::move(gathered[at].first), gathered[at].second);
        // A key given twice keeps its last value, as storing each in turn would.
        entries_.Settle([](CPDFAtom* replaced) { delete replaced; });
        entries_.ShrinkToFit();
    }
    DropGathered(gathered, base);
    return taken;
}

void CPDFDict::Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    CheckNesting("CPDFDict", depth);
    char open[2];
    int64_t got = in.Read(open, 2);
    if (got < 2)
        ThrowEndOfData("CPDFDict", "Serialize", ReadFault::kDictionary);
    if (open[0] != '<' || open[1] != '<')
        ThrowReadFault("CPDFDict", "Serialize", ReadFault::kDictionary, std::string(open, 2));
    SetRaw(true);
    std::vector<Entries::Entry>& gathered = GatheredEntries();
    const size_t base = gathered.size();
    try {
        for (;;) {
            SkipBlanks(in);
            if (TakeClosing(in))
                break;
            ParseEntry(doc, in, key, depth, gathered);
        }
    } catch (...) {
        // What was read so far stays the dictionary's.
        TakeGathered(gathered, base);
        throw;
    }
    if (!TakeGathered(gathered, base))
        throw std::bad_alloc();
}

std::unique_ptr<CPDFObject> CPDFDict::SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    int first = in.Get();
    int second = in.Peek();
    if (first < 0 || second < 0)
        ThrowIOError("CPDFDict", "SerializeObject", "the data ends at <, where a dictionary or a hex string begins");
    in.Back(1);
    if (first != '<' || second != '<') {
        auto string = std::make_unique<CPDFString>();
        string->Parse(in, key);
        return string;
    }
    auto dict = std::make_unique<CPDFDict>();
    dict->Parse(doc, in, key, depth);
    SkipBlanks(in);
    if (in.Peek() == 's')
        return CPDFStream::SerializeObject(doc, *dict, in, key);
    return dict;
}
