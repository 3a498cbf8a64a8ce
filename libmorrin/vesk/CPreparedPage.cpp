// CPreparedPage: a template page's filled copies written from serialized text.
#include "vesk/CPreparedPage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "base/ScopeGuard.h"
#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/JavaScriptNames.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CField.h"
#include "vesk/CPreparedDrawing.h"
#include "vesk/FieldLooks.h"
#include "vesk/FieldValues.h"

namespace {

// A name no template holds, followed by the slot's index, stands for an open part while
// an object is serialized.
constexpr char kSentinel[] = "/VeskPreparedSlot";
constexpr char kLineEnd[] = "\r\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The text value's code unit that a yen sign replaces, and the sign.
constexpr uint16_t kBackslash = 0x5C;
constexpr uint16_t kYen = 0xA5;
// The quadding of left-aligned text.
constexpr int kLeftQuadding = 0;
// The distinct values of a button or choice kept worked out.
constexpr size_t kMadeValues = 16;
// The bytes of a block of kept text; a longer text takes a block of its own.
constexpr size_t kTextBlock = 64 * 1024;
// The most bytes of an object's text, and the most pieces, that a piece's 32 bits hold.
constexpr size_t kMaxPieces = UINT32_MAX;
// A text place's low bits, the offset in its block; the high ones are the block's.
constexpr uint32_t kTextBlockBits = 16;
constexpr size_t kTextBlocks = size_t(1) << (32 - kTextBlockBits);
static_assert(kTextBlock == size_t(1) << kTextBlockBits, "a text block is as long as a place's offset reaches");
// A piece's slot: its kind in the top bits, its index below.
constexpr uint32_t kSlotIndexBits = 28;
constexpr uint32_t kSlotIndexMask = (uint32_t(1) << kSlotIndexBits) - 1;
// The most states lists an entry's 24 bits number.
constexpr size_t kMaxStates = (size_t(1) << 24) - 1;
// The keys of the entries that slots fill, which entries name by their place.
constexpr const char* kEntryKeys[] = {"", "V", "I", "T", "RV", "MK", "BS", "DA", "Q", "AS", "Contents", "Resources"};

const char* EntryKey(uint32_t key)
{
    return key < std::size(kEntryKeys) ? kEntryKeys[key] : "";
}

// The place of key among the keys that slots fill; 0 (none) for any other key.
uint8_t EntryKeyOf(const char* key)
{
    for (size_t i = 1; i < std::size(kEntryKeys); ++i) {
        if (std::strcmp(kEntryKeys[i], key) == 0)
            return static_cast<uint8_t>(i);
    }
    return 0;
}

void WriteText(Store& out, std::string_view text)
{
    out.Write(text.data(), static_cast<int64_t>(text.size()));
}

// The text before an entry's value: the key as a name, a space ("/Q ").
std::string KeyText(const char* key)
{
    return std::string("/") + key + " ";
}

void WriteKey(Store& out, const char* key)
{
    out.Write("/", 1);
    out.Write(key, static_cast<int64_t>(std::strlen(key)));
    out.Write(" ", 1);
}

// An entry line: its key text, the value's text, the line end.
void WriteLine(Store& out, const char* key, const std::string& value)
{
    WriteKey(out, key);
    WriteText(out, value);
    out.Write(kLineEnd, 2);
}

// The text the writer makes of object.
std::string TextOf(const CPDFObject& object)
{
    StrStore out;
    if (!out.Open())
        return std::string();
    object.Serialize(out, CPDFObjKey());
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

// The reference at index of array, unset when the element is none. A reference the
// array keeps packed stays packed (GetAtom would make an atom of it for good).
CPDFObjRef RefAt(const CPDFArray& array, int index)
{
    CPDFObjRef reference;
    array.GetRef(index, &reference);
    return reference;
}

// True when atom or anything inside it is a reference that counts (too deep counts).
// The entries of a stream's dictionary are inside it; an array or dictionary in skipped
// is passed over with what it holds.
template <class Counts>
bool HoldsRef(const CPDFAtom& atom, const Counts& counts, const std::vector<const CPDFObject*>& skipped = {},
              int depth = 0)
{
    if (atom.IsRef())
        return counts(static_cast<const CPDFObjRef&>(atom));
    if (depth > CPDFObject::kMaxNesting)
        return true;
    auto& object = const_cast<CPDFObject&>(static_cast<const CPDFObject&>(atom));
    if (std::find(skipped.begin(), skipped.end(), &object) != skipped.end())
        return false;
    if (object.IsA(CPDFObject::kDictionary | CPDFObject::kStream)) {
        auto* dict = static_cast<CPDFDict*>(&object);
        for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
            if (entry.second && HoldsRef(*entry.second, counts, skipped, depth + 1))
                return true;
        }
    }
    if (auto* array = ObjectCast<CPDFArray>(&object, CPDFObject::kArray)) {
        for (int i = 0; i < array->GetCount(); ++i) {
            // A reference the array keeps packed is looked at where it is.
            CPDFObjRef reference;
            if (array->GetRef(i, &reference)) {
                if (counts(reference))
                    return true;
                continue;
            }
            if (array->GetAtom(i) && HoldsRef(*array->GetAtom(i), counts, skipped, depth + 1))
                return true;
        }
    }
    return false;
}

bool AnyRef(const CPDFObjRef&)
{
    return true;
}

bool IsDelimiterOrSpace(char c)
{
    return std::strchr("()<>[]{}/% \t\r\n\f", c) != nullptr || c == '\0';
}

// Whether a script that the copy's page or annotations run names a field of the copy by
// a string literal: each copy renames its fields, and its scripts' names with them, so
// that no text serves all copies. Also when the scripts cannot be read.
bool ScriptsNameFields(CPDFDoc& doc, CPDFDict& page, CPDFArray& annots)
{
    std::set<std::string> names;
    bool named = false;
    std::string script;
    const bool walked = CPDFTyping::Guard([&] {
        for (int i = 0; i < annots.GetCount(); ++i) {
            if (auto* field = TypedCast<CPDFField>(annots.GetObj(&doc, i)))
                names.insert(field->GetFullText());
        }
        return names.empty() || CPDFJavaScriptAct::ForEachOnPage(&doc, page, [&](CPDFDict& action) {
            named = CPDFJavaScriptAct::ScriptOf(&doc, action, script) &&
                    JavaScriptNames::NamesAny(script, [&](const std::string& name) { return names.count(name) != 0; });
            return !named;
        });
    });
    return named || !walked;
}

}  // namespace

