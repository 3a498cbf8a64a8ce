// CPDFDoc: one PDF or FDF document held in memory, its revisions and its
// registry of indirect objects. It implements the hosts that the lower layers
// declare (CPDFDocHost, CPDFFileHost) and hands its context to fonts (CPDFFontHost).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Cache.h"
#include "base/Limits.h"
#include "base/TempString.h"
#include "file/CPDFFileHost.h"
#include "file/CPDFFileStruct.h"
#include "file/XRefRebuild.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/DictKeyIndex.h"

class CPDFArray;
class CPDFDict;
class CPDFInfo;
class CPDFLib;
class CPDFPage;
class CPDFStdEncrypter;
class CPDFEncrypt;
class Load;
class StrLoad;
class Store;

// Why a document without a usable catalog fails.
inline constexpr char kRootNotCatalog[] = "the trailer's Root is not a catalog dictionary";

// What a page copy shares with every copy of the template page through the map: the page's
// content streams, each indirect, in the order of Contents, and the key its resources' copy
// is mapped under when it has resources.
struct CPDFSharedContents
{
    bool hasResources = false;
    CPDFObjRef resourcesKey;
    std::vector<CPDFObjRef> streams;
};

// What a copy of a page of a document through its lasting copy map finds on the page's
// annotations before it copies them, the same for every later copy of that page: the
// template is read, never changed, while the map lasts (CPDFDocMerge.cpp).
struct CPDFMergeNotes
{
    // The annotations given a number of their own, in the order of Annots, each once.
    std::vector<CPDFObjRef> reserved;
    // The page map's annotations (in ascending order), movie titles and field names.
    std::vector<CPDFObjRef> annotations;
    std::set<std::string> movieTitles;
    DottedNames fieldNames;
    // The attributes the page copy looks for that the page holds an entry for, and, once
    // inheritedNoted, those the nodes above it hold (bits the page copy defines).
    uint32_t ownAttrs = 0;
    uint32_t inheritedAttrs = 0;
    bool inheritedNoted = false;
    // A copy's page and annotations were walked for the actions they run and ran none that
    // names fields (submit, reset, hide): every copy takes the same entries from the
    // template, so later ones are not walked.
    bool namesNoFields = false;
    // Set when a copy shared the page's contents and resources through the map, for later
    // copies to look up straight.
    std::optional<CPDFSharedContents> sharedContents;
};

// The revisions of the file are held newest first; revision 0 is the current
// one, which receives every registration, update and deletion. Every offset
// taken from the file's cross-reference data is relative to the header offset.
class CPDFDoc : public CPDFDocHost, public CPDFFileHost
{
public:
    using CPDFXRefEntry = CPDFXRef::CPDFXRefEntry;

    CPDFDoc();
    CPDFDoc(const CPDFDoc&) = delete;
    CPDFDoc& operator=(const CPDFDoc&) = delete;
    virtual ~CPDFDoc();

    // A new document: one revision with Size 1 and a catalog with an empty
    // page tree. Failures are recorded under method "Create".
    bool Create(CPDFLib* lib, int32_t majorVersion, int32_t minorVersion);
    // Reads the PDF or FDF file at path: its revisions behind a fresh current
    // one, the linearization mark and, for an encrypted file, the key that
    // password (null: none) opens. Objects are loaded later, on demand; the
    // input stays open until the document is closed. On failure the error
    // record holds the first failure (method "Open") and the document is empty.
    bool Open(const char* password, CPDFLib* lib, const char* path);
    // Open over an input already opened, for example a block of memory.
    bool OpenFrom(const char* password, CPDFLib* lib, std::unique_ptr<Load> input);
    // Reads the header and the chain of cross-reference sections and
    // trailers from the input, newest first; false on failure (recorded,
    // method "Serialize").
    bool Serialize_Load();
    // Ends the document: clears the error code and releases the input.
    virtual void Close();
    // Frees everything Create or Open built; the output side stays.
    virtual void ReleaseInput();
    // Closes the output and removes its file unless Flush finished it; reports nothing.
    virtual void ReleaseOutput();
    // A custom security handler for an encrypted input; false: the standard one is used.
    virtual bool CreateSecurityHandler(const char* password);

