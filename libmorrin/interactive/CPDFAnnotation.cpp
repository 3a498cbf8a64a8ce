// Annotations: the factory, the base loader, the walks along Parent, the
// shared copy and the accessors of the shared entries.
#include "CPDFAnnotation.h"

#include <string_view>
#include <vector>

#include "document/CPDFDate.h"
#include "file/CPDFFileHost.h"
#include "interactive/CPDFAppearDict.h"
#include "interactive/CPDFAddActDict.h"
#include "interactive/CPDFBorderStyle.h"
#include "interactive/CPDFExData.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFMarkupAnnots.h"
#include "interactive/CPDFMediaAnnots.h"
#include "interactive/CPDFNoteAnnots.h"
#include "interactive/CPDFUnknownAnnot.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"

namespace {

// The annotation subtype classes in the order the factory tries them.
struct SubtypeClass
{
    const char* subtype;
    // Has to be nonzero and different in each row: 0 stands for a subtype without a row, and
    // CreateEmpty takes the first row that matches.
    uint32_t kind;
    // Runs on the plain dictionary before any object is made, and may ask for more than the
    // subtype name, as IsSubtype's requiredKey allows.
    bool (*recognises)(CPDFDoc*, const CPDFDict&);
    std::unique_ptr<CPDFAnnotation> (*create)();
    // Takes the base class so that all rows share one signature; LoadOf casts back to the row's
    // class.
    bool (*load)(CPDFAnnotation&, CPDFDoc*, CPDFDict&);
};

// Gives each class a plain function with the same return type, which a table row can point to.
template <class Class>
std::unique_ptr<CPDFAnnotation> CreateOf()
{
    return std::make_unique<Class>();
}

// The cast is unchecked. It holds only for an annotation made by the create function of the same
// row, which is how CreateAnnotation pairs them.
template <class Class>
bool LoadOf(CPDFAnnotation& annotation, CPDFDoc* doc, CPDFDict& parsed)
{
    return static_cast<Class&>(annotation).Load(doc, parsed);
}

// Filling a row from a single class keeps its name, kind, test, create and load functions from
// getting mixed up between classes.
template <class Class>
constexpr SubtypeClass Row()
{
    return {Class::kSubtype, Class::kKind, &Class::IsAnnotSubtype, &CreateOf<Class>, &LoadOf<Class>};
}

// Widgets have no row: CreateAnnotation hands fields to CPDFField first, and KindOf tests for
// Widget by itself.
constexpr SubtypeClass kSubtypeClasses[] = {
    Row<CPDFTextAnnot>(),       Row<CPDFLinkAnnot>(),       Row<CPDFFreeTextAnnot>(),   Row<CPDFLineAnnot>(),
    Row<CPDFSquareAnnot>(),     Row<CPDFCircleAnnot>(),     Row<CPDFPolygonAnnot>(),    Row<CPDFPolyLineAnnot>(),
    Row<CPDFHighlightAnnot>(),  Row<CPDFUnderlineAnnot>(),  Row<CPDFSquigglyAnnot>(),   Row<CPDFStrikeOutAnnot>(),
    Row<CPDFStampAnnot>(),      Row<CPDFCaretAnnot>(),      Row<CPDFInkAnnot>(),        Row<CPDFPopupAnnot>(),
    Row<CPDFFileAttachAnnot>(), Row<CPDFSoundAnnot>(),      Row<CPDFMovieAnnot>(),      Row<CPDFScreenAnnot>(),
    Row<CPDFRedactAnnot>(),     Row<CPDF3DAnnot>(),
};

constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

std::unique_ptr<CPDFObject> LoadExData(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, CPDFObject::kDictionary);
    return dict ? CPDFExData::CreateExData(doc, *dict) : nullptr;
}

// TypeKey hands a make step only the document and the value, so the flag travels in the closure.
// It is captured by value because the closure outlives this call.
auto LoadAppearance(bool lenientForms)
{
    return [lenientForms](CPDFDoc* doc, CPDFObject& parsed) {
        return CPDFAppearDict::FromParsed(doc, parsed, lenientForms);
    };
}

} // namespace

CPDFAnnotation::CPDFAnnotation(uint32_t kind, const char* subtypeName)
    : CPDFDocStruct(kStructId), kind_(kind), subtypeName_(subtypeName)
{
    ClearCopyAndRelease(*this, true);
}

CPDFAnnotation::~CPDFAnnotation() = default;