// Works out, from the objects of one copy, the skeletons of its objects and the fields
// that filling changes, the way the field walk at End PAGE changes them.
class CPreparedPage::Builder
{
public:
    Builder(CPDFDoc& doc, CPreparedPage& prepared, int32_t firstNew, int32_t count, std::string* why)
        : doc_(doc), prepared_(prepared), firstNew_(firstNew), made_(count), count_(count), why_(why),
          dropAppearance_(static_cast<size_t>(count), false)
    {
    }

    bool Fail(const char* reason)
    {
        *why_ = reason;
        return false;
    }

    // The copy's index of the object atom names; -1 when it names no object of the copy.
    int IndexOf(const CPDFAtom* atom) const
    {
        return atom && atom->IsRef() ? IndexOf(*static_cast<const CPDFObjRef*>(atom)) : -1;
    }
    int IndexOf(const CPDFObjRef& reference) const
    {
        const int index = MadeIndexOf(reference);
        return index < 0 || ownIndex_.empty() ? index : ownIndex_[static_cast<size_t>(index)];
    }

    CPDFDict* Dict(int index) { return As<CPDFDict>(Object(index)); }
    // The copy's object at index, whatever generation its number has.
    CPDFObject* Object(int index) { return NumberedObject(NumberOf(index)); }
    // The object number of the copy's object at index.
    int32_t NumberOf(int index) const
    {
        return ownIndex_.empty() ? firstNew_ + index : ownNumbers_[static_cast<size_t>(index)];
    }

    // The field nodes from the widget at index up along Parent, each an object of the copy.
    bool Chain(int index, std::vector<int>& chain)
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

    // The objects the merge made that are the page's own, by their place among the
    // merge's: the page, its annotations and what they reach along Parent, Kids, Popup
    // and IRT. Empty when the page is none of them.
    std::vector<bool> OwnObjects(int page, CPDFArray& annots)
    {
        std::vector<bool> own;
        std::vector<int> pending;
        auto reach = [&](const CPDFAtom* atom) {
            const int index = MadeIndexOf(atom);
            if (index >= 0 && !own[static_cast<size_t>(index)]) {
                own[static_cast<size_t>(index)] = true;
                pending.push_back(index);
            }
        };
        if (page < 0)
            return own;
        own.assign(static_cast<size_t>(made_), false);
        own[static_cast<size_t>(page)] = true;
        for (int i = 0; i < annots.GetCount(); ++i) {
            const CPDFObjRef reference = RefAt(annots, i);
            reach(&reference);
        }
        while (!pending.empty()) {
            CPDFDict* dict = As<CPDFDict>(NumberedObject(firstNew_ + pending.back()));
            pending.pop_back();
            for (const char* key : {"Parent", "Popup", "IRT"})
                reach(dict ? dict->GetAtom(key) : nullptr);
            auto* kids = dict ? As<CPDFArray>(dict->GetAtom("Kids")) : nullptr;
            for (int i = 0; kids && i < kids->GetCount(); ++i) {
                const CPDFObjRef reference = RefAt(*kids, i);
                reach(&reference);
            }
        }
        return own;
    }

