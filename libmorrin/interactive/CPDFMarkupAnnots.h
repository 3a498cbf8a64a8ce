// The text-markup and shape annotations: line, square, circle, polygon,
// polyline, highlight, underline, squiggly, strike-out, caret, ink and
// redaction.
#pragma once

#include "interactive/CPDFAnnotation.h"

class CPDFBorderEffect;

// Shapes and markup draw nothing here: their appearance streams are copied as
// read. QuadPoints, Vertices and InkList stay as read.
class CPDFLineAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFLineAnnot, "Line", 0x8);
};

// Types BE (a border effect) and RD (a rectangle of four elements).
class CPDFSquareAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFSquareAnnot, "Square", 0x10);
    VESK_KEY_ACCESSORS(CPDFBorderEffect, BE);
    VESK_KEY_ACCESSORS(CPDFRect, RD);
};

// Types BE and RD, as a square does.
class CPDFCircleAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFCircleAnnot, "Circle", 0x20);
    VESK_KEY_ACCESSORS(CPDFBorderEffect, BE);
    VESK_KEY_ACCESSORS(CPDFRect, RD);
};

// Needs a Vertices array; types BE.
class CPDFPolygonAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFPolygonAnnot, "Polygon", 0x40);
    VESK_KEY_ACCESSORS(CPDFBorderEffect, BE);
};

// Needs a Vertices array.
class CPDFPolyLineAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFPolyLineAnnot, "PolyLine", 0x80);
};

// The four text markups need a QuadPoints array.
class CPDFHighlightAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFHighlightAnnot, "Highlight", 0x100);
};

class CPDFUnderlineAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFUnderlineAnnot, "Underline", 0x200);
};

class CPDFSquigglyAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFSquigglyAnnot, "Squiggly", 0x400);
};

class CPDFStrikeOutAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFStrikeOutAnnot, "StrikeOut", 0x800);
};

// Types RD.
class CPDFCaretAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFCaretAnnot, "Caret", 0x2000);
    VESK_KEY_ACCESSORS(CPDFRect, RD);
};

// Needs an InkList array.
class CPDFInkAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFInkAnnot, "Ink", 0x4000);
};

// Types Q as an integer, OverlayText as text and each number of the
// ADBE_OverlayCode array as an integer, in place.
class CPDFRedactAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFRedactAnnot, "Redact", 0x200000);
    VESK_KEY_ACCESSORS(CPDFObject, Q);
    VESK_KEY_ACCESSORS(CPDFObject, OverlayText);
    CPDFObject* Get_ADBE_OverlayCode() const;
};
