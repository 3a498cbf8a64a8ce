// CPreparedPage: a template page's filled copies written from serialized text.
#include "vesk/CPreparedPage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFField.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "vesk/CField.h"
#include "vesk/CPreparedDrawing.h"
#include "vesk/FieldValues.h"

namespace {

// Names no template holds, standing for the open parts while the skeleton is serialized.
constexpr char kSentinelPrefix[] = "VeskPreparedSlot";
constexpr char kLineEnd[] = "\r\n";

void WriteAtom(Store& out, const CPDFAtom& atom)
{
    if (atom.IsRef())
        static_cast<const CPDFObjRef&>(atom).Serialize(out);
    else if (atom.IsObject())
        static_cast<const CPDFObject&>(atom).Serialize(out, CPDFObjKey());
}

void WriteText(Store& out, const std::string& text)
{
    out.Write(text.data(), static_cast<int64_t>(text.size()));
}

// The text the writer makes of atom (a whole dictionary, or an entry's value).
std::string TextOf(const CPDFAtom& atom)
{
    StrStore out;
    if (!out.Open())
        return std::string();
    WriteAtom(out, atom);
    const char* text = out.GetBuffer();
    if (!text || out.HasError())
        return std::string();
    return std::string(text, static_cast<size_t>(out.GetSize()));
}

template <class T>
T* As(CPDFAtom* atom)
{
    return atom && atom->IsObject() ? dynamic_cast<T*>(static_cast<CPDFObject*>(atom)) : nullptr;
}

// True when atom, or a direct value inside it, names an object numbered firstNew or
// above (one that the merge of the copy made).
bool NamesNew(CPDFAtom& atom, int32_t firstNew, int depth = 0)
{
    if (depth > CPDFObject::kMaxNesting)
        return true;
    if (atom.IsRef())
        return static_cast<CPDFObjRef&>(atom).objNum >= firstNew;
    if (auto* dict = As<CPDFDict>(&atom)) {
        for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
            if (entry.second && NamesNew(*entry.second, firstNew, depth + 1))
                return true;
        }
    }
    if (auto* array = As<CPDFArray>(&atom)) {
        for (int i = 0; i < array->GetCount(); ++i) {
            CPDFAtom* element = array->GetAtom(i);
            if (element && NamesNew(*element, firstNew, depth + 1))
                return true;
        }
    }
    return false;
}

// True when atom or anything inside it is a reference.
bool HoldsRef(CPDFAtom* atom)
{
    return atom && NamesNew(*atom, 0);
}

// While alive, chosen entries of a dictionary hold sentinel names, or are left out;
// the entries as they were go back afterwards.
class EntrySwap
{
public:
    explicit EntrySwap(CPDFDict& dict) : dict_(dict) {}
    EntrySwap(const EntrySwap&) = delete;
    EntrySwap& operator=(const EntrySwap&) = delete;
    ~EntrySwap()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            dict_.TakeAtom(it->first.c_str());
            if (it->second)
                dict_.SetAtom(CPDFName(it->first.c_str()), std::move(it->second));
        }
    }

    // The entry under key holds the sentinel of key; its old value (or null) stays readable.
    bool ToSentinel(const std::string& key)
    {
        Save(key);
        const std::string sentinel = kSentinelPrefix + key;
        return dict_.SetAtom(CPDFName(key.c_str()), CPDFName::CreateFromText(sentinel.c_str()));
    }
    void Remove(const std::string& key) { Save(key); }
    // The value the entry under key had; null when it had none.
    CPDFAtom* Saved(const std::string& key) const
    {
        for (const auto& entry : saved_) {
            if (entry.first == key)
                return entry.second.get();
        }
        return nullptr;
    }

private:
    void Save(const std::string& key) { saved_.emplace_back(key, dict_.TakeAtom(key.c_str())); }

    CPDFDict& dict_;
    std::vector<std::pair<std::string, std::unique_ptr<CPDFAtom>>> saved_;
};

}  // namespace

CPreparedPage::~CPreparedPage() = default;

