// CPDFEncoding: the typed Encoding dictionary of a simple font, with the map
// of its Differences, and the form's PDFDocEncoding differences.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;
class CPDFName;
class FontEncoding;

class CPDFEncoding : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 15;
    // Elements of the PDFDocEncoding Differences array.
    static constexpr int kPDFDocDifferencesCount = 140;

    CPDFEncoding();
    ~CPDFEncoding() override;

    // No Type, or Type Encoding (a Type held by reference counts as absent).
    static bool IsEncoding(const CPDFDict& dict);
    // Binds doc and writes Type Encoding.
    bool Create(CPDFDoc* doc);
    // Takes over a parsed dictionary and types the whole numbers of Differences.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // A copy of every entry; the differences map is built anew on demand.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // A new, unregistered Encoding with Type and the Differences of
    // PDFDocEncoding from StandardEncoding; null on failure.
    static std::unique_ptr<CPDFEncoding> CreatePDFDocEncoding(CPDFDoc* doc);

    // The pairs of Differences alone, built on first use; null when building fails.
    FontEncoding* GetFontEncoding();
    // (Re)builds the map from Differences; codes wrap from 255 to 0.
    bool UpdateDifferences();

    CPDFName* Get_BaseEncoding() const;
    CPDFArray* Get_Differences() const;
    bool Set_Differences(std::unique_ptr<CPDFArray> array);
    bool Set_Type();

private:
    std::unique_ptr<FontEncoding> differences_;
};
