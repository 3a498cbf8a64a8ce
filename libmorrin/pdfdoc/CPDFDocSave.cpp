// CPDFDoc, output side: saving, the streaming release of objects, finishing
// the file (identifier, information dictionary, table, trailer) and moving it
// over its target.
#include "CPDFDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <typeinfo>

#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/ScopeGuard.h"
#include "base/Store.h"
#include "document/CPDFDate.h"
#include "document/CPDFInfo.h"
#include "file/CPDFEncrypt.h"
#include "file/CPDFSecurityEndec.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

namespace {

using Entry = CPDFXRef::CPDFXRefEntry;

const char kProducer[] = "libmorrin++";

// Entries of a stream dictionary that a trailer read from a cross-reference
// stream keeps, and that mean nothing behind a classic table.
const char* const kStreamKeys[] = {"Length", "Filter", "DecodeParms", "F", "FFilter", "FDecodeParms", "DL"};

// Code 1 with the system's text of errno behind the path it concerns.
[[noreturn]] void ThrowSystem(const char* method, const char* path)
{
    std::string message = std::string(path) + ": " + GetSystemErrorText(errno).GetText();
    throw CPDFException("CPDFDoc", method, kRuntimeLibraryError, message.c_str());
}

// Code 1: writing the output at path failed with text.
[[noreturn]] void ThrowWrite(const char* method, const char* path, const char* text)
{
    std::string message = std::string(path) + ": " + (text ? text : "write error");
    throw CPDFException("CPDFDoc", method, kRuntimeLibraryError, message.c_str());
}

// Code 3: the output cannot go to path.
[[noreturn]] void ThrowTarget(const char* path, const char* reason)
{
    std::string message = std::string("The output ") + path + " " + reason;
    throw CPDFException("CPDFDoc", "Save", kUserError, message.c_str());
}

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") != 0)
            continue;
        size_t digits = line.find_first_of("01234567", 6);
        unsigned value = 0;
        if (digits != std::string::npos &&
            std::from_chars(line.data() + digits, line.data() + line.size(), value, 8).ec == std::errc())
            return static_cast<mode_t>(value & 0777);
    }
    return 022;
}

// The permissions that opening target with mode "wb" would give the output:
// those of the file already there, else 0666 less the umask.
mode_t OutputMode(const struct stat* existing)
{
    if (existing)
        return existing->st_mode & 0777;
    return 0666 & ~CurrentUmask();
}

// The output replaces a regular file or makes a new one. A directory, or a
// file that may not be written, is refused as opening it for writing would
// refuse it; a symbolic link, a device, a FIFO or a socket is refused too:
// the finished output is renamed over the target, which would replace the
// link or the device node itself (/dev/null among them) by a plain file.
void CheckTarget(const char* target, struct stat& status, bool& exists)
{
    exists = lstat(target, &status) == 0;
    if (!exists)
        return;
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        ThrowSystem("Save", target);
    }
    if (S_ISLNK(status.st_mode))
        ThrowTarget(target, "is a symbolic link; give the path of the file itself.");
    if (!S_ISREG(status.st_mode))
        ThrowTarget(target, "is not a regular file (a device, a FIFO or a socket).");
    if (access(target, W_OK) != 0)
        ThrowSystem("Save", target);
}

// The temporary output's name: the target's name behind a dot, a unique
// part and its extension (".out.Ab12Cd.pdf" beside "out.pdf"), so that a
// file left behind by a crash shows which output it was.
TempString TempNameTemplate(const TempString& target)
{
    std::string name = target.GetText();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return TempString::CreateFromCStr(("." + name + ".XXXXXX").c_str());
}

// Forces the file's data to the disk, so that the rename never puts an empty
// file in place of an earlier one after a crash.
void SyncFile(const char* path)
{
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        ThrowSystem("Flush", path);
    int result = fsync(file);
    int error = errno;
    close(file);
    if (result != 0) {
        errno = error;
        ThrowSystem("Flush", path);
    }
}

