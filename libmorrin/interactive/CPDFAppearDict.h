// CPDFAppearDict: the appearance dictionary AP of an annotation.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

// N (required), R and D each hold an appearance stream or a dictionary of
// appearance states whose values are streams; Load types the streams that
// pass the form XObject test.
class CPDFAppearDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 12;

    CPDFAppearDict();
    ~CPDFAppearDict() override;

    // N present and a dictionary or a stream.
    static bool IsAppearDict(CPDFDoc* doc, const CPDFDict& dict);
    // The make step of an appearance entry: a dictionary that passes
    // IsAppearDict becomes a loaded CPDFAppearDict (a failed load raises the
    // typing signal); anything else stays as read. FromDict is strict.
    static std::unique_ptr<CPDFObject> FromParsed(CPDFDoc* doc, CPDFObject& parsed, bool lenientForms);
    static std::unique_ptr<CPDFObject> FromDict(CPDFDoc* doc, CPDFObject& parsed);
    // lenientForms asks of a form stream only a BBox array (and a Matrix
    // array when it has one). False without N or when a stream cannot be
    // typed; parsed then gets its entries back.
    bool Load(CPDFDoc* doc, CPDFDict& parsed, bool lenientForms);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The stored value: a stream, or the dictionary of states.
    CPDFObject* Get_N(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_R(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_D(CPDFObjRef* reference = nullptr) const;
    bool Set_N(std::unique_ptr<CPDFObject> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_R(std::unique_ptr<CPDFObject> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_D(std::unique_ptr<CPDFObject> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    void TypeAppearance(CPDFDoc* doc, const char* key, bool lenientForms);
};
