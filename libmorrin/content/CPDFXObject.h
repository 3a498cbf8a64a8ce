// CPDFXObject, the base of the XObject resources, with the form XObject
// (also every appearance stream and every placed page), the PostScript
// XObject and the XObject factory. The image XObject: CPDFImageXObj.h.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFStream.h"

class CPDFDate;
class CPDFGroupAttr;
class CPDFMatrix;
class CPDFOPIDict;
class CPDFPage;
class CPDFRect;
class CPDFResDict;

class CPDFXObject : public CPDFResource, public CPDFStream
{
public:
    enum Subtype : uint32_t { kImage = 1, kForm = 2, kPS = 4 };

    ~CPDFXObject() override;

    // The typed XObject of a parsed stream (an image, a form, a PostScript
    // XObject), loaded from it (left empty); null when no class accepts it,
    // its load fails, or images or forms nest too deep (the stream then
    // keeps its contents).
    static std::unique_ptr<CPDFXObject> CreateXObject(CPDFDoc* doc, CPDFStream& parsed);
    // Type absent or the name XObject.
    static bool IsXObject(CPDFDoc* doc, const CPDFDict& dict);

    uint32_t GetSubtype() const { return subtype_; }
    const char* GetSubtypeName() const { return subtypeName_; }

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }

    // Owner doc, the stream bound to it, Type XObject; false when a step fails.
    bool Create(CPDFDoc* doc);
    bool Set_Type();

protected:
    CPDFXObject(uint32_t subtype, const char* subtypeName)
        : CPDFResource(kXObject, "XObject"), subtype_(subtype), subtypeName_(subtypeName)
    {
    }

private:
    uint32_t subtype_;
    const char* subtypeName_;
};

// A form XObject: a content stream with its own box, matrix and resources.
class CPDFFormXObj final : public CPDFXObject
{
public:
    CPDFFormXObj() : CPDFXObject(kForm, "Form") {}
    ~CPDFFormXObj() override;

    // Strict: Type absent or XObject, Subtype Form, FormType 1, BBox and
    // Matrix arrays. Lenient: BBox an array, Matrix absent or an array.
    static bool IsForm(CPDFDoc* doc, const CPDFDict& dict, bool lenient);
    // Type, Subtype Form, FormType 1, copies of box and matrix, empty Resources.
    bool Create(CPDFDoc* doc, const CPDFRect& box, const CPDFMatrix& matrix);
    // Adopts a parsed stream (left empty) and types its keys; false (the
    // stream gets its contents back) when BBox, Resources or, strict,
    // Matrix is missing or a typed value cannot be stored.
    bool Load(CPDFDoc* doc, CPDFStream& parsed, bool lenient);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "Fm"; }

    // A new form of target that draws page upright, its lower-left corner
    // at the origin, with copies of the page's resources; nothing holds it
    // yet. Null on failure, recorded in target's error record when it holds
    // none. Defined in document/CPDFFormXObjPage.cpp, the layer of pages.
    static std::unique_ptr<CPDFFormXObj> CreateFormXObj(CPDFDoc* target, CPDFPage& page);
    // The same, under the name the element interface uses.
    static std::unique_ptr<CPDFFormXObj> CreateFromPage(CPDFDoc* target, CPDFPage& page);

    CPDFObject* Get_FormType() const;
    CPDFRect* Get_BBox(CPDFObjRef* reference = nullptr) const;
    bool Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFMatrix* Get_Matrix(CPDFObjRef* reference = nullptr) const;
    bool Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_XUID() const;
    CPDFOPIDict* Get_OPI(CPDFObjRef* reference = nullptr) const;
    bool Set_OPI(std::unique_ptr<CPDFOPIDict> opi, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFGroupAttr* Get_Group(CPDFObjRef* reference = nullptr) const;
    bool Set_Group(std::unique_ptr<CPDFGroupAttr> group, bool indirect = false, CPDFObjRef* reference = nullptr);
    // These are defined in document/CPDFFormXObjPage.cpp, the layer of
    // resource dictionaries and dates.
    CPDFResDict* Get_Resources(CPDFObjRef* reference = nullptr) const;
    bool Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect = false,
                       CPDFObjRef* reference = nullptr);
    CPDFDate* Get_LastModified(CPDFObjRef* reference = nullptr) const;
    bool Set_LastModified(std::unique_ptr<CPDFDate> date, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Make steps: a dictionary becomes a loaded CPDFResDict; a date string a CPDFDate.
    static std::unique_ptr<CPDFObject> TypeResources(CPDFDoc* doc, CPDFObject& parsed);
    static std::unique_ptr<CPDFObject> TypeLastModified(CPDFDoc* doc, CPDFObject& parsed);
    // An empty resource dictionary owned by doc.
    static std::unique_ptr<CPDFObject> NewResources(CPDFDoc* doc);

private:
    // FormType := the integer 1.
    void SetFormType();
};

// A PostScript XObject: kept, copied and written with its data, never interpreted.
class CPDFPSXObj final : public CPDFXObject
{
public:
    CPDFPSXObj() : CPDFXObject(kPS, "PS") {}
    ~CPDFPSXObj() override;

    // Type absent or XObject, Subtype PS.
    static bool IsPSXObj(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "PS"; }
};
