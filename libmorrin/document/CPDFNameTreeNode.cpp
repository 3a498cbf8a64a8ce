// Name-tree and number-tree nodes: loading, the preorder walk, copying.
#include "CPDFNameTreeNode.h"

#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFString.h"

CPDFTreeNode::CPDFTreeNode(int structId, const char* pairsKey) : CPDFDataStruct(structId), pairsKey_(pairsKey) {}

CPDFTreeNode::~CPDFTreeNode() = default;

namespace {

// The budget of typing one tree: its nodes alone bound it, however deep it is.
constexpr WalkBounds kTreeBounds = {"the tree", Limits::kTreeNodes, static_cast<size_t>(Limits::kTreeNodes)};

} // namespace

// The nodes below are typed by one walk inside this node's load, without
// recursion: a failure anywhere gives back every node typed on the way.
bool CPDFTreeNode::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeKeys(doc);
        BoundedWalk<CPDFTreeNode*> walk(kTreeBounds);
        walk.Preorder(this, [&](CPDFTreeNode* node, int, BoundedWalk<CPDFTreeNode*>::Children& children) {
            node->TypeKids(doc);
            node->AddKids(children);
            return true;
        });
    });
}

bool CPDFTreeNode::LoadNode(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeKeys(doc); });
}

void CPDFTreeNode::TypeKids(CPDFDoc* doc)
{
    // A Kids element leading back to a node typed already is no longer as
    // read: it is left alone, and the walk does not meet it again.
    CPDFTyping::TypeElements(*this, doc, "Kids", kDictionary, [&](CPDFDoc* owner, CPDFObject& value) {
        std::unique_ptr<CPDFTreeNode> child = NewNode();
        if (!child->LoadNode(owner, static_cast<CPDFDict&>(value)))
            CPDFTyping::ThrowEmpty();
        return std::unique_ptr<CPDFObject>(std::move(child));
    });
}

void CPDFTreeNode::AddKids(BoundedWalk<CPDFTreeNode*>::Children& children) const
{
    CPDFArray* kids = Get_Kids();
    for (int index = 0; kids && index < kids->GetCount(); ++index) {
        auto* kid = dynamic_cast<CPDFTreeNode*>(kids->GetObj(GetOwner(), index));
        if (kid && kid->pairsKey_ == pairsKey_)
            children.Add(kid);
    }
}

void CPDFTreeNode::TypeKeys(CPDFDoc* doc)
{
    auto* pairs = ObjectCast<CPDFArray>(GetObj(doc, pairsKey_), kArray);
    if (!pairs)
        return;
    for (int index = 0; index < pairs->GetCount(); index += 2) {
        CPDFObjRef reference;
        CPDFObject* key = pairs->GetObj(doc, index, &reference);
        if (CPDFTyping::IsMissing(doc, key, reference))
            CPDFTyping::ThrowEmpty();
        if (!key || !key->IsRaw())
            continue;
        std::unique_ptr<CPDFObject> typed = TypeKey(*key);
        if (typed && !pairs->SetObj(doc, index, std::move(typed), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
}

std::unique_ptr<CPDFObject> CPDFTreeNode::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    std::unique_ptr<CPDFTreeNode> copy = NewNode();
    copy->SetOwner(target);
    bool copied = CPDFTyping::Guard([&] {
        // Placeholders keep the children and the pairs out of the copy.
        for (const char* key : {"Kids", pairsKey_}) {
            if (!copy->SetObj(target, key, std::make_unique<CPDFNull>()))
                return false;
        }
        if (!DuplicateTo(*copy, target, source, false))
            return false;
        copy->RemoveObj(target, "Kids");
        copy->RemoveObj(target, pairsKey_);
        return true;
    });
    if (!copied)
        return nullptr;
    return copy;
}

bool CPDFTreeNode::EnumerateNodes(const NodeStep& step, CPDFDoc* doc)
{
    // Walked without recursion: the node budget alone bounds the tree, however deep. Nodes
    // are met by address, under a hold of doc.
    TableHold hold(doc);
    BoundedWalk<CPDFTreeNode*> walk(kTreeBounds);
    return walk.Preorder(this, [&](CPDFTreeNode* node, int, BoundedWalk<CPDFTreeNode*>::Children& children) {
        if (!step(*node, doc))
            return false;
        node->AddKids(children);
        return true;
    });
}

CPDFArray* CPDFTreeNode::Get_Kids() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Kids"), kArray);
}

CPDFArray* CPDFTreeNode::GetPairs() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), pairsKey_), kArray);
}

void TypeTreeValues(CPDFTreeNode& node, CPDFDoc* doc, uint32_t types, const TreeValueMake& make)
{
    CPDFArray* pairs = node.GetPairs();
    for (int index = 0; pairs && index < pairs->GetCount(); index += 2) {
        CPDFObjRef reference;
        CPDFObject* value = TypeTreeValue(*pairs, index + 1, doc, types, make, &reference);
        // A key without its value; an object the file does not define is the null object.
        if (CPDFTyping::IsMissing(doc, value, reference))
            CPDFTyping::ThrowEmpty();
    }
}