    // Keeps, of what the merge made, the objects own holds as the copy, when each of the
    // others is made once for all copies: a later merge's copy map hands it back (it
    // copied an object of the template), it is a bracket every copy's content shares,
    // or the document names it (the form, its resources, the scripts and groups the
    // template brings) through objects this merge made. None of those may name an
    // object of the copy but the form's Fields and calculation order, which each copy
    // extends with its own: a later copy would name the same object, not its own.
    bool KeepOwn(const std::vector<bool>& own, const CPDFObjRefMap& copies, CPDFDict& catalog, CPDFArray* fields,
                 CPDFArray* calculated)
    {
        if (std::find(own.begin(), own.end(), false) == own.end())
            return true;
        std::vector<bool> shared(own.size(), false);
        for (const auto& [source, copy] : copies.GetDict())
            Share(own, shared, copy);
        for (bool save : {true, false})
            Share(own, shared, doc_.GetSharedBracket(save));
        const std::vector<const CPDFObject*> extended = {fields, calculated};
        // The document's objects that the merge made, found from the catalog through
        // objects the merge made (all others were there before).
        using Walk = BoundedWalk<CPDFObjRef, RefHash>;
        Walk walk({"the objects the document names", Limits::kObjectNesting, Limits::kObjNum});
        const bool walked = CPDFTyping::Guard([&] {
            return walk.Preorder(CPDFObjRef(), [&](const CPDFObjRef& reference, int, Walk::Children& named) {
                auto add = [&](const CPDFObjRef& inner) {
                    if (Share(own, shared, inner))
                        named.Add(inner);
                    return false;
                };
                if (reference.IsValid()) {
                    CPDFObject* object = doc_.GetObj(reference);
                    return object && !HoldsRef(*object, add, extended);
                }
                // The page tree holds the copies' pages, each made anew.
                for (const CPDFDict::Entries::Entry& entry : catalog.GetEntries()) {
                    if (entry.second && !entry.first.Is("Pages") && HoldsRef(*entry.second, add, extended))
                        return false;
                }
                return true;
            });
        });
        if (!walked)
            return Fail("the objects the document names cannot be read");
        for (size_t i = 0; i < own.size(); ++i) {
            if (!own[i] && !shared[i])
                return Fail("each copy makes objects besides its page, annotations and field nodes");
        }
        auto namesOwn = [&](const CPDFObjRef& reference) {
            const int index = MadeIndexOf(&reference);
            return index >= 0 && own[static_cast<size_t>(index)];
        };
        for (size_t i = 0; i < own.size(); ++i) {
            CPDFObject* object = shared[i] ? NumberedObject(firstNew_ + static_cast<int32_t>(i)) : nullptr;
            if (shared[i] && (!object || HoldsRef(*object, namesOwn, extended)))
                return Fail("an object all copies share names an object of the first copy");
        }
        ownIndex_.assign(own.size(), -1);
        for (size_t i = 0; i < own.size(); ++i) {
            if (!own[i])
                continue;
            ownIndex_[i] = static_cast<int>(ownNumbers_.size());
            ownNumbers_.push_back(firstNew_ + static_cast<int32_t>(i));
        }
        count_ = static_cast<int32_t>(ownNumbers_.size());
        dropAppearance_.assign(static_cast<size_t>(count_), false);
        return true;
    }

    // The page's Contents or Resources written by a slot, whether the page has the
    // entry or not (a row that draws gives it); a copy of the entry kept in kept.
    bool AddPageEntry(int page, const char* key, SlotKind kind, std::unique_ptr<CPDFAtom>& kept)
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
    bool NamesCopy(const CPDFAtom& atom) const
    {
        return HoldsRef(atom, [&](const CPDFObjRef& reference) { return IndexOf(&reference) >= 0; });
    }

    // Asks that the entry under key of the object at index be written by a slot of kind
    // for group (entry: what else it writes).
    bool AddEntry(int index, const char* key, SlotKind kind, int group, Entry entry = {})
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
    bool KeepLine(Entry& entry, std::string_view value)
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
    bool HasEntry(int index, const char* key) const
    {
        for (int32_t ask = FirstAsk(index); ask >= 0; ask = asks_[static_cast<size_t>(ask)].next) {
            if (std::strcmp(EntryKey(prepared_.entries_[static_cast<size_t>(ask)].key), key) == 0)
                return true;
        }
        return false;
    }

    // The fields of the copy's annotations, each with the template's annotation it
    // copies: sources, the template's annotations that the merge copied, in order.
    bool AddWidgets(CPDFArray& annots, const std::vector<CPDFObjRef>& sources)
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
    bool AddWidget(int index, const CPDFObjRef& sourceRef)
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
    bool AddRichText(const std::vector<int>& chain, size_t holderAt, int group)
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
    void AddLooks(CPDFField& widget, int index, const std::vector<int>& chain, uint32_t kind, int group)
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

    using SharedCopies = std::map<std::string, int32_t>;
    // The place in the prepared page's shared_ of the one copy of object's text in
    // copies, which the page's fields share.
    int32_t Shared(std::unique_ptr<CPDFObject> object, SharedCopies& copies)
    {
        const auto [kept, added] = copies.emplace(TextOf(*object), static_cast<int32_t>(prepared_.shared_.size()));
        if (added)
            prepared_.shared_.push_back(std::move(object));
        return kept->second;
    }

    // The widgets whose state a button's value sets: the widget, or the kids of its
    // parent when the widget has no name of its own.
    bool AddStates(CPDFField& widget, int index, int holder, int group, CPDFField& source)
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

    // No field may hang below another field's name holder, and no new name may be
    // another field's old one: either would change which widget the walk fills. What
    // the checks read is let go then, before the skeletons are made beside the copy.
    bool CheckFields()
    {
        ScopeGuard release([&] {
            std::vector<int32_t>().swap(groupOf_);
            std::vector<int32_t>().swap(above_);
            std::string().swap(names_);
            std::vector<size_t>().swap(nameEnds_);
        });
        // The names in their order, to find one twice and a name cut at its last dash.
        std::vector<uint32_t> sorted(nameEnds_.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            sorted[i] = static_cast<uint32_t>(i);
        auto less = [&](uint32_t a, uint32_t b) { return NameAt(a) < NameAt(b); };
        std::sort(sorted.begin(), sorted.end(), less);
        auto same = [&](uint32_t a, uint32_t b) { return NameAt(a) == NameAt(b); };
        if (std::adjacent_find(sorted.begin(), sorted.end(), same) != sorted.end())
            return Fail("two fields of the page have one name");
        for (int32_t node : above_) {
            if (groupOf_[static_cast<size_t>(node)] >= 0)
                return Fail("a field hangs below another field");
        }
        for (size_t i = 0; i < nameEnds_.size(); ++i) {
            const std::string_view name = NameAt(static_cast<uint32_t>(i));
            const size_t dash = name.rfind('-');
            if (dash == std::string_view::npos)
                continue;
            const std::string_view cut = name.substr(0, dash);
            if (std::binary_search(sorted.begin(), sorted.end(), cut, NameLess{*this}))
                return Fail("a field's name is another's renamed");
        }
        return true;
    }

    // Serializes the copy's objects with their open parts as slots.
    bool Build()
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
            if (!Split(text, slots, pieces))
                return Fail("an object of the copy holds a name that stands for an open part");
            prepared_.objects_.push_back(pieces);
            if (!WriteEarly(index))
                return Fail("an object of the copy cannot be written");
        }
        return true;
    }