// Compares the text, not the pointers. A null or unlisted subtype gives 0, and so does "Widget",
// which only KindOf knows.
uint32_t CPDFAnnotation::GetSubtypeKind(const char* subtype)
{
    if (!subtype)
        return 0;
    for (const SubtypeClass& row : kSubtypeClasses) {
        if (std::string_view(row.subtype) == subtype)
            return row.kind;
    }
    return 0;
}

// A typed annotation answers from its stored kind without a look at Subtype. For a plain
// dictionary, a Subtype that is missing, no name or not listed gives 0, the value CreateEmpty
// turns into a CPDFUnknownAnnot.
uint32_t CPDFAnnotation::KindOf(CPDFDoc* doc, const CPDFDict& dict)
{
    if (auto* annotation = TypedCast<const CPDFAnnotation>(&dict))
        return annotation->GetKind();
    auto* subtype = ObjectCast<CPDFName>(dict.GetObj(doc, "Subtype"), kName);
    if (!subtype)
        return 0;
    if (subtype->Is("Widget"))
        return kWidget;
    return GetSubtypeKind(subtype->ToString().c_str());
}

// A nonzero kind without a row gives nullptr, so the result needs a check.
std::unique_ptr<CPDFAnnotation> CPDFAnnotation::CreateEmpty(uint32_t kind)
{
    if (kind == 0)
        return std::make_unique<CPDFUnknownAnnot>();
    for (const SubtypeClass& row : kSubtypeClasses) {
        if (row.kind == kind)
            return row.create();
    }
    return nullptr;
}

// Helper for the subtype tests: the general annotation rules, then the subtype name, then
// optionally one more key of a given type. With a null requiredKey, requiredTypes is ignored.
bool CPDFAnnotation::IsSubtype(CPDFDoc* doc, const CPDFDict& dict, const char* subtype, const char* requiredKey,
                               uint32_t requiredTypes)
{
    if (!IsAnnotation(doc, dict))
        return false;
    auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, "Subtype"), kName);
    if (!name || !name->Is(subtype))
        return false;
    if (!requiredKey)
        return true;
    CPDFObject* further = dict.GetObj(doc, requiredKey);
    return further && further->IsA(requiredTypes);
}

// ---- the factory

std::unique_ptr<CPDFAnnotation> CPDFAnnotation::CreateAnnotation(CPDFDoc* doc, CPDFDict& parsed)
{
    // Fields are tried before the table. No result here just moves on to the subtypes; it does not
    // end the factory.
    if (std::unique_ptr<CPDFField> field = CPDFField::CreateField(doc, parsed))
        return field;
    for (const SubtypeClass& row : kSubtypeClasses) {
        if (!row.recognises(doc, parsed))
            continue;
        std::unique_ptr<CPDFAnnotation> annotation = row.create();
        // Once a row has recognised the dictionary, a failed load ends the search. Neither later
        // rows nor the unknown annotation get a try at it.
        if (!row.load(*annotation, doc, parsed))
            return nullptr;
        return annotation;
    }
    if (!IsAnnotation(doc, parsed))
        return nullptr;
    // Also reached by a listed subtype whose own test failed, for example for lack of its required
    // key. It is kept as an unknown annotation as long as the general rules hold.
    auto annotation = std::make_unique<CPDFUnknownAnnot>();
    if (!annotation->Load(doc, parsed))
        return nullptr;
    return annotation;
}

bool CPDFAnnotation::IsAnnotation(CPDFDoc* doc, const CPDFDict& dict)
{
    // Type may be absent, but when present it must be the name Annot.
    if (CPDFObject* type = dict.GetObj(doc, "Type")) {
        auto* name = ObjectCast<CPDFName>(type, kName);
        if (!name || !name->Is("Annot"))
            return false;
    }
    CPDFObject* rect = dict.GetObj(doc, "Rect");
    if (!rect || !rect->IsA(kArray))
        return false;
    CPDFObject* page = dict.GetObj(doc, "Page");
    // A Page entry must be a number in any kind of file, and only an FDF file has to have one.
    // Page 0 passes, since the test is on the object and not its value; no Page passes in a PDF or
    // without a document, but not in an FDF file.
    if (page)
        return page->IsA(kNumberTypes);
    return !(doc && FileHostOf(doc)->IsFDF());
}

// lenientForms matters only to the AP entry; it goes through TypeSharedKeys to CPDFAppearDict.
bool CPDFAnnotation::Load(CPDFDoc* doc, CPDFDict& parsed, bool lenientForms)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeSharedKeys(doc, lenientForms); });
}

