// CPDFXRefStream: a cross-reference section stored as a stream of fixed-width
// binary entries, read into a CPDFXRef.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "file/CPDFFileStruct.h"
#include "object/CPDFStream.h"

class CPDFArray;
class CPDFEncrypt;

// Exists only while one section is read: it takes over the stream loaded at
// the section offset (Realize), its data is decoded, its entries go into the
// revision's section (Parse) and its other entries into the trailer
// dictionary (GetTrailerDict). Read only: the library never writes one.
class CPDFXRefStream : public CPDFFileStruct, public CPDFStream
{
public:
    CPDFXRefStream();
    ~CPDFXRefStream() override;

    // Type is the name XRef, Size a number and W an array.
    static bool IsXRefStream(const CPDFStream& stream);

    // Steps of reading a section (or the XRefStm stream of a hybrid file)
    // from the object loaded at its offset: realize, decode, parse into
    // target and, when trailerDict is given, move the remaining entries into
    // it. Throws CPDFException (class "CPDFDoc", method "Open"); the
    // innermost failure stays in doc's error record, placed at the stream's
    // reference and offset in the file when they are given.
    static void ReadSection(CPDFDoc* doc, std::unique_ptr<CPDFObject> loaded, CPDFXRef& target,
                            CPDFDict* trailerDict, const CPDFObjRef& reference = CPDFObjRef(),
                            int64_t offset = -1);

    // Binds this object to doc and takes over loaded's entries and data
    // (loaded is left empty); types Size, Prev, Encrypt and the elements of
    // Index and W. False when Size or W is missing or a replacement fails.
    bool Realize(CPDFDoc* doc, CPDFStream& loaded);
    // Decodes the entries of the (already decoded) data into target. False on
    // failure, recorded in the document's error record.
    bool Parse(CPDFXRef& target);
    // Moves every entry but Type, Index and W into target.
    bool GetTrailerDict(CPDFDict& target);

    // Getters resolve indirect values through the document; null when the
    // value is missing or of another class.
    CPDFNumber* Get_Size(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Prev(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_Index(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_Width(CPDFObjRef* reference = nullptr) const;
    CPDFEncrypt* Get_Encrypt(CPDFObjRef* reference = nullptr) const;
    bool Set_Size(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Prev(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);

    // A new CPDFXRefStream of target with copies of the entries and the data;
    // throws CPDFException when copying fails.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The most bytes the decoded data may hold: what the entries that Size
    // or Index and W declare take, and kDecodeSlack more for writers that
    // pad. Decoding stops there, so a small stream cannot inflate without
    // end. 0 (the library-wide limit alone) when the declaration itself is
    // unusable, which Parse then reports.
    int64_t GetDecodeBound() const;
    static constexpr int64_t kDecodeSlack = 65536;

private:
    // The subsections and field widths, checked against the data.
    struct Layout
    {
        std::vector<std::pair<int64_t, int64_t>> subsections;
        int widths[3] = {0, 0, 0};
        int entryWidth = 0;
    };

    Layout ReadLayout(int64_t dataLength) const;
    std::vector<std::pair<int64_t, int64_t>> ReadSubsections() const;
    void ReadWidths(Layout& layout) const;
    static void DecodeEntries(const Layout& layout, const uint8_t* data, CPDFXRef& target);
    // Gives the failure that started error this stream's place in its file.
    void PlaceFailure(ErrorRecord& error) const;

    CPDFObjRef reference_;
    int64_t offset_ = -1;
};