std::unique_ptr<CPreparedPage> CPreparedPage::Prepare(CPDFDoc& doc, CPDFPage& page, const CPDFObjRef& pageRef,
                                                      const Before& before, CPDFDoc& templateDoc,
                                                      int32_t templatePosition, bool* later)
{
    *later = true;
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFXRef* xref = doc.GetXRef();
    if (!catalog || !xref || doc.GetEncryptKey() || !doc.IsStreaming() || before.fields < 0)
        return nullptr;
    // The merge made new numbers only, from firstNew on: the page and its widgets.
    const int32_t firstNew = before.count + 1;
    auto* annots = As<CPDFArray>(page.GetAtom("Annots"));
    if (!annots || xref->GetFirstFree() != before.firstFree || pageRef.objNum < firstNew ||
        static_cast<int64_t>(xref->GetCount()) != static_cast<int64_t>(before.count) + 1 + annots->GetCount())
        return nullptr;
    // The merge made nothing else: whatever else keeps the page from qualifying does so
    // for every later copy too.
    *later = false;
    auto prepared = std::unique_ptr<CPreparedPage>(new CPreparedPage());
    prepared->templateDoc_ = &templateDoc;
    CPDFAtom* parent = page.GetAtom("Parent");
    if (!catalog->Get_Pages(&prepared->rootRef_) || !parent || !parent->IsRef() ||
        *static_cast<CPDFObjRef*>(parent) != prepared->rootRef_)
        return nullptr;

    // The form's Fields ends with this page's widgets, in the order of Annots.
    CPDFAcroForm* form = catalog->Get_AcroForm();
    CPDFArray* fields = form ? form->Get_Fields() : nullptr;
    const int count = annots->GetCount();
    if (!fields || fields->GetCount() != before.fields + count)
        return nullptr;
    // The template's annotations that were copied, in order.
    CPDFPage* templatePage = templateDoc.GetPage(templatePosition);
    auto* sourceAnnots = templatePage ? As<CPDFArray>(templatePage->FindAttr("Annots", false)) : nullptr;
    std::vector<std::pair<CPDFDict*, CPDFObjRef>> sources;
    for (int i = 0; sourceAnnots && i < sourceAnnots->GetCount(); ++i) {
        CPDFObjRef sourceRef;
        auto* source = As<CPDFDict>(templateDoc.ResolveElement(*sourceAnnots, i, &sourceRef));
        if (source)
            sources.emplace_back(source, sourceRef);
    }
    if (static_cast<int>(sources.size()) != count)
        return nullptr;

    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        CPDFAtom* element = annots->GetAtom(i);
        CPDFAtom* listed = fields->GetAtom(before.fields + i);
        if (!element || !element->IsRef() || !listed || !listed->IsRef() ||
            *static_cast<CPDFObjRef*>(element) != *static_cast<CPDFObjRef*>(listed))
            return nullptr;
        const CPDFObjRef widgetRef = *static_cast<CPDFObjRef*>(element);
        auto* copy = As<CPDFDict>(widgetRef.objNum >= firstNew ? doc.GetObj(widgetRef) : nullptr);
        if (!copy || !prepared->PrepareWidget(doc, *copy, pageRef, *sources[i].first, sources[i].second, firstNew))
            return nullptr;
        if (!names.insert(prepared->widgets_.back().fullText).second)
            return nullptr;
    }
    // A new name that is another widget's old one would stop that widget's filling.
    for (const std::string& name : names) {
        const size_t dash = name.rfind('-');
        if (dash != std::string::npos && names.count(name.substr(0, dash)))
            return nullptr;
    }

    // Contents and Resources are written apart too: a row that draws gives its own.
    EntrySwap swap(page);
    if (!swap.ToSentinel("Annots") || !swap.ToSentinel("Contents") || !swap.ToSentinel("Resources") ||
        NamesNew(page, firstNew) ||
        !Split(TextOf(page), {{"Annots", kAnnots}, {"Contents", kContents}, {"Resources", kResources}},
               prepared->page_))
        return nullptr;
    for (Slot& slot : prepared->page_.slots) {
        const bool contents = slot.kind == kContents;
        CPDFAtom* original = contents || slot.kind == kResources ? swap.Saved(contents ? "Contents" : "Resources")
                                                                 : nullptr;
        if (!original)
            continue;
        if (NamesNew(*original, firstNew))
            return nullptr;
        slot.original = slot.key + TextOf(*original) + kLineEnd;
        (contents ? prepared->contents_ : prepared->resources_) = CopyKeepingReferences(*original);
    }
    return prepared;
}

bool CPreparedPage::Split(const std::string& text, const std::vector<std::pair<std::string, SlotKind>>& slots,
                          Skeleton& skeleton)
{
    // Each sentinel stands alone on its entry's line, once.
    std::vector<std::pair<size_t, size_t>> found;  // position of the sentinel, slot index
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string token = std::string("/") + kSentinelPrefix + slots[i].first + kLineEnd;
        const size_t position = text.find(token);
        if (text.empty() || position == std::string::npos || text.find(token, position + 1) != std::string::npos)
            return false;
        found.emplace_back(position, i);
    }
    std::sort(found.begin(), found.end());
    size_t done = 0;
    for (const auto& [position, index] : found) {
        const size_t lineStart = text.rfind('\n', position) + 1;
        if (lineStart < done || lineStart >= position || text[lineStart] != '/')
            return false;
        skeleton.pieces.push_back(Piece{text.substr(done, lineStart - done), static_cast<int>(skeleton.slots.size())});
        skeleton.slots.push_back(Slot{slots[index].second, text.substr(lineStart, position - lineStart), std::string()});
        done = position + std::strlen(kSentinelPrefix) + 1 + slots[index].first.size() + std::strlen(kLineEnd);
    }
    skeleton.pieces.push_back(Piece{text.substr(done), -1});
    return true;
}

