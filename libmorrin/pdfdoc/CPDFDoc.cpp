// CPDFDoc: making a document, its object registry over the revisions, and the
// file-level reading and writing of single indirect objects.
// The catalog (PDF and FDF) and Info classes of document/ type the root and
// the information dictionary.
#include "CPDFDoc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "base/ScopeGuard.h"
#include "base/Store.h"
#include "document/CFDFCatalog.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFInfo.h"
#include "file/CPDFEncrypt.h"
#include "file/CPDFLineaParam.h"
#include "file/CPDFObjStream.h"
#include "file/CPDFSecurityEndec.h"
#include "file/CPDFStdEncrypter.h"
#include "file/CPDFXRefStream.h"
#include "interactive/CPDFAction.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFLib.h"

namespace {

const char kRefNotDefined[] = "Object reference not defined.";
const char kOffsetOutside[] = "the object's offset lies outside the file";

// "ioerror" of the document's reading, and what went wrong in words.
[[noreturn]] void IOError(const char* method, const char* words)
{
    ThrowIOError("CPDFDoc", method, words);
}
// The keyword before the offset of the newest cross-reference section.
const char kStartXRef[] = "startxref";

// Keeps a reference in the set of loads under way for the guard's lifetime.
class LoadingGuard
{
public:
    LoadingGuard(std::set<CPDFObjRef>& loading, const CPDFObjRef& reference) : loading_(loading), reference_(reference)
    {
        if (loading_.count(reference))
            ThrowFormat("CPDFDoc", "GetObj", "circularref: %d %d", reference.objNum, reference.genNum);
        if (loading_.size() >= static_cast<size_t>(CPDFDoc::kMaxLoadDepth))
            ThrowFormat("CPDFDoc", "GetObj", "limitcheck: more than %d objects are being loaded inside one another",
                        CPDFDoc::kMaxLoadDepth);
        loading_.insert(reference);
    }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;
    ~LoadingGuard() { loading_.erase(reference_); }

private:
    std::set<CPDFObjRef>& loading_;
    CPDFObjRef reference_;
};

// ---- object streams

// The object stream that takes the place of a loaded stream whose Type is
// ObjStm: realized, decoded and parsed once. A stream that lacks N or First
// stays as it is, and fetches of objects stored in it fail. Data that fails to
// decode is noted in failed under reference: decoding it again would fail alike.
std::unique_ptr<CPDFObject> TypeObjStream(CPDFDoc* doc, std::unique_ptr<CPDFObject> loaded,
                                          const CPDFObjRef& reference, std::map<CPDFObjRef, CPDFException>& failed)
{
    auto& stream = static_cast<CPDFStream&>(*loaded);
    if (!CPDFObjStream::IsObjStream(stream))
        return loaded;
    auto typed = std::make_unique<CPDFObjStream>();
    if (!typed->Realize(doc, stream))
        ThrowInternal("CPDFDoc", "GetObj", "");
    typed->SetNumber(reference.objNum);
    loaded.reset();
    CPDFException error;
    if (!typed->DecodeFilters(&error)) {
        error.PlaceCause(HostOf(doc)->GetSourcePath().GetText(), reference.objNum, reference.genNum, -1);
        failed.emplace(reference, error);
        throw error;
    }
    if (!typed->Parse())
        ThrowInternal("CPDFDoc", "GetObj", "CPDFObjStream::Parse()");
    return typed;
}

// The object at index of an object stream held by the document; null when
// objStream is no parsed object stream or holds nothing there.
std::unique_ptr<CPDFObject> FetchFromObjStream(CPDFObject* objStream, int64_t index)
{
    auto* typed = dynamic_cast<CPDFObjStream*>(objStream);
    if (!typed || index < 0 || index > INT_MAX)
        return nullptr;
    return typed->GetObj(static_cast<int>(index));
}

} // namespace

CPDFDocHost* HostOf(CPDFDoc* doc)
{
    return doc;
}

const CPDFDocHost* HostOf(const CPDFDoc* doc)
{
    return doc;
}

bool CPDFDoc::CopyForPage(const CPDFDict& dict, CPDFDoc* target, std::unique_ptr<CPDFObject>& copy)
{
    return pageRefMap_ && CPDFAction::CopyUntypedForPage(dict, target, this, copy);
}

std::unique_ptr<CPDFObject> CPDFDoc::CopyInPlaceOf(const CPDFDict& dict, CPDFDoc* target)
{
    return CPDFAction::CopyInPlaceOf(dict, target, this);
}

bool CPDFDoc::IsOutlinePart(const CPDFObjRef& reference, const CPDFObject& object) const
{
    CPDFTrailer* trailer = GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    return catalog && catalog->IsOutlinePart(reference, object);
}

CPDFFileHost* FileHostOf(CPDFDoc* doc)
{
    return doc;
}

const CPDFFileHost* FileHostOf(const CPDFDoc* doc)
{
    return doc;
}

CPDFFontHost* FontHostOf(CPDFDoc* doc)
{
    return doc ? doc->GetLib() : nullptr;
}

CPDFDoc::CPDFDoc() = default;

const char* CPDFDoc::GetTempDir() const
{
    return lib_ ? lib_->GetTempDir().GetText() : "";
}

CPDFDoc::~CPDFDoc()
{
    ClearErrorCode();
    CPDFDoc::ReleaseInput();
    CPDFDoc::ReleaseOutput();
}

void CPDFDoc::RecordError(const ErrorRecord& error)
{
    if (error_.code != 0)
        return;
    error_.Assign(error);
    // No failure is reported without words: one that brings none names the
    // operation that failed.
    if (error_.code != 0 && error_.message.IsEmpty()) {
        std::string message = error_.className.ToString() + "::" + error_.methodName.ToString() + "() failed";
        error_.message.AssignCStr(message.c_str());
    }
}

void CPDFDoc::RecordCaught(const char* method)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const ErrorRecord& error) {
        if (error.code != 0)
            RecordError(error);
        else
            RecordError(CPDFException("CPDFDoc", method, kInternalError, ""));
    } catch (...) {
        RecordError(CPDFException("CPDFDoc", method, kInternalError, ""));
    }
}

void CPDFDoc::SetInput(std::unique_ptr<Load> input)
{
    peekWindow_ = PeekWindow();
    rebuild_.reset();
    tableRebuilt_ = false;
    input_ = std::move(input);
}

void CPDFDoc::SetOutput(std::unique_ptr<Store> output)
{
    output_ = std::move(output);
}

void CPDFDoc::AppendRevision(std::unique_ptr<CPDFBody> body, std::unique_ptr<CPDFXRef> xref,
                             std::unique_ptr<CPDFTrailer> trailer)
{
    bodies_.push_back(std::move(body));
    xrefs_.push_back(std::move(xref));
    trailers_.push_back(std::move(trailer));
}

