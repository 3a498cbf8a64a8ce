// CPreparedPage: the text of a prepared page's objects and its open places, built from one copy.
#include "vesk/CPreparedPage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Store.h"
#include "interactive/CPDFAction.h"
#include "interactive/JavaScriptNames.h"
#include "interactive/CPDFField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CPreparedDrawing.h"
#include "vesk/CPreparedPageBuilder.h"

using namespace PreparedText;

// The field nodes from the widget at index up along Parent, each an object of the copy.
bool CPreparedPage::Builder::Chain(int index, std::vector<int>& chain)
{
    chain.clear();
    for (int node = index; node >= 0;) {
        if (chain.size() > static_cast<size_t>(count_))
            return Fail("the field tree of the copy has a cycle");
        CPDFDict* dict = Dict(node);
        if (!dict)
            return Fail("a field node of the copy is no dictionary");
        chain.push_back(node);
        CPDFAtom* parent = dict->GetAtom("Parent");
        if (!parent)
            break;
        node = IndexOf(parent);
        if (node < 0)
            return Fail("a field of the copy hangs below a node that other copies share");
    }
    return true;
}

// The page's Contents or Resources written by a slot, whether the page has the
// entry or not (a row that draws gives it); a copy of the entry kept in kept.
bool CPreparedPage::Builder::AddPageEntry(int page, const char* key, SlotKind kind, std::unique_ptr<CPDFAtom>& kept)
{
    CPDFDict* dict = Dict(page);
    CPDFAtom* value = dict ? dict->GetAtom(key) : nullptr;
    if (HasEntry(page, key))
        return true;
    Entry entry;
    entry.key = EntryKeyOf(key);
    if (value) {
        if (NamesCopy(*value))
            return Fail("the page's contents or resources name objects of the copy");
        StrStore text;
        if (!text.Open())
            return Fail("an object of the copy cannot be copied");
        if (value->IsRef())
            static_cast<const CPDFObjRef*>(value)->Serialize(text);
        else
            static_cast<CPDFObject*>(value)->Serialize(text, CPDFObjKey());
        if (!text.GetBuffer() || text.HasError())
            return Fail("an object of the copy cannot be copied");
        if (!KeepLine(entry, std::string_view(text.GetBuffer(), static_cast<size_t>(text.GetSize()))))
            return false;
        kept = CopyKeepingReferences(*value);
    }
    Ask(page, key, kind, std::move(entry));
    return true;
}

// True when atom or anything inside it names an object of the copy.
bool CPreparedPage::Builder::NamesCopy(const CPDFAtom& atom) const
{
    return HoldsRef(atom, [&](const CPDFObjRef& reference) { return IndexOf(&reference) >= 0; });
}

// Asks that the entry under key of the object at index be written by a slot of kind
// for group (entry: what else it writes).
bool CPreparedPage::Builder::AddEntry(int index, const char* key, SlotKind kind, int group, Entry entry)
{
    if (HasEntry(index, key))
        return Fail("two fields fill the same entry of the copy");
    CPDFDict* dict = Dict(index);
    CPDFAtom* value = dict ? dict->GetAtom(key) : nullptr;
    if (value && !value->IsObject())
        return Fail("a field's value, state or name is a reference");
    entry.group = group;
    entry.key = EntryKeyOf(key);
    // A name is written anew by every copy: its line as it was is never written.
    if (value && kind != kName && !KeepLine(entry, TextOf(*static_cast<CPDFObject*>(value))))
        return false;
    Ask(index, key, kind, entry);
    return true;
}

// Keeps in entry its whole line as the copy had it, the value written as value.
bool CPreparedPage::Builder::KeepLine(Entry& entry, std::string_view value)
{
    const std::string line = KeyText(EntryKey(entry.key)) + std::string(value) + kLineEnd;
    // The fields of a form mostly start from the same looks: a line the same as the
    // last one kept under its key is not kept again.
    LastLine& last = lastLines_[entry.key];
    if (last.kept && last.line == line) {
        entry.original = *last.kept;
        return true;
    }
    last.kept = prepared_.text_.Keep(line);
    if (!last.kept)
        return Fail("an object of the copy cannot be copied");
    last.line = line;
    entry.original = *last.kept;
    return true;
}

