// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Limits.h"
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
#include "interactive/JavaScriptNames.h"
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
// The keys the fill looks for, made once: a page reads them for every widget.
const CPDFName::Wanted kAction("A");
const CPDFName::Wanted kAdditionalActions("AA");
const CPDFName::Wanted kAppearance("AP");
const CPDFName::Wanted kParent("Parent");
const CPDFName::Wanted kRichText("RV");
const CPDFName::Wanted kPartialName("T");
const CPDFName::Wanted kValue("V");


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

// Reads into above the nodes above widget up to the first that holds T, the nearest first;
// none for a widget that holds its name.
void ReadNodesAbove(CPDFDoc* doc, CPDFField& widget, bool ownName, std::vector<CPDFDict*>& above)
{
    above.clear();
    if (ownName)
        return;
    InteractiveTyping::WalkParents(doc, widget, [&](CPDFDict& node, const CPDFObjRef&) {
        above.push_back(&node);
        return node.HasKey("T");
    });
}

// Removes key from holder; true when that let go of an object of the table (the value was
// a reference).
bool RemoveValue(CPDFDoc* doc, CPDFDict& holder, const CPDFName& key)
{
    const CPDFAtom* value = holder.GetAtom(key);
    const bool reference = value && value->IsRef();
    holder.RemoveObj(doc, key);
    return reference;
}

// The widget or the node up to its field's name that holds key; null when none does. A
// value above the name is a field's whose kids the widget's field is one of. above: the
// nodes above the widget up to the first that holds T (see ReadNodesAbove).
CPDFDict* FieldHolderOf(CPDFField& widget, const std::vector<CPDFDict*>& above, const char* key)
{
    if (widget.HasKey(key))
        return &widget;
    if (widget.HasKey("T"))
        return nullptr;
    for (CPDFDict* node : above) {
        if (node->HasKey(key))
            return node;
    }
    return nullptr;
}

// AS of one button widget for the value.
bool SetAppearanceState(CPDFDoc* doc, CPDFDict& widget, const CPDFName* value)
{
    static const CPDFName kAppearanceState("AS");
    return widget.SetObj(doc, kAppearanceState, CPDFName::CreateFromText(FieldValues::StateFor(doc, widget, value)));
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
    // whether widget holds T itself; namesParent: whether it holds Parent): field gets
    // the caller's field of that name (null: none), found through the title and hint kept
    // for the widget's place on the page; returns the name's text, valid until the next read
    // and while the bytes of partialName stay.
    std::string_view Read(CPDFField& widget, const CPDFString& partialName, bool ownName, bool namesParent,
                            std::string& title, FieldCache::Hint& hint, CField** field)
    {
        CPDFObjRef parent;
        if (!ownName)
            InteractiveTyping::ParentOf(doc_, widget, &parent);
        if (!parent.IsValid() || parent != parent_) {
            parent_ = parent;
            // Most widgets are a field alone: their own name is their full name, without a walk
            // up; mostly printable ASCII, which is its own UTF-8.
            name_ = std::string_view(partialName.GetText(), static_cast<size_t>(partialName.GetLength()));
            bool ascii = ownName && !namesParent && IsPrintableASCII(name_);
            if (!ascii) {
                if (ownName && !namesParent) {
                    text_.clear();
                    InteractiveTyping::TextBytes{partialName.GetText(), partialName.GetLength()}.AppendUTF8(text_);
                } else {
                    text_ = InteractiveTyping::FullFieldNameText(widget.GetOwner(), widget);
                }
                name_ = text_;
                ascii = IsPrintableASCII(name_);
            }
            // The caller's titles are host text: a page that fills no field needs none of its names so.
            field_ = filling_ ? FindField(widget, ascii, title, hint) : nullptr;
        }
        *field = field_;
        return name_;
    }

private:
    // The caller's field of the full name of widget, whose text name_ views (ascii: all
    // printable ASCII, which is its own host text). title and hint: where the field of
    // title was found before; a page of the same template asks for the same title there.
    CField* FindField(CPDFField& widget, bool ascii, std::string& title, FieldCache::Hint& hint)
    {
        const std::string_view host = ascii ? name_ : HostView(widget);
        if (host != title) {
            title.assign(host);
            hint = FieldCache::Hint();
        }
        return fields_.FindField(host, &hint);
    }

    std::string_view HostView(CPDFField& widget)
    {
        const TempString& host = HostName(widget);
        return std::string_view(host.GetText(), static_cast<size_t>(host.GetLength()));
    }

    // The host text of the full name of widget, whose text name_ views; empty when a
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
    // The names' text: the bytes of a partial name or text_.
    std::string_view name_;
    std::string text_;
    // Buffers the names of a page share.
    std::vector<uint16_t> terminated_;
    TempString host_;
};