    // ---- the registry
    //
    // Who owns an object. The table of indirect objects (the bodies of the revisions) owns
    // every indirect object of the document, typed or as read, and each container owns its
    // direct values. Everything else only borrows: a pointer taken from GetObj, a typed
    // getter or a walk (a page copy, a typed load, a walk of trees, chains and actions) is
    // valid for as long as the operation that took it runs, under a hold of the document
    // (Hold, TableHold). While any hold is open nothing the document owns is freed: an object
    // that leaves the table (DeleteObj, RegistObj over another, ForgetRead, a release that
    // writes it out) and a direct value that typing replaces are parked, and the parked
    // objects are freed when the outermost hold ends: at the end of a page copy (MergePage
    // holds both documents), of a typed load outside one, of a walk outside one. So a
    // pointer met twice in one operation is one object, and a seen-set may key a direct
    // value by its address while its walk runs under a hold; an indirect one is keyed by its
    // reference. The one point inside a hold where parked objects are freed is between two
    // annotations of a page copy that lets go of each annotation once copied, and only while
    // the copy's own hold is the only one (FreeParkedBetweenAnnots): the copy then holds
    // nothing of what it let go of, and the memory of a page of many widgets stays flat.
    // Outside any hold an object leaving the table is freed at once. A page copy never
    // deletes an object it made for the page: a copy that drops an entry takes the entry
    // out and leaves the object to the table.

    // The object under reference, loaded when needed; null (error record
    // untouched) when there is none, null with code 3 for an invalid reference.
    CPDFObject* GetObj(const CPDFObjRef& reference) override;
    bool HasObj(const CPDFObjRef& reference) const override;
    // The object under reference as the reading rules of PDF have it: null
    // when the file does not define it (no entry in any section, or a free
    // one), which is the null object; an object that is defined but cannot
    // be loaded throws its failure (recorded as by GetObj).
    CPDFObject* Resolve(const CPDFObjRef& reference);
    // The value stored under key of dict (at index of array): a direct value
    // as it is, a reference resolved by Resolve; its reference to reference.
    // Null for an absent entry, a null value and an undefined object.
    CPDFObject* ResolveEntry(const CPDFDict& dict, const char* key, CPDFObjRef* reference = nullptr) override;
    CPDFObject* ResolveElement(const CPDFArray& array, int index, CPDFObjRef* reference = nullptr) override;
    // A dictionary that GetObj would read from a classic section's offset is
    // indexed by one scan of its bytes instead, once, and only the value asked
    // for is read, as part of that object (CPDFDocDictIndex.cpp).
    FoundObject<CPDFObject> ResolveDictEntry(const CPDFObjRef& reference, const char* key) override;
    // The same for one look-up: the scan is not kept, and a dictionary that
    // does not scan is read whole as by GetObj. For a key of each of many
    // dictionaries most of which are never read whole.
    FoundObject<CPDFObject> PeekDictEntry(const CPDFObjRef& reference, const char* key);
    // The object held in memory under reference, searched newest first (the
    // current revision left out with skipCurrent); its body goes to body.
    CPDFObject* FindObj(const CPDFObjRef& reference, bool skipCurrent, CPDFBody** body = nullptr) const;
    // The newest entry for objNum, free or in use; its section goes to section.
    std::optional<CPDFXRefEntry> FindEntry(int64_t objNum, bool skipCurrent, CPDFXRef** section) const;
    // Takes ownership of object. A valid reference replaces the object
    // registered under it; otherwise a new number is given and written back.
    bool RegistObj(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference) override;
    // Marks the object as changed in the current revision.
    bool UpdateObj(const CPDFObjRef& reference) override;
    // Removes and frees the object under reference; reports nothing.
    void DeleteObj(const CPDFObjRef& reference) override;
    // Hands an object over to the streaming writer: written and freed when
    // its release flag is set or forced.
    bool ReleaseObj(const CPDFObjRef& reference, bool forced) override;
    // Writes the object held under reference to the output now, as a released object
    // is written, and frees it, whatever its release flag says; what it names stays as
    // it is (nothing is released with it). Only while streaming; false, with nothing
    // written, for an object held by none, and with the failure recorded when writing
    // fails.
    bool WriteOut(const CPDFObjRef& reference);
    bool IsWrittenOut(const CPDFObjRef& reference) const override;
    bool IsHeld(const CPDFObjRef& reference) const override { return FindObj(reference, false) != nullptr; }
    bool IsHeldAsRead(const CPDFObjRef& reference) const override;
    // A merge that copies from a document let go of afterwards frees what it copied.
    bool ForgetRead(const CPDFObjRef& reference, const CPDFObject* held) override;
    // The holds of the object table (see above).
    void Hold() override;
    void Unhold() override;
    void Park(std::unique_ptr<CPDFAtom> value) override;
    // Frees the parked objects when the caller's hold is the only one open; see above.
    void FreeParkedBetweenAnnots();
    // How many objects are parked now (for tests).
    size_t GetParkedCount() const { return parked_.size(); }

