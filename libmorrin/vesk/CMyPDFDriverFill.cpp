// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Load.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFPageDescOp.h"
#include "content/CPDFTextOp.h"
#include "document/CPDFPage.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "object/CPDFDocStruct.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFBorderStyle.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFTxField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/FieldLooks.h"
#include "vesk/FieldValues.h"

namespace {

constexpr int kLeftQuadding = 0;

template <class T>
T* As(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
}

// The field, or its nearest ancestor, that holds key; null when none does.
CPDFDict* HolderOf(CPDFField& field, const char* key)
{
    if (field.HasKey(key))
        return &field;
    CPDFDict* holder = nullptr;
    return field.FindInherited(key, nullptr, &holder) ? holder : nullptr;
}

// The widget or the node up to its field's name that holds key; null when none does. A
// value above the name is a field's whose kids the widget's field is one of.
CPDFDict* FieldHolderOf(CPDFDoc* doc, CPDFField& widget, const char* key)
{
    if (widget.HasKey(key))
        return &widget;
    if (widget.HasKey("T"))
        return nullptr;
    CPDFDict* holder = nullptr;
    InteractiveTyping::WalkParents(doc, widget, [&](CPDFDict& node, const CPDFObjRef&) {
        if (node.HasKey(key))
            holder = &node;
        return holder || node.HasKey("T");
    });
    return holder;
}

// AS of one button widget for the value.
bool SetAppearanceState(CPDFDoc* doc, CPDFDict& widget, const CPDFName* value)
{
    return widget.SetObj(doc, "AS", CPDFName::CreateFromText(FieldValues::StateFor(doc, widget, value)));
}

// The widgets that the button's value sets: see FieldValues::ForEachStateWidget.
bool ApplyButtonStates(CPDFDoc* doc, CPDFBtnField& widget)
{
    auto* value = As<CPDFName>(widget.Get_V());
    return FieldValues::ForEachStateWidget(doc, widget,
                                           [&](CPDFDict& kid) { return SetAppearanceState(doc, kid, value); });
}

bool ApplyQuadding(CPDFDoc* doc, CPDFField& widget, int quadding)
{
    if (quadding == CField::kNotGiven)
        return true;
    CPDFDict* holder = HolderOf(widget, "Q");
    if (quadding == kLeftQuadding && !holder)
        return true;
    return (holder ? holder : &widget)->SetObj(doc, "Q", std::make_unique<CPDFInt>(quadding));
}

}  // namespace

bool CMyPDFDriver::ProcessFields(CPDFArray* annots)
{
    if (!annots)
        return true;
    CPDFDoc* doc = doc_.get();
    int32_t pageNumber = doc->GetPageCount();
    // Renamed once every widget is filled: a field's new name would change the full
    // names of the fields below it, which are found by the names they had. The names
    // renamed are the fields done.
    std::vector<CPDFString*> partialNames;
    std::set<std::string> renamed;
    // Each field renamed, by one of its widgets, and its full name before (in renamed).
    std::vector<std::pair<CPDFField*, const std::string*>> renames;
    int count = annots->GetCount();
    for (int index = 0; index < count; ++index) {
        auto* widget = As<CPDFField>(annots->GetObj(doc, index));
        CPDFDict* nameHolder = widget ? HolderOf(*widget, "T") : nullptr;
        auto* partialName = nameHolder ? As<CPDFString>(nameHolder->GetObj(doc, "T")) : nullptr;
        if (!partialName)
            continue;
        // The caller's titles are host text; fields are told apart by their names' text.
        CField* field = fieldCache_.FindField(widget->GetFullName());
        std::string fullText = widget->GetFullText();
        const bool done = renamed.count(fullText) != 0;
        DropFieldAppearance(*widget);
        // Every widget of a filled field loses the template's rich text: a copy holds a
        // field node's RV on each of its widgets.
        if (field && !CPDFTyping::Guard([&] { return RemoveRichText(*widget); }))
            continue;
        // A field is filled, given its looks and renamed at its first widget.
        if (done)
            continue;
        if (field && !CPDFTyping::Guard([&] {
                RemoveFieldValue(*widget);
                return SetFieldValue(*field, *widget);
            }))
            continue;
        if (field && !CPDFTyping::Guard([&] { return ApplyFieldLooks(*field, *widget); }))
            continue;
        partialNames.push_back(partialName);
        renames.emplace_back(widget, &*renamed.insert(std::move(fullText)).first);
    }
    for (CPDFString* partialName : partialNames)
        FieldValues::Rename(*partialName, pageNumber);
    // A field's name now is read once all are renamed: a field below another gains the
    // -N of each name above it that was renamed too (r1-N.choice1-N), and only those.
    std::map<std::string, std::string> names;
    for (const auto& [widget, before] : renames)
        names.emplace(*before, widget->GetFullText());
    return RenameScriptFields(names);
}

