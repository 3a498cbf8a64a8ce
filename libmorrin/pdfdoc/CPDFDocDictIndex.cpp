// CPDFDoc: entries of large dictionaries read from their index, not from the whole dictionary.
#include "CPDFDoc.h"

#include <cstring>

#include "base/Load.h"
#include "object/CPDFDict.h"

DictKeyIndex* CPDFDoc::UnreadDictIndex(const CPDFObjRef& reference)
{
    if (!reference.IsValid() || !input_)
        return nullptr;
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
    if (position < 0 || position > INT64_MAX - headerOffset_)
        return nullptr;
    IndexedDict& indexed = dictIndexes_[reference];
    if (indexed.position == position)
        return indexed.index.get();
    indexed.position = position;
    indexed.index.reset();
    auto index = std::make_unique<DictKeyIndex>();
    CPDFObjRef header;
    if (input_->Seek(headerOffset_ + position) == 0 && CPDFObjRef::ParseHeader(*input_, header) &&
        header == reference && index->Build(*input_))
        indexed.index = std::move(index);
    return indexed.index.get();
}

CPDFObject* CPDFDoc::ResolveDictEntry(const CPDFObjRef& reference, const char* key)
{
    ClearErrorCode();
    if (!key)
        return nullptr;
    DictKeyIndex* index = UnreadDictIndex(reference);
    if (!index) {
        auto* dict = ObjectCast<CPDFDict>(GetObj(reference), CPDFObject::kDictionary);
        return dict ? dict->GetObj(this, key) : nullptr;
    }
    CPDFAtom* value = RunOperation("GetObj", nullptr, [&]() -> CPDFAtom* {
        // Strings of the value are the object's: decrypted with its own key.
        std::vector<uint8_t> material = ObjectKey(decryptKey_, decryptKeyBits_, reference);
        CPDFObjKey objectKey;
        if (!material.empty())
            objectKey = CPDFObjKey{material.data(), decryptKeyBits_};
        try {
            return index->GetAtom(this, *input_, objectKey, key, strlen(key));
        } catch (ErrorRecord& error) {
            if (!error.HasPlace())
                error.SetPlace(sourcePath_.GetText(), reference.objNum, reference.genNum, input_->Tell());
            throw;
        }
    });
    if (value && value->IsRef())
        return GetObj(*static_cast<CPDFObjRef*>(value));
    return value && value->IsObject() ? static_cast<CPDFObject*>(value) : nullptr;
}