void CPDFDoc::PushCurrentRevision(std::unique_ptr<CPDFBody> body, std::unique_ptr<CPDFXRef> xref,
                                  std::unique_ptr<CPDFTrailer> trailer)
{
    bodies_.insert(bodies_.begin(), std::move(body));
    xrefs_.insert(xrefs_.begin(), std::move(xref));
    trailers_.insert(trailers_.begin(), std::move(trailer));
}

// ---- making and releasing

bool CPDFDoc::Create(CPDFLib* lib, int32_t majorVersion, int32_t minorVersion)
{
    lib_ = lib;
    ClearErrorCode();
    return RunOperation("Create", false, [&]() -> bool {
        header_ = std::make_unique<CPDFHeader>();
        header_->SetDocument(this);
        header_->SetVersion(majorVersion, minorVersion);
        header_->SetFDF(false);

        auto body = std::make_unique<CPDFBody>();
        body->SetDocument(this);
        auto xref = std::make_unique<CPDFXRef>();
        if (!xref->Create(this, nullptr, 0))
            ThrowInternal("CPDFDoc", "Create", "CPDFXRef::Create()");
        body->SetCount(xref->GetCount());
        PushCurrentRevision(std::move(body), std::move(xref), std::make_unique<CPDFTrailer>());
        // The trailer registers the catalog, which needs the revision in place.
        if (!GetTrailer()->Create(this, nullptr))
            ThrowInternal("CPDFDoc", "Create", "CPDFTrailer::Create()");

        hasXRef_ = true;
        securityMayChange_ = true;
        writtenObjs_ = std::make_unique<CPDFXRef>();
        if (!writtenObjs_->Create(this, nullptr, 0))
            ThrowInternal("CPDFDoc", "Create", "CPDFXRef::Create()");
        return true;
    });
}

void CPDFDoc::Hold()
{
    KeepRoomToPark();
    ++holds_;
}

void CPDFDoc::Park(std::unique_ptr<CPDFAtom> value)
{
    if (!value || holds_ == 0)
        return;
    // The room was kept before: the value is parked whatever happens after.
    parked_.push_back(std::move(value));
    KeepRoomToPark();
}

void CPDFDoc::KeepRoomToPark()
{
    if (parked_.size() == parked_.capacity())
        parked_.reserve(parked_.size() < kFirstParkingRoom ? kFirstParkingRoom : parked_.size() * 2);
}

void CPDFDoc::Unhold()
{
    if (holds_ == 0 || --holds_ > 0)
        return;
    FreeParked();
    // The room goes too once a page of many objects parked many at once; the first
    // room, for a row's few, stays for the next hold.
    if (parked_.capacity() > kFirstParkingRoom)
        std::vector<std::unique_ptr<CPDFAtom>>().swap(parked_);
}

void CPDFDoc::FreeParkedBetweenAnnots()
{
    if (holds_ <= 1)
        FreeParked();
}

void CPDFDoc::FreeParked()
{
    // The room stays for what a hold still open parks next.
    parked_.clear();
}

void CPDFDoc::ReleaseInput()
{
    parked_.clear();
    header_.reset();
    trailers_.clear();
    xrefs_.clear();
    bodies_.clear();
    parsedObjStreams_.clear();
    failedObjStreams_.clear();
    dictIndexes_.clear();
    peekWindow_ = PeekWindow();
    rebuild_.reset();
    tableRebuilt_ = false;
    dupMap_ = nullptr;
    mergeNotes_.clear();
    notedPages_.clear();
    sharedBrackets_[0] = CPDFObjRef();
    sharedBrackets_[1] = CPDFObjRef();
    lib_ = nullptr;
    if (input_)
        input_->Close();
    input_.reset();
    sourcePath_.Clear();
    headerOffset_ = 0;
    hasXRef_ = false;
    inputHasUpdates_ = false;
    inputLinearized_ = false;
    securityMayChange_ = false;
    SetDecryptKey(nullptr, 0);
    writtenObjs_.reset();
}

bool CPDFDoc::CreateSecurityHandler(const char*)
{
    return false;
}

bool CPDFDoc::KeepsMetadataClear() const
{
    CPDFTrailer* trailer = GetTrailer();
    CPDFEncrypt* encrypt = trailer ? trailer->Get_Encrypt() : nullptr;
    CPDFBool* encryptMetadata = encrypt ? encrypt->Get_EncryptMetadata() : nullptr;
    return encryptMetadata && !encryptMetadata->GetValue();
}

void CPDFDoc::SetDecryptKey(const uint8_t* key, int bits)
{
    decryptKey_.clear();
    decryptKeyBits_ = 0;
    if (!key || bits <= 0)
        return;
    decryptKey_.assign(key, key + (bits + 7) / 8);
    decryptKeyBits_ = bits;
}

void CPDFDoc::SetEncryptKey(const uint8_t* key, int bits)
{
    encryptKey_.clear();
    encryptKeyBits_ = 0;
    if (!key || bits <= 0)
        return;
    encryptKey_.assign(key, key + (bits + 7) / 8);
    encryptKeyBits_ = bits;
}

std::vector<uint8_t> CPDFDoc::ObjectKey(const std::vector<uint8_t>& key, int bits, const CPDFObjRef& reference)
{
    if (key.empty())
        return {};
    std::vector<uint8_t> material(static_cast<size_t>(CPDFSecurityEndec::ObjectKeyLength(bits)));
    CPDFSecurityEndec::MakeObjectKey(key.data(), bits, reference, material.data());
    return material;
}

// ---- fetching

CPDFObject* CPDFDoc::GetObj(const CPDFObjRef& reference)
{
    CPDFDoc::ClearErrorCode();
    // Most look-ups find an object the newest revision holds, or, in a document opened
    // for changes (a template), the one below an empty newest revision: that costs no
    // more than the table's look-up (an unset reference is held by no body).
    const size_t revisions = std::min(bodies_.size(), xrefs_.size());
    if (revisions == 0)
        return GetObjBeyondNewest(reference);
    if (CPDFObject* held = bodies_[0]->GetObj(reference))
        return held;
    if (revisions > 1 && xrefs_[0]->HasNoEntry() && (!writtenObjs_ || writtenObjs_->HasNoEntry())) {
        if (CPDFObject* held = bodies_[1]->GetObj(reference))
            return held;
    }
    return GetObjBeyondNewest(reference);
}

CPDFObject* CPDFDoc::GetObjBeyondNewest(const CPDFObjRef& reference)
{
    if (!reference.IsValid()) {
        RecordError(CPDFException("CPDFDoc", "GetObj", kUserError, kRefNotDefined));
        return nullptr;
    }
    // A newer revision that neither holds an object nor has an entry (one opened
    // for changes, as a template's is) cannot hide an object an older one holds,
    // nor can written objects while there are none.
    const bool noneWritten = !writtenObjs_ || writtenObjs_->HasNoEntry();
    const size_t revisions = std::min(bodies_.size(), xrefs_.size());
    for (size_t newer = 0; newer + 1 < revisions && noneWritten && xrefs_[newer]->HasNoEntry(); ++newer) {
        if (CPDFObject* held = bodies_[newer + 1]->GetObj(reference))
            return held;
    }
    return RunOperation("GetObj", nullptr, [&]() -> CPDFObject* {
        for (size_t revision = 0; revision < bodies_.size() && revision < xrefs_.size(); ++revision) {
            CPDFObject* result = nullptr;
            if (GetObjFromRevision(revision, reference, result))
                return result;
        }
        return nullptr;
    });
}

