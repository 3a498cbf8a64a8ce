// CPDFMetadataStream: the catalog's XML metadata stream.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

// Read and written like any stream: a document whose Encrypt says
// EncryptMetadata false keeps the data of its metadata streams clear (CPDFStream).
class CPDFMetadataStream : public CPDFDocStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 3;

    CPDFMetadataStream();
    ~CPDFMetadataStream() override;

    // Type /Metadata and Subtype /XML.
    static bool IsMetadataStream(CPDFDoc* doc, const CPDFStream& stream);

    // Takes over the parsed stream's entries and data.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};