bool CMyPDFDriver::RenameScriptFields(const std::map<std::string, std::string>& renames)
{
    if (renames.empty() || !page_)
        return true;
    CPDFDoc* doc = doc_.get();
    return CPDFTyping::Guard([&] {
        return CPDFJavaScriptAct::ForEachOnPage(
            doc, *page_, [&](CPDFDict& action) { return CPDFJavaScriptAct::RenameFieldNames(doc, action, renames); });
    });
}

void CMyPDFDriver::DropFieldAppearance(CPDFField& widget)
{
    uint32_t kind = widget.GetFieldKind();
    if (kind != CPDFField::kTextField && kind != CPDFField::kChoiceField && kind != CPDFField::kSignatureField)
        return;
    // The appearance of a kept template's widget is a copy every copy of the page names
    // through the hint map: the widget lets go of it, and the next page names it again
    // instead of copying it anew. Deleting it would make every page copy it again.
    if (pageFromKeptTemplate_)
        widget.TakeAtom("AP");
    else
        widget.RemoveAppearance();
}

void CMyPDFDriver::RemoveFieldValue(CPDFField& widget)
{
    if (widget.GetFieldKind() == CPDFField::kChoiceField) {
        if (CPDFDict* holder = FieldHolderOf(doc_.get(), widget, "I"))
            holder->RemoveObj(doc_.get(), "I");
    }
    if (CPDFDict* holder = FieldHolderOf(doc_.get(), widget, "V"))
        holder->RemoveObj(doc_.get(), "V");
}

bool CMyPDFDriver::RemoveRichText(CPDFField& widget)
{
    // A viewer that draws rich text shows RV instead of V: the template's rich text goes
    // with its value, from the widget and every node up to the field's name.
    std::vector<CPDFDict*> nodes{&widget};
    if (!widget.HasKey("T")) {
        InteractiveTyping::WalkParents(doc_.get(), widget, [&](CPDFDict& node, const CPDFObjRef&) {
            nodes.push_back(&node);
            return node.HasKey("T");
        });
    }
    for (CPDFDict* node : nodes) {
        // A kept template's rich text stream is a copy that every copy of the page names
        // through the hint map, also the copies that keep their value: it is let go of,
        // not deleted.
        if (pageFromKeptTemplate_)
            node->TakeAtom("RV");
        else
            node->RemoveObj(doc_.get(), "RV");
    }
    return true;
}

bool CMyPDFDriver::SetFieldValue(const CField& field, CPDFField& widget)
{
    std::unique_ptr<CPDFObject> value = FieldValues::ValueFor(widget, field);
    if (!value)
        return true;
    CPDFDict* holder = HolderOf(widget, "T");
    return holder && holder->SetObj(doc_.get(), "V", std::move(value));
}

bool CMyPDFDriver::ApplyFieldLooks(const CField& field, CPDFField& widget)
{
    CPDFDoc* doc = doc_.get();
    if (!FieldLooks::Apply(doc, widget, field))
        return false;
    if (auto* button = As<CPDFBtnField>(&widget))
        return ApplyButtonStates(doc, *button);
    if (As<CPDFTxField>(&widget))
        return ApplyQuadding(doc, widget, field.quadding);
    return true;
}
