// The form and media actions: sound, movie, set-state, hide, NOP,
// submit-form, reset-form, import-data and rendition actions.
#include "CPDFAction.h"

#include <functional>
#include <vector>

#include "base/CodePage.h"
#include "content/GraphicsTyping.h"
#include "interactive/CPDFRendition.h"
#include "interactive/CPDFSound.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

// Appends the fully qualified name of field to list, in UTF-16; nothing when it has none.
bool PushFullName(CPDFArray& list, CPDFDoc* doc, const CPDFDict& field)
{
    std::vector<uint16_t> name = InteractiveTyping::FullFieldName(doc, field);
    if (name.empty())
        return true;
    auto text = std::make_unique<CPDFText>();
    text->SetUnicode(name.data(), static_cast<long>(name.size()));
    return list.PushObj(nullptr, std::move(text));
}

// The Fields list of a submit-form or reset-form action, for its copy: a field that the
// page copy in progress holds is named by its copy; any other field by its fully
// qualified name, which names no field of the target unless one of that name is there;
// a name stays. The list is never emptied, since an empty one means every field.
std::unique_ptr<CPDFArray> CopyFieldList(const CPDFArray& fields, CPDFDoc* source)
{
    auto copy = std::make_unique<CPDFArray>();
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    for (int i = 0; i < fields.GetCount(); ++i) {
        CPDFObjRef reference;
        CPDFObject* element = HostOf(source)->ResolveElement(fields, i, &reference);
        CPDFObjRef copyRef;
        bool stored = true;
        if (auto* name = ObjectCast<CPDFString>(element, kStringTypes))
            stored = copy->PushObj(nullptr, CPDFString::CreateFromString(*name));
        else if (pageMap && pageMap->Find(reference, &copyRef))
            stored = copy->PushRef(copyRef);
        else if (auto* field = ObjectCast<CPDFDict>(element, CPDFObject::kDictionary))
            stored = PushFullName(*copy, source, *field);
        if (!stored)
            return nullptr;
    }
    return copy;
}

// Whether the copy of the page holds a widget of the field of the fully qualified name.
bool IsCopiedField(const CPDFPageRefMap& pageMap, const std::vector<uint16_t>& name)
{
    return pageMap.HasFieldName(UnicodeToUTF8(name.data(), name.size()));
}

// Copies the action being copied without the entries excluded: the action class's copy
// for a typed action, a plain dictionary's for one left as read.
using CopyWithout = std::function<std::unique_ptr<CPDFObject>(std::initializer_list<const char*> excluded)>;

std::unique_ptr<CPDFObject> MovieForPage(const CPDFDict& action, CPDFDoc* source, const CPDFPageRefMap& pageMap,
                                         bool (*namesCopiedMovie)(const CPDFPageRefMap&, const CPDFString&),
                                         const CopyWithout& copyWithout)
{
    std::unique_ptr<CPDFObject> copy = copyWithout({"Annot"});
    auto* dict = ObjectCast<CPDFDict>(copy.get(), CPDFObject::kDictionary);
    if (!dict)
        return copy;
    CPDFAtom* annot = action.GetAtom("Annot");
    CPDFObjRef annotCopy;
    if (annot && annot->IsRef() && pageMap.Find(*static_cast<CPDFObjRef*>(annot), &annotCopy)) {
        CPDFCopyScope::NotePageCopyNamed();
        return dict->SetRef("Annot", annotCopy) ? std::move(copy) : nullptr;
    }
    auto* title = ObjectCast<CPDFString>(action.GetObj(source, "T"), kStringTypes);
    if (!title || !namesCopiedMovie(pageMap, *title))
        return std::make_unique<CPDFNull>();
    return copy;
}

// An action that plays an annotation the copy does not hold (one of another page) is left
// out: the annotation is not copied onto no page.
std::unique_ptr<CPDFObject> RenditionForPage(const CPDFDict& action, CPDFDoc* source, const CPDFPageRefMap& pageMap,
                                             const CopyWithout& copyWithout)
{
    CPDFObjRef reference;
    if (action.GetObj(source, "AN", &reference) && !pageMap.Has(reference))
        return std::make_unique<CPDFNull>();
    return copyWithout({});
}

} // namespace

template <class Self>
std::unique_ptr<CPDFObject> CPDFAction::CopyWithFieldList(const Self& self, CPDFDoc* target, CPDFDoc* source)
{
    std::unique_ptr<CPDFObject> copy = CopyAction(self, target, source, {"Fields"});
    auto* fields = ObjectCast<CPDFArray>(self.GetObj(source, "Fields"), kArray);
    if (!copy || !fields)
        return copy;
    std::unique_ptr<CPDFArray> list = CopyFieldList(*fields, source);
    if (!list || !static_cast<CPDFDict&>(*copy).SetObj(target, "Fields", std::move(list)))
        return nullptr;
    // The list names the fields of this page's copy: the page copy keeps this action to itself
    // and names each field by the copy that holds its name once the page's fields are placed.
    if (HostOf(source)->GetPageRefMap())
        CPDFCopyScope::NotePageCopyNamed();
    return copy;
}

