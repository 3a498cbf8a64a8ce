// CPDFDoc's page copy: a page of another document appended to this one with
// its content, resources, attributes, annotations and form fields.
// The annotation and field classes copy the annotations, and the interactive
// form places the copied fields in its field tree.
#include "CPDFDoc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/ScopedValue.h"
#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "document/CPDFResDict.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFWidgetFields.h"
#include "pdfdoc/FieldNodeEntries.h"

namespace {

const char kMethod[] = "MergePage";

// A string as read or typed as text: a name tree's keys and a link's destination name.
constexpr uint32_t kTextTypes = CPDFObject::kString | CPDFObject::kText;

// The reference an atom is; unset for a direct value or none.
CPDFObjRef RefOf(CPDFAtom* atom)
{
    return atom && atom->IsRef() ? *static_cast<CPDFObjRef*>(atom) : CPDFObjRef();
}

// The reference stored under key; unset when the entry is absent or direct.
CPDFObjRef RefUnder(const CPDFDict& dict, const char* key)
{
    return RefOf(dict.GetAtom(key));
}

CPDFObjRef RefUnder(const CPDFDict& dict, const CPDFName::Wanted& key)
{
    return RefOf(dict.GetAtom(key));
}

// A copy of dict into target without the entries under skipped: each is
// held by a placeholder while the entries are copied, so that the source is
// never changed, then the placeholders go again. copy is empty, of dict's class.
bool CopyWithout(CPDFDoc* target, CPDFDoc* source, const CPDFDict& dict, CPDFDict& copy,
                 const std::vector<const char*>& skipped)
{
    for (const char* key : skipped) {
        if (dict.HasKey(key) && !copy.SetObj(target, key, std::make_unique<CPDFNull>()))
            return false;
    }
    if (!dict.DuplicateTo(copy, target, source, false))
        return false;
    for (const char* key : skipped)
        copy.TakeAtom(key);
    return true;
}

// The hint map's key for the copy of a page's direct resources: the page's number moved
// below -1 (the number of an unset reference). Parsed references never have a negative
// number, so the key meets no object of the template. Unset when the number has no room.
CPDFObjRef DirectResourcesKey(const CPDFObjRef& page)
{
    constexpr int64_t kFirstKey = -2;
    const int64_t number = kFirstKey - page.objNum;
    if (!page.IsValid() || page.objNum < 0 || number < INT32_MIN)
        return CPDFObjRef();
    return CPDFObjRef(static_cast<int32_t>(number), page.genNum);
}

// True when candidate is a name the merge gives a form font whose name was taken: name,
// an underscore and a number (F1_1 for F1).
bool IsNameOfItsOwn(std::string_view candidate, std::string_view name)
{
    if (candidate.size() <= name.size() + 1 || candidate.substr(0, name.size()) != name ||
        candidate[name.size()] != '_')
        return false;
    return candidate.find_first_not_of("0123456789", name.size() + 1) == std::string_view::npos;
}

[[noreturn]] void ThrowMissing(const char* failedCall)
{
    ThrowInternal("CPDFDoc", kMethod, failedCall);
}

// A value of the template page that is of another kind than the copy needs, told in words.
[[noreturn]] void ThrowWrongKind(const char* failedCall, const char* what, const CPDFObject& found, const char* needed)
{
    const std::string words = std::string(what) + " is of the type " + found.GetTypeName() + ", not " + needed;
    ThrowInternalBecause("CPDFDoc", kMethod, failedCall, words.c_str());
}

// The page's entries CopyAttr copies, each named by its place in kPageAttrs and a bit in
// the masks of those the template page and the nodes above it hold.
enum PageAttr : uint8_t {
    kMediaBox, kCropBox, kRotate, kThumb, kDur, kHid, kTrans, kAA, kPieceInfo, kLastModified,
    kPlateColor, kSeparationInfo, kArtBox, kTrimBox, kBleedBox, kID, kPZ,
};
// Views of literals: each ends in a zero byte, and data() is the key as text.
constexpr std::string_view kPageAttrs[] = {
    "MediaBox", "CropBox", "Rotate", "Thumb", "Dur", "Hid", "Trans", "AA", "PieceInfo",
    "LastModified", "PlateColor", "SeparationInfo", "ArtBox", "TrimBox", "BleedBox", "ID", "PZ",
};
static_assert(std::size(kPageAttrs) == kPZ + 1 && std::size(kPageAttrs) <= 32, "a name and a bit each");

constexpr uint32_t AttrBit(PageAttr attr)
{
    return uint32_t{1} << attr;
}

// The longest name of kPageAttrs, and the bits of the names of each length: a name of a
// dictionary is compared with those of its length alone.
constexpr size_t kLongestAttr = std::string_view("SeparationInfo").size();
constexpr std::array<uint32_t, kLongestAttr + 1> kAttrsByLength = [] {
    std::array<uint32_t, kLongestAttr + 1> masks{};
    for (size_t i = 0; i < std::size(kPageAttrs); ++i)
        masks[kPageAttrs[i].size()] |= uint32_t{1} << i;
    return masks;
}();

// The bits of the attributes dict holds an entry for, whatever its value.
uint32_t HeldAttrs(const CPDFDict& dict)
{
    uint32_t held = 0;
    for (const CPDFDict::Entries::Entry& entry : dict.GetEntries()) {
        const std::string_view name(entry.first.GetText(), static_cast<size_t>(entry.first.GetLength()));
        if (name.size() > kLongestAttr)
            continue;
        for (uint32_t candidates = kAttrsByLength[name.size()]; candidates != 0; candidates &= candidates - 1) {
            const int attr = __builtin_ctz(candidates);
            if (kPageAttrs[attr] == name)
                held |= uint32_t{1} << attr;
        }
    }
    return held;
}

// Entries of an annotation that name another annotation of the same page
// (a widget's Parent names a field node instead, never copied: it is dropped).
const char* const kAnnotLinks[] = {"Popup", "Parent", "IRT"};

// kAnnotLinks made ready for the look-ups of every annotation copied.
const std::array<CPDFName::Wanted, std::size(kAnnotLinks)>& AnnotLinkKeys()
{
    static_assert(std::size(kAnnotLinks) == 3, "a key made ready for each link");
    static const std::array<CPDFName::Wanted, std::size(kAnnotLinks)> keys{
        CPDFName::Wanted(kAnnotLinks[0]), CPDFName::Wanted(kAnnotLinks[1]), CPDFName::Wanted(kAnnotLinks[2])};
    return keys;
}

const char* SetterName(const char* key)
{
    if (std::string_view(key) == "Parent")
        return "CPDFPopupAnnot::Set_Parent()";
    if (std::string_view(key) == "IRT")
        return "CPDFMarkupAnnot::Set_IRT()";
    return "CPDFAnnotation::Set_Popup()";
}

// A step of the copy that failed, named by the call that failed.
[[noreturn]] void ThrowFailed(const char* failedCall)
{
    ThrowInternal("CPDFDoc", kMethod, failedCall);
}

CPDFCatalog& Catalog(const CPDFDoc& doc, CPDFObjRef* reference = nullptr)
{
    CPDFTrailer* trailer = doc.GetTrailer();
    if (!trailer)
        ThrowMissing("CPDFDoc::GetTrailer()");
    auto* catalog = TypedCast<CPDFCatalog>(trailer->Get_Root(reference));
    if (!catalog)
        ThrowInternalBecause("CPDFDoc", kMethod, "CPDFTrailer::Get_Root()", kRootNotCatalog);
    return *catalog;
}

// The copies of a template's widgets kept beside the caller's lasting hint map, one for
// each widget of each template page, so that the rows after the first clone a widget's
// copy instead of copying it anew from the template. A widget is cloned only once its
// copy has been seen to come out the same, byte for byte, and to change nothing besides
// (see PageMerge::CopyField). Keyed by the references of the template's page and widget.
class WidgetPrototypes : public CPDFObjRefMap::Kept
{
public:
    struct Prototype
    {
        // The copy the typed copy of the widget made, without P (each row names its own
        // page), detached: no document's table holds it.
        std::unique_ptr<CPDFField> field;
        // field's text, while the next copy is still to be compared with it.
        std::string text;
        // The references field holds, each to be still defined when it is cloned.
        std::vector<CPDFObjRef> references;
        // An object the typed copy makes anew for the widget on every row, named by one entry
        // of the widget's own (an indirect MK or TU, which the field's copy registers anew each
        // time): each clone makes its own copy, numbered, and mapped where the typed copy maps
        // it, as the typed copy does.
        struct Owned
        {
            // The widget's entry that names it; field holds none under it.
            std::string key;
            // The template's object, when the hint map maps it to each new copy; else unset.
            CPDFObjRef source;
            // The copy, detached, and its text while the next copy is still to be compared.
            std::unique_ptr<CPDFObject> object;
            std::string text;
        };
        // In the order the typed copy numbers them.
        std::vector<Owned> owned;
        int tries = 0;
        // The typed copy made field again, and nothing else: the later rows clone it.
        bool settled = false;
        // The copies kept coming out different: always copied anew.
        bool givenUp = false;
        // What placing a clone needs of the template's widget and of the clone, the same for
        // every clone while the prototype stands: worked out at the first clone placed.
        struct Placing
        {
            bool known = false;
            // The template's widget names a Parent: its field has nodes above it.
            bool namesParent = false;
            // The template's field is a button: its copy's looks are kept (KeepButtonLooks).
            bool button = false;
            // The template widget's references under each of kAnnotLinks that the copy takes.
            std::array<CPDFObjRef, std::size(kAnnotLinks)> links;
            // The clone holds a reference that LinkAnnots renumbers.
            bool linksToMap = false;
            // The clone's name, split; unset when AddField reads it itself.
            bool split = false;
            CPDFFieldName name;
        } placing;
    };

    // The prototypes kept beside hints, made empty at the first use.
    static WidgetPrototypes& Of(CPDFObjRefMap& hints)
    {
        if (auto* kept = dynamic_cast<WidgetPrototypes*>(hints.GetKept()))
            return *kept;
        auto made = std::make_unique<WidgetPrototypes>();
        WidgetPrototypes& prototypes = *made;
        hints.SetKept(std::move(made));
        return prototypes;
    }

    Prototype& At(const CPDFObjRef& page, const CPDFObjRef& widget) { return kept_[{page, widget}]; }
    // The prototype kept for the widget; null when none is.
    Prototype* Find(const CPDFObjRef& page, const CPDFObjRef& widget)
    {
        const auto found = kept_.find({page, widget});
        return found != kept_.end() ? &found->second : nullptr;
    }
    // What placing the copies of a template's widget in the output's field tree needs of the
    // template, the same on every row while the template stays as it was: worked out at the
    // first copy that needs it (see PageMerge::AddField).
    struct FieldPlace
    {
        // NodesHoldingBoth of the widget.
        bool mixedKnown = false;
        std::set<std::string> mixed;
        // The copies' name split, and the bytes of the T (a direct text string) split; a copy
        // whose own T holds the same bytes and whose own FT is a name takes it as it is.
        bool splitKnown = false;
        std::string nameBytes;
        CPDFFieldName name;
    };
    FieldPlace& PlaceOf(const CPDFObjRef& page, const CPDFObjRef& widget) { return places_[{page, widget}]; }
    // What the template's field nodes hold, for FieldNodeEntries.
    FieldNodeEntries::Kept& NodeFacts() { return nodeFacts_; }

    // A page copy that failed may have taken away objects a prototype names: each widget is
    // judged anew.
    void Clear()
    {
        kept_.clear();
        places_.clear();
        nodeFacts_.Clear();
        sameFonts_.clear();
        distinctNames_.clear();
        appearanceFonts_.clear();
        daRenames_.clear();
        renamedDATexts_.clear();
    }

    // A copy of the template's page placed every named widget under a first name component
    // that no other widget of the page has: each is placed as a new field of its own, and a
    // clone needs no look-up of its name among the page's (see PageMerge::AddField).
    bool NamesDistinct(const CPDFObjRef& page) const { return distinctNames_.count(page) != 0; }
    void NoteNamesDistinct(const CPDFObjRef& page) { distinctNames_.insert(page); }

    // The template's font at source was found to draw as the output's font at held does
    // (both the same standard font): later rows take it so without comparing again.
    bool FoundSameFont(const CPDFObjRef& source, const CPDFObjRef& held) const
    {
        return sameFonts_.count({source, held}) != 0;
    }
    void NoteSameFont(const CPDFObjRef& source, const CPDFObjRef& held) { sameFonts_.insert({source, held}); }

    // Where the template's widget finds the font its DA names, when no DR of the template's
    // form holds it (see PageMerge::JoinAppearanceFonts): its field's own resources
    // (kDeclared, the widget is passed over), else its appearances' or neither, or not yet
    // looked for there (kUndeclared: an earlier widget's appearances held it).
    enum AppearanceFont : uint8_t { kDeclared, kUndeclared, kInAppearance, kNowhere };
    // As found for the widget and the font name before; null when not yet.
    const AppearanceFont* FoundAppearanceFont(const CPDFObjRef& widget, const std::string& name) const
    {
        const auto found = appearanceFonts_.find(widget);
        if (found == appearanceFonts_.end())
            return nullptr;
        for (const auto& [fontName, where] : found->second) {
            if (fontName == name)
                return &where;
        }
        return nullptr;
    }
    void NoteAppearanceFont(const CPDFObjRef& widget, const std::string& name, AppearanceFont where)
    {
        auto& ofWidget = appearanceFonts_[widget];
        for (auto& [fontName, noted] : ofWidget) {
            if (fontName == name) {
                noted = where;
                return;
            }
        }
        ofWidget.emplace_back(name, where);
    }

    // The DA texts renamed before under renames (a page copy's font names taken in the output
    // form under names of their own), each with its renamed text: renaming a text the same
    // way again gives the same text. Another set of renames starts them anew.
    std::map<std::string, std::string>& RenamedDATexts(const std::map<std::string, std::string>& renames)
    {
        // Texts the fill changed may come back renamed: bounded, they start anew.
        if (renames != daRenames_ || renamedDATexts_.size() > kMostRenamedDATexts) {
            daRenames_ = renames;
            renamedDATexts_.clear();
        }
        return renamedDATexts_;
    }

private:
    static constexpr size_t kMostRenamedDATexts = 256;

