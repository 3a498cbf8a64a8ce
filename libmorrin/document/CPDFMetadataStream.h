// CPDFMetadataStream: the catalog's XML metadata stream.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

// Written like any stream, except that a document whose Encrypt says
// EncryptMetadata false gets its data unencrypted.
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
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
};
