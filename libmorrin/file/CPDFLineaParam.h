// CPDFLineaParam: the linearization parameter dictionary, the first object of
// a linearized file; reading it only marks the input as linearized.
#pragma once

#include <cstdint>

#include "object/CPDFDict.h"

class CPDFArray;

class CPDFLineaParam : public CPDFDict
{
public:
    CPDFLineaParam();
    ~CPDFLineaParam() override;

    // True when Linearized, L, O, E, N and T are direct numbers as read (not
    // yet typed) and H is a direct array; P is not required.
    static bool IsLinearized(const CPDFDict& dict);

    // Takes over parsed's entries (parsed is left empty); the direct numbers
    // of L, O, E, N, T, P and of the elements of H become CPDFInt values.
    // False when a value cannot be typed.
    bool Load(CPDFDict& parsed);

    // The direct value of each key; null when it is missing, a reference or
    // of another type.
    CPDFInt* Get_L() const;
    CPDFArray* Get_H() const;
    CPDFInt* Get_O() const;
    CPDFInt* Get_E() const;
    CPDFInt* Get_N() const;
    CPDFInt* Get_T() const;
    CPDFInt* Get_P() const;

    // Each stores the value directly under its key, replacing the old one.
    bool Set_L(int32_t value);
    bool Set_O(int32_t value);
    bool Set_E(int32_t value);
    bool Set_N(int32_t value);
    bool Set_T(int32_t value);
    bool Set_P(int32_t value);

private:
    CPDFInt* GetInt(const char* key) const;
    bool SetInt(const char* key, int32_t value);
    // Replaces a direct number as read under key by a CPDFInt.
    void TypeInt(const char* key);
    void TypeHintElements();
};