// Whether an entry slot was asked for the entry under key of the object at index.
bool CPreparedPage::Builder::HasEntry(int index, const char* key) const
{
    for (int32_t ask = FirstAsk(index); ask >= 0; ask = asks_[static_cast<size_t>(ask)].next) {
        if (std::strcmp(EntryKey(prepared_.entries_[static_cast<size_t>(ask)].key), key) == 0)
            return true;
    }
    return false;
}

// The fields of the copy's annotations, each with the template's annotation it
// copies: sources, the template's annotations that the merge copied, in order.
bool CPreparedPage::Builder::AddWidgets(CPDFArray& annots, const std::vector<CPDFObjRef>& sources)
{
    early_.assign(static_cast<size_t>(count_), false);
    groupOf_.assign(static_cast<size_t>(count_), -1);
    if (sources.size() != static_cast<size_t>(annots.GetCount()))
        return Fail("the copy leaves out annotations of the template");
    // An annotation that Annots names again is its one copy named again.
    std::vector<bool> added(static_cast<size_t>(count_), false);
    return CPDFTyping::Guard([&] {
        for (int i = 0; i < annots.GetCount(); ++i) {
            const int index = IndexOf(RefAt(annots, i));
            if (index < 0)
                return Fail("an annotation of the copy is shared with other copies");
            if (added[static_cast<size_t>(index)])
                continue;
            added[static_cast<size_t>(index)] = true;
            if (!AddWidget(index, sources[static_cast<size_t>(i)]))
                return false;
            early_[static_cast<size_t>(index)] = WritableEarly(index);
        }
        return true;
    });
}

// The field of the widget at annotation position position: its group, what filling
// removes and sets, and the appearance it loses.
bool CPreparedPage::Builder::AddWidget(int index, const CPDFObjRef& sourceRef)
{
    auto* widget = TypedCast<CPDFField>(Dict(index));
    if (!widget)
        return true;
    std::vector<int>& chain = chain_;
    if (!Chain(index, chain))
        return false;
    size_t holderAt = 0;
    while (holderAt < chain.size() && !Dict(chain[holderAt])->HasKey("T"))
        ++holderAt;
    // A widget without a name, or with one that is no string, is left as it is.
    if (holderAt == chain.size() || !As<CPDFString>(Dict(chain[holderAt])->GetAtom("T")))
        return true;
    const int holder = chain[holderAt];
    const uint32_t kind = widget->GetFieldKind();
    const bool button = kind == CPDFField::kButtonField;
    const bool choice = kind == CPDFField::kChoiceField;
    if (!button && !choice && kind != CPDFField::kTextField && kind != CPDFField::kSignatureField)
        return Fail("a field of the copy has no known type");
    // Filling drops the appearance of every field but a button.
    if (!button)
        dropAppearance_[static_cast<size_t>(index)] = true;
    if (groupOf_[static_cast<size_t>(holder)] >= 0)
        return AddRichText(chain, holderAt, groupOf_[static_cast<size_t>(holder)]);

    const int group = static_cast<int>(prepared_.groups_.size());
    groupOf_[static_cast<size_t>(holder)] = group;
    above_.insert(above_.end(), chain.begin() + static_cast<long>(holderAt) + 1, chain.end());
    Group made;
    made.kind = static_cast<uint8_t>(kind);
    const std::optional<KeptText> fullName = prepared_.text_.Keep(widget->GetFullName());
    if (!fullName)
        return Fail("an object of the copy cannot be copied");
    made.fullName = *fullName;
    made.templateNumber = sourceRef.objNum;
    made.templateGeneration = sourceRef.genNum;
    std::string fullText = widget->GetFullText();
    if (!sourceRef.IsValid())
        return Fail("a field of the copy differs from the template's");
    // Buttons and choices work their values and states out from the template's field,
    // which must be the copy's.
    CPDFField* sourceField = nullptr;
    if (button || choice) {
        CPDFDoc* source = templateDoc();
        if (!source)
            return Fail("the template cannot be read again");
        sourceField = TemplateField(*source, prepared_.templatePage_, sourceRef);
        if (!sourceField || sourceField->GetFieldKind() != kind || sourceField->GetFullText() != fullText)
            return Fail("a field of the copy differs from the template's");
    }
    if (renameScripts_)
        scriptNames_.emplace(fullText, fullText + "-" + kPageMarker);
    names_ += fullText;
    nameEnds_.push_back(names_.size());
    if (!PrepareName(made, *As<CPDFString>(Dict(holder)->GetAtom("T"))))
        return false;
    prepared_.groups_.push_back(std::move(made));

    // The value goes to the name's holder; the value or selection it had goes,
    // where the widget itself or the holder held it.
    for (const char* key : {"V", "I"}) {
        if (std::strcmp(key, "I") == 0 && !choice)
            continue;
        int keeper = -1;
        for (size_t i = 0; i < chain.size(); ++i) {
            if (!Dict(chain[i])->HasKey(key))
                continue;
            if (keeper >= 0 || i > holderAt)
                return Fail("a field's value is held above its name");
            keeper = chain[i];
        }
        const bool value = std::strcmp(key, "V") == 0;
        if (keeper >= 0 && (!value || keeper != holder) && !AddEntry(keeper, key, kRemoved, group))
            return false;
        if (value && !AddEntry(holder, "V", kValue, group))
            return false;
    }
    if (!AddEntry(holder, "T", kName, group) || !AddRichText(chain, holderAt, group))
        return false;
    AddLooks(*widget, index, chain, kind, group);
    return !button || AddStates(*widget, index, holder, group, *sourceField);
}