bool CPreparedPage::PrepareWidget(CPDFDoc& doc, CPDFDict& copy, const CPDFObjRef& pageRef, CPDFDict& source,
                                  const CPDFObjRef& sourceRef, int32_t firstNew)
{
    auto* field = TypedCast<CPDFField>(&copy);
    auto* sourceField = TypedCast<CPDFField>(&source);
    if (!field || !sourceField || !sourceRef.IsValid())
        return false;
    Widget widget;
    widget.kind = field->GetFieldKind();
    widget.templateRef = sourceRef;
    const bool button = widget.kind == CPDFField::kButtonField;
    const bool choice = widget.kind == CPDFField::kChoiceField;
    if (!button && !choice && widget.kind != CPDFField::kTextField && widget.kind != CPDFField::kSignatureField)
        return false;
    // A field of its own whose value, state and name are the widget's direct entries.
    for (const char* key : {"Parent", "Kids", "Popup", "IRT"}) {
        if (copy.HasKey(key))
            return false;
    }
    auto* name = As<CPDFString>(copy.GetAtom("T"));
    auto* sourceName = As<CPDFString>(source.GetAtom("T"));
    CPDFAtom* page = copy.GetAtom("P");
    if (!name || !sourceName || !page || !page->IsRef() || *static_cast<CPDFObjRef*>(page) != pageRef)
        return false;
    const std::string partialName(name->GetText(), static_cast<size_t>(name->GetLength()));
    if (partialName != std::string(sourceName->GetText(), static_cast<size_t>(sourceName->GetLength())) ||
        widget.kind != sourceField->GetFieldKind())
        return false;
    widget.originalName = partialName;
    for (const char* key : {"V", "AS", "I"}) {
        CPDFAtom* atom = copy.GetAtom(key);
        if (atom && atom->IsRef())
            return false;
    }
    // What the value and state are worked out from is the same in the copy and the
    // template: a button's states, the options, the flags.
    if (button) {
        auto* appearance = As<CPDFDict>(copy.GetAtom("AP"));
        CPDFAtom* normal = appearance ? appearance->GetAtom("N") : nullptr;
        if ((copy.HasKey("AP") && !appearance) || (normal && normal->IsRef()))
            return false;
    }
    if ((button || choice) && (HoldsRef(copy.GetAtom("Opt")) || HoldsRef(copy.GetAtom("Ff"))))
        return false;
    // Of the name's own class: a text string and a byte string are written apart.
    widget.renamed = OwnerAs<CPDFString>(name->Duplicate(&doc, &doc));
    if (!widget.renamed)
        return false;
    const std::string fullName = field->GetFullName();
    widget.fullName = TempString::CreateFromChars(fullName.data(), static_cast<long>(fullName.size()));
    widget.fullText = field->GetFullText();

    std::vector<std::pair<std::string, SlotKind>> slots = {{"P", kPage}, {"T", kName}, {"V", kValue}};
    if (button)
        slots.emplace_back("AS", kState);
    if (choice)
        slots.emplace_back("I", kSelection);
    EntrySwap swap(copy);
    for (const auto& slot : slots) {
        if (!swap.ToSentinel(slot.first))
            return false;
    }
    // Filling drops the appearance of every field but a button.
    if (!button)
        swap.Remove("AP");
    if (NamesNew(copy, firstNew) || !Split(TextOf(copy), slots, widget.skeleton))
        return false;
    for (Slot& slot : widget.skeleton.slots) {
        const char* key = slot.kind == kValue ? "V" : slot.kind == kState ? "AS" : slot.kind == kSelection ? "I" : "";
        if (CPDFAtom* original = *key ? swap.Saved(key) : nullptr)
            slot.original = slot.key + TextOf(*original) + kLineEnd;
    }
    widgets_.push_back(std::move(widget));
    return true;
}

bool CPreparedPage::FillWidgets(const FieldCache& fields, int32_t pageNumber, std::vector<Fill>& fills)
{
    fills.resize(widgets_.size());
    return CPDFTyping::Guard([&] {
        for (size_t i = 0; i < widgets_.size(); ++i) {
            Widget& widget = widgets_[i];
            Fill& fill = fills[i];
            fill = Fill();
            fill.field = fields.FindField(widget.fullName);
            if (fill.field) {
                auto* source = TypedCast<CPDFField>(templateDoc_->GetObj(widget.templateRef));
                if (!source)
                    return false;
                fill.value = FieldValues::ValueFor(*source, *fill.field);
                if (widget.kind == CPDFField::kButtonField)
                    fill.state = FieldValues::StateFor(templateDoc_, *source, As<CPDFName>(fill.value.get()));
            }
            FieldValues::RenameFrom(*widget.renamed, widget.originalName, pageNumber);
        }
        return true;
    });
}

