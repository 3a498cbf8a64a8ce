// The XObject base and factory, the form XObject as read and as created, and
// the PostScript XObject. The image XObject is in CPDFImageXObj.cpp.
#include "CPDFXObject.h"

#include "base/Limits.h"
#include "content/CPDFGroupAttr.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFOPIDict.h"
#include "content/CPDFMatrix.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"

using namespace graphicstyping;

namespace {

// How deep form loads are inside one another on this thread (a form's
// Resources may hold forms).
thread_local int formDepth = 0;

// Maker for the Group key, used by the form's Load. The type check has to come first, because the
// static_cast is valid only for a dictionary.
std::unique_ptr<CPDFObject> MakeGroup(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kDictionary)
        return nullptr;
    return CPDFGroupAttr::CreateGroupAttr(doc, static_cast<CPDFDict&>(parsed));
}

} // namespace

// ---- CPDFXObject

CPDFXObject::~CPDFXObject() = default;

// Tries image, form and PostScript in that order, and the first kind that matches decides: if its
// load fails the result is null, and the later kinds are not tried. Forms are tested strictly
// here, so a stream without Subtype Form is not taken for one.
std::unique_ptr<CPDFXObject> CPDFXObject::CreateXObject(CPDFDoc* doc, CPDFStream& parsed)
{
    if (CPDFImageXObj::IsImage(doc, parsed)) {
        std::unique_ptr<CPDFObject> image = CPDFTyping::Guard([&] { return CPDFImageXObj::MakeImage(doc, parsed); });
        // The image is held as a plain object; release hands its ownership to the new pointer. A
        // null from a failed load stays null through the cast.
        return std::unique_ptr<CPDFXObject>(static_cast<CPDFImageXObj*>(image.release()));
    }
    if (CPDFFormXObj::IsForm(doc, parsed, false)) {
        // Must stay alive until Load returns: Load types the Resources, which may hold further
        // forms. Without the limit, a form that reaches itself through its Resources could recurse
        // until the thread's stack is used up.
        CPDFTyping::Depth depth(formDepth, Limits::kResourceNesting);
        if (depth.Over())
            return nullptr;
        auto form = std::make_unique<CPDFFormXObj>();
        if (!form->Load(doc, parsed, false))
            return nullptr;
        return form;
    }
    if (CPDFPSXObj::IsPSXObj(doc, parsed)) {
        auto postScript = std::make_unique<CPDFPSXObj>();
        if (!postScript->Load(doc, parsed))
            return nullptr;
        return postScript;
    }
    return nullptr;
}

bool CPDFXObject::IsXObject(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "XObject");
}

bool CPDFXObject::Create(CPDFDoc* doc)
{
    // The owner is set first because Set_Type reads it back through GetOwner. If SetDoc fails,
    // Set_Type is not run.
    SetOwner(doc);
    return CPDFTyping::Guard([&] { return SetDoc(doc); }) && Set_Type();
}

bool CPDFXObject::Set_Type()
{
    return CPDFTyping::Set(*this, GetOwner(), "Type", std::make_unique<CPDFName>("XObject"));
}

// ---- CPDFFormXObj

CPDFFormXObj::~CPDFFormXObj() = default;

// The strict test wants Type absent or XObject, Subtype Form, FormType 1, and both BBox and Matrix
// as arrays. The lenient one skips the names and FormType and lets Matrix be missing, but BBox
// must still be an array, and so must a Matrix that is present.
bool CPDFFormXObj::IsForm(CPDFDoc* doc, const CPDFDict& dict, bool lenient)
{
    if (!lenient && (!IsXObject(doc, dict) || !IsName(dict, doc, "Subtype", "Form") ||
                     !IsTypeNumber(dict, doc, "FormType", 1)))
        return false;
    if (!Has(dict, doc, "BBox", kArray))
        return false;
    CPDFObject* matrix = dict.GetObj(doc, "Matrix");
    if (!matrix)
        return lenient;
    return matrix->IsA(kArray);
}

// Reports failure by throwing, not by a return value, so it has to be called inside a Guard or
// CPDFTyping::Load, as Create and Load do.
void CPDFFormXObj::SetFormType()
{
    if (!SetObj(GetOwner(), "FormType", std::make_unique<CPDFInt>(1)))
        CPDFTyping::ThrowEmpty();
}