// The rich text RV that filling group removes with its value, of every widget and of
// each node up to its name that holds one.
bool CPreparedPage::Builder::AddRichText(const std::vector<int>& chain, size_t holderAt, int group)
{
    for (size_t i = 0; i <= holderAt; ++i) {
        if (Dict(chain[i])->HasKey("RV") && !HasEntry(chain[i], "RV") &&
            !AddEntry(chain[i], "RV", kRemoved, group))
            return false;
    }
    return true;
}

// The entries that looks change: MK, BS and DA of the widget, Q where the field
// holds it. Left out (rows with looks take the object path) when one is a reference
// or another field fills it.
void CPreparedPage::Builder::AddLooks(CPDFField& widget, int index, const std::vector<int>& chain, uint32_t kind, int group)
{
    Group& made = prepared_.groups_[static_cast<size_t>(group)];
    const char* type = kind == CPDFField::kButtonField  ? "Btn"
                       : kind == CPDFField::kTextField  ? "Tx"
                       : kind == CPDFField::kChoiceField ? "Ch"
                                                        : "Sig";
    // Enough of a widget to be typed as a field of its kind.
    auto looks = std::make_unique<CPDFDict>();
    if (!looks->SetAtom(CPDFName("Subtype"), CPDFName::CreateFromText("Widget")) ||
        !looks->SetAtom(CPDFName("Rect"), std::make_unique<CPDFArray>()) ||
        !looks->SetAtom(CPDFName("FT"), CPDFName::CreateFromText(type)))
        return;
    for (const char* key : {"MK", "BS", "DA"}) {
        CPDFAtom* value = widget.GetAtom(key);
        if (!value)
            continue;
        if (!value->IsObject() || HoldsRef(*value, AnyRef) || HasEntry(index, key) ||
            !looks->SetAtom(CPDFName(key), static_cast<CPDFObject*>(value)->Duplicate(nullptr, nullptr)))
            return;
    }
    if (!widget.HasKey("DA")) {
        CPDFObject* inherited = widget.FindDA();
        if (inherited && HoldsRef(*inherited, AnyRef))
            return;
        made.inheritedDA = inherited ? Shared(inherited->Duplicate(nullptr, nullptr), sharedDA_) : -1;
    }
    int quadding = -1;
    if (kind == CPDFField::kTextField) {
        quadding = index;
        for (int node : chain) {
            if (Dict(node)->HasKey("Q")) {
                quadding = node;
                made.quaddingHeld = true;
                break;
            }
        }
        CPDFAtom* held = Dict(quadding)->GetAtom("Q");
        if ((held && !held->IsObject()) || HasEntry(quadding, "Q"))
            return;
    }
    for (const char* key : {"MK", "BS", "DA"}) {
        if (!AddEntry(index, key, kLook, group))
            return;
    }
    if (quadding >= 0 && !AddEntry(quadding, "Q", kQuadding, group))
        return;
    made.looks = Shared(std::move(looks), sharedLooks_);
}