// ---- Sound

CPDFSoundAct::CPDFSoundAct() : CPDFAction(kKind, "Sound") {}
CPDFSoundAct::~CPDFSoundAct() = default;

bool CPDFSoundAct::IsSoundAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Sound") && graphicstyping::Has(dict, doc, "Sound", kStream);
}

bool CPDFSoundAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Sound", kStream,
                            CPDFTyping::Loaded<CPDFSound, CPDFStream>(CPDFSound::IsSound), true);
    });
}

std::unique_ptr<CPDFObject> CPDFSoundAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFSoundAct, CPDFSound, Sound)

// ---- Movie

CPDFMovieAct::CPDFMovieAct() : CPDFAction(kKind, "Movie") {}
CPDFMovieAct::~CPDFMovieAct() = default;

bool CPDFMovieAct::IsMovieAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Movie");
}

bool CPDFMovieAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "T", kString, CPDFTyping::TextFromString);
    });
}

// The copy names its movie annotation by reference or by title. Inside a page copy the
// reference names the copy of the annotation on the same page, and an action that names
// none of the annotations the copy of its page holds is left out.
std::unique_ptr<CPDFObject> CPDFMovieAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    if (!pageMap)
        return CopyAction(*this, target, source);
    return MovieForPage(*this, source, *pageMap, NamesCopiedMovie,
                        [&](std::initializer_list<const char*> excluded) {
                            return CopyAction(*this, target, source, excluded);
                        });
}

std::unique_ptr<CPDFObject> CPDFMovieAct::CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                      const CPDFPageRefMap& pageMap)
{
    return MovieForPage(action, source, pageMap, NamesCopiedMovie,
                        [&](std::initializer_list<const char*> excluded) {
                            return CopyUntyped(action, target, source, excluded);
                        });
}

// Whether title is the title of a movie annotation of the page being copied, which the
// copy holds with the same title.
bool CPDFMovieAct::NamesCopiedMovie(const CPDFPageRefMap& pageMap, const CPDFString& title)
{
    return pageMap.movieTitles.count(title.ToString()) != 0;
}

VESK_DEFINE_KEY_ACCESSORS(CPDFMovieAct, CPDFObject, T)

// ---- SetState, Hide, NOP

CPDFSetStateAct::CPDFSetStateAct() : CPDFAction(kKind, "SetState") {}
CPDFSetStateAct::~CPDFSetStateAct() = default;

bool CPDFSetStateAct::IsSetStateAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "SetState") && graphicstyping::Has(dict, doc, "T", kStringTypes);
}

std::unique_ptr<CPDFObject> CPDFSetStateAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

CPDFHideAct::CPDFHideAct() : CPDFAction(kKind, "Hide") {}
CPDFHideAct::~CPDFHideAct() = default;

bool CPDFHideAct::IsHideAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Hide") && graphicstyping::Has(dict, doc, "T", kStringTypes);
}

// Inside a page copy the field T names is named by its copy once the page's fields are
// placed: the copy belongs to this page alone. A name of no field the copy holds a widget
// of (one of another page) hides nothing there: the action is left out.
std::unique_ptr<CPDFObject> CPDFHideAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    auto* name = pageMap ? ObjectCast<CPDFString>(GetObj(source, "T"), kStringTypes) : nullptr;
    if (name) {
        const TempString& bytes = *name;
        if (!IsCopiedField(*pageMap, TextStringUnicode(bytes.GetText(), bytes.GetLength())))
            return std::make_unique<CPDFNull>();
    }
    std::unique_ptr<CPDFObject> copy = CopyAction(*this, target, source);
    if (pageMap && copy)
        CPDFCopyScope::NotePageCopyNamed();
    return copy;
}

// The copy hides only what the copy of the page holds: an annotation of the page by its
// copy, a field by its name (which the page copy turns into its copy once the page's
// fields are placed). An annotation or field of another page, by reference or by name,
// is left out, not copied onto no page; an action left with nothing to hide is left out too.
std::unique_ptr<CPDFObject> CPDFHideAct::CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                     const CPDFPageRefMap& pageMap)
{
    std::unique_ptr<CPDFObject> copy = CopyUntyped(action, target, source, {"T"});
    auto* dict = ObjectCast<CPDFDict>(copy.get(), kDictionary);
    if (!dict)
        return copy;
    CPDFObjRef reference;
    CPDFObject* hidden = action.GetObj(source, "T", &reference);
    auto* array = ObjectCast<CPDFArray>(hidden, kArray);
    auto list = std::make_unique<CPDFArray>();
    for (int i = 0; i < (array ? array->GetCount() : 1); ++i) {
        if (array)
            hidden = HostOf(source)->ResolveElement(*array, i, &reference);
        if (!PushHidden(*list, source, pageMap, hidden, reference))
            return nullptr;
    }
    if (list->GetCount() == 0)
        return std::make_unique<CPDFNull>();
    CPDFCopyScope::NotePageCopyNamed();
    bool stored = array ? dict->SetObj(target, "T", std::move(list)) : dict->SetAtom(CPDFName("T"), list->TakeAtom(0));
    return stored ? std::move(copy) : nullptr;
}

