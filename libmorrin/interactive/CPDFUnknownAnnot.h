// CPDFUnknownAnnot: an annotation whose subtype no annotation class types.
#pragma once

#include "interactive/CPDFAnnotation.h"

// Only the shared entries are typed; the copy holds every entry.
class CPDFUnknownAnnot : public CPDFAnnotation
{
public:
    CPDFUnknownAnnot();
    ~CPDFUnknownAnnot() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};
