// Name-tree and number-tree nodes: loading, the preorder walk, copying.
#include "CPDFNameTreeNode.h"

#include <unordered_set>
#include <vector>

#include "base/Limits.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

CPDFTreeNode::CPDFTreeNode(int structId, const char* pairsKey) : CPDFDataStruct(structId), pairsKey_(pairsKey) {}

CPDFTreeNode::~CPDFTreeNode() = default;

bool CPDFTreeNode::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadAt(doc, parsed, 0);
}

bool CPDFTreeNode::LoadAt(CPDFDoc* doc, CPDFDict& parsed, int depth)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeKids(doc, depth);
        TypeKeys(doc);
    });
}

void CPDFTreeNode::TypeKids(CPDFDoc* doc, int depth)
{
    // A Kids element leading back to a node on the path meets that node
    // emptied by its load, no longer as read: it is left alone.
    CPDFTyping::TypeElements(*this, doc, "Kids", kDictionary, [&](CPDFDoc* owner, CPDFObject& value) {
        if (depth >= Limits::kTreeDepth)
            CPDFTyping::ThrowEmpty();
        std::unique_ptr<CPDFTreeNode> child = NewNode();
        if (!child->LoadAt(owner, static_cast<CPDFDict&>(value), depth + 1))
            CPDFTyping::ThrowEmpty();
        return std::unique_ptr<CPDFObject>(std::move(child));
    });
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
    std::vector<CPDFTreeNode*> pending{this};
    std::unordered_set<const CPDFTreeNode*> met{this};
    while (!pending.empty()) {
        CPDFTreeNode* node = pending.back();
        pending.pop_back();
        if (!step(*node, doc))
            return false;
        CPDFArray* kids = node->Get_Kids();
        if (!kids)
            continue;
        // Backwards onto the stack, so that the kids come off it in their order.
        for (int index = kids->GetCount() - 1; index >= 0; --index) {
            auto* kid = dynamic_cast<CPDFTreeNode*>(kids->GetObj(node->GetOwner(), index));
            if (!kid || kid->pairsKey_ != pairsKey_ || !met.insert(kid).second)
                continue;
            if (met.size() > static_cast<size_t>(Limits::kTreeNodes))
                return false;
            pending.push_back(kid);
        }
    }
    return true;
}

CPDFArray* CPDFTreeNode::Get_Kids() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Kids"), kArray);
}

CPDFArray* CPDFTreeNode::GetPairs() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), pairsKey_), kArray);
}

void TypeTreeValues(CPDFTreeNode& node, CPDFDoc* doc, uint32_t types,
                    const std::function<std::unique_ptr<CPDFObject>(CPDFDoc*, CPDFObject&)>& make)
{
    CPDFArray* pairs = node.GetPairs();
    if (!pairs)
        return;
    for (int index = 0; index < pairs->GetCount(); index += 2) {
        CPDFObjRef reference;
        CPDFObject* value = pairs->GetObj(doc, index + 1, &reference);
        // A key without its value; an object the file does not define is the null object.
        if (CPDFTyping::IsMissing(doc, value, reference))
            CPDFTyping::ThrowEmpty();
        if (!value || !value->IsRaw() || !value->IsA(types))
            continue;
        std::unique_ptr<CPDFObject> typed = make(doc, *value);
        if (typed && !pairs->SetObj(doc, index + 1, std::move(typed), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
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
