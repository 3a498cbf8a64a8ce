// CFDFCatalog, CFDFDict and CFDFJavaScriptDict: the root of an FDF document,
// its FDF dictionary and the dictionary of its scripts.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;
class CPDFSignature;
class CFDFDict;
class CFDFJavaScriptDict;

// Load requires FDF and types it as a CFDFDict, and Sig as a signature dictionary.
class CFDFCatalog : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 45;

    CFDFCatalog();
    ~CFDFCatalog() override;

    // An FDF entry that is a dictionary (resolved through doc).
    static bool IsFDFCatalog(CPDFDoc* doc, const CPDFDict& dict);

    // A new FDF document's root: FDF a new empty CFDFDict, stored directly.
    bool Create(CPDFDoc* doc);
    // Takes over a root as read (parsed is left empty); false without FDF or
    // on another failure (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // Getters resolve references and write the reference of an indirect
    // value to reference; null when the value is missing or of another kind.
    CFDFDict* Get_FDF(CPDFObjRef* reference = nullptr) const;
    bool Set_FDF(std::unique_ptr<CFDFDict> fdf, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFSignature* Get_Sig(CPDFObjRef* reference = nullptr) const;
    bool Set_Sig(std::unique_ptr<CPDFSignature> sig, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// The FDF dictionary: its field trees, file, pages, annotations, embedded
// FDF files and scripts are typed; with Encoding Shift-JIS the values and
// options of the top-level fields become UTF-16 texts, and a value whose
// bytes are no Shift-JIS text fails the load naming its field.
class CFDFDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 46;

    CFDFDict();
    ~CFDFDict() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFArray* Get_Fields() const;
    CPDFArray* Get_Pages() const;
    CPDFArray* Get_Annots() const;
    CPDFArray* Get_EmbeddedFDFs() const;
    CPDFObject* Get_Encoding() const;
    CPDFObject* Get_F(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_UF(CPDFObjRef* reference = nullptr) const;
    CFDFJavaScriptDict* Get_JavaScript(CPDFObjRef* reference = nullptr) const;
    bool Set_F(std::unique_ptr<CPDFObject> file, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_UF(std::unique_ptr<CPDFObject> text, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_UFFileSpec(std::unique_ptr<CPDFObject> file, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_JavaScript(std::unique_ptr<CFDFJavaScriptDict> scripts, bool indirect = false,
                        CPDFObjRef* reference = nullptr);

private:
    void ConvertShiftJIS(CPDFDoc* doc);
    // Defined in interactive/CFDFInteractiveKeys.cpp: the annotation factory.
    static std::unique_ptr<CPDFObject> TypeAnnotation(CPDFDoc* doc, CPDFObject& parsed);
};

class CFDFJavaScriptDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 47;

    CFDFJavaScriptDict();
    ~CFDFJavaScriptDict() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};