// The place in the prepared page's shared_ of the one copy of object's text in
// copies, which the page's fields share.
int32_t CPreparedPage::Builder::Shared(std::unique_ptr<CPDFObject> object, SharedCopies& copies)
{
    const auto [kept, added] = copies.emplace(TextOf(*object), static_cast<int32_t>(prepared_.shared_.size()));
    if (added)
        prepared_.shared_.push_back(std::move(object));
    return kept->second;
}

// The widgets whose state a button's value sets: the widget, or the kids of its
// parent when the widget has no name of its own.
bool CPreparedPage::Builder::AddStates(CPDFField& widget, int index, int holder, int group, CPDFField& source)
{
    // Each with its template widget, whose appearances name the same states.
    std::vector<std::pair<int, CPDFDict*>> targets;
    CPDFAtom* parent = widget.GetAtom("Parent");
    if (!parent || holder == index) {
        targets.emplace_back(index, &source);
    } else {
        const int parentIndex = IndexOf(parent);
        CPDFDict* parentDict = parentIndex >= 0 ? Dict(parentIndex) : nullptr;
        auto* kids = parentDict ? As<CPDFArray>(parentDict->GetAtom("Kids")) : nullptr;
        // The template's field must have the same widgets: its value is worked out there.
        CPDFDict* sourceParent = source.Get_Parent();
        auto* sourceKids = sourceParent ? As<CPDFArray>(sourceParent->GetObj(templateDoc(), "Kids")) : nullptr;
        if (!kids || !sourceKids || kids->GetCount() != sourceKids->GetCount())
            return Fail("a button's widgets differ from the template's");
        for (int i = 0; i < kids->GetCount(); ++i) {
            const int kid = IndexOf(kids->GetAtom(i));
            if (kid < 0 || !Dict(kid))
                return Fail("a button's widget is no object of the copy");
            targets.emplace_back(kid, As<CPDFDict>(sourceKids->GetObj(templateDoc(), i)));
        }
    }
    for (const auto& [target, sourceTarget] : targets) {
        Entry state;
        // The states are the keys of the normal appearance: the copy's own when it
        // holds it, else the template widget's, which the shared copy repeats.
        CPDFDict* widgetDict = Dict(target);
        CPDFAtom* appearance = widgetDict->GetAtom("AP");
        auto* ownAppearance = As<CPDFDict>(appearance);
        CPDFAtom* ownNormal = ownAppearance ? ownAppearance->GetAtom("N") : nullptr;
        CPDFDoc* holderDoc = &doc_;
        if ((appearance && !ownAppearance) || (ownNormal && ownNormal->IsRef())) {
            widgetDict = sourceTarget;
            holderDoc = templateDoc();
        }
        auto* appearanceDict = widgetDict ? As<CPDFDict>(widgetDict->GetObj(holderDoc, "AP")) : nullptr;
        CPDFAtom* normal = appearanceDict ? appearanceDict->GetAtom("N") : nullptr;
        auto* normalDict = normal ? As<CPDFDict>(appearanceDict->GetObj(holderDoc, "N")) : nullptr;
        if ((appearance && !appearanceDict) || (normal && !normalDict))
            return Fail("a button's appearances cannot be read");
        if (prepared_.states_.size() >= kMaxStates)
            return Fail("a page has more button widgets than a prepared page holds");
        state.states = static_cast<uint32_t>(prepared_.states_.size() + 1);
        std::vector<std::string>& states = prepared_.states_.emplace_back();
        if (normalDict) {
            for (const CPDFDict::Entries::Entry& entry : normalDict->GetEntries())
                states.push_back(entry.first.ToString());
        }
        if (!AddEntry(target, "AS", kState, group, std::move(state)))
            return false;
    }
    return true;
}