CPDFDoc::ObjSource CPDFDoc::FindSource(size_t revision, const CPDFObjRef& reference, CPDFObject*& held,
                                       CPDFXRefEntry& entry)
{
    held = bodies_[revision]->GetObj(reference);
    if (held)
        return ObjSource::kHeld;
    // Written to the output early and freed: gone without an error.
    if (writtenObjs_ && writtenObjs_->GetEntry(reference.objNum))
        return ObjSource::kGone;
    std::optional<CPDFXRefEntry> found = xrefs_[revision]->GetEntry(reference.objNum);
    if (!found || found->genNum != reference.genNum || !found->inUse)
        return ObjSource::kOlder;
    entry = *found;
    return ObjSource::kEntry;
}

bool CPDFDoc::GetObjFromRevision(size_t revision, const CPDFObjRef& reference, CPDFObject*& result)
{
    CPDFBody& body = *bodies_[revision];
    CPDFXRefEntry entry;
    switch (FindSource(revision, reference, result, entry)) {
    case ObjSource::kOlder:
        return false;
    case ObjSource::kHeld:
    case ObjSource::kGone:
        return true;
    case ObjSource::kEntry:
        break;
    }
    switch (entry.kind) {
    case CPDFXRefEntry::kClassic:
    case CPDFXRefEntry::kInUse:
        result = LoadIntoBody(body, entry, reference);
        return true;
    case CPDFXRefEntry::kCompressed:
        result = FetchCompressed(body, entry, reference);
        return true;
    default:
        return true;
    }
}

CPDFObject* CPDFDoc::LoadIntoBody(CPDFBody& body, const CPDFXRefEntry& entry, const CPDFObjRef& reference)
{
    if (auto failed = failedObjStreams_.find(reference); failed != failedObjStreams_.end())
        throw failed->second;
    LoadingGuard guard(loading_, reference);
    std::unique_ptr<CPDFObject> object = LoadObj(reference, entry.position);
    if (!object)
        ThrowInternal("CPDFDoc", "GetObj", "CPDFDoc::LoadObj()");
    bool objStream = IsObjStream(object.get());
    if (objStream)
        object = TypeObjStream(this, std::move(object), reference, failedObjStreams_);
    CPDFObject* kept = KeepLoaded(body, reference, std::move(object));
    if (objStream && dynamic_cast<CPDFObjStream*>(kept))
        KeepParsedObjStream(reference);
    return kept;
}

void CPDFDoc::KeepParsedObjStream(const CPDFObjRef& reference)
{
    TouchParsedObjStream(reference);
    for (size_t i = 0; parsedObjStreams_.size() > kMaxParsedObjStreams && i < parsedObjStreams_.size();) {
        CPDFObjRef oldest = parsedObjStreams_[i];
        if (oldest == reference || loading_.count(oldest)) {
            ++i;
            continue;
        }
        parsedObjStreams_.erase(parsedObjStreams_.begin() + static_cast<std::ptrdiff_t>(i));
        CPDFBody* holder = nullptr;
        if (dynamic_cast<CPDFObjStream*>(FindObj(oldest, false, &holder)))
            holder->RemoveObj(oldest);
    }
}

void CPDFDoc::TouchParsedObjStream(const CPDFObjRef& reference)
{
    auto found = std::find(parsedObjStreams_.begin(), parsedObjStreams_.end(), reference);
    if (found != parsedObjStreams_.end())
        parsedObjStreams_.erase(found);
    parsedObjStreams_.push_back(reference);
}

CPDFObject* CPDFDoc::FetchCompressed(CPDFBody& body, const CPDFXRefEntry& entry, const CPDFObjRef& reference)
{
    LoadingGuard guard(loading_, reference);
    CPDFObjRef objStreamRef(entry.objNum, entry.genNum);
    CPDFObject* objStream = GetObj(objStreamRef);
    if (!objStream)
        ThrowInternal("CPDFDoc", "GetObj", "CPDFDoc::GetObj()");
    if (dynamic_cast<CPDFObjStream*>(objStream))
        TouchParsedObjStream(objStreamRef);
    std::unique_ptr<CPDFObject> object = FetchFromObjStream(objStream, entry.position);
    if (!object)
        ThrowInternal("CPDFDoc", "GetObj", "CPDFObjStream::GetObj()");
    return KeepLoaded(body, reference, std::move(object));
}

CPDFObject* CPDFDoc::KeepLoaded(CPDFBody& body, const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object)
{
    if (reference.objNum > body.GetCount())
        body.SetCount(reference.objNum);
    CPDFObject* kept = object.get();
    if (!body.SetObj(reference, std::move(object)))
        ThrowInternal("CPDFDoc", "GetObj", "CPDFBody::SetObj()");
    return kept;
}

CPDFObject* CPDFDoc::Resolve(const CPDFObjRef& reference)
{
    CPDFObject* object = GetObj(reference);
    if (!object && error_.code != 0)
        throw CPDFException(error_);
    return object;
}

CPDFObject* CPDFDoc::ResolveStored(CPDFAtom* atom, CPDFObjRef* reference)
{
    if (atom && atom->IsRef())
        return ResolveTarget(*static_cast<CPDFObjRef*>(atom), reference);
    if (reference)
        reference->Reset();
    auto* object = atom && atom->IsObject() ? static_cast<CPDFObject*>(atom) : nullptr;
    // A null stands for no value.
    return object && object->IsA(CPDFObject::kNull) ? nullptr : object;
}

CPDFObject* CPDFDoc::ResolveTarget(const CPDFObjRef& target, CPDFObjRef* reference)
{
    if (reference)
        *reference = target;
    CPDFObject* object = Resolve(target);
    return object && object->IsA(CPDFObject::kNull) ? nullptr : object;
}

CPDFObject* CPDFDoc::ResolveEntry(const CPDFDict& dict, const char* key, CPDFObjRef* reference)
{
    return ResolveStored(dict.GetAtom(key), reference);
}

CPDFObject* CPDFDoc::ResolveElement(const CPDFArray& array, int index, CPDFObjRef* reference)
{
    // A reference is read out without making an atom of it.
    CPDFObjRef target;
    if (array.GetRef(index, &target))
        return ResolveTarget(target, reference);
    return ResolveStored(array.GetAtom(index), reference);
}

