// CPDFFileSpec and what hangs below it: embedded-file and related-file
// dictionaries, embedded file streams, their parameters and Mac file information.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

class CPDFArray;
class CPDFDate;
class CPDFEmbedFile;
class CPDFEmbedFileParams;
class CPDFEmbedFilesDict;
class CPDFMacFileInfo;
class CPDFRelateFilesDict;

// A file specification dictionary; one given as a string is never typed.
class CPDFFileSpec : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 5;

    CPDFFileSpec();
    ~CPDFFileSpec() override;

    // Type absent, or the name Filespec, FileSpec or F.
    static bool IsFileSpec(CPDFDoc* doc, const CPDFDict& dict);

    // Types EF, RF and EncryptionRevision.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFEmbedFilesDict* Get_EF(CPDFObjRef* reference = nullptr) const;
    bool Set_EF(std::unique_ptr<CPDFEmbedFilesDict> files, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFRelateFilesDict* Get_RF(CPDFObjRef* reference = nullptr) const;
    bool Set_RF(std::unique_ptr<CPDFRelateFilesDict> files, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_EncryptionRevision(CPDFObjRef* reference = nullptr) const;
    bool Set_EncryptionRevision(std::unique_ptr<CPDFObject> revision, bool indirect = false,
                                CPDFObjRef* reference = nullptr);

    // The make step of every loader that takes a file specification: a
    // dictionary passing IsFileSpec becomes a loaded CPDFFileSpec.
    static std::unique_ptr<CPDFObject> TypeFileSpec(CPDFDoc* doc, CPDFObject& parsed);
};

// EF: the embedded file under each file-name key.
class CPDFEmbedFilesDict : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 6;

    CPDFEmbedFilesDict();
    ~CPDFEmbedFilesDict() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFEmbedFile, F);
    VESK_KEY_ACCESSORS(CPDFEmbedFile, Mac);
    VESK_KEY_ACCESSORS(CPDFEmbedFile, DOS);
    VESK_KEY_ACCESSORS(CPDFEmbedFile, Unix);
};

// RF: per file-name key an array of (file name, embedded file) pairs.
class CPDFRelateFilesDict : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 7;

    CPDFRelateFilesDict();
    ~CPDFRelateFilesDict() override;

    // False for a pair without its file.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFArray* Get_F() const;
    CPDFArray* Get_Mac() const;
    CPDFArray* Get_DOS() const;
    CPDFArray* Get_Unix() const;
};

// An embedded file stream.
class CPDFEmbedFile : public CPDFDataStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 8;

    CPDFEmbedFile();
    ~CPDFEmbedFile() override;

    // Type absent or the name EmbeddedFile.
    static bool IsEmbedFile(CPDFDoc* doc, const CPDFStream& stream);

    // Takes over the parsed stream and types Params and DL.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFEmbedFileParams* Get_Params(CPDFObjRef* reference = nullptr) const;
    bool Set_Params(std::unique_ptr<CPDFEmbedFileParams> params, bool indirect = false,
                    CPDFObjRef* reference = nullptr);
    CPDFObject* Get_DL(CPDFObjRef* reference = nullptr) const;
    bool Set_DL(std::unique_ptr<CPDFObject> length, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// An embedded file's Params.
class CPDFEmbedFileParams : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 9;

    CPDFEmbedFileParams();
    ~CPDFEmbedFileParams() override;

    // Types Mac, ModDate, CreationDate and Size.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFMacFileInfo* Get_Mac(CPDFObjRef* reference = nullptr) const;
    bool Set_Mac(std::unique_ptr<CPDFMacFileInfo> info, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFDate* Get_ModDate(CPDFObjRef* reference = nullptr) const;
    bool Set_ModDate(std::unique_ptr<CPDFDate> date, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFDate* Get_CreationDate(CPDFObjRef* reference = nullptr) const;
    bool Set_CreationDate(std::unique_ptr<CPDFDate> date, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Size(CPDFObjRef* reference = nullptr) const;
    bool Set_Size(std::unique_ptr<CPDFObject> size, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// The Mac OS file information of an embedded file's parameters.
class CPDFMacFileInfo : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 10;

    CPDFMacFileInfo();
    ~CPDFMacFileInfo() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

