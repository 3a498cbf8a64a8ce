// The copy of the Next chains of actions: what a chain reaches is copied last first, so
// that no copy nests inside another however long the chain, and an action the copy
// leaves out gives its place to the actions that ran after it; and the walk of every
// action a page runs.
#include "CPDFAction.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/BoundedWalk.h"
#include "base/CodePage.h"
#include "base/Limits.h"
#include "base/ScopedValue.h"
#include "interactive/CPDFField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"

namespace {

// An action of a chain as the source holds it: its value and, for an indirect one, its
// reference. Links are the same by their reference; a direct action has none and is the
// same by its address, which names one object for as long as the walk that met it runs:
// every walk of chains holds its document (TableHold), so nothing it met is freed or
// replaced by another at the same address meanwhile.
struct ChainLink
{
    CPDFObject* value;
    CPDFObjRef reference;

    bool operator==(const ChainLink& other) const
    {
        return reference.IsValid() || other.reference.IsValid() ? reference == other.reference : value == other.value;
    }
};

struct ChainLinkHash
{
    size_t operator()(const ChainLink& link) const
    {
        if (!link.reference.IsValid())
            return std::hash<const CPDFObject*>()(link.value);
        return std::hash<int64_t>()((static_cast<int64_t>(link.reference.objNum) << 16) ^ link.reference.genNum);
    }
};

using ChainWalk = BoundedWalk<ChainLink, ChainLinkHash>;

// The keys of the actions an annotation or a page runs.
const CPDFName::Wanted kActionKey("A");
const CPDFName::Wanted kAdditionalKey("AA");

// The field node whose chains are walked now, for the failure text: "the action
// chain of field amount" while a field is typed or copied, else "the action chain".
thread_local CPDFDoc* ownerDoc = nullptr;
thread_local const CPDFDict* ownerField = nullptr;


// Set while the actions of a chain are copied ahead: the chain was walked whole, so
// the actions copied meanwhile find what follows them copied already.
thread_local bool copyingAhead = false;

// The actions the Next of action runs, in their order: one, or the elements of an array.
std::vector<ChainLink> NextLinks(CPDFDoc* source, const CPDFDict& action)
{
    std::vector<ChainLink> links;
    CPDFObjRef reference;
    CPDFObject* next = action.GetObj(source, "Next", &reference);
    auto* array = ObjectCast<CPDFArray>(next, CPDFObject::kArray);
    if (!array) {
        if (next)
            links.push_back({next, reference});
        return links;
    }
    for (int i = 0; i < array->GetCount(); ++i) {
        CPDFObjRef elementRef;
        if (CPDFObject* element = HostOf(source)->ResolveElement(*array, i, &elementRef))
            links.push_back({element, elementRef});
    }
    return links;
}

// The copy of one action of a chain by the copy's rules (an indirect one once, through
// the copy map); out stays null or holds the null object when nothing is carried.
bool CopyLink(const ChainLink& link, CPDFDoc* target, CPDFDoc* source, std::unique_ptr<CPDFAtom>& out)
{
    return CPDFCopyScope::Run(source, [&](CPDFCopyScope& scope) {
        return scope.CopyValue(link.value, link.reference, target, source, out);
    });
}

bool IsCarried(const std::unique_ptr<CPDFAtom>& copy)
{
    return copy && !(copy->IsObject() && static_cast<CPDFObject&>(*copy).IsA(CPDFObject::kNull));
}

// action copied as an action of its own, direct: the null object when the copy leaves it out.
std::unique_ptr<CPDFObject> CopyAlone(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source)
{
    std::unique_ptr<CPDFObject> copy;
    if (action.IsRaw() && HostOf(source)->CopyForPage(action, target, copy))
        return copy;
    return action.Duplicate(target, source);
}

// copy's Next becomes the copies of links that are carried: one action, an array of
// more, or no Next.
bool RelinkNext(CPDFDict& copy, const std::vector<ChainLink>& links, CPDFDoc* target, CPDFDoc* source)
{
    auto next = std::make_unique<CPDFArray>();
    for (const ChainLink& link : links) {
        std::unique_ptr<CPDFAtom> linkCopy;
        if (!CopyLink(link, target, source, linkCopy))
            return false;
        if (IsCarried(linkCopy) && !next->PushAtom(std::move(linkCopy)))
            return false;
    }
    copy.TakeAtom("Next");
    if (next->GetCount() == 0)
        return true;
    if (next->GetCount() == 1)
        return copy.SetAtom(CPDFName("Next"), next->TakeAtom(0));
    return copy.SetObj(target, "Next", std::move(next));
}

using PageActionWalk = BoundedWalk<ChainLink, ChainLinkHash>;

// Adds to chain the actions the Next of action runs.
void AddNext(CPDFDoc* doc, CPDFDict& action, PageActionWalk::Children& chain)
{
    for (const ChainLink& link : NextLinks(doc, action)) {
        if (ObjectCast<CPDFDict>(link.value, CPDFObject::kDictionary))
            chain.Add(link);
    }
}

// Puts into actions the first actions holder runs: its A and the entries of its AA.
void FirstActions(CPDFDoc* doc, CPDFDict& holder, std::vector<ChainLink>& actions)
{
    actions.clear();
    auto add = [&](const ChainLink& link) {
        if (ObjectCast<CPDFDict>(link.value, CPDFObject::kDictionary))
            actions.push_back(link);
    };
    if (holder.GetAtom(kActionKey)) {
        ChainLink link{nullptr, CPDFObjRef()};
        link.value = holder.GetObj(doc, kActionKey, &link.reference);
        add(link);
    }
    if (auto* additional = ObjectCast<CPDFDict>(holder.GetObj(doc, kAdditionalKey), CPDFObject::kDictionary)) {
        for (const auto& entry : additional->GetEntries()) {
            ChainLink link{nullptr, CPDFObjRef()};
            link.value = additional->GetObj(doc, entry.first, &link.reference);
            add(link);
        }
    }
}

// What the failure text of the page's walk calls the chains of holder, annotation
// index of the page (-1: the page itself): a field by its full name. The walk's budget
// holds for the page, so a cut after other chains says so.
std::string ChainsOf(CPDFDoc* doc, CPDFDict& holder, int index, bool walkedBefore)
{
    std::string what = "the action chain of the page";
    if (TypedCast<CPDFField>(&holder))
        what = CPDFAction::ChainOfField(doc, holder);
    else if (index >= 0)
        what = "the action chain of annotation " + std::to_string(index + 1) + " of the page";
    return walkedBefore ? what + ", with those of the page walked before it," : what;
}

} // namespace

