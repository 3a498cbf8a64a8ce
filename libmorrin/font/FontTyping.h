// Steps that the font structures share: typing the numbers of a parsed
// dictionary without changing their values, typed getters and setters that
// report refusal by result, and the error record of a font operation.
#pragma once

#include <memory>
#include <new>

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"

namespace fonttyping {

constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// A make step: a number as read that is a whole number (its real reading
// equals its integer reading and it writes as one) becomes an integer object
// with both readings; any other number stays as read, so that a width of
// 277.83, an angle of -12.5 or a written 0.0 keeps its value and its text.
std::unique_ptr<CPDFObject> IntFromWholeNumber(CPDFDoc* doc, CPDFObject& parsed);

// Types the value under key with IntFromWholeNumber (same reference rule as
// CPDFTyping::TypeKey); fails when required and absent.
void TypeNumberKey(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required = false);
// Types the numbers of an array in place (same reference rule for each
// element); an element that resolves to nothing fails, or is passed over.
void TypeNumberElements(CPDFArray& array, CPDFDoc* doc,
                        CPDFTyping::Unresolved unresolved = CPDFTyping::kFailUnresolved);
// TypeNumberElements on the array under key, when there is one.
void TypeNumberArrayKey(CPDFDict& holder, CPDFDoc* doc, const char* key,
                        CPDFTyping::Unresolved unresolved = CPDFTyping::kFailUnresolved);

// The value under key, resolved through doc; reference receives its reference.
inline CPDFObject* Get(const CPDFDict& dict, CPDFDoc* doc, const char* key, CPDFObjRef* reference = nullptr)
{
    return dict.GetObj(doc, key, reference);
}
template <class T>
T* GetTyped(const CPDFDict& dict, CPDFDoc* doc, const char* key, CPDFObjRef* reference = nullptr)
{
    return TypedCast<T>(dict.GetObj(doc, key, reference));
}
inline CPDFNumber* GetNumber(const CPDFDict& dict, CPDFDoc* doc, const char* key, CPDFObjRef* reference = nullptr)
{
    return ObjectCast<CPDFNumber>(dict.GetObj(doc, key, reference), kNumberTypes);
}
template <class T>
T* GetOf(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t mask, CPDFObjRef* reference = nullptr)
{
    return ObjectCast<T>(dict.GetObj(doc, key, reference), mask);
}

// Stores value under key (registered when indirect); false, never a throw,
// when the dictionary or the document refuses it.
bool Set(CPDFDict& dict, CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect = false,
         CPDFObjRef* reference = nullptr);
// A new name, integer or string object.
std::unique_ptr<CPDFObject> NewName(const char* text);
std::unique_ptr<CPDFObject> NewInt(int32_t value);

// Runs operation; a failure signal it raises is recorded in doc (the first
// failure stays; anything but a library error as className, method, code 5
// and an empty message) and fail is returned. The record is cleared first.
template <class Result, class Operation>
Result Report(CPDFDoc* doc, const char* className, const char* method, Result fail, Operation operation)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        RecordCaughtIn(doc, className, method);
    }
    return fail;
}

// Throws the record of a failed getter: "Class::Getter()" (code 5).
[[noreturn]] void ThrowGetter(const char* className, const char* method, const char* getter);
// Throws a record whose message is made printf-style.
[[noreturn]] void ThrowMessage(const char* className, const char* method, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace fonttyping