// The ID array's element at index as a string; a missing element is appended
// and another value replaced, each by an empty string written in hexadecimal.
CPDFString* IDElement(CPDFDoc* doc, CPDFArray& id, int index)
{
    auto* element = ObjectCast<CPDFString>(id.GetObj(doc, index), CPDFObject::kString | CPDFObject::kText);
    if (element)
        return element;
    auto added = std::make_unique<CPDFString>();
    added->SetLiteral(false);
    CPDFString* result = added.get();
    bool stored = index < id.GetCount() ? id.SetObj(doc, index, std::move(added)) : id.PushObj(doc, std::move(added));
    if (!stored)
        ThrowInternal("CPDFDoc", "SetID", "CPDFArray::PushObj()");
    return result;
}

} // namespace

// ---- saving

bool CPDFDoc::Save(const char* path)
{
    ClearErrorCode();
    // A second Save would cut off what the first one has written.
    if (output_) {
        RecordError(CPDFException("CPDFDoc", "Save", kUserError, "The output is already open."));
        return false;
    }
    return RunOperation("Save", false, [&]() -> bool {
        CheckCurrentRevision("Save", true);
        CPDFTrailer* trailer = GetTrailer();
        streaming_ = true;
        CPDFEncrypt* encrypt = trailer->Get_Encrypt();
        if (encrypt && encrypt->IsValid() && encryptKey_.empty() && !decryptKey_.empty())
            SetEncryptKey(decryptKey_.data(), decryptKeyBits_);
        inputHasUpdates_ = false;
        inputLinearized_ = false;
        OpenOutput(path);
        MergeRevisions();
        trailer->GetDict().RemoveObj(nullptr, "Prev");
        for (const char* key : kStreamKeys)
            trailer->GetDict().RemoveObj(nullptr, key);
        header_->Serialize_Store(*output_);
        return true;
    },
        // No output is left behind, whatever went wrong (allocation failures go on up).
        [&] { ReleaseOutput(); });
}

// The output is always written to a temporary file in the target's folder:
// the target, which may be the file still being read, is replaced only at the
// end of Flush. The file has no name where the file system allows it, so that
// a program killed meanwhile leaves nothing; else it has a hidden one.
void CPDFDoc::OpenOutput(const char* path)
{
    if (path && *path)
        targetPath_.AssignCStr(path);
    if (targetPath_.IsEmpty())
        throw CPDFException("CPDFDoc", "Save", kUserError, "No output path was given.");
    struct stat existing = {};
    bool exists = false;
    CheckTarget(targetPath_.GetText(), existing, exists);
    const mode_t mode = OutputMode(exists ? &existing : nullptr);
    if (OpenUnnamedOutput(mode))
        return;
    TempString nameTemplate = TempNameTemplate(targetPath_);
    outputPath_ = targetPath_;
    // The file exists as soon as the call returns: it is owned (and removed
    // on failure) from then on, before anything else may fail.
    if (!MakeTempPath(&outputPath_, &nameTemplate)) {
        outputPath_.Clear();
        ThrowSystem("Save", targetPath_.GetText());
    }
    outputCreated_ = true;
    // Permissions only: a failure leaves the file private, which is no reason to stop.
    chmod(outputPath_.GetText(), mode);
    auto store = std::make_unique<FileStore>();
    if (!store->Open(outputPath_.GetText(), "wb", Store::kLargeBufferSize))
        ThrowSystem("Save", outputPath_.GetText());
    // The finished file is synced before it replaces the target: writing it to the disk
    // as it grows leaves that sync little to wait for.
    store->SetWriteBehind(true);
    output_ = std::move(store);
}

bool CPDFDoc::OpenUnnamedOutput(mode_t mode)
{
    unnamedOutput_ = OpenUnnamedFileBeside(targetPath_.GetText(), mode);
    if (unnamedOutput_ < 0)
        return false;
    // The mode of an earlier file is kept whatever the umask.
    fchmod(unnamedOutput_, mode);
    // The store writes through a handle of its own: this one names the file at the end.
    const int handle = fcntl(unnamedOutput_, F_DUPFD_CLOEXEC, 0);
    if (handle < 0)
        ThrowSystem("Save", targetPath_.GetText());
    auto store = std::make_unique<FileStore>();
    if (!store->OpenHandle(handle, targetPath_.GetText(), Store::kLargeBufferSize))
        ThrowSystem("Save", targetPath_.GetText());
    store->SetWriteBehind(true);
    output_ = std::move(store);
    return true;
}