    // ---- pages, by 0-based position (CPDFDocPages.cpp)

    // Appends a new empty page.
    bool CreatePage();
    // The page at position, typed and kept in memory; its reference to reference.
    CPDFPage* GetPage(int32_t position, CPDFObjRef* reference = nullptr);
    // The Count of the page tree's root; -1 on failure.
    int32_t GetPageCount();
    // Releases the page at position by force: written and freed while the
    // output is open, freed otherwise.
    bool ReleasePage(int32_t position);
    // ReleasePage of the last page, which the caller knows by its reference (the page it
    // appended last): the tree is not walked to find it. count: the Count of the tree's
    // root, as GetPageCount gives it, for the caller's message.
    bool ReleaseLastPage(const CPDFObjRef& pageRef, int32_t& count);

    // ---- objects serialized by the caller (CPDFDocSave.cpp)

    // count new object numbers in a row, the first to first, in use from now on: the
    // caller writes their objects with WriteEarly (no object is held under them). Not
    // for an encrypting document.
    bool ReserveObjs(int32_t count, CPDFObjRef* first);
    // Writes the object under reference at the end of the output as a released
    // object is written: the frame of StoreObj around the bytes that
    // write(Store&) puts, its offset kept for the table. Only while streaming
    // and without encryption (strings would need the object's key); false
    // with the failure recorded (method "StoreObj").
    template <class Write>
    bool WriteEarly(const CPDFObjRef& reference, Write write)
    {
        return WriteEarly(reference, 1, [&](Store& out, int32_t) { write(out); });
    }
    // The same for count objects numbered in a row from first: write(out, i) puts the
    // bytes of the object first + i.
    template <class Write>
    bool WriteEarly(const CPDFObjRef& first, int32_t count, Write write)
    {
        ClearErrorCode();
        return RunOperation("StoreObj", false, [&]() -> bool {
            for (int32_t i = 0; i < count; ++i) {
                const CPDFObjRef reference(first.objNum + i, first.genNum);
                int64_t position = -1;
                Store& out = BeginEarlyObject(reference, &position);
                write(out, i);
                EndEarlyObject(out, reference, position);
            }
            return true;
        });
    }

    // ---- copying a page of another document (CPDFDocMerge.cpp)

    // Appends a copy of source's page at position: content, resources,
    // attributes and annotations. Objects the page reaches are copied once
    // through source's duplicate map; references to pages and annotations
    // that are not copied become null or are dropped. On failure the new
    // page is taken out again and source's duplicate map is restored.
    // lettingGo: the caller lets go of source after this copy. Each annotation of the
    // page is freed as it is copied, and the page after, all read again from the file
    // if source is read after all; a page of many widgets is then never held twice.
    // copyRef, when given, receives the new page's reference (the page tree's last page).
    bool MergePage(CPDFDoc* source, int32_t position, bool lettingGo = false, CPDFObjRef* copyRef = nullptr);
    // The explicit destination array of annotation (Dest, else D of a GoTo
    // action A); null for a named destination or none.
    CPDFArray* GetLinkDestArray(CPDFDict* annotation);

    // A stream as read whose Type is /ObjStm (respectively /XRef).
    bool IsObjStream(CPDFObject* object);
    bool IsXRefStream(CPDFObject* object);

    // ---- saving (CPDFDocSave.cpp)

    // Opens the output for path (null or empty: the path given before),
    // merges every revision into the current one and writes the header; from
    // then on released objects are written at once. The output is written
    // to a temporary file in path's folder, without a name where the file
    // system allows it (a killed program then leaves nothing), else under a
    // hidden one; path itself is not touched before Flush succeeds. On failure
    // (method "Save") no output is left.
    bool Save(const char* path);
    // Finishes the output: ID, Info, a null object for every unused number,
    // the objects not yet written, the table and the trailer, then moves it
    // over the target. Afterwards the document holds no files and the target
    // is its source. On failure (method "Flush") the temporary file is
    // removed and an earlier file at the target stays as it was.
    bool Flush();
    // Writes every object not written yet, then the table and the trailer;
    // object streams and cross-reference streams become free numbers.
    bool Serialize_Store();
    // The trailer's ID: a new second identifier (and a first one when it is empty).
    bool SetID();
    // The Info dictionary's dates and Producer "libmorrin++".
    bool SetDocInfo();
    // Save ran and Flush has not finished.
    bool IsStreaming() const { return streaming_; }
    // The temporary file the output is being written to until Flush moves it
    // over the target; empty when none exists, also while the output is a file
    // without a name, which nothing needs to remove. A program that is stopped by
    // a signal may remove this file (and nothing else) before it ends.
    const TempString& GetOutputPath() const { return outputPath_; }

