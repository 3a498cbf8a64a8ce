// CPreparedPage::Builder: works out a prepared page from the objects of one copy; with the
// constants and helpers that deciding, building and writing a prepared page share.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Store.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFString.h"
#include "vesk/CPreparedPage.h"

class CPDFField;

namespace PreparedText {

// A name no template holds, followed by the slot's index, stands for an open part while
// an object is serialized.
inline constexpr char kSentinel[] = "/VeskPreparedSlot";
inline constexpr char kLineEnd[] = "\r\n";
inline constexpr char kHexDigits[] = "0123456789ABCDEF";
// The most bytes of an object's text, and the most pieces, that a piece's 32 bits hold.
inline constexpr size_t kMaxPieces = UINT32_MAX;
// A piece's slot: its kind in the top bits, its index below.
inline constexpr uint32_t kSlotIndexBits = 28;
inline constexpr uint32_t kSlotIndexMask = (uint32_t(1) << kSlotIndexBits) - 1;
// The most states lists an entry's 24 bits number.
inline constexpr size_t kMaxStates = (size_t(1) << 24) - 1;
// The digits that stand for the page number in the names of a prepared page's scripts,
// renamed as for a page of that number: no page has so many. The forms the writer gives
// them in a string: as they are, in UTF-16 in a literal string (each byte after its NUL
// escaped), in hexadecimal, in UTF-16 in hexadecimal.
inline constexpr char kPageMarker[] = "9786543210";
inline constexpr int kMarkerForms = 4;
// The keys of the entries that slots fill, which entries name by their place.
inline constexpr const char* kEntryKeys[] = {"", "V", "I", "T", "RV", "MK", "BS", "DA", "Q", "AS", "Contents", "Resources"};

inline const char* EntryKey(uint32_t key)
{
    return key < std::size(kEntryKeys) ? kEntryKeys[key] : "";
}

// The place of key among the keys that slots fill; 0 (none) for any other key.
inline uint8_t EntryKeyOf(const char* key)
{
    for (size_t i = 1; i < std::size(kEntryKeys); ++i) {
        if (std::strcmp(kEntryKeys[i], key) == 0)
            return static_cast<uint8_t>(i);
    }
    return 0;
}

inline void WriteText(Store& out, std::string_view text)
{
    out.Write(text.data(), static_cast<int64_t>(text.size()));
}

// The text before an entry's value: the key as a name, a space ("/Q ").
inline std::string KeyText(const char* key)
{
    return std::string("/") + key + " ";
}

inline void WriteKey(Store& out, const char* key)
{
    out.Write("/", 1);
    out.Write(key, static_cast<int64_t>(std::strlen(key)));
    out.Write(" ", 1);
}

// An entry line: its key text, the value's text, the line end.
inline void WriteLine(Store& out, const char* key, const std::string& value)
{
    WriteKey(out, key);
    WriteText(out, value);
    out.Write(kLineEnd, 2);
}

// The text the writer makes of object.
inline std::string TextOf(const CPDFObject& object)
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
inline T* As(CPDFAtom* atom)
{
    return atom && atom->IsObject() ? dynamic_cast<T*>(static_cast<CPDFObject*>(atom)) : nullptr;
}

// The reference at index of array, unset when the element is none. A reference the
// array keeps packed stays packed (GetAtom would make an atom of it for good).
inline CPDFObjRef RefAt(const CPDFArray& array, int index)
{
    CPDFObjRef reference;
    array.GetRef(index, &reference);
    return reference;
}

// True when atom or anything inside it is a reference that counts (too deep counts).
// The entries of a stream's dictionary are inside it; an array or dictionary in skipped
// is passed over with what it holds.
template <class Counts>
inline bool HoldsRef(const CPDFAtom& atom, const Counts& counts, const std::vector<const CPDFObject*>& skipped = {},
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

inline bool AnyRef(const CPDFObjRef&)
{
    return true;
}

inline bool IsDelimiterOrSpace(char c)
{
    return std::strchr("()<>[]{}/% \t\r\n\f", c) != nullptr || c == '\0';
}

}  // namespace PreparedText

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

