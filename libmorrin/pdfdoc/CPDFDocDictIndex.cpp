// CPDFDoc: entries of dictionaries read from an index of their bytes, not from the whole dictionary.
#include "CPDFDoc.h"

#include <cstring>

#include "base/Load.h"
#include "object/CPDFDict.h"

// Gives the position, counted from the header offset, of an object that can still be read straight
// from the input, or -1 when the caller has to go through GetObj instead.
int64_t CPDFDoc::UnreadPosition(const CPDFObjRef& reference)
{
    if (!reference.IsValid() || !input_)
        return -1;
    int64_t position = -1;
    for (size_t revision = 0; revision < bodies_.size() && revision < xrefs_.size(); ++revision) {
        CPDFObject* held = nullptr;
        CPDFXRefEntry entry;
        ObjSource source = FindSource(revision, reference, held, entry);
        // Only kOlder moves on to the next revision; any other answer settles the search, even
        // when it yields no position.
        if (source == ObjSource::kOlder)
            continue;
        bool classic = entry.kind == CPDFXRefEntry::kClassic || entry.kind == CPDFXRefEntry::kInUse;
        // An object already held, one being loaded right now, or an entry of another kind leaves
        // position at -1.
        if (source == ObjSource::kEntry && classic && !loading_.count(reference))
            position = entry.position;
        break;
    }
    // The upper bound lets callers add headerOffset_ to the result without overflow.
    return position < 0 || position > INT64_MAX - headerOffset_ ? -1 : position;
}

bool CPDFDoc::ScanUnreadDict(Load& in, const CPDFObjRef& reference, int64_t position, DictKeyIndex& index)
{
    CPDFObjRef header;
    // The order matters: the header is parsed at the sought position, and the index is built from
    // where the header ends. Comparing the header rejects an entry that points at a different
    // object.
    return in.Seek(position) == 0 && CPDFObjRef::ParseHeader(in, header) && header == reference && index.Build(in);
}

// Returns the load that index was built from, still owned by peekWindow_, or null when the window
// cannot serve this dictionary.
Load* CPDFDoc::ScanFromPeekWindow(const CPDFObjRef& reference, int64_t position, DictKeyIndex& index)
{
    constexpr int64_t kWindowSize = 64 * 1024;
    PeekWindow& window = peekWindow_;
    // The first attempt uses the window as it stands if it covers position; the second refills it
    // to start at position. With a window of 65536 bytes from 1000, an object at 60000 is scanned
    // at offset 59000; if that scan reaches the end, the window is refilled from 60000.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool holds = window.load && position >= window.start && position < window.start + window.length;
        if (!holds || attempt == 1) {
            // The window starts here already, so reading it again would bring the same bytes.
            if (holds && window.start == position)
                return nullptr;
            // Dropped before the seek and read, so that a failure of either leaves no window that
            // a later call would take as valid.
            window.load.reset();
            window.start = -1;
            if (!window.bytes)
                window.bytes.reset(new unsigned char[kWindowSize]);
            if (input_->Seek(headerOffset_ + position) != 0)
                return nullptr;
            int64_t got = input_->Read(window.bytes.get(), kWindowSize);
            if (got <= 0)
                return nullptr;
            window.start = position;
            // Near the end of the input this is less than kWindowSize.
            window.length = got;
            window.load = std::make_unique<StrLoad>();
            window.load->Open(window.bytes.get(), got);
        }
        // A scan that reached the window's end may have been cut where the file goes on.
        if (ScanUnreadDict(*window.load, reference, position - window.start, index) &&
            index.GetScanEnd() < window.length)
            return window.load.get();
    }
    return nullptr;
}

DictKeyIndex* CPDFDoc::UnreadDictIndex(const CPDFObjRef& reference)
{
    int64_t position = UnreadPosition(reference);
    if (position < 0)
        return nullptr;
    IndexedDict& indexed = dictIndexes_[reference];
    // A failed scan is remembered too, as a null index, so the same position is not scanned twice.
    // A changed position builds the index anew.
    if (indexed.position == position)
        return indexed.index.get();
    indexed.position = position;
    indexed.index.reset();
    auto index = std::make_unique<DictKeyIndex>();
    if (ScanUnreadDict(*input_, reference, headerOffset_ + position, *index))
        indexed.index = std::move(index);
    return indexed.index.get();
}

// Callers pass a key that is not null, and as in the load the index was built from. A null index
// means the whole object is loaded and the entry taken from its dictionary.
FoundObject<CPDFObject> CPDFDoc::EntryOf(DictKeyIndex* index, Load* in, const CPDFObjRef& reference,
                                         const char* key)
{
    if (!index) {
        auto* dict = ObjectCast<CPDFDict>(GetObj(reference), CPDFObject::kDictionary);
        return FoundObject<CPDFObject>(dict ? dict->GetObj(this, key) : nullptr);
    }
    std::unique_ptr<CPDFAtom> value = RunOperation("GetObj", nullptr, [&]() -> std::unique_ptr<CPDFAtom> {
        // Strings of the value are the object's: decrypted with its own key.
        std::vector<uint8_t> material = ObjectKey(decryptKey_, decryptKeyBits_, reference);
        CPDFObjKey objectKey;
        if (!material.empty())
            objectKey = CPDFObjKey{material.data(), decryptKeyBits_};
        try {
            return index->GetValue(this, *in, objectKey, key, strlen(key));
        } catch (ErrorRecord& error) {
            if (!error.HasPlace())
                error.SetPlace(sourcePath_.GetText(), reference.objNum, reference.genNum, input_->Tell());
            throw;
        }
    });
    if (value && value->IsRef())
        return FoundObject<CPDFObject>(GetObj(*static_cast<CPDFObjRef*>(value.get())));
    if (!value || !value->IsObject())
        return FoundObject<CPDFObject>();
    // A direct value was parsed for this call alone, so the result owns it; the objects found
    // through GetObj above are passed as plain pointers.
    return FoundObject<CPDFObject>(std::unique_ptr<CPDFObject>(static_cast<CPDFObject*>(value.release())));
}

FoundObject<CPDFObject> CPDFDoc::ResolveDictEntry(const CPDFObjRef& reference, const char* key)
{
    ClearErrorCode();
    if (!key)
        return FoundObject<CPDFObject>();
    DictKeyIndex* index = UnreadDictIndex(reference);
    return EntryOf(index, input_.get(), reference, key);
}

// Unlike ResolveDictEntry, keeps no index in dictIndexes_: the index lives for this call only,
// while the window's bytes stay for neighbouring objects.
FoundObject<CPDFObject> CPDFDoc::PeekDictEntry(const CPDFObjRef& reference, const char* key)
{
    ClearErrorCode();
    if (!key)
        return FoundObject<CPDFObject>();
    int64_t position = UnreadPosition(reference);
    DictKeyIndex index;
    if (position < 0)
        return EntryOf(nullptr, input_.get(), reference, key);
    if (Load* window = ScanFromPeekWindow(reference, position, index))
        return EntryOf(&index, window, reference, key);
    // Reached when the window fails, for example for a dictionary longer than 64 KB; if this scan
    // fails as well, EntryOf loads the object.
    bool scanned = ScanUnreadDict(*input_, reference, headerOffset_ + position, index);
    return EntryOf(scanned ? &index : nullptr, input_.get(), reference, key);
}