    // ---- security (CPDFDocSecurity.cpp)

    // Gives the document new security with the standard handler: algorithm
    // version 1 (RC4, 40 bits, revision 2), 2 (RC4, 128 bits, revision 3) or
    // 4 (RC4 crypt filters, 128 bits, revision 4), and the permission word P.
    // Empty passwords are allowed, null ones refused. From then on every
    // object the document stores is encrypted, except the Encrypt
    // dictionary. On failure (method "SetSecurity") the key stays as it was.
    bool SetSecurity(const char* userPassword, const char* ownerPassword, int version, int32_t permissions);
    // SetSecurity's work with a prepared handler.
    bool ApplySecurity(CPDFStdEncrypter& handler);

    // ---- file level

    // The indirect object framed at offset of the input; null on failure
    // (recorded, method "LoadObj"). LoadObj checks that it is reference;
    // LoadObjAt takes whatever stands there and writes its reference to found.
    std::unique_ptr<CPDFObject> LoadObj(const CPDFObjRef& reference, int64_t offset) override;
    std::unique_ptr<CPDFObject> LoadObjAt(int64_t offset, CPDFObjRef* found = nullptr);
    // Writes object framed as reference at the end of the output; the output
    // position of the frame, -1 on failure (recorded, method "StoreObj").
    int64_t StoreObj(const CPDFObjRef& reference, const CPDFObject& object);
    // The position of the last "startxref" of the input preceded by CR or LF
    // within its last 1024 bytes; -1 when none. Throws code 4 "ioerror".
    int64_t FindStartXRef();

    // ---- revisions

    CPDFHeader* GetHeader() const { return header_.get(); }
    // The current revision's parts; null when the document holds none.
    CPDFBody* GetBody() const { return bodies_.empty() ? nullptr : bodies_.front().get(); }
    CPDFXRef* GetXRef() const { return xrefs_.empty() ? nullptr : xrefs_.front().get(); }
    CPDFTrailer* GetTrailer() const override { return trailers_.empty() ? nullptr : trailers_.front().get(); }
    // Revision i, 0 the newest; null beyond the lists.
    int GetRevisionCount() const { return static_cast<int>(bodies_.size()); }
    CPDFBody* GetBodyAt(int i) const { return At(bodies_, i); }
    CPDFXRef* GetXRefAt(int i) const { return At(xrefs_, i); }
    CPDFTrailer* GetTrailerAt(int i) const { return At(trailers_, i); }
    // The output offsets of objects written before the document is finished.
    CPDFXRef* GetWrittenObjs() const { return writtenObjs_.get(); }

    // ---- state

    // References already copied from this document into another; borrowed.
    // The one-operator stream q (save) or Q that brackets the template content every merged
    // page shares; unset until the first page made it.
    CPDFObjRef GetSharedBracket(bool save) const { return sharedBrackets_[save ? 0 : 1]; }
    void SetSharedBracket(bool save, const CPDFObjRef& reference) { sharedBrackets_[save ? 0 : 1] = reference; }
    CPDFObjRefMap* GetDupMap() const override { return dupMap_; }
    // The notes of the pages copied through one map go with it.
    void SetDupMap(CPDFObjRefMap* map) override
    {
        if (map != dupMap_) {
            mergeNotes_.clear();
            notedPages_.clear();
        }
        dupMap_ = map;
    }
    // The notes a copy of the page under reference through the current map made; null
    // when none did.
    const CPDFMergeNotes* FindMergeNotes(const CPDFObjRef& page) const
    {
        auto found = mergeNotes_.find(page);
        return found != mergeNotes_.end() ? &found->second : nullptr;
    }
    CPDFMergeNotes* FindMergeNotes(const CPDFObjRef& page)
    {
        auto found = mergeNotes_.find(page);
        return found != mergeNotes_.end() ? &found->second : nullptr;
    }
    void KeepMergeNotes(const CPDFObjRef& page, CPDFMergeNotes notes) { mergeNotes_[page] = std::move(notes); }
    // The reference of the page at position that a copy through the current map found;
    // unset when none did. Kept as the notes are: the template is never changed while the
    // map lasts, so its page tree names the same page there.
    CPDFObjRef FindNotedPage(int32_t position) const
    {
        auto found = notedPages_.find(position);
        return found != notedPages_.end() ? found->second : CPDFObjRef();
    }
    void NotePage(int32_t position, const CPDFObjRef& page) { notedPages_[position] = page; }
    // While a page of this document is copied: the pages a copy may name.
    // Copies never follow a reference to a page or page-tree node then
    // (see CPDFCopyScope); borrowed.
    CPDFPageRefMap* GetPageRefMap() const override { return pageRefMap_; }
    bool CopyForPage(const CPDFDict& dict, CPDFDoc* target, std::unique_ptr<CPDFObject>& copy) override;
    std::unique_ptr<CPDFObject> CopyInPlaceOf(const CPDFDict& dict, CPDFDoc* target) override;
    void SetPageRefMap(CPDFPageRefMap* map) { pageRefMap_ = map; }
    bool IsOutlinePart(const CPDFObjRef& reference, const CPDFObject& object) const override;

