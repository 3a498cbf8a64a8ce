// The group factory and the transparency group.
#include "CPDFGroupAttr.h"

#include "content/CPDFColorSpace.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFName.h"

using namespace graphicstyping;

namespace {

// Converts the value of CS when the group is loaded. The type check must stay ahead of the cast to
// CPDFArray, and the mask keeps Pattern spaces out.
std::unique_ptr<CPDFObject> MakeGroupColorSpace(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kArray)
        return nullptr;
    return CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), CPDFColorSpace::kAllButPattern);
}

} // namespace

CPDFGroupAttr::~CPDFGroupAttr() = default;

std::unique_ptr<CPDFGroupAttr> CPDFGroupAttr::CreateGroupAttr(CPDFDoc* doc, CPDFDict& dict)
{
    // The kind is tested before anything is loaded, because a successful Load empties dict.
    if (!CPDFTransGrpAttr::IsTransGrpAttr(doc, dict))
        return nullptr;
    auto group = std::make_unique<CPDFTransGrpAttr>();
    if (!group->Load(doc, dict))
        return nullptr;
    return group;
}

bool CPDFGroupAttr::IsGroupAttr(CPDFDoc* doc, const CPDFDict& dict)
{
    // A missing Type is accepted, so this test alone says little; IsTransGrpAttr also needs S to
    // be Transparency.
    return IsTypeAbsentOr(dict, doc, "Group");
}

bool CPDFGroupAttr::Create(CPDFDoc* doc)
{
    // Get_CS, Set_CS and Set_K all work through GetOwner(), so the owner has to be set before they
    // are used.
    SetOwner(doc);
    return CPDFTyping::Set(*this, doc, "Type", std::make_unique<CPDFName>("Group"));
}

CPDFTransGrpAttr::~CPDFTransGrpAttr() = default;

bool CPDFTransGrpAttr::IsTransGrpAttr(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsGroupAttr(doc, dict) && IsName(dict, doc, "S", "Transparency");
}

bool CPDFTransGrpAttr::Create(CPDFDoc* doc)
{
    // The base call sets the owner and Type first; if it fails, S is not written.
    return CPDFGroupAttr::Create(doc) && CPDFTyping::Set(*this, doc, "S", std::make_unique<CPDFName>("Transparency"));
}

bool CPDFTransGrpAttr::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed,
                            [&] { CPDFTyping::TypeKey(*this, doc, "CS", kArray, MakeGroupColorSpace); });
}

std::unique_ptr<CPDFObject> CPDFTransGrpAttr::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFTransGrpAttr::Get_CS(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "CS", reference);
}

bool CPDFTransGrpAttr::Set_CS(std::unique_ptr<CPDFObject> space, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "CS", std::move(space), indirect, reference);
}

bool CPDFTransGrpAttr::Set_K(bool knockout)
{
    // A false value is written out too, although PDF takes a missing K as false.
    return CPDFTyping::Set(*this, GetOwner(), "K", std::make_unique<CPDFBool>(knockout));
}