    std::map<std::pair<CPDFObjRef, CPDFObjRef>, Prototype> kept_;
    std::set<std::pair<CPDFObjRef, CPDFObjRef>> sameFonts_;
    std::set<CPDFObjRef> distinctNames_;
    // By the widget's reference: mostly its DA names one font.
    std::map<CPDFObjRef, std::vector<std::pair<std::string, AppearanceFont>>> appearanceFonts_;
    std::map<std::string, std::string> daRenames_;
    std::map<std::string, std::string> renamedDATexts_;
    std::map<std::pair<CPDFObjRef, CPDFObjRef>, FieldPlace> places_;
    FieldNodeEntries::Kept nodeFacts_;
};

// What a widget's typed copy can change outside the copy it returns, taken before and
// after it: the objects the output holds, the copies the hint map and the page map name,
// and the fonts the output form's resources hold.
struct CopyEffects
{
    int32_t objects = 0;
    int32_t firstFree = 0;
    int hints = 0;
    size_t pageObjects = 0;
    size_t leftOut = 0;
    int formResources = 0;
    int formFonts = 0;

    bool operator==(const CopyEffects& other) const
    {
        return objects == other.objects && firstFree == other.firstFree && hints == other.hints &&
               pageObjects == other.pageObjects && leftOut == other.leftOut &&
               formResources == other.formResources && formFonts == other.formFonts;
    }
};

// The references copy holds in its direct values at any depth, walked without recursion.
std::vector<CPDFObjRef> ReferencesIn(const CPDFDict& copy)
{
    std::vector<CPDFObjRef> found;
    std::vector<const CPDFObject*> pending{&copy};
    while (!pending.empty()) {
        const CPDFObject* value = pending.back();
        pending.pop_back();
        if (value->IsA(CPDFObject::kDictionary)) {
            for (const CPDFDict::Entries::Entry& entry : static_cast<const CPDFDict*>(value)->GetEntries()) {
                if (!entry.second)
                    continue;
                if (entry.second->IsRef())
                    found.push_back(*static_cast<const CPDFObjRef*>(entry.second));
                else if (entry.second->IsObject())
                    pending.push_back(static_cast<const CPDFObject*>(entry.second));
            }
            continue;
        }
        const auto* array = value->IsA(CPDFObject::kArray) ? static_cast<const CPDFArray*>(value) : nullptr;
        for (int i = 0; array && i < array->GetCount(); ++i) {
            CPDFObjRef reference;
            if (array->GetRef(i, &reference)) {
                if (reference.IsValid())
                    found.push_back(reference);
                continue;
            }
            // A number names nothing; asked for as an object, an integer the array holds
            // in its word would become an object of its own, and every clone would copy it so.
            CPDFNumber unpacked;
            if (array->GetNumber(i, unpacked))
                continue;
            CPDFObject* element = array->GetObj(nullptr, i);
            if (element && element->IsA(CPDFObject::kArray | CPDFObject::kDictionary))
                pending.push_back(element);
        }
    }
    return found;
}

// The kinds of action a widget's copy may hold in itself and still be cloned. A script or a
// URI that runs no Next and names no object at any depth (a script in a string) is the copy's
// own alone, as a clone's copy of it is the clone's: the merge's action walk and the fill's
// script renaming change either alike on every row. The copies of other kinds work out from
// the page being copied what they name (the fields a reset lists, the page a jump shows),
// which a clone within the output cannot.
const char* const kClonedActionKinds[] = {"JavaScript", "URI"};

bool IsClonedAction(CPDFAtom* value)
{
    auto* action = ObjectCast<CPDFDict>(value, CPDFObject::kDictionary);
    auto* kind = action ? ObjectCast<CPDFName>(action->GetAtom("S"), CPDFObject::kName) : nullptr;
    if (!kind || action->HasKey("Next"))
        return false;
    const bool cloned = std::any_of(std::begin(kClonedActionKinds), std::end(kClonedActionKinds),
                                    [&](const char* admitted) { return kind->Is(admitted); });
    return cloned && ReferencesIn(*action).empty();
}

// Whether copy holds, under key, an action in itself (A) or event actions in themselves (AA)
// other than those kClonedActionKinds admits, or an AA that names an event's action by
// reference. Any such may name what the row makes or changes after the copy is judged (a
// page, a field, an action of a Next chain, a script stream), which the text of two copies
// does not show: the copy is made anew on every row. A whole A or AA that is an object of its
// own is named by its reference, which the text judges.
bool HoldsUnclonedAction(const CPDFDict& copy, const char* key, bool events)
{
    CPDFAtom* held = copy.GetAtom(key);
    if (!held || !held->IsObject())
        return false;
    if (!events)
        return !IsClonedAction(held);
    auto* actions = ObjectCast<CPDFDict>(held, CPDFObject::kDictionary);
    if (!actions)
        return true;
    for (const CPDFDict::Entries::Entry& entry : actions->GetEntries()) {
        if (!IsClonedAction(entry.second))
            return true;
    }
    return false;
}

// The text the output would hold for copy; false when it cannot be written.
bool TextOf(const CPDFObject& copy, std::string& text)
{
    StrStore store;
    if (!store.Open())
        return false;
    try {
        copy.Serialize(store);
    } catch (const CPDFException&) {
        return false;
    }
    const char* bytes = store.GetBuffer();
    if (!bytes || store.HasError())
        return false;
    text.assign(bytes, static_cast<size_t>(store.GetSize()));
    return true;
}

// One call of MergePage: the copy of one page and what it must undo when it fails.
class PageMerge
{
public:
    // hinted: the source copies through the caller's lasting map, so the copies of
    // its pages share the objects no row changes.
    // lettingGo: the caller lets go of the source after this copy; each annotation is
    // freed once copied, so that the source's page is never held beside its whole copy.
    PageMerge(CPDFDoc& target, CPDFDoc& source, bool hinted, bool lettingGo)
        : target_(target), source_(source), hinted_(hinted), lettingGo_(lettingGo), widgetFields_(source)
    {
        // Only a template merged through a lasting map, and kept open, is copied again the same way.
        if (hinted_ && !lettingGo_ && source_.GetDupMap())
            prototypes_ = &WidgetPrototypes::Of(*source_.GetDupMap());
    }

    void Run(int32_t position);
    // The source's objects that the copy names by copies of its own: the page being
    // copied, once inserted, each of its annotations, and what the copy made that names them.
    CPDFPageRefMap& GetPageMap() { return pageMap_; }
    // The page Run inserted.
    const CPDFObjRef& GetNewPageRef() const { return newPageRef_; }
    // Takes the half-built page out of the page tree again and its fields out
    // of the form; reports nothing.
    void RemoveNewPage();

private:
    // The template's page at position into srcPage_ and srcPageRef_; fails when it has none.
    void FindSourcePage(int32_t position);
    void InsertNewPage(CPDFPages& root, const CPDFObjRef& rootRef);
    // The attributes the template page holds, for CopyAttr, and those above it when known.
    void NoteOwnAttrs();
    // The attributes the nodes above the template page hold, for CopyAttr.
    void NoteInheritedAttrs();
    // The page's content and resources: shared when hinted and the template's are indirect,
    // else copied for this page alone.
    void CopyContents();
    // The template page's content streams, each indirect; false when one is direct.
    bool SourceStreamRefs(CPDFArray& refs);
    bool ShareContents();
    // ShareContents as an earlier copy of the page through the caller's lasting map noted it:
    // the copies its map holds of the page's streams and resources, looked up straight. False,
    // with nothing done, when none noted it or the map or the output lost one of those copies.
    bool ShareAsNoted();
    // The page's Resources name the shared copy resourcesCopy when the page has resources,
    // and its Contents the shared streams copies between the shared brackets.
    void SetShared(bool hasResources, const CPDFObjRef& resourcesCopy, const std::vector<CPDFObjRef>& copies);
    CPDFObjRef SharedResources(CPDFObject& resources, const CPDFObjRef& key);
    void KeepSharedCategories(CPDFResDict& resources);
    CPDFObjRef SharedBracket(bool save);
    // The copy rule: the value under key (inherited: from the Parent chain
    // when the page lacks it), copied and stored, indirect when it was.
    void CopyAttr(PageAttr attr, bool inherited);
    void CopyAnnots();
    void ReserveAnnots(CPDFArray& annots);
    // ReserveAnnots as an earlier copy of the page through the caller's lasting map noted
    // it; false, with nothing done, when none did or the page map now holds one of them.
    bool ReserveAsNoted();
    // Keeps what ReserveAnnots found for the next copies of the page; reserved: the
    // annotations it gave a number, in the order of Annots.
    void NoteReserved(std::vector<CPDFObjRef> reserved);
    // The names of the field of a widget annot and of the nodes above it join the page map's;
    // walked holds the nodes above widgets noted before, each with its name there.
    void NoteFieldNames(CPDFDict& annot, std::map<CPDFObjRef, DottedNames::Id>& walked);
    // The name of node noted below above, when node has one; the name noted.
    DottedNames::Id NoteOwnName(const CPDFDict& node, DottedNames::Id above);
    void CopyAnnot(CPDFArray& annots, CPDFArray& copies, int index);
    // The annotation at index when it is a widget whose prototype is settled and whose clones
    // are placed alone (no Parent): cloned and placed from what the prototype keeps, without
    // reading the template's widget. False, with nothing done, when it is no such widget or
    // its prototype is gone (an object it names was taken away): CopyAnnot copies it.
    bool CloneAlone(CPDFArray& annots, CPDFArray& copies, int index);
    // The references that every clone of a prototype takes under kAnnotLinks.
    void SetPlacedLinks(const WidgetPrototypes::Prototype::Placing& placing, CPDFDict& copy);
    // The source's annotation at index, copied, is freed: read again from the file when
    // asked for. Only what the page's load typed as an annotation, and no field node with
    // kids: what other objects of the page name is read again as it was read first.
    void LetGoOfAnnot(CPDFArray& annots, int index, const CPDFObjRef& annotsRef);
    // The output's form, made at the first field; the start index of this page's fields.
    CPDFAcroForm& Form();
    std::unique_ptr<CPDFObject> DuplicateField(const CPDFField& field);
    // The copy of the template's widget field at srcAnnotRef: a clone of its prototype once
    // the typed copy is known to make the same copy every time, else the typed copy (which
    // then is judged for a prototype). lent: field is no object of the template's table.
    // pagePlaced is set when the copy names this row's page as its P already (a clone).
    // kept: the widget's prototype, looked up here when null; cloneOf is set when the copy
    // is a clone of it.
    std::unique_ptr<CPDFObject> CopyField(const CPDFField& field, const CPDFObjRef& srcAnnotRef, bool lent,
                                          bool& pagePlaced, WidgetPrototypes::Prototype* kept,
                                          WidgetPrototypes::Prototype*& cloneOf);
    // The references under kAnnotLinks of the template's annot go into its copy.
    void CopyLinks(const CPDFDict& annot, CPDFDict& copy, bool field);
    // Works out placing for the first clone of a prototype: copy, of the template's field.
    void NotePlacing(WidgetPrototypes::Prototype::Placing& placing, const CPDFField& field, CPDFDict& copy);
    // The clone of a settled prototype; null when an object it names is gone.
    std::unique_ptr<CPDFField> ClonePrototype(WidgetPrototypes::Prototype& kept);
    // Compares copy, fresh from the typed copy, with the prototype; quiet when the copy
    // changed nothing besides the objects it owns (owned, see FindOwned). Settles the
    // prototype, takes copy as the new one, or gives up.
    void JudgeCopy(WidgetPrototypes::Prototype& kept, CPDFField& copy, bool quiet,
                   std::vector<WidgetPrototypes::Prototype::Owned> owned);
    // True when all the typed copy of field changed besides copy (effects before and after)
    // is the objects it made for copy's own entries alone, each a copy of the object the
    // template's widget names under the same entry, holding no reference and no action a
    // clone leaves to the typed copy: owned takes their clones, in the order of their numbers.
    bool FindOwned(const CPDFField& field, const CPDFField& copy, const CopyEffects& before,
                   const CopyEffects& after, std::vector<WidgetPrototypes::Prototype::Owned>& owned);
    CopyEffects EffectsNow();
    // Places the copy of the template's field in the form's field tree; fails naming the field.
    // placing: what is known of the copy, a clone; null for another copy. field: null for a
    // clone placed alone, which reads the template's widget at srcAnnotRef only to name a failure.
    void AddField(std::unique_ptr<CPDFField> copy, CPDFObjRef& copyRef, const CPDFField* field,
                  const CPDFObjRef& srcAnnotRef, const WidgetPrototypes::Prototype::Placing* placing);
    // The names (UTF-8) of the nodes above field in the template whose Kids hold both
    // widgets (kids without a name) and named kids: fields of their own below a field.
    std::set<std::string> NodesHoldingBoth(const CPDFField& field);
    bool HoldsBoth(const CPDFDict& node, const CPDFObjRef& reference);
    std::unique_ptr<CPDFObject> DuplicateAnnot(CPDFDict& annot);
    static std::unique_ptr<CPDFObject> EmptyCopyOf(const CPDFDict& annot);
    void LinkAnnots(CPDFArray& copies);
    // A reference under key of copy renumbered through annotMap_, or removed.
    void MapAnnotRef(CPDFDict& copy, const char* key);
    void MergeDefaultResources(CPDFAcroForm* sourceForm);
    void MergeDefaultCategories(CPDFDict& sourceDR, CPDFResDict& targetDR);
    // The template's font under name in sourceFonts joins the output form's fonts under that
    // name; a name that the output's form holds for another font gives it a name of its own
    // (renamed_).
    void JoinFont(CPDFResDict& targetDR, CPDFDict& targetFonts, CPDFDict& sourceFonts, const CPDFName& name);
    // The fonts that the DA of the page's fields name and that no DR of the template holds:
    // each is the font of that name in the resources of the appearance of a widget that
    // names it, else of the page, and joins as a font of the template form's DR does.
    // sourceForm, the template's form when it has one, knows the font each DA text names.
    void JoinAppearanceFonts(CPDFAcroForm* sourceForm, CPDFDict* sourceFonts, CPDFResDict& targetDR);
    // True when the DR of the template's widget, or of a field above it, holds name.
    bool FieldDeclares(const CPDFDict& widget, const std::string& name);
    // The copy of the entry under name of the template's dictionary: the reference to the
    // copy of an object, or a copy of a direct value; null for a value the file lacks.
    std::unique_ptr<CPDFAtom> CopyEntry(const CPDFDict& dict, const CPDFName& name);
    // True when the font the output's form holds and the template's under name draw
    // alike: the template's copy, or the same standard font.
    bool SameFont(CPDFAtom& held, CPDFDict& sourceFonts, const CPDFName& name);
    // The DA of the page's fields and of the field nodes above them names each renamed
    // font by its new name.
    void RenameFieldFonts();
    // A button's looks that are objects of their own stay in memory.
    void KeepButtonLooks(CPDFDict& copy);
    // The template form's calculation order, for the fields of this page: their copies
    // join the output form's CO in the template's order.
    void CarryCalculationOrder(CPDFAcroForm* sourceForm);
    // The field node that holds the name of the copy of the template's field at
    // sourceRef (a widget, or a field whose widgets are its kids); unset when the page
    // holds none.
    CPDFObjRef CopiedField(const CPDFObjRef& sourceRef);
    // The copies' field nodes by the template's widgets and the field nodes above the
    // widgets without a name of their own, made at the first use.
    const std::map<CPDFObjRef, CPDFObjRef>& CopiedFields();
    CPDFObjRef FieldOfCopy(const CPDFObjRef& copyRef);
    // The Fields lists of the submit-form and reset-form actions of the page's copy
    // name the copy's fields by reference: a name of one of them, or a widget of a
    // field with several, becomes the field node. So does a name a hide action hides.
    void NameListedFields();
    // False when action is none of those that name fields.
    bool NameFieldsOfAction(CPDFDict& action);
    void NameHiddenFields(CPDFDict& action);
    CPDFObjRef ListedField(CPDFArray& fields, int index);
    // The field node of the copy that element, a field's name, names; unset when it names none.
    CPDFObjRef NamedField(CPDFObject* element);
    // The copy's field nodes by their fully qualified names, made at the first use.
    const std::map<std::string, CPDFObjRef>& CopiedFieldNames();
    void RemoveNewFields();
    void DeleteFieldTree(const CPDFObjRef& top);
    void CopySeparationInfo();