// The current revision takes over the newest entry of every number that only
// older revisions list, with the objects held for them; then the older
// revisions are dropped.
void CPDFDoc::MergeRevisions()
{
    CPDFXRef& xref = *GetXRef();
    CPDFBody& body = *GetBody();
    int32_t count = xref.GetCount();
    if (body.GetCount() < count)
        body.SetCount(count);
    for (int32_t objNum = 1; objNum <= count; ++objNum) {
        if (xref.GetEntry(objNum))
            continue;
        CPDFXRef* older = nullptr;
        std::optional<CPDFXRefEntry> found = FindEntry(objNum, true, &older);
        if (!found)
            continue;
        CPDFXRefEntry entry = *found;
        if (!xref.SetEntry(objNum, entry))
            ThrowInternal("CPDFDoc", "Save", "CPDFXRef::SetEntry()");
        if (!entry.inUse)
            continue;
        CPDFObjRef reference(objNum, entry.genNum);
        CPDFBody* holder = nullptr;
        if (body.GetObj(reference) || !FindObj(reference, true, &holder))
            continue;
        if (!body.SetObj(reference, holder->RemoveObj(reference)))
            ThrowInternal("CPDFDoc", "Save", "CPDFBody::SetObj()");
    }
    bodies_.erase(bodies_.begin() + 1, bodies_.end());
    xrefs_.erase(xrefs_.begin() + 1, xrefs_.end());
    trailers_.erase(trailers_.begin() + 1, trailers_.end());
}

// ---- streaming release

bool CPDFDoc::ReleaseObj(const CPDFObjRef& reference, bool forced)
{
    CPDFBody* holder = nullptr;
    CPDFObject* object = FindObj(reference, false, &holder);
    if (!object || (!forced && !object->IsReleasable()))
        return true;
    // Objects reached from the one being released wait their turn: a long
    // chain of references never deepens the stack.
    if (releasing_) {
        pendingReleases_.emplace_back(reference, forced);
        return true;
    }
    ClearErrorCode();
    releasing_ = true;
    ScopeGuard finish([this] {
        releasing_ = false;
        pendingReleases_.clear();
    });
    return RunOperation("ReleaseObj", false, [&]() -> bool {
        ReleaseOne(reference, *holder, *object);
        for (size_t next = 0; next < pendingReleases_.size(); ++next) {
            const auto [queued, queuedForced] = pendingReleases_[next];
            object = FindObj(queued, false, &holder);
            if (object && (queuedForced || object->IsReleasable()))
                ReleaseOne(queued, *holder, *object);
        }
        return true;
    });
}

bool CPDFDoc::IsHeldAsRead(const CPDFObjRef& reference) const
{
    CPDFBody* holder = nullptr;
    if (!FindObj(reference, false, &holder) || holder == GetBody() || loading_.count(reference))
        return false;
    std::optional<CPDFXRefEntry> entry = FindEntry(reference.objNum, false, nullptr);
    return entry && entry->inUse && entry->genNum == reference.genNum;
}

bool CPDFDoc::ForgetRead(const CPDFObjRef& reference, const CPDFObject* held)
{
    CPDFBody* holder = nullptr;
    CPDFObject* object = FindObj(reference, false, &holder);
    if (!object || object != held || !IsHeldAsRead(reference))
        return false;
    Park(holder->RemoveObj(reference));
    return true;
}

bool CPDFDoc::WriteOut(const CPDFObjRef& reference)
{
    ClearErrorCode();
    CPDFBody* holder = nullptr;
    CPDFObject* object = FindObj(reference, false, &holder);
    if (!object || !streaming_)
        return false;
    return RunOperation("ReleaseObj", false, [&]() -> bool {
        WriteReleased(reference, *object);
        Park(holder->RemoveObj(reference));
        return true;
    });
}

