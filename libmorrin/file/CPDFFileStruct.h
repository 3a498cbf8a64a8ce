// The parts of a PDF or FDF file as a document holds them: the header and, per
// revision, the body of indirect objects, the cross-reference section and the trailer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/Limits.h"
#include "base/PagedWords.h"
#include "base/SmallBlocks.h"
#include "file/ObjNumTable.h"
#include "file/XRefEntryTable.h"
#include "object/CPDFDict.h"
#include "object/CPDFObject.h"

class CPDFArray;
class CPDFDoc;
class CPDFEncrypt;
class Load;
class Store;

// Every offset a part stores or receives is counted from the document's
// header offset; the readers add it before seeking.
class CPDFFileStruct
{
public:
    enum StructKind : int32_t {
        kNone = -1,
        kHeader = 0,
        kBody = 1,
        kXRef = 2,
        kTrailer = 3,
        kObjStream = 4,
        kXRefStream = 5,
    };

    CPDFFileStruct(const CPDFFileStruct&) = delete;
    CPDFFileStruct& operator=(const CPDFFileStruct&) = delete;
    virtual ~CPDFFileStruct() = 0;

    // The owning document; not owned.
    CPDFDoc* GetDocument() const { return document_; }
    void SetDocument(CPDFDoc* doc) { document_ = doc; }
    int32_t GetStructKind() const { return structKind_; }

protected:
    explicit CPDFFileStruct(int32_t kind = kNone) : structKind_(kind) {}

    CPDFDoc* document_ = nullptr;

private:
    int32_t structKind_;
};

// The "%PDF-n.m" (or "%FDF-n.m") line and the binary comment line behind it.
class CPDFHeader : public CPDFFileStruct
{
public:
    CPDFHeader() : CPDFFileStruct(kHeader) {}

    // Reads the header line at or after the input's position; records the
    // position of its "%" as doc's header offset. Throws CPDFException.
    void Serialize_Load(CPDFDoc* doc, Load& in);
    // The version line and the comment line; throws code 1 on a write error.
    void Serialize_Store(Store& out) const;

    bool IsFDF() const { return fdf_; }
    void SetFDF(bool fdf) { fdf_ = fdf; }
    int32_t GetMajorVersion() const { return major_; }
    int32_t GetMinorVersion() const { return minor_; }
    void SetVersion(int32_t major, int32_t minor)
    {
        major_ = major;
        minor_ = minor;
    }

    // The line and the header are searched for within this many bytes.
    static constexpr int64_t kSearchLimit = Limits::kFileSearch;

private:
    bool fdf_ = false;
    int32_t major_ = 1;
    int32_t minor_ = 7;
};

// The indirect objects of one revision that are held in memory.
class CPDFBody : public CPDFFileStruct
{
public:
    // One slot: the reference the object is held under, and the object.
    struct Node
    {
        // A writer that frees its objects as it goes makes and frees a node per
        // object: nodes come from the small-block lists, as the objects do.
        static void* operator new(size_t size) { return SmallBlocks::Allocate(size); }
        static void operator delete(void* block, size_t size) noexcept { SmallBlocks::Free(block, size); }

        CPDFObjRef key;
        std::unique_ptr<CPDFObject> object;
    };

    CPDFBody() : CPDFFileStruct(kBody) {}

    // The object held under exactly this number and generation; null otherwise.
    // Inline: every look-up of a document's object starts here. No slot holds a key of
    // generation -1 (SetObj refuses one), so an unset reference finds nothing.
    CPDFObject* GetObj(const CPDFObjRef& reference) const
    {
        const Node* node = table_.Get(reference.objNum);
        return node && node->key.genNum == reference.genNum ? node->object.get() : nullptr;
    }
    // Appends object under (count + 1, 0), written to reference when given.
    // False when the table cannot grow (the object is freed).
    bool AddObj(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference = nullptr);
    // Puts object under reference (the slot's key takes its number and
    // generation; another object held there is freed). False for an unset
    // reference or a number beyond the count (the object is freed then).
    bool SetObj(const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object);
    // Gives up the object held under exactly this reference, emptying its slot.
    std::unique_ptr<CPDFObject> RemoveObj(const CPDFObjRef& reference);
    // Puts object in the place of the one held under exactly this reference and
    // gives that one up; null when nothing is held there (object is freed then).
    std::unique_ptr<CPDFObject> ReplaceObj(const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object);
    // Frees every object; the count stays.
    void DeleteAllObjs() { table_.DeleteAll(); }

    int32_t GetCount() const { return table_.GetCount(); }
    bool SetCount(int64_t count) { return table_.SetCount(count); }
    // Calls visit(objNum, node) for every slot that holds an object, ascending.
    template <class Visit>
    void ForEachObj(Visit visit) const
    {
        table_.ForEach(visit);
    }

private:
    ObjNumTable<Node> table_;
};

