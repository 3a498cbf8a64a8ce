// CPDFWidgetFields: the field that a widget of a document's page fills, found one way for
// the page copy and for whoever asks which fields a page holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "object/CPDFObject.h"

class CPDFDict;
class CPDFDoc;
class CPDFField;

// A hash of an object reference, for the sets of references the walks keep.
struct ObjRefHash
{
    size_t operator()(const CPDFObjRef& reference) const
    {
        return std::hash<int64_t>()((static_cast<int64_t>(reference.objNum) << 16) ^ reference.genNum);
    }
};

// A widget's field is its own dictionary typed as a field; a widget that names no Parent
// nor a name of its own but that a field's Kids list is a widget of that field. The fields
// whose Kids list widgets are found in an index of the document's field tree, made once
// through the bounded walk at the first widget that needs it.
class CPDFWidgetFields
{
public:
    // A widget listed only in a field's Kids seen as a widget of that field: its entries
    // are lent, with that Parent, to a field of its kind while the view lives, and given
    // back as they were when it goes. Without a Parent (an unset parentRef): a field node
    // that is a widget itself, seen as the field it is.
    class Lent
    {
    public:
        Lent(CPDFDoc& doc, CPDFDict& widget, const CPDFObjRef& parentRef);
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

        // The field; null when the widget is none of any field's kind.
        CPDFField* Get() const { return field_.get(); }

    private:
        CPDFDict& widget_;
        const bool wasRaw_;
        bool parented_ = false;
        std::unique_ptr<CPDFField> field_;
    };

    explicit CPDFWidgetFields(CPDFDoc& doc) : doc_(doc) {}

    // The field that annot (at annotRef; unset for a direct one) stands for: its own, or the
    // field lent to a widget that a field's Kids list, or to a field node that is a widget
    // too, which lent then holds and which stands in for annot while lent lives. Null when
    // annot is no field. named, when given, tells whether the field has a full name (one
    // not empty: see InteractiveTyping::HasFullName).
    CPDFField* FieldOf(CPDFDict& annot, const CPDFObjRef& annotRef, std::unique_ptr<Lent>* lent,
                       bool* named = nullptr);
    // The field whose Kids name the widget at widgetRef; unset when none does.
    CPDFObjRef ListingField(const CPDFObjRef& widgetRef);
    // A signature field whose V, own or inherited, is found: a copy leaves it out.
    static bool IsSigned(const CPDFField& field);

private:
    void IndexKids();

    CPDFDoc& doc_;
    // The field nodes by the kids they list.
    std::map<CPDFObjRef, CPDFObjRef> listingFields_;
    bool indexed_ = false;
};
