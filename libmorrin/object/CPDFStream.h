// CPDFStream: a dictionary with a sequence of data bytes, its framing in a
// file, deferred data, and the filter chain recorded in Filter/DecodeParms.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFFilter.h"

class CPDFName;
class TempHugeString;

// The data is either in memory (a TempHugeString, which moves into a mapped
// temporary file above the memory limit) or deferred: a stream read from an
// unencrypted file remembers where its bytes lie in the document's source
// file and loads them on first use. Every setter of the data keeps Length in
// step; only the filter-chain operations change Filter and DecodeParms.
//
// The filter-chain operations never throw (but for allocation failures):
// they copy a failure into the caller's optional error record and return
// false. A stream filtered as in-line image data (isInline) uses the keys
// F/DP and the abbreviated filter names.
class CPDFStream : public CPDFDict
{
public:
    CPDFStream();
    ~CPDFStream() override;

    // Process-wide size above which a stream constructed afterwards keeps its
    // data in a mapped temporary file; a negative limit keeps 40960 bytes,
    // 0 keeps all data on the heap.
    static void SetMemoryLimit(long limit);
    static long GetMemoryLimit();

    CPDFDoc* GetDoc() const { return doc_; }
    // Binds the stream to doc and stores Length 0 when Length is missing.
    bool SetDoc(CPDFDoc* doc);
    using CPDFDict::Swap;
    // Exchanges entries, data and deferred positions with other; doc becomes
    // this stream's document (other keeps its own).
    void Swap(CPDFStream& other, CPDFDoc* doc);
    // Removes every entry and all data.
    void Clear();

    // ---- reading and writing

    // The stream that follows dict in the input ("stream" ... "endstream");
    // takes over dict's entries. Throws CPDFException on malformed input.
    static std::unique_ptr<CPDFStream> SerializeObject(CPDFDoc* doc, CPDFDict& dict, Load& in,
                                                       const CPDFObjKey& key = CPDFObjKey());
    void Parse(CPDFDoc* doc, CPDFDict& dict, Load& in, const CPDFObjKey& key = CPDFObjKey());

    // The dictionary, CR LF "stream" CR LF, the data (encrypted with key
    // unless the first filter is Crypt) and CR LF when there is any,
    // "endstream". Deferred data is copied from the source file.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;

    // Moves deferred data into memory; false (the data empty, the deferred
    // position kept) when the source file cannot be read.
    bool LoadData() const;
    bool IsDeferred() const { return fileLength_ > 0; }
    // Position and size of deferred data in the source file; -1 and 0 when in memory.
    int64_t GetFileOffset() const { return fileOffset_; }
    int64_t GetFileLength() const { return fileLength_; }

    // ---- copying

    // A copy of the entries (into target) and of the data; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // Copies source's data into this stream and binds it to target. Within
    // one document deferred data stays deferred.
    bool DuplicateData(const CPDFStream& source, CPDFDoc* target, CPDFDoc* sourceDoc);
    // A scratch stream in this stream's document with its entries (references kept as
    // references) and its data, so that decoding it leaves this stream alone; null on failure.
    std::unique_ptr<CPDFStream> ScratchCopy() const;

    // ---- data (each loads deferred data first)

    // The bytes, followed by a zero byte; null when deferred data cannot be loaded.
    const char* GetData() const;
    // 0 when deferred data cannot be loaded.
    long GetDataLength() const;
    // Replace or extend the data; Length follows. Counts of 0 or less add
    // nothing. False when the data cannot grow or Length cannot be stored.
    bool SetData(const void* bytes, long n);
    bool AppendData(const void* bytes, long n);
    bool FillData(char byte, long n);
    bool AppendRepeated(char byte, long n);
    // Sets Length to n, telling the document when Length is indirect;
    // adds a direct Length when it is missing.
    bool UpdateLength(long n);

    // ---- entries