bool CPDFDoc::IsWrittenOut(const CPDFObjRef& reference) const
{
    return reference.IsValid() && writtenObjs_ && writtenObjs_->GetEntry(reference.objNum) &&
           !FindObj(reference, false);
}

void CPDFDoc::ReleaseOne(const CPDFObjRef& reference, CPDFBody& holder, CPDFObject& object)
{
    const int32_t objNum = reference.objNum;
    if (streaming_)
        WriteReleased(reference, object);
    else if (GetXRef() && GetXRef()->GetEntry(objNum))
        GetXRef()->DeleteEntry(objNum);
    std::unique_ptr<CPDFObject> released = holder.RemoveObj(reference);
    if (!released->Release(this))
        ThrowInternal("CPDFDoc", "ReleaseObj", "CPDFObject::Release()");
    Park(std::move(released));
}

void CPDFDoc::WriteReleased(const CPDFObjRef& reference, const CPDFObject& object)
{
    const int64_t offset = StoreObj(reference, object);
    if (offset < 0)
        ThrowInternal("CPDFDoc", "ReleaseObj", "CPDFDoc::StoreObj()");
    KeepWrittenOffset(reference, offset, "ReleaseObj");
}

void CPDFDoc::KeepWrittenOffset(const CPDFObjRef& reference, int64_t offset, const char* method)
{
    const int32_t objNum = reference.objNum;
    if (!writtenObjs_)
        ThrowInternal("CPDFDoc", method, "CPDFXRef::SetEntry()");
    // Each row writes objects of new numbers: the table grows by half its count at a
    // time, not by one number per object.
    const int32_t count = writtenObjs_->GetCount();
    if (objNum > count) {
        const int64_t grown = std::min<int64_t>(CPDFXRef::kMaxObjNum, std::max<int64_t>(objNum, count + count / 2));
        if (!writtenObjs_->SetCount(grown))
            ThrowInternal("CPDFDoc", method, "CPDFXRef::SetEntry()");
    }
    if (!writtenObjs_->SetInUseEntry(objNum, reference.genNum, offset))
        ThrowInternal("CPDFDoc", method, "CPDFXRef::SetEntry()");
}

// ---- objects serialized by the caller

bool CPDFDoc::ReserveObjs(int32_t count, CPDFObjRef* first)
{
    ClearErrorCode();
    return RunOperation("RegistObj", false, [&]() -> bool {
        CheckCurrentRevision("RegistObj", true);
        if (count < 1)
            throw CPDFException("CPDFDoc", "RegistObj", kUserError, "No object numbers asked for.");
        if (!encryptKey_.empty())
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFDoc::GetEncryptKey()");
        int32_t objNum = 0;
        if (!GetXRef()->AddEntries(count, &objNum))
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFXRef::AddEntry()");
        if (!GetTrailer()->Set_Size(std::make_unique<CPDFInt>(objNum + count)))
            ThrowInternal("CPDFDoc", "RegistObj", "CPDFTrailer::Set_Size()");
        if (first)
            *first = CPDFObjRef(objNum, 0);
        return true;
    });
}

void CPDFDoc::PutObjectHeader(Store& out, const CPDFObjRef& reference)
{
    // Written for every object of a document: no format parsing, and formatted in
    // the store's buffer where it has room.
    static constexpr char kKeyword[] = " obj\r\n";
    static constexpr char kFirstGeneration[] = " 0 obj\r\n";
    // Each number takes at most kIntDigits bytes (sign included).
    constexpr int kIntDigits = 11;
    constexpr int kHeaderSize = 2 * kIntDigits + sizeof kKeyword;
    static_assert(NumberText::kDecimalSize <= kHeaderSize, "the object number is written with the room of any number");
    char local[kHeaderSize];
    char* room = out.Reserve(kHeaderSize);
    char* text = room ? room : local;
    char* end = NumberText::FormatDecimal(reference.objNum, text);
    // Nearly every object of a document is of the first generation.
    if (reference.genNum == 0) {
        end = std::copy(kFirstGeneration, kFirstGeneration + sizeof kFirstGeneration - 1, end);
    } else {
        *end++ = ' ';
        end = std::to_chars(end, end + kIntDigits, reference.genNum).ptr;
        end = std::copy(kKeyword, kKeyword + sizeof kKeyword - 1, end);
    }
    if (room)
        out.Commit(end);
    else
        out.Write(text, static_cast<int64_t>(end - text));
}