    CPDFDoc& target_;
    CPDFDoc& source_;
    const bool hinted_;
    const bool lettingGo_;
    // This page names objects other pages name too: a failed copy leaves them in place.
    bool shared_ = false;
    // What ShareContents found of the template page, for the notes NoteReserved keeps:
    // found by this copy (sharedFound_) or taken from notes an earlier one kept (sharedNoted_).
    std::optional<CPDFSharedContents> sharedFound_;
    bool sharedNoted_ = false;
    CPDFPage* srcPage_ = nullptr;
    CPDFObjRef srcPageRef_;
    CPDFPage* newPage_ = nullptr;
    CPDFObjRef newPageRef_;
    // The catalogs of both documents, found when Run starts.
    CPDFCatalog* sourceCatalog_ = nullptr;
    CPDFCatalog* targetCatalog_ = nullptr;
    CPDFPageRefMap pageMap_;
    // The attributes (bits of kPageAttrs) the template page holds an entry for, and those
    // the nodes above it hold: CopyAttr looks for no other.
    uint32_t ownAttrs_ = 0;
    uint32_t inheritedAttrs_ = 0;
    bool inheritedNoted_ = false;
    ObjRefTable annotMap_;
    CPDFAcroForm* form_ = nullptr;
    int fieldStart_ = -1;
    std::vector<CPDFObjRef> namelessWidgets_;
    // A copy holds a reference LinkAnnots renumbers: most pages' widgets hold none.
    bool linksToMap_ = false;
    // The field each of the template's widgets fills; its field tree is walked once per
    // copy, at the first widget that needs it.
    CPDFWidgetFields widgetFields_;
    // The template form's font names that the output form holds for other fonts, and
    // the names their fonts were given instead.
    std::map<std::string, std::string> renamed_;
    CPDFFieldNameSet fieldNames_;
    // The template page's widgets are known to share no first name component: clones are
    // placed without fieldNames_. namesMet_: a widget's first component was in fieldNames_.
    bool namesDistinct_ = false;
    bool namesMet_ = false;
    std::map<std::string, CPDFObjRef> copiedFieldNames_;
    bool namesListed_ = false;
    std::map<CPDFObjRef, CPDFObjRef> copiedFields_;
    bool fieldsMapped_ = false;
    // HoldsBoth of the template's field nodes, each looked at once.
    std::map<CPDFObjRef, bool> holdsBoth_;
    // Each entry of the page's field nodes where the template's tree holds it.
    FieldNodeEntries fieldEntries_{target_, source_};
    // The prototypes of the template's widget copies, kept with the hinted map; null when
    // the merge is not hinted or lets go of the template.
    WidgetPrototypes* prototypes_ = nullptr;
};

void PageMerge::Run(int32_t position)
{
    if (target_.IsFDF())
        throw CPDFException("CPDFDoc", kMethod, kUserError, "There is no CPDFPage in FDF file.");
    // Both catalogs stay in their tables while the copy runs (the copy holds both tables):
    // looked up once, for every step.
    CPDFObjRef sourceCatalogRef;
    CPDFObjRef targetCatalogRef;
    sourceCatalog_ = &Catalog(source_, &sourceCatalogRef);
    targetCatalog_ = &Catalog(target_, &targetCatalogRef);
    CPDFObjRef rootRef;
    CPDFPages* root = targetCatalog_->Get_Pages(&rootRef);
    if (!root || !rootRef.IsValid())
        ThrowMissing("CPDFCatalog::Get_Pages()");
    FindSourcePage(position);
    InsertNewPage(*root, rootRef);
    NoteOwnAttrs();
    // From here on whatever the copy reaches names this page by its copy, and the
    // template's catalog by the output's.
    pageMap_.Set(srcPageRef_, newPageRef_);
    pageMap_.catalog = sourceCatalogRef;
    pageMap_.catalogCopy = targetCatalogRef;
    if (!srcPage_->FindAttr("MediaBox", true))
        throw CPDFException("CPDFDoc", kMethod, kInternalError, "The source page has no MediaBox.");
    CopyAttr(kMediaBox, true);
    CopyContents();
    CopyAttr(kCropBox, true);
    CopyAttr(kRotate, true);
    CopyAttr(kThumb, false);
    CopyAnnots();
    for (PageAttr attr : {kDur, kHid, kTrans})
        CopyAttr(attr, true);
    for (PageAttr attr : {kAA, kPieceInfo, kLastModified, kPlateColor})
        CopyAttr(attr, false);
    CopySeparationInfo();
    for (PageAttr attr : {kArtBox, kTrimBox, kBleedBox, kID, kPZ})
        CopyAttr(attr, false);
    // The catch-all copy leaves the beads behind.
    if (!srcPage_->DuplicateTo(*newPage_, &target_, &source_, false, {"B"}))
        ThrowMissing("CPDFDict::Duplicate()");
    srcPage_ = nullptr;
    // A template the caller keeps open for many copies keeps its page loaded and typed: the
    // next copy starts from it instead of reading and typing the page and its resources again.
    // One let go of has freed the annotations it copied: its page goes with them, so that a
    // later read of it types them again.
    if ((!hinted_ || lettingGo_) && !source_.ReleasePage(position))
        ThrowMissing("CPDFDoc::ReleasePage()");

    // The page inserted above, found again by its number: the output's table holds it
    // as the page tree's last page.
    target_.ClearErrorCode();
    newPage_ = TypedCast<CPDFPage>(target_.GetObj(newPageRef_));
    if (!newPage_)
        ThrowMissing("CPDFDoc::GetPage()");
    NameListedFields();
}

void PageMerge::FindSourcePage(int32_t position)
{
    // A template kept loaded for many copies keeps its page typed in its table: found again
    // by the reference an earlier copy noted, without counting and walking its page tree.
    // The page is taken from the table by that reference each time, never held between copies.
    const bool keeping = hinted_ && !lettingGo_;
    const CPDFObjRef noted = keeping ? source_.FindNotedPage(position) : CPDFObjRef();
    if (noted.IsValid()) {
        // As GetPage does: a failure of this copy reports nothing an earlier one recorded.
        source_.ClearErrorCode();
        srcPage_ = TypedCast<CPDFPage>(source_.GetObj(noted));
        if (srcPage_) {
            srcPageRef_ = noted;
            return;
        }
    }
    int32_t srcCount = source_.GetPageCount();
    if (position < 0 || position > static_cast<int64_t>(srcCount) - 1)
        throw CPDFException("CPDFDoc", kMethod, kUserError, "Source page position is out of range.");

    srcPage_ = source_.GetPage(position, &srcPageRef_);
    if (!srcPage_)
        ThrowMissing("CPDFDoc::GetPage()");
    if (keeping && srcPageRef_.IsValid())
        source_.NotePage(position, srcPageRef_);
}

void PageMerge::InsertNewPage(CPDFPages& root, const CPDFObjRef& rootRef)
{
    auto page = std::make_unique<CPDFPage>();
    if (!page->Create(CPDFObjRef(), &target_))
        ThrowFailed("CPDFPage::Create()");
    CPDFPage* inserted = page.get();
    CPDFObjRef pageRef;
    if (!root.InsertPage(-1, std::move(page), rootRef, &pageRef))
        ThrowFailed("CPDFPages::InsertPage()");
    newPage_ = inserted;
    newPageRef_ = pageRef;
}

void PageMerge::CopyContents()
{
    if (hinted_ && ShareContents())
        return;
    if (!newPage_->Concatenate(*srcPage_)) {
        // The source's record says why a value of its page could not be loaded.
        if (source_.GetError().code != 0)
            target_.RecordError(source_.GetError());
        ThrowMissing("CPDFPage::Concatenate()");
    }
}

bool PageMerge::SourceStreamRefs(CPDFArray& refs)
{
    CPDFObjRef reference;
    CPDFObject* contents = srcPage_->FindAttr("Contents", false, &reference);
    if (!contents)
        return true;
    auto* array = ObjectCast<CPDFArray>(contents, CPDFObject::kArray);
    if (!array) {
        if (!contents->IsA(CPDFObject::kStream))
            ThrowWrongKind("CPDFPage::Get_Contents()", "the page's Contents", *contents, "a stream or an array of streams");
        return reference.IsValid() && refs.PushRef(reference);
    }
    for (int i = 0; i < array->GetCount(); ++i) {
        CPDFObjRef elementRef;
        CPDFObject* element = source_.ResolveElement(*array, i, &elementRef);
        // A null, or an object the file does not define, holds no content.
        if (!element)
            continue;
        if (!element->IsA(CPDFObject::kStream))
            ThrowWrongKind("CPDFPage::Get_Contents()", "an element of the page's Contents", *element, "a stream");
        if (!elementRef.IsValid() || !refs.PushRef(elementRef))
            return false;
    }
    return true;
}

// The template's content streams and resources are copied once through the hint map and
// every later copy of the page names the same objects, bracketed by one shared q and Q
// stream. Nothing changes them afterwards: content a row adds goes into new streams of its
// page, behind the shared ones in the page's own (direct) Contents array.
bool PageMerge::ShareContents()
{
    if (ShareAsNoted())
        return true;
    CPDFObjRef resourcesRef;
    CPDFObject* resources = srcPage_->FindAttr("Resources", true, &resourcesRef);
    const CPDFObjRef resourcesKey = resourcesRef.IsValid() ? resourcesRef : DirectResourcesKey(srcPageRef_);
    auto sourceRefs = std::make_unique<CPDFArray>();
    if (!resourcesKey.IsValid() || !SourceStreamRefs(*sourceRefs))
        return false;
    // The copy of an array of references copies each object once per map, naming it again after.
    std::unique_ptr<CPDFObject> copied = sourceRefs->Duplicate(&target_, &source_);
    auto* copies = ObjectCast<CPDFArray>(copied.get(), CPDFObject::kArray);
    if (!copies || copies->GetCount() != sourceRefs->GetCount())
        ThrowFailed("CPDFArray::Duplicate()");
    shared_ = true;
    CPDFObjRef copyRef;
    if (resources)
        copyRef = SharedResources(*resources, resourcesKey);
    std::vector<CPDFObjRef> streams;
    for (int i = 0; i < copies->GetCount(); ++i) {
        // A stream the file does not define became null: it holds no content.
        CPDFObjRef streamCopy;
        if (copies->GetRef(i, &streamCopy) && streamCopy.IsValid())
            streams.push_back(streamCopy);
    }
    SetShared(resources != nullptr, copyRef, streams);
    // Only a template kept loaded keeps notes; a stream whose copy became null is looked
    // for the long way each time.
    if (lettingGo_ || streams.size() != static_cast<size_t>(sourceRefs->GetCount()))
        return true;
    CPDFSharedContents found{resources != nullptr, resourcesKey, {}};
    for (int i = 0; i < sourceRefs->GetCount(); ++i) {
        CPDFObjRef streamRef;
        if (!sourceRefs->GetRef(i, &streamRef))
            return true;
        found.streams.push_back(streamRef);
    }
    sharedFound_ = std::move(found);
    return true;
}

// The template is never changed while the map lasts: its streams and resources are the
// same objects each copy, and their copies are what the map names while the output holds them,
// as the copy of an array of references and SharedResources find them.
bool PageMerge::ShareAsNoted()
{
    const CPDFMergeNotes* notes = !lettingGo_ ? source_.FindMergeNotes(srcPageRef_) : nullptr;
    CPDFObjRefMap* lasting = source_.GetDupMap();
    if (!notes || !notes->sharedContents || !lasting)
        return false;
    const CPDFSharedContents& noted = *notes->sharedContents;
    CPDFObjRefMap& map = *lasting;
    CPDFObjRef resourcesCopy;
    if (noted.hasResources && !(map.Find(noted.resourcesKey, &resourcesCopy) && target_.HasObj(resourcesCopy)))
        return false;
    std::vector<CPDFObjRef> copies(noted.streams.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!map.Find(noted.streams[i], &copies[i]) || !target_.HasObj(copies[i]))
            return false;
    }
    sharedNoted_ = true;
    shared_ = true;
    SetShared(noted.hasResources, resourcesCopy, copies);
    return true;
}

void PageMerge::SetShared(bool hasResources, const CPDFObjRef& resourcesCopy, const std::vector<CPDFObjRef>& copies)
{
    if (hasResources) {
        newPage_->RemoveObj(&target_, "Resources");
        CPDFResDict* typed = newPage_->SetRef("Resources", resourcesCopy) ? newPage_->Get_Resources() : nullptr;
        if (!typed)
            ThrowFailed("CPDFPage::Set_Resources()");
        // Every later copy of the page looks at them: they stay in memory until the document is written.
        typed->SetReleasable(false);
        KeepSharedCategories(*typed);
    }
    auto contents = std::make_unique<CPDFArray>();
    if (!contents->PushRef(SharedBracket(true)))
        ThrowFailed("CPDFArray::PushRef()");
    for (const CPDFObjRef& copy : copies) {
        if (!contents->PushRef(copy))
            ThrowFailed("CPDFArray::PushRef()");
    }
    if (!contents->PushRef(SharedBracket(false)) || !newPage_->SetObj(&target_, "Contents", std::move(contents)))
        ThrowFailed("CPDFPage::Set_Contents()");
}

