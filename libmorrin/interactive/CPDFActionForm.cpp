// The form and media actions: sound, movie, set-state, hide, NOP,
// submit-form, reset-form, import-data and rendition actions.
#include "CPDFAction.h"

#include "content/GraphicsTyping.h"
#include "interactive/CPDFRendition.h"
#include "interactive/CPDFSound.h"
#include "interactive/InteractiveTyping.h"

namespace {

constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

} // namespace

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
    return CPDFTyping::Duplicate(*this, target, source);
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

std::unique_ptr<CPDFObject> CPDFMovieAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::DuplicateWithout(*this, target, source, {"Annot"});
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
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFHideAct::CPDFHideAct() : CPDFAction(kKind, "Hide") {}
CPDFHideAct::~CPDFHideAct() = default;

bool CPDFHideAct::IsHideAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Hide") && graphicstyping::Has(dict, doc, "T", kStringTypes);
}

std::unique_ptr<CPDFObject> CPDFHideAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFNOPAct::CPDFNOPAct() : CPDFAction(kKind, "NOP") {}
CPDFNOPAct::~CPDFNOPAct() = default;

bool CPDFNOPAct::IsNOPAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "NOP");
}

std::unique_ptr<CPDFObject> CPDFNOPAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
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
    return CPDFTyping::DuplicateWithout(*this, target, source, {"Fields"});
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
    return CPDFTyping::DuplicateWithout(*this, target, source, {"Fields"});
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
    return CPDFTyping::Duplicate(*this, target, source);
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
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFRendition, R)
VESK_DEFINE_KEY_ACCESSORS(CPDFRenditionAct, CPDFObject, OP)