// Whether value is a dictionary with an action of its own (A) or additional actions (AA):
// the actions a page's walk over it and its annotations starts from.
bool HoldsActions(CPDFObject* value)
{
    auto* holder = ObjectCast<CPDFDict>(value, CPDFObject::kDictionary);
    return holder && CPDFAction::HoldsActions(*holder);
}

// What the fill reads of a widget's own entries, found in one pass over them instead of
// a search for each key.
struct OwnEntries
{
    // A or AA with a value: see HoldsActions.
    bool holdsActions = false;
    // Whether the widget holds AP, RV (with a value or not) and Parent (with a value).
    bool appearance = false;
    bool richText = false;
    bool namesParent = false;
    // T and V as the widget holds them; null for none.
    CPDFAtom* partialName = nullptr;
    CPDFAtom* value = nullptr;
};

OwnEntries ReadOwnEntries(const CPDFDict& widget)
{
    OwnEntries own;
    for (const CPDFDict::Entries::Entry& entry : widget.GetEntries()) {
        const CPDFName& key = entry.first;
        CPDFAtom* atom = entry.second;
        switch (key.GetText()[0]) {
        case 'A':
            if (key.IsShort(kAction) || key.IsShort(kAdditionalActions))
                own.holdsActions = own.holdsActions || atom;
            else if (key.IsShort(kAppearance))
                own.appearance = true;
            break;
        case 'P':
            if (key.IsShort(kParent))
                own.namesParent = atom;
            break;
        case 'R':
            if (key.IsShort(kRichText))
                own.richText = true;
            break;
        case 'T':
            if (key.IsShort(kPartialName))
                own.partialName = atom;
            break;
        case 'V':
            if (key.IsShort(kValue))
                own.value = atom;
            break;
        default:
            break;
        }
    }
    return own;
}

// The partial name a widget holds itself (own.partialName), read as GetObj reads it.
CPDFString* OwnPartialName(CPDFDoc* doc, const CPDFDict& widget, const OwnEntries& own)
{
    CPDFAtom* held = own.partialName;
    CPDFObject* name = held->IsObject() ? static_cast<CPDFObject*>(held) : widget.GetObj(doc, kPartialName);
    return ObjectCast<CPDFString>(name, kStringTypes);
}

// The rich text of node goes. A kept template's rich text stream is a copy that every copy
// of the page names through the hint map, also the copies that keep their value: it is let
// go of, not deleted. True when an object of the table went with it (see RemoveValue).
bool RemoveRichTextOf(CPDFDoc* doc, CPDFDict& node, bool keptTemplate)
{
    static const CPDFName kRichTextName("RV");
    // Mostly there is none: finding that out costs less than taking it out.
    if (keptTemplate && node.GetAtom(kRichText))
        node.TakeAtom(kRichText);
    else if (!keptTemplate)
        return RemoveValue(doc, node, kRichTextName);
    return false;
}

}  // namespace

bool CMyPDFDriver::ProcessFields(CPDFArray* annots)
{
    if (!annots)
        return true;
    CPDFDoc* doc = doc_.get();
    const std::string suffix = FieldValues::RenameSuffix(doc->GetPageCount());
    // Renamed once every widget is filled: a field's new name would change the full
    // names of the fields below it, which are found by the names they had. The names
    // renamed are the fields done.
    const int count = annots->GetCount();
    FieldFill& fill = fieldFill_;
    fill.Start(static_cast<size_t>(count));
    // The page's objects are written and gone once it ends: nothing keeps them.
    ScopeGuard forgetObjects([&] {
        fill.partialNames.clear();
        fill.renames.clear();
        fill.nodes.above.clear();
    });
    WidgetNames names(doc, fieldCache_);
    // A page whose page object and annotations hold no action runs no script to rename.
    bool holdsActions = page_ && HoldsActions(page_);
    for (int index = 0; index < count; ++index) {
        CPDFObject* annot = annots->GetObj(doc, index);
        auto* widget = TypedCast<CPDFField>(annot);
        if (!widget) {
            holdsActions = holdsActions || HoldsActions(annot);
            continue;
        }
        const OwnEntries own = ReadOwnEntries(*widget);
        holdsActions = holdsActions || own.holdsActions;
        // Mostly the widget holds its name: no search above it.
        const bool ownName = own.partialName != nullptr;
        CPDFString* partialName = nullptr;
        CPDFDict* nameHolder = nullptr;
        if (ownName) {
            partialName = OwnPartialName(doc, *widget, own);
        } else if ((nameHolder = HolderOf(*widget, "T"))) {
            partialName = ObjectCast<CPDFString>(nameHolder->GetObj(doc, kPartialName), kStringTypes);
        }
        if (!partialName)
            continue;
        CField* field = nullptr;
        FieldFill::Lookup& lookup = fill.lookups[static_cast<size_t>(index)];
        const std::string_view fullText =
            names.Read(*widget, *partialName, ownName, own.namesParent, lookup.title, lookup.hint, &field);
        const size_t slot = fill.SlotOf(fullText);
        const bool done = fill.IsDone(slot);
        DropFieldAppearance(*widget, own.appearance);
        // Every widget of a filled field loses the template's rich text: a copy holds a
        // field node's RV on each of its widgets. Mostly a field alone holds none.
        fill.nodes.above.clear();
        fill.nodes.stale = false;
        if (field && (!ownName || own.richText) &&
            !CPDFTyping::Guard([&] { return RemoveRichText(*widget, ownName, own.richText, fill.nodes); }))
            continue;
        // A field is filled, given its looks and renamed at its first widget.
        if (done)
            continue;
        // Filling takes out values, never a T or a Parent: the nodes read stay the field's.
        if (field && !CPDFTyping::Guard([&] {
                return ReplaceFieldValue(*field, *widget, own.value, ownName, nameHolder, fill.nodes);
            }))
            continue;
        if (field && !CPDFTyping::Guard([&] { return ApplyFieldLooks(*field, *widget); }))
            continue;
        fill.partialNames.push_back(partialName);
        fill.renames.push_back({widget, fill.Done(slot, fullText)});
    }
    for (CPDFString* partialName : fill.partialNames)
        FieldValues::Rename(*partialName, suffix, fill.renamedBytes);
    return !holdsActions || RenameScriptFields(fill);
}

