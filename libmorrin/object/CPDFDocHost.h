// CPDFDocHost: the operations of a document that the object layer calls.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/Cache.h"
#include "base/DottedNames.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/FoundObject.h"
#include "object/ObjRefTable.h"

class CPDFArray;
class CPDFDict;
class CPDFDoc;
class ErrorRecord;
class TempString;

// Source reference to the reference of its copy in another document.
class CPDFObjRefMap : public Cache<CPDFObjRef, CPDFObjRef>
{
public:
    // What a page copy keeps beside a lasting map for the copies after it (the
    // document's page merge defines it): it names objects of the same target, so it
    // lives and dies with the map, and is never an object of a document.
    class Kept
    {
    public:
        virtual ~Kept() = default;
    };

    Kept* GetKept() const { return kept_.get(); }
    void SetKept(std::unique_ptr<Kept> kept) { kept_ = std::move(kept); }

private:
    std::unique_ptr<Kept> kept_;
};
// What a page copy names by its own objects: a source page or annotation, or an
// object that reaches one of them, to its copy for that page in the target.
struct CPDFPageRefMap : ObjRefTable
{
    // The titles (bytes as read) of the movie annotations the copy holds, which a
    // movie action may name them by.
    std::set<std::string> movieTitles;
    // The fully qualified names (UTF-8) of the fields the copy holds a widget of and of
    // the field nodes above them, which a hide action may name them by (a page may name
    // 100,000, and a tree of them costs a node each, however deep).
    DottedNames fieldNames;
    // The names an earlier copy of the same page noted, in place of fieldNames: borrowed
    // from the template's notes, which no copy changes while it runs on them.
    const DottedNames* notedFieldNames = nullptr;

    const DottedNames& FieldNames() const { return notedFieldNames ? *notedFieldNames : fieldNames; }
    bool HasFieldName(const std::string& name) const { return FieldNames().Has(name); }
    // The page's annotations, in ascending order: a field value that names one is no value,
    // whether the annotation is typed or was let go of and read again as it stands.
    std::vector<CPDFObjRef> annotations;

    bool IsAnnotation(const CPDFObjRef& reference) const
    {
        return std::binary_search(annotations.begin(), annotations.end(), reference);
    }
    // The objects whose copy for this page is the null object (an action naming nothing
    // the copy holds): each is looked at once however often it is named.
    std::set<CPDFObjRef> leftOut;
    // The template's catalog and the output's: whatever the copy reaches that names the
    // one (an appearance whose resources are the catalog) names the other.
    CPDFObjRef catalog;
    CPDFObjRef catalogCopy;
};

// Objects, typed structures and copies reach their document only through
// these operations; CPDFDoc implements them (see CPDFDoc for their rules).
// Code below the document class (pdfdoc/) takes the document as a CPDFDoc*
// and calls HostOf(doc), so it needs no header above its own layer.
class CPDFDocHost
{
public:
    // ---- the registry
    virtual CPDFObject* GetObj(const CPDFObjRef& reference) = 0;
    virtual bool HasObj(const CPDFObjRef& reference) const = 0;
    virtual bool RegistObj(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference) = 0;
    virtual bool UpdateObj(const CPDFObjRef& reference) = 0;
    virtual void DeleteObj(const CPDFObjRef& reference) = 0;
    virtual bool ReleaseObj(const CPDFObjRef& reference, bool forced) = 0;
    // Whether the object under reference was written to the output and freed.
    virtual bool IsWrittenOut(const CPDFObjRef& reference) const = 0;
    // Whether an object is held in memory under reference.
    virtual bool IsHeld(const CPDFObjRef& reference) const = 0;
    // Whether the object under reference is held as a revision read from the file holds
    // it (never changed through UpdateObj), so that the file gives it again.
    virtual bool IsHeldAsRead(const CPDFObjRef& reference) const = 0;
    // Takes held, the object under reference, out of the table when it is held as read
    // (parked, see Hold): the next GetObj reads it from the file again. False, with
    // nothing taken out, otherwise.
    virtual bool ForgetRead(const CPDFObjRef& reference, const CPDFObject* held) = 0;

