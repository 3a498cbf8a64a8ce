// Border style dictionaries.
#include "CPDFBorderStyle.h"

#include "object/CPDFArray.h"
#include "object/CPDFName.h"

// Keeps a border style as a plain dictionary whose entries are not converted on load. The class of
// S and D is checked only when they are read, so a value of the wrong class reads as null.
CPDFBorderStyle::CPDFBorderStyle() : CPDFDocStruct(kStructId) {}

CPDFBorderStyle::~CPDFBorderStyle() = default;

bool CPDFBorderStyle::IsBorderStyle(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    // A Type that is present must be a name: the string (Border) casts to null and is refused.
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("Border");
}

std::unique_ptr<CPDFObject> CPDFBorderStyle::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFName* CPDFBorderStyle::Get_S(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFName>(GetObj(GetOwner(), "S", reference), kName);
}

bool CPDFBorderStyle::Set_S(std::unique_ptr<CPDFName> style)
{
    return SetObj(GetOwner(), "S", std::move(style));
}

// The width is accepted as a generic object; this setter does not check that it is a number.
bool CPDFBorderStyle::Set_W(std::unique_ptr<CPDFObject> width)
{
    return SetObj(GetOwner(), "W", std::move(width));
}

CPDFArray* CPDFBorderStyle::Get_D(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "D", reference), kArray);
}

bool CPDFBorderStyle::Set_D(std::unique_ptr<CPDFArray> dash)
{
    return SetObj(GetOwner(), "D", std::move(dash));
}