// Serializes the copy's objects with their open parts as slots.
bool CPreparedPage::Builder::Build()
{
    prepared_.objects_.reserve(static_cast<size_t>(count_));
    std::vector<Slot> slots;
    for (int index = 0; index < count_; ++index) {
        CPDFObject* object = Object(index);
        if (!object)
            return Fail("an object of the copy is missing");
        if (object->IsA(CPDFObject::kStream))
            return Fail("the copy makes a stream of its own");
        slots.clear();
        std::unique_ptr<CPDFAtom> copy = Copy(*object, slots);
        if (!copy)
            return Fail("an object of the copy cannot be copied");
        auto* dict = As<CPDFDict>(copy.get());
        if (dict && dropAppearance_[static_cast<size_t>(index)])
            dict->TakeAtom("AP");
        if (!PutEntrySlots(index, dict, slots))
            return Fail("an object of the copy cannot be copied");
        const std::string text = TextOf(*static_cast<CPDFObject*>(copy.get()));
        // The pieces' lengths and places have 32 bits.
        if (text.size() > kMaxPieces || prepared_.pieces_.size() + slots.size() + 1 > kMaxPieces)
            return Fail("an object of the copy cannot be copied");
        Pieces pieces;
        const size_t markersBefore = markersFound_;
        if (!Split(text, slots, pieces))
            return Fail("an object of the copy holds a name that stands for an open part");
        prepared_.objects_.push_back(pieces);
        // An object whose script names a field is renamed with the copy's fields.
        if (markersFound_ == markersBefore && !WriteEarly(index))
            return Fail("an object of the copy cannot be written");
    }
    if (markersFound_ != markers_)
        return Fail("a script that names a field of the page is no object of the copy's own");
    return true;
}

// Whether the annotation at index is final once its skeleton is made: no field,
// nor a popup, which stays until its parent's page is finished. Filling and drawing
// change only the page, its fields and their nodes.
bool CPreparedPage::Builder::WritableEarly(int index)
{
    CPDFDict* annotation = Dict(index);
    auto* subtype = annotation ? As<CPDFName>(annotation->GetAtom("Subtype")) : nullptr;
    return subtype && !subtype->Is("Popup") && !subtype->Is("Widget") && !TypedCast<CPDFField>(annotation);
}

// Writes the annotation at index to the output now and frees it, when it is final
// and no entry of it is filled: the copy's own objects would otherwise stay in
// memory beside the skeletons made of them. False when writing fails.
bool CPreparedPage::Builder::WriteEarly(int index)
{
    if (!early_[static_cast<size_t>(index)] || index == prepared_.page_ || FirstAsk(index) >= 0)
        return true;
    const std::optional<CPDFObjRef> reference = NumberedRef(NumberOf(index));
    return !reference || doc_.WriteOut(*reference) || doc_.GetError().code == 0;
}

// Keeps entry among the prepared page's entries, written by a slot of kind in place
// of the entry under key of the object at index.
void CPreparedPage::Builder::Ask(int index, const char* key, SlotKind kind, const Entry& entry)
{
    const auto at = static_cast<size_t>(index);
    if (at >= firstAsks_.size())
        firstAsks_.resize(std::max(at + 1, static_cast<size_t>(count_)), -1);
    const auto asked = static_cast<int32_t>(prepared_.entries_.size());
    prepared_.entries_.push_back(entry);
    prepared_.entries_.back().key = EntryKeyOf(key);
    asks_.push_back(EntryAsk{firstAsks_[at], kind});
    firstAsks_[at] = asked;
}

