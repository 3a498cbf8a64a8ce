// CPDFDoc's optional content of copied pages: the groups that a page copy reaches join
// this document's OCProperties with the default states, order and locks their source gives.
#include "CPDFDoc.h"

#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"

namespace {

// Source group reference to the reference of its copy, for the groups a merge adds.
using GroupCopies = std::map<CPDFObjRef, CPDFObjRef>;

CPDFDict* DictOf(CPDFObject* object)
{
    return ObjectCast<CPDFDict>(object, CPDFObject::kDictionary);
}

CPDFArray* ArrayOf(CPDFObject* object)
{
    return ObjectCast<CPDFArray>(object, CPDFObject::kArray);
}

[[noreturn]] void ThrowFailed(const char* failedCall)
{
    ThrowInternal("CPDFDoc", "MergePage", failedCall);
}

// The dictionary or array under key of dict, made empty and direct when there is none.
template <class T>
T& Under(CPDFDoc* doc, CPDFDict& dict, const char* key)
{
    const uint32_t kind = std::is_same_v<T, CPDFArray> ? CPDFObject::kArray : CPDFObject::kDictionary;
    if (T* held = ObjectCast<T>(dict.GetObj(doc, key), kind))
        return *held;
    if (!dict.SetObj(doc, key, std::make_unique<T>()))
        ThrowFailed("CPDFDict::SetObj()");
    return *ObjectCast<T>(dict.GetObj(doc, key), kind);
}

// The group references the array under key of config lists.
std::set<CPDFObjRef> Listed(CPDFDoc* doc, const CPDFDict& config, const char* key)
{
    std::set<CPDFObjRef> listed;
    CPDFArray* list = ArrayOf(config.GetObj(doc, key));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CPDFObjRef group;
        if (list->GetRef(i, &group))
            listed.insert(group);
    }
    return listed;
}

// The default states of the source's groups: its BaseState, then ON, then OFF, and its locks.
class DefaultStates
{
public:
    DefaultStates(CPDFDoc* source, const CPDFDict& config)
        : on_(Listed(source, config, "ON")), off_(Listed(source, config, "OFF")),
          locked_(Listed(source, config, "Locked"))
    {
        auto* base = ObjectCast<CPDFName>(config.GetObj(source, "BaseState"), CPDFObject::kName);
        baseOff_ = base && base->Is("OFF");
    }

    bool IsOff(const CPDFObjRef& group) const
    {
        if (off_.count(group))
            return true;
        return baseOff_ && !on_.count(group);
    }
    bool IsLocked(const CPDFObjRef& group) const { return locked_.count(group) != 0; }

private:
    std::set<CPDFObjRef> on_, off_, locked_;
    bool baseOff_ = false;
};

using OrderWalk = BoundedWalk<const CPDFArray*>;

// Appends to kept the source's Order list cut down to the added groups (named by their
// copies): labels stay, a nested list without any added group goes, and so does a list
// met before (an order naming itself, or one list twice). Whether a group is left.
bool CutOrder(CPDFDoc* target, CPDFDoc* source, const CPDFArray& order, const GroupCopies& added, OrderWalk& walk,
              CPDFArray& kept)
{
    WalkBudget::Level level(walk);
    if (!walk.Meet(&order))
        return false;
    bool named = false;
    for (int i = 0; i < order.GetCount(); ++i) {
        CPDFObjRef reference;
        CPDFObject* item = order.GetObj(source, i, &reference);
        auto copy = added.find(reference);
        if (reference.IsValid() && copy != added.end()) {
            if (!kept.PushRef(copy->second))
                ThrowFailed("CPDFArray::Push_Back()");
            named = true;
        } else if (CPDFArray* list = ArrayOf(item)) {
            auto nested = std::make_unique<CPDFArray>();
            if (!CutOrder(target, source, *list, added, walk, *nested))
                continue;
            if (!kept.PushObj(target, std::move(nested)))
                ThrowFailed("CPDFArray::PushObj()");
            named = true;
        } else if (item && item->IsA(CPDFObject::kString) && !kept.PushObj(target, item->Duplicate(target, source))) {
            ThrowFailed("CPDFArray::PushObj()");
        }
    }
    return named;
}

}  // namespace

void CPDFDoc::MergeOptionalContent(CPDFDoc& source)
{
    CPDFDict* sourceRoot = source.GetTrailer() ? source.GetTrailer()->Get_Root() : nullptr;
    CPDFDict* sourceProperties = sourceRoot ? DictOf(sourceRoot->GetObj(&source, "OCProperties")) : nullptr;
    CPDFArray* sourceGroups = sourceProperties ? ArrayOf(sourceProperties->GetObj(&source, "OCGs")) : nullptr;
    CPDFObjRefMap* copies = source.GetDupMap();
    // Most templates hold no groups: the output's catalog is looked up only for one that does.
    if (!sourceGroups || !copies)
        return;
    CPDFDict* root = GetTrailer() ? GetTrailer()->Get_Root() : nullptr;
    if (!root)
        return;
    // The groups listed already: those of other templates, and this one's from earlier copies.
    auto* properties = DictOf(root->GetObj(this, "OCProperties"));
    const std::set<CPDFObjRef> listed = properties ? Listed(this, *properties, "OCGs") : std::set<CPDFObjRef>();
    // A group is reached when the copy of a page or annotation copied it.
    GroupCopies added;
    std::vector<CPDFObjRef> addedInOrder;
    for (int i = 0; i < sourceGroups->GetCount(); ++i) {
        CPDFObjRef group, copy;
        if (sourceGroups->GetRef(i, &group) && copies->Find(group, &copy) && HasObj(copy) && !listed.count(copy) &&
            added.emplace(group, copy).second)
            addedInOrder.push_back(group);
    }
    if (added.empty())
        return;
    properties = &Under<CPDFDict>(this, *root, "OCProperties");
    CPDFArray* groups = &Under<CPDFArray>(this, *properties, "OCGs");
    CPDFDict& config = Under<CPDFDict>(this, *properties, "D");
    auto* sourceConfig = DictOf(sourceProperties->GetObj(&source, "D"));
    const CPDFDict noConfig;
    const CPDFDict& defaults = sourceConfig ? *sourceConfig : noConfig;
    const DefaultStates states(&source, defaults);
    for (const CPDFObjRef& group : addedInOrder) {
        const CPDFObjRef& copy = added[group];
        const char* state = states.IsOff(group) ? "OFF" : "ON";
        if (!groups->PushRef(copy) || !Under<CPDFArray>(this, config, state).PushRef(copy))
            ThrowFailed("CPDFArray::Push_Back()");
        if (states.IsLocked(group) && !Under<CPDFArray>(this, config, "Locked").PushRef(copy))
            ThrowFailed("CPDFArray::Push_Back()");
    }
    CPDFArray* order = ArrayOf(defaults.GetObj(&source, "Order"));
    CPDFArray cut;
    OrderWalk walk({"the optional-content order", Limits::kOrderNesting, Limits::kOrderLists});
    if (!order || !CutOrder(this, &source, *order, added, walk, cut))
        return;
    CPDFArray& merged = Under<CPDFArray>(this, config, "Order");
    // Taken from the back, so that a long order moves each element once.
    std::vector<std::unique_ptr<CPDFAtom>> atoms;
    while (cut.GetCount() > 0)
        atoms.push_back(cut.TakeAtom(cut.GetCount() - 1));
    for (auto atom = atoms.rbegin(); atom != atoms.rend(); ++atom) {
        if (!merged.PushAtom(std::move(*atom)))
            ThrowFailed("CPDFArray::PushObj()");
    }
}