// The copy of the template page's resources, made once per hint map and found under key:
// an indirect dictionary's own reference, DirectResourcesKey for one written into the page.
CPDFObjRef PageMerge::SharedResources(CPDFObject& resources, const CPDFObjRef& key)
{
    auto* dict = ObjectCast<CPDFDict>(&resources, CPDFObject::kDictionary);
    if (!dict)
        ThrowWrongKind("CPDFPage::Get_Resources()", "the page's Resources", resources, "a dictionary");
    CPDFObjRefMap& map = *source_.GetDupMap();
    CPDFObjRef copyRef;
    if (map.Find(key, &copyRef) && target_.HasObj(copyRef))
        return copyRef;
    map.GetDict().EraseKey(key);
    auto copy = std::make_unique<CPDFResDict>();
    copy->SetOwner(&target_);
    if (!dict->DuplicateTo(*copy, &target_, &source_, true) || !target_.RegistObj(std::move(copy), &copyRef))
        ThrowFailed("CPDFResDict::Duplicate()");
    // A form that names the page's resources again copied them apart meanwhile: the page's copy counts.
    map.GetDict().EraseKey(key);
    if (!map.Insert(key, copyRef))
        ThrowFailed("CPDFObjRefMap::Insert()");
    return copyRef;
}

// The indirect category dictionaries of shared resources, and the fonts they hold, stay in
// memory with them: widgets and their appearances name them too and would write them out
// with the first copy's page, while a later copy that draws on its page makes the category
// it adds to its own from them and measures text with the fonts.
void PageMerge::KeepSharedCategories(CPDFResDict& resources)
{
    for (const CPDFDict::Entries::Entry& entry : resources.GetEntries()) {
        if (!entry.second || !entry.second->IsRef())
            continue;
        CPDFObject* category = target_.GetObj(*static_cast<CPDFObjRef*>(entry.second));
        auto* dict = ObjectCast<CPDFDict>(category, CPDFObject::kDictionary);
        if (!dict)
            continue;
        dict->SetReleasable(false);
        if (!entry.first.Is("Font"))
            continue;
        for (const CPDFDict::Entries::Entry& font : dict->GetEntries()) {
            CPDFObject* object = font.second && font.second->IsRef()
                                     ? target_.GetObj(*static_cast<CPDFObjRef*>(font.second))
                                     : nullptr;
            if (object)
                object->SetReleasable(false);
        }
    }
}

CPDFObjRef PageMerge::SharedBracket(bool save)
{
    CPDFObjRef reference = target_.GetSharedBracket(save);
    if (reference.IsValid() && target_.HasObj(reference))
        return reference;
    auto stream = std::make_unique<CPDFStream>();
    const char* operation = save ? "q" : "Q";
    if (!stream->SetDoc(&target_) || !stream->AppendData(operation, 1) ||
        !target_.RegistObj(std::move(stream), &reference))
        ThrowFailed("CPDFDoc::RegistObj()");
    target_.SetSharedBracket(save, reference);
    return reference;
}

void PageMerge::NoteOwnAttrs()
{
    // An earlier copy of the page through the caller's lasting map found them: the
    // template is never changed while the map lasts.
    if (const CPDFMergeNotes* notes = hinted_ && !lettingGo_ ? source_.FindMergeNotes(srcPageRef_) : nullptr) {
        ownAttrs_ = notes->ownAttrs;
        inheritedAttrs_ = notes->inheritedAttrs;
        inheritedNoted_ = notes->inheritedNoted;
        return;
    }
    ownAttrs_ = HeldAttrs(*srcPage_);
}

// The nodes above the page as FindAttr walks them, as far and each once (a node met again
// by its reference, the page's too, ends the walk): a node FindAttr looks at is among them.
void PageMerge::NoteInheritedAttrs()
{
    inheritedNoted_ = true;
    std::vector<CPDFObjRef> met{srcPageRef_};
    CPDFObjRef parentRef;
    auto* node = ObjectCast<CPDFDict>(source_.ResolveEntry(*srcPage_, "Parent", &parentRef), CPDFObject::kDictionary);
    for (int depth = 0; node && depth < Limits::kParentChain; ++depth) {
        if (parentRef.IsValid()) {
            if (std::find(met.begin(), met.end(), parentRef) != met.end())
                break;
            met.push_back(parentRef);
        }
        inheritedAttrs_ |= HeldAttrs(*node);
        node = ObjectCast<CPDFDict>(source_.ResolveEntry(*node, "Parent", &parentRef), CPDFObject::kDictionary);
    }
}

void PageMerge::CopyAttr(PageAttr attr, bool inherited)
{
    // Most attributes are absent from the page and the nodes above it: no look-up then.
    // The nodes above it are looked at when the page lacks one that it may inherit, as
    // FindAttr would.
    const uint32_t bit = AttrBit(attr);
    if (inherited && !(ownAttrs_ & bit) && !inheritedNoted_)
        NoteInheritedAttrs();
    if (!(ownAttrs_ & bit) && !(inherited && (inheritedAttrs_ & bit)))
        return;
    const char* key = kPageAttrs[attr].data();
    CPDFObjRef reference;
    CPDFObject* value = srcPage_->FindAttr(key, inherited, &reference);
    if (!value)
        return;
    std::unique_ptr<CPDFObject> copy = value->Duplicate(&target_, &source_);
    if (!copy)
        ThrowFailed("CPDFObject::Duplicate()");
    if (!newPage_->SetObj(&target_, key, std::move(copy), reference.IsValid()))
        ThrowFailed("CPDFPage::SetObj()");
}

void PageMerge::CopyAnnots()
{
    CPDFObjRef annotsRef;
    auto* annots = ObjectCast<CPDFArray>(srcPage_->FindAttr("Annots", false, &annotsRef), CPDFObject::kArray);
    if (!annots)
        return;
    auto fresh = std::make_unique<CPDFArray>();
    CPDFArray* copies = fresh.get();
    CPDFObjRef copiesRef;
    if (!newPage_->SetObj(&target_, "Annots", std::move(fresh), annotsRef.IsValid(), &copiesRef))
        ThrowFailed("CPDFPage::Set_Annots()");
    // An object of the page that names its Annots (an appearance's resources) names the copy's.
    if (annotsRef.IsValid())
        pageMap_.Set(annotsRef, copiesRef);
    ReserveAnnots(*annots);
    namesDistinct_ = prototypes_ && prototypes_->NamesDistinct(srcPageRef_);
    if (prototypes_)
        fieldEntries_.Keep(&prototypes_->NodeFacts(), srcPageRef_);
    for (int i = 0; i < annots->GetCount(); ++i) {
        if (!CloneAlone(*annots, *copies, i))
            CopyAnnot(*annots, *copies, i);
        if (!lettingGo_)
            continue;
        // The copy holds nothing of the annotation it let go of: freed now, not with the page.
        LetGoOfAnnot(*annots, i, annotsRef);
        source_.FreeParkedBetweenAnnots();
    }
    // Every widget of the page was placed by its name among the page's, and none met another.
    if (prototypes_ && !namesDistinct_ && !namesMet_)
        prototypes_->NoteNamesDistinct(srcPageRef_);
    // Last, so that the search of the page's named fields meets no element without a name.
    for (const CPDFObjRef& widget : namelessWidgets_) {
        CPDFArray* fields = Form().Get_Fields();
        if (!fields || !fields->PushRef(widget))
            ThrowMissing("CPDFArray::PushObj()");
    }
    if (linksToMap_)
        LinkAnnots(*copies);
    if (!CPDFTyping::Guard([&] { return fieldEntries_.Finish(), true; }))
        ThrowFailed("FieldNodeEntries::Finish()");
    if (!form_)
        return;
    // The template's form, when it has one: read once for both steps.
    CPDFAcroForm* sourceForm = sourceCatalog_->Get_AcroForm();
    MergeDefaultResources(sourceForm);
    CarryCalculationOrder(sourceForm);
}

// Each annotation the copy keeps gets its number before any is copied, so that an action
// naming an annotation further on, or the one it belongs to, names the copy of it.
void PageMerge::ReserveAnnots(CPDFArray& annots)
{
    // Room for an entry an annotation at once, where growth by doubling would leave up to
    // half of each table unused on a page of many widgets; the page map keeps room for a
    // few objects besides that name the page's copy.
    const size_t count = static_cast<size_t>(annots.GetCount());
    pageMap_.Reserve(pageMap_.GetCount() + count + count / 8);
    annotMap_.Reserve(count);
    // Mostly a top-level name for each widget the form places.
    fieldNames_.reserve(count);
    if (ReserveAsNoted())
        return;
    pageMap_.annotations.reserve(count);
    // A name for each widget, and mostly none besides: its field's name is its own.
    pageMap_.fieldNames.Reserve(count);
    std::map<CPDFObjRef, DottedNames::Id> walked;
    // An annotation the page map holds before this walk (an object copied with the page's
    // contents reaches it) makes the walk one of this copy alone: looked for before the
    // walk adds its own, one look-up an element.
    const bool keeping = hinted_ && !lettingGo_;
    bool heldBefore = false;
    for (int i = 0; keeping && !heldBefore && i < annots.GetCount(); ++i) {
        CPDFObjRef reference;
        heldBefore = annots.GetRef(i, &reference) && pageMap_.Has(reference);
    }
    for (int i = 0; i < annots.GetCount(); ++i) {
        CPDFObjRef srcAnnotRef;
        CPDFObject* element = source_.ResolveElement(annots, i, &srcAnnotRef);
        auto* annot = ObjectCast<CPDFDict>(element, CPDFObject::kDictionary);
        if (!annot || !srcAnnotRef.IsValid() || pageMap_.Has(srcAnnotRef))
            continue;
        auto* field = TypedCast<CPDFField>(annot);
        if (field && CPDFWidgetFields::IsSigned(*field))
            continue;
        CPDFObjRef reserved;
        if (!target_.RegistObj(std::make_unique<CPDFNull>(), &reserved))
            ThrowFailed("CPDFDoc::RegistObj()");
        pageMap_.Set(srcAnnotRef, reserved);
        pageMap_.annotations.push_back(srcAnnotRef);
        // A field was typed as a widget: only another annotation can be a movie.
        auto* subtype = field ? nullptr : ObjectCast<CPDFName>(annot->GetObj(&source_, "Subtype"), CPDFObject::kName);
        auto* title = subtype && subtype->Is("Movie") ? ObjectCast<CPDFString>(annot->GetObj(&source_, "T"), kTextTypes)
                                                      : nullptr;
        if (title)
            pageMap_.movieTitles.insert(title->ToString());
        NoteFieldNames(*annot, walked);
    }
    std::vector<CPDFObjRef> reserved;
    const bool noting = keeping && !heldBefore;
    if (noting)
        reserved = pageMap_.annotations;
    std::sort(pageMap_.annotations.begin(), pageMap_.annotations.end());
    if (noting)
        NoteReserved(std::move(reserved));
}

// Only for a template kept loaded and typed: one let go of reads its annotations again.
bool PageMerge::ReserveAsNoted()
{
    const CPDFMergeNotes* notes = hinted_ && !lettingGo_ ? source_.FindMergeNotes(srcPageRef_) : nullptr;
    if (!notes || !pageMap_.annotations.empty() || !pageMap_.movieTitles.empty() || !pageMap_.FieldNames().Empty())
        return false;
    for (const CPDFObjRef& annot : notes->reserved) {
        if (pageMap_.Has(annot))
            return false;
    }
    for (const CPDFObjRef& annot : notes->reserved) {
        CPDFObjRef reserved;
        if (!target_.RegistObj(std::make_unique<CPDFNull>(), &reserved))
            ThrowFailed("CPDFDoc::RegistObj()");
        pageMap_.Set(annot, reserved);
    }
    pageMap_.annotations = notes->annotations;
    pageMap_.movieTitles = notes->movieTitles;
    // Read only while this copy runs, and the notes stay as they are meanwhile: only a copy
    // that found none keeps notes.
    pageMap_.notedFieldNames = &notes->fieldNames;
    return true;
}

void PageMerge::NoteReserved(std::vector<CPDFObjRef> reserved)
{
    CPDFMergeNotes notes;
    notes.reserved = std::move(reserved);
    notes.annotations = pageMap_.annotations;
    notes.movieTitles = pageMap_.movieTitles;
    notes.fieldNames = pageMap_.fieldNames;
    notes.ownAttrs = ownAttrs_;
    notes.inheritedAttrs = inheritedAttrs_;
    notes.inheritedNoted = inheritedNoted_;
    if (sharedNoted_) {
        // Notes kept before, replaced below, hold what this copy found of the contents.
        if (CPDFMergeNotes* kept = source_.FindMergeNotes(srcPageRef_))
            notes.sharedContents = std::move(kept->sharedContents);
    } else {
        notes.sharedContents = std::move(sharedFound_);
    }
    source_.KeepMergeNotes(srcPageRef_, std::move(notes));
}

void PageMerge::NoteFieldNames(CPDFDict& annot, std::map<CPDFObjRef, DottedNames::Id>& walked)
{
    // The nodes from the widget up to one walked already, whose name and those above it are
    // noted; each node's name is noted as its own part below the name above it, so that a
    // deep tree costs its depth, not the length of every node's full name.
    // Most widgets have no parent: only the widget's own name is noted, without a walk.
    if (!InteractiveTyping::NamesParent(annot) || !InteractiveTyping::ParentOf(&source_, annot)) {
        NoteOwnName(annot, DottedNames::kEmpty);
        return;
    }
    std::vector<std::pair<CPDFDict*, CPDFObjRef>> nodes{{&annot, CPDFObjRef()}};
    DottedNames::Id above = DottedNames::kEmpty;
    InteractiveTyping::WalkParents(&source_, annot, [&](CPDFDict& node, const CPDFObjRef& reference) {
        const auto known = walked.find(reference);
        if (reference.IsValid() && known != walked.end()) {
            above = known->second;
            return true;
        }
        nodes.emplace_back(&node, reference);
        return false;
    });
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        above = NoteOwnName(*node->first, above);
        if (node->second.IsValid())
            walked.emplace(node->second, above);
    }
}

DottedNames::Id PageMerge::NoteOwnName(const CPDFDict& node, DottedNames::Id above)
{
    if (!node.HasKey("T"))
        return above;
    // A name that is no text adds no part: the node's full name is the one above it.
    DottedNames& names = pageMap_.fieldNames;
    const auto bytes = InteractiveTyping::TextOf(node.GetObj(&source_, "T"));
    if (!bytes) {
        names.Note(above);
        return above;
    }
    // Printable ASCII is its own UTF-8: most names are noted without a copy.
    const std::string_view view(bytes->GetText(), static_cast<size_t>(std::max(bytes->GetLength(), 0L)));
    if (!view.empty() && IsPrintableASCII(view))
        return names.Add(above, view);
    return names.Add(above, bytes->ToUTF8());
}