// A name no template holds standing for slot, the next of slots, while an object is
// serialized.
std::unique_ptr<CPDFAtom> CPreparedPage::Builder::Sentinel(std::vector<Slot>& slots, const Slot& slot)
{
    const std::string name = kSentinel + std::to_string(slots.size());
    slots.push_back(slot);
    return CPDFName::CreateFromText(name.c_str() + 1);
}

// Puts the sentinels of the entry slots asked of the object at index into dict, its
// copy. False when dict is none. Entries that the object lacks are added in the order
// of their keys.
bool CPreparedPage::Builder::PutEntrySlots(int index, CPDFDict* dict, std::vector<Slot>& slots)
{
    asked_.clear();
    for (int32_t ask = FirstAsk(index); ask >= 0; ask = asks_[static_cast<size_t>(ask)].next)
        asked_.push_back(Slot{asks_[static_cast<size_t>(ask)].kind, ask});
    auto keyOf = [&](const Slot& slot) { return EntryKey(prepared_.entries_[static_cast<size_t>(slot.index)].key); };
    std::sort(asked_.begin(), asked_.end(),
              [&](const Slot& a, const Slot& b) { return std::strcmp(keyOf(a), keyOf(b)) < 0; });
    for (const Slot& slot : asked_) {
        if (!dict || !dict->SetAtom(CPDFName(keyOf(slot)), Sentinel(slots, slot)))
            return false;
    }
    return true;
}

// The sentinel of an array slot standing for atom, an array whose every element is a
// reference to the copy's objects; null for anything else. The references are read
// where the array keeps them: a page's Annots may hold 100,000.
std::unique_ptr<CPDFAtom> CPreparedPage::Builder::ArraySlot(CPDFAtom* atom, std::vector<Slot>& slots)
{
    auto* array = As<CPDFArray>(atom);
    if (!array || array->GetCount() == 0)
        return nullptr;
    std::vector<int> refs(static_cast<size_t>(array->GetCount()));
    for (int i = 0; i < array->GetCount(); ++i) {
        refs[static_cast<size_t>(i)] = IndexOf(RefAt(*array, i));
        if (refs[static_cast<size_t>(i)] < 0)
            return nullptr;
    }
    prepared_.arrays_.push_back(std::move(refs));
    return Sentinel(slots, Slot{kArray, static_cast<int32_t>(prepared_.arrays_.size() - 1)});
}

// A copy of object whose references to the copy's objects are sentinels of ref slots
// and whose arrays of such references alone (the object, or an entry of it: Annots,
// Kids) are sentinels of array slots, laid out anew for each copy; other references
// stay references to the same objects. Null when object nests too deep or holds a
// stream.
std::unique_ptr<CPDFAtom> CPreparedPage::Builder::Copy(CPDFObject& object, std::vector<Slot>& slots)
{
    const ReferenceMap map = [&](const CPDFObjRef& reference) -> std::unique_ptr<CPDFAtom> {
        const int index = IndexOf(reference);
        if (index < 0)
            return std::make_unique<CPDFObjRef>(reference);
        return Sentinel(slots, Slot{kRef, index});
    };
    if (std::unique_ptr<CPDFAtom> array = ArraySlot(&object, slots))
        return array;
    auto* dict = ObjectCast<CPDFDict>(&object, CPDFObject::kDictionary);
    if (!dict)
        return CopyMappingReferences(object, map);
    auto copy = std::make_unique<CPDFDict>();
    for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
        std::unique_ptr<CPDFAtom> value = ArraySlot(entry.second, slots);
        if (!value && entry.second)
            value = CopyMappingReferences(*entry.second, map, 1);
        if (!value || !copy->SetAtom(entry.first, std::move(value)))
            return nullptr;
    }
    return copy;
}

