// CPDFWidgetFields: a widget's field, its own or lent from the field whose Kids list it.
#include "CPDFWidgetFields.h"

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "document/CPDFCatalog.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "file/CPDFFileStruct.h"
#include "pdfdoc/CPDFDoc.h"

// Without a valid parentRef the widget is typed as it stands. If Parent cannot be set, field_
// stays null and parented_ false, so the destructor then restores the raw flag alone.
CPDFWidgetFields::Lent::Lent(CPDFDoc& doc, CPDFDict& widget, const CPDFObjRef& parentRef)
    : widget_(widget), wasRaw_(widget.IsRaw())
{
    if (parentRef.IsValid()) {
        if (!widget.SetRef("Parent", parentRef))
            return;
        // Set only once the entry is in, so that the destructor takes out no Parent it did not
        // add.
        parented_ = true;
    }
    field_ = CPDFField::CreateField(&doc, widget);
}

CPDFWidgetFields::Lent::~Lent()
{
    // The entries go back to the widget first: the Parent added by the constructor is among them
    // and can be taken from widget_ only after the swap.
    if (field_) {
        widget_.Swap(*field_);
        CPDFTyping::Handover(*field_, widget_);
    }
    if (parented_)
        widget_.TakeAtom("Parent");
    widget_.SetRaw(wasRaw_);
}

CPDFField* CPDFWidgetFields::FieldOf(CPDFDict& annot, const CPDFObjRef& annotRef, std::unique_ptr<Lent>* lent,
                                     bool* named)
{
    // The answer, with whether it has a name when asked: the one worked out here, else its own.
    bool hasName = false;
    // known means that hasName already holds the answer; otherwise the name is looked up, and only
    // when the caller asked for it. A null field gives false.
    auto answer = [&](CPDFField* found, bool known) {
        if (named)
            *named = found && (known ? hasName : InteractiveTyping::HasFullName(&doc_, *found));
        return found;
    };
    auto* field = TypedCast<CPDFField>(&annot);
    // A field node that is a widget itself, its Kids its other widgets (Scribus writes a
    // radio group so, with the Rect [0 0 0 0]): the field of its name.
    if (!field && annot.HasKey("Kids") && annot.HasKey("T") && CPDFField::IsWidget(&doc_, annot)) {
        *lent = std::make_unique<Lent>(doc_, annot, CPDFObjRef());
        return answer((*lent)->Get(), false);
    }
    if (field)
        hasName = InteractiveTyping::HasFullName(&doc_, *field);
    // The index is asked only for a widget with its own reference, no Parent and no full name; any
    // other annot keeps its own field, which may be null.
    if ((field && hasName) || !annotRef.IsValid() || annot.HasKey("Parent") || !CPDFField::IsWidget(&doc_, annot))
        return answer(field, true);
    const CPDFObjRef listing = ListingField(annotRef);
    if (!listing.IsValid())
        return answer(field, true);
    *lent = std::make_unique<Lent>(doc_, annot, listing);
    // When no field can be made of the lent widget, the answer falls back to annot's own field,
    // though lent still holds the view.
    return (*lent)->Get() ? answer((*lent)->Get(), false) : answer(field, true);
}

CPDFObjRef CPDFWidgetFields::ListingField(const CPDFObjRef& widgetRef)
{
    if (!indexed_) {
        // Set before the index is built, so a document without a form is not searched again;
        // fields added later are not seen.
        indexed_ = true;
        IndexKids();
    }
    auto found = listingFields_.find(widgetRef);
    return found != listingFields_.end() ? found->second : CPDFObjRef();
}

bool CPDFWidgetFields::IsSigned(const CPDFField& field)
{
    // The kind is tested first because the cast is valid for a signature field alone.
    return field.GetFieldKind() == CPDFField::kSignatureField && static_cast<const CPDFSigField&>(field).IsSigned();
}

void CPDFWidgetFields::IndexKids()
{
    CPDFTrailer* trailer = doc_.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
    CPDFArray* fields = form ? form->Get_Fields() : nullptr;
    if (!fields)
        return;
    BoundedWalk<CPDFObjRef, ObjRefHash> walk({"the field tree", Limits::kFieldTreeDepth, Limits::kFieldTreeNodes});
    auto step = [&](const CPDFObjRef& nodeRef, int, BoundedWalk<CPDFObjRef, ObjRefHash>::Children& kids) {
        // A node the file cannot give fails the walk: its widgets would lose their field.
        auto* node = ObjectCast<CPDFDict>(nodeRef.IsValid() ? doc_.Resolve(nodeRef) : nullptr, CPDFObject::kDictionary);
        auto* array = node ? ObjectCast<CPDFArray>(InteractiveTyping::ReadEntry(&doc_, *node, "Kids"), CPDFObject::kArray)
                           : nullptr;
        for (int i = 0; array && i < array->GetCount(); ++i) {
            CPDFObjRef kidRef;
            if (!array->GetRef(i, &kidRef))
                continue;
            // The first node to list a kid keeps it, as emplace does not overwrite. With 7 0 R and
            // 8 0 R in the Kids of 5 0 R, both lead to 5 0 R. Kids that are field nodes are
            // entered too; direct kids have no reference to be found by and are skipped.
            listingFields_.emplace(kidRef, nodeRef);
            kids.Add(kidRef);
        }
        return true;
    };
    for (int i = 0; i < fields->GetCount(); ++i) {
        CPDFObjRef top;
        if (fields->GetRef(i, &top))
            walk.Preorder(top, step);
    }
}
