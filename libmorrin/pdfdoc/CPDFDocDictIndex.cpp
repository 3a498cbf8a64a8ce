// CPDFDoc: entries of dictionaries read from an index of their bytes, not from the whole dictionary.
#include "CPDFDoc.h"

#include <cstring>

#include "base/Load.h"
#include "object/CPDFDict.h"

int64_t CPDFDoc::UnreadPosition(const CPDFObjRef& reference)
{
    if (!reference.IsValid() || !input_)
        return -1;
    int64_t position = -1;
    for (size_t revision = 0; revision < bodies_.size() && revision < xrefs_.size(); ++revision) {
        CPDFObject* held = nullptr;
        CPDFXRefEntry entry;
        ObjSource source = FindSource(revision, reference, held, entry);
        if (source == ObjSource::kOlder)
            continue;
        bool classic = entry.kind == CPDFXRefEntry::kClassic || entry.kind == CPDFXRefEntry::kInUse;
        if (source == ObjSource::kEntry && classic && !loading_.count(reference))
            position = entry.position;
        break;
    }
    return position < 0 || position > INT64_MAX - headerOffset_ ? -1 : position;
}

bool CPDFDoc::ScanUnreadDict(const CPDFObjRef& reference, int64_t position, DictKeyIndex& index)
{
    CPDFObjRef header;
    return input_->Seek(headerOffset_ + position) == 0 && CPDFObjRef::ParseHeader(*input_, header) &&
           header == reference && index.Build(*input_);
}

DictKeyIndex* CPDFDoc::UnreadDictIndex(const CPDFObjRef& reference)
{
    int64_t position = UnreadPosition(reference);
    if (position < 0)
        return nullptr;
    IndexedDict& indexed = dictIndexes_[reference];
    if (indexed.position == position)
        return indexed.index.get();
    indexed.position = position;
    indexed.index.reset();
    auto index = std::make_unique<DictKeyIndex>();
    if (ScanUnreadDict(reference, position, *index))
        indexed.index = std::move(index);
    return indexed.index.get();
}

FoundObject<CPDFObject> CPDFDoc::EntryOf(DictKeyIndex* index, const CPDFObjRef& reference, const char* key)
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
            return index->GetValue(this, *input_, objectKey, key, strlen(key));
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
    return FoundObject<CPDFObject>(std::unique_ptr<CPDFObject>(static_cast<CPDFObject*>(value.release())));
}

FoundObject<CPDFObject> CPDFDoc::ResolveDictEntry(const CPDFObjRef& reference, const char* key)
{
    ClearErrorCode();
    if (!key)
        return FoundObject<CPDFObject>();
    return EntryOf(UnreadDictIndex(reference), reference, key);
}

FoundObject<CPDFObject> CPDFDoc::PeekDictEntry(const CPDFObjRef& reference, const char* key)
{
    ClearErrorCode();
    if (!key)
        return FoundObject<CPDFObject>();
    int64_t position = UnreadPosition(reference);
    DictKeyIndex index;
    bool scanned = position >= 0 && ScanUnreadDict(reference, position, index);
    return EntryOf(scanned ? &index : nullptr, reference, key);
}