void CPDFDoc::EndEarlyObject(Store& out, const CPDFObjRef& reference, int64_t position)
{
    static constexpr char kEnd[] = "\r\nendobj\r\n";
    out.Write(kEnd, sizeof kEnd - 1);
    if (out.HasError())
        ThrowOutputError(out);
    KeepWrittenOffset(reference, position, "StoreObj");
}

// ---- finishing

bool CPDFDoc::Flush()
{
    ClearErrorCode();
    flushing_ = true;
    return RunOperation("Flush", false, [&]() -> bool {
        CheckCurrentRevision("Flush", false);
        if (!output_)
            ThrowInternal("CPDFDoc", "Flush", "CPDFDoc::Save()");
        if (!IsFDF()) {
            if (!SetID())
                ThrowInternal("CPDFDoc", "Flush", "CPDFDoc::SetID()");
            if (!SetDocInfo())
                ThrowInternal("CPDFDoc", "Flush", "CPDFDoc::SetDocInfo()");
        }
        CompleteTable();
        if (!Serialize_Store())
            ThrowInternal("CPDFDoc", "Flush", "CPDFDoc::Serialize()");
        for (auto& body : bodies_)
            body->DeleteAllObjs();
        CloseOutput();
        if (input_)
            input_->Close();
        input_.reset();
        peekWindow_ = PeekWindow();
        rebuild_.reset();
        tableRebuilt_ = false;
        MoveOutputIntoPlace();
        SetDecryptKey(encryptKey_.empty() ? nullptr : encryptKey_.data(), encryptKeyBits_);
        SetEncryptKey(nullptr, 0);
        streaming_ = false;
        flushing_ = false;
        outputPath_.Clear();
        targetPath_.Clear();
        return true;
    },
        // No output is left behind, whatever went wrong (allocation failures go on up).
        [&] { ReleaseOutput(); });
}

// Every number up to the section's count that no revision lists becomes a
// null object, so that the table has no gap.
void CPDFDoc::CompleteTable()
{
    CPDFXRef& xref = *GetXRef();
    CPDFBody& body = *GetBody();
    int32_t count = xref.GetCount();
    if (body.GetCount() < count)
        body.SetCount(count);
    for (int32_t objNum = 1; objNum <= count; ++objNum) {
        // The current section, which holds nearly every number, is asked first: it costs least.
        if (xref.GetEntry(objNum) || FindEntry(objNum, true, nullptr))
            continue;
        if (!body.SetObj(CPDFObjRef(objNum, 0), std::make_unique<CPDFNull>()))
            ThrowInternal("CPDFDoc", "Flush", "CPDFBody::SetObj()");
        if (!xref.SetEntry(objNum, CPDFXRefEntry(CPDFXRefEntry::kClassic, objNum, 0, 0, true)))
            ThrowInternal("CPDFDoc", "Flush", "CPDFXRef::SetEntry()");
    }
}

void CPDFDoc::CloseOutput()
{
    output_->Flush();
    if (output_->HasError())
        ThrowWrite("Flush", OutputName(), output_->GetErrorText());
    output_->Close();
    if (output_->HasError())
        ThrowWrite("Flush", OutputName(), output_->GetErrorText());
    output_.reset();
    if (unnamedOutput_ < 0) {
        SyncFile(outputPath_.GetText());
    } else if (fsync(unnamedOutput_) != 0) {
        ThrowSystem("Flush", targetPath_.GetText());
    }
}

void CPDFDoc::MoveOutputIntoPlace()
{
    if (unnamedOutput_ >= 0) {
        TempString nameTemplate = TempNameTemplate(targetPath_);
        if (!LinkUnnamedFile(unnamedOutput_, targetPath_.GetText(), &nameTemplate))
            ThrowSystem("Flush", targetPath_.GetText());
        close(unnamedOutput_);
        unnamedOutput_ = -1;
    } else if (rename(outputPath_.GetText(), targetPath_.GetText()) != 0) {
        ThrowSystem("Flush", targetPath_.GetText());
    }
    outputCreated_ = false;
    sourcePath_ = targetPath_;
}

