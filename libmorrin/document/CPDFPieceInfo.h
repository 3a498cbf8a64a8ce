// CPDFPieceInfoDict and CPDFAppData: the private data that applications keep with a page or form.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

// Every entry whose dictionary passes CPDFAppData::IsAppData becomes a CPDFAppData.
class CPDFPieceInfoDict : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 21;

    CPDFPieceInfoDict();
    ~CPDFPieceInfoDict() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// One application's data: LastModified typed as a date, Private as read.
class CPDFAppData : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 22;

    CPDFAppData();
    ~CPDFAppData() override;

    // LastModified a string.
    static bool IsAppData(CPDFDoc* doc, const CPDFDict& dict);

    // False without LastModified.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_LastModified(CPDFObjRef* reference = nullptr) const;
    bool Set_LastModified(std::unique_ptr<CPDFObject> date, bool indirect = false, CPDFObjRef* reference = nullptr);
};