// Popup, P and AS are not typed here, so their accessors work on whatever the dictionary holds.
void CPDFAnnotation::TypeSharedKeys(CPDFDoc* doc, bool lenientForms)
{
    CPDFTyping::TypeKey(*this, doc, "Rect", kArray, CPDFTyping::RectFromArray, true);
    CPDFTyping::TypeKey(*this, doc, "Rotate", kNumberTypes, CPDFTyping::IntFromNumber);
    CPDFTyping::TypeKey(*this, doc, "T", kString, CPDFTyping::TextFromString);
    CPDFTyping::TypeKey(*this, doc, "M", kString, CPDFDate::FromString);
    CPDFTyping::TypeKey(*this, doc, "F", kNumberTypes, CPDFTyping::IntFromNumber);
    CPDFTyping::TypeKey(*this, doc, "BS", kDictionary,
                        CPDFTyping::Loaded<CPDFBorderStyle>(CPDFBorderStyle::IsBorderStyle));
    CPDFTyping::TypeKey(*this, doc, "AA", kDictionary, CPDFAddActDict::FromParsed);
    CPDFTyping::TypeKey(*this, doc, "AP", kDictionary, LoadAppearance(lenientForms));
    CPDFTyping::TypeKey(*this, doc, "Contents", kString, CPDFTyping::TextFromString);
    // The flag follows IsAnnotation, which turns down an FDF annotation without Page.
    CPDFTyping::TypeKey(*this, doc, "Page", kNumberTypes, CPDFTyping::IntFromNumber, doc && FileHostOf(doc)->IsFDF());
    for (const char* key : {"NM", "RC"})
        CPDFTyping::TypeKey(*this, doc, key, kString, CPDFTyping::TextFromString);
    CPDFTyping::TypeKey(*this, doc, "CreationDate", kString, CPDFDate::FromString);
    // IRT is typed only as a string, the form used in FDF. In a PDF it refers to another
    // annotation, and that value does not match.
    for (const char* key : {"Subj", "IRT"})
        CPDFTyping::TypeKey(*this, doc, key, kString, CPDFTyping::TextFromString);
    CPDFTyping::TypeKey(*this, doc, "ExData", kDictionary, LoadExData);
}

// Works from the inside out: the states of each appearance, then the appearance, then AP itself.
// For an N with the states On and Off, both states go first, then N, then AP.
void CPDFAnnotation::RemoveAppearance()
{
    CPDFDoc* doc = GetOwner();
    CPDFObject* appearance = GetObj(doc, "AP");
    if (!appearance)
        return;
    if (auto* ap = ObjectCast<CPDFDict>(appearance, kDictionary)) {
        // The keys are copied beforehand because RemoveObj changes the entries this loop would
        // otherwise be walking over.
        std::vector<CPDFName> keys;
        for (const auto& entry : ap->GetEntries())
            keys.push_back(entry.first);
        for (const CPDFName& key : keys) {
            if (auto* states = ObjectCast<CPDFDict>(ap->GetObj(doc, key), kDictionary)) {
                while (!states->IsEmpty()) {
                    // The first entry is fetched anew each round, and its key copied, since the
                    // removal takes away the entry the key came from.
                    CPDFName state = states->GetEntries().ConstBegin().GetKey();
                    states->RemoveObj(doc, state);
                }
            }
            ap->RemoveObj(doc, key);
        }
    }
    // Also reached when AP is no dictionary, so that a malformed value is removed as well.
    RemoveObj(doc, "AP");
}

// ---- walks along Parent

CPDFObject* CPDFAnnotation::FindInherited(const char* key, CPDFObjRef* reference, CPDFDict** holder) const
{
    CPDFDoc* doc = GetOwner();
    CPDFObject* found = nullptr;
    // The walk stops at the first ancestor that has the key, so the nearest value wins over one
    // further up. reference is filled by the same lookup.
    CPDFDict* node = InteractiveTyping::WalkParents(doc, *this, [&](CPDFDict& ancestor, const CPDFObjRef&) {
        found = ancestor.GetObj(doc, key, reference);
        return found != nullptr;
    });
    // Written even when nothing was found, so that the caller is not left with an old value.
    if (holder)
        *holder = node;
    return node ? found : nullptr;
}