bool CPDFDoc::HasObj(const CPDFObjRef& reference) const
{
    if (!reference.IsValid())
        return false;
    for (size_t revision = 0; revision < bodies_.size() && revision < xrefs_.size(); ++revision) {
        if (bodies_[revision]->GetObj(reference))
            return true;
        std::optional<CPDFXRefEntry> entry = xrefs_[revision]->GetEntry(reference.objNum);
        if (entry && entry->genNum == reference.genNum && entry->inUse)
            return true;
    }
    return false;
}

CPDFObject* CPDFDoc::FindObj(const CPDFObjRef& reference, bool skipCurrent, CPDFBody** body) const
{
    if (!reference.IsValid())
        return nullptr;
    for (size_t revision = skipCurrent ? 1 : 0; revision < bodies_.size(); ++revision) {
        CPDFObject* object = bodies_[revision]->GetObj(reference);
        if (!object)
            continue;
        if (body)
            *body = bodies_[revision].get();
        return object;
    }
    return nullptr;
}

std::optional<CPDFDoc::CPDFXRefEntry> CPDFDoc::FindEntry(int64_t objNum, bool skipCurrent, CPDFXRef** section) const
{
    if (objNum == -1)
        return std::nullopt;
    for (size_t revision = skipCurrent ? 1 : 0; revision < xrefs_.size(); ++revision) {
        std::optional<CPDFXRefEntry> entry = xrefs_[revision]->GetEntry(objNum);
        if (!entry)
            continue;
        if (section)
            *section = xrefs_[revision].get();
        return entry;
    }
    return std::nullopt;
}

// ---- registering, updating, deleting

void CPDFDoc::CheckCurrentRevision(const char* method, bool needTrailer) const
{
    if (!GetBody())
        ThrowInternal("CPDFDoc", method, "CPDFDoc::GetBody()");
    if (!GetXRef())
        ThrowInternal("CPDFDoc", method, "CPDFDoc::GetXRef()");
    if (needTrailer && !GetTrailer())
        ThrowInternal("CPDFDoc", method, "CPDFDoc::GetTrailer()");
}

bool CPDFDoc::RegistObj(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference)
{
    ClearErrorCode();
    return RunOperation("RegistObj", false, [&]() -> bool {
        CheckCurrentRevision("RegistObj", true);
        if (!object)
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFBody::SetObj()");
        if (!reference || !reference->IsValid())
            return RegistNew(std::move(object), reference);
        CPDFBody* holder = nullptr;
        CPDFObject* held = FindObj(*reference, false, &holder);
        if (!held)
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFDoc::FindObj()");
        if (held == object.get()) {
            (void)object.release();
            return true;
        }
        // The object it replaces leaves the table: parked while a hold is open.
        Park(holder->ReplaceObj(*reference, std::move(object)));
        return true;
    });
}

namespace {

// Makes the trailer's Size count. One registration after another, the
// trailer's own integer takes the count in place; any other Size is replaced.
void CountInTrailer(CPDFTrailer& trailer, CPDFNumber& size, const CPDFObjRef& sizeReference, int32_t count)
{
    if (!sizeReference.IsValid() && size.GetType() == CPDFObject::kInteger) {
        size.SetReadings(count, count);
        return;
    }
    trailer.Set_Size(std::make_unique<CPDFInt>(count));
}

} // namespace

bool CPDFDoc::RegistNew(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference)
{
    CPDFBody* body = GetBody();
    CPDFXRef* xref = GetXRef();
    int32_t firstFree = xref->GetFirstFree();
    if (!IsFDF() && firstFree != 0) {
        std::optional<CPDFXRefEntry> entry = xref->GetEntry(firstFree);
        if (!entry)
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFXRef::GetEntry()");
        CPDFObjRef assigned(firstFree, entry->genNum);
        if (!body->SetObj(assigned, std::move(object)))
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFBody::SetObj()");
        bool nextValid = entry->position > 0 && entry->position <= CPDFXRef::kMaxObjNum;
        xref->SetFirstFree(nextValid ? static_cast<int32_t>(entry->position) : 0);
        entry->kind = CPDFXRefEntry::kClassic;
        entry->position = 0;
        entry->inUse = true;
        if (!xref->SetEntry(firstFree, *entry))
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFXRef::SetEntry()");
        if (reference)
            *reference = assigned;
        return true;
    }
    CPDFTrailer* trailer = GetTrailer();
    CPDFObjRef sizeReference;
    // Size is almost always the trailer's own integer: it is taken from the
    // dictionary straight, without the general look-up that resolves a
    // reference and clears the error state (already clear here).
    CPDFNumber* size = nullptr;
    CPDFAtom* sizeAtom = trailer->GetDict().GetAtom("Size");
    if (sizeAtom && sizeAtom->IsObject() && static_cast<CPDFObject*>(sizeAtom)->GetType() == CPDFObject::kInteger)
        size = static_cast<CPDFNumber*>(static_cast<CPDFObject*>(sizeAtom));
    else
        size = trailer->Get_Size(&sizeReference);
    if (!size)
        ThrowInternal("CPDFDoc", "RegistObj", "CPDFTrailer::Get_Size()");
    // Body and section give the same new number only when their counts agree.
    if (body->GetCount() != xref->GetCount()) {
        int32_t count = body->GetCount() > xref->GetCount() ? body->GetCount() : xref->GetCount();
        body->SetCount(count);
        xref->SetCount(count);
    }
    CPDFObjRef assigned;
    if (!body->AddObj(std::move(object), &assigned))
        ThrowInternal("CPDFDoc", "RegistObj", "CPDFBody::AddObj()");
    int32_t objNum = 0;
    if (!xref->AddEntry(&objNum))
        ThrowInternal("CPDFDoc", "RegistObj", "CPDFXRef::AddEntry()");
    CountInTrailer(*trailer, *size, sizeReference, objNum + 1);
    if (reference)
        *reference = assigned;
    return true;
}

bool CPDFDoc::UpdateObj(const CPDFObjRef& reference)
{
    ClearErrorCode();
    return RunOperation("UpdateObj", false, [&]() -> bool {
        auto fail = [](const char* message) { throw CPDFException("CPDFDoc", "UpdateObj", kUserError, message); };
        if (!reference.IsValid())
            fail(kRefNotDefined);
        CPDFBody* body = GetBody();
        CPDFXRef* xref = GetXRef();
        if (!body)
            fail("CPDFDoc::GetBody()");
        if (!xref)
            fail("CPDFDoc::GetXRef()");
        if (!body->GetObj(reference)) {
            CPDFBody* older = nullptr;
            if (!FindObj(reference, true, &older))
                fail("CPDFDoc::FindObj()");
            // Checked first: a failed move would free the object.
            if (reference.objNum > body->GetCount())
                fail("CPDFBody::SetObj()");
            body->SetObj(reference, older->RemoveObj(reference));
        }
        if (xref->GetEntry(reference.objNum)) {
            if (!xref->UpdateEntry(reference.objNum))
                fail("CPDFXRef::UpdateEntry()");
            return true;
        }
        CPDFXRef* older = nullptr;
        if (!FindEntry(reference.objNum, true, &older))
            fail("CPDFDoc::FindEntry()");
        CPDFXRefEntry entry(CPDFXRefEntry::kClassic, reference.objNum, reference.genNum, 0, true);
        if (!xref->SetEntry(reference.objNum, entry))
            fail("CPDFXRef::SetEntry()");
        return true;
    });
}

