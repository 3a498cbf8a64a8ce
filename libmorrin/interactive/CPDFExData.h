// CPDFExData: the base of the external data dictionaries of markup annotations.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFExData : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 34;

    ~CPDFExData() override;

    uint32_t GetKind() const { return kind_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    // The typed external data for a dictionary parsed from doc; null when
    // no class recognises it or it cannot be loaded.
    static std::unique_ptr<CPDFObject> CreateExData(CPDFDoc* doc, CPDFDict& parsed);
    // Type absent or the name ExData.
    static bool IsExData(CPDFDoc* doc, const CPDFDict& dict);

protected:
    CPDFExData(uint32_t kind, const char* subtypeName);

private:
    uint32_t kind_;
    const char* subtypeName_;
};