CPDFObject* TypeTreeValue(CPDFArray& pairs, int index, CPDFDoc* doc, uint32_t types, const TreeValueMake& make,
                          CPDFObjRef* reference)
{
    CPDFTyping::Held held(pairs);
    CPDFObject* value = pairs.GetObj(doc, index, reference);
    if (!value || !value->IsRaw() || !value->IsA(types))
        return value;
    std::unique_ptr<CPDFObject> typed = make(doc, *value);
    if (!typed)
        return value;
    if (!pairs.SetObj(doc, index, std::move(typed), reference->IsValid(), reference))
        CPDFTyping::ThrowEmpty();
    return pairs.GetObj(doc, index);
}

// ---- the two kinds

CPDFNameTreeNode::CPDFNameTreeNode() : CPDFTreeNode(kStructId, "Names") {}

CPDFNameTreeNode::~CPDFNameTreeNode() = default;

bool CPDFNameTreeNode::Set_Names(std::unique_ptr<CPDFArray> names)
{
    return SetObj(GetOwner(), "Names", std::move(names));
}

std::unique_ptr<CPDFTreeNode> CPDFNameTreeNode::NewNode() const
{
    return std::make_unique<CPDFNameTreeNode>();
}

std::unique_ptr<CPDFObject> CPDFNameTreeNode::TypeKey(CPDFObject& parsed) const
{
    if (!parsed.IsA(kString))
        return nullptr;
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(static_cast<CPDFString&>(parsed)))
        CPDFTyping::ThrowEmpty();
    return text;
}

CPDFNumTreeNode::CPDFNumTreeNode() : CPDFTreeNode(kStructId, "Nums") {}

CPDFNumTreeNode::~CPDFNumTreeNode() = default;

std::unique_ptr<CPDFTreeNode> CPDFNumTreeNode::NewNode() const
{
    return std::make_unique<CPDFNumTreeNode>();
}

std::unique_ptr<CPDFObject> CPDFNumTreeNode::TypeKey(CPDFObject& parsed) const
{
    if (!parsed.IsA(kNumber))
        return nullptr;
    return CPDFTyping::IntFromNumber(nullptr, parsed);
}

// ---- finding a name