void CMyPDFDriver::FieldFill::Start(size_t widgets)
{
    partialNames.reserve(widgets);
    renames.reserve(widgets);
    // Sized now, so that the names kept stay where renames point until the next page.
    if (names.size() < widgets)
        names.resize(widgets);
    count = 0;
    if (lookups.size() < widgets)
        lookups.resize(widgets);
    // At most half full: a search ends at a free slot soon.
    size_t size = kLeastSlots;
    while (size < 2 * widgets)
        size *= 2;
    slots.assign(size, kFreeSlot);
}

size_t CMyPDFDriver::FieldFill::SlotOf(std::string_view name) const
{
    const size_t mask = slots.size() - 1;
    size_t slot = std::hash<std::string_view>()(name) & mask;
    while (slots[slot] != kFreeSlot && names[static_cast<size_t>(slots[slot])] != name)
        slot = (slot + 1) & mask;
    return slot;
}

const std::string* CMyPDFDriver::FieldFill::Done(size_t slot, std::string_view name)
{
    std::string& kept = names[count];
    kept.assign(name);
    slots[slot] = static_cast<int32_t>(count++);
    return &kept;
}

bool CMyPDFDriver::RenameScriptFields(const FieldFill& fill)
{
    const std::vector<RenamedField>& renames = fill.renames;
    if (renames.empty() || !page_)
        return true;
    CPDFDoc* doc = doc_.get();
    // A field's name now is read once all are renamed: a field below another gains the
    // -N of each name above it that was renamed too (r1-N.choice1-N), and only those.
    // It is read when a literal first names the field: most fields no script names.
    // Reserved whole at the first, so that a name handed out stays where it is.
    std::vector<std::pair<size_t, std::string>> namesNow;
    const JavaScriptNames::ScriptLiterals::NewName newName = [&](const std::string& text) -> const std::string* {
        const size_t slot = fill.SlotOf(text);
        if (!fill.IsDone(slot))
            return nullptr;
        // The fields done and the fields renamed are noted in the same order.
        const auto index = static_cast<size_t>(fill.slots[slot]);
        auto read = std::find_if(namesNow.begin(), namesNow.end(), [&](const auto& named) { return named.first == index; });
        if (read == namesNow.end()) {
            namesNow.reserve(renames.size());
            namesNow.emplace_back(index, renames[index].widget->GetFullText());
            read = namesNow.end() - 1;
        }
        return read->second == text ? nullptr : &read->second;
    };
    const CPDFJavaScriptAct::ScriptRename rename = [&](std::string_view script, std::string& renamed) {
        return LiteralsOf(script).Rename(script, newName, renamed);
    };
    return CPDFTyping::Guard([&] {
        return CPDFJavaScriptAct::ForEachOnPage(
            doc, *page_, [&](CPDFDict& action) { return CPDFJavaScriptAct::RenameFieldNames(doc, action, rename); });
    });
}

