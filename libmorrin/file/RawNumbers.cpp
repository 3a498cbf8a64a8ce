// Typing numbers that the readers of PDF syntax left raw, and reading integer values.
#include "RawNumbers.h"

#include <memory>

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"

namespace {

// The integer object that replaces value, or null when value is no raw number.
std::unique_ptr<CPDFInt> TypedNumber(const CPDFObject* value)
{
    if (!value || !value->IsRaw() || value->GetType() != CPDFObject::kNumber)
        return nullptr;
    return std::make_unique<CPDFInt>(*static_cast<const CPDFNumber*>(value));
}

} // namespace

bool TypeRawNumber(CPDFDict& dict, CPDFDoc* doc, const char* key)
{
    CPDFObjRef reference;
    std::unique_ptr<CPDFInt> typed = TypedNumber(dict.GetObj(doc, key, &reference));
    if (!typed)
        return true;
    bool indirect = reference.IsValid();
    return dict.SetObj(indirect ? doc : nullptr, key, std::move(typed), indirect, &reference);
}

bool TypeRawNumbers(CPDFArray& array, CPDFDoc* doc)
{
    for (int i = 0; i < array.GetCount(); ++i) {
        CPDFObjRef reference;
        std::unique_ptr<CPDFInt> typed = TypedNumber(array.GetObj(doc, i, &reference));
        if (!typed)
            continue;
        bool indirect = reference.IsValid();
        if (!array.SetObj(indirect ? doc : nullptr, i, std::move(typed), indirect, &reference))
            return false;
    }
    return true;
}

bool GetIntegerValue(const CPDFObject* object, int64_t& value)
{
    if (!object || !object->IsA(CPDFObject::kNumber | CPDFObject::kInteger))
        return false;
    value = static_cast<const CPDFNumber*>(object)->GetInt();
    return true;
}