    CPDFDict* Dict(int index) { return PreparedText::As<CPDFDict>(Object(index)); }
    // The copy's object at index, whatever generation its number has.
    CPDFObject* Object(int index) { return NumberedObject(NumberOf(index)); }
    // The object number of the copy's object at index.
    int32_t NumberOf(int index) const
    {
        return ownIndex_.empty() ? firstNew_ + index : ownNumbers_[static_cast<size_t>(index)];
    }

    // The field nodes from the widget at index up along Parent, each an object of the copy.
    bool Chain(int index, std::vector<int>& chain);

    // The objects the merge made that are the page's own, by their place among the
    // merge's: the page, its annotations and what they reach along Parent, Kids, Popup
    // and IRT, and what these name under Annots, MK, A, AA, Next and JS that the merge
    // made for this copy alone (an Annots array, an MK, an action of its own): none that
    // copies hands a later merge back, nor a bracket every copy's content shares. Empty
    // when the page is none of them.
    std::vector<bool> OwnObjects(int page, CPDFArray& annots, const CPDFObjRefMap& copies);

    // Keeps, of what the merge made, the objects own holds as the copy, when each of the
    // others is made once for all copies: a later merge's copy map hands it back (it
    // copied an object of the template), it is a bracket every copy's content shares,
    // or the document names it (the form, its resources, the scripts and groups the
    // template brings) through objects this merge made. None of those may name an
    // object of the copy but the form's Fields and calculation order, which each copy
    // extends with its own: a later copy would name the same object, not its own. An
    // object that own holds as named by the copy's objects and the document names too is
    // taken out of own.
    bool KeepOwn(std::vector<bool>& own, const CPDFObjRefMap& copies, CPDFDict& catalog, CPDFArray* fields,
                 CPDFArray* calculated);

    // The page's Contents or Resources written by a slot, whether the page has the
    // entry or not (a row that draws gives it); a copy of the entry kept in kept.
    bool AddPageEntry(int page, const char* key, SlotKind kind, std::unique_ptr<CPDFAtom>& kept);

    // True when atom or anything inside it names an object of the copy.
    bool NamesCopy(const CPDFAtom& atom) const;

    // Asks that the entry under key of the object at index be written by a slot of kind
    // for group (entry: what else it writes).
    bool AddEntry(int index, const char* key, SlotKind kind, int group, Entry entry = {});

    // Keeps in entry its whole line as the copy had it, the value written as value.
    bool KeepLine(Entry& entry, std::string_view value);

    // Whether an entry slot was asked for the entry under key of the object at index.
    bool HasEntry(int index, const char* key) const;

    // The fields of the copy's annotations, each with the template's annotation it
    // copies: sources, the template's annotations that the merge copied, in order.
    bool AddWidgets(CPDFArray& annots, const std::vector<CPDFObjRef>& sources);

    // The field of the widget at annotation position position: its group, what filling
    // removes and sets, and the appearance it loses.
    bool AddWidget(int index, const CPDFObjRef& sourceRef);

    // The rich text RV that filling group removes with its value, of every widget and of
    // each node up to its name that holds one.
    bool AddRichText(const std::vector<int>& chain, size_t holderAt, int group);

    // The entries that looks change: MK, BS and DA of the widget, Q where the field
    // holds it. Left out (rows with looks take the object path) when one is a reference
    // or another field fills it.
    void AddLooks(CPDFField& widget, int index, const std::vector<int>& chain, uint32_t kind, int group);

    using SharedCopies = std::map<std::string, int32_t>;
    // The place in the prepared page's shared_ of the one copy of object's text in
    // copies, which the page's fields share.
    int32_t Shared(std::unique_ptr<CPDFObject> object, SharedCopies& copies);

    // The widgets whose state a button's value sets: the widget, or the kids of its
    // parent when the widget has no name of its own.
    bool AddStates(CPDFField& widget, int index, int holder, int group, CPDFField& source);

    // No field may hang below another field's name holder, and no new name may be
    // another field's old one: either would change which widget the walk fills. What
    // the checks read is let go then, before the skeletons are made beside the copy.
    bool CheckFields();