const char* CPDFDoc::OutputName() const
{
    return outputPath_.IsEmpty() ? targetPath_.GetText() : outputPath_.GetText();
}

void CPDFDoc::ReleaseOutput()
{
    if (output_)
        output_->Close();
    output_.reset();
    SetEncryptKey(nullptr, 0);
    if (unnamedOutput_ >= 0)
        close(unnamedOutput_);
    unnamedOutput_ = -1;
    if (outputCreated_)
        remove(outputPath_.GetText());
    streaming_ = false;
    flushing_ = false;
    outputCreated_ = false;
    outputPath_.Clear();
    targetPath_.Clear();
}

// ---- writing the objects, the table and the trailer

bool CPDFDoc::Serialize_Store()
{
    ClearErrorCode();
    return RunOperation("Serialize", false, [&]() -> bool {
        CheckCurrentRevision("Serialize", true);
        CPDFTrailer* trailer = GetTrailer();
        if (!output_)
            ThrowInternal("CPDFDoc", "Serialize", "CPDFDoc::Save()");
        CPDFXRef& xref = *GetXRef();
        const int32_t count = xref.GetCount();
        // Where each object went, and the free entries; the table itself
        // keeps the input offsets, so that a later object may still load them.
        CPDFXRef::FinishedLines lines(GetTempDir(), count);
        for (int32_t objNum = 1; objNum <= count; ++objNum) {
            std::optional<CPDFXRefEntry> entry = xref.GetEntry(objNum);
            if (!entry)
                continue;
            if (entry->inUse && writtenObjs_) {
                if (std::optional<CPDFXRefEntry> early = writtenObjs_->GetEntry(objNum)) {
                    lines.SetWritten(objNum, early->position);
                    continue;
                }
            }
            // An object stream or cross-reference stream is not written: its number becomes free.
            const int64_t offset = entry->inUse ? WriteObject(*entry, objNum) : -1;
            if (offset >= 0)
                lines.SetWritten(objNum, offset);
            else
                lines.AddFree(objNum, entry->inUse ? 1 : entry->genNum);
        }
        if (hasXRef_ && !trailer->Set_Size(std::make_unique<CPDFInt>(count + 1)))
            ThrowInternal("CPDFDoc", "Serialize", "CPDFTrailer::Set_Size()");
        xref.SetFirstFree(lines.GetFirstFree());
        int64_t position = output_->Tell();
        xref.Serialize_Store(*output_, lines);
        trailer->SetStartXRef(position);
        trailer->Serialize_Store(*output_);
        return true;
    });
}

// Writes the object of an in-use entry unless it is an object stream or
// cross-reference stream; its output offset, -1 when not written. An object
// loaded for this is freed again once written, a plain number excepted
// (stream lengths keep asking for it).
int64_t CPDFDoc::WriteObject(const CPDFXRefEntry& entry, int32_t objNum)
{
    CPDFObjRef reference(objNum, entry.genNum);
    const bool plainKind = entry.kind == CPDFXRefEntry::kClassic || entry.kind == CPDFXRefEntry::kInUse;
    CPDFBody& body = *GetBody();
    CPDFObject* object = body.GetObj(reference);
    const bool loaded = object == nullptr;
    if (loaded) {
        object = GetObj(reference);
        if (!object)
            ThrowInternal("CPDFDoc", "Serialize", "CPDFDoc::GetObj()");
    }
    if (plainKind && (IsObjStream(object) || IsXRefStream(object)))
        return -1;
    int64_t offset = StoreObj(reference, *object);
    if (offset < 0)
        ThrowInternal("CPDFDoc", "Serialize", "CPDFDoc::StoreObj()");
    if (loaded && object->GetType() != CPDFObject::kNumber)
        body.RemoveObj(reference);
    return offset;
}

// ---- identifier and information dictionary

