// AnnotStandIns: the least of the annotation and form layer that copying a
// page needs, working on annotations as plain dictionaries. To be replaced by
// the typed annotation, field and interactive-form classes.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFObject.h"

class CPDFArray;
class CPDFDict;
class CPDFDoc;

namespace AnnotStandIns {

// Subtype bits of the annotations the page copy tells apart.
constexpr uint32_t kLink = 2;
constexpr uint32_t kPopup = 0x8000;
constexpr uint32_t kWidget = 0x80000;

// The subtype bit of annot; 0 for any subtype not named above.
uint32_t GetSubtype(CPDFDoc* doc, const CPDFDict& annot);

// A widget of a signature field (FT /Sig, own or inherited) that holds a V.
bool IsSignedSignature(CPDFDoc* doc, const CPDFDict& annot);

// A new dictionary in target holding a copy of every entry of annot, except
// those that name objects outside the copy: P, Popup, Parent and IRT
// are left out (the caller sets them), and the page reference that starts an explicit
// destination (Dest, or D of a GoTo action A) keeps the source numbers, for
// the caller to renumber; such a destination and its action are copied as
// direct objects of the annotation, so that no later copy shares them. A
// widget stands alone: it takes the field entries it inherits, its fully
// qualified name as T, and no Kids. Null on failure. annot is left as it was.
std::unique_ptr<CPDFDict> Duplicate(CPDFDoc* target, CPDFDoc* source, CPDFDict& annot);

// The reference stored under key (Popup, Parent, P); unset when the entry is
// absent or direct.
CPDFObjRef GetRef(const CPDFDict& annot, const char* key);
// Stores a reference with the numbers of reference under key.
bool SetRef(CPDFDict& annot, const char* key, const CPDFObjRef& reference);

// The explicit destination array: Dest, else D of a GoTo action A; null for
// a named destination, another action or none.
CPDFArray* GetDestArray(CPDFDoc* doc, const CPDFDict& annot);

} // namespace AnnotStandIns
