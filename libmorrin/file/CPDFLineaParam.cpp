// The linearization parameter dictionary: recogniser, typing loader and accessors.
#include "CPDFLineaParam.h"

#include <new>

#include "object/CPDFArray.h"
#include "object/CPDFException.h"

namespace {

// Recognises a linearization parameter dictionary and gives access to its values as integers.
// IsLinearized judges a parsed dictionary by its entries as stored, with no document to look
// references up in. Load then takes those entries over and replaces the numbers, including those
// in the H array, by CPDFInt objects. The getters accept only that integer kind, so they depend on
// Load or on the setters, which store CPDFInt directly.
bool IsDirect(const CPDFDict& dict, const char* key, uint32_t mask)
{
    return ObjectCast<CPDFObject>(dict.GetAtom(key), mask) != nullptr;
}

[[noreturn]] void ThrowLoad()
{
    throw CPDFException("CPDFLineaParam", "Load", kInternalError, "a linearization parameter could not be typed");
}

} // namespace

CPDFLineaParam::CPDFLineaParam() = default;

CPDFLineaParam::~CPDFLineaParam() = default;

// P is not required, and the elements of H are not looked at: a dictionary with the six numbers
// and an H array passes without P, but not without T.
bool CPDFLineaParam::IsLinearized(const CPDFDict& dict)
{
    for (const char* key : {"Linearized", "L", "O", "E", "N", "T"}) {
        if (!IsDirect(dict, key, kNumber))
            return false;
    }
    return IsDirect(dict, "H", kArray);
}

bool CPDFLineaParam::Load(CPDFDict& parsed)
{
    // The swap comes first because the typing steps work on this dictionary's own entries.
    Swap(parsed);
    return FailSoft([&]() -> bool {
        for (const char* key : {"L", "O", "E", "N", "T", "P"})
            TypeInt(key);
        TypeHintElements();
        return true;
    });
}

void CPDFLineaParam::TypeInt(const char* key)
{
    // A missing or non-numeric entry is left alone, which lets P be absent. The new integer is
    // built from number before SetObj replaces that entry, so number must not be used afterwards.
    auto* number = ObjectCast<CPDFNumber>(GetAtom(key), kNumber);
    if (number && !SetObj(nullptr, key, std::make_unique<CPDFInt>(*number)))
        ThrowLoad();
}

void CPDFLineaParam::TypeHintElements()
{
    auto* hints = ObjectCast<CPDFArray>(GetAtom("H"), kArray);
    if (!hints)
        return;
    for (int i = 0; i < hints->GetCount(); ++i) {
        auto* number = ObjectCast<CPDFNumber>(hints->GetAtom(i), kNumber);
        if (number && !hints->SetObj(nullptr, i, std::make_unique<CPDFInt>(*number)))
            ThrowLoad();
    }
}

CPDFInt* CPDFLineaParam::GetInt(const char* key) const
{
    return ObjectCast<CPDFInt>(GetAtom(key), kInteger);
}

bool CPDFLineaParam::SetInt(const char* key, int32_t value)
{
    return SetObj(nullptr, key, std::make_unique<CPDFInt>(value));
}

CPDFInt* CPDFLineaParam::Get_L() const
{
    return GetInt("L");
}

CPDFArray* CPDFLineaParam::Get_H() const
{
    return ObjectCast<CPDFArray>(GetAtom("H"), kArray);
}

CPDFInt* CPDFLineaParam::Get_O() const
{
    return GetInt("O");
}

CPDFInt* CPDFLineaParam::Get_E() const
{
    return GetInt("E");
}

CPDFInt* CPDFLineaParam::Get_N() const
{
    return GetInt("N");
}

CPDFInt* CPDFLineaParam::Get_T() const
{
    return GetInt("T");
}

CPDFInt* CPDFLineaParam::Get_P() const
{
    return GetInt("P");
}

bool CPDFLineaParam::Set_L(int32_t value)
{
    return SetInt("L", value);
}

bool CPDFLineaParam::Set_O(int32_t value)
{
    return SetInt("O", value);
}

bool CPDFLineaParam::Set_E(int32_t value)
{
    return SetInt("E", value);
}

bool CPDFLineaParam::Set_N(int32_t value)
{
    return SetInt("N", value);
}

bool CPDFLineaParam::Set_T(int32_t value)
{
    return SetInt("T", value);
}

bool CPDFLineaParam::Set_P(int32_t value)
{
    return SetInt("P", value);
}
