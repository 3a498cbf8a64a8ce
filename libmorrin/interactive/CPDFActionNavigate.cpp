// The navigation and script actions: go-to, remote go-to, launch, thread,
// URI, named and JavaScript actions.
#include "CPDFAction.h"

#include <string>

#include "content/GraphicsTyping.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDestination.h"
#include "document/CPDFPlainDicts.h"
#include "file/CPDFFileHost.h"
#include "file/CPDFFileStruct.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

// A numeric PDF value may be held as any of these three object types, so the tests below pass the
// whole mask to IsA or Has rather than one type.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

// Null when there is no document, no trailer, or when the trailer's Root is not typed as a
// catalog. ExplicitDest then resolves no names.
CPDFCatalog* CatalogOf(CPDFDoc* doc)
{
    CPDFTrailer* trailer = doc ? FileHostOf(doc)->GetTrailer() : nullptr;
    return trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
}

} // namespace

// ---- GoTo

CPDFGoToAct::CPDFGoToAct() : CPDFAction(kKind, "GoTo") {}
CPDFGoToAct::~CPDFGoToAct() = default;

// Accepts a GoTo only when D is an array. One whose D is a name or a string fails here and is
// handled as a plain dictionary by CopyNamedForPage.
bool CPDFGoToAct::IsGoToAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "GoTo") && graphicstyping::Has(dict, doc, "D", kArray);
}

bool CPDFGoToAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        // The trailing true goes with a key the recogniser demands; CPDFLaunchAct and
        // CPDFThreadAct, which do not demand F, pass false to TypeFileSpec.
        CPDFTyping::TypeKey(*this, doc, "D", kArray,
                            CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination), true);
    });
}

// Inside a page copy, an action to a page the copy does not hold goes nowhere and is left out.
std::unique_ptr<CPDFObject> CPDFGoToAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // The map is there only while a page is being copied. Without it, or without a source
    // document, the action is copied whatever page it leads to.
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    if (pageMap) {
        FoundObject<CPDFArray> dest = ExplicitDest(source, GetObj(source, "D"));
        // A null object tells the caller to leave the action out, while a nullptr result means
        // that the copy failed. The two must not be swapped. A missing D also ends here, since
        // ExplicitDest then finds nothing.
        if (!dest || !CopiedPageOf(*dest, *pageMap).IsValid())
            return std::make_unique<CPDFNull>();
    }
    return CopyAction(*this, target, source);
}

// The output defines none of the template's names: a go-to action by name becomes one to
// the destination the name stands for in the template. One whose name the template does
// not define, or whose destination is a page the copy does not hold, goes nowhere and is
// left out.
std::unique_ptr<CPDFObject> CPDFGoToAct::CopyNamedForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                          const CPDFPageRefMap& pageMap)
{
    CPDFObject* dest = action.GetObj(source, "D");
    // With no D there is no destination to resolve, so the dictionary is copied as it stands.
    if (!dest)
        return CopyUntyped(action, target, source, {});
    FoundObject<CPDFArray> named = ExplicitDest(source, dest);
    if (!named)
        return std::make_unique<CPDFNull>();
    // The destination comes first, so that an action to a page outside the copy is dropped before
    // anything else of it is copied.
    std::unique_ptr<CPDFObject> destCopy = DestForPage(*named, target, source, pageMap);
    if (destCopy && destCopy->IsA(kNull))
        return destCopy;
    // D is excluded because it still holds the name; the explicit array takes its place in the
    // next step.
    std::unique_ptr<CPDFObject> copy = CopyUntyped(action, target, source, {"D"});
    if (!copy || !destCopy || !static_cast<CPDFDict&>(*copy).SetObj(target, "D", std::move(destCopy)))
        return nullptr;
    return copy;
}

// Has three results: a null object when the page has no copy, nullptr when copying fails,
// otherwise the new array. If the map takes page 5 to object 12, a source array of 5 0 R and /Fit
// becomes 12 0 R and /Fit.
std::unique_ptr<CPDFObject> CPDFGoToAct::DestForPage(CPDFArray& dest, CPDFDoc* target, CPDFDoc* source,
                                                    const CPDFPageRefMap& pageMap)
{
    // The page's copy stands at 0 first: it keeps the page out of the copy of the other elements.
    CPDFObjRef pageCopy = CopiedPageOf(dest, pageMap);
    if (!pageCopy.IsValid())
        return std::make_unique<CPDFNull>();
    auto copy = std::make_unique<CPDFArray>();
    if (!copy->PushRef(pageCopy) || !dest.DuplicateTo(*copy, target, source, false))
        return nullptr;
    // Noted only once the array is complete. The result now refers to one particular page copy,
    // just as a script handled by ScriptForPage does, which makes the same call.
    CPDFCopyScope::NotePageCopyNamed();
    return copy;
}

// Gives an invalid reference both when element 0 is no reference, such as a page number, and when
// the map does not hold the page. Callers need only test IsValid.
CPDFObjRef CPDFGoToAct::CopiedPageOf(const CPDFArray& dest, const CPDFPageRefMap& pageMap)
{
    // Asked as it stands: the array keeps the page's reference packed.
    CPDFObjRef first;
    CPDFObjRef pageCopy;
    if (!dest.GetRef(0, &first) || !pageMap.Find(first, &pageCopy))
        return CPDFObjRef();
    return pageCopy;
}

