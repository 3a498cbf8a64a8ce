// Steps that the graphics resources share: recogniser tests, adoption of a
// dictionary or a stream into a stream part, and typing numbers and
// functions in place.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFArray.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

namespace graphicstyping {

constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
constexpr uint32_t kDictOrStream = CPDFObject::kDictionary | CPDFObject::kStream;
constexpr uint32_t kEveryKind = 0xFFFFFFFFu;

// Whether the value under key (resolved through doc) has one of the types.
bool Has(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t types);
// Whether Type is absent, or the name expected.
bool IsTypeAbsentOr(const CPDFDict& dict, CPDFDoc* doc, const char* expected);
// Whether the value under key is the name expected.
bool IsName(const CPDFDict& dict, CPDFDoc* doc, const char* key, const char* expected);
// Whether the value under key is a number whose value is the whole number
// expected (a 2.0 is 2; a 2.7 is no type number at all).
bool IsTypeNumber(const CPDFDict& dict, CPDFDoc* doc, const char* key, int expected);

// The make step of a Matrix entry: an array of six becomes a CPDFMatrix;
// anything else, or an array that does not load, stays as read.
std::unique_ptr<CPDFObject> MakeMatrix(CPDFDoc* doc, CPDFObject& parsed);

// Stores a new direct integer under key, replacing whatever it held.
void SetTypeNumber(CPDFDict& holder, CPDFDoc* doc, const char* key, int value);
// Types the whole number under key as an integer (CPDFTyping::IntFromWholeNumber).
void TypeWholeNumber(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required);

// The Load of a class whose object part is a stream but that PDF may store
// as a plain dictionary: a parsed stream is taken over whole, a dictionary
// has its entries taken over (no data); anything else gives false. The
// frame is CPDFTyping::Load: on a failure the parsed value gets its contents
// back, the children typed inside it too. A class written as a stream binds
// an adopted dictionary to doc (which gives it Length 0); one written as a
// dictionary leaves it as it was, so that it is written back unchanged.
template <class Self, class TypeKeys>
bool LoadStreamPart(Self& self, CPDFDoc* doc, CPDFObject& parsed, bool writtenAsStream, TypeKeys typeKeys)
{
    if (parsed.GetType() == CPDFObject::kStream)
        return CPDFTyping::Load<Self, CPDFStream>(self, doc, static_cast<CPDFStream&>(parsed), typeKeys);
    if (parsed.GetType() != CPDFObject::kDictionary)
        return false;
    return CPDFTyping::Load<Self, CPDFDict>(self, doc, static_cast<CPDFDict&>(parsed), [&] {
        if (writtenAsStream && !static_cast<CPDFStream&>(self).SetDoc(doc))
            CPDFTyping::ThrowEmpty();
        typeKeys();
    });
}

// The Duplicate of a stream class: entries and data. One adopted from a
// plain dictionary has neither data nor Length, and its copy gets none.
template <class Self>
std::unique_ptr<CPDFObject> DuplicateStream(const Self& self, CPDFDoc* target, CPDFDoc* source)
{
    std::unique_ptr<CPDFObject> copy = CPDFTyping::Duplicate(self, target, source);
    if (!copy)
        return nullptr;
    if (!self.HasKey("Length") && !self.IsDeferred() && self.GetDataLength() == 0)
        return copy;
    auto& stream = static_cast<Self&>(*copy);
    if (!CPDFTyping::Guard([&] { return stream.DuplicateData(self, target, source); }))
        return nullptr;
    return copy;
}

// Types the element at index of holder as CPDFTyping::TypeKey types a
// key: looked up with its reference; absent fails when required; a value
// without the parsed mark or outside types stays; else make's child
// replaces it, under the same number when it was indirect.
template <class Make>
void TypeElement(CPDFArray& holder, CPDFDoc* doc, int index, uint32_t types, Make make, bool required)
{
    CPDFTyping::Held held(holder);
    CPDFObjRef reference;
    CPDFObject* value = index < holder.GetCount() ? holder.GetObj(doc, index, &reference) : nullptr;
    if (!value) {
        if (required)
            CPDFTyping::ThrowEmpty();
        return;
    }
    if (!value->IsRaw() || !value->IsA(types))
        return;
    CPDFTyping::Pending pending;
    std::unique_ptr<CPDFObject> child = make(doc, *value);
    if (child)
        CPDFTyping::Replace(holder, doc, index, *value, std::move(child), reference, pending);
}

// Types the functions under key: a dictionary or stream becomes the
// function that the factory makes of it; an array has each such element
// typed in place (its other elements stay). Required: absent fails.
void TypeFunctions(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required);

} // namespace graphicstyping
