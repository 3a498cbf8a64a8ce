// CPDFPages: a node of the page tree, with the walks that insert and find
// pages by position.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFArray;
class CPDFNumber;
class CPDFPage;
class CPDFRect;

// The tree is typed lazily: each walk types the nodes and pages it passes,
// in place, under their object numbers. Nodes are never split or balanced.
// Walks fail (false or null, nothing thrown) on a malformed tree, on a kid
// that leads back to a node of the walk's own path, and beyond
// CPDFObject::kMaxNesting levels.
class CPDFPages : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 4;

    CPDFPages();
    ~CPDFPages() override;

    // Type /Pages, Kids an array and Count a number as read, each resolved.
    static bool IsPages(CPDFDoc* doc, const CPDFDict& dict);

    // A new node: Type, Parent when parent is set, Kids [] and Count 0.
    bool Create(CPDFDoc* doc, const CPDFObjRef& parent);
    // Takes over a node as read; Count (required) becomes an integer, the
    // boxes of four elements rectangles, Resources a resource dictionary.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // Makes page the page at position (0-based; -1 appends) of the subtree
    // below this node, registered with the document under *pageRef when that
    // is valid, else under a new number written back to pageRef. nodeRef is
    // this node's own reference. Appending looks at the last kid of each
    // level only. The page is owned by the document once registered, and
    // freed on a failure before that.
    bool InsertPage(int32_t position, std::unique_ptr<CPDFPage> page, const CPDFObjRef& nodeRef,
                    CPDFObjRef* pageRef = nullptr);
    // Appends pageRef, a page whose Parent is this node (nodeRef) and which the output
    // holds already written, where InsertPage would append a page to this node's own
    // kids; false, with nothing changed, when the last kid is a node (appending descends).
    bool AppendWrittenPage(const CPDFObjRef& nodeRef, const CPDFObjRef& pageRef);
    // The page at position of the subtree, typed in place; its reference to
    // pageRef. Null for a position outside 0 to Count - 1 or a malformed tree.
    CPDFPage* GetPage(int32_t position, CPDFObjRef* pageRef = nullptr);
    // The same page left as it stands (as read unless something typed it), for a reader
    // that looks at a few of its entries; the nodes on the way are typed as for GetPage.
    CPDFDict* GetPageAsRead(int32_t position, CPDFObjRef* pageRef = nullptr);

    CPDFArray* Get_Kids() const;
    bool Set_Kids(std::unique_ptr<CPDFArray> kids, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFNumber* Get_Count(CPDFObjRef* reference = nullptr) const;
    bool Set_Count(std::unique_ptr<CPDFNumber> count, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Parent as a direct reference with parent's numbers.
    bool Set_Parent(const CPDFObjRef& parent);
    bool Set_Type();

private:
    // The nodes from the root of a walk down to the current one.
    struct WalkPath;
    // A kid as the walks see it.
    struct Kid;
    // Where a position falls among the kids.
    struct Place;

    bool Insert(int64_t position, std::unique_ptr<CPDFPage>& page, const CPDFObjRef& nodeRef, CPDFObjRef* pageRef,
                const WalkPath* up);
    // The page at position below this node, typed in place when typePage is set.
    CPDFDict* Find(int64_t position, CPDFObjRef* pageRef, const WalkPath* up, bool typePage);
    // The walk by position over the kids, typing node kids in place as it
    // passes them: the page kid at position, the node kid whose range holds
    // it (or, with lastNodeTakesRest, a last node kid), an unresolvable kid
    // at position, or the end.
    Place Locate(int64_t position, bool lastNodeTakesRest);
    // Inserts the page at position of the subtree of node, a kid of this node.
    void InsertBelow(CPDFPages& node, const Kid& kid, int64_t position, std::unique_ptr<CPDFPage>& page,
                     CPDFObjRef* pageRef, const WalkPath& path);
    // Puts the page into this node's Kids at index (the end when index is the count).
    void InsertHere(int index, std::unique_ptr<CPDFPage>& page, const CPDFObjRef& nodeRef, CPDFObjRef* pageRef);
    // The page kid at index, typed in place when typePage is set, with its reference to pageRef.
    CPDFDict* TakePage(int index, const Kid& kid, CPDFObjRef* pageRef, bool typePage);

    // The kid at index: false when it resolves to nothing; throws this node
    // for a kid that is not a reference, has no name Type, is neither node
    // nor page, or is a node without Count.
    bool Classify(int index, Kid& kid) const;
    // Adds 1 to Count; throws this node when it cannot.
    void IncrementCount();
    // This node as the next step below up; throws at a node already on the
    // path or beyond the depth limit.
    void Enter(const WalkPath* up, WalkPath& path) const;
};