const JavaScriptNames::ScriptLiterals& CMyPDFDriver::LiteralsOf(std::string_view script)
{
    const auto kept = scriptLiterals_.find(script);
    if (kept != scriptLiterals_.end())
        return kept->second;
    // The scripts of the templates in use, mostly a few; a merge that meets ever new ones
    // starts again rather than keep them all.
    if (scriptLiteralsBytes_ + script.size() > Limits::kKeptScriptBytes) {
        scriptLiterals_.clear();
        scriptLiteralsBytes_ = 0;
    }
    scriptLiteralsBytes_ += script.size();
    return scriptLiterals_.emplace(std::string(script), JavaScriptNames::ScriptLiterals(script)).first->second;
}

void CMyPDFDriver::DropFieldAppearance(CPDFField& widget, bool present)
{
    uint32_t kind = widget.GetFieldKind();
    if (kind != CPDFField::kTextField && kind != CPDFField::kChoiceField && kind != CPDFField::kSignatureField)
        return;
    // The appearance of a kept template's widget is a copy every copy of the page names
    // through the hint map: the widget lets go of it, and the next page names it again
    // instead of copying it anew. Deleting it would make every page copy it again.
    if (pageFromKeptTemplate_) {
        if (present)
            widget.TakeAtom(kAppearance);
    } else {
        widget.RemoveAppearance();
    }
}

bool CMyPDFDriver::ReplaceFieldValue(const CField& field, CPDFField& widget, CPDFAtom* held, bool ownName,
                                     CPDFDict* nameHolder, FieldNodes& nodes)
{
    static const CPDFName kValue("V");
    static const CPDFName kSelected("I");
    CPDFDoc* doc = doc_.get();
    const uint32_t kind = widget.GetFieldKind();
    // The nodes read before stand while no object left the table since.
    bool moved = nodes.stale;
    auto nodesAbove = [&]() -> const std::vector<CPDFDict*>& {
        if (nodes.stale)
            ReadNodesAbove(doc, widget, ownName, nodes.above);
        nodes.stale = false;
        return nodes.above;
    };
    if (kind == CPDFField::kChoiceField) {
        if (CPDFDict* holder = FieldHolderOf(widget, nodesAbove(), "I"))
            nodes.stale = RemoveValue(doc, *holder, kSelected);
        moved = moved || nodes.stale;
    }
    // Mostly the widget is its own field and holds a direct value: the new value takes the
    // entry of the old one, which writes the same dictionary as removing the old value and
    // adding the new, without moving the entries behind it out and back.
    if (!held || held->IsRef() || !ownName) {
        if (CPDFDict* holder = FieldHolderOf(widget, nodesAbove(), "V"))
            nodes.stale = RemoveValue(doc, *holder, kValue);
        moved = moved || nodes.stale;
        return SetFieldValue(field, widget, moved ? nullptr : nameHolder);
    }
    // A text's value a text, mostly: the new bytes go into it, which writes what a new
    // object would.
    auto* text = kind == CPDFField::kTextField ? ObjectCast<CPDFText>(held, CPDFObject::kText) : nullptr;
    if (text && FieldValues::AssignTextValue(*text, field))
        return true;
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

bool CMyPDFDriver::RemoveRichText(CPDFField& widget, bool ownName, bool ownRichText, FieldNodes& nodes)
{
    // A viewer that draws rich text shows RV instead of V: the template's rich text goes
    // with its value, from the widget and every node up to the field's name.
    ReadNodesAbove(doc_.get(), widget, ownName, nodes.above);
    nodes.stale = false;
    if (ownRichText)
        nodes.stale = RemoveRichTextOf(doc_.get(), widget, pageFromKeptTemplate_);
    for (CPDFDict* node : nodes.above)
        nodes.stale = RemoveRichTextOf(doc_.get(), *node, pageFromKeptTemplate_) || nodes.stale;
    return true;
}

bool CMyPDFDriver::SetFieldValue(const CField& field, CPDFField& widget, CPDFDict* nameHolder)
{
    std::unique_ptr<CPDFObject> value = FieldValues::ValueFor(widget, field);
    if (!value)
        return true;
    static const CPDFName kValue("V");
    CPDFDict* holder = nameHolder ? nameHolder : HolderOf(widget, "T");
    return holder && holder->SetObj(doc_.get(), kValue, std::move(value));
}

bool CMyPDFDriver::ApplyFieldLooks(const CField& field, CPDFField& widget)
{
    CPDFDoc* doc = doc_.get();
    // Mostly a FIELD gives no looks: none to apply.
    if (FieldLooks::Given(field) && !FieldLooks::Apply(doc, widget, field))
        return false;
    if (auto* button = FieldValues::OfKind<CPDFBtnField>(widget, CPDFField::kButtonField))
        return ApplyButtonStates(doc, *button);
    if (widget.GetFieldKind() == CPDFField::kTextField)
        return ApplyQuadding(doc, widget, field.quadding);
    return true;
}