private:
    // Whether the annotation at index is final once its skeleton is made: no field,
    // nor a popup, which stays until its parent's page is finished. Filling and drawing
    // change only the page, its fields and their nodes.
    bool WritableEarly(int index)
    {
        CPDFDict* annotation = Dict(index);
        auto* subtype = annotation ? As<CPDFName>(annotation->GetAtom("Subtype")) : nullptr;
        return subtype && !subtype->Is("Popup") && !subtype->Is("Widget") && !TypedCast<CPDFField>(annotation);
    }

    // Writes the annotation at index to the output now and frees it, when it is final
    // and no entry of it is filled: the copy's own objects would otherwise stay in
    // memory beside the skeletons made of them. False when writing fails.
    bool WriteEarly(int index)
    {
        if (!early_[static_cast<size_t>(index)] || index == prepared_.page_ || FirstAsk(index) >= 0)
            return true;
        const std::optional<CPDFObjRef> reference = NumberedRef(NumberOf(index));
        return !reference || doc_.WriteOut(*reference) || doc_.GetError().code == 0;
    }

    // An entry slot asked for, by its place among the prepared page's entries, which
    // holds what it writes: its kind, and the next one asked of the same object (-1:
    // none). A page may ask 600,000: each costs a few bytes while the page is built.
    struct EntryAsk
    {
        int32_t next;
        SlotKind kind;
    };

    // The last entry slot asked of the object at index; -1 when none was.
    int32_t FirstAsk(int index) const
    {
        const auto at = static_cast<size_t>(index);
        return index >= 0 && at < firstAsks_.size() ? firstAsks_[at] : -1;
    }

    // Keeps entry among the prepared page's entries, written by a slot of kind in place
    // of the entry under key of the object at index.
    void Ask(int index, const char* key, SlotKind kind, const Entry& entry)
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

    struct RefHash
    {
        size_t operator()(const CPDFObjRef& reference) const
        {
            // The walk's root is the unset reference, whose number is negative.
            const auto number = static_cast<uint64_t>(static_cast<uint32_t>(reference.objNum));
            return std::hash<uint64_t>()((number << 16) ^ static_cast<uint32_t>(reference.genNum));
        }
    };

    // The name of the field added at position among the page's fields.
    std::string_view NameAt(uint32_t position) const
    {
        const size_t start = position == 0 ? 0 : nameEnds_[position - 1];
        return std::string_view(names_).substr(start, nameEnds_[position] - start);
    }
    // Orders positions of names and names alike, by the names' text.
    struct NameLess
    {
        const Builder& builder;
        bool operator()(uint32_t a, std::string_view b) const { return builder.NameAt(a) < b; }
        bool operator()(std::string_view a, uint32_t b) const { return a < builder.NameAt(b); }
    };

    // The place among the objects the merge made of the one atom names; -1 for none.
    int MadeIndexOf(const CPDFAtom* atom) const
    {
        return atom && atom->IsRef() ? MadeIndexOf(*static_cast<const CPDFObjRef*>(atom)) : -1;
    }
    int MadeIndexOf(const CPDFObjRef& reference) const
    {
        const int64_t index = static_cast<int64_t>(reference.objNum) - firstNew_;
        return index >= 0 && index < made_ ? static_cast<int>(index) : -1;
    }

    // The reference of number with the generation the table holds; none when it holds none.
    std::optional<CPDFObjRef> NumberedRef(int32_t number) const
    {
        CPDFXRef* xref = doc_.GetXRef();
        const auto entry = xref ? xref->GetEntry(number) : std::nullopt;
        return entry ? std::optional<CPDFObjRef>(CPDFObjRef(number, entry->genNum)) : std::nullopt;
    }
    CPDFObject* NumberedObject(int32_t number)
    {
        const std::optional<CPDFObjRef> reference = NumberedRef(number);
        return reference ? doc_.GetObj(*reference) : nullptr;
    }

    // Counts the object reference names as made once for all copies, unless it is the
    // copy's own or no object the merge made; true when it was not counted before.
    bool Share(const std::vector<bool>& own, std::vector<bool>& shared, const CPDFObjRef& reference) const
    {
        const int index = MadeIndexOf(&reference);
        if (index < 0 || own[static_cast<size_t>(index)] || shared[static_cast<size_t>(index)])
            return false;
        shared[static_cast<size_t>(index)] = true;
        return true;
    }

    // The template's document, opened again when first asked for; null when it cannot
    // be read.
    CPDFDoc* templateDoc()
    {
        if (!templateAsked_) {
            templateAsked_ = true;
            templateDoc_ = prepared_.openTemplate_ ? prepared_.openTemplate_() : nullptr;
        }
        return templateDoc_;
    }

    // A name no template holds standing for slot, the next of slots, while an object is
    // serialized.
    static std::unique_ptr<CPDFAtom> Sentinel(std::vector<Slot>& slots, const Slot& slot)
    {
        const std::string name = kSentinel + std::to_string(slots.size());
        slots.push_back(slot);
        return CPDFName::CreateFromText(name.c_str() + 1);
    }

    // Puts the sentinels of the entry slots asked of the object at index into dict, its
    // copy. False when dict is none. Entries that the object lacks are added in the order
    // of their keys.
    bool PutEntrySlots(int index, CPDFDict* dict, std::vector<Slot>& slots)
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
    std::unique_ptr<CPDFAtom> ArraySlot(CPDFAtom* atom, std::vector<Slot>& slots)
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
    std::unique_ptr<CPDFAtom> Copy(CPDFObject& object, std::vector<Slot>& slots)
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
    bool Split(const std::string& text, const std::vector<Slot>& slots, Pieces& pieces)
    {
        std::vector<bool> seen(slots.size(), false);
        const size_t sentinelLength = std::strlen(kSentinel);
        starts_.clear();
        pieces.first = static_cast<uint32_t>(prepared_.pieces_.size());
        size_t done = 0;
        for (size_t position = text.find(kSentinel); position != std::string::npos;
             position = text.find(kSentinel, position + 1)) {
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

    // The partial name as the writer puts it, open before its closing delimiter.
    bool PrepareName(Group& group, const CPDFString& name)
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

    CPDFDoc& doc_;
    CPreparedPage& prepared_;
    const int32_t firstNew_;
    // The count of objects the merge made, and of the copy's own among them.
    const int32_t made_;
    int32_t count_;
    std::string* why_;
    // Once the objects made for all copies are set apart: the copy's index of each
    // object the merge made (-1: made for all copies) and the number of each of its own.
    std::vector<int> ownIndex_;
    std::vector<int32_t> ownNumbers_;
    // The entry slots asked, by their entries' places, each leading to the one asked
    // before it of the same object; the last asked of each of the copy's objects, by
    // object index; the ones of the object whose pieces are being made.
    std::deque<EntryAsk> asks_;
    std::vector<int32_t> firstAsks_;
    std::vector<Slot> asked_;
    // Where each piece of the object being cut starts in its text.
    std::vector<size_t> starts_;
    std::vector<bool> dropAppearance_;
    // The annotations written as soon as their skeletons are made.
    std::vector<bool> early_;
    // The group of each object that holds a field's name (-1: none), by object index.
    std::vector<int32_t> groupOf_;
    // The nodes above each name holder, which must hold no name of a field.
    std::vector<int32_t> above_;
    // The fields' names (full, as text) one after another, and where each ends.
    std::string names_;
    std::vector<size_t> nameEnds_;
    // The chain of the widget being added.
    std::vector<int> chain_;
    // The line kept last under each key, and where.
    struct LastLine
    {
        std::string line;
        std::optional<KeptText> kept;
    };
    LastLine lastLines_[std::size(kEntryKeys)];
    // The looks the page's fields start from and the DA they inherit, by their text.
    SharedCopies sharedLooks_;
    SharedCopies sharedDA_;
    // The template's document, once asked for.
    bool templateAsked_ = false;
    CPDFDoc* templateDoc_ = nullptr;
};

CPreparedPage::~CPreparedPage() = default;

CPreparedPage::Template CPreparedPage::ReadTemplate(CPDFDoc& templateDoc, int32_t position)
{
    Template read;
    CPDFPage* page = templateDoc.GetPage(position, &read.page);
    auto* annots = page ? As<CPDFArray>(page->FindAttr("Annots", false)) : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); ++i) {
        CPDFObjRef reference;
        auto* annot = As<CPDFDict>(templateDoc.ResolveElement(*annots, i, &reference));
        if (!annot)
            continue;
        auto* signature = dynamic_cast<CPDFSigField*>(TypedCast<CPDFField>(annot));
        if (!signature || !signature->IsSigned())
            read.annots.push_back(reference);
    }
    return read;
}

