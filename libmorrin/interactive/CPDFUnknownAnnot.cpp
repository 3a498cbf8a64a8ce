// Annotations of subtypes that no annotation class types.
#include "CPDFUnknownAnnot.h"

// Holds an annotation under kind 0, which SubtypeKind does not take as an answer; loading is left
// to the base class, and a failed copy gives null.
CPDFUnknownAnnot::CPDFUnknownAnnot() : CPDFAnnotation(0, "Unknown") {}

CPDFUnknownAnnot::~CPDFUnknownAnnot() = default;

bool CPDFUnknownAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFAnnotation::Load(doc, parsed, false);
}

std::unique_ptr<CPDFObject> CPDFUnknownAnnot::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFUnknownAnnot>();
    if (!DuplicateAnnot(*copy, *this, target, source))
        return nullptr;
    return copy;
}
