// CFDFField and the other FDF classes below the FDF dictionary: icon fits,
// FDF pages, their templates and named page references.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFAction;
class CPDFAddActDict;
class CPDFAppearDict;
class CPDFArray;
class CPDFFileSpec;
class CFDFIconFit;
class CFDFNamedPageRef;

// A field of an FDF file: T a string. Load types its Kids (at most
// Limits::kTreeDepth deep), V and Opt strings as texts, the flag numbers as
// integers, AP and APRef as appearance dictionaries (the named page
// references of APRef included), IF, and the actions A and AA (typed in the
// interactive layer).
class CFDFField : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 48;

    CFDFField();
    ~CFDFField() override;

    static bool IsField(CPDFDoc* doc, const CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFArray* Get_Opt() const;
    VESK_KEY_ACCESSORS(CPDFObject, V);
    VESK_KEY_ACCESSORS(CPDFObject, Ff);
    VESK_KEY_ACCESSORS(CPDFObject, SetFf);
    VESK_KEY_ACCESSORS(CPDFObject, ClrFf);
    VESK_KEY_ACCESSORS(CPDFObject, F);
    VESK_KEY_ACCESSORS(CPDFObject, SetF);
    bool Set_ClrF(std::unique_ptr<CPDFObject> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFAppearDict* Get_AP(CPDFObjRef* reference = nullptr) const;
    bool Set_AP(std::unique_ptr<CPDFAppearDict> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Defined in interactive/CFDFFieldActions.cpp.
    VESK_KEY_ACCESSORS(CPDFAction, A);
    VESK_KEY_ACCESSORS(CPDFAddActDict, AA);
    CPDFAppearDict* Get_APRef(CPDFObjRef* reference = nullptr) const;
    bool Set_APRef(std::unique_ptr<CPDFAppearDict> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);
    VESK_KEY_ACCESSORS(CFDFIconFit, IF);

    // Types the fields of a Fields or Kids array, children before their
    // parents; a field tree deeper than Limits::kTreeDepth fails.
    static void LoadFields(CPDFDoc* doc, CPDFArray& fields, int depth);

private:
    bool LoadAt(CPDFDoc* doc, CPDFDict& parsed, int depth);
    void TypeOpt(CPDFDoc* doc);
    // Defined in interactive/CFDFInteractiveKeys.cpp, the layer of appearance
    // dictionaries: AP and APRef typed, APRef's states as named page references.
    void TypeAppearances(CPDFDoc* doc);
    // Defined in interactive/CFDFFieldActions.cpp: A an action, AA additional actions.
    void TypeActions(CPDFDoc* doc);
};

class CFDFIconFit : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 49;

    CFDFIconFit();
    ~CFDFIconFit() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// A page of an FDF file: Templates (required) typed as templates.
class CFDFPagesObj : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 50;

    CFDFPagesObj();
    ~CFDFPagesObj() override;

    // Templates an array and Info absent or a dictionary.
    static bool IsPagesObj(CPDFDoc* doc, const CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFArray* Get_Templates() const;
};

// A template of an FDF page: TRef (required) and its Fields.
class CFDFTemplate : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 51;

    CFDFTemplate();
    ~CFDFTemplate() override;

    // TRef a dictionary.
    static bool IsTemplate(CPDFDoc* doc, const CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CFDFNamedPageRef* Get_TRef(CPDFObjRef* reference = nullptr) const;
    bool Set_TRef(std::unique_ptr<CFDFNamedPageRef> pageRef, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFArray* Get_Fields() const;
};

// A page named in another file: Name a string, F its file.
class CFDFNamedPageRef : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 52;

    CFDFNamedPageRef();
    ~CFDFNamedPageRef() override;

    static bool IsNamedPageRef(CPDFDoc* doc, const CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_F(CPDFObjRef* reference = nullptr) const;
    bool Set_F(std::unique_ptr<CPDFFileSpec> file, bool indirect = false, CPDFObjRef* reference = nullptr);
};

// A byte string as read becomes a CPDFText with the same bytes.
std::unique_ptr<CPDFObject> TextFromBytes(CPDFDoc* doc, CPDFObject& parsed);
