// CFDFCatalog: the root dictionary of an FDF document.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFSignature;

// Load requires FDF and types Sig as a signature dictionary; FDF stays the
// dictionary it was read as (its own entries are not typed here).
class CFDFCatalog : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 45;

    CFDFCatalog();
    ~CFDFCatalog() override;

    // An FDF entry that is a dictionary (resolved through doc).
    static bool IsFDFCatalog(CPDFDoc* doc, const CPDFDict& dict);

    // A new FDF document's root: FDF a new empty dictionary, stored directly.
    bool Create(CPDFDoc* doc);
    // Takes over a root as read (parsed is left empty) and types Sig when
    // the signature recogniser accepts it; false without FDF or on another
    // failure (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // Getters resolve references and write the reference of an indirect
    // value to reference; null when the value is missing or of another kind.
    CPDFDict* Get_FDF(CPDFObjRef* reference = nullptr) const;
    CPDFSignature* Get_Sig(CPDFObjRef* reference = nullptr) const;
};
