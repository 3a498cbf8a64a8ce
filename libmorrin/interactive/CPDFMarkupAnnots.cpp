// The text-markup and shape annotations: recognisers, loaders and accessors.
#include "CPDFMarkupAnnots.h"

#include "document/CPDFPlainDicts.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFRect.h"

namespace {

// Turns parsed annotation dictionaries into the twelve text-markup and shape classes. A subtype
// definition says which entry, if any, a dictionary must have to be recognised. Load then takes it
// through LoadShared, or through LoadWith and a lambda when the class has entries of its own to
// type. The accessors return those entries under their typed classes, so they rely on Load having
// run first.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

void TypeBorderEffect(CPDFDict& annot, CPDFDoc* doc)
{
    CPDFTyping::TypeKey(annot, doc, "BE", CPDFObject::kDictionary, CPDFTyping::Loaded<CPDFBorderEffect>());
}

void TypeDifferences(CPDFDict& annot, CPDFDoc* doc)
{
    // Squares, circles and carets hand RD out as a CPDFRect, which holds only because this step
    // replaces the array.
    CPDFTyping::TypeKey(annot, doc, "RD", CPDFObject::kArray, CPDFTyping::RectFromArray);
}

// The own entries of squares and circles.
void TypeShapeKeys(CPDFDict& annot, CPDFDoc* doc)
{
    TypeBorderEffect(annot, doc);
    TypeDifferences(annot, doc);
}

} // namespace

// The second argument names the needed entry and the third its permitted kinds; nullptr with 0
// asks for none. A Polygon thus needs a Vertices array, while a Line is recognised without an
// entry of its own.
VESK_DEFINE_ANNOT_SUBTYPE(CPDFLineAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFSquareAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFCircleAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFPolygonAnnot, "Vertices", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFPolyLineAnnot, "Vertices", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFHighlightAnnot, "QuadPoints", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFUnderlineAnnot, "QuadPoints", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFSquigglyAnnot, "QuadPoints", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFStrikeOutAnnot, "QuadPoints", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFCaretAnnot, nullptr, 0)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFInkAnnot, "InkList", kArray)
VESK_DEFINE_ANNOT_SUBTYPE(CPDFRedactAnnot, nullptr, 0)

// ---- loaders

bool CPDFLineAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFSquareAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The lambda works on this object, not on parsed, so it can type an entry only once the object
    // holds it.
    return LoadWith(doc, parsed, [&] { TypeShapeKeys(*this, doc); });
}

bool CPDFCircleAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] { TypeShapeKeys(*this, doc); });
}

bool CPDFPolygonAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // BE alone is typed: a polygon has no RD accessor, and its Vertices array stays as read.
    return LoadWith(doc, parsed, [&] { TypeBorderEffect(*this, doc); });
}

bool CPDFPolyLineAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // Unlike a polygon, a polyline has no BE accessor, so nothing is typed beyond the shared
    // entries.
    return LoadShared(doc, parsed);
}

bool CPDFHighlightAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFUnderlineAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFSquigglyAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFStrikeOutAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFCaretAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] { TypeDifferences(*this, doc); });
}

bool CPDFInkAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadShared(doc, parsed);
}

bool CPDFRedactAnnot::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadWith(doc, parsed, [&] {
        // The mask admits each of the three number kinds, so Q becomes an integer object whichever
        // way the file wrote it.
        CPDFTyping::TypeKey(*this, doc, "Q", kNumberTypes, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(*this, doc, "OverlayText", kString, CPDFTyping::TextFromString);
        // TypeElements applies the mask to the array's elements, not to the entry's value: an
        // array of three numbers stays one array and ends with three integers.
        CPDFTyping::TypeElements(*this, doc, "ADBE_OverlayCode", kNumberTypes, CPDFTyping::IntFromNumber);
    });
}

// ---- accessors

VESK_DEFINE_KEY_ACCESSORS(CPDFSquareAnnot, CPDFBorderEffect, BE)
VESK_DEFINE_KEY_ACCESSORS(CPDFSquareAnnot, CPDFRect, RD)
VESK_DEFINE_KEY_ACCESSORS(CPDFCircleAnnot, CPDFBorderEffect, BE)
VESK_DEFINE_KEY_ACCESSORS(CPDFCircleAnnot, CPDFRect, RD)
VESK_DEFINE_KEY_ACCESSORS(CPDFPolygonAnnot, CPDFBorderEffect, BE)
VESK_DEFINE_KEY_ACCESSORS(CPDFCaretAnnot, CPDFRect, RD)
VESK_DEFINE_KEY_ACCESSORS(CPDFRedactAnnot, CPDFObject, Q)
VESK_DEFINE_KEY_ACCESSORS(CPDFRedactAnnot, CPDFObject, OverlayText)

CPDFObject* CPDFRedactAnnot::Get_ADBE_OverlayCode() const
{
    // The array itself is returned, its numbers already made integers by Load.
    return GetObj(GetOwner(), "ADBE_OverlayCode");
}