void PageMerge::CopyAnnot(CPDFArray& annots, CPDFArray& copies, int index)
{
    CPDFObjRef srcAnnotRef;
    CPDFObject* element = source_.ResolveElement(annots, index, &srcAnnotRef);
    // A null, or an annotation the file does not define, is no annotation, nor is any
    // other value than a dictionary, nor the page itself (it is copied already, as the
    // page). One named again is named again by its one copy: viewers draw it once for
    // each time Annots names it.
    CPDFObjRef copied;
    if (srcAnnotRef.IsValid() && annotMap_.Find(srcAnnotRef, &copied)) {
        if (!copies.PushRef(copied))
            ThrowMissing("CPDFArray::PushObj()");
        return;
    }
    if (!element || (srcAnnotRef.IsValid() && srcAnnotRef == srcPageRef_))
        return;
    auto* annot = ObjectCast<CPDFDict>(element, CPDFObject::kDictionary);
    if (!annot)
        return;
    WidgetPrototypes::Prototype* kept =
        prototypes_ && srcAnnotRef.IsValid() ? prototypes_->Find(srcPageRef_, srcAnnotRef) : nullptr;
    std::unique_ptr<CPDFWidgetFields::Lent> lent;
    bool named = false;
    // A widget whose prototype is settled was found a named field of its own, neither lent nor
    // signed, in the template the prototype stands for as long as it stays as it was.
    CPDFField* field = kept && kept->settled ? TypedCast<CPDFField>(annot) : nullptr;
    if (field) {
        named = true;
    } else {
        // A widget that names no Parent nor a name of its own but is a kid of a field is a
        // widget of that field.
        field = widgetFields_.FieldOf(*annot, srcAnnotRef, &lent, &named);
        if (lent && lent->Get())
            annot = field;
        if (field && CPDFWidgetFields::IsSigned(*field))
            return;
    }
    // A widget with no name of its own nor above it (a rewriting tool dropped its parent
    // field) cannot be placed by name: it is copied as it stands and becomes a field of its
    // own after the page's named fields, keeping its look and state.
    const bool nameless = field && !named;
    if (nameless)
        field = nullptr;
    bool pagePlaced = false;
    WidgetPrototypes::Prototype* cloneOf = nullptr;
    std::unique_ptr<CPDFObject> copy =
        field ? CopyField(*field, srcAnnotRef, lent && lent->Get(), pagePlaced, kept, cloneOf) : DuplicateAnnot(*annot);
    auto& copyDict = static_cast<CPDFDict&>(*copy);
    // Every clone of a prototype is placed as its first one was.
    WidgetPrototypes::Prototype::Placing* placing = cloneOf ? &cloneOf->placing : nullptr;
    if (placing && !placing->known)
        NotePlacing(*placing, *field, copyDict);
    if (placing) {
        SetPlacedLinks(*placing, copyDict);
    } else {
        CopyLinks(*annot, copyDict, field != nullptr);
    }
    // A popup is given the new page as well: its source P would name the template's page.
    // A widget's clone took it as it was made.
    if (!pagePlaced && !copyDict.SetRef("P", newPageRef_))
        ThrowMissing("CPDFAnnotation::Set_P()");
    // The number ReserveAnnots gave it.
    CPDFObjRef copyRef;
    pageMap_.Find(srcAnnotRef, &copyRef);
    if (field && field->GetFieldKind() == CPDFField::kButtonField)
        KeepButtonLooks(copyDict);
    if (field) {
        AddField(OwnerAs<CPDFField>(std::move(copy)), copyRef, field, srcAnnotRef, placing);
        // Note leaves a widget that names no Parent as copied: it is its field alone.
        const bool alone = placing && !placing->namesParent;
        // The template's own widget, not one lent for it, is known by its reference.
        const CPDFObjRef widgetRef = lent && lent->Get() ? CPDFObjRef() : srcAnnotRef;
        if (!alone && !CPDFTyping::Guard([&] { return fieldEntries_.Note(*field, widgetRef, copyRef), true; }))
            ThrowFailed("FieldNodeEntries::Note()");
    }
    bool pushed = field ? copies.PushRef(copyRef) : copies.PushObj(&target_, std::move(copy), true, &copyRef);
    if (!pushed)
        ThrowMissing("CPDFArray::PushObj()");
    if (nameless)
        namelessWidgets_.push_back(copyRef);
    annotMap_.Set(srcAnnotRef, copyRef);
}

bool PageMerge::CloneAlone(CPDFArray& annots, CPDFArray& copies, int index)
{
    // Prototypes are kept only while the template stays loaded as it was: the widget a
    // prototype stands for is the one its first clone was placed for.
    CPDFObjRef srcAnnotRef;
    if (!prototypes_ || !annots.GetRef(index, &srcAnnotRef) || !srcAnnotRef.IsValid() || srcAnnotRef == srcPageRef_)
        return false;
    WidgetPrototypes::Prototype* kept = prototypes_->Find(srcPageRef_, srcAnnotRef);
    if (!kept || !kept->settled || !kept->placing.known || kept->placing.namesParent)
        return false;
    // One named again is named again by its one copy, as CopyAnnot does.
    CPDFObjRef copied;
    if (annotMap_.Find(srcAnnotRef, &copied)) {
        if (!copies.PushRef(copied))
            ThrowMissing("CPDFArray::PushObj()");
        return true;
    }
    // The form first, as CopyField makes it.
    Form();
    std::unique_ptr<CPDFField> clone = ClonePrototype(*kept);
    if (!clone)
        return false;
    const WidgetPrototypes::Prototype::Placing& placing = kept->placing;
    SetPlacedLinks(placing, *clone);
    // A clone names this row's page as it is made, when the row has one.
    if (!newPageRef_.IsValid() && !clone->SetRef("P", newPageRef_))
        ThrowMissing("CPDFAnnotation::Set_P()");
    // The number ReserveAnnots gave it.
    CPDFObjRef copyRef;
    pageMap_.Find(srcAnnotRef, &copyRef);
    if (placing.button)
        KeepButtonLooks(*clone);
    AddField(std::move(clone), copyRef, nullptr, srcAnnotRef, &placing);
    if (!copies.PushRef(copyRef))
        ThrowMissing("CPDFArray::PushObj()");
    annotMap_.Set(srcAnnotRef, copyRef);
    return true;
}

void PageMerge::SetPlacedLinks(const WidgetPrototypes::Prototype::Placing& placing, CPDFDict& copy)
{
    for (size_t link = 0; link < placing.links.size(); ++link) {
        if (placing.links[link].IsValid() && !copy.SetRef(kAnnotLinks[link], placing.links[link]))
            ThrowMissing(SetterName(kAnnotLinks[link]));
    }
    linksToMap_ = linksToMap_ || placing.linksToMap;
}

void PageMerge::CopyLinks(const CPDFDict& annot, CPDFDict& copy, bool field)
{
    // Source numbers for now; LinkAnnots renumbers them once every copy exists.
    for (size_t link = 0; link < std::size(kAnnotLinks); ++link) {
        const char* key = kAnnotLinks[link];
        const CPDFName::Wanted& wanted = AnnotLinkKeys()[link];
        // A field's Parent is its node in the source's field tree: AddField gives it a new one.
        // LinkAnnots renumbers it only in a copy that is no field.
        if (field && std::string_view(key) == "Parent") {
            linksToMap_ = linksToMap_ || (!TypedCast<CPDFField>(&copy) && RefUnder(copy, wanted).IsValid());
            continue;
        }
        CPDFObjRef reference = RefUnder(annot, wanted);
        if (reference.IsValid() && !copy.SetRef(key, reference))
            ThrowMissing(SetterName(key));
        linksToMap_ = linksToMap_ || reference.IsValid() || RefUnder(copy, wanted).IsValid();
    }
}

void PageMerge::NotePlacing(WidgetPrototypes::Prototype::Placing& placing, const CPDFField& field, CPDFDict& copy)
{
    // As CopyLinks finds them, before it sets any: a reference it sets counts for the map.
    for (size_t link = 0; link < std::size(kAnnotLinks); ++link) {
        const CPDFName::Wanted& wanted = AnnotLinkKeys()[link];
        const bool inCopy = RefUnder(copy, wanted).IsValid();
        if (std::string_view(kAnnotLinks[link]) == "Parent") {
            placing.linksToMap = placing.linksToMap || (!TypedCast<CPDFField>(&copy) && inCopy);
            continue;
        }
        placing.links[link] = RefUnder(field, wanted);
        placing.linksToMap = placing.linksToMap || placing.links[link].IsValid() || inCopy;
    }
    placing.namesParent = InteractiveTyping::NamesParent(field);
    placing.button = field.GetFieldKind() == CPDFField::kButtonField;
    const auto* typed = TypedCast<CPDFField>(&copy);
    placing.split = typed && CPDFAcroForm::SplitFieldName(*typed, true, placing.name);
    placing.known = true;
}

void PageMerge::LetGoOfAnnot(CPDFArray& annots, int index, const CPDFObjRef& annotsRef)
{
    CPDFObjRef reference;
    if (!annots.GetRef(index, &reference) || reference == srcPageRef_ || reference == annotsRef)
        return;
    CPDFObject* held = source_.FindObj(reference, false);
    auto* annot = TypedCast<CPDFAnnotation>(held);
    if (annot && !annot->HasKey("Kids"))
        source_.ForgetRead(reference, held);
}

std::unique_ptr<CPDFObject> PageMerge::DuplicateField(const CPDFField& field)
{
    Form();
    std::unique_ptr<CPDFObject> copy = field.Duplicate(&target_, &source_);
    if (!copy)
        ThrowMissing("CPDFField::Duplicate()");
    return copy;
}

std::unique_ptr<CPDFObject> PageMerge::CopyField(const CPDFField& field, const CPDFObjRef& srcAnnotRef, bool lent,
                                                 bool& pagePlaced, WidgetPrototypes::Prototype* kept,
                                                 WidgetPrototypes::Prototype*& cloneOf)
{
    if (lent)
        kept = nullptr;
    else if (!kept && prototypes_ && srcAnnotRef.IsValid())
        kept = &prototypes_->At(srcPageRef_, srcAnnotRef);
    if (!kept || kept->givenUp)
        return DuplicateField(field);
    // The form first, as the typed copy makes it: its making is no effect of this copy.
    Form();
    if (kept->settled) {
        if (std::unique_ptr<CPDFField> clone = ClonePrototype(*kept)) {
            pagePlaced = newPageRef_.IsValid();
            cloneOf = kept;
            return clone;
        }
    }
    const CopyEffects before = EffectsNow();
    std::unique_ptr<CPDFObject> copy = DuplicateField(field);
    auto* typed = TypedCast<CPDFField>(copy.get());
    if (!typed) {
        kept->givenUp = true;
        return copy;
    }
    const CopyEffects after = EffectsNow();
    std::vector<WidgetPrototypes::Prototype::Owned> owned;
    const bool quiet = after == before || FindOwned(field, *typed, before, after, owned);
    JudgeCopy(*kept, *typed, quiet, std::move(owned));
    return copy;
}

std::unique_ptr<CPDFField> PageMerge::ClonePrototype(WidgetPrototypes::Prototype& kept)
{
    // The typed copy names an object of the hint map only while the output still holds it:
    // one taken away since (a failed copy's undo) is copied anew, and the widget judged anew.
    for (const CPDFObjRef& reference : kept.references) {
        if (!target_.HasObj(reference)) {
            kept = WidgetPrototypes::Prototype();
            return nullptr;
        }
    }
    // The objects the widget owns, each copied anew and numbered before the clone names it,
    // and mapped from the template's object where the typed copy maps it. Most own none.
    std::vector<CPDFObjRef> made;
    if (!kept.owned.empty()) {
        CPDFObjRefMap* hints = source_.GetDupMap();
        made.resize(kept.owned.size());
        for (size_t i = 0; i < kept.owned.size(); ++i) {
            std::unique_ptr<CPDFObject> copy = CPDFCopyScope::CloneWithin(*kept.owned[i].object, &target_);
            if (!copy)
                ThrowMissing("CPDFCopyScope::CloneWithin()");
            if (!target_.RegistObj(std::move(copy), &made[i]))
                ThrowFailed("CPDFDoc::RegistObj()");
            if (kept.owned[i].source.IsValid() && (!hints || !hints->Insert(kept.owned[i].source, made[i])))
                ThrowFailed("CPDFObjRefMap::Insert()");
        }
    }
    // The row's page goes in as the entries are copied: P inserted afterwards would move
    // the entries behind it.
    std::unique_ptr<CPDFField> clone = kept.field->CloneWithin(&target_, newPageRef_);
    if (!clone)
        ThrowMissing("CPDFField::CloneWithin()");
    for (size_t i = 0; i < made.size(); ++i) {
        if (!clone->SetRef(kept.owned[i].key.c_str(), made[i]))
            ThrowMissing("CPDFDict::SetRef()");
    }
    return clone;
}

void PageMerge::JudgeCopy(WidgetPrototypes::Prototype& kept, CPDFField& copy, bool quiet,
                          std::vector<WidgetPrototypes::Prototype::Owned> owned)
{
    // CopyAnnot gives every copy this row's page.
    copy.TakeAtom("P");
    // A button's looks need nothing of their own: a clone names the looks the copy names, and
    // KeepButtonLooks keeps them in memory for either, where the fill reads the states it sets
    // in the clone's own AS and V. An action held in the copy itself is cloned only when it is
    // a plain script or URI (HoldsUnclonedAction): any other is copied anew on every row.
    const bool cloneable = !HoldsUnclonedAction(copy, "A", false) && !HoldsUnclonedAction(copy, "AA", true);
    // The entries naming the objects the copy owns are judged without their numbers, which
    // each row's copy takes anew: the prototype holds none of them.
    std::unique_ptr<CPDFField> bare;
    if (!owned.empty()) {
        bare = copy.CloneWithin(&target_);
        for (const WidgetPrototypes::Prototype::Owned& made : owned) {
            if (bare)
                bare->TakeAtom(made.key.c_str());
        }
    }
    const CPDFField* judged = owned.empty() ? &copy : bare.get();
    std::string text;
    if (!cloneable || !judged || !TextOf(*judged, text)) {
        kept = WidgetPrototypes::Prototype();
        kept.givenUp = true;
        return;
    }
    const auto sameOwned = [&] {
        if (owned.size() != kept.owned.size())
            return false;
        for (size_t i = 0; i < owned.size(); ++i) {
            const WidgetPrototypes::Prototype::Owned& now = owned[i];
            const WidgetPrototypes::Prototype::Owned& before = kept.owned[i];
            if (now.key != before.key || now.source != before.source || now.text != before.text ||
                now.object->IsCopyable() != before.object->IsCopyable() ||
                now.object->IsReleasable() != before.object->IsReleasable() ||
                now.object->IsLinearizable() != before.object->IsLinearizable())
                return false;
        }
        return true;
    };
    if (quiet && kept.field && text == kept.text && judged->IsCopyable() == kept.field->IsCopyable() &&
        judged->IsReleasable() == kept.field->IsReleasable() &&
        judged->IsLinearizable() == kept.field->IsLinearizable() && sameOwned()) {
        kept.settled = true;
        kept.references = ReferencesIn(*kept.field);
        std::string().swap(kept.text);
        for (WidgetPrototypes::Prototype::Owned& made : kept.owned)
            std::string().swap(made.text);
        return;
    }
    constexpr int kTries = 3;
    if (++kept.tries > kTries) {
        kept = WidgetPrototypes::Prototype();
        kept.givenUp = true;
        return;
    }
    // The prototype's own text, so that the comparison judges the clone as well as the copy.
    kept.field = bare ? std::move(bare) : copy.CloneWithin(&target_);
    kept.owned = std::move(owned);
    if (!kept.field || !TextOf(*kept.field, kept.text)) {
        kept = WidgetPrototypes::Prototype();
        kept.givenUp = true;
    }
}