CPDFAction::ChainOwner::ChainOwner(CPDFDoc* doc, const CPDFDict& field)
    : savedDoc_(ownerDoc), savedField_(ownerField)
{
    ownerDoc = doc;
    ownerField = &field;
}

CPDFAction::ChainOwner::~ChainOwner()
{
    ownerDoc = savedDoc_;
    ownerField = savedField_;
}

std::string CPDFAction::ChainOfField(CPDFDoc* doc, const CPDFDict& field)
{
    // Made while a failure is raised: a field tree that cannot be read gives no name.
    std::vector<uint16_t> name = FailSoft([&] { return InteractiveTyping::FullFieldName(doc, field); });
    if (name.empty())
        return "the action chain of a field without a name";
    return "the action chain of field " + UnicodeToUTF8(name.data(), name.size());
}

WalkBounds CPDFAction::ChainWalkBounds()
{
    const int budget = Limits::ActionChainActions();
    return {"the action chain", budget, static_cast<size_t>(budget), "actions"};
}

void CPDFAction::NameChainWalk(WalkBudget& walk)
{
    if (ownerField)
        walk.NameBy([doc = ownerDoc, field = ownerField] { return ChainOfField(doc, *field); });
}

bool CPDFAction::CopyChainAhead(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source)
{
    if (copyingAhead || !source || !action.HasKey("Next"))
        return true;
    TableHold hold(source);
    ScopedValue<bool> ahead(copyingAhead, true);
    std::vector<ChainLink> indirect;
    ChainWalk walk(ChainWalkBounds());
    NameChainWalk(walk);
    walk.Preorder({const_cast<CPDFDict*>(&action), CPDFObjRef()},
                  [&](const ChainLink& link, int, ChainWalk::Children& children) {
                      if (link.reference.IsValid())
                          indirect.push_back(link);
                      if (auto* dict = ObjectCast<CPDFDict>(link.value, kDictionary)) {
                          for (const ChainLink& next : NextLinks(source, *dict))
                              children.Add(next);
                      }
                      return true;
                  });
    for (auto link = indirect.rbegin(); link != indirect.rend(); ++link) {
        std::unique_ptr<CPDFAtom> copy;
        if (!CopyLink({HostOf(source)->GetObj(link->reference), link->reference}, target, source, copy))
            return false;
    }
    return true;
}