bool CPDFFormXObj::Create(CPDFDoc* doc, const CPDFRect& box, const CPDFMatrix& matrix)
{
    // The base comes first: it sets the owner that SetFormType needs below.
    if (!CPDFXObject::Create(doc))
        return false;
    return CPDFTyping::Guard([&] {
        if (!SetObj(doc, "Subtype", std::make_unique<CPDFName>("Form")))
            return false;
        SetFormType();
        // The form stores copies, so the caller's box and matrix remain its own. Each copy gets
        // its owner before it is moved into the dictionary, since the local pointer is empty
        // afterwards.
        auto boxCopy = std::make_unique<CPDFRect>(box);
        boxCopy->SetOwner(doc);
        auto matrixCopy = std::make_unique<CPDFMatrix>();
        *matrixCopy = matrix;
        matrixCopy->SetOwner(doc);
        // Stops at the first key that cannot be set, and that failure becomes the result.
        return SetObj(doc, "BBox", std::move(boxCopy)) && SetObj(doc, "Matrix", std::move(matrixCopy)) &&
               SetObj(doc, "Resources", NewResources(doc));
    });
}

// Each TypeKey call names a key, the type it should have as read and the function that makes its
// typed object. The typed getters below rely on this step: Get_BBox asks for a CPDFRect, not for
// the array that was read.
bool CPDFFormXObj::Load(CPDFDoc* doc, CPDFStream& parsed, bool lenient)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // FormType 1 is the only one there is; a value other than a whole 1
        // (only a lenient caller lets one through) is kept as read.
        CPDFObject* formType = GetObj(doc, "FormType");
        // A missing FormType is not added, which can happen only in a lenient load that follows
        // the lenient test.
        if (formType && CPDFTyping::IsWholeNumber(formType, 1))
            SetFormType();
        CPDFTyping::TypeKey(*this, doc, "BBox", kArray, CPDFTyping::RectFromArray, true);
        // Repeats the strict test's demand for a Matrix, because Load can be called without
        // IsForm.
        if (!lenient && !GetObj(doc, "Matrix"))
            CPDFTyping::ThrowEmpty();
        CPDFTyping::TypeKey(*this, doc, "Matrix", kArray, MakeMatrix);
        CPDFTyping::TypeKey(*this, doc, "Resources", kDictionary, TypeResources, true);
        // XUID stays an array and only its elements are typed, hence the check that it is one.
        // Get_XUID therefore returns a plain object.
        if (Has(*this, doc, "XUID", kArray))
            CPDFTyping::TypeElements(*this, doc, "XUID", kNumber, CPDFTyping::IntFromWholeNumber);
        CPDFTyping::TypeKey(*this, doc, "OPI", kDictionary, CPDFOPIDict::MakeOPI);
        CPDFTyping::TypeKey(*this, doc, "LastModified", kString, TypeLastModified);
        CPDFTyping::TypeKey(*this, doc, "Group", kDictionary, MakeGroup);
    });
}

std::unique_ptr<CPDFObject> CPDFFormXObj::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

std::unique_ptr<CPDFFormXObj> CPDFFormXObj::CreateFromPage(CPDFDoc* target, CPDFPage& page)
{
    return CreateFormXObj(target, page);
}

CPDFObject* CPDFFormXObj::Get_FormType() const
{
    // Returned as a plain object, since a lenient load may have kept a value other than the
    // integer 1.
    return GetObj(GetOwner(), "FormType");
}

CPDFRect* CPDFFormXObj::Get_BBox(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFRect>(*this, GetOwner(), "BBox", reference);
}

// Takes ownership of the box; OwnerAs turns the pointer into one to the base class, the form in
// which values are stored. The other typed setters follow the same pattern.
bool CPDFFormXObj::Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "BBox", OwnerAs<CPDFObject>(std::move(box)), indirect, reference);
}

CPDFMatrix* CPDFFormXObj::Get_Matrix(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFMatrix>(*this, GetOwner(), "Matrix", reference);
}

bool CPDFFormXObj::Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Matrix", OwnerAs<CPDFObject>(std::move(matrix)), indirect, reference);
}

CPDFObject* CPDFFormXObj::Get_XUID() const
{
    return GetObj(GetOwner(), "XUID");
}

CPDFOPIDict* CPDFFormXObj::Get_OPI(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFOPIDict>(*this, GetOwner(), "OPI", reference);
}

bool CPDFFormXObj::Set_OPI(std::unique_ptr<CPDFOPIDict> opi, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "OPI", OwnerAs<CPDFObject>(std::move(opi)), indirect, reference);
}

CPDFGroupAttr* CPDFFormXObj::Get_Group(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFGroupAttr>(*this, GetOwner(), "Group", reference);
}

bool CPDFFormXObj::Set_Group(std::unique_ptr<CPDFGroupAttr> group, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Group", OwnerAs<CPDFObject>(std::move(group)), indirect, reference);
}

// ---- CPDFPSXObj

CPDFPSXObj::~CPDFPSXObj() = default;

bool CPDFPSXObj::IsPSXObj(CPDFDoc* doc, const CPDFDict& dict)
{
    // Type may be absent, but Subtype must be PS.
    return IsXObject(doc, dict) && IsName(dict, doc, "Subtype", "PS");
}

bool CPDFPSXObj::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    // Passes no typing step, unlike the form's Load, so no key is given a class of its own here.
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFPSXObj::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}