void CPDFDoc::DeleteObj(const CPDFObjRef& reference)
{
    if (!reference.IsValid())
        return;
    for (auto& body : bodies_)
        Park(body->RemoveObj(reference));
    CPDFXRef* xref = GetXRef();
    if (!xref)
        return;
    if (std::optional<CPDFXRefEntry> current = xref->GetEntry(reference.objNum)) {
        // A reference of an older generation names an object deleted before:
        // the number now belongs to another object, which stays.
        if (current->genNum == reference.genNum)
            xref->DeleteEntry(reference.objNum);
        return;
    }
    CPDFXRef* older = nullptr;
    std::optional<CPDFXRefEntry> entry = FindEntry(reference.objNum, true, &older);
    if (!entry || !entry->inUse)
        return;
    if (xref->SetEntry(reference.objNum, *entry))
        xref->DeleteEntry(reference.objNum);
}

// True when object is exactly a stream whose Type resolves to the name typeName.
static bool IsStreamOfType(CPDFDoc* doc, CPDFObject* object, const char* typeName)
{
    if (!object || object->GetType() != CPDFObject::kStream)
        return false;
    auto* type = ObjectCast<CPDFName>(static_cast<CPDFStream*>(object)->GetObj(doc, "Type"), CPDFObject::kName);
    return type && type->Is(typeName);
}

bool CPDFDoc::IsObjStream(CPDFObject* object)
{
    return IsStreamOfType(this, object, "ObjStm");
}

bool CPDFDoc::IsXRefStream(CPDFObject* object)
{
    return IsStreamOfType(this, object, "XRef");
}

// ---- single indirect objects in the files

std::unique_ptr<CPDFObject> CPDFDoc::LoadObj(const CPDFObjRef& reference, int64_t offset)
{
    return ReadFrame(&reference, offset, nullptr);
}

std::unique_ptr<CPDFObject> CPDFDoc::LoadObjAt(int64_t offset, CPDFObjRef* found)
{
    return ReadFrame(nullptr, offset, found);
}

std::unique_ptr<CPDFObject> CPDFDoc::ReadFrame(const CPDFObjRef* expected, int64_t offset, CPDFObjRef* found)
{
    ClearErrorCode();
    return RunOperation("LoadObj", nullptr, [&]() -> std::unique_ptr<CPDFObject> {
        if (expected && !expected->IsValid())
            throw CPDFException("CPDFDoc", "LoadObj", kUserError, kRefNotDefined);
        Load* in = input_.get();
        CPDFObjRef frame = expected ? *expected : CPDFObjRef();
        bool reached = false;
        try {
            if (!in || offset < 0 || offset > INT64_MAX - headerOffset_)
                ThrowIOError("CPDFDoc", "LoadObj", kOffsetOutside);
            reached = in->Seek(headerOffset_ + offset) == 0;
            // An entry past the end misses its object too: the header check looks it up.
            if (!reached && (!expected || in->Seek(in->GetSize()) != 0))
                ThrowIOError("CPDFDoc", "LoadObj", kOffsetOutside);
            std::unique_ptr<CPDFObject> object = ParseFrame(*in, expected, frame);
            if (found)
                *found = frame;
            return object;
        } catch (ErrorRecord& error) {
            // The innermost reader knows neither the file nor the object it reads.
            if (!error.HasPlace())
                error.SetPlace(sourcePath_.GetText(), frame.IsValid() ? frame.objNum : -1, frame.genNum,
                               reached ? in->Tell() : offset);
            throw;
        }
    });
}

std::unique_ptr<CPDFObject> CPDFDoc::ParseFrame(Load& in, const CPDFObjRef* expected, CPDFObjRef& frame)
{
    char token[PSLoadFacade::kTokenSize];
    if (expected) {
        frame = *expected;
        TakeExpectedHeader(in, *expected);
    } else {
        frame = TakeHeader(in);
    }
    std::vector<uint8_t> material = ObjectKey(decryptKey_, decryptKeyBits_, frame);
    CPDFObjKey key;
    if (!material.empty())
        key = CPDFObjKey{material.data(), decryptKeyBits_};
    std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(this, in, key);
    if (!object) {
        CPDFObject::NextToken(in, token, ReadFault::kValue, "CPDFDoc", "LoadObj");
        ThrowReadFault("CPDFDoc", "LoadObj", ReadFault::kValue, token);
    }
    int64_t afterObject = in.Tell();
    CPDFObject::NextToken(in, token, ReadFault::kEndObj, "CPDFDoc", "LoadObj");
    if (strcmp(token, "endobj") == 0)
        return object;
    // An object whose "endobj" is missing is read as other readers read it,
    // where what follows it shows that it ended.
    if (in.Seek(afterObject) != 0 || !EndsWithoutEndObj(in))
        ThrowReadFault("CPDFDoc", "LoadObj", ReadFault::kEndObj, token);
    in.Seek(afterObject);
    return object;
}

bool CPDFDoc::EndsWithoutEndObj(Load& in)
{
    int64_t start = in.Tell();
    CPDFObjRef next;
    if (CPDFObjRef::ParseHeader(in, next))
        return true;
    char token[PSLoadFacade::kTokenSize];
    PSLoadFacade facade(&in);
    if (in.Seek(start) != 0 || !facade.GetToken(token))
        return false;
    return strcmp(token, "xref") == 0 || strcmp(token, "trailer") == 0 || strcmp(token, "startxref") == 0;
}

CPDFObjRef CPDFDoc::TakeHeader(Load& in)
{
    char numberToken[PSLoadFacade::kTokenSize];
    char genToken[PSLoadFacade::kTokenSize];
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, numberToken, ReadFault::kObjNum, "CPDFDoc", "LoadObj");
    CPDFObject::NextToken(in, genToken, ReadFault::kGenNum, "CPDFDoc", "LoadObj");
    CPDFObject::NextToken(in, token, ReadFault::kObjKeyword, "CPDFDoc", "LoadObj");
    if (strcmp(token, "obj") != 0)
        ThrowReadFault("CPDFDoc", "LoadObj", ReadFault::kObjKeyword, token);
    int64_t objNum = NumberText::IntegerValue<int64_t>(numberToken);
    int64_t genNum = NumberText::IntegerValue<int64_t>(genToken);
    if (objNum < 0 || objNum > INT32_MAX)
        ThrowReadFault("CPDFDoc", "LoadObj", ReadFault::kObjNum, numberToken);
    if (genNum < 0 || genNum > INT32_MAX)
        ThrowReadFault("CPDFDoc", "LoadObj", ReadFault::kGenNum, genToken);
    return CPDFObjRef(static_cast<int32_t>(objNum), static_cast<int32_t>(genNum));
}

