// CPDFNameTreeNode and CPDFNumTreeNode: the nodes of name trees and number trees.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/BoundedWalk.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

// What the two kinds share: Kids typed as nodes of the same kind, the keys
// of the flat pair array typed, the preorder walk. The pairs' values are
// typed by the owner of the tree.
class CPDFTreeNode : public CPDFDataStruct, public CPDFDict
{
public:
    ~CPDFTreeNode() override;

    // Takes over a node as read and types its keys and every node below it,
    // walked without recursion; false on a missing element, a failed child or
    // a tree of more than Limits::kTreeNodes nodes, however deep.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // A node of the same kind keeping every entry but Kids and the pairs.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // Calls step on this node, then on every node below it in preorder; a
    // node met before, and a Kids element that is no node of this kind, is
    // skipped. False at the first step that returns false; throws for a tree
    // of more than Limits::kTreeNodes nodes, however deep.
    using NodeStep = std::function<bool(CPDFTreeNode& node, CPDFDoc* doc)>;
    bool EnumerateNodes(const NodeStep& step, CPDFDoc* doc);

    CPDFArray* Get_Kids() const;
    // The flat array of key/value pairs (Names or Nums) as stored; null when absent.
    CPDFArray* GetPairs() const;

protected:
    CPDFTreeNode(int structId, const char* pairsKey);

    virtual std::unique_ptr<CPDFTreeNode> NewNode() const = 0;
    // The typed key for a key as read, or null to keep it.
    virtual std::unique_ptr<CPDFObject> TypeKey(CPDFObject& parsed) const = 0;

private:
    // Takes over this one node as read and types its keys; Load's walk types its Kids.
    bool LoadNode(CPDFDoc* doc, CPDFDict& parsed);
    void TypeKids(CPDFDoc* doc);
    void TypeKeys(CPDFDoc* doc);
    // Adds the Kids that are typed nodes of this kind to the walk's children.
    void AddKids(BoundedWalk<CPDFTreeNode*>::Children& children) const;

    const char* pairsKey_;
};

class CPDFNameTreeNode : public CPDFTreeNode
{
public:
    static constexpr int kStructId = 26;

    CPDFNameTreeNode();
    ~CPDFNameTreeNode() override;

    CPDFArray* Get_Names() const { return GetPairs(); }
    // Stores names directly, replacing an earlier value.
    bool Set_Names(std::unique_ptr<CPDFArray> names);

private:
    std::unique_ptr<CPDFTreeNode> NewNode() const override;
    std::unique_ptr<CPDFObject> TypeKey(CPDFObject& parsed) const override;
};

class CPDFNumTreeNode : public CPDFTreeNode
{
public:
    static constexpr int kStructId = 27;

    CPDFNumTreeNode();
    ~CPDFNumTreeNode() override;

    CPDFArray* Get_Nums() const { return GetPairs(); }

private:
    std::unique_ptr<CPDFTreeNode> NewNode() const override;
    std::unique_ptr<CPDFObject> TypeKey(CPDFObject& parsed) const override;
};

// The make step of a tree's root: a dictionary as read becomes a loaded Node.
template <class Node>
std::unique_ptr<CPDFObject> TypeTreeRoot(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<Node>()(doc, parsed);
}

// Types the values of node's pairs: the value behind each key, fetched with
// its reference, becomes what make builds for it (null keeps it). A key
// without its value fails.
using TreeValueMake = std::function<std::unique_ptr<CPDFObject>(CPDFDoc*, CPDFObject&)>;
void TypeTreeValues(CPDFTreeNode& node, CPDFDoc* doc, uint32_t types, const TreeValueMake& make);
// The value at index of pairs (a node's Names or Nums), resolved, its reference to
// reference; one still as read and of types is first replaced in place by what make
// builds for it (null keeps it). Null when there is no such value.
CPDFObject* TypeTreeValue(CPDFArray& pairs, int index, CPDFDoc* doc, uint32_t types, const TreeValueMake& make,
                          CPDFObjRef* reference);

// Calls step with the Names array of each node of the name tree below root, typed or
// still as read, node after node in preorder through the bounded walk. False as soon
// as step returns false. Throws beyond Limits::kTreeNodes, however deep the tree.
using NamesStep = std::function<bool(CPDFArray& pairs)>;
bool EnumerateNameArrays(CPDFDoc* doc, CPDFDict& root, const NamesStep& step);

// Calls step with the key, the resolved value and its reference of each pair of the
// name tree below root, typed or still as read, node after node in preorder through
// the bounded walk; a pair whose key is no string is passed over. False as soon as
// step returns false. Throws beyond Limits::kTreeNodes, however deep the tree.
using NamePairStep = std::function<bool(const std::string& key, CPDFObject* value, const CPDFObjRef& reference)>;
bool EnumerateNamePairs(CPDFDoc* doc, CPDFDict& root, const NamePairStep& step);

// Finds names in one name tree, typed or still as read, without typing it: down
// the kids whose Limits hold the name (a binary search at each level, then in the
// leaf's sorted pairs). When that finds nothing (Limits missing or wrong, pairs out
// of order, or no such name) an index of the whole tree, built on the first such
// miss and kept, answers. Walks are bounded by Limits::kTreeNodes alone.
class CPDFNameTreeLookup
{
public:
    // The value stored under key in the tree below root, resolved; null when the
    // tree holds no such name. Throws beyond the walk's bounds. rootRef names the tree for
    // the index kept between calls: root's own reference, or for a direct root the one of
    // the indirect object that holds it (unset: the lookup's owner holds it directly). An
    // address would not do: a root freed and another made in its place would find the
    // first one's index.
    CPDFObject* Find(CPDFDoc* doc, CPDFDict& root, const CPDFObjRef& rootRef, const std::string& key);

private:
    // Where a key was found: the pair's index in the Names of the nearest
    // indirect node at or above its leaf (holder; invalid: the root).
    struct Place
    {
        CPDFObjRef holder;
        int pair;
    };

    static CPDFObject* FindByLimits(CPDFDoc* doc, CPDFDict& root, const std::string& key);
    static CPDFObject* FindBelow(CPDFDoc* doc, CPDFDict& node, const std::string& key);
    void BuildIndex(CPDFDoc* doc, CPDFDict& root);

    CPDFObjRef indexedRoot_;
    std::unique_ptr<std::unordered_map<std::string, Place>> index_;
};
