// Steps that the font structures share.
#include "FontTyping.h"

#include <cstdarg>

#include "base/Store.h"
#include "base/TempString.h"
#include "object/CPDFName.h"

namespace fonttyping {

// Types the numbers of parsed font dictionaries and arrays, makes small objects, stores values and
// throws error records for the font classes. The typing steps replace a value in its holder by
// what IntFromWholeNumber makes of it. Failures travel as exceptions, except in Set, which turns
// an ErrorRecord into false.
std::unique_ptr<CPDFObject> IntFromWholeNumber(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::IntFromWholeNumber(doc, parsed);
}

void TypeNumberKey(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required)
{
    CPDFTyping::TypeKey(holder, doc, key, CPDFObject::kNumber, IntFromWholeNumber, required);
}

void TypeNumberElements(CPDFArray& array, CPDFDoc* doc, CPDFTyping::Unresolved unresolved)
{
    for (int index = 0; index < array.GetCount(); ++index) {
        CPDFObjRef reference;
        CPDFObject* value = array.GetObj(doc, index, &reference);
        if (!value && unresolved == CPDFTyping::kFailUnresolved)
            CPDFTyping::ThrowEmpty();
        // Only numbers still in their raw form are converted, so running this again over a typed
        // array changes nothing.
        if (!value || !value->IsRaw() || value->GetType() != CPDFObject::kNumber)
            continue;
        std::unique_ptr<CPDFObject> typed = IntFromWholeNumber(doc, *value);
        // A null result leaves the element as it was read. An element held through a reference is
        // stored back as an indirect object with that reference, not as a direct value.
        if (typed && !array.SetObj(doc, index, std::move(typed), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
}

void TypeNumberArrayKey(CPDFDict& holder, CPDFDoc* doc, const char* key, CPDFTyping::Unresolved unresolved)
{
    if (auto* array = GetOf<CPDFArray>(holder, doc, key, CPDFObject::kArray))
        TypeNumberElements(*array, doc, unresolved);
}

bool Set(CPDFDict& dict, CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect,
         CPDFObjRef* reference)
{
    if (!value)
        return false;
    try {
        return dict.SetObj(doc, key, std::move(value), indirect, reference);
    } catch (const ErrorRecord&) {
        // Only an ErrorRecord becomes false here; an exception of another type passes through.
        return false;
    }
}

std::unique_ptr<CPDFObject> NewName(const char* text)
{
    return std::make_unique<CPDFName>(text ? text : "");
}

std::unique_ptr<CPDFObject> NewInt(int32_t value)
{
    return std::make_unique<CPDFInt>(value);
}

// The message names the getter, not the method that called it: a missing Widths in GetStringWidth
// reads "CPDFType3Font::Get_Widths()".
void ThrowGetter(const char* className, const char* method, const char* getter)
{
    TempString message;
    message.Format("%s::%s()", className, getter);
    throw CPDFException(className, method, 5, message.GetText());
}

void ThrowMessage(const char* className, const char* method, int code, const char* format, ...)
{
    TempString message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    // Must come before the throw, which would leave the function without ending the argument list.
    va_end(args);
    throw CPDFException(className, method, code, message.GetText());
}

} // namespace fonttyping