// An array is returned directly; any other value is looked up in the catalog as a name. A null
// value or a missing catalog gives an empty result, so callers can pass GetObj's result unchecked.
FoundObject<CPDFArray> CPDFGoToAct::ExplicitDest(CPDFDoc* doc, CPDFObject* value)
{
    if (auto* array = ObjectCast<CPDFArray>(value, kArray))
        return FoundObject<CPDFArray>(array);
    CPDFCatalog* catalog = CatalogOf(doc);
    return value && catalog ? catalog->FindNamedDest(*value) : FoundObject<CPDFArray>();
}

VESK_DEFINE_KEY_ACCESSORS(CPDFGoToAct, CPDFObject, D)

// ---- GoToR

CPDFGoToRAct::CPDFGoToRAct() : CPDFAction(kKind, "GoToR") {}
CPDFGoToRAct::~CPDFGoToRAct() = default;

// Needs both the destination array and the file, given as a string or a dictionary. An action
// lacking either is not typed by this class.
bool CPDFGoToRAct::IsGoToRAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "GoToR") && graphicstyping::Has(dict, doc, "D", kArray) &&
           graphicstyping::Has(dict, doc, "F", kStringTypes | kDictionary);
}

bool CPDFGoToRAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "D", kArray,
                            CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination), true);
        TypeFileSpec(doc, true);
    });
}

// The page map is not consulted, unlike in CPDFGoToAct: the destination lies in another file,
// whose pages the map does not list.
std::unique_ptr<CPDFObject> CPDFGoToRAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFGoToRAct, CPDFDestination, D)
VESK_DEFINE_KEY_ACCESSORS(CPDFGoToRAct, CPDFObject, F)

// ---- Launch

CPDFLaunchAct::CPDFLaunchAct() : CPDFAction(kKind, "Launch") {}
CPDFLaunchAct::~CPDFLaunchAct() = default;

// The action type alone is enough here, so F and Win may both be missing from a loaded action.
bool CPDFLaunchAct::IsLaunchAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Launch");
}

bool CPDFLaunchAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] {
        TypeFileSpec(doc, false);
        CPDFTyping::TypeKey(*this, doc, "Win", kDictionary, CPDFTyping::Loaded<CPDFWinLaunch>());
    });
}

std::unique_ptr<CPDFObject> CPDFLaunchAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFLaunchAct, CPDFObject, F)
VESK_DEFINE_KEY_ACCESSORS(CPDFLaunchAct, CPDFWinLaunch, Win)

// ---- Thread

CPDFThreadAct::CPDFThreadAct() : CPDFAction(kKind, "Thread") {}
CPDFThreadAct::~CPDFThreadAct() = default;

// Wider than what Duplicate will copy: a D that is a dictionary is recognised and loaded, but is
// refused there.
bool CPDFThreadAct::IsThreadAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Thread") && graphicstyping::Has(dict, doc, "D", kNumberTypes | kStringTypes | kDictionary);
}

bool CPDFThreadAct::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [&] { TypeFileSpec(doc, false); });
}

// Threads are not copied: only a thread of another file (F), named by its index or
// title, can still be shown; an action on a thread of this file is left out.
std::unique_ptr<CPDFObject> CPDFThreadAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    CPDFObject* thread = GetObj(source, "D");
    // With F present, a D of 2 is copied, while a D that is a dictionary gives the null object, as
    // does a missing F.
    if (!GetObj(source, "F") || !thread || !thread->IsA(kNumberTypes | kStringTypes))
        return std::make_unique<CPDFNull>();
    CPDFObject* bead = GetObj(source, "B");
    // Only a bead given by number still means something without the thread objects. Any other bead
    // is dropped, and the rest of the action is kept.
    if (bead && !bead->IsA(kNumberTypes))
        return CopyAction(*this, target, source, {"B"});
    return CopyAction(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFThreadAct, CPDFObject, F)

// ---- URI

CPDFURIAct::CPDFURIAct() : CPDFAction(kKind, "URI") {}
CPDFURIAct::~CPDFURIAct() = default;

bool CPDFURIAct::IsURIAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "URI") && graphicstyping::Has(dict, doc, "URI", kStringTypes);
}

std::unique_ptr<CPDFObject> CPDFURIAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

// ---- Named

CPDFNamedAct::CPDFNamedAct() : CPDFAction(kKind, "Named") {}
CPDFNamedAct::~CPDFNamedAct() = default;

bool CPDFNamedAct::IsNamedAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "Named") && graphicstyping::Has(dict, doc, "N", kName);
}

std::unique_ptr<CPDFObject> CPDFNamedAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CopyAction(*this, target, source);
}

// ---- JavaScript

CPDFJavaScriptAct::CPDFJavaScriptAct() : CPDFAction(kKind, "JavaScript") {}
CPDFJavaScriptAct::~CPDFJavaScriptAct() = default;

// The string and stream types accepted here are the ones ScriptOf can read.
bool CPDFJavaScriptAct::IsJavaScriptAct(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsActionOf(doc, dict, "JavaScript") && graphicstyping::Has(dict, doc, "JS", kStringTypes | kStream);
}

std::unique_ptr<CPDFObject> CPDFJavaScriptAct::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    if (!pageMap)
        return CopyAction(*this, target, source);
    // ScriptForPage decides what is left out: nothing when the script names no field of the page,
    // JS when it puts in a script copy of its own. This callback keeps the copy typed, where
    // CopyForPage supplies an untyped one.
    return ScriptForPage(*this, target, source, *pageMap, [&](std::initializer_list<const char*> excluded) {
        return CopyAction(*this, target, source, excluded);
    });
}

VESK_DEFINE_KEY_ACCESSORS(CPDFJavaScriptAct, CPDFObject, JS)