bool CPDFHideAct::PushHidden(CPDFArray& list, CPDFDoc* source, const CPDFPageRefMap& pageMap, CPDFObject* hidden,
                             const CPDFObjRef& reference)
{
    CPDFObjRef copyRef;
    if (pageMap.Find(reference, &copyRef))
        return list.PushRef(copyRef);
    // A field the copy holds no widget of (one of another page) is left out, named by its
    // name or by reference, as is an annotation the copy does not hold.
    if (auto* name = ObjectCast<CPDFString>(hidden, kStringTypes)) {
        const TempString& bytes = *name;
        std::vector<uint16_t> units = TextStringUnicode(bytes.GetText(), bytes.GetLength());
        if (!IsCopiedField(pageMap, units))
            return true;
        return list.PushObj(nullptr, CPDFString::CreateFromString(*name));
    }
    auto* node = ObjectCast<CPDFDict>(hidden, kDictionary);
    if (!node || node->HasKey("Subtype") || node->HasKey("Rect"))
        return true;
    if (!IsCopiedField(pageMap, InteractiveTyping::FullFieldName(source, *node)))
        return true;
    return PushFullName(list, source, *node);
}

CPDFNOPAct::CPDFNOPAct() : CPDFAction(kKind, "NOP") {}
CPDFNOPAct::~CPDFNOPAct() = default;

bool CPDFNOPAct::IsNOPAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "NOP");
}

std::unique_ptr<CPDFObject> CPDFNOPAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

// ---- SubmitForm, ResetForm, ImportData

CPDFSubmitFormAct::CPDFSubmitFormAct() : CPDFAction(kKind, "SubmitForm") {}
CPDFSubmitFormAct::~CPDFSubmitFormAct() = default;

bool CPDFSubmitFormAct::IsSubmitFormAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "SubmitForm") && graphicstyping::Has(dict, doc, "F", kStringTypes | kDictionary);
}

bool CPDFSubmitFormAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        TypeFileSpec(doc, true);
        TypeInteger(doc, "Flags");
    });
}

std::unique_ptr<CPDFObject> CPDFSubmitFormAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyWithFieldList(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFSubmitFormAct, CPDFObject, F)
VESK_DEFINE_KEY_ACCESSORS(CPDFSubmitFormAct, CPDFObject, Flags)

CPDFResetFormAct::CPDFResetFormAct() : CPDFAction(kKind, "ResetForm") {}
CPDFResetFormAct::~CPDFResetFormAct() = default;

bool CPDFResetFormAct::IsResetFormAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "ResetForm");
}

bool CPDFResetFormAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] { TypeInteger(doc, "Flags"); });
}

std::unique_ptr<CPDFObject> CPDFResetFormAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyWithFieldList(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFResetFormAct, CPDFObject, Flags)

CPDFImportDataAct::CPDFImportDataAct() : CPDFAction(kKind, "ImportData") {}
CPDFImportDataAct::~CPDFImportDataAct() = default;

bool CPDFImportDataAct::IsImportDataAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "ImportData") && graphicstyping::Has(dict, doc, "F", kStringTypes | kDictionary);
}

bool CPDFImportDataAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] { TypeFileSpec(doc, true); });
}

std::unique_ptr<CPDFObject> CPDFImportDataAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFImportDataAct, CPDFObject, F)

// ---- Rendition

CPDFRenditionAct::CPDFRenditionAct() : CPDFAction(kKind, "Rendition") {}
CPDFRenditionAct::~CPDFRenditionAct() = default;

bool CPDFRenditionAct::IsRenditionAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Rendition");
}

bool CPDFRenditionAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "R", kDictionary, CPDFRendition::FromParsed);
        TypeInteger(doc, "OP");
    });
}

std::unique_ptr<CPDFObject> CPDFRenditionAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    if (!pageMap)
        return CopyAction(*this, target, source);
    return RenditionForPage(*this, source, *pageMap, [&](std::initializer_list<const char*> excluded) {
        return CopyAction(*this, target, source, excluded);
    });
}

std::unique_ptr<CPDFObject> CPDFRenditionAct::CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                          const CPDFPageRefMap& pageMap)
{
    return RenditionForPage(action, source, pageMap, [&](std::initializer_list<const char*> excluded) {
        return CopyUntyped(action, target, source, excluded);
    });
}

VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFRendition, R)
VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFObject, OP)
