// Appearance characteristics of widgets.
#include "CPDFAppearChar.h"

#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"

// Backs a widget's appearance characteristics with the dictionary itself: entries live under their
// PDF keys, not in C++ members. Load takes over a parsed dictionary and converts the rotation, the
// captions and the caption position through CPDFTyping, leaving colours as read. Getters and
// setters then work on the same entries, with GetOwner() as the document for indirect values.
CPDFAppearChar::CPDFAppearChar() : CPDFDocStruct(kStructId) {}

CPDFAppearChar::~CPDFAppearChar() = default;

bool CPDFAppearChar::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The mask kNumber names the class of value that IntFromNumber is meant for. Get_R and
        // Get_TP still return a plain CPDFObject, so callers have to check the class before
        // reading an integer.
        CPDFTyping::TypeKey(*this, doc, "R", kNumber, CPDFTyping::IntFromNumber);
        for (const char* caption : {"CA", "RC", "AC"})
            CPDFTyping::TypeKey(*this, doc, caption, kString, CPDFTyping::TextFromString);
        CPDFTyping::TypeKey(*this, doc, "TP", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFAppearChar::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFAppearChar::Get_R(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "R", reference);
}

bool CPDFAppearChar::Set_R(std::unique_ptr<CPDFObject> rotation, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "R", std::move(rotation), indirect, reference);
}

CPDFArray* CPDFAppearChar::Get_BC(CPDFObjRef* reference) const
{
    // GetObj runs before the cast, so reference may already be written when an indirect BC turns
    // out not to be an array. Test the returned pointer, not the reference, to learn whether there
    // is a colour.
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "BC", reference), kArray);
}

// The array is passed by value, so the caller has given it up even when the result is false.
bool CPDFAppearChar::Set_BC(std::unique_ptr<CPDFArray> colour)
{
    return SetObj(GetOwner(), "BC", std::move(colour));
}

CPDFArray* CPDFAppearChar::Get_BG(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "BG", reference), kArray);
}

bool CPDFAppearChar::Set_BG(std::unique_ptr<CPDFArray> colour)
{
    return SetObj(GetOwner(), "BG", std::move(colour));
}

CPDFObject* CPDFAppearChar::Get_CA(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "CA", reference);
}

bool CPDFAppearChar::Set_CA(std::unique_ptr<CPDFObject> caption, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "CA", std::move(caption), indirect, reference);
}

CPDFObject* CPDFAppearChar::Get_RC(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "RC", reference);
}

bool CPDFAppearChar::Set_RC(std::unique_ptr<CPDFObject> caption, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "RC", std::move(caption), indirect, reference);
}

CPDFObject* CPDFAppearChar::Get_AC(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "AC", reference);
}

bool CPDFAppearChar::Set_AC(std::unique_ptr<CPDFObject> caption, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "AC", std::move(caption), indirect, reference);
}

CPDFObject* CPDFAppearChar::Get_TP(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "TP", reference);
}

bool CPDFAppearChar::Set_TP(std::unique_ptr<CPDFObject> position, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "TP", std::move(position), indirect, reference);
}
