// CPDFResource, the base of everything a Resources dictionary names, with the
// procedure set, the property list and the answer of a lookup by name.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"

// A resource is a data-level structure and, as its second base, the PDF
// object it is stored as. Its kind bit, category and name prefix are fixed
// by its class.
class CPDFResource : public CPDFDataStruct
{
public:
    // One bit per category of a Resources dictionary.
    enum Kind : uint32_t {
        kColorSpace = 1,
        kXObject = 2,
        kExtGState = 4,
        kFont = 8,
        kPattern = 16,
        kProcSet = 32,
        kProperties = 64,
        kShading = 128,
    };
    static constexpr int kStructId = 12;

    ~CPDFResource() override;

    uint32_t GetResourceKind() const { return kind_; }

    // The object part: what a Resources dictionary, an array or a document holds.
    // It is the resource itself seen through its second base (see HandOver).
    virtual CPDFObject* GetObject() = 0;
    virtual const CPDFObject* GetObject() const = 0;
    // The copy in target, returned as its object part; null when it cannot be made.
    virtual std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const = 0;
    // The prefix of fresh names for this class; may be empty, never null.
    virtual const char* GetPrefix() const = 0;
    // The key of the Resources dictionary under which this class stands.
    virtual const char* GetCategory() const { return category_; }

    // Replaces the text of name with the prefix followed by counter in decimal.
    void MakeName(CPDFName& name, int counter) const;

protected:
    CPDFResource(uint32_t kind, const char* category) : CPDFDataStruct(kStructId), kind_(kind), category_(category) {}

private:
    uint32_t kind_;
    const char* category_;
};

// Replaces the text of name with prefix (none when null) followed by counter in
// decimal; the name's flags stay.
void SetNumberedName(CPDFName& name, const char* prefix, int counter);

// Hands a typed resource to its container: the container owns objects, and a
// resource is the same allocation as its object part, so ownership passes
// from the one view to the other. Null for null (and for a resource without
// an object part, which is then freed).
inline std::unique_ptr<CPDFObject> HandOver(std::unique_ptr<CPDFResource> resource)
{
    CPDFObject* object = resource ? resource->GetObject() : nullptr;
    if (!object)
        return nullptr;
    resource.release();
    return std::unique_ptr<CPDFObject>(object);
}

// One name of a ProcSet array ("PDF", "Text", "ImageB" ...); any name is held unchanged.
class CPDFProcSet : public CPDFResource, public CPDFName
{
public:
    CPDFProcSet();
    ~CPDFProcSet() override;

    static std::unique_ptr<CPDFProcSet> CreateFromName(const char* text);

    using CPDFResource::GetCategory;

    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    // A copy with the same text and the same four flags.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return ""; }
};

// A marked-content property list; its entries stay as read.
class CPDFProperties : public CPDFResource, public CPDFDict
{
public:
    CPDFProperties();
    ~CPDFProperties() override;

    using CPDFResource::GetCategory;

    // Adopts the entries of a parsed dictionary (which is left empty); always true.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "Pr"; }
};

// A resource name as the content names it, with what was found under it.
class CPDFResRef
{
public:
    CPDFResRef() = default;
    // Copies the name and the reference; the resource stays borrowed.
    CPDFResRef(const CPDFName& name, CPDFResource* resource, const CPDFObjRef& reference);
    virtual ~CPDFResRef();

    const CPDFName& GetName() const { return *name_; }
    // Null when nothing stands under the name.
    CPDFResource* GetResource() const { return resource_; }
    // (-1, -1) for a direct resource or when nothing was found.
    const CPDFObjRef& GetRef() const { return reference_; }

private:
    std::unique_ptr<CPDFName> name_ = std::make_unique<CPDFName>();
    CPDFResource* resource_ = nullptr;
    CPDFObjRef reference_;
};