namespace {

constexpr uint32_t kKeyTypes = CPDFObject::kString | CPDFObject::kText;

WalkBounds NameTreeBounds()
{
    // Walked without recursion: the node budget alone bounds the tree, however deep.
    return {"the name tree", Limits::kTreeNodes, static_cast<size_t>(Limits::kTreeNodes)};
}

CPDFArray* ArrayUnder(CPDFDoc* doc, const CPDFDict& node, const char* key)
{
    return ObjectCast<CPDFArray>(node.GetObj(doc, key), CPDFObject::kArray);
}

// The key of the pair at index of pairs; false when that is no string.
bool KeyAt(CPDFDoc* doc, CPDFArray& pairs, int index, std::string& key)
{
    auto* text = ObjectCast<CPDFString>(pairs.GetObj(doc, index), kKeyTypes);
    if (!text)
        return false;
    key = text->ToString();
    return true;
}

// Where key lies against node's Limits: below (-1), within (0), above (1);
// false when node has no usable Limits.
bool CompareToLimits(CPDFDoc* doc, const CPDFDict& node, const std::string& key, int& side)
{
    CPDFArray* limits = ArrayUnder(doc, node, "Limits");
    std::string least, greatest;
    if (!limits || limits->GetCount() != 2 || !KeyAt(doc, *limits, 0, least) || !KeyAt(doc, *limits, 1, greatest) ||
        greatest < least)
        return false;
    side = key < least ? -1 : (greatest < key ? 1 : 0);
    return true;
}

// The index of key among the sorted keys of pairs, or -1.
int SearchPairs(CPDFDoc* doc, CPDFArray& pairs, const std::string& key)
{
    int low = 0, high = pairs.GetCount() / 2;
    std::string probe;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (!KeyAt(doc, pairs, 2 * middle, probe))
            return -1;
        if (probe == key)
            return 2 * middle;
        if (probe < key)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

// The kid of kids whose Limits hold key, by a binary search; null when none
// does or a kid on the way has no usable Limits.
CPDFDict* SearchKids(CPDFDoc* doc, CPDFArray& kids, const std::string& key)
{
    int low = 0, high = kids.GetCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        auto* kid = ObjectCast<CPDFDict>(kids.GetObj(doc, middle), CPDFObject::kDictionary);
        int side = 0;
        if (!kid || !CompareToLimits(doc, *kid, key, side))
            return nullptr;
        if (side == 0)
            return kid;
        if (side < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

} // namespace

CPDFObject* CPDFNameTreeLookup::Find(CPDFDoc* doc, CPDFDict& root, const CPDFObjRef& rootRef, const std::string& key)
{
    if (CPDFObject* found = FindByLimits(doc, root, key))
        return found;
    if (!(indexedRoot_ == rootRef) || !index_) {
        BuildIndex(doc, root);
        indexedRoot_ = rootRef;
    }
    auto place = index_->find(key);
    if (place == index_->end())
        return nullptr;
    auto* holder = place->second.holder.IsValid()
                       ? ObjectCast<CPDFDict>(HostOf(doc)->GetObj(place->second.holder), CPDFObject::kDictionary)
                       : &root;
    if (!holder)
        return nullptr;
    CPDFArray* pairs = ArrayUnder(doc, *holder, "Names");
    std::string stored;
    if (pairs && KeyAt(doc, *pairs, place->second.pair, stored) && stored == key)
        return pairs->GetObj(doc, place->second.pair + 1);
    // A leaf held directly by its parent: searched below the holder.
    return FindBelow(doc, *holder, key);
}

CPDFObject* CPDFNameTreeLookup::FindByLimits(CPDFDoc* doc, CPDFDict& root, const std::string& key)
{
    CPDFObject* found = nullptr;
    TableHold hold(doc);
    BoundedWalk<CPDFDict*> walk(NameTreeBounds());
    walk.Preorder(&root, [&](CPDFDict* node, int, BoundedWalk<CPDFDict*>::Children& kids) {
        if (CPDFArray* pairs = ArrayUnder(doc, *node, "Names")) {
            const int index = SearchPairs(doc, *pairs, key);
            found = index >= 0 ? pairs->GetObj(doc, index + 1) : nullptr;
            return false;
        }
        CPDFArray* array = ArrayUnder(doc, *node, "Kids");
        if (CPDFDict* kid = array ? SearchKids(doc, *array, key) : nullptr)
            kids.Add(kid);
        return true;
    });
    return found;
}

bool EnumerateNameArrays(CPDFDoc* doc, CPDFDict& root, const NamesStep& step)
{
    TableHold hold(doc);
    BoundedWalk<CPDFDict*> walk(NameTreeBounds());
    return walk.Preorder(&root, [&](CPDFDict* node, int, BoundedWalk<CPDFDict*>::Children& kids) {
        CPDFArray* pairs = ArrayUnder(doc, *node, "Names");
        if (pairs && !step(*pairs))
            return false;
        CPDFArray* array = ArrayUnder(doc, *node, "Kids");
        for (int index = 0; array && index < array->GetCount(); ++index) {
            if (auto* kid = ObjectCast<CPDFDict>(array->GetObj(doc, index), CPDFObject::kDictionary))
                kids.Add(kid);
        }
        return true;
    });
}

bool EnumerateNamePairs(CPDFDoc* doc, CPDFDict& root, const NamePairStep& step)
{
    return EnumerateNameArrays(doc, root, [&](CPDFArray& pairs) {
        std::string key;
        for (int index = 0; index + 1 < pairs.GetCount(); index += 2) {
            CPDFObjRef reference;
            if (KeyAt(doc, pairs, index, key) && !step(key, pairs.GetObj(doc, index + 1, &reference), reference))
                return false;
        }
        return true;
    });
}

CPDFObject* CPDFNameTreeLookup::FindBelow(CPDFDoc* doc, CPDFDict& node, const std::string& key)
{
    CPDFObject* found = nullptr;
    EnumerateNamePairs(doc, node, [&](const std::string& stored, CPDFObject* value, const CPDFObjRef&) {
        if (stored != key)
            return true;
        found = value;
        return false;
    });
    return found;
}

void CPDFNameTreeLookup::BuildIndex(CPDFDoc* doc, CPDFDict& root)
{
    // A node is met again by its address: the walk runs under a hold of doc, so an address
    // names one node for its length (see CPDFDoc's ownership rule); a direct node has no
    // reference of its own.
    TableHold hold(doc);
    struct Node
    {
        CPDFDict* dict;
        CPDFObjRef holder;
        bool operator==(const Node& other) const { return dict == other.dict; }
    };
    struct NodeHash
    {
        size_t operator()(const Node& node) const { return std::hash<const CPDFDict*>()(node.dict); }
    };
    auto index = std::make_unique<std::unordered_map<std::string, Place>>();
    BoundedWalk<Node, NodeHash> walk(NameTreeBounds());
    walk.Preorder(Node{&root, CPDFObjRef()}, [&](const Node& node, int, BoundedWalk<Node, NodeHash>::Children& kids) {
        CPDFArray* pairs = ArrayUnder(doc, *node.dict, "Names");
        std::string stored;
        for (int pair = 0; pairs && pair + 1 < pairs->GetCount(); pair += 2) {
            if (KeyAt(doc, *pairs, pair, stored))
                index->emplace(stored, Place{node.holder, pair});
        }
        CPDFArray* array = ArrayUnder(doc, *node.dict, "Kids");
        for (int kid = 0; array && kid < array->GetCount(); ++kid) {
            CPDFObjRef reference;
            auto* dict = ObjectCast<CPDFDict>(array->GetObj(doc, kid, &reference), CPDFObject::kDictionary);
            if (dict)
                kids.Add(Node{dict, reference.IsValid() ? reference : node.holder});
        }
        return true;
    });
    index_ = std::move(index);
}
