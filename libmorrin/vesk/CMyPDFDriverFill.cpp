// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Load.h"
#include "base/ScopeGuard.h"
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
constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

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

// The full names of a page's widgets, each built once: its text tells the page's fields
// apart, its host text finds the caller's field. The widgets without a name of their own
// under one parent (the buttons of a radio group, one after the other) share their
// field's names, found by the parent's reference.
class WidgetNames
{
public:
    WidgetNames(CPDFDoc* doc, const FieldCache& fields) : doc_(doc), fields_(fields), filling_(fields.GetCount() > 0) {}

    // Reads the names of widget, whose name (or its field's) is partialName (ownName:
    // whether widget holds T itself): field gets the caller's field of that name (null:
    // none); returns the name's text, valid until the next read.
    const std::string& Read(CPDFField& widget, const CPDFString& partialName, bool ownName, CField** field)
    {
        CPDFObjRef parent;
        if (!ownName)
            InteractiveTyping::ParentOf(doc_, widget, &parent);
        if (!parent.IsValid() || parent != parent_) {
            parent_ = parent;
            // Most widgets are a field alone: their own name is their full name, without a walk up.
            if (ownName && !InteractiveTyping::NamesParent(widget)) {
                text_.clear();
                InteractiveTyping::TextBytes{partialName.GetText(), partialName.GetLength()}.AppendUTF8(text_);
            } else {
                text_ = InteractiveTyping::FullFieldNameText(widget.GetOwner(), widget);
            }
            // The caller's titles are host text: a page that fills no field needs none of its names so.
            field_ = filling_ ? FindField(widget) : nullptr;
        }
        *field = field_;
        return text_;
    }

private:
    // The caller's field of the full name of widget, whose text text_ holds. Printable
    // ASCII is its own host text.
    CField* FindField(CPDFField& widget)
    {
        if (IsPrintableASCII(text_))
            return fields_.FindField(std::string_view(text_));
        return fields_.FindField(HostName(widget));
    }

    // The host text of the full name of widget, whose text text_ holds; empty when a
    // character of it has none.
    const TempString& HostName(CPDFField& widget)
    {
        std::vector<uint16_t> fullName = InteractiveTyping::FullFieldName(widget.GetOwner(), widget);
        terminated_.assign(fullName.begin(), fullName.end());
        terminated_.push_back(0);
        if (IsShiftJISText(terminated_.data()))
            AssignHostFromUnicode(host_, terminated_.data());
        else
            host_.Assign("", 0);
        return host_;
    }

    CPDFDoc* doc_;
    const FieldCache& fields_;
    const bool filling_;
    // The names last read, and the parent of their widget when it has no name of its own.
    CPDFObjRef parent_;
    CField* field_ = nullptr;
    std::string text_;
    // Buffers the names of a page share.
    std::vector<uint16_t> terminated_;
    TempString host_;
};

// Whether value is a dictionary with an action of its own (A) or additional actions (AA):
// the actions a page's walk over it and its annotations starts from. The two keys order
// next to each other, so one search finds either: the first key not before A is A, AA
// or a key after both.
bool HoldsActions(CPDFObject* value)
{
    static const CPDFName::Wanted kAction("A");
    static const CPDFName::Wanted kAdditionalActions("AA");
    auto* holder = ObjectCast<CPDFDict>(value, CPDFObject::kDictionary);
    if (!holder)
        return false;
    const CPDFDict::Entries& entries = holder->GetEntries();
    if (entries.IsEmpty())
        return false;
    const CPDFDict::Entries::Entry* end = &entries.At(0) + entries.GetCount();
    const CPDFDict::Entries::Entry* at =
        std::lower_bound(&entries.At(0), end, kAction, [](const CPDFDict::Entries::Entry& entry, const CPDFName::Wanted& wanted) {
            return entry.first < wanted;
        });
    for (; at != end && (at->first.IsShort(kAction) || at->first.IsShort(kAdditionalActions)); ++at) {
        if (at->second)
            return true;
    }
    return false;
}

// The rich text of node goes. A kept template's rich text stream is a copy that every copy
// of the page names through the hint map, also the copies that keep their value: it is let
// go of, not deleted.
void RemoveRichTextOf(CPDFDoc* doc, CPDFDict& node, bool keptTemplate)
{
    static const CPDFName kRichText("RV");
    static const CPDFName::Wanted kRichTextWanted("RV");
    // Mostly there is none: finding that out costs less than taking it out.
    if (keptTemplate && node.GetAtom(kRichTextWanted))
        node.TakeAtom(kRichText);
    else if (!keptTemplate)
        node.RemoveObj(doc, kRichText);
}

}  // namespace