CPDFDict* CPDFAnnotation::GetRootParent(CPDFObjRef* reference) const
{
    CPDFDict* last = nullptr;
    CPDFObjRef lastRef;
    bool ended = false;
    InteractiveTyping::WalkParents(
        GetOwner(), *this,
        [&](CPDFDict& ancestor, const CPDFObjRef& ancestorRef) {
            last = &ancestor;
            lastRef = ancestorRef;
            // Never stops the walk, so last ends up as the topmost ancestor. With the parents 8
            // and then 5, it is first 8 and finally 5.
            return false;
        },
        &ended);
    // A walk that did not reach its end has no known root: the result is null, and reference is
    // left untouched.
    if (!ended)
        return nullptr;
    if (reference)
        *reference = lastRef;
    return last;
}

bool CPDFAnnotation::DuplicateAnnot(CPDFAnnotation& copy, const CPDFAnnotation& source, CPDFDoc* target,
                                    CPDFDoc* sourceDoc, std::initializer_list<const char*> leftOut)
{
    // The owner is set before the entries arrive, because the accessors look objects up through
    // GetOwner.
    copy.SetOwner(target);
    return CPDFTyping::Guard([&] { return source.DuplicateTo(copy, target, sourceDoc, false, leftOut); });
}

// ---- accessors

CPDFRect* CPDFAnnotation::Get_Rect(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetObj(GetOwner(), "Rect", reference));
}

bool CPDFAnnotation::Set_Rect(std::unique_ptr<CPDFRect> rect, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Rect", std::move(rect), indirect, reference);
}

// The annotation's own entry wins, even if its text is empty. Otherwise the object returned
// belongs to an ancestor, and changing it affects all that inherit from there.
CPDFObject* CPDFAnnotation::Get_T() const
{
    if (CPDFObject* own = GetObj(GetOwner(), "T"))
        return own;
    return FindInherited("T");
}

// Stores the text in this annotation itself, where it hides an inherited one; the ancestor's entry
// is not changed.
bool CPDFAnnotation::Set_T(std::unique_ptr<CPDFObject> text)
{
    return SetObj(GetOwner(), "T", std::move(text));
}

// Null also when M is there but was not turned into a CPDFDate.
CPDFDate* CPDFAnnotation::Get_M(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "M", reference));
}

// Returned untyped and, unlike Get_T, without a look at the ancestors.
CPDFObject* CPDFAnnotation::Get_F(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "F", reference);
}

bool CPDFAnnotation::Set_F(std::unique_ptr<CPDFObject> flags, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "F", std::move(flags), indirect, reference);
}

CPDFBorderStyle* CPDFAnnotation::Get_BS(CPDFObjRef* reference) const
{
    return TypedCast<CPDFBorderStyle>(GetObj(GetOwner(), "BS", reference));
}

bool CPDFAnnotation::Set_BS(std::unique_ptr<CPDFBorderStyle> style, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "BS", std::move(style), indirect, reference);
}

// Null for an AP that is missing or not typed. RemoveAppearance reads the entry with GetObj
// instead, so it clears an untyped one too.
CPDFAppearDict* CPDFAnnotation::Get_AP(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAppearDict>(GetObj(GetOwner(), "AP", reference));
}

bool CPDFAnnotation::Set_AP(std::unique_ptr<CPDFAppearDict> appearance, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "AP", std::move(appearance), indirect, reference);
}

CPDFObject* CPDFAnnotation::Get_AS() const
{
    return GetObj(GetOwner(), "AS");
}

bool CPDFAnnotation::Set_AS(std::unique_ptr<CPDFObject> state)
{
    return SetObj(GetOwner(), "AS", std::move(state));
}

CPDFObject* CPDFAnnotation::Get_Contents(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Contents", reference);
}

CPDFObject* CPDFAnnotation::Get_RC(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "RC", reference);
}

// Null unless the object found is already a typed annotation; a popup still held as a plain
// dictionary is not converted here.
CPDFAnnotation* CPDFAnnotation::Get_Popup(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAnnotation>(GetObj(GetOwner(), "Popup", reference));
}

// Stores only the reference, so the popup has to be an object of its own in the document already.
bool CPDFAnnotation::Set_Popup(const CPDFObjRef& popup)
{
    return SetRef("Popup", popup);
}

bool CPDFAnnotation::Set_P(const CPDFObjRef& page)
{
    return SetRef("P", page);
}

CPDFDate* CPDFAnnotation::Get_CreationDate(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "CreationDate", reference));
}

// Typed only if CreateExData accepted the dictionary; otherwise this gives null although the entry
// may be present.
CPDFExData* CPDFAnnotation::Get_ExData(CPDFObjRef* reference) const
{
    return TypedCast<CPDFExData>(GetObj(GetOwner(), "ExData", reference));
}