    // ---- ownership: the table owns every object, and nothing leaves it under a walk
    // While a hold of the document is open, an object that leaves the table (deleted,
    // replaced, let go of, written out) or a direct value that typing replaces is parked,
    // not freed: every pointer taken during the hold stays valid, and no address is reused.
    // The parked objects are freed when the outermost hold ends (see TableHold).
    virtual void Hold() = 0;
    virtual void Unhold() = 0;
    // Frees value now, or parks it while a hold is open.
    virtual void Park(std::unique_ptr<CPDFAtom> value) = 0;
    // The value stored under key of dict (at index of array): a direct value
    // as it is, a reference resolved by the reading rules of PDF (an object
    // the file does not define is null); its reference to reference.
    virtual CPDFObject* ResolveEntry(const CPDFDict& dict, const char* key, CPDFObjRef* reference = nullptr) = 0;
    virtual CPDFObject* ResolveElement(const CPDFArray& array, int index, CPDFObjRef* reference = nullptr) = 0;
    // The value under key of the dictionary under reference, as GetObj(reference)
    // and then CPDFDict::GetObj find it; a dictionary still unread in the file
    // is not read whole for it, and a direct value read from it apart is the
    // caller's. Null where either finds nothing.
    virtual FoundObject<CPDFObject> ResolveDictEntry(const CPDFObjRef& reference, const char* key) = 0;

    // ---- the error record of the current call
    virtual const CPDFException& GetError() const = 0;
    virtual void ClearErrorCode() = 0;
    // Records a failure unless one is recorded already.
    virtual void RecordError(const ErrorRecord& error) = 0;

    // ---- where the document comes from, and its context
    // The file the input was opened from; empty for a new document.
    virtual const TempString& GetSourcePath() const = 0;
    // The library context's folder for temporary files; empty when none.
    virtual const char* GetTempDir() const = 0;
    // The document's Encrypt says EncryptMetadata false: the data of its
    // metadata streams is read and written without encryption.
    virtual bool KeepsMetadataClear() const = 0;

    // ---- copying between documents (CPDFCopyScope); borrowed maps
    virtual CPDFObjRefMap* GetDupMap() const = 0;
    virtual void SetDupMap(CPDFObjRefMap* map) = 0;
    virtual CPDFPageRefMap* GetPageRefMap() const = 0;
    // Inside a page copy: whether the page copy makes the copy of dict, a dictionary left
    // as read, itself (an action that no action class typed); copy then holds it, or null
    // when it failed. False to copy dict as any dictionary.
    virtual bool CopyForPage(const CPDFDict& dict, CPDFDoc* target, std::unique_ptr<CPDFObject>& copy) = 0;
    // The copy that stands for dict, an action whose own copy is left out: what its Next
    // chain runs, or the null object (see CPDFAction::CopyInPlaceOf); null when it failed.
    virtual std::unique_ptr<CPDFObject> CopyInPlaceOf(const CPDFDict& dict, CPDFDoc* target) = 0;
    // Whether object, found under reference, belongs to the document's
    // outline, also while the outline is not typed yet: copies treat it as
    // the typed outline they never take along.
    virtual bool IsOutlinePart(const CPDFObjRef& reference, const CPDFObject& object) const = 0;

protected:
    ~CPDFDocHost() = default;
};

// A hold of a document for the life of the guard (none for a null document): a page copy,
// a typed load and a walk of a document's objects each run inside one.
class TableHold
{
public:
    explicit TableHold(CPDFDoc* doc);
    ~TableHold();
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

private:
    CPDFDocHost* host_;
};

// The host view of doc (null for null); defined with CPDFDoc, which derives
// from CPDFDocHost.
CPDFDocHost* HostOf(CPDFDoc* doc);
const CPDFDocHost* HostOf(const CPDFDoc* doc);

// Inside a catch handler: doc records what was caught, a library error as it
// is, anything else as className, method, code 5 and no message. Null doc: nothing.
void RecordCaughtIn(CPDFDoc* doc, const char* className, const char* method);

// The failure shape of the objects that record into their document: runs
// body and returns its result; when it throws anything but an allocation
// failure, doc records it (RecordCaughtIn) and the value-initialised result
// is returned.
template <class Body>
auto RecordingFailure(CPDFDoc* doc, const char* className, const char* method, Body body) -> decltype(body())
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        RecordCaughtIn(doc, className, method);
        return decltype(body())();
    }
}