bool CMyPDFDriver::ProcessFields(CPDFArray* annots)
{
    if (!annots)
        return true;
    static const CPDFName::Wanted kPartialName("T");
    CPDFDoc* doc = doc_.get();
    const std::string suffix = FieldValues::RenameSuffix(doc->GetPageCount());
    // Renamed once every widget is filled: a field's new name would change the full
    // names of the fields below it, which are found by the names they had. The names
    // renamed are the fields done.
    std::vector<CPDFString*> partialNames;
    std::unordered_set<std::string> renamed;
    std::vector<RenamedField> renames;
    int count = annots->GetCount();
    partialNames.reserve(static_cast<size_t>(count));
    renamed.reserve(static_cast<size_t>(count));
    renames.reserve(static_cast<size_t>(count));
    WidgetNames names(doc, fieldCache_);
    std::string renamedBytes;
    // A page whose page object and annotations hold no action runs no script to rename.
    bool holdsActions = page_ && HoldsActions(page_);
    for (int index = 0; index < count; ++index) {
        CPDFObject* annot = annots->GetObj(doc, index);
        holdsActions = holdsActions || HoldsActions(annot);
        auto* widget = TypedCast<CPDFField>(annot);
        // Mostly the widget holds its name: no search above it.
        CPDFDict* nameHolder = widget && widget->GetAtom(kPartialName) ? widget : nullptr;
        if (widget && !nameHolder)
            nameHolder = HolderOf(*widget, "T");
        auto* partialName = nameHolder ? ObjectCast<CPDFString>(nameHolder->GetObj(doc, kPartialName), kStringTypes) : nullptr;
        if (!partialName)
            continue;
        CField* field = nullptr;
        const std::string& fullText = names.Read(*widget, *partialName, nameHolder == widget, &field);
        const bool done = renamed.count(fullText) != 0;
        DropFieldAppearance(*widget);
        // Every widget of a filled field loses the template's rich text: a copy holds a
        // field node's RV on each of its widgets.
        if (field && !CPDFTyping::Guard([&] { return RemoveRichText(*widget, nameHolder == widget); }))
            continue;
        // A field is filled, given its looks and renamed at its first widget.
        if (done)
            continue;
        if (field && !CPDFTyping::Guard([&] { return ReplaceFieldValue(*field, *widget); }))
            continue;
        if (field && !CPDFTyping::Guard([&] { return ApplyFieldLooks(*field, *widget); }))
            continue;
        partialNames.push_back(partialName);
        renames.push_back({widget, &*renamed.insert(fullText).first});
    }
    for (CPDFString* partialName : partialNames)
        FieldValues::Rename(*partialName, suffix, renamedBytes);
    return !holdsActions || RenameScriptFields(renames);
}

bool CMyPDFDriver::RenameScriptFields(const std::vector<RenamedField>& renames)
{
    if (renames.empty() || !page_)
        return true;
    CPDFDoc* doc = doc_.get();
    // A field's name now is read once all are renamed: a field below another gains the
    // -N of each name above it that was renamed too (r1-N.choice1-N), and only those.
    // They are read at the first script: a page that runs none needs them not.
    std::map<std::string, std::string> names;
    auto readNames = [&] {
        for (const RenamedField& field : renames)
            names.emplace(*field.before, field.widget->GetFullText());
    };
    return CPDFTyping::Guard([&] {
        return CPDFJavaScriptAct::ForEachOnPage(doc, *page_, [&](CPDFDict& action) {
            if (names.empty())
                readNames();
            return CPDFJavaScriptAct::RenameFieldNames(doc, action, names);
        });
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
    static const CPDFName kAppearance("AP");
    if (pageFromKeptTemplate_)
        widget.TakeAtom(kAppearance);
    else
        widget.RemoveAppearance();
}

bool CMyPDFDriver::ReplaceFieldValue(const CField& field, CPDFField& widget)
{
    static const CPDFName kValue("V");
    static const CPDFName::Wanted kValueWanted("V");
    CPDFDoc* doc = doc_.get();
    if (widget.GetFieldKind() == CPDFField::kChoiceField) {
        if (CPDFDict* holder = FieldHolderOf(doc, widget, "I"))
            holder->RemoveObj(doc, "I");
    }
    // Mostly the widget is its own field and holds a direct value: the new value takes the
    // entry of the old one, which writes the same dictionary as removing the old value and
    // adding the new, without moving the entries behind it out and back.
    const CPDFAtom* held = widget.GetAtom(kValueWanted);
    if (!held || held->IsRef() || !widget.HasKey("T")) {
        if (CPDFDict* holder = FieldHolderOf(doc, widget, "V"))
            holder->RemoveObj(doc, kValue);
        return SetFieldValue(field, widget);
    }
    // The old value goes also when the field gives none or making it fails.
    bool replaced = false;
    ScopeGuard removeOld([&] {
        if (!replaced)
            widget.RemoveObj(doc, kValue);
    });
    std::unique_ptr<CPDFObject> value = FieldValues::ValueFor(widget, field);
    if (!value)
        return true;
    replaced = true;
    return widget.SetObj(doc, kValue, std::move(value));
}

bool CMyPDFDriver::RemoveRichText(CPDFField& widget, bool ownName)
{
    // A viewer that draws rich text shows RV instead of V: the template's rich text goes
    // with its value, from the widget and every node up to the field's name.
    std::vector<CPDFDict*> nodes;
    if (!ownName) {
        InteractiveTyping::WalkParents(doc_.get(), widget, [&](CPDFDict& node, const CPDFObjRef&) {
            nodes.push_back(&node);
            return node.HasKey("T");
        });
    }
    RemoveRichTextOf(doc_.get(), widget, pageFromKeptTemplate_);
    for (CPDFDict* node : nodes)
        RemoveRichTextOf(doc_.get(), *node, pageFromKeptTemplate_);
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
    if (auto* button = FieldValues::OfKind<CPDFBtnField>(widget, CPDFField::kButtonField))
        return ApplyButtonStates(doc, *button);
    if (widget.GetFieldKind() == CPDFField::kTextField)
        return ApplyQuadding(doc, widget, field.quadding);
    return true;
}
