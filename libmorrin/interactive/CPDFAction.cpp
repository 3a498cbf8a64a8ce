// Actions: the factory with its kind table, the base loader that types the
// Next chain, and the steps the action classes share.
#include "CPDFAction.h"

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "base/ScopedValue.h"
#include "document/CPDFFileSpec.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

namespace {

// The classes in the order the factory tries them.
struct KindRow
{
    uint32_t kind;
    bool (*accepts)(CPDFDoc*, const CPDFDict&);
    std::unique_ptr<CPDFAction> (*load)(CPDFDoc*, CPDFDict&);
};

template <class Action>
std::unique_ptr<CPDFAction> LoadAs(CPDFDoc* doc, CPDFDict& parsed)
{
    auto action = std::make_unique<Action>();
    if (!action->Load(doc, parsed))
        return nullptr;
    return action;
}

template <class Action>
constexpr KindRow Row(bool (*accepts)(CPDFDoc*, const CPDFDict&))
{
    return {Action::kKind, accepts, LoadAs<Action>};
}

const KindRow kKinds[] = {
    Row<CPDFGoToAct>(CPDFGoToAct::IsGoToAct),
    Row<CPDFGoToRAct>(CPDFGoToRAct::IsGoToRAct),
    Row<CPDFLaunchAct>(CPDFLaunchAct::IsLaunchAct),
    Row<CPDFThreadAct>(CPDFThreadAct::IsThreadAct),
    Row<CPDFURIAct>(CPDFURIAct::IsURIAct),
    Row<CPDFSoundAct>(CPDFSoundAct::IsSoundAct),
    Row<CPDFMovieAct>(CPDFMovieAct::IsMovieAct),
    Row<CPDFSetStateAct>(CPDFSetStateAct::IsSetStateAct),
    Row<CPDFHideAct>(CPDFHideAct::IsHideAct),
    Row<CPDFNamedAct>(CPDFNamedAct::IsNamedAct),
    Row<CPDFNOPAct>(CPDFNOPAct::IsNOPAct),
    Row<CPDFSubmitFormAct>(CPDFSubmitFormAct::IsSubmitFormAct),
    Row<CPDFResetFormAct>(CPDFResetFormAct::IsResetFormAct),
    Row<CPDFImportDataAct>(CPDFImportDataAct::IsImportDataAct),
    Row<CPDFJavaScriptAct>(CPDFJavaScriptAct::IsJavaScriptAct),
    Row<CPDFRenditionAct>(CPDFRenditionAct::IsRenditionAct),
};

// Actions being typed inside one another on this thread through entries other
// than Next (a hide action's annotations and their actions): bounded by this.
thread_local int actionDepth = 0;

// Set while the walk of a Next chain types one action of the chain: that
// action's load leaves its own Next to the walk, so that a chain of any length
// is typed one action deep.
thread_local bool nextLeftToWalk = false;

// The make step of the actions under a Next that the chain's walk types.
std::unique_ptr<CPDFObject> ChainLinkFromParsed(CPDFDoc* doc, CPDFObject& parsed)
{
    ScopedValue<bool> leftToWalk(nextLeftToWalk, true);
    return CPDFAction::FromParsed(doc, parsed);
}

} // namespace

CPDFAction::CPDFAction(uint32_t kind, const char* sName) : CPDFDocStruct(kStructId), kind_(kind), sName_(sName) {}

CPDFAction::~CPDFAction() = default;

std::unique_ptr<CPDFAction> CPDFAction::CreateAction(CPDFDoc* doc, CPDFDict& parsed, uint32_t mask)
{
    CPDFTyping::Depth depth(actionDepth, Limits::kActionNesting);
    if (depth.Over())
        return nullptr;
    for (const KindRow& row : kKinds) {
        if ((mask & row.kind) && row.accepts(doc, parsed))
            return row.load(doc, parsed);
    }
    return nullptr;
}

std::unique_ptr<CPDFObject> CPDFAction::FromParsed(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* dict = ObjectCast<CPDFDict>(&parsed, kDictionary);
    return dict ? CreateAction(doc, *dict) : nullptr;
}

bool CPDFAction::IsAction(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("Action");
}

bool CPDFAction::CopyUntypedForPage(const CPDFDict& dict, CPDFDoc* target, CPDFDoc* source,
                                    std::unique_ptr<CPDFObject>& copy)
{
    const CPDFPageRefMap* pageMap = source ? HostOf(source)->GetPageRefMap() : nullptr;
    auto* kind = ObjectCast<CPDFName>(dict.GetObj(source, "S"), kName);
    const bool ownCopy = kind && (kind->Is("GoTo") || kind->Is("Hide") || kind->Is("Movie") ||
                                  kind->Is("Rendition") || kind->Is("JavaScript"));
    // Any other action is copied as a dictionary, but for the actions its Next leaves out.
    if (!pageMap || !kind || (!ownCopy && !dict.HasKey("Next")))
        return false;
    if (!IsAction(source, dict))
        return false;
    if (kind->Is("GoTo"))
        copy = CPDFGoToAct::CopyNamedForPage(dict, target, source, *pageMap);
    else if (kind->Is("Hide"))
        copy = CPDFHideAct::CopyForPage(dict, target, source, *pageMap);
    else if (kind->Is("Movie"))
        copy = CPDFMovieAct::CopyForPage(dict, target, source, *pageMap);
    else if (kind->Is("Rendition"))
        copy = CPDFRenditionAct::CopyForPage(dict, target, source, *pageMap);
    else if (kind->Is("JavaScript"))
        copy = CPDFJavaScriptAct::CopyForPage(dict, target, source, *pageMap);
    else
        copy = CopyUntyped(dict, target, source, {});
    return true;
}

