// CPDFBorderStyle: the border style BS of an annotation, whose loader also
// serves every typed structure without typed children.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;
class CPDFName;

class CPDFBorderStyle : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 10;

    CPDFBorderStyle();
    ~CPDFBorderStyle() override;

    // Type absent or the name Border.
    static bool IsBorderStyle(CPDFDoc* doc, const CPDFDict& dict);
    // Takes over parsed's entries; types nothing. The loader of every
    // dictionary structure whose entries all stay as read.
    template <class Self>
    static bool Load(Self& self, CPDFDoc* doc, CPDFDict& parsed)
    {
        return CPDFTyping::Load(self, doc, parsed);
    }
    bool Load(CPDFDoc* doc, CPDFDict& parsed) { return Load(*this, doc, parsed); }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFName* Get_S(CPDFObjRef* reference = nullptr) const;
    bool Set_S(std::unique_ptr<CPDFName> style);
    bool Set_W(std::unique_ptr<CPDFObject> width);
    CPDFArray* Get_D(CPDFObjRef* reference = nullptr) const;
    bool Set_D(std::unique_ptr<CPDFArray> dash);
};