bool PageMerge::FindOwned(const CPDFField& field, const CPDFField& copy, const CopyEffects& before,
                          const CopyEffects& after, std::vector<WidgetPrototypes::Prototype::Owned>& owned)
{
    // New numbers only, taken one after another from the end of the table: a clone takes its
    // own the same way. The hint map gained no entry: one that maps the template's object to
    // its new copy replaced the last row's, and the clone replaces it alike.
    CPDFObjRefMap* hints = source_.GetDupMap();
    const int32_t madeCount = after.objects - before.objects;
    if (!hints || madeCount <= 0 || after.firstFree != before.firstFree || after.firstFree != 0 ||
        after.hints != before.hints || after.pageObjects != before.pageObjects || after.leftOut != before.leftOut ||
        after.formResources != before.formResources || after.formFonts != before.formFonts)
        return false;
    // The numbers the copy took: above the table's count before it, up to its count after.
    const auto isNew = [&](const CPDFObjRef& reference) {
        return reference.objNum > before.objects && reference.objNum <= after.objects;
    };
    // Every reference of the copy to a new object stands under an entry of its own.
    std::vector<CPDFObjRef> named = ReferencesIn(copy);
    const auto newNamed = std::count_if(named.begin(), named.end(), isNew);
    if (newNamed != madeCount)
        return false;
    std::vector<std::pair<CPDFObjRef, WidgetPrototypes::Prototype::Owned>> found;
    for (const CPDFDict::Entries::Entry& entry : copy.GetEntries()) {
        if (!entry.second || !entry.second->IsRef())
            continue;
        const CPDFObjRef reference = *static_cast<const CPDFObjRef*>(entry.second);
        if (!isNew(reference))
            continue;
        const std::string key = entry.first.ToString();
        const CPDFAtom* fromTemplate = field.GetAtom(key.c_str());
        if (!fromTemplate || !fromTemplate->IsRef())
            return false;
        // The typed copy registers a field's own MK anew without mapping it; an object the
        // whole-dictionary copy makes is mapped, and the clone maps its own copy alike.
        const CPDFObjRef sourceRef = *static_cast<const CPDFObjRef*>(fromTemplate);
        CPDFObjRef mapped;
        const bool hinted = hints->Find(sourceRef, &mapped);
        if (hinted && mapped != reference)
            return false;
        // A dictionary that names nothing, or a single value (a text, a number): no array.
        CPDFObject* object = target_.GetObj(reference);
        if (!object || object->IsA(CPDFObject::kStream | CPDFObject::kArray))
            return false;
        auto* dict = ObjectCast<CPDFDict>(object, CPDFObject::kDictionary);
        if (dict && !ReferencesIn(*dict).empty())
            return false;
        // An action of its own, or the widget's event actions, only of the kinds a clone copies.
        if (dict && dict->HasKey("S") && !IsClonedAction(dict))
            return false;
        if (dict && key == "AA") {
            for (const CPDFDict::Entries::Entry& event : dict->GetEntries()) {
                if (!IsClonedAction(event.second))
                    return false;
            }
        }
        WidgetPrototypes::Prototype::Owned made;
        made.key = key;
        made.source = hinted ? sourceRef : CPDFObjRef();
        made.object = CPDFCopyScope::CloneWithin(*object, &target_);
        const CPDFObject* clone = made.object.get();
        if (!clone || clone->IsCopyable() != object->IsCopyable() || clone->IsReleasable() != object->IsReleasable() ||
            clone->IsLinearizable() != object->IsLinearizable() || !TextOf(*clone, made.text))
            return false;
        found.emplace_back(reference, std::move(made));
    }
    if (found.size() != static_cast<size_t>(madeCount))
        return false;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < found.size(); ++i) {
        // Distinct numbers, so each one of those the copy took.
        if (i > 0 && found[i].first.objNum == found[i - 1].first.objNum)
            return false;
        owned.push_back(std::move(found[i].second));
    }
    return true;
}

CopyEffects PageMerge::EffectsNow()
{
    CopyEffects effects;
    if (CPDFXRef* xref = target_.GetXRef()) {
        effects.objects = xref->GetCount();
        effects.firstFree = xref->GetFirstFree();
    }
    effects.hints = source_.GetDupMap() ? source_.GetDupMap()->GetCount() : 0;
    effects.pageObjects = pageMap_.GetCount();
    effects.leftOut = pageMap_.leftOut.size();
    CPDFResDict* resources = form_ ? form_->Get_DR() : nullptr;
    if (resources) {
        effects.formResources = resources->GetCount();
        auto* fonts = ObjectCast<CPDFDict>(resources->GetObj(&target_, "Font"), CPDFObject::kDictionary);
        effects.formFonts = fonts ? fonts->GetCount() : 0;
    }
    return effects;
}

// True when copy's own T is a direct text string of bytes and its own FT a name.
bool NamedAs(const CPDFField& copy, const std::string& bytes)
{
    const CPDFAtom* t = copy.GetAtom("T");
    const CPDFAtom* type = copy.GetAtom("FT");
    if (!t || !t->IsObject() || !static_cast<const CPDFObject*>(t)->IsA(CPDFObject::kText) || !type ||
        !type->IsObject() || !static_cast<const CPDFObject*>(type)->IsA(CPDFObject::kName))
        return false;
    const auto* text = static_cast<const CPDFText*>(t);
    return static_cast<size_t>(text->GetLength()) == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), text->GetText());
}

void PageMerge::AddField(std::unique_ptr<CPDFField> copy, CPDFObjRef& copyRef, const CPDFField* field,
                         const CPDFObjRef& srcAnnotRef, const WidgetPrototypes::Prototype::Placing* placing)
{
    std::set<std::string> found;
    const std::set<std::string>* mixed = &found;
    // What the template's own widget (no field lent for it) gives every row's copy is kept.
    WidgetPrototypes::FieldPlace* place = nullptr;
    // No node above a widget that names no Parent.
    if (!(placing && !placing->namesParent)) {
        if (prototypes_ && srcAnnotRef.IsValid() && HostOf(&source_)->GetObj(srcAnnotRef) == field)
            place = &prototypes_->PlaceOf(srcPageRef_, srcAnnotRef);
        if (place && !place->mixedKnown) {
            place->mixed = NodesHoldingBoth(*field);
            place->mixedKnown = true;
        }
        if (place)
            mixed = &place->mixed;
        else
            found = NodesHoldingBoth(*field);
    }
    CPDFField* placed = copy.get();
    // The copy's T is the template's name as the file holds it.
    const CPDFFieldName* split = placing && placing->split ? &placing->name : nullptr;
    if (!split && place) {
        if (!place->splitKnown) {
            const auto* t = ObjectCast<CPDFText>(copy->GetAtom("T"), CPDFObject::kText);
            place->splitKnown = t && CPDFAcroForm::SplitFieldName(*copy, true, place->name);
            if (place->splitKnown)
                place->nameBytes.assign(t->GetText(), static_cast<size_t>(t->GetLength()));
        }
        if (place->splitKnown && NamedAs(*copy, place->nameBytes))
            split = &place->name;
    }
    // A clone placed alone on a page whose widgets share no first name component is a new
    // field, as a look-up that finds nothing places it: no other widget looks for its name.
    const bool looked = !(namesDistinct_ && placing && !placing->namesParent);
    const size_t namesBefore = fieldNames_.size();
    if (!form_->AddField(std::move(copy), &copyRef, looked ? fieldStart_ : -1, looked ? &fieldNames_ : nullptr, true,
                         mixed, split)) {
        // In UTF-8, as the cause and the paths of the same text: the copy's name is the template's.
        if (!field)
            field = TypedCast<CPDFField>(source_.Resolve(srcAnnotRef));
        std::string message = "CPDFAcroForm::AddField(): " + (field ? field->GetFullText() : std::string());
        throw CPDFException("CPDFDoc", kMethod, kInternalError, message.c_str());
    }
    namesMet_ = namesMet_ || (looked && fieldNames_.size() == namesBefore);
    // The copy made room for the entries its field node took over and for placeholders.
    placed->ShrinkToFit();
}

std::set<std::string> PageMerge::NodesHoldingBoth(const CPDFField& field)
{
    std::set<std::string> names;
    // Most widgets are a field alone, with no node above them.
    if (!InteractiveTyping::NamesParent(field))
        return names;
    InteractiveTyping::WalkParents(&source_, field, [&](CPDFDict& node, const CPDFObjRef& reference) {
        if (node.HasKey("T") && HoldsBoth(node, reference)) {
            std::vector<uint16_t> name = InteractiveTyping::FullFieldName(&source_, node);
            names.insert(UnicodeToUTF8(name.data(), name.size()));
        }
        return false;
    });
    return names;
}

bool PageMerge::HoldsBoth(const CPDFDict& node, const CPDFObjRef& reference)
{
    const auto known = holdsBoth_.find(reference);
    if (reference.IsValid() && known != holdsBoth_.end())
        return known->second;
    bool named = false;
    bool nameless = false;
    auto* kids = ObjectCast<CPDFArray>(node.GetObj(&source_, "Kids"), CPDFObject::kArray);
    for (int i = 0; kids && i < kids->GetCount() && !(named && nameless); ++i) {
        if (auto* kid = ObjectCast<CPDFDict>(source_.ResolveElement(*kids, i), CPDFObject::kDictionary))
            (kid->HasKey("T") ? named : nameless) = true;
    }
    if (reference.IsValid())
        holdsBoth_[reference] = named && nameless;
    return named && nameless;
}

CPDFAcroForm& PageMerge::Form()
{
    if (form_)
        return *form_;
    CPDFCatalog& catalog = *targetCatalog_;
    bool existed = catalog.Get_AcroForm() != nullptr;
    CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&target_, catalog);
    if (!form)
        ThrowFailed("CPDFAcroForm::Create()");
    CPDFArray* fields = form->Get_Fields();
    if (!fields)
        ThrowMissing(existed ? "CPDFAcroForm::Get_Fields()" : "CPDFAcroForm::Create()");
    form_ = form;
    fieldStart_ = fields->GetCount();
    return *form_;
}

std::unique_ptr<CPDFObject> PageMerge::DuplicateAnnot(CPDFDict& annot)
{
    // A link's destination, explicit or the one its name stands for: the output defines
    // none of the template's names. Its actions go by name as every action the copy carries.
    // A destination that names no page of the copy is left out: the link does nothing.
    CPDFObject* named = annot.GetObj(&source_, "Dest");
    FoundObject<CPDFArray> dest = CPDFGoToAct::ExplicitDest(&source_, named);
    // Entries that name objects outside the copy are set by the caller;
    // the destination is copied apart below.
    std::vector<const char*> skipped = {"P", "Popup", "Parent", "IRT", "Kids"};
    if (named)
        skipped.push_back("Dest");
    std::unique_ptr<CPDFObject> copy = EmptyCopyOf(annot);
    auto* dict = static_cast<CPDFDict*>(copy.get());
    if (auto* typed = TypedCast<CPDFAnnotation>(dict))
        typed->SetOwner(&target_);
    if (!CopyWithout(&target_, &source_, annot, *dict, skipped))
        ThrowFailed("CPDFAnnotation::Duplicate()");
    std::unique_ptr<CPDFObject> destCopy = dest ? CPDFGoToAct::DestForPage(*dest, &target_, &source_, pageMap_)
                                                : std::make_unique<CPDFNull>();
    if (!destCopy)
        ThrowFailed("CPDFAnnotation::Duplicate()");
    if (!destCopy->IsA(CPDFObject::kNull) && !dict->SetObj(&target_, "Dest", std::move(destCopy)))
        ThrowFailed("CPDFAnnotation::Duplicate()");
    return copy;
}

// An empty annotation of the class of annot (one left as read, or a widget
// copied without its field: a plain dictionary), for the copy to fill.
std::unique_ptr<CPDFObject> PageMerge::EmptyCopyOf(const CPDFDict& annot)
{
    auto* typed = TypedCast<const CPDFAnnotation>(&annot);
    if (!typed || TypedCast<const CPDFField>(&annot))
        return std::make_unique<CPDFDict>();
    if (std::unique_ptr<CPDFAnnotation> empty = CPDFAnnotation::CreateEmpty(typed->GetKind()))
        return empty;
    return std::make_unique<CPDFDict>();
}

void PageMerge::LinkAnnots(CPDFArray& copies)
{
    // A copy that Annots names again holds copies' numbers after its first time: each is
    // linked once, found by its number in a sorted list (a tree of them would cost a node
    // each). Every copy is indirect; its dictionary, found once, stays: nothing of the
    // output is freed while the page is copied.
    std::vector<std::pair<CPDFObjRef, CPDFDict*>> linked;
    linked.reserve(static_cast<size_t>(copies.GetCount()));
    for (int i = 0; i < copies.GetCount(); ++i) {
        CPDFObjRef reference;
        auto* copy = copies.GetRef(i, &reference)
                         ? ObjectCast<CPDFDict>(copies.GetObj(&target_, i), CPDFObject::kDictionary)
                         : nullptr;
        if (!copy)
            ThrowMissing("CPDFArray::GetObj()");
        linked.emplace_back(reference, copy);
    }
    auto byReference = [](const auto& a, const auto& b) { return a.first < b.first; };
    auto sameReference = [](const auto& a, const auto& b) { return a.first == b.first; };
    std::sort(linked.begin(), linked.end(), byReference);
    linked.erase(std::unique(linked.begin(), linked.end(), sameReference), linked.end());
    for (const auto& entry : linked) {
        CPDFDict* copy = entry.second;
        bool field = TypedCast<CPDFField>(copy) != nullptr;
        for (const char* key : kAnnotLinks) {
            if (!(field && std::string_view(key) == "Parent"))
                MapAnnotRef(*copy, key);
        }
    }
}