std::unique_ptr<CPDFObject> CPDFAction::CopyInPlaceOf(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source)
{
    if (!ObjectCast<CPDFName>(action.GetObj(source, "S"), kName) || !IsAction(source, action))
        return std::make_unique<CPDFNull>();
    if (!CopyChainAhead(action, target, source))
        return nullptr;
    TableHold hold(source);
    std::vector<ChainLink> first = NextLinks(source, action);
    std::deque<ChainLink> pending(first.begin(), first.end());
    ChainWalk walk(ChainWalkBounds());
    NameChainWalk(walk);
    while (!pending.empty()) {
        ChainLink link = pending.front();
        pending.pop_front();
        auto* dict = ObjectCast<CPDFDict>(link.value, kDictionary);
        if (!dict || !walk.Meet(link))
            continue;
        std::unique_ptr<CPDFObject> head = CopyAlone(*dict, target, source);
        if (!head)
            return nullptr;
        if (head->IsA(kNull)) {
            std::vector<ChainLink> next = NextLinks(source, *dict);
            pending.insert(pending.begin(), next.begin(), next.end());
            continue;
        }
        std::vector<ChainLink> rest = NextLinks(source, *dict);
        rest.insert(rest.end(), pending.begin(), pending.end());
        if (!RelinkNext(static_cast<CPDFDict&>(*head), rest, target, source))
            return nullptr;
        return head;
    }
    return std::make_unique<CPDFNull>();
}

bool CPDFAction::HoldsActions(const CPDFDict& holder)
{
    const CPDFDict::Entries& entries = holder.GetEntries();
    if (entries.IsEmpty())
        return false;
    using Entry = CPDFDict::Entries::Entry;
    const Entry* end = &entries.At(0) + entries.GetCount();
    const Entry* at = std::lower_bound(&entries.At(0), end, kActionKey, [](const Entry& entry, const CPDFName::Wanted& wanted) {
        return entry.first < wanted;
    });
    for (; at != end && (at->first.IsShort(kActionKey) || at->first.IsShort(kAdditionalKey)); ++at) {
        if (at->second)
            return true;
    }
    return false;
}

bool CPDFAction::ForEachActionOnPage(CPDFDoc* doc, CPDFDict& page, const std::function<bool(CPDFDict&)>& visit)
{
    TableHold hold(doc);
    auto* annots = ObjectCast<CPDFArray>(page.GetObj(doc, "Annots"), kArray);
    // The page and the annotations that run actions, by their index in Annots (-1: the
    // page). Most run none: a page none of whose holders runs one sets up no walk.
    std::vector<std::pair<int, CPDFDict*>> holders;
    if (HoldsActions(page))
        holders.emplace_back(-1, &page);
    for (int i = 0; annots && i < annots->GetCount(); ++i) {
        auto* annot = ObjectCast<CPDFDict>(annots->GetObj(doc, i), kDictionary);
        if (annot && HoldsActions(*annot))
            holders.emplace_back(i, annot);
    }
    if (holders.empty())
        return true;
    const int budget = Limits::ActionChainActions();
    PageActionWalk walk({"the action chain of the page", budget, static_cast<size_t>(budget), "actions"});
    // The holder whose chains are walked now, which the failure text names.
    struct Walked
    {
        CPDFDict* holder = nullptr;
        int annot = -1;
        bool walkedBefore = false;
    } walked;
    walk.NameBy([doc, &walked] {
        return walked.holder ? ChainsOf(doc, *walked.holder, walked.annot, walked.walkedBefore) : std::string();
    });
    auto step = [&](const ChainLink& link, int, PageActionWalk::Children& chain) {
        auto* action = ObjectCast<CPDFDict>(link.value, CPDFObject::kDictionary);
        if (!action)
            return true;
        if (!visit(*action))
            return false;
        AddNext(doc, *action, chain);
        return true;
    };
    std::vector<ChainLink> actions;
    for (const auto& [annot, holder] : holders) {
        FirstActions(doc, *holder, actions);
        if (actions.empty())
            continue;
        walked = Walked{holder, annot, walk.Nodes() > 0};
        for (const ChainLink& action : actions) {
            if (!walk.Preorder(action, step))
                return false;
        }
    }
    return true;
}