    CPDFLib* GetLib() const { return lib_; }
    const TempString& GetSourcePath() const override { return sourcePath_; }
    const char* GetTempDir() const override;
    bool KeepsMetadataClear() const override;

    // The input the objects are loaded from; owned.
    Load* GetInput() const { return input_.get(); }
    void SetInput(std::unique_ptr<Load> input);
    // The output StoreObj writes to; owned.
    Store* GetOutput() const { return output_.get(); }
    void SetOutput(std::unique_ptr<Store> output);

    // The position of the header's "%" in the input.
    int64_t GetHeaderOffset() const override { return headerOffset_; }
    void SetHeaderOffset(int64_t offset) override { headerOffset_ = offset; }
    bool HasXRef() const override { return hasXRef_; }
    // True once the input's cross-reference table was rebuilt from its object
    // headers (it could not be read, or an entry missed its object).
    bool WasTableRebuilt() const { return tableRebuilt_; }
    void SetHasXRef(bool hasXRef) { hasXRef_ = hasXRef; }
    bool IsFDF() const override { return header_ && header_->IsFDF(); }
    bool InputHasUpdates() const { return inputHasUpdates_; }
    bool IsInputLinearized() const { return inputLinearized_; }
    bool SecurityMayChange() const { return securityMayChange_; }

    // Holds a copy of (bits + 7) / 8 bytes of key; a null key holds none.
    void SetDecryptKey(const uint8_t* key, int bits);
    const uint8_t* GetDecryptKey() const { return decryptKey_.empty() ? nullptr : decryptKey_.data(); }
    int GetDecryptKeyBits() const { return decryptKeyBits_; }
    void SetEncryptKey(const uint8_t* key, int bits);
    const uint8_t* GetEncryptKey() const { return encryptKey_.empty() ? nullptr : encryptKey_.data(); }
    int GetEncryptKeyBits() const { return encryptKeyBits_; }

    // The first failure of the current call.
    const CPDFException& GetError() const override { return error_; }
    void ClearErrorCode() override { error_.code = 0; }
    // Records a failure unless one is recorded already.
    void RecordError(const ErrorRecord& error) override;

