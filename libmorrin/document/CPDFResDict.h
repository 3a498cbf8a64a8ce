// CPDFResDict: the typed Resources dictionary of pages, forms, patterns and fonts.
#pragma once

#include <memory>

#include "base/Limits.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFProcSet;
class CPDFResource;

// Each category (ColorSpace, XObject, ExtGState, Font, Pattern, Properties,
// Shading) maps names to resources; ProcSet is an array of names. Values
// that no resource class recognises stay as read and are written back
// unchanged. No operation lets an exception out but allocation failures.
class CPDFResDict : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 11;
    // Fresh names carry a counter from 1 up to this.
    static constexpr int kMaxNameCounter = Limits::kResourceNameCounter;

    CPDFResDict();
    ~CPDFResDict() override;

    // Adopts the entries of a parsed dictionary (left empty) and types the
    // resources of every category; an indirect resource keeps its number.
    // False when a typed resource cannot be stored.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // A CPDFResDict in target with a copy of every entry; null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The typed resource under name in category; reference receives its
    // reference when the entry is indirect. Null for ProcSet, unknown
    // categories, absent names and values that are no typed resource.
    CPDFResource* FindResource(const CPDFName& category, const CPDFName& name,
                               CPDFObjRef* reference = nullptr) const;
    // The first procedure set of ProcSet with the same name text; null without one.
    CPDFProcSet* FindProcSet(const CPDFName& procSet) const;

    // Registers resource as a new indirect object and stores a reference to
    // it under name in its category (replacing an older entry); reference
    // receives the new number. False (resource freed) for a procedure set or
    // an unknown kind, or when storing fails.
    bool AddResource(const CPDFName& name, std::unique_ptr<CPDFResource> resource, CPDFObjRef* reference = nullptr);
    // Stores a reference to an object already registered under name in category.
    bool AddResourceRef(const CPDFName& category, const CPDFName& name, const CPDFObjRef& reference);
    // Appends the name to ProcSet without looking for an equal one.
    bool AddProcSet(std::unique_ptr<CPDFProcSet> procSet);

    // The resource's prefix with the lowest counter (1 to 4095) that its
    // category does not hold yet. False when all are taken; name then holds
    // the prefix and 4095.
    bool GetUniqueName(CPDFName& name, const CPDFResource& resource) const;
    bool GetUniqueNameWithPrefix(const CPDFName& category, CPDFName& name, const char* prefix) const;

    // The category values as stored, references resolved; null when absent.
    CPDFObject* Get_ColorSpace() const;
    CPDFObject* Get_XObject() const;
    CPDFObject* Get_ExtGState() const;
    CPDFObject* Get_Font() const;
    CPDFObject* Get_Pattern() const;
    CPDFObject* Get_ProcSet() const;
    CPDFObject* Get_Properties() const;
    CPDFObject* Get_Shading() const;

private:
    void GiveBack(CPDFDict& parsed);
    // The category value under key when it is of the given type (a direct
    // new one when absent, an indirect one marked changed); null when it is
    // of another type. Throws when storing or marking fails.
    CPDFObject* GetContainer(const CPDFName& key, uint32_t type);
    template <class MakeName>
    bool FindFreeName(const CPDFName& category, CPDFName& name, MakeName makeName) const;
};
