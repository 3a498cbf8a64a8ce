// CPDFFileHost: the operations of a document that the file-structure classes call.
#pragma once

#include <cstdint>
#include <memory>

class CPDFDoc;
class CPDFObject;
class CPDFObjRef;
class CPDFTrailer;

// The parts of a file (header, sections, trailers, object streams) take the
// document as a CPDFDoc* and call FileHostOf(doc); CPDFDoc implements these
// (see CPDFDoc for their rules).
class CPDFFileHost
{
public:
    // The file is an FDF file ("%FDF-" header).
    virtual bool IsFDF() const = 0;
    // The file locates its cross-reference data through "startxref" (false
    // for an FDF file without one).
    virtual bool HasXRef() const = 0;
    // The position of the header's "%" in the input; every offset of the
    // file's cross-reference data counts from it.
    virtual int64_t GetHeaderOffset() const = 0;
    virtual void SetHeaderOffset(int64_t offset) = 0;
    // The indirect object framed at offset of the input, checked to be
    // reference; null on failure (recorded, method "LoadObj").
    virtual std::unique_ptr<CPDFObject> LoadObj(const CPDFObjRef& reference, int64_t offset) = 0;
    // The current revision's trailer; null when the document holds none.
    virtual CPDFTrailer* GetTrailer() const = 0;

protected:
    ~CPDFFileHost() = default;
};

// The file view of doc (null for null); defined with CPDFDoc.
CPDFFileHost* FileHostOf(CPDFDoc* doc);
const CPDFFileHost* FileHostOf(const CPDFDoc* doc);