    // How many loads may be under way inside one another (an object whose
    // Length is indirect, an object stream, the stream it extends ...).
    static constexpr int kMaxLoadDepth = Limits::kLoadDepth;
    // How many parsed object streams a document keeps decoded at once; the
    // one used least recently goes first, to be decoded again when needed.
    static constexpr size_t kMaxParsedObjStreams = Limits::kParsedObjStreams;

protected:
    // The one failure shape of the document's public operations: runs body
    // and returns its result; when it throws, undo runs, the failure is
    // recorded under method (a library error as it is, anything else as class
    // "CPDFDoc", code 5, empty message) and onFailure is returned. Allocation
    // failures are not recorded: they go on up after undo.
    template <class Body>
    auto RunOperation(const char* method, decltype(std::declval<Body&>()()) onFailure, Body body)
        -> decltype(body())
    {
        return RunOperation(method, std::move(onFailure), body, [] {});
    }
    template <class Body, class Undo>
    auto RunOperation(const char* method, decltype(std::declval<Body&>()()) onFailure, Body body, Undo undo)
        -> decltype(body())
    {
        try {
            return body();
        } catch (...) {
            undo();
            RecordCaught(method);
            return onFailure;
        }
    }
    // Puts a revision behind the ones held (opening reads the newest first).
    void AppendRevision(std::unique_ptr<CPDFBody> body, std::unique_ptr<CPDFXRef> xref,
                        std::unique_ptr<CPDFTrailer> trailer);
    // For documents assembled by hand (derived classes): the header, the
    // table of objects written early, the path deferred data is read from.
    void SetHeader(std::unique_ptr<CPDFHeader> header) { header_ = std::move(header); }
    void SetWrittenObjs(std::unique_ptr<CPDFXRef> written) { writtenObjs_ = std::move(written); }
    void SetSourcePath(const char* path) { sourcePath_.AssignCStr(path); }
    // Puts a revision in front: it becomes the current one.
    void PushCurrentRevision(std::unique_ptr<CPDFBody> body, std::unique_ptr<CPDFXRef> xref,
                             std::unique_ptr<CPDFTrailer> trailer);

private:
    CPDFException error_;
    std::unique_ptr<CPDFHeader> header_;
    std::vector<std::unique_ptr<CPDFBody>> bodies_;
    std::vector<std::unique_ptr<CPDFXRef>> xrefs_;
    std::vector<std::unique_ptr<CPDFTrailer>> trailers_;
    CPDFObjRefMap* dupMap_ = nullptr;
    // By the reference of the template's page, one each however many copies.
    std::map<CPDFObjRef, CPDFMergeNotes> mergeNotes_;
    // By position, the references of the pages copied through dupMap_ (see FindNotedPage).
    std::map<int32_t, CPDFObjRef> notedPages_;
    CPDFObjRef sharedBrackets_[2];
    CPDFPageRefMap* pageRefMap_ = nullptr;
    CPDFLib* lib_ = nullptr;
    TempString sourcePath_;
    std::unique_ptr<Load> input_;
    int64_t headerOffset_ = 0;
    bool hasXRef_ = false;
    bool inputHasUpdates_ = false;
    bool inputLinearized_ = false;
    bool securityMayChange_ = false;
    std::vector<uint8_t> decryptKey_;
    int decryptKeyBits_ = 0;
    std::unique_ptr<CPDFXRef> writtenObjs_;
    std::unique_ptr<Store> output_;
    std::vector<uint8_t> encryptKey_;
    int encryptKeyBits_ = 0;
    bool streaming_ = false;
    bool flushing_ = false;
    // The output file exists on disk under outputPath_; releasing the output removes it.
    bool outputCreated_ = false;
    TempString outputPath_;
    // The output being written as a file without a name (-1: none): it gets the
    // target's name when it is finished, and vanishes with this handle otherwise.
    int unnamedOutput_ = -1;
    // Where the finished output goes.
    TempString targetPath_;

private:
    // RunOperation's record of what it caught.
    void RecordCaught(const char* method);
    // After a page copy from source (CPDFDocOptionalContent.cpp): the optional content
    // groups of source that the copy reached and this document does not list yet join
    // its OCProperties, with source's default states, locks and order of them.
    void MergeOptionalContent(CPDFDoc& source);
    // After a page copy from source (CPDFDocJavaScript.cpp): the first copy from a template
    // carries its document scripts into this document's JavaScript name tree; a name this
    // document holds already is numbered.
    void MergeJavaScript(CPDFDoc& source);
    // Throws code 5 under method when the current revision lacks its body or
    // its table (or, with needTrailer, its trailer).
    void CheckCurrentRevision(const char* method, bool needTrailer) const;

    template <class T>
    static T* At(const std::vector<std::unique_ptr<T>>& list, int i)
    {
        return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
    }