// One cross-reference section: where each object of a revision stands, and
// the chain of free object numbers.
class CPDFXRef : public CPDFFileStruct
{
public:
    class CPDFXRefEntry
    {
    public:
        enum Kind : int32_t {
            kClassic = -1,   // from an "xref" table, a rebuilt table or made by the library
            kFree = 0,       // from a cross-reference stream
            kInUse = 1,      // from a cross-reference stream
            kCompressed = 2, // stored in an object stream
        };

        CPDFXRefEntry() = default;
        CPDFXRefEntry(int32_t kind, int32_t objNum, int32_t genNum, int64_t position, bool inUse)
            : kind(kind), objNum(objNum), genNum(genNum), position(position), inUse(inUse) {}
        CPDFXRefEntry(const CPDFXRefEntry&) = default;
        CPDFXRefEntry& operator=(const CPDFXRefEntry&) = default;

        int32_t kind = kClassic;
        // The entry's own number; for kCompressed the number of the object stream.
        int32_t objNum = 0;
        // 0 for kCompressed.
        int32_t genNum = 0;
        // In use: the offset of the object's frame (relative to the header);
        // free: the next free number (0 ends the chain); kCompressed: the
        // index inside the object stream.
        int64_t position = 0;
        bool inUse = false;
    };

    // The highest object number a section may cover.
    static constexpr int32_t kMaxObjNum = XRefEntryTable<CPDFXRefEntry>::kMaxCount;

    CPDFXRef() : CPDFFileStruct(kXRef) {}

    // Binds the section to doc. With previous: its free-list head, count
    // size, and copies of its free entries only; false (table emptied) for a
    // size outside 0 to kMaxObjNum. Without previous the table stays empty.
    bool Create(CPDFDoc* doc, const CPDFXRef* previous, int64_t size);

    // Reads an "xref" table at the input's position, or rebuilds the table by
    // scanning the objects when doc has no cross-reference data. Leaves the
    // input at "trailer". Throws CPDFException.
    void Serialize_Load(CPDFDoc* doc, Load& in);
    // Writes the table; nothing when the document has no cross-reference data.
    void Serialize_Store(Store& out) const;
    // How the entries of a finished file stand in its table, by number:
    // where each object in use was written, or free with the next free
    // number. Free entries are chained in ascending order, whatever chain the
    // revisions brought. Paged like the table, so that memory stays bounded.
    class FinishedLines
    {
    public:
        // Numbers 1 to count; the pages that memory cannot hold go to a
        // temporary file in tempDir (empty or null: the default folder).
        FinishedLines(const char* tempDir, int32_t count);

        // The object objNum was written at offset (0 or more).
        void SetWritten(int32_t objNum, int64_t offset) { words_.Set(objNum, static_cast<uint64_t>(offset) + 1); }
        // objNum is free with generation genNum, after the free numbers
        // added before it (which must be lower).
        void AddFree(int32_t objNum, int32_t genNum);
        // The first free number, 0 when none.
        int32_t GetFirstFree() const { return firstFree_; }

    private:
        friend class CPDFXRef;
        PagedWords words_;
        int32_t firstFree_ = 0;
        int32_t lastFree_ = 0;
    };
    // Serialize_Store with the line of each entry taken from lines rather
    // than from the entry itself, so that a finished file's table is written
    // straight from where its objects went, the table keeping the input's
    // offsets meanwhile. Every entry must have its line. Object 0 names
    // GetFirstFree().
    void Serialize_Store(Store& out, const FinishedLines& lines) const;

    // The entry of objNum, whatever its generation; none when there is none.
    // Entries are held packed: a change goes back through SetEntry.
    std::optional<CPDFXRefEntry> GetEntry(int64_t objNum) const { return table_.Get(objNum); }
    // Appends an in-use kClassic entry (count + 1, generation 0, position 0).
    bool AddEntry(int32_t* objNum = nullptr) { return AddEntries(1, objNum); }
    // Appends count such entries in a row (count at least 1), the first number to first.
    bool AddEntries(int32_t count, int32_t* first = nullptr);
    // Copies entry into the slot of objNum; false outside 1 to count (the
    // table does not grow here: SetCount first).
    bool SetEntry(int64_t objNum, const CPDFXRefEntry& entry);
    // SetEntry of an in-use kClassic entry, as a writer notes each object it wrote.
    bool SetInUseEntry(int64_t objNum, int32_t genNum, int64_t position)
    {
        return table_.PutInUse(objNum, genNum, position);
    }
    // Frees an in-use entry: generation + 1, linked into the ascending free
    // chain. Nothing for an absent or free entry, or when the chain is broken.
    void DeleteEntry(int64_t objNum);
    // Takes a free entry out of the chain and marks it in use; true for an
    // entry already in use; false for no entry or a broken chain.
    bool UpdateEntry(int64_t objNum);

