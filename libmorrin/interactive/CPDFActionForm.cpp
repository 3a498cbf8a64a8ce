// The form and media actions: sound, movie, set-state, hide, NOP,
// submit-form, reset-form, import-data and rendition actions.
#include "CPDFAction.h"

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
        auto mapped = pageMap && reference.IsValid() ? pageMap->find(reference) : CPDFPageRefMap::const_iterator();
        bool stored = true;
        if (auto* name = ObjectCast<CPDFString>(element, kStringTypes))
            stored = copy->PushObj(nullptr, CPDFString::CreateFromString(*name));
        else if (pageMap && mapped != pageMap->end())
            stored = copy->PushRef(mapped->second);
        else if (auto* field = ObjectCast<CPDFDict>(element, CPDFObject::kDictionary))
            stored = PushFullName(*copy, source, *field);
        if (!stored)
            return nullptr;
    }
    return copy;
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
    std::unique_ptr<CPDFObject> copy = CopyAction(*this, target, source, {"Annot"});
    auto* dict = ObjectCast<CPDFDict>(copy.get(), kDictionary);
    if (!dict)
        return copy;
    CPDFAtom* annot = GetAtom("Annot");
    auto mapped = annot && annot->IsRef() ? pageMap->find(*static_cast<CPDFObjRef*>(annot)) : pageMap->end();
    if (mapped != pageMap->end()) {
        CPDFCopyScope::NotePageCopyNamed();
        return dict->SetRef("Annot", mapped->second) ? std::move(copy) : nullptr;
    }
    auto* title = ObjectCast<CPDFString>(GetObj(source, "T"), kStringTypes);
    if (!title || !NamesCopiedMovie(source, *pageMap, *title))
        return std::make_unique<CPDFNull>();
    return copy;
}

// Whether title is the title of a movie annotation of the page being copied, which the
// copy holds with the same title.
bool CPDFMovieAct::NamesCopiedMovie(CPDFDoc* source, const CPDFPageRefMap& pageMap, const CPDFString& title)
{
    for (const auto& mapped : pageMap) {
        auto* annot = ObjectCast<CPDFDict>(HostOf(source)->GetObj(mapped.first), kDictionary);
        auto* subtype = annot ? ObjectCast<CPDFName>(annot->GetObj(source, "Subtype"), kName) : nullptr;
        auto* annotTitle = subtype && subtype->Is("Movie")
                               ? ObjectCast<CPDFString>(annot->GetObj(source, "T"), kStringTypes)
                               : nullptr;
        if (annotTitle && annotTitle->ToString() == title.ToString())
            return true;
    }
    return false;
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

std::unique_ptr<CPDFObject> CPDFHideAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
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
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFRendition, R)
VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFObject, OP)