    CPDFObject* ResolveStored(CPDFAtom* atom, CPDFObjRef* reference);
    // ResolveStored of a reference to target.
    CPDFObject* ResolveTarget(const CPDFObjRef& target, CPDFObjRef* reference);
    // Code 1: writing the output failed; the message names the file.
    [[noreturn]] void ThrowOutputError(Store& out) const;
    // The output's name in failure texts: its temporary file's, else the target's.
    const char* OutputName() const;
    // Opens the output as a file without a name beside the target; false where the
    // file system cannot make one.
    bool OpenUnnamedOutput(mode_t mode);
    // GetObj for an object the newest revision does not hold: the older revisions,
    // the written objects and the file.
    CPDFObject* GetObjBeyondNewest(const CPDFObjRef& reference);
    // GetObj's steps for one revision; false to go on with the next older one.
    bool GetObjFromRevision(size_t revision, const CPDFObjRef& reference, CPDFObject*& result);
    // Where GetObj finds reference in one revision: not there (look in the older
    // one), held in its body (held set), gone after an early write, or in the file
    // under entry.
    enum class ObjSource { kOlder, kHeld, kGone, kEntry };
    ObjSource FindSource(size_t revision, const CPDFObjRef& reference, CPDFObject*& held, CPDFXRefEntry& entry);
    // The index of the dictionary under reference while GetObj would still read it
    // from the file at a classic offset; null otherwise, and for one that does
    // not scan (see DictKeyIndex).
    DictKeyIndex* UnreadDictIndex(const CPDFObjRef& reference);
    // The offset GetObj would read reference from: one in a classic section,
    // while reference is neither held nor being loaded; -1 otherwise.
    int64_t UnreadPosition(const CPDFObjRef& reference);
    // Scans the dictionary of reference's object at position of in into index.
    bool ScanUnreadDict(Load& in, const CPDFObjRef& reference, int64_t position, DictKeyIndex& index);
    // Scans reference's object at position (an offset in the file) into index
    // from the peek window, read anew there unless it holds the whole object;
    // the window's reader, or null when the object does not scan from it.
    Load* ScanFromPeekWindow(const CPDFObjRef& reference, int64_t position, DictKeyIndex& index);
    // The value under key as index (built from in) finds it in reference's
    // dictionary; with no index, as GetObj(reference) and CPDFDict::GetObj find it.
    FoundObject<CPDFObject> EntryOf(DictKeyIndex* index, Load* in, const CPDFObjRef& reference, const char* key);
    CPDFObject* LoadIntoBody(CPDFBody& body, const CPDFXRefEntry& entry, const CPDFObjRef& reference);
    CPDFObject* FetchCompressed(CPDFBody& body, const CPDFXRefEntry& entry, const CPDFObjRef& reference);
    // Notes a parsed object stream kept in a body, and drops the least
    // recently used ones beyond kMaxParsedObjStreams (never one being loaded).
    void KeepParsedObjStream(const CPDFObjRef& reference);
    // Marks the parsed object stream under reference as used just now.
    void TouchParsedObjStream(const CPDFObjRef& reference);
    // Caches a loaded object in the body of its revision.
    CPDFObject* KeepLoaded(CPDFBody& body, const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object);
    // LoadObj's frame reading; reference null reads whatever stands there.
    std::unique_ptr<CPDFObject> ReadFrame(const CPDFObjRef* expected, int64_t offset, CPDFObjRef* found);
    // The frame at in's position: "N G obj", the object, "endobj"; frame is set as soon
    // as the object's number is known, so that a failure can say where it happened.
    std::unique_ptr<CPDFObject> ParseFrame(Load& in, const CPDFObjRef* expected, CPDFObjRef& frame);
    // True when what stands at in's position shows that the object before it
    // ended: the next object's header, or a keyword of the file's structure.
    bool EndsWithoutEndObj(Load& in);
    // The header "N G obj" at in's position, whatever object it names.
    CPDFObjRef TakeHeader(Load& in);
    // The header of expected at in's position, else its header in the rebuilt table.
    void TakeExpectedHeader(Load& in, const CPDFObjRef& expected);
    // The position of expected's last header in the file, whose entry pointed at
    // position; else fails, with in back at position, saying that the file holds none.
    int64_t RebuiltHeader(Load& in, const CPDFObjRef& expected, int64_t position);
    // The scan of the whole input for its headers, made once (CPDFDocRebuild.cpp).
    const XRefRebuild& ScanOnce(Load& in);
    // Replaces the revisions read so far by one revision rebuilt from the scan;
    // false when the file holds no header, or neither a trailer nor a catalog
    // (CPDFDocRebuild.cpp).
    bool RebuildRevisions(Load& in);
    std::unique_ptr<CPDFXRef> RebuiltXRef(const XRefRebuild& scan);
    void AddCompressedEntries(Load& in, const XRefRebuild& scan, CPDFXRef& table, CPDFDict& streamTrailer);
    std::unique_ptr<CPDFTrailer> RebuiltTrailer(Load& in, const XRefRebuild& scan, const CPDFXRef& table,
                                                CPDFDict& streamTrailer);
    bool ReadTrailerAt(Load& in, int64_t position, CPDFTrailer& trailer);
    bool RegistNew(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference);
    // Per-object key material for reference from key; empty without a key.
    static std::vector<uint8_t> ObjectKey(const std::vector<uint8_t>& key, int bits, const CPDFObjRef& reference);

