// CPDFExtGState: a graphics-state parameter dictionary, read from templates
// or made for placed pages and barcodes.
#pragma once

#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFDict.h"

class CPDFExtGState : public CPDFResource, public CPDFDict
{
public:
    CPDFExtGState() : CPDFResource(kExtGState, "ExtGState") {}
    ~CPDFExtGState() override;

    // Type absent or the name ExtGState.
    static bool IsExtGState(CPDFDoc* doc, const CPDFDict& dict);
    // Owner doc, Type ExtGState and nothing else; false when Type cannot be stored.
    bool Create(CPDFDoc* doc);
    // Adopts a parsed dictionary (left empty) and types OPM, BG, BG2, UCR,
    // UCR2, TR, TR2, HT, HTP, LC and LJ; false (the dictionary gets its
    // entries back) when a typed value cannot be stored or an element of a
    // TR, TR2 or HTP array cannot be loaded.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "GS"; }

    bool Set_Type();
    bool Set_SA(bool value);
    bool Set_CA(float value);
    bool Set_ca(float value);

    // The stored values as they are (a caller tests their class).
    CPDFObject* Get_OPM(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_BG(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_BG2(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_UCR(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_UCR2(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_TR(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_TR2(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_HT(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_HTP() const;
    CPDFObject* Get_LC(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_LJ(CPDFObjRef* reference = nullptr) const;
    bool Set_OPM(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_BG(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_BG2(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_UCR(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_UCR2(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_TR(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_TR2(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_HT(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_LC(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_LJ(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    CPDFObject* GetKey(const char* key, CPDFObjRef* reference) const;
    bool SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);
};