    // Chains every empty slot as a free entry of generation 1 (a rebuilt table's gaps).
    void FreeGaps();

    // The lowest free object number, 0 when none (the next-free field of object 0).
    int32_t GetFirstFree() const { return firstFree_; }
    void SetFirstFree(int32_t objNum) { firstFree_ = objNum; }

    // The highest object number the section covers.
    int32_t GetCount() const { return table_.GetCount(); }
    // True when no number of the section has an entry.
    bool HasNoEntry() const { return table_.GetPresentCount() == 0; }
    // Grows (or shrinks) the table; false above kMaxObjNum.
    bool SetCount(int64_t count) { return table_.SetCount(count); }
    // Calls visit(objNum, entry) for every entry, ascending.
    template <class Visit>
    void ForEachEntry(Visit visit) const
    {
        table_.ForEach(visit);
    }

private:
    void ReadTable(CPDFDoc* doc, Load& in);
    void RebuildTable(CPDFDoc* doc, Load& in);
    // Reads one entry line of a subsection.
    void ReadEntryLine(Load& in, int32_t objNum);
    // The table with the line of each entry as put(lines, objNum, entry) puts it.
    template <class PutLine>
    void WriteTable(Store& out, PutLine put) const;
    // The next-free field of link (0: the head) and its change.
    int64_t ChainNext(int32_t link) const;
    void SetChainNext(int32_t link, int64_t next);

    int32_t firstFree_ = 0;
    XRefEntryTable<CPDFXRefEntry> table_;
};

// The trailer dictionary of one revision and the offset of its section.
class CPDFTrailer : public CPDFFileStruct
{
public:
    CPDFTrailer() : CPDFFileStruct(kTrailer) {}

    // A new revision's dictionary: with previous, its entries and Prev set to
    // its section offset; without, Size 1 and a new catalog registered as the
    // indirect Root. False on failure (entries stored so far stay).
    bool Create(CPDFDoc* doc, const CPDFTrailer* previous);
    // The dictionary of a cross-reference stream's revision: references copied
    // as references, direct values duplicated into doc. Throws a CPDFException
    // of class "CPDFTrailer" when an entry cannot be stored.
    bool Create(CPDFDoc* doc, const CPDFDict& source);
    // Types Size, Prev, XRefStm and Encrypt of a trailer read from a file;
    // false without Size or when a replacement fails.
    bool Realize(CPDFDoc* doc);

    // Reads "trailer", the dictionary and (unless FDF) "startxref", the offset
    // and "%%EOF". Throws CPDFException.
    void Serialize_Load(CPDFDoc* doc, Load& in);
    // Reads "trailer" and the dictionary alone. Throws CPDFException.
    void LoadDict(CPDFDoc* doc, Load& in);
    // "trailer", the dictionary, "startxref" with the section offset, "%%EOF".
    void Serialize_Store(Store& out);

    CPDFDict& GetDict() { return dict_; }
    const CPDFDict& GetDict() const { return dict_; }
    // The offset of this revision's section ("startxref"), -1 until known.
    int64_t GetStartXRef() const { return startXRef_; }
    void SetStartXRef(int64_t offset) { startXRef_ = offset; }

    // Getters resolve references through the document and write the
    // reference to reference when the value is indirect; null when the value
    // is missing or of another class.
    CPDFNumber* Get_Size(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Prev(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_XRefStm(CPDFObjRef* reference = nullptr) const;
    CPDFDict* Get_Root(CPDFObjRef* reference = nullptr) const;
    CPDFDict* Get_Info(CPDFObjRef* reference = nullptr) const;
    // Null also while Encrypt is not typed (before Realize).
    CPDFEncrypt* Get_Encrypt(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_ID(CPDFObjRef* reference = nullptr) const;

    // Setters store through CPDFDict::SetObj: with indirect, the value is
    // registered with the document (under *reference when that is valid).
    bool Set_Size(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Prev(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Root(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Info(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Encrypt(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_XRefStm(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_ID(std::unique_ptr<CPDFArray> value);

private:
    CPDFObject* GetValue(const char* key, CPDFObjRef* reference) const;
    bool SetValue(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);
    // A new document's root, made by the layer that types it (defined in
    // document/CPDFTrailerRoot.cpp): the catalog with its page tree
    // (registered), or with fdf an FDF root; null on failure.
    static std::unique_ptr<CPDFDict> CreateRoot(CPDFDoc* doc, bool fdf);

    CPDFDict dict_;
    int64_t startXRef_ = -1;
};