void CPDFDoc::TakeExpectedHeader(Load& in, const CPDFObjRef& expected)
{
    int64_t position = in.Tell();
    CPDFObjRef header;
    if (CPDFObjRef::ParseHeader(in, header) && header == expected)
        return;
    // The entry misses its object: take the object where the file's last
    // header of it stands, as other readers do.
    int64_t moved = RebuiltHeader(in, expected, position);
    if (in.Seek(moved) != 0 || !CPDFObjRef::ParseHeader(in, header) || !(header == expected))
        ThrowIOError("CPDFDoc", "LoadObj", "the object's header found elsewhere in the file cannot be read there");
}

int64_t CPDFDoc::StoreObj(const CPDFObjRef& reference, const CPDFObject& object)
{
    ClearErrorCode();
    return RunOperation("StoreObj", -1, [&]() -> int64_t {
        if (!reference.IsValid())
            throw CPDFException("CPDFDoc", "StoreObj", kUserError, kRefNotDefined);
        Store* out = output_.get();
        if (!out)
            ThrowInternal("CPDFDoc", "StoreObj", "CPDFDoc::Save()");
        int64_t position = out->Tell();
        PutObjectHeader(*out, reference);
        if (out->HasError())
            ThrowOutputError(*out);
        static constexpr char kEnd[] = "\r\nendobj\r\n";
        std::vector<uint8_t> material;
        CPDFObjKey key;
        if (!encryptKey_.empty()) {
            material = ObjectKey(encryptKey_, encryptKeyBits_, reference);
            if (!material.empty())
                key = CPDFObjKey{material.data(), encryptKeyBits_};
        }
        object.Serialize(*out, key);
        out->Write(kEnd, sizeof kEnd - 1);
        if (out->HasError())
            ThrowOutputError(*out);
        return position;
    });
}

Store& CPDFDoc::BeginEarlyObject(const CPDFObjRef& reference, int64_t* position)
{
    if (!reference.IsValid())
        throw CPDFException("CPDFDoc", "StoreObj", kUserError, kRefNotDefined);
    if (!output_ || !streaming_ || !encryptKey_.empty())
        ThrowInternal("CPDFDoc", "StoreObj", "CPDFDoc::Save()");
    *position = output_->Tell();
    PutObjectHeader(*output_, reference);
    return *output_;
}

void CPDFDoc::ThrowOutputError(Store& out) const
{
    std::string message = std::string(OutputName()) + ": " + out.GetErrorText();
    throw CPDFException("CPDFDoc", "StoreObj", kRuntimeLibraryError, message.c_str());
}

int64_t CPDFDoc::FindStartXRef()
{
    const long keywordLength = sizeof kStartXRef - 1;
    auto ioError = [] { IOError("FindStartXRef", "the end of the file, where startxref is looked for, cannot be read"); };
    Load* in = input_.get();
    if (!in)
        return -1;
    int64_t size = in->GetSize();
    for (int64_t window = size - 32; window >= 0 && size - window <= Limits::kFileSearch; window -= 32) {
        if (in->Seek(window) != 0)
            ioError();
        for (;;) {
            int64_t hit = in->Find(kStartXRef, keywordLength);
            if (hit < 0)
                break;
            // A keyword at the very start has nothing before it to check.
            if (hit == 0) {
                if (in->Seek(keywordLength) != 0)
                    ioError();
                continue;
            }
            // The byte before the keyword, then the keyword.
            char probe[sizeof kStartXRef];
            if (in->Seek(hit - 1) != 0 || in->Read(probe, sizeof probe) <= 0)
                ioError();
            if (probe[0] == '\r' || probe[0] == '\n')
                return hit;
        }
    }
    return -1;
}

// ---- opening an existing file

namespace {


std::unique_ptr<CPDFTrailer> NewTrailer(CPDFDoc* doc)
{
    auto trailer = std::make_unique<CPDFTrailer>();
    trailer->SetDocument(doc);
    return trailer;
}

std::unique_ptr<CPDFXRef> NewXRef(CPDFDoc* doc)
{
    auto xref = std::make_unique<CPDFXRef>();
    xref->SetDocument(doc);
    return xref;
}

std::unique_ptr<CPDFBody> NewBody(CPDFDoc* doc, int32_t count)
{
    auto body = std::make_unique<CPDFBody>();
    body->SetDocument(doc);
    body->SetCount(count);
    return body;
}

} // namespace

bool CPDFDoc::Open(const char* password, CPDFLib* lib, const char* path)
{
    ReleaseInput();
    ClearErrorCode();
    if (!path || !*path) {
        errno = ENOENT;
        RecordError(CPDFException("CPDFDoc", "Open", kRuntimeLibraryError));
        return false;
    }
    auto input = std::make_unique<FileLoad>();
    if (!input->Open(path, -1, 0)) {
        RecordError(CPDFException("CPDFDoc", "Open", kRuntimeLibraryError,
                                  input->HasError() ? input->GetErrorText() : nullptr));
        return false;
    }
    if (!OpenFrom(password, lib, std::move(input)))
        return false;
    bool opened = false;
    ScopeGuard emptyOnFailure([&] {
        if (!opened)
            ReleaseInput();
    });
    sourcePath_.AssignCStr(path);
    opened = true;
    return true;
}

bool CPDFDoc::OpenFrom(const char* password, CPDFLib* lib, std::unique_ptr<Load> input)
{
    ReleaseInput();
    lib_ = lib;
    ClearErrorCode();
    // A failed open leaves the document empty, also when an allocation failure passes through.
    bool opened = false;
    ScopeGuard emptyOnFailure([&] {
        if (!opened)
            ReleaseInput();
    });
    return RunOperation("Open", false, [&]() -> bool {
        if (!input || !input->IsOpen())
            throw CPDFException("CPDFDoc", "Open", kRuntimeLibraryError, "ioerror: the input is not open for reading");
        input_ = std::move(input);
        rebuild_.reset();
        tableRebuilt_ = false;
        if (!Serialize_Load())
            ThrowInternal("CPDFDoc", "Open", "CPDFDoc::Serialize()");
        writtenObjs_ = NewXRef(this);
        if (!writtenObjs_->Create(this, nullptr, 0))
            ThrowInternal("CPDFDoc", "Open", "CPDFXRef::Create()");
        RealizeTrailers();
        // Before the fresh revision is made from the newest section, so that
        // it copies as free only what the file's streams leave free.
        ReadXRefStreamsOfHybrids();
        CheckFreeList();
        AddFreshRevision();
        // A rebuilt table has no section that a later one could name as its Prev.
        if (tableRebuilt_)
            GetTrailer()->GetDict().RemoveObj(nullptr, "Prev");
        TestLinearized();
        LinkFreshTrailerOfLinearized();
        inputHasUpdates_ = GetRevisionCount() > (inputLinearized_ ? 3 : 2);
        GetTrailer()->GetDict().RemoveObj(nullptr, "XRefStm");
        OpenSecurity(password);
        CheckRoot();
        opened = true;
        return true;
    });
}