void PageMerge::MapAnnotRef(CPDFDict& copy, const char* key)
{
    CPDFObjRef reference = RefUnder(copy, key);
    if (!reference.IsValid())
        return;
    CPDFObjRef copyRef;
    if (!annotMap_.Find(reference, &copyRef)) {
        // Removing a bare reference must not delete the unrelated object of the same number.
        copy.TakeAtom(key);
        return;
    }
    if (!copy.SetRef(key, copyRef))
        ThrowMissing(SetterName(key));
}

// The source form's default resources join the output form's: categories
// it lacks are copied, missing entries of the ones both have are added.
void PageMerge::MergeDefaultResources(CPDFAcroForm* sourceForm)
{
    auto* sourceDR = sourceForm ? ObjectCast<CPDFDict>(sourceForm->GetObj(&source_, "DR"), CPDFObject::kDictionary)
                                : nullptr;
    CPDFResDict* targetDR = form_->Get_DR();
    if (!targetDR)
        return;
    if (sourceDR)
        MergeDefaultCategories(*sourceDR, *targetDR);
    auto* sourceFonts =
        sourceDR ? ObjectCast<CPDFDict>(sourceDR->GetObj(&source_, "Font"), CPDFObject::kDictionary) : nullptr;
    JoinAppearanceFonts(sourceForm, sourceFonts, *targetDR);
    RenameFieldFonts();
}

void PageMerge::MergeDefaultCategories(CPDFDict& sourceDR, CPDFResDict& targetDR)
{
    for (const auto& entry : sourceDR.GetEntries()) {
        CPDFObjRef reference;
        CPDFObject* value = sourceDR.GetObj(&source_, entry.first, &reference);
        if (!value)
            ThrowMissing("CPDFResDict::GetObj()");
        if (!targetDR.GetAtom(entry.first)) {
            std::unique_ptr<CPDFObject> copy = value->Duplicate(&target_, &source_);
            if (!copy)
                ThrowFailed("CPDFObject::Duplicate()");
            if (!targetDR.SetObj(&target_, entry.first, std::move(copy), reference.IsValid()))
                ThrowFailed("CPDFResDict::SetObj()");
            continue;
        }
        auto* sourceCategory = ObjectCast<CPDFDict>(value, CPDFObject::kDictionary);
        CPDFObjRef categoryRef;
        auto* targetCategory =
            ObjectCast<CPDFDict>(targetDR.GetObj(&target_, entry.first, &categoryRef), CPDFObject::kDictionary);
        if (!sourceCategory || !targetCategory)
            continue;
        if (!entry.first.Is("Font")) {
            if (!sourceCategory->DuplicateTo(*targetCategory, &target_, &source_, false))
                ThrowMissing("CPDFDict::Duplicate()");
        } else {
            // The names first: joining reads and copies the entries of the dictionary.
            std::vector<CPDFName> names;
            for (const auto& font : sourceCategory->GetEntries())
                names.push_back(font.first);
            for (const CPDFName& name : names)
                JoinFont(targetDR, *targetCategory, *sourceCategory, name);
        }
        if (categoryRef.IsValid() && !target_.UpdateObj(categoryRef))
            ThrowFailed("CPDFDoc::UpdateObj()");
    }
}

void PageMerge::JoinFont(CPDFResDict& targetDR, CPDFDict& targetFonts, CPDFDict& sourceFonts, const CPDFName& name)
{
    // Only a font that the output's form holds under no name is copied; one held under a
    // name of its own (a copy of this template met the clash before) is named so.
    CPDFAtom* holding = targetFonts.GetAtom(name);
    if (holding && SameFont(*holding, sourceFonts, name))
        return;
    if (holding) {
        for (const auto& target : targetFonts.GetEntries()) {
            if (target.second && IsNameOfItsOwn(target.first.GetText(), name.GetText()) &&
                SameFont(*target.second, sourceFonts, name)) {
                renamed_[name.GetText()] = target.first.GetText();
                return;
            }
        }
    }
    std::unique_ptr<CPDFAtom> copy = CopyEntry(sourceFonts, name);
    if (!copy)
        return;
    CPDFName placed = name;
    if (holding) {
        const std::string prefix = std::string(name.GetText()) + "_";
        if (!targetDR.GetUniqueNameWithPrefix(CPDFName("Font"), placed, prefix.c_str()))
            throw CPDFException("CPDFDoc", kMethod, kInternalError,
                                ("no free name in the form's fonts for " + prefix).c_str());
        renamed_[name.GetText()] = placed.GetText();
    }
    if (!targetFonts.SetAtom(placed, std::move(copy)))
        ThrowFailed("CPDFResDict::SetObj()");
}

void PageMerge::JoinAppearanceFonts(CPDFAcroForm* sourceForm, CPDFDict* sourceFonts, CPDFResDict& targetDR)
{
    // A template without a form of its own: each text is parsed once for this copy.
    CPDFDAFontNames ofThisCopy;
    CPDFDAFontNames& fontNames = sourceForm ? sourceForm->DAFontNames() : ofThisCopy;
    // Each name once: its font is the one the first appearance that holds it names (by the
    // template's widgets in the order of their numbers); failing all, the page's.
    std::map<std::string, CPDFDict*> holders;
    // The widgets mostly share a few DA texts: a text that names no font, or one the
    // template's DR holds, is judged once. Views of the copies' texts, which nothing
    // changes while this runs.
    std::vector<std::string_view> settledTexts;
    // The widgets whose DA names a font no DR of the template's form holds, with the place
    // of that name in unsettledNames: only these are looked at in the order of their numbers.
    std::vector<std::pair<CPDFObjRef, size_t>> unsettled;
    std::vector<std::string> unsettledNames;
    static const CPDFName::Wanted kAppearanceText("DA");
    annotMap_.ForEach([&](const CPDFObjRef& sourceRef, const CPDFObjRef& copyRef) {
        // The copy's DA is the template's, from the field, a field above it or the form;
        // mostly a text of the copy's own, read without the look-up for an inherited one.
        auto* copy = TypedCast<CPDFField>(target_.GetObj(copyRef));
        if (!copy)
            return;
        CPDFAtom* own = copy->GetAtom(kAppearanceText);
        auto* da = own && own->IsObject() ? ObjectCast<CPDFString>(static_cast<CPDFObject*>(own), CPDFObject::kString)
                                          : nullptr;
        if (!da)
            da = ObjectCast<CPDFString>(copy->Get_DA(), CPDFObject::kString);
        if (!da)
            return;
        const std::string_view text(da->GetText(), static_cast<size_t>(std::max(da->GetLength(), 0L)));
        if (std::find(settledTexts.begin(), settledTexts.end(), text) != settledTexts.end())
            return;
        std::string name = fontNames.Of(&target_, da);
        if (name.empty() || (sourceFonts && sourceFonts->HasKey(name.c_str()))) {
            settledTexts.push_back(text);
            return;
        }
        unsettled.emplace_back(sourceRef, unsettledNames.size());
        unsettledNames.push_back(std::move(name));
    });
    std::sort(unsettled.begin(), unsettled.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [sourceRef, nameAt] : unsettled) {
        const std::string& name = unsettledNames[nameAt];
        auto* widget = ObjectCast<CPDFDict>(source_.GetObj(sourceRef), CPDFObject::kDictionary);
        if (!widget)
            continue;
        using Found = WidgetPrototypes::AppearanceFont;
        // What an earlier copy found of the template's widget stays so.
        const Found* known = prototypes_ ? prototypes_->FoundAppearanceFont(sourceRef, name) : nullptr;
        const bool declared = known ? *known == Found::kDeclared : FieldDeclares(*widget, name);
        if (prototypes_ && !known)
            prototypes_->NoteAppearanceFont(sourceRef, name, declared ? Found::kDeclared : Found::kUndeclared);
        if (declared)
            continue;
        CPDFDict*& holder = holders[name];
        if (holder || (known && *known == Found::kNowhere))
            continue;
        holder = InteractiveTyping::AppearanceFontsHolding(&source_, *widget, name.c_str());
        if (prototypes_ && (!known || *known == Found::kUndeclared))
            prototypes_->NoteAppearanceFont(sourceRef, name, holder ? Found::kInAppearance : Found::kNowhere);
    }
    if (holders.empty())
        return;
    CPDFObject* pageResources = srcPage_->FindAttr("Resources", true);
    CPDFObjRef fontsRef;
    if (!targetDR.GetObj(&target_, "Font") && !targetDR.SetObj(&target_, "Font", std::make_unique<CPDFDict>()))
        ThrowFailed("CPDFResDict::SetObj()");
    auto* targetFonts = ObjectCast<CPDFDict>(targetDR.GetObj(&target_, "Font", &fontsRef), CPDFObject::kDictionary);
    if (!targetFonts)
        return;
    for (const auto& [name, holder] : holders) {
        CPDFDict* fonts = holder ? holder : InteractiveTyping::FontsHolding(&source_, pageResources, name.c_str());
        if (fonts)
            JoinFont(targetDR, *targetFonts, *fonts, CPDFName(name.c_str()));
    }
    if (fontsRef.IsValid() && !target_.UpdateObj(fontsRef))
        ThrowFailed("CPDFDoc::UpdateObj()");
}



bool PageMerge::FieldDeclares(const CPDFDict& widget, const std::string& name)
{
    CPDFObject* resources = InteractiveTyping::FindOwnOrInherited(&source_, widget, "DR");
    return InteractiveTyping::FontsHolding(&source_, resources, name.c_str()) != nullptr;
}

std::unique_ptr<CPDFAtom> PageMerge::CopyEntry(const CPDFDict& dict, const CPDFName& name)
{
    CPDFObjRef sourceRef;
    CPDFObject* value = dict.GetObj(&source_, name, &sourceRef);
    std::unique_ptr<CPDFAtom> copy;
    if (!CPDFCopyScope::Run(&source_, [&](CPDFCopyScope& scope) {
            return scope.CopyValue(value, sourceRef, &target_, &source_, copy);
        }))
        ThrowFailed("CPDFDict::Duplicate()");
    // A null value is as good as no entry.
    if (copy && copy->IsObject() && static_cast<CPDFObject&>(*copy).IsA(CPDFObject::kNull))
        return nullptr;
    return copy;
}

bool PageMerge::SameFont(CPDFAtom& held, CPDFDict& sourceFonts, const CPDFName& name)
{
    CPDFObjRef sourceRef;
    auto* font = ObjectCast<CPDFDict>(sourceFonts.GetObj(&source_, name, &sourceRef), CPDFObject::kDictionary);
    if (!font)
        return true;
    // A copy of the same template page, or of another page sharing the font, named it before.
    CPDFObjRefMap* copies = source_.GetDupMap();
    CPDFObjRef copied;
    if (held.IsRef() && sourceRef.IsValid() && copies && copies->Find(sourceRef, &copied) &&
        copied == *static_cast<CPDFObjRef*>(&held))
        return true;
    // A standard font that neither embeds draws alike under either copy (a new form's Helv
    // and a template's); one that cannot be read any more is taken for another.
    // Both by reference and found alike by an earlier copy of a template through the same
    // lasting map: alike still (the template's objects stay as they were read).
    const bool remembered = prototypes_ && held.IsRef() && sourceRef.IsValid();
    if (remembered && prototypes_->FoundSameFont(sourceRef, *static_cast<CPDFObjRef*>(&held)))
        return true;
    CPDFObject* holding = held.IsRef() ? target_.GetObj(*static_cast<CPDFObjRef*>(&held))
                                       : (held.IsObject() ? static_cast<CPDFObject*>(&held) : nullptr);
    auto* heldFont = ObjectCast<CPDFDict>(holding, CPDFObject::kDictionary);
    if (!heldFont || !InteractiveTyping::SameStandardFont(&target_, *heldFont, &source_, *font))
        return false;
    if (remembered)
        prototypes_->NoteSameFont(sourceRef, *static_cast<CPDFObjRef*>(&held));
    return true;
}

void PageMerge::RenameFieldFonts()
{
    if (renamed_.empty())
        return;
    CPDFObjRef formDR;
    form_->Get_DR(&formDR);
    // Each node once: an indirect one by its reference, a direct one by its address, which
    // names one node while the copy runs (it holds the output: nothing is freed under it).
    std::set<CPDFObjRef> renamed;
    std::set<const CPDFDict*> renamedDirect;
    // The fields mostly share a few DA texts: each text is parsed and renamed once, and
    // its renamed text given to every DA that holds it.
    std::map<std::string, std::string> ownTexts;
    std::map<std::string, std::string>& renamedTexts = prototypes_ ? prototypes_->RenamedDATexts(renamed_) : ownTexts;
    auto renameText = [&](CPDFString& da) {
        std::string before(da.GetText(), static_cast<size_t>(da.GetLength()));
        auto known = renamedTexts.find(before);
        if (known != renamedTexts.end()) {
            if (known->second != before)
                da.Assign(known->second.data(), static_cast<long>(known->second.size()));
            return true;
        }
        if (!CPDFField::RenameDAFonts(&target_, da, renamed_))
            return false;
        renamedTexts.emplace(std::move(before), std::string(da.GetText(), static_cast<size_t>(da.GetLength())));
        return true;
    };
    annotMap_.ForEachByKey([&](const CPDFObjRef&, const CPDFObjRef& copyRef) {
        auto* widget = TypedCast<CPDFField>(target_.GetObj(copyRef));
        // A field that keeps a DR of its own names that DR's fonts.
        CPDFObjRef ownDR = widget ? RefUnder(*widget, "DR") : CPDFObjRef();
        if (!widget || (widget->HasKey("DR") && (!ownDR.IsValid() || ownDR != formDR)))
            return;
        auto rename = [&](CPDFDict& node, const CPDFObjRef& reference) {
            auto* da = ObjectCast<CPDFString>(node.GetObj(&target_, "DA"), CPDFObject::kString);
            const bool first = reference.IsValid() ? renamed.insert(reference).second : renamedDirect.insert(&node).second;
            if (da && first && !renameText(*da))
                ThrowFailed("CPDFField::Set_DA()");
            return false;
        };
        rename(*widget, copyRef);
        InteractiveTyping::WalkParents(&target_, *widget, rename);
    });
}

// Later copies of the page name the same looks, and filling reads the states of each
// copy's box from them after the first copy's page has gone out.
void PageMerge::KeepButtonLooks(CPDFDict& copy)
{
    if (!hinted_)
        return;
    CPDFObjRef appearanceRef;
    auto* appearance =
        ObjectCast<CPDFDict>(copy.GetObj(&target_, "AP", &appearanceRef), CPDFObject::kDictionary);
    if (!appearance)
        return;
    if (appearanceRef.IsValid())
        appearance->SetReleasable(false);
    CPDFObjRef normalRef;
    CPDFObject* normal = appearance->GetObj(&target_, "N", &normalRef);
    if (normal && normalRef.IsValid())
        normal->SetReleasable(false);
}

