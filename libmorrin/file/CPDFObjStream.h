// CPDFObjStream: a stream that packs indirect objects, with the table of
// their numbers and positions in its decoded data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "file/CPDFFileStruct.h"
#include "object/CPDFStream.h"

// Made by the document when it first loads an object stream: it takes over
// the loaded stream (Realize), its data is decoded and its offset table built
// once (Parse); from then on it lives in the body of its revision and serves
// every fetch of an object it holds. Read only: the library never writes one.
class CPDFObjStream : public CPDFFileStruct, public CPDFStream
{
public:
    // One object of the stream's header: its number and the position of its
    // first byte in the decoded data (First plus the offset the header gives).
    struct CPDFObjEntry {
        int32_t objNum = 0;
        int64_t offset = 0;
    };

    CPDFObjStream();
    ~CPDFObjStream() override;

    // Type is the name ObjStm, N and First are numbers.
    static bool IsObjStream(const CPDFStream& stream);

    // Binds this object to doc and takes over loaded's entries and data
    // (loaded is left empty); types N and First, and Extends when it names an
    // object stream, which the document's registry then holds parsed. False
    // when N or First is missing, a replacement fails, or Extends cannot be
    // loaded (an Extends chain that loops back ends this way).
    bool Realize(CPDFDoc* doc, CPDFStream& loaded);
    // Builds the offset table from the header of the (already decoded) data.
    // False on failure, recorded in the document's error record.
    bool Parse();

    // The object at index of the offset table, read without decryption (the
    // whole stream was decrypted when it was read); null for an index outside
    // the table or a failed read (recorded in the document's error record).
    // The caller owns the object.
    std::unique_ptr<CPDFObject> GetObj(int index);
    using CPDFStream::GetObj;
    // One direct object at offset of the decoded data; no frame, no check of
    // the number. Null on failure, recorded in the document's error record.
    std::unique_ptr<CPDFObject> LoadObj(const CPDFObjRef& reference, int64_t offset);

    int GetEntryCount() const { return static_cast<int>(offsets_.size()); }
    // The object number of this stream in its file, which a failure to read
    // its header or an object in it names.
    void SetNumber(int32_t objNum) { number_ = objNum; }
    // Null outside the table.
    const CPDFObjEntry* GetEntry(int index) const;

    // Getters resolve indirect values through the document; null when the
    // value is missing or of another class.
    CPDFNumber* Get_Number(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_First(CPDFObjRef* reference = nullptr) const;
    CPDFObjStream* Get_Extends(CPDFObjRef* reference = nullptr) const;
    bool Set_N(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_First(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Extends(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);

    // A new CPDFObjStream of target with copies of the entries and the data
    // (the offset table is built again by Parse); throws CPDFException when
    // copying fails.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

private:
    bool TypeExtends();
    void ReadOffsets(Load& header, int64_t first, int32_t count);
    // Gives error the place of a failure at offset of the decoded data: this
    // stream, and its object objNum when it is not -1.
    void PlaceFailure(ErrorRecord& error, int64_t objNum, int64_t offset) const;

    std::vector<CPDFObjEntry> offsets_;
    int64_t number_ = -1;
};