bool CPDFDoc::SetID()
{
    return RunOperation("SetID", false, [&]() -> bool {
        CPDFTrailer* trailer = GetTrailer();
        if (!trailer)
            ThrowInternal("CPDFDoc", "SetID", "CPDFDoc::GetTrailer()");
        CPDFObjRef idReference;
        CPDFArray* id = trailer->Get_ID(&idReference);
        if (id && idReference.IsValid() && !UpdateObj(idReference))
            ThrowInternal("CPDFDoc", "SetID", "CPDFDoc::UpdateObj()");
        // One identifier for both elements: made twice, they could straddle a second.
        CPDFString identifier;
        CPDFSecurityEndec::CreateID(identifier, sourcePath_.GetText());
        // The first identifier of an encrypted file is part of its key.
        if (flushing_ && trailer->GetDict().HasKey("Encrypt")) {
            auto* second = id ? ObjectCast<CPDFString>(id->GetObj(this, 1), CPDFObject::kString | CPDFObject::kText)
                              : nullptr;
            if (second)
                second->AssignString(identifier);
            return true;
        }
        if (!id) {
            if (!trailer->Set_ID(std::make_unique<CPDFArray>()) || !(id = trailer->Get_ID()))
                ThrowInternal("CPDFDoc", "SetID", "CPDFTrailer::Set_ID()");
        }
        CPDFString* first = IDElement(this, *id, 0);
        CPDFString* second = IDElement(this, *id, 1);
        if (first->IsEmpty())
            first->AssignString(identifier);
        second->AssignString(identifier);
        return true;
    });
}

bool CPDFDoc::SetDocInfo()
{
    ClearErrorCode();
    return RunOperation("SetDocInfo", false, [&]() -> bool {
        CPDFTrailer* trailer = GetTrailer();
        if (!trailer)
            ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFDoc::GetTrailer()");
        CPDFInfo& info = TypedInfo(*trailer);
        CPDFObjRef modReference;
        CPDFDate* modDate = info.Get_ModDate(&modReference);
        if (!info.Get_CreationDate()) {
            auto created = std::make_unique<CPDFDate>();
            created->SetOwner(this);
            created->SetCurrentTime(true);
            auto copy = std::make_unique<CPDFDate>();
            copy->SetOwner(this);
            created->CopyTo(*copy);
            if (!info.Set_CreationDate(std::move(created)) || !info.Set_ModDate(std::move(copy)))
                ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFInfo::Set_ModDate()");
        } else if (modDate) {
            if (modReference.IsValid() && !UpdateObj(modReference))
                ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFDoc::UpdateObj()");
            modDate->SetCurrentTime(true);
        } else {
            auto now = std::make_unique<CPDFDate>();
            now->SetOwner(this);
            now->SetCurrentTime(true);
            if (!info.Set_ModDate(std::move(now)))
                ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFInfo::Set_ModDate()");
        }
        if (!info.Set_Producer(CPDFText::CreateFromText(kProducer)))
            ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFInfo::Set_Producer()");
        return true;
    });
}

// The trailer's Info as a typed information dictionary, marked changed when it
// is indirect: a dictionary as read is typed in place under its own number;
// a missing one, or a value that is no plain dictionary (the catalog, say),
// gives way to a new one registered as an indirect object.
CPDFInfo& CPDFDoc::TypedInfo(CPDFTrailer& trailer)
{
    CPDFObjRef reference;
    CPDFDict* found = trailer.Get_Info(&reference);
    auto* info = TypedCast<CPDFInfo>(found);
    if (!info) {
        bool asRead = found && found->IsRaw() && typeid(*found) == typeid(CPDFDict);
        auto typed = std::make_unique<CPDFInfo>();
        typed->SetOwner(this);
        if (asRead && !typed->Load(this, *found))
            ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFInfo::Load()");
        if (!asRead)
            reference.Reset();
        info = typed.get();
        if (!trailer.Set_Info(std::move(typed), !asRead || reference.IsValid(), &reference))
            ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFTrailer::Set_Info()");
        if (!asRead)
            return *info;
    }
    if (reference.IsValid() && !UpdateObj(reference))
        ThrowInternal("CPDFDoc", "SetDocInfo", "CPDFDoc::UpdateObj()");
    return *info;
}