void PageMerge::CarryCalculationOrder(CPDFAcroForm* sourceForm)
{
    CPDFArray* order = sourceForm ? sourceForm->Get_CO() : nullptr;
    if (!order)
        return;
    std::vector<CPDFObjRef> calculated;
    std::set<CPDFObjRef> listed;
    for (int i = 0; i < order->GetCount(); ++i) {
        CPDFObjRef sourceRef;
        order->GetRef(i, &sourceRef);
        CPDFObjRef copy = CopiedField(sourceRef);
        if (copy.IsValid() && listed.insert(copy).second)
            calculated.push_back(copy);
    }
    if (calculated.empty())
        return;
    CPDFArray* list = form_->CalculationOrder();
    for (const CPDFObjRef& copy : calculated) {
        if (!list || !list->PushRef(copy))
            ThrowFailed("CPDFArray::Push_Back()");
    }
}

CPDFObjRef PageMerge::CopiedField(const CPDFObjRef& sourceRef)
{
    const std::map<CPDFObjRef, CPDFObjRef>& fields = CopiedFields();
    auto found = sourceRef.IsValid() ? fields.find(sourceRef) : fields.end();
    return found != fields.end() ? found->second : CPDFObjRef();
}

const std::map<CPDFObjRef, CPDFObjRef>& PageMerge::CopiedFields()
{
    if (fieldsMapped_)
        return copiedFields_;
    fieldsMapped_ = true;
    annotMap_.ForEachByKey([&](const CPDFObjRef& sourceRef, const CPDFObjRef& copyRef) {
        CPDFObjRef field = FieldOfCopy(copyRef);
        if (!field.IsValid())
            return;
        copiedFields_.emplace(sourceRef, field);
        // A field with several widgets: the widgets without a name of their own are its kids.
        auto* widget = ObjectCast<CPDFDict>(source_.GetObj(sourceRef), CPDFObject::kDictionary);
        CPDFObjRef parent = widget && !widget->HasKey("T") ? RefUnder(*widget, "Parent") : CPDFObjRef();
        if (parent.IsValid())
            copiedFields_.emplace(parent, field);
    });
    return copiedFields_;
}

// A copied widget holds its field's name, or is a widget of the field node above it.
CPDFObjRef PageMerge::FieldOfCopy(const CPDFObjRef& copyRef)
{
    auto* copy = TypedCast<CPDFField>(target_.GetObj(copyRef));
    if (!copy)
        return CPDFObjRef();
    if (copy->HasKey("T"))
        return copyRef;
    return RefUnder(*copy, "Parent");
}

void PageMerge::NameListedFields()
{
    CPDFMergeNotes* notes = hinted_ && !lettingGo_ ? source_.FindMergeNotes(srcPageRef_) : nullptr;
    if (notes && notes->namesNoFields)
        return;
    bool names = false;
    const bool walked = CPDFAction::ForEachActionOnPage(&target_, *newPage_, [&](CPDFDict& action) {
        names = NameFieldsOfAction(action) || names;
        return true;
    });
    if (notes && walked && !names)
        notes->namesNoFields = true;
}

bool PageMerge::NameFieldsOfAction(CPDFDict& action)
{
    auto* kind = ObjectCast<CPDFName>(action.GetObj(&target_, "S"), CPDFObject::kName);
    const bool lists = kind && (kind->Is("SubmitForm") || kind->Is("ResetForm"));
    const bool hides = kind && kind->Is("Hide");
    if (!lists && !hides)
        return false;
    if (hides) {
        NameHiddenFields(action);
        return true;
    }
    auto* fields = ObjectCast<CPDFArray>(action.GetObj(&target_, "Fields"), CPDFObject::kArray);
    for (int i = 0; fields && i < fields->GetCount(); ++i) {
        CPDFObjRef field = ListedField(*fields, i);
        if (field.IsValid() && !fields->SetAtom(i, std::make_unique<CPDFObjRef>(field)))
            ThrowFailed("CPDFArray::SetAtom()");
    }
    return true;
}

// A hide action's names of fields of the copy become references to them; references
// stay, since a hide action hides the very annotation it names.
void PageMerge::NameHiddenFields(CPDFDict& action)
{
    CPDFObject* hidden = action.GetObj(&target_, "T");
    if (auto* list = ObjectCast<CPDFArray>(hidden, CPDFObject::kArray)) {
        for (int i = 0; i < list->GetCount(); ++i) {
            CPDFObjRef reference;
            CPDFObject* element = target_.ResolveElement(*list, i, &reference);
            CPDFObjRef field = reference.IsValid() ? CPDFObjRef() : NamedField(element);
            if (field.IsValid() && !list->SetAtom(i, std::make_unique<CPDFObjRef>(field)))
                ThrowFailed("CPDFArray::SetAtom()");
        }
        return;
    }
    CPDFObjRef field = RefUnder(action, "T").IsValid() ? CPDFObjRef() : NamedField(hidden);
    if (field.IsValid() && !action.SetRef("T", field))
        ThrowFailed("CPDFHideAct::SetRef()");
}

// The field node element index of a Fields list names; unset when it stays as it is.
CPDFObjRef PageMerge::ListedField(CPDFArray& fields, int index)
{
    CPDFObjRef reference;
    CPDFObject* element = target_.ResolveElement(fields, index, &reference);
    if (reference.IsValid()) {
        auto* widget = TypedCast<CPDFField>(element);
        return widget && !widget->HasKey("T") ? RefUnder(*widget, "Parent") : CPDFObjRef();
    }
    return NamedField(element);
}

CPDFObjRef PageMerge::NamedField(CPDFObject* element)
{
    auto* name = ObjectCast<CPDFString>(element, kTextTypes);
    if (!name)
        return CPDFObjRef();
    const TempString& bytes = *name;
    std::vector<uint16_t> units = TextStringUnicode(bytes.GetText(), bytes.GetLength());
    const std::map<std::string, CPDFObjRef>& names = CopiedFieldNames();
    auto found = names.find(UnicodeToUTF8(units.data(), units.size()));
    return found != names.end() ? found->second : CPDFObjRef();
}

const std::map<std::string, CPDFObjRef>& PageMerge::CopiedFieldNames()
{
    if (namesListed_)
        return copiedFieldNames_;
    namesListed_ = true;
    annotMap_.ForEachByKey([&](const CPDFObjRef&, const CPDFObjRef& widgetRef) {
        CPDFDict* widget = TypedCast<CPDFField>(target_.GetObj(widgetRef));
        if (!widget)
            return;
        std::vector<std::pair<CPDFDict*, CPDFObjRef>> chain{{widget, widgetRef}};
        InteractiveTyping::WalkParents(&target_, *widget, [&](CPDFDict& node, const CPDFObjRef& nodeRef) {
            chain.emplace_back(&node, nodeRef);
            return false;
        });
        // The name of each node up the chain is its kid's without the kid's own part.
        std::vector<uint16_t> name = InteractiveTyping::FullFieldName(&target_, *widget);
        for (const auto& [node, nodeRef] : chain) {
            const auto part = InteractiveTyping::TextOf(node->GetObj(&target_, "T"));
            if (!part)
                continue;
            if (!copiedFieldNames_.emplace(UnicodeToUTF8(name.data(), name.size()), nodeRef).second)
                break;
            const size_t partLength = TextStringUnicode(part->GetText(), part->GetLength()).size();
            name.resize(name.size() > partLength ? name.size() - partLength - 1 : 0);
        }
    });
    return copiedFieldNames_;
}

// The fields this call added to the form leave it again with their nodes.
void PageMerge::RemoveNewFields()
{
    CPDFArray* fields = form_ && fieldStart_ >= 0 ? form_->Get_Fields() : nullptr;
    while (fields && fields->GetCount() > fieldStart_) {
        CPDFObjRef top;
        fields->GetRef(fields->GetCount() - 1, &top);
        fields->TakeAtom(fields->GetCount() - 1);
        DeleteFieldTree(top);
    }
}

void PageMerge::DeleteFieldTree(const CPDFObjRef& top)
{
    std::vector<CPDFObjRef> pending{top};
    while (!pending.empty()) {
        const CPDFObjRef reference = pending.back();
        pending.pop_back();
        auto* node = reference.IsValid() ? ObjectCast<CPDFDict>(target_.GetObj(reference), CPDFObject::kDictionary)
                                         : nullptr;
        if (!node)
            continue;
        // Taken out first, so that a kid naming its node again meets nothing; backwards
        // onto the stack, so that the nodes go in preorder.
        if (auto* kids = ObjectCast<CPDFArray>(node->GetObj(&target_, "Kids"), CPDFObject::kArray)) {
            for (int i = kids->GetCount() - 1; i >= 0; --i) {
                CPDFObjRef kid;
                kids->GetRef(i, &kid);
                pending.push_back(kid);
            }
            kids->RemoveAll();
        }
        target_.DeleteObj(reference);
    }
}

void PageMerge::CopySeparationInfo()
{
    CPDFObjRef sepInfoRef;
    auto* sepInfo = ObjectCast<CPDFDict>(srcPage_->FindAttr("SeparationInfo", false, &sepInfoRef),
                                         CPDFObject::kDictionary);
    if (!sepInfo) {
        CopyAttr(kSeparationInfo, false);
        return;
    }
    // The source's Pages names pages of the template: a placeholder keeps it
    // out of the copy, and the copy lists the new page instead.
    auto copy = std::make_unique<CPDFDict>();
    if (!copy->SetObj(&target_, "Pages", std::make_unique<CPDFNull>()) ||
        !sepInfo->DuplicateTo(*copy, &target_, &source_, false))
        ThrowMissing("CPDFDict::Duplicate()");
    auto list = std::make_unique<CPDFArray>();
    if (!list->PushRef(newPageRef_))
        ThrowMissing("CPDFArray::Push_Back()");
    if (!copy->SetObj(&target_, "Pages", std::move(list), true))
        ThrowMissing("CPDFSepInfo::Set_Pages()");
    if (!newPage_->SetObj(&target_, "SeparationInfo", std::move(copy), sepInfoRef.IsValid()))
        ThrowMissing("CPDFPage::SetObj()");
}

void PageMerge::RemoveNewPage()
{
    if (prototypes_)
        prototypes_->Clear();
    try {
        RemoveNewFields();
        // Numbers ReserveAnnots took whose annotation was not copied yet still hold their
        // placeholder: the page map names them, and nothing else it names is the null object.
        pageMap_.ForEachByKey([&](const CPDFObjRef&, const CPDFObjRef& reserved) {
            CPDFObject* held = target_.HasObj(reserved) ? target_.GetObj(reserved) : nullptr;
            if (held && held->IsA(CPDFObject::kNull))
                target_.DeleteObj(reserved);
        });
        if (!newPageRef_.IsValid())
            return;
        auto* page = ObjectCast<CPDFDict>(target_.GetObj(newPageRef_), CPDFObject::kDictionary);
        CPDFObjRef nodeRef = page ? RefUnder(*page, "Parent") : CPDFObjRef();
        CPDFObjRef childRef = newPageRef_;
        for (int depth = 0; nodeRef.IsValid() && depth <= CPDFObject::kMaxNesting; ++depth) {
            auto* node = TypedCast<CPDFPages>(target_.GetObj(nodeRef));
            if (!node)
                break;
            if (CPDFArray* kids = node->Get_Kids(); kids && childRef == newPageRef_) {
                for (int i = kids->GetCount() - 1; i >= 0; --i) {
                    CPDFObjRef kid;
                    if (kids->GetRef(i, &kid) && kid == newPageRef_) {
                        kids->TakeAtom(i);
                        break;
                    }
                }
            }
            if (CPDFNumber* count = node->Get_Count(); count && count->GetInt() > 0)
                node->Set_Count(std::make_unique<CPDFNumber>(count->GetInt() - 1));
            target_.UpdateObj(nodeRef);
            childRef = nodeRef;
            nodeRef = RefUnder(*node, "Parent");
        }
        if (page && shared_) {
            // Its content streams and resources are named by other pages too.
            page->TakeAtom("Contents");
            page->TakeAtom("Resources");
        }
        if (page) {
            // What this page alone holds: its annotations and content streams.
            for (const char* key : {"Annots", "Contents"}) {
                auto* list = ObjectCast<CPDFArray>(page->GetObj(&target_, key), CPDFObject::kArray);
                while (list && list->GetCount() > 0)
                    list->RemoveObj(&target_, list->GetCount() - 1);
                page->RemoveObj(&target_, key);
            }
            page->RemoveObj(&target_, "Resources");
        }
        target_.DeleteObj(newPageRef_);
    } catch (...) {
    }
    newPageRef_ = CPDFObjRef();
}

} // namespace

bool CPDFDoc::MergePage(CPDFDoc* source, int32_t position, bool lettingGo, CPDFObjRef* copyRef)
{
    ClearErrorCode();
    if (!source) {
        RecordError(CPDFException("CPDFDoc", kMethod, kInternalError, ""));
        return false;
    }
    // Nothing either document lets go of during the copy is freed before it ends (see the
    // registry's ownership rule); declared first, so that they end after the undo too.
    TableHold holdTarget(this);
    TableHold holdSource(source);
    // The source copies through the caller's map, else through one of its own for this call.
    CPDFObjRefMap ownMap;
    const bool hinted = source->dupMap_ != nullptr;
    ScopedValue<CPDFObjRefMap*> useMap(source->dupMap_, source->dupMap_ ? source->dupMap_ : &ownMap);
    PageMerge merge(*this, *source, hinted, lettingGo);
    // No copy follows a reference to another page of the source.
    ScopedValue<CPDFPageRefMap*> usePages(source->pageRefMap_, &merge.GetPageMap());
    return RunOperation(
        kMethod, false,
        [&] {
            merge.Run(position);
            MergeOptionalContent(*source);
            MergeJavaScript(*source);
            if (copyRef)
                *copyRef = merge.GetNewPageRef();
            return true;
        },
        [&] {
            // The removal runs registry operations that clear the record.
            CPDFException failure = error_;
            merge.RemoveNewPage();
            error_ = failure;
        });
}

CPDFArray* CPDFDoc::GetLinkDestArray(CPDFDict* annotation)
{
    if (!annotation)
        return nullptr;
    // Typed (a link, a go-to action) or left as read, the entries read the same.
    if (CPDFObject* dest = annotation->GetObj(this, "Dest"))
        return ObjectCast<CPDFArray>(dest, CPDFObject::kArray);
    auto* action = ObjectCast<CPDFDict>(annotation->GetObj(this, "A"), CPDFObject::kDictionary);
    auto* kind = action ? ObjectCast<CPDFName>(action->GetObj(this, "S"), CPDFObject::kName) : nullptr;
    if (!kind || !kind->Is("GoTo"))
        return nullptr;
    return ObjectCast<CPDFArray>(action->GetObj(this, "D"), CPDFObject::kArray);
}