// Cuts text into fixed pieces and the slots its sentinels stand for (an entry slot
// takes its whole entry line), kept as pieces. False unless each slot's sentinel
// stands once, as the writer puts it.
bool CPreparedPage::Builder::Split(const std::string& text, const std::vector<Slot>& slots, Pieces& pieces)
{
    std::vector<bool> seen(slots.size(), false);
    const size_t sentinelLength = std::strlen(kSentinel);
    starts_.clear();
    pieces.first = static_cast<uint32_t>(prepared_.pieces_.size());
    size_t done = 0;
    int form = -1;
    for (size_t position = FindMarker(text, 0, &form); position != std::string::npos;
         position = FindMarker(text, position + 1, &form)) {
        if (form >= 0) {
            // The page number that ends a field's name in a script.
            if (position < done)
                return false;
            starts_.push_back(done);
            prepared_.pieces_.push_back(Piece::Make(static_cast<uint32_t>(position - done), Slot{kPageNumber, form}));
            done = position + markerForms_[form].size();
            ++markersFound_;
            continue;
        }
        size_t end = position + sentinelLength;
        size_t index = 0;
        const char* digitsEnd = std::from_chars(text.data() + end, text.data() + text.size(), index).ptr;
        end = static_cast<size_t>(digitsEnd - text.data());
        if (end == position + sentinelLength || (end < text.size() && !IsDelimiterOrSpace(text[end])) ||
            index >= seen.size() || seen[index])
            return false;
        seen[index] = true;
        const Slot& slot = slots[index];
        if (static_cast<uint32_t>(slot.index) > kSlotIndexMask)
            return false;
        size_t start = position;
        if (slot.kind != kRef && slot.kind != kArray) {
            const std::string key = KeyText(EntryKey(prepared_.entries_[static_cast<size_t>(slot.index)].key));
            start = text.rfind('\n', position) + 1;
            if (text.compare(start, position - start, key) != 0 || text.compare(end, 2, kLineEnd) != 0)
                return false;
            end += 2;
        }
        if (start < done)
            return false;
        starts_.push_back(done);
        prepared_.pieces_.push_back(Piece::Make(static_cast<uint32_t>(start - done), slot));
        done = end;
    }
    starts_.push_back(done);
    prepared_.pieces_.push_back(Piece::Make(static_cast<uint32_t>(text.size() - done), Slot{}));
    pieces.count = static_cast<uint32_t>(prepared_.pieces_.size() - pieces.first);
    // The pieces' texts, one after another.
    size_t length = 0;
    for (uint32_t i = 0; i < pieces.count; ++i)
        length += prepared_.pieces_[pieces.first + i].length;
    uint32_t place = 0;
    char* kept = prepared_.text_.Room(length, &place);
    if (!kept)
        return false;
    pieces.text = kept;
    for (uint32_t i = 0; i < pieces.count; ++i) {
        const uint32_t pieceLength = prepared_.pieces_[pieces.first + i].length;
        std::memcpy(kept, text.data() + starts_[i], pieceLength);
        kept += pieceLength;
    }
    return std::find(seen.begin(), seen.end(), false) == seen.end();
}

size_t CPreparedPage::Builder::FindMarker(const std::string& text, size_t position, int* form) const
{
    size_t found = text.find(kSentinel, position);
    *form = -1;
    for (int i = 0; markers_ > 0 && i < kMarkerForms; ++i) {
        const size_t at = text.find(markerForms_[i], position);
        if (at < found) {
            found = at;
            *form = i;
        }
    }
    return found;
}