CPDFField* CPreparedPage::TemplateField(CPDFDoc& templateDoc, const CPDFObjRef& templatePage,
                                        const CPDFObjRef& reference)
{
    if (auto* field = TypedCast<CPDFField>(templateDoc.GetObj(reference)))
        return field;
    // A template opened again has read none of its page: the widget alone is typed, as
    // the page's load would type it, without the page's other annotations.
    auto* page = As<CPDFDict>(templateDoc.GetObj(templatePage));
    const bool typed = page && CPDFPage::TypeOneAnnotation(&templateDoc, *page, reference);
    return typed ? TypedCast<CPDFField>(templateDoc.GetObj(reference)) : nullptr;
}

std::unique_ptr<CPreparedPage> CPreparedPage::Prepare(CPDFDoc& doc, CPDFPage& page, const CPDFObjRef& pageRef,
                                                      const Before& before, Template source,
                                                      const CPDFObjRefMap& copies, bool* later, std::string* why)
{
    *later = true;
    why->clear();
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFXRef* xref = doc.GetXRef();
    if (!catalog || !xref || doc.GetEncryptKey() || !doc.IsStreaming()) {
        *later = false;
        *why = "the output is encrypted or not written as it goes";
        return nullptr;
    }
    // The merge made new numbers only, from firstNew on.
    const int32_t firstNew = before.count + 1;
    const int64_t count = static_cast<int64_t>(xref->GetCount()) - before.count;
    if (xref->GetFirstFree() != before.firstFree || pageRef.objNum < firstNew || count < 1) {
        *why = "each copy takes object numbers that were free";
        return nullptr;
    }
    CPDFArray noAnnots;
    auto* annots = As<CPDFArray>(page.GetObj(&doc, "Annots"));
    if (!annots)
        annots = &noAnnots;
    CPDFAcroForm* form = catalog->Get_AcroForm();
    CPDFArray* fields = form ? form->Get_Fields() : nullptr;
    const int fieldsBefore = std::max(before.fields, 0);
    if ((form && !fields) || (fields ? fields->GetCount() < fieldsBefore : annots->GetCount() > 0)) {
        *why = "the form's fields do not grow by the copy's own";
        return nullptr;
    }
    if (ScriptsNameFields(doc, page, *annots)) {
        *later = false;
        *why = "a script of the page names a field that each copy renames";
        return nullptr;
    }
    auto prepared = std::unique_ptr<CPreparedPage>(new CPreparedPage());
    prepared->templatePage_ = source.page;
    prepared->openTemplate_ = std::move(source.open);
    Builder builder(doc, *prepared, firstNew, static_cast<int32_t>(count), why);
    // The first copy makes what every copy shares too (and free numbers are taken
    // first): the copy is its own objects, when each other one is made for all copies
    // (else a later copy may make nothing but its own). Whatever else keeps a copy from
    // qualifying does so for every later copy too.
    const std::vector<bool> own = builder.OwnObjects(builder.IndexOf(&pageRef), *annots);
    if (own.empty()) {
        builder.Fail("each copy makes objects besides its page, annotations and field nodes");
        return nullptr;
    }
    if (!builder.KeepOwn(own, copies, *catalog, fields, form ? form->Get_CO() : nullptr))
        return nullptr;
    *later = false;
    CPDFAtom* parent = page.GetAtom("Parent");
    if (!catalog->Get_Pages(&prepared->rootRef_) || !parent || !parent->IsRef() ||
        *static_cast<CPDFObjRef*>(parent) != prepared->rootRef_) {
        builder.Fail("the page does not hang directly below the page tree's root");
        return nullptr;
    }
    prepared->page_ = builder.IndexOf(&pageRef);

    if (!builder.AddWidgets(*annots, source.annots) || !builder.CheckFields() ||
        !builder.AddPageEntry(prepared->page_, "Contents", kContents, prepared->contents_) ||
        !builder.AddPageEntry(prepared->page_, "Resources", kResources, prepared->resources_))
        return nullptr;
    // The form's Fields ends with the copy's top nodes.
    for (int i = fieldsBefore; fields && i < fields->GetCount(); ++i) {
        const int index = builder.IndexOf(RefAt(*fields, i));
        if (index < 0) {
            builder.Fail("the form's fields changed beyond the copy's own");
            return nullptr;
        }
        prepared->tops_.push_back(index);
    }
    // So does the calculation order, with the copy's calculated fields.
    CPDFArray* calculated = form ? form->Get_CO() : nullptr;
    for (int i = before.calculated; calculated && i < calculated->GetCount(); ++i) {
        const int index = builder.IndexOf(RefAt(*calculated, i));
        if (index < 0) {
            builder.Fail("the form's calculation order changed beyond the copy's own");
            return nullptr;
        }
        prepared->calculated_.push_back(index);
    }
    if (!builder.Build())
        return nullptr;
    prepared->PutPageFirst();
    return prepared;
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

char* CPreparedPage::TextBlocks::Room(size_t length, uint32_t* place)
{
    if (free_ && length <= room_) {
        char* room = free_;
        *place = freePlace_;
        free_ += length;
        freePlace_ += static_cast<uint32_t>(length);
        room_ -= length;
        return room;
    }
    // A text as long as a block has one of its own, found at its start; the last block
    // goes on filling.
    const size_t size = std::max(length, kTextBlock);
    if (length > kMaxPieces || blocks_.size() >= kTextBlocks)
        return nullptr;
    *place = static_cast<uint32_t>(blocks_.size() << kTextBlockBits);
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    char* block = blocks_.back().get();
    if (size == length)
        return block;
    free_ = block + length;
    freePlace_ = *place + static_cast<uint32_t>(length);
    room_ = size - length;
    return block;
}

std::optional<CPreparedPage::KeptText> CPreparedPage::TextBlocks::Keep(std::string_view text)
{
    KeptText kept;
    kept.length = static_cast<uint32_t>(text.size());
    if (text.empty())
        return kept;
    char* room = Room(text.size(), &kept.place);
    if (!room)
        return std::nullopt;
    std::memcpy(room, text.data(), text.size());
    return kept;
}

std::string_view CPreparedPage::TextBlocks::View(const KeptText& text) const
{
    if (text.length == 0)
        return std::string_view();
    const char* block = blocks_[text.place >> kTextBlockBits].get();
    return std::string_view(block + (text.place & (kTextBlock - 1)), text.length);
}

bool CPreparedPage::FillGroups(const FieldCache& fields)
{
    // Made by the first copy written from text: the copy the page is prepared from is
    // filled as objects.
    fills_.resize(groups_.size());
    return CPDFTyping::Guard([&] {
        for (size_t i = 0; i < groups_.size(); ++i) {
            const Group& group = groups_[i];
            Fill& fill = fills_[i];
            fill.field = fields.FindField(text_.View(group.fullName), &fill.found);
            fill.looks.reset();
            if (!fill.field)
                continue;
            const CField& field = *fill.field;
            if (FieldLooks::Given(field)) {
                fill.looks = MakeLooks(group, field);
                if (!fill.looks)
                    return false;
            }
            const uint16_t* units = field.GetUnicodeValue();
            const size_t length = field.GetUnicodeLength();
            if (group.kind == CPDFField::kTextField) {
                // A text value is UTF-16 behind FE FF, a backslash written as a yen sign.
                if (length == 0) {
                    fill.value.clear();
                    continue;
                }
                // Written over whatever the buffer held: resizing fills only what it adds.
                fill.value.resize(length * 4 + 6);
                char* text = fill.value.data();
                std::memcpy(text, "<FEFF", 5);
                text += 5;
                for (size_t unit = 0; unit < length; ++unit) {
                    const uint16_t code = units[unit] == kBackslash ? kYen : units[unit];
                    *text++ = kHexDigits[code >> 12];
                    *text++ = kHexDigits[(code >> 8) & 0xF];
                    *text++ = kHexDigits[(code >> 4) & 0xF];
                    *text++ = kHexDigits[code & 0xF];
                }
                *text = '>';
                continue;
            }
            // Buttons and choices repeat few values: each is worked out once.
            const Made* made = FindMade(fill, field);
            if (!made) {
                CPDFDoc* templateDoc = openTemplate_ ? openTemplate_() : nullptr;
                CPDFField* source = templateDoc ? TemplateField(*templateDoc, templatePage_,
                                                                CPDFObjRef(group.templateNumber, group.templateGeneration))
                                                : nullptr;
                if (!source)
                    return false;
                made = &Remember(fill, field, FieldValues::ValueFor(*source, field).get());
            }
            fill.value = made->value;
            fill.state = made->state;
        }
        return true;
    });
}

const CPreparedPage::Made* CPreparedPage::FindMade(const Fill& fill, const CField& field)
{
    const TempString& host = field.GetHostValue();
    const std::string_view hostText(host.GetText(), static_cast<size_t>(host.GetLength()));
    const std::u16string_view unicode(reinterpret_cast<const char16_t*>(field.GetUnicodeValue()),
                                      field.GetUnicodeLength());
    for (const Made& made : fill.made) {
        if (made.fromUnicode == unicode && made.fromHost == hostText)
            return &made;
    }
    return nullptr;
}

const CPreparedPage::Made& CPreparedPage::Remember(Fill& fill, const CField& field, CPDFObject* value)
{
    Made* made = nullptr;
    if (fill.made.size() < kMadeValues) {
        made = &fill.made.emplace_back();
    } else {
        made = &fill.made[fill.replaced];
        fill.replaced = (fill.replaced + 1) % kMadeValues;
    }
    const TempString& host = field.GetHostValue();
    made->fromHost.assign(host.GetText(), static_cast<size_t>(host.GetLength()));
    made->fromUnicode.assign(reinterpret_cast<const char16_t*>(field.GetUnicodeValue()), field.GetUnicodeLength());
    made->value = value ? TextOf(*value) : std::string();
    auto* name = As<CPDFName>(value);
    made->state = name ? name->ToString() : std::string();
    return *made;
}

std::unique_ptr<CPDFField> CPreparedPage::MakeLooks(const Group& group, const CField& field)
{
    if (group.looks < 0)
        return nullptr;
    auto entries = OwnerAs<CPDFDict>(shared_[static_cast<size_t>(group.looks)]->Duplicate(nullptr, nullptr));
    // A text colour is set on a DA of the widget's own, made from the one it inherits.
    auto* inherited = group.inheritedDA < 0
                          ? nullptr
                          : dynamic_cast<const CPDFString*>(shared_[static_cast<size_t>(group.inheritedDA)].get());
    if (entries && field.textColor && inherited && !entries->HasKey("DA") &&
        !entries->SetAtom(CPDFName("DA"), CPDFString::CreateFromString(*inherited)))
        return nullptr;
    std::unique_ptr<CPDFField> widget = entries ? CPDFField::CreateField(doc_, *entries) : nullptr;
    if (!widget || !FieldLooks::Apply(doc_, *widget, field))
        return nullptr;
    return widget;
}

const CPDFAtom* CPreparedPage::GetPageEntry(const char* key) const
{
    if (std::strcmp(key, "Contents") == 0)
        return contents_.get();
    return std::strcmp(key, "Resources") == 0 ? resources_.get() : nullptr;
}

CPreparedPage::Result CPreparedPage::Write(CPDFDoc& doc, const FieldCache& fields, const CPreparedDrawing* drawing)
{
    doc_ = &doc;
    drawing_ = drawing;
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFObjRef rootRef;
    CPDFPages* root = catalog ? catalog->Get_Pages(&rootRef) : nullptr;
    CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
    CPDFObjRef fieldsRef;
    CPDFArray* formFields = form ? form->Get_Fields(&fieldsRef) : nullptr;
    CPDFNumber* count = root ? root->Get_Count() : nullptr;
    const int32_t pageCount = count ? count->GetInt() : -1;
    if (!root || rootRef != rootRef_ || (!formFields && (!tops_.empty() || !calculated_.empty())) || pageCount < 0 || doc.GetEncryptKey() || !FillGroups(fields))
        return kNotWritten;

    // The objects in the order the merge numbers them.
    CPDFObjRef first;
    if (!doc.ReserveObjs(static_cast<int32_t>(objects_.size()), &first))
        return kFailed;
    if (!doc.WriteEarly(first, static_cast<int32_t>(objects_.size()), [&](Store& out, int32_t i) {
            WriteObject(out, objects_[static_cast<size_t>(i)], first.objNum, pageCount + 1);
        }))
        return kFailed;
    if (!root->AppendWrittenPage(rootRef_, CPDFObjRef(first.objNum + page_, 0))) {
        doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFPages::InsertPage()"));
        return kFailed;
    }
    if (!tops_.empty() && fieldsRef.IsValid() && !doc.UpdateObj(fieldsRef))
        return kFailed;
    for (int top : tops_) {
        if (!formFields->PushRef(CPDFObjRef(first.objNum + top, 0))) {
            doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFArray::PushObj()"));
            return kFailed;
        }
    }
    CPDFArray* calculated = calculated_.empty() ? nullptr : form->CalculationOrder();
    for (int field : calculated_) {
        if (!calculated || !calculated->PushRef(CPDFObjRef(first.objNum + field, 0))) {
            doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFArray::Push_Back()"));
            return kFailed;
        }
    }
    return kWritten;
}

void CPreparedPage::WriteObject(Store& out, const Pieces& pieces, int32_t firstNumber, int32_t pageNumber)
{
    const char* text = pieces.text;
    auto piece = pieces_.begin() + pieces.first;
    for (uint32_t i = 0; i < pieces.count; ++i, ++piece) {
        out.Write(text, piece->length);
        text += piece->length;
        const Slot slot = piece->GetSlot();
        if (slot.kind != kNone)
            WriteSlot(out, slot, firstNumber, pageNumber);
    }
}

void CPreparedPage::WriteSlot(Store& out, const Slot& slot, int32_t firstNumber, int32_t pageNumber)
{
    if (slot.kind == kRef) {
        CPDFObjRef(firstNumber + slot.index, 0).Serialize(out);
        return;
    }
    if (slot.kind == kArray) {
        WriteRefArray(out, arrays_[static_cast<size_t>(slot.index)], firstNumber);
        return;
    }
    const Entry& entry = entries_[static_cast<size_t>(slot.index)];
    if (slot.kind == kContents || slot.kind == kResources) {
        if (!drawing_)
            WriteText(out, text_.View(entry.original));
        else if (slot.kind == kContents)
            drawing_->WriteContents(out);
        else
            drawing_->WriteResources(out);
        return;
    }
    const Group& group = groups_[static_cast<size_t>(entry.group)];
    const Fill& fill = fills_[static_cast<size_t>(entry.group)];
    if (slot.kind == kName) {
        WriteKey(out, EntryKey(entry.key));
        WriteName(out, group, pageNumber);
        out.Write(kLineEnd, 2);
        return;
    }
    if (!fill.field) {
        WriteText(out, text_.View(entry.original));
        return;
    }
    if (slot.kind == kLook) {
        // The entry as the row's looks made it, when it gave the field any.
        if (!fill.looks) {
            WriteText(out, text_.View(entry.original));
            return;
        }
        CPDFAtom* value = fill.looks->GetAtom(EntryKey(entry.key));
        if (value && value->IsObject())
            WriteLine(out, EntryKey(entry.key), TextOf(*static_cast<CPDFObject*>(value)));
        return;
    }
    if (slot.kind == kQuadding) {
        // Left quadding is written only where a node holds one already.
        const int quadding = fill.field->quadding;
        if (quadding == CField::kNotGiven || (quadding == kLeftQuadding && !group.quaddingHeld)) {
            WriteText(out, text_.View(entry.original));
            return;
        }
        char number[16];
        const char* end = std::to_chars(number, number + sizeof number, quadding).ptr;
        WriteLine(out, EntryKey(entry.key), std::string(number, static_cast<size_t>(end - number)));
        return;
    }
    if (slot.kind == kValue && !fill.value.empty()) {
        WriteKey(out, EntryKey(entry.key));
        WriteText(out, fill.value);
        out.Write(kLineEnd, 2);
    } else if (slot.kind == kState) {
        // The value's state when the widget has an appearance of it, else Off.
        const std::vector<std::string>* states =
            entry.states > 0 ? &states_[static_cast<size_t>(entry.states) - 1] : nullptr;
        const bool has = !fill.state.empty() && states &&
                         std::find(states->begin(), states->end(), fill.state) != states->end();
        WriteKey(out, EntryKey(entry.key));
        CPDFName(has ? fill.state.c_str() : FieldValues::kOffState).Serialize(out);
        out.Write(kLineEnd, 2);
    }
}

void CPreparedPage::WriteRefArray(Store& out, const std::vector<int>& refs, int32_t firstNumber)
{
    // Errors show in the store's state, which the object's frame checks.
    CPDFArray::Layout layout(out, nullptr);
    for (int ref : refs)
        layout.Reference(CPDFObjRef(firstNumber + ref, 0));
    layout.Finish();
}

void CPreparedPage::WriteName(Store& out, const Group& group, int32_t pageNumber)
{
    // The partial name with "-" and the page number, in the name's own encoding.
    char number[16];
    number[0] = '-';
    const char* end = std::to_chars(number + 1, number + sizeof number, pageNumber).ptr;
    // Each byte of the number takes at most four hexadecimal digits, then the delimiter.
    char text[4 * sizeof number + 1];
    char* put = text;
    for (const char* c = number; c < end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (!group.nameHex) {
            *put++ = *c;
            continue;
        }
        if (group.nameUnicode) {
            *put++ = '0';
            *put++ = '0';
        }
        *put++ = kHexDigits[byte >> 4];
        *put++ = kHexDigits[byte & 0xF];
    }
    *put++ = group.nameClose;
    WriteText(out, text_.View(group.nameOpen));
    out.Write(text, put - text);
}