std::unique_ptr<CPDFObject> CPDFAction::CopyUntyped(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                    std::initializer_list<const char*> excluded)
{
    if (!CopyChainAhead(action, target, source))
        return nullptr;
    auto copy = std::make_unique<CPDFDict>();
    for (const char* key : excluded) {
        if (action.HasKey(key) && !copy->SetObj(target, key, std::make_unique<CPDFNull>()))
            return nullptr;
    }
    if (!action.DuplicateTo(*copy, target, source, false))
        return nullptr;
    for (const char* key : excluded)
        copy->TakeAtom(key);
    DropNullNext(*copy, target);
    return copy;
}

bool CPDFAction::IsActionOf(CPDFDoc* doc, const CPDFDict& dict, const char* sName)
{
    if (!IsAction(doc, dict))
        return false;
    auto* s = ObjectCast<CPDFName>(dict.GetObj(doc, "S"), kName);
    return s && s->Is(sName);
}

bool CPDFAction::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAction(*this, doc, parsed, [] {});
}

// The action whose load is not itself a step of a chain's walk types the whole
// chain under its Next, walked without recursion inside its own load, so that a
// failure anywhere in the chain gives every action back as read.
void CPDFAction::TypeNext(CPDFDoc* doc)
{
    if (nextLeftToWalk) {
        nextLeftToWalk = false;
        return;
    }
    BoundedWalk<CPDFAction*> walk(ChainWalkBounds());
    NameChainWalk(walk);
    walk.Preorder(this, [&](CPDFAction* action, int, BoundedWalk<CPDFAction*>::Children& next) {
        action->TypeNextActions(doc);
        action->AddNextActions(next);
        return true;
    });
}

// A loop of Next references ends at an action typed already: it is no longer
// as read, so a link back to it stays a link.
void CPDFAction::TypeNextActions(CPDFDoc* doc)
{
    if (ObjectCast<CPDFArray>(GetObj(doc, "Next"), kArray))
        CPDFTyping::TypeElements(*this, doc, "Next", kDictionary, ChainLinkFromParsed);
    else
        CPDFTyping::TypeKey(*this, doc, "Next", kDictionary, ChainLinkFromParsed);
}

void CPDFAction::AddNextActions(BoundedWalk<CPDFAction*>::Children& next) const
{
    CPDFDoc* doc = GetOwner();
    CPDFObject* value = GetObj(doc, "Next");
    auto* array = ObjectCast<CPDFArray>(value, kArray);
    if (!array) {
        if (auto* action = TypedCast<CPDFAction>(value))
            next.Add(action);
        return;
    }
    for (int index = 0; index < array->GetCount(); ++index) {
        if (auto* action = TypedCast<CPDFAction>(array->GetObj(doc, index)))
            next.Add(action);
    }
}

void CPDFAction::TypeFileSpec(CPDFDoc* doc, bool required)
{
    CPDFTyping::TypeKey(*this, doc, "F", kDictionary, CPDFFileSpec::TypeFileSpec, required);
}

void CPDFAction::TypeInteger(CPDFDoc* doc, const char* key)
{
    CPDFTyping::TypeKey(*this, doc, key, kNumber, CPDFTyping::IntFromNumber);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFAction, CPDFObject, Next)

void CPDFAction::DropNullNext(CPDFDict& copy, CPDFDoc* target)
{
    CPDFObject* value = copy.GetObj(target, "Next");
    if (value && value->IsA(kNull)) {
        copy.TakeAtom("Next");
        return;
    }
    auto* next = ObjectCast<CPDFArray>(value, kArray);
    if (!next)
        return;
    for (int i = next->GetCount() - 1; i >= 0; --i) {
        CPDFAtom* element = next->GetAtom(i);
        if (element && element->IsObject() && static_cast<CPDFObject*>(element)->IsA(kNull))
            next->TakeAtom(i);
    }
    // Only the entry goes: the array may be an object the copy made for the page (the
    // page's own Annots, which a broken Next names), still being filled.
    if (next->GetCount() == 0)
        copy.TakeAtom("Next");
}

bool CPDFAction::Set_Type()
{
    return SetObj(GetOwner(), "Type", CPDFName::CreateFromText("Action"));
}

bool CPDFAction::Set_S(const CPDFName& name)
{
    return SetObj(GetOwner(), "S", std::make_unique<CPDFName>(name));
}
