// CPDFExData: the base of the external data dictionaries of markup
// annotations, and its one kind, the 3D markup data CPDFMarkup3DExData.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDF3DView;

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

// Subtype Markup3D: 3DA a text (or a dictionary as read), 3DV a 3D view.
class CPDFMarkup3DExData : public CPDFExData
{
public:
    CPDFMarkup3DExData();
    ~CPDFMarkup3DExData() override;

    // IsExData, Subtype the name Markup3D, 3DA a string or a dictionary, 3DV a dictionary.
    static bool IsMarkup3DExData(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, 3DA);
    VESK_KEY_ACCESSORS(CPDF3DView, 3DV);
};