const CPDFAtom* CPreparedPage::GetPageEntry(const char* key) const
{
    if (std::strcmp(key, "Contents") == 0)
        return contents_.get();
    return std::strcmp(key, "Resources") == 0 ? resources_.get() : nullptr;
}

CPreparedPage::Result CPreparedPage::Write(CPDFDoc& doc, const FieldCache& fields, const CPreparedDrawing* drawing)
{
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFObjRef rootRef;
    CPDFPages* root = catalog ? catalog->Get_Pages(&rootRef) : nullptr;
    CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
    CPDFObjRef fieldsRef;
    CPDFArray* formFields = form ? form->Get_Fields(&fieldsRef) : nullptr;
    const int32_t pageCount = doc.GetPageCount();
    std::vector<Fill> fills;
    if (!root || rootRef != rootRef_ || !formFields || pageCount < 0 || doc.GetEncryptKey() ||
        !FillWidgets(fields, pageCount + 1, fills))
        return kNotWritten;

    // The page first, then its widgets in order, as the merge numbers them.
    CPDFObjRef pageRef;
    if (!doc.ReserveObjs(static_cast<int32_t>(widgets_.size()) + 1, &pageRef))
        return kFailed;
    std::vector<CPDFObjRef> widgetRefs;
    annots_.RemoveAll();
    for (size_t i = 0; i < widgets_.size(); ++i) {
        widgetRefs.emplace_back(pageRef.objNum + 1 + static_cast<int32_t>(i), 0);
        if (!annots_.PushRef(widgetRefs.back()))
            return kFailed;
    }
    const bool pageWritten = doc.WriteEarly(pageRef, [&](Store& out) {
        for (const Piece& piece : page_.pieces) {
            WriteText(out, piece.text);
            if (piece.slot >= 0)
                WritePageSlot(out, page_.slots[static_cast<size_t>(piece.slot)], drawing);
        }
    });
    if (!pageWritten)
        return kFailed;
    for (size_t i = 0; i < widgets_.size(); ++i) {
        if (!doc.WriteEarly(widgetRefs[i], [&](Store& out) { WriteWidget(out, widgets_[i], fills[i], pageRef); }))
            return kFailed;
    }
    if (!root->AppendWrittenPage(rootRef_, pageRef)) {
        doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFPages::InsertPage()"));
        return kFailed;
    }
    if (fieldsRef.IsValid() && !doc.UpdateObj(fieldsRef))
        return kFailed;
    for (const CPDFObjRef& widgetRef : widgetRefs) {
        if (!formFields->PushRef(widgetRef)) {
            doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFArray::PushObj()"));
            return kFailed;
        }
    }
    return kWritten;
}

void CPreparedPage::WritePageSlot(Store& out, const Slot& slot, const CPreparedDrawing* drawing)
{
    switch (slot.kind) {
    case kAnnots:
        WriteSlotValue(out, slot, annots_);
        break;
    case kContents:
        if (drawing)
            drawing->WriteContents(out);
        else
            WriteText(out, slot.original);
        break;
    case kResources:
        if (drawing)
            drawing->WriteResources(out);
        else
            WriteText(out, slot.original);
        break;
    default:
        break;
    }
}

void CPreparedPage::WriteWidget(Store& out, const Widget& widget, const Fill& fill, const CPDFObjRef& pageRef)
{
    for (const Piece& piece : widget.skeleton.pieces) {
        WriteText(out, piece.text);
        if (piece.slot < 0)
            continue;
        const Slot& slot = widget.skeleton.slots[static_cast<size_t>(piece.slot)];
        switch (slot.kind) {
        case kPage:
            WriteSlotValue(out, slot, pageRef);
            break;
        case kName:
            WriteSlotValue(out, slot, *widget.renamed);
            break;
        case kValue:
            if (!fill.field)
                WriteText(out, slot.original);
            else if (fill.value)
                WriteSlotValue(out, slot, *fill.value);
            break;
        case kState:
            if (!fill.field)
                WriteText(out, slot.original);
            else
                WriteSlotValue(out, slot, CPDFName(fill.state.data(), static_cast<long>(fill.state.size())));
            break;
        case kSelection:
            if (!fill.field)
                WriteText(out, slot.original);
            break;
        case kAnnots:
        case kContents:
        case kResources:
            break;
        }
    }
}

void CPreparedPage::WriteSlotValue(Store& out, const Slot& slot, const CPDFAtom& value)
{
    WriteText(out, slot.key);
    WriteAtom(out, value);
    out.Write(kLineEnd, static_cast<int64_t>(std::strlen(kLineEnd)));
}