void CPDFDoc::Close()
{
    ClearErrorCode();
    ReleaseInput();
    ReleaseOutput();
}

bool CPDFDoc::Serialize_Load()
{
    ClearErrorCode();
    return RunOperation("Serialize", false, [&]() -> bool {
        Load* in = input_.get();
        if (!in || in->Seek(0) != 0)
            IOError("Serialize", "the file cannot be read from its start");
        header_ = std::make_unique<CPDFHeader>();
        header_->Serialize_Load(this, *in);
        if (header_->IsFDF())
            ReadFDFSection(*in);
        else
            ReadSectionChain(*in);
        return true;
    });
}

// An FDF file has one revision; without "startxref" its table is rebuilt
// from the objects that follow the header.
void CPDFDoc::ReadFDFSection(Load& in)
{
    int64_t afterHeader = in.Tell();
    int64_t keyword = FindStartXRef();
    if (keyword < 0) {
        if (in.Seek(afterHeader) != 0)
            IOError("Serialize", "the input cannot go back to the end of the header");
    } else {
        SeekSection(in, ReadStartXRefValue(in, keyword, "Serialize"), "Serialize");
        hasXRef_ = true;
    }
    auto xref = NewXRef(this);
    xref->Serialize_Load(this, in);
    auto trailer = NewTrailer(this);
    trailer->Serialize_Load(this, in);
    if (!trailer->GetDict().HasKey("Size"))
        trailer->Set_Size(std::make_unique<CPDFInt>(xref->GetCount() + 1));
    auto body = NewBody(this, xref->GetCount());
    AppendRevision(std::move(body), std::move(xref), std::move(trailer));
}

void CPDFDoc::ReadSectionChain(Load& in)
{
    // A table that is rebuilt passes over the failure to read it: that failure is no
    // cause of a later one (a catalog that the rebuilt table finds unusable).
    InnermostFailureKept kept;
    try {
        ReadSections(in);
    } catch (const ErrorRecord&) {
        // The table cannot be read: it is rebuilt from the objects' own headers,
        // else the failure to read it stands.
        if (!RebuildRevisions(in)) {
            kept.Release();
            throw;
        }
    }
}

void CPDFDoc::ReadSections(Load& in)
{
    int64_t keyword = FindStartXRef();
    if (keyword < 0)
        throw CPDFException("CPDFDoc", "Serialize", kInvalidFormat, "startxref not found");
    int64_t offset = ReadStartXRefValue(in, keyword, "Serialize");
    hasXRef_ = true;
    // Every section lies at its own offset: a Prev that leads back would loop.
    std::set<int64_t> read;
    for (;;) {
        if (!read.insert(offset).second)
            ThrowFormat("CPDFDoc", "Serialize", "circularxref: %lld", static_cast<long long>(offset));
        int64_t prev = -1;
        if (!ReadSection(in, offset, prev))
            return;
        offset = prev;
    }
}

bool CPDFDoc::ReadSection(Load& in, int64_t offset, int64_t& prev)
{
    SeekSection(in, offset, "Serialize");
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kSection, "CPDFDoc", "Serialize");
    SeekSection(in, offset, "Serialize");
    auto xref = NewXRef(this);
    auto trailer = NewTrailer(this);
    if (strcmp(token, "xref") == 0) {
        xref->Serialize_Load(this, in);
        trailer->Serialize_Load(this, in);
    } else {
        CPDFObjRef streamRef;
        std::unique_ptr<CPDFObject> loaded = LoadObjAt(offset, &streamRef);
        if (!loaded) {
            CPDFObjRef header;
            // What stands there is no object: the reader's words on it would name the wrong thing.
            if (in.Seek(headerOffset_ + offset) != 0 || !CPDFObjRef::ParseHeader(in, header)) {
                ClearErrorCode();
                ThrowFormat("CPDFDoc", "Serialize",
                            "the cross-reference section was not found at offset %lld, where the file says it starts",
                            static_cast<long long>(offset));
            }
            ThrowInternal("CPDFDoc", "Open", "CPDFDoc::LoadObj()");
        }
        CPDFDict trailerDict;
        CPDFXRefStream::ReadSection(this, std::move(loaded), *xref, &trailerDict, streamRef, headerOffset_ + offset);
        if (!trailer->Create(this, trailerDict))
            ThrowInternal("CPDFDoc", "Open", "CPDFTrailer::Create()");
    }
    if (trailer->GetStartXRef() == -1)
        trailer->SetStartXRef(offset);
    CPDFTrailer* added = trailer.get();
    auto body = NewBody(this, xref->GetCount());
    AppendRevision(std::move(body), std::move(xref), std::move(trailer));
    CPDFNumber* prevValue = added->Get_Prev();
    if (!prevValue)
        return false;
    prev = prevValue->GetInt();
    return true;
}

void CPDFDoc::SeekSection(Load& in, int64_t offset, const char* method)
{
    if (offset < 0 || offset > INT64_MAX - headerOffset_ || in.Seek(headerOffset_ + offset) != 0)
        IOError(method, "the offset of a cross-reference section lies outside the file");
}

// The offset written after the "startxref" keyword found at keyword.
int64_t CPDFDoc::ReadStartXRefValue(Load& in, int64_t keyword, const char* method)
{
    if (in.Seek(keyword + static_cast<int64_t>(sizeof kStartXRef - 1)) != 0)
        IOError(method, "the file ends inside the keyword startxref");
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kStartXRefOffset, "CPDFDoc", method);
    return NumberText::IntegerValue<int64_t>(token);
}

void CPDFDoc::RealizeTrailers()
{
    for (auto& trailer : trailers_) {
        trailer->SetDocument(this);
        if (!trailer->Realize(this))
            ThrowInternal("CPDFDoc", "Open", "CPDFTrailer::Realize()");
    }
}

// The XRefStm stream of a hybrid revision completes that revision's own
// section; its entries replace the table's for the numbers both list.
void CPDFDoc::ReadXRefStreamsOfHybrids()
{
    for (size_t revision = 0; revision < trailers_.size(); ++revision) {
        CPDFTrailer& trailer = *trailers_[revision];
        CPDFNumber* at = trailer.Get_XRefStm();
        if (!at)
            continue;
        SeekSection(*input_, at->GetInt(), "Open");
        CPDFObjRef streamRef;
        std::unique_ptr<CPDFObject> loaded = LoadObjAt(at->GetInt(), &streamRef);
        if (!loaded)
            ThrowInternal("CPDFDoc", "Open", "CPDFDoc::LoadObj()");
        CPDFXRef& xref = *xrefs_[revision];
        CPDFXRefStream::ReadSection(this, std::move(loaded), xref, nullptr, streamRef, headerOffset_ + at->GetInt());
        CPDFBody& body = *bodies_[revision];
        if (xref.GetCount() > body.GetCount())
            body.SetCount(xref.GetCount());
        trailer.GetDict().RemoveObj(nullptr, "XRefStm");
    }
}

