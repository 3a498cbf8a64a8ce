// The note, free text, stamp and popup annotations.
#pragma once

#include "interactive/CPDFAnnotation.h"

class CPDFBorderEffect;

// A note; types State and StateModel as text.
class CPDFTextAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFTextAnnot, "Text", 0x1);
    VESK_KEY_ACCESSORS(CPDFObject, State);
    VESK_KEY_ACCESSORS(CPDFObject, StateModel);
};

// Text shown on the page; types Q (integer), DS (text), BE and RD.
class CPDFFreeTextAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFFreeTextAnnot, "FreeText", 0x4);
    VESK_KEY_ACCESSORS(CPDFObject, Q);
    VESK_KEY_ACCESSORS(CPDFObject, DS);
    VESK_KEY_ACCESSORS(CPDFBorderEffect, BE);
    VESK_KEY_ACCESSORS(CPDFRect, RD);
};

// A rubber stamp; Name stays as read.
class CPDFStampAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFStampAnnot, "Stamp", 0x1000);
    CPDFObject* Get_Name() const;
    // A stamp that brings its own appearance rather than naming a standard one.
    bool IsCustomStamp() const override;
};

// The pop-up window of the annotation under Parent; neither owns the other.
class CPDFPopupAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFPopupAnnot, "Popup", 0x8000);
    // The annotation Parent leads to; null when it is missing or untyped.
    CPDFAnnotation* Get_Parent(CPDFObjRef* reference = nullptr) const;
    // Parent becomes a reference with parent's numbers.
    bool Set_Parent(const CPDFObjRef& parent);
};