    // ApplySecurity's steps.
    void PrepareSecurityID(CPDFTrailer& trailer);
    CPDFEncrypt& PrepareEncrypt(CPDFTrailer& trailer, const CPDFStdEncrypter& handler);

    // Opening, in the order Open runs them.
    void ReadFDFSection(Load& in);
    void ReadSectionChain(Load& in);
    void ReadSections(Load& in);
    // Reads the section at offset and appends its revision; the offset of
    // the previous section goes to prev, false when the trailer has no Prev.
    bool ReadSection(Load& in, int64_t offset, int64_t& prev);
    void SeekSection(Load& in, int64_t offset, const char* method);
    int64_t ReadStartXRefValue(Load& in, int64_t keyword, const char* method);
    void RealizeTrailers();
    void ReadXRefStreamsOfHybrids();
    void CheckFreeList();
    void AddFreshRevision();
    void TestLinearized();
    void LinkFreshTrailerOfLinearized();
    void OpenSecurity(const char* password);
    void CheckRoot();

    // The references being loaded, so that a load that asks for itself fails.
    std::set<CPDFObjRef> loading_;
    // The parsed object streams held in the bodies, least recently used first.
    std::vector<CPDFObjRef> parsedObjStreams_;
    // Object streams that failed to decode, with their failure: every object stored in
    // one fails alike without inflating it again.
    std::map<CPDFObjRef, CPDFException> failedObjStreams_;
    // The dictionaries indexed for ResolveDictEntry, with the offset each was read
    // from; a null index: that one did not scan.
    struct IndexedDict
    {
        int64_t position = -1;
        std::unique_ptr<DictKeyIndex> index;
    };
    std::map<CPDFObjRef, IndexedDict> dictIndexes_;
    // The bytes of the file read last by PeekDictEntry, from its offset start:
    // the annotations of a page mostly stand one after another, and many are
    // scanned from one read. Emptied with the input.
    struct PeekWindow
    {
        std::unique_ptr<unsigned char[]> bytes;
        int64_t start = -1;
        int64_t length = 0;
        std::unique_ptr<StrLoad> load;
    };
    PeekWindow peekWindow_;
    // Where the input's object headers stand, scanned when the table cannot be read
    // or an entry first misses its object; tableRebuilt_ once an object was read by it.
    std::unique_ptr<XRefRebuild> rebuild_;
    bool tableRebuilt_ = false;

    // Saving, in the order Save and Flush run them.
    void OpenOutput(const char* path);
    void MergeRevisions();
    CPDFInfo& TypedInfo(CPDFTrailer& trailer);
    void CompleteTable();
    int64_t WriteObject(const CPDFXRefEntry& entry, int32_t objNum);
    void CloseOutput();
    void MoveOutputIntoPlace();
    // Writes (or, before Save, forgets) one object and hands what it holds to
    // the release; the objects that reaches are queued, not released inside. object is
    // the one holder holds under reference.
    void ReleaseOne(const CPDFObjRef& reference, CPDFBody& holder, CPDFObject& object);
    // Writes an object the stream releases and notes where it stands in the output.
    void WriteReleased(const CPDFObjRef& reference, const CPDFObject& object);
    // Notes the output offset of an object written before the document is finished.
    void KeepWrittenOffset(const CPDFObjRef& reference, int64_t offset, const char* method);
    // WriteEarly's steps around the caller's bytes.
    // Checks that the object may be written early, writes its header and gives its offset.
    Store& BeginEarlyObject(const CPDFObjRef& reference, int64_t* position);
    void PutObjectHeader(Store& out, const CPDFObjRef& reference);
    void EndEarlyObject(Store& out, const CPDFObjRef& reference, int64_t position);

    // The holds open, and what left the table or was replaced under them (see the registry).
    int holds_ = 0;
    std::vector<std::unique_ptr<CPDFAtom>> parked_;
    // The room parked_ takes first, and keeps between holds.
    static constexpr size_t kFirstParkingRoom = 16;
    void FreeParked();
    // Keeps room for one more parked object, so that parking itself never fails.
    void KeepRoomToPark();

    // Set while a release runs; releases asked for meanwhile wait in the queue.
    bool releasing_ = false;
    std::vector<std::pair<CPDFObjRef, bool>> pendingReleases_;
};