// A free-list head that names an object in use (or nothing at all) would
// hand out a number that is taken: the list is dropped instead.
void CPDFDoc::CheckFreeList()
{
    CPDFXRef* newest = GetXRef();
    if (!newest)
        ThrowInternal("CPDFDoc", "Open", "CPDFDoc::GetXRef()");
    int32_t head = newest->GetFirstFree();
    if (head == 0)
        return;
    CPDFXRef* section = nullptr;
    std::optional<CPDFXRefEntry> entry = FindEntry(head, false, &section);
    if (!entry || entry->inUse)
        newest->SetFirstFree(0);
}

void CPDFDoc::AddFreshRevision()
{
    CPDFNumber* size = GetTrailer()->Get_Size();
    if (!size)
        ThrowInternal("CPDFDoc", "Open", "CPDFTrailer::Get_Size()");
    // A Size below the numbers the sections list would let new objects take
    // numbers that are in use.
    int64_t slots = static_cast<int64_t>(size->GetInt()) - 1;
    for (const auto& xref : xrefs_)
        slots = std::max<int64_t>(slots, xref->GetCount());
    auto xref = NewXRef(this);
    if (!xref->Create(this, GetXRef(), slots))
        ThrowInternal("CPDFDoc", "Open", "CPDFXRef::Create()");
    auto body = NewBody(this, xref->GetCount());
    auto trailer = NewTrailer(this);
    if (!trailer->Create(this, GetTrailer()))
        ThrowInternal("CPDFDoc", "Open", "CPDFTrailer::Create()");
    PushCurrentRevision(std::move(body), std::move(xref), std::move(trailer));
}

// The input is linearized when its first indirect object is a linearization
// parameter dictionary; nothing else of it is kept.
void CPDFDoc::TestLinearized()
{
    Load& in = *input_;
    if (in.Seek(headerOffset_) != 0)
        IOError("Open", "the input cannot go back to the header");
    int64_t lineStart = 0;
    // The header's tokens may stand on lines of their own ("1\n0\nobj").
    for (;;) {
        lineStart = in.Tell();
        char line[256];
        if (in.GetLine(line, sizeof line, true, true) <= 0)
            IOError("Open", "the file ends before the header of its first object");
        int64_t nextLine = in.Tell();
        CPDFObjRef header;
        if (in.Seek(lineStart) != 0)
            IOError("Open", "the input cannot go back to the start of a line");
        if (CPDFObjRef::ParseHeader(in, header))
            break;
        if (in.Seek(nextLine) != 0)
            IOError("Open", "the input cannot go back to the start of a line");
    }
    std::unique_ptr<CPDFObject> first = LoadObjAt(lineStart - headerOffset_);
    if (!first)
        ThrowInternal("CPDFDoc", "Open", "CPDFDoc::LoadObj()");
    auto* dict = ObjectCast<CPDFDict>(first.get(), CPDFObject::kDictionary);
    if (!dict || !dict->IsRaw() || !CPDFLineaParam::IsLinearized(*dict))
        return;
    CPDFLineaParam parameters;
    if (!parameters.Load(*dict))
        ThrowInternal("CPDFDoc", "Open", "");
    inputLinearized_ = true;
}

// The fresh revision of a linearized input links back to the newest section
// whose offset is known, not to the first-page section.
void CPDFDoc::LinkFreshTrailerOfLinearized()
{
    if (!inputLinearized_)
        return;
    for (size_t revision = 1; revision < trailers_.size(); ++revision) {
        int64_t offset = trailers_[revision]->GetStartXRef();
        if (offset == 0)
            continue;
        if (offset < INT32_MIN || offset > INT32_MAX ||
            !GetTrailer()->Set_Prev(std::make_unique<CPDFInt>(static_cast<int32_t>(offset))))
            ThrowInternal("CPDFDoc", "Open", "CPDFTrailer::Set_Prev()");
        return;
    }
}

// An Encrypt entry that is not a usable Encrypt dictionary is refused too:
// reading such a file as plain text would hand out encrypted bytes.
void CPDFDoc::OpenSecurity(const char* password)
{
    CPDFTrailer& trailer = *GetTrailer();
    if (!trailer.GetDict().HasKey("Encrypt")) {
        securityMayChange_ = true;
        return;
    }
    CPDFEncrypt* encrypt = trailer.Get_Encrypt();
    if (!encrypt)
        throw CPDFException("CPDFDoc", "Open", kUserError, "encrypted document");
    const CPDFString* firstID = nullptr;
    if (CPDFArray* id = trailer.Get_ID())
        firstID = ObjectCast<CPDFString>(id->GetObj(this, 0), CPDFObject::kString | CPDFObject::kText);
    if (CreateSecurityHandler(password))
        return;
    CPDFStdEncrypter handler;
    handler.SetPassword(password);
    uint8_t key[CPDFSecurityEndec::kMaxKeyBytes] = {};
    int keyBits = 0;
    bool mayChange = false;
    if (!handler.ParseEncryptDict(this, *encrypt, firstID, key, keyBits, mayChange))
        throw CPDFException("CPDFDoc", "Open", kUserError, "encrypted document");
    SetDecryptKey(key, keyBits);
    securityMayChange_ = mayChange;
}

// The catalog must be there. A catalog as read becomes a CPDFCatalog (an FDF
// root a CFDFCatalog) under its own number, and a PDF document's information
// dictionary a CPDFInfo; a value the recogniser refuses stays as read, and a
// failed load fails Open.
void CPDFDoc::CheckRoot()
{
    CPDFDict& trailer = GetTrailer()->GetDict();
    if (!trailer.GetObj(this, "Root"))
        ThrowInternalBecause("CPDFDoc", "Open", "CPDFTrailer::Get_Root()", "the trailer has no Root that names an object");
    if (IsFDF()) {
        CPDFTyping::TypeKey(trailer, this, "Root", CPDFObject::kDictionary,
                            CPDFTyping::Loaded<CFDFCatalog>(CFDFCatalog::IsFDFCatalog));
        return;
    }
    CPDFTyping::TypeKey(trailer, this, "Root", CPDFObject::kDictionary,
                        CPDFTyping::Loaded<CPDFCatalog>(CPDFCatalog::IsCatalog));
    CPDFTyping::TypeKey(trailer, this, "Info", CPDFObject::kDictionary, CPDFTyping::Loaded<CPDFInfo>());
}