    // Whether the names of fields in the page's scripts are renamed by each copy, and so
    // are open places of the text; set before the widgets are added.
    void RenameScriptNames(bool rename) { renameScripts_ = rename; }

    // Renames, for a page whose number is the marker, the names of the copy's fields in
    // the scripts of its page and annotations, as each copy's filling renames them, so
    // that the text of the objects that hold them shows where the page number goes. False
    // when a script that names a field is no string held by an object of the copy.
    // CloseScripts gives them back the text they had.
    bool OpenScripts(CPDFDict& page);
    void CloseScripts();

    // Serializes the copy's objects with their open parts as slots.
    bool Build();

private:
    // Whether the annotation at index is final once its skeleton is made: no field,
    // nor a popup, which stays until its parent's page is finished. Filling and drawing
    // change only the page, its fields and their nodes.
    bool WritableEarly(int index);

    // Writes the annotation at index to the output now and frees it, when it is final
    // and no entry of it is filled: the copy's own objects would otherwise stay in
    // memory beside the skeletons made of them. False when writing fails.
    bool WriteEarly(int index);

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
    void Ask(int index, const char* key, SlotKind kind, const Entry& entry);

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
    bool Share(const std::vector<bool>& own, std::vector<bool>& shared, const CPDFObjRef& reference) const;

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
    static std::unique_ptr<CPDFAtom> Sentinel(std::vector<Slot>& slots, const Slot& slot);

    // Puts the sentinels of the entry slots asked of the object at index into dict, its
    // copy. False when dict is none. Entries that the object lacks are added in the order
    // of their keys.
    bool PutEntrySlots(int index, CPDFDict* dict, std::vector<Slot>& slots);

    // The sentinel of an array slot standing for atom, an array whose every element is a
    // reference to the copy's objects; null for anything else. The references are read
    // where the array keeps them: a page's Annots may hold 100,000.
    std::unique_ptr<CPDFAtom> ArraySlot(CPDFAtom* atom, std::vector<Slot>& slots);

    // A copy of object whose references to the copy's objects are sentinels of ref slots
    // and whose arrays of such references alone (the object, or an entry of it: Annots,
    // Kids) are sentinels of array slots, laid out anew for each copy; other references
    // stay references to the same objects. Null when object nests too deep or holds a
    // stream.
    std::unique_ptr<CPDFAtom> Copy(CPDFObject& object, std::vector<Slot>& slots);

    // Cuts text into fixed pieces and the slots its sentinels stand for (an entry slot
    // takes its whole entry line), kept as pieces. False unless each slot's sentinel
    // stands once, as the writer puts it.
    bool Split(const std::string& text, const std::vector<Slot>& slots, Pieces& pieces);

    // The partial name as the writer puts it, open before its closing delimiter.
    bool PrepareName(Group& group, const CPDFString& name);

    // The place in text of the next page-number marker from position, and its form; npos
    // when there is none.
    size_t FindMarker(const std::string& text, size_t position, int* form) const;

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
    // The copy's own objects found as named by its others (not along Parent, Kids, Popup
    // or IRT), by their place among the objects the merge made.
    std::vector<bool> named_;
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
    LastLine lastLines_[std::size(PreparedText::kEntryKeys)];
    // The looks the page's fields start from and the DA they inherit, by their text.
    SharedCopies sharedLooks_;
    SharedCopies sharedDA_;
    // The names that each copy renames in its scripts, as text: each full name and the
    // same renamed for the marker's page; the scripts renamed so, each with its text as
    // it was; the markers they hold, and those found in the copy's text; the marker's
    // forms.
    bool renameScripts_ = false;
    std::map<std::string, std::string> scriptNames_;
    std::vector<std::pair<CPDFString*, std::string>> openScripts_;
    size_t markers_ = 0;
    size_t markersFound_ = 0;
    std::string markerForms_[PreparedText::kMarkerForms];
    // The template's document, once asked for.
    bool templateAsked_ = false;
    CPDFDoc* templateDoc_ = nullptr;
};
