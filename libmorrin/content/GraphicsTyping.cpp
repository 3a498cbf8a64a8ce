// Steps that the graphics resources share.
#include "GraphicsTyping.h"

#include "content/CPDFFunction.h"
#include "content/CPDFMatrix.h"
#include "object/CPDFName.h"

namespace graphicstyping {

// Tests and typing steps over the entries of a PDF dictionary, looked up through doc. The
// predicates only read and answer with a bool. MakeMatrix builds a typed replacement, or returns
// null to leave the value as read. The steps that change holder report failure by an exception
// from CPDFTyping, not by a result, so their caller needs a frame that catches it.
bool Has(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t types)
{
    CPDFObject* value = dict.GetObj(doc, key);
    return value && value->IsA(types);
}

bool IsTypeAbsentOr(const CPDFDict& dict, CPDFDoc* doc, const char* expected)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    // A Type that is present but no name is refused, unlike an absent one.
    return type->IsA(CPDFObject::kName) && static_cast<CPDFName*>(type)->Is(expected);
}

bool IsName(const CPDFDict& dict, CPDFDoc* doc, const char* key, const char* expected)
{
    auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, key), CPDFObject::kName);
    return name && name->Is(expected);
}

bool IsTypeNumber(const CPDFDict& dict, CPDFDoc* doc, const char* key, int expected)
{
    return CPDFTyping::IsWholeNumber(dict.GetObj(doc, key), expected);
}

std::unique_ptr<CPDFObject> MakeMatrix(CPDFDoc* doc, CPDFObject& parsed)
{
    // The count is checked before Load, so an array of five or seven numbers never becomes a
    // matrix.
    if (parsed.GetType() != CPDFObject::kArray || static_cast<CPDFArray&>(parsed).GetCount() != 6)
        return nullptr;
    auto matrix = std::make_unique<CPDFMatrix>();
    if (!matrix->Load(doc, static_cast<CPDFArray&>(parsed)))
        return nullptr;
    return matrix;
}

void SetTypeNumber(CPDFDict& holder, CPDFDoc* doc, const char* key, int value)
{
    if (!holder.SetObj(doc, key, std::make_unique<CPDFInt>(value)))
        CPDFTyping::ThrowEmpty();
}

void TypeWholeNumber(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required)
{
    CPDFTyping::TypeKey(holder, doc, key, CPDFObject::kNumber, CPDFTyping::IntFromWholeNumber, required);
}

void TypeFunctions(CPDFDict& holder, CPDFDoc* doc, const char* key, bool required)
{
    CPDFObject* value = holder.GetObj(doc, key);
    if (!value) {
        // Required concerns only the presence of the key. It is settled here, so neither call
        // below passes it on.
        if (required)
            CPDFTyping::ThrowEmpty();
        return;
    }
    if (value->GetType() == CPDFObject::kArray)
        CPDFTyping::TypeElements(holder, doc, key, kDictOrStream, CPDFFunction::MakeFunction);
    else
        CPDFTyping::TypeKey(holder, doc, key, kDictOrStream, CPDFFunction::MakeFunction);
}

} // namespace graphicstyping