bool CPreparedPage::Builder::OpenScripts(CPDFDict& page)
{
    if (scriptNames_.empty())
        return true;
    const std::string marker(kPageMarker);
    std::string wide;
    for (char digit : marker) {
        wide += '\0';
        wide += digit;
    }
    auto count = [&](const std::string& script) {
        size_t found = 0;
        for (const std::string* form : {&marker, static_cast<const std::string*>(&wide)}) {
            for (size_t at = script.find(*form); at != std::string::npos; at = script.find(*form, at + 1))
                ++found;
        }
        return found;
    };
    std::string script;
    std::string renamed;
    const char* failure = nullptr;
    const bool walked = CPDFTyping::Guard([&] {
        return CPDFJavaScriptAct::ForEachOnPage(&doc_, page, [&](CPDFDict& action) {
            if (!CPDFJavaScriptAct::ScriptOf(&doc_, action, script) ||
                !JavaScriptNames::RenameNames(script, scriptNames_, renamed))
                return true;
            auto* text = ObjectCast<CPDFString>(action.GetObj(&doc_, "JS"), CPDFObject::kString | CPDFObject::kText);
            if (!text)
                failure = "a script that names a field of the page is a stream, whose data each copy changes";
            else if (count(script) > 0)
                failure = "a script of the page holds the digits that stand for a page number";
            if (failure)
                return false;
            markers_ += count(renamed);
            openScripts_.emplace_back(text, script);
            text->Assign(renamed.data(), static_cast<long>(renamed.size()));
            return true;
        });
    });
    if (failure)
        return Fail(failure);
    if (!walked)
        return Fail("the scripts of the page cannot be read");
    // The digits as the writer writes them in a string: as they are, in UTF-16 in a
    // literal string (each NUL escaped), in hexadecimal, in UTF-16 in hexadecimal.
    for (char digit : marker) {
        const auto byte = static_cast<unsigned char>(digit);
        const char hex[] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        markerForms_[0] += digit;
        markerForms_[1] += std::string("\\000") + digit;
        markerForms_[2].append(hex, 2);
        markerForms_[3].append("00").append(hex, 2);
    }
    return true;
}

void CPreparedPage::Builder::CloseScripts()
{
    for (auto script = openScripts_.rbegin(); script != openScripts_.rend(); ++script)
        script->first->Assign(script->second.data(), static_cast<long>(script->second.size()));
    openScripts_.clear();
}

// The partial name as the writer puts it, open before its closing delimiter.
bool CPreparedPage::Builder::PrepareName(Group& group, const CPDFString& name)
{
    std::string written = TextOf(name);
    if (written.size() < 2 || (written.back() != ')' && written.back() != '>'))
        return false;
    group.nameClose = written.back();
    group.nameHex = written.back() == '>';
    written.pop_back();
    const std::optional<KeptText> open = prepared_.text_.Keep(written);
    if (!open)
        return false;
    group.nameOpen = *open;
    const std::string bytes(name.GetText(), static_cast<size_t>(name.GetLength()));
    group.nameUnicode = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    return true;
}

void CPreparedPage::PutPageFirst()
{
    // The page takes the first number, as a merge that makes it numbers it, and the
    // other objects follow in the order the copy numbered them.
    auto position = [&](int index) { return index == page_ ? 0 : index < page_ ? index + 1 : index; };
    std::rotate(objects_.begin(), objects_.begin() + page_, objects_.begin() + page_ + 1);
    for (Piece& piece : pieces_) {
        Slot slot = piece.GetSlot();
        if (slot.kind != kRef)
            continue;
        slot.index = position(slot.index);
        piece = Piece::Make(piece.length, slot);
    }
    for (std::vector<int>& refs : arrays_) {
        for (int& ref : refs)
            ref = position(ref);
    }
    for (std::vector<int>* listed : {&tops_, &calculated_}) {
        for (int& index : *listed)
            index = position(index);
    }
    page_ = 0;
}

CPreparedPage::Piece CPreparedPage::Piece::Make(uint32_t length, const Slot& slot)
{
    Piece piece;
    piece.length = length;
    piece.slot = (static_cast<uint32_t>(slot.kind) << kSlotIndexBits) |
                 (static_cast<uint32_t>(slot.index) & kSlotIndexMask);
    return piece;
}

CPreparedPage::Slot CPreparedPage::Piece::GetSlot() const
{
    return Slot{static_cast<SlotKind>(slot >> kSlotIndexBits), static_cast<int32_t>(slot & kSlotIndexMask)};
}