    // The value resolved through the stream's document; reference receives
    // the reference when the entry is indirect.
    CPDFObject* Get_Length(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_F(CPDFObjRef* reference = nullptr) const;
    bool Set_Length(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_F(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Filter(std::unique_ptr<CPDFObject> value);
    // The integer value of Length; -1 when it is missing or no number.
    long GetLength() const;
    // Filter when it is a name, its element 0 (resolved) when it is an array, else null.
    static CPDFObject* GetFirstFilter(CPDFDoc* doc, const CPDFDict& dict);

    // ---- the filter chain

    // Encode the data and record the filter in front of Filter.
    virtual bool EncodeASCIIHex(bool isInline = false, CPDFException* error = nullptr,
                                FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                const FilterRange* range = nullptr);
    virtual bool EncodeASCII85(bool isInline = false, CPDFException* error = nullptr,
                               FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                               const FilterRange* range = nullptr);
    virtual bool EncodeFlate(bool isInline = false, CPDFException* error = nullptr,
                             FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                             const FilterRange* range = nullptr);
    virtual bool EncodeRunLength(bool isInline = false, CPDFException* error = nullptr,
                                 FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                 const FilterRange* range = nullptr);
    // k: -1 Group 4, 0 Group 3 one-dimensional, 1 two-dimensional. The image
    // entries (Width, Height, BitsPerComponent 1, a DeviceGray ColorSpace or
    // ImageMask true) describe the data; Decode is inverted and DecodeParms
    // records K and Columns.
    virtual bool EncodeCCITTFax(int k, bool isInline = false, CPDFException* error = nullptr,
                                FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                const FilterRange* range = nullptr);
    // quality: libjpeg's linear quality scale in percent. The image entries
    // (Width, Height, BitsPerComponent 8, ColorSpace) describe the data.
    virtual bool EncodeDCT(int quality, bool isInline = false, CPDFException* error = nullptr,
                           FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                           const FilterRange* range = nullptr);
    // Only records Crypt: the stream is then neither encrypted by the writer
    // nor decrypted by the reader.
    virtual bool EncodeCrypt(CPDFException* error = nullptr, FilterProgressProc progress = nullptr,
                             FilterCancelProc cancel = nullptr, const FilterRange* range = nullptr);

    // Decode the data with one filter; params are its decode parameters or null.
    virtual bool DecodeASCIIHex(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                                FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                const FilterRange* range = nullptr);
    virtual bool DecodeASCII85(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                               FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                               const FilterRange* range = nullptr);
    // Always fails: LZW data is not supported.
    virtual bool DecodeLZW(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                           FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                           const FilterRange* range = nullptr);
    virtual bool DecodeFlate(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                             FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                             const FilterRange* range = nullptr);
    virtual bool DecodeRunLength(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                                 FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                 const FilterRange* range = nullptr);
    // Without params it returns false and leaves the error record alone.
    virtual bool DecodeCCITTFax(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                                FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                                const FilterRange* range = nullptr);
    virtual bool DecodeDCT(const CPDFObject* params, bool isInline = false, CPDFException* error = nullptr,
                           FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                           const FilterRange* range = nullptr);

    // Records a filter that was just applied: name goes in front of Filter
    // and params (or null) in front of DecodeParms, which stays in step.
    bool EncodeFilter(const char* name, std::unique_ptr<CPDFObject> params, bool isInline,
                      CPDFException* error = nullptr);
    // Runs the decoder that name selects: full names for streams, the
    // abbreviations for in-line data; Crypt does nothing.
    bool DecodeFilter(const CPDFName& name, const CPDFObject* params, bool isInline, CPDFException* error = nullptr,
                      FilterProgressProc progress = nullptr, FilterCancelProc cancel = nullptr,
                      const FilterRange* range = nullptr);
    // Decodes the filter applied last (the first of Filter) and removes it
    // and its parameters; the stream stays unchanged when decoding fails.
    // maxOutput above 0 bounds the decoded data tighter than the library-wide
    // limit (SetMaxFilterOutput); beyond it the decode fails with code 4.
    bool DecodeLastFilter(bool isInline = false, CPDFException* error = nullptr, FilterProgressProc progress = nullptr,
                          FilterCancelProc cancel = nullptr, const FilterRange* range = nullptr,
                          int64_t maxOutput = 0);
    // Decodes every filter; the first failure stops the chain. A caller that
    // knows how many bytes the data must hold (the entries an object or
    // cross-reference stream declares) passes that as maxOutput: the last
    // filter then fails with code 4 "limitcheck: ..." rather than write more.
    // Every filter is held to the library-wide limit.
    bool DecodeFilters(CPDFException* error = nullptr, int64_t maxOutput = 0);

private:
    using ByteFilterProc = bool (*)(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame);

    // ---- reading
    // The data end before the first "endstream" that ends the object (and the
    // end of line before it), for a stream whose Length is missing or does not
    // end there; after receives the position behind "endstream". Throws when
    // the input holds no such "endstream".
    static int64_t EndBeforeEndStream(Load& in, int64_t start, int64_t* after);
    // True when count bytes from start are followed by white space only and
    // "endstream": end and after receive the data's end and the position behind.
    static bool EndsByLength(Load& in, int64_t start, int64_t count, int64_t* end, int64_t* after);
    // True when the data may stay in in's file: the document reads it again from its source path.
    bool CanDefer(Load& in) const;
    // True when the data is read and written through the cipher of key: a key is given, the
    // first filter is not Crypt (which decrypts itself), and the stream is not a metadata
    // stream (Type Metadata) of a document whose Encrypt keeps metadata clear.
    bool IsCiphered(const CPDFObjKey& key) const;
    void ReadData(Load& in, int64_t start, int64_t end, const CPDFObjKey& key);
    // Replaces a raw Length number by an integer object, keeping it indirect when it was.
    void TypeLength();
    // An external file F given as a dictionary becomes a file specification;
    // defined in document/CPDFFileSpec.cpp, the layer that knows the class.
    void TypeFileSpec();

    // ---- writing
    void WriteEncrypted(Store& out, const CPDFObjKey& key) const;
    void WriteDeferred(Store& out) const;

    // ---- data
    // A new empty data buffer with the process-wide memory limit.
    static std::unique_ptr<TempHugeString> NewDataBuffer();
    // Makes room for n more bytes (and a zero byte) behind the data.
    bool GrowData(long n);
    void ForgetDeferred() const;
    // Replaces the data by buffer; Length follows.
    bool TakeData(std::unique_ptr<TempHugeString> buffer);

    // ---- filters
    // Loads the data, runs filter(data, length, out) and takes out as the
    // new data; the stream stays unchanged when the filter fails. Throws
    // what the frame cannot carry (a failed load).
    template <class Filter>
    bool RunFilter(const char* className, const char* methodName, Filter filter);
    bool RunByteFilter(ByteFilterProc proc, const char* className, const char* methodName, const FilterFrame& frame);
    // Encodes the data with proc and records filterName in front of Filter.
    bool EncodeBytes(ByteFilterProc proc, const char* className, const char* filterName, bool isInline,
                     CPDFException* error, FilterProgressProc progress, FilterCancelProc cancel,
                     const FilterRange* range);
    // The image entry under its full or its in-line key, resolved.
    CPDFObject* GetImageEntry(const char* fullKey, bool isInline) const;
    // Width, Height and BitsPerComponent; false when one is missing.
    bool GetImageSize(bool isInline, int* width, int* height, int* bitsPerComponent) const;
    bool EncodeFax(int k, bool isInline, CPDFDict& params, const FilterFrame& frame);
    bool DecodeFax(const CPDFDict& params, bool isInline, const FilterFrame& frame);
    bool EncodeJpeg(int quality, bool isInline, const FilterFrame& frame);
    bool DecodeJpeg(bool isInline, const FilterFrame& frame);
    // A fax image is DeviceGray or an image mask.
    void CheckFaxColorSpace(bool isInline, const char* methodName) const;
    // Inverts Decode, so that the image looks the same to the fax coder's sample sense.
    void InvertDecode(bool isInline, const char* methodName);

    CPDFDoc* doc_ = nullptr;
    std::unique_ptr<TempHugeString> data_;
    // The bound of the decode under way, set by DecodeLastFilter for its call; 0 for none.
    int64_t decodeBound_ = 0;
    mutable int64_t fileOffset_ = -1;
    mutable int64_t fileLength_ = 0;
};
