// Name and number trees: loading nodes and keys, the name dictionary's
// per-tree typing, the walk over trees that loop, deep trees, copies,
// and the catalog's page labels.
#include <gtest/gtest.h>

#include "PageTreeTestSupport.h"
#include "document/CPDFDestination.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFPageLabel.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

using pagetest::kPages;

// A catalog with the given Names dictionary (object 3) and further objects.
std::string WithNames(const std::string& names, std::map<int, std::string> more = {})
{
    // The map is a copy, and entries 1 to 3 are overwritten whatever the caller put there, so the
    // objects of a test begin at 4.
    more[1] = "<< /Type /Catalog /Pages 2 0 R /Names 3 0 R >>";
    more[2] = kPages;
    more[3] = names;
    return PdfOf(more);
}

CPDFNameDict* NamesOf(OpenedDoc& doc)
{
    return doc.Catalog() ? doc.Catalog()->Get_Names() : nullptr;
}

// Whether every tree the name dictionary holds is typed when asked for.
bool TreesLoad(OpenedDoc& doc)
{
    CPDFNameDict* names = NamesOf(doc);
    if (!names)
        return false;
    // Pairs each key with its getter as a member pointer, so that one loop can ask for trees
    // reached through different methods.
    const std::pair<const char*, CPDFNameTreeNode* (CPDFNameDict::*)(CPDFObjRef*) const> trees[] = {
        {"Dests", &CPDFNameDict::Get_Dests}, {"Pages", &CPDFNameDict::Get_Pages},
        {"Templates", &CPDFNameDict::Get_Templates}, {"URLS", &CPDFNameDict::Get_URLS},
        {"IDS", &CPDFNameDict::Get_IDS}, {"AP", &CPDFNameDict::Get_AP},
    };
    for (const auto& [key, get] : trees) {
        // A key that is there while its getter gives null means the tree failed to load. A key
        // that is absent is no failure.
        if (names->HasKey(key) && !(names->*get)(nullptr))
            return false;
    }
    return true;
}

} // namespace

TEST(CPDFNameTreeNode, ATreeOfKidsTypesTheValuesOfEveryLeaf)
{
    OpenedDoc doc;
    // Node 4 has two kids, node 5 and a direct leaf. Node 5 leads to leaf 6 and also lists the
    // number 12, which is no node. Leaf 6 holds one direct destination and one value given by
    // reference, object 8.
    ASSERT_TRUE(doc.OpenBytes(WithNames("<< /Dests 4 0 R /URLS << /Names [(u) 9 0 R] >> >>",
                                        {
                                            {4, "<< /Kids [5 0 R << /Names [(c) [7 0 R /FitH 10]] >>] >>"},
                                            {5, "<< /Kids [6 0 R 12] /Limits [(a) (b)] >>"},
                                            {6, "<< /Names [(a) [7 0 R /Fit] <FEFF0062> 8 0 R] >>"},
                                            {7, "<< /Type /Page >>"},
                                            {8, "<< /D [7 0 R /XYZ null null null] >>"},
                                            {9, "<< /S /URI >>"},
                                        })));
    CPDFNameDict* names = NamesOf(doc);
    ASSERT_TRUE(names);
    CPDFObjRef rootRef;
    CPDFNameTreeNode* root = names->Get_Dests(&rootRef);
    ASSERT_TRUE(root);
    // The getter also reports the reference the root was reached by, which is 4 0 here.
    EXPECT_EQ(rootRef, CPDFObjRef(4, 0));
    // Asking for the root typed the whole tree, so the leaf is now found as a node under its own
    // object number.
    auto* leaf = TypedCast<CPDFNameTreeNode>(doc.GetObj(CPDFObjRef(6, 0)));
    ASSERT_TRUE(leaf);
    // The array alternates keys and values: keys at 0 and 2, their values at 1 and 3.
    CPDFArray* pairs = leaf->Get_Names();
    EXPECT_EQ(pairs->GetObj(&doc, 0)->GetType(), CPDFObject::kText);
    EXPECT_EQ(pairs->GetObj(&doc, 2)->GetType(), CPDFObject::kText);
    EXPECT_EQ(Write(*pairs->GetObj(&doc, 2)), "<FEFF0062>");
    EXPECT_TRUE(TypedCast<CPDFDestination>(pairs->GetObj(&doc, 1)));
    // A dictionary with a D entry becomes a named destination in place, under the number the leaf
    // refers to.
    auto* named = TypedCast<CPDFNamedDest>(doc.GetObj(CPDFObjRef(8, 0)));
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->Get_D());
    // The direct leaf behind the number that stays a number.
    auto* direct = TypedCast<CPDFNameTreeNode>(root->Get_Kids()->GetObj(&doc, 1));
    ASSERT_TRUE(direct);
    EXPECT_TRUE(TypedCast<CPDFDestination>(direct->Get_Names()->GetObj(&doc, 1)));
    // The stray 12 is passed over: it neither fails the tree nor disappears from the array.
    EXPECT_EQ(TypedCast<CPDFNameTreeNode>(doc.GetObj(CPDFObjRef(5, 0)))->Get_Kids()->GetObj(&doc, 1)->GetType(),
              CPDFObject::kNumber);
    // URLS is walked, its values stay as read.
    EXPECT_TRUE(names->Get_URLS());
    EXPECT_TRUE(doc.GetObj(CPDFObjRef(9, 0))->IsRaw());
}

TEST(CPDFNameTreeNode, AKeyWithoutItsValueFailsOnlyTheTreesThatTypeValues)
{
    struct Case
    {
        const char* names;
        bool loads;
    };
    // In the first case the array has three elements, so the key at index 2 has no value at index
    // 3. Dests, Templates and AP type their values and fail on that; URLS, IDS and Pages do not
    // look at the values and load.
    const Case cases[] = {
        {"<< /Dests << /Names [(a) [4 0 R /Fit] (b)] >> >>", false},
        {"<< /Templates << /Names [(a)] >> >>", false},
        {"<< /AP << /Names [(a)] >> >>", false},
        {"<< /URLS << /Names [(a)] >> >>", true},
        {"<< /IDS << /Names [(a) 5 0 R (b)] >> >>", true},
        {"<< /Pages << /Names [(a)] >> >>", true},
        // An object the file does not define is the null object, not a missing value.
        {"<< /Dests << /Names [(a) 70 0 R] >> >>", true},
    };
    for (const Case& c : cases) {
        // The document opens either way: its names are typed when asked for.
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(WithNames(c.names, {{4, "<< /Type /Page >>"}, {5, "(x)"}}))) << c.names;
        // TreesLoad is what asks for the trees, so a damaged one shows up here and not when the
        // document opens.
        EXPECT_EQ(TreesLoad(doc), c.loads) << c.names;
    }
}

TEST(CPDFNameTreeNode, KidsThatLeadBackToTheirNodeLoadAndTheWalkEnds)
{
    OpenedDoc doc;
    // The root lists itself, node 5 lists the root and itself, and node 6 leads back to 5. A walk
    // that did not remember where it had been would never end.
    ASSERT_TRUE(doc.OpenBytes(WithNames("<< /Dests 4 0 R >>",
                                        {
                                            {4, "<< /Kids [5 0 R 4 0 R] >>"},
                                            {5, "<< /Kids [4 0 R 5 0 R 6 0 R] /Names [(a) [4 0 R /Fit]] >>"},
                                            {6, "<< /Kids [5 0 R] /Names [(b) [4 0 R /Fit]] >>"},
                                        })));
    CPDFNameTreeNode* root = NamesOf(doc)->Get_Dests();
    ASSERT_TRUE(root);
    std::vector<int> visited;
    EXPECT_TRUE(root->EnumerateNodes(
        [&](CPDFTreeNode& node, CPDFDoc*) {
            // The three nodes have different numbers of kids, so the count is enough to tell which
            // node was visited.
            visited.push_back(node.Get_Kids() ? node.Get_Kids()->GetCount() : 0);
            return true;
        },
        &doc));
    // The root with 2 kids comes first, then node 5 with 3, then node 6 with 1. Each is visited
    // once, although nodes 4 and 5 are named several times.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 1}));
    auto* leaf = TypedCast<CPDFNameTreeNode>(doc.GetObj(CPDFObjRef(6, 0)));
    ASSERT_TRUE(leaf);
    // Node 6 is reached only through the looping node 5, so its typed value shows that the loop
    // did not cut the load short.
    EXPECT_TRUE(TypedCast<CPDFDestination>(leaf->Get_Names()->GetObj(&doc, 1)));
}

TEST(CPDFNameTreeNode, ATreeOfAnyDepthGivesItsRootAndValues)
{
    // The first depth is one more than the tree depth limit, the others lie far beyond it; none of
    // them may make the tree fail.
    for (int depth : {Limits::kTreeDepth + 1, 100, 1000}) {
        std::map<int, std::string> objects;
        // Builds a chain in which each node has the next number as its only kid. For depth 100 the
        // inner nodes are 4 to 103 and the leaf is 104.
        for (int level = 0; level < depth; ++level)
            objects[4 + level] = "<< /Kids [" + std::to_string(5 + level) + " 0 R] >>";
        objects[4 + depth] = "<< /Names [(a) [4 0 R /Fit]] >>";
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(WithNames("<< /Dests 4 0 R >>", objects))) << depth;
        EXPECT_TRUE(TreesLoad(doc)) << depth;
        ASSERT_TRUE(NamesOf(doc)->Get_Dests()) << depth;
        auto* leaf = TypedCast<CPDFNameTreeNode>(doc.GetObj(CPDFObjRef(4 + depth, 0)));
        ASSERT_TRUE(leaf) << depth;
        // Typing has to reach the very bottom of the chain, so the value checked is the one in the
        // leaf.
        EXPECT_TRUE(TypedCast<CPDFDestination>(leaf->Get_Names()->GetObj(&doc, 1))) << depth;
    }
}

TEST(CPDFNameTreeNode, ACopyKeepsEveryEntryButTheChildrenAndPairs)
{
    CreatedDoc doc;
    CreatedDoc other;
    // Each lambda has a type of its own. The unary plus turns both into the same plain function
    // pointer type, which the list needs for its element type to be deduced.
    for (auto make : {+[]() -> std::unique_ptr<CPDFTreeNode> { return std::make_unique<CPDFNameTreeNode>(); },
                      +[]() -> std::unique_ptr<CPDFTreeNode> { return std::make_unique<CPDFNumTreeNode>(); }}) {
        std::unique_ptr<CPDFTreeNode> node = make();
        // Holds the pair keys of both kinds, so each node meets its own pair key and the one that
        // belongs to the other kind.
        auto parsed = ParseAs<CPDFDict>("<< /Kids [] /Names [(a) 1] /Nums [1 (a)] /Limits [(a) (z)] >>",
                                        CPDFObject::kDictionary, &doc);
        ASSERT_TRUE(node->Load(&doc, *parsed));
        std::unique_ptr<CPDFObject> copy = node->Duplicate(&other, &doc);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetType(), CPDFObject::kDictionary);
        // The struct id shows that the copy is still a node of the same kind and not just a plain
        // dictionary.
        EXPECT_EQ(dynamic_cast<CPDFTreeNode*>(copy.get())->GetStructId(), node->GetStructId());
        std::string written = Write(*copy);
        EXPECT_NE(written.find("/Limits"), std::string::npos) << written;
        // Kids is dropped even though the array was empty, so a copied node does not lead to
        // children of the source document.
        EXPECT_EQ(written.find("/Kids"), std::string::npos) << written;
        // The other kind's pair key is an ordinary entry.
        EXPECT_EQ(written.find(node->GetStructId() == CPDFNameTreeNode::kStructId ? "/Names" : "/Nums"),
                  std::string::npos)
            << written;
    }
}

TEST(CPDFNameTreeNode, PageLabelsBecomeTypedLabelsThroughTheNumberTree)
{
    OpenedDoc doc;
    // The pairs in leaf 4 are 0 with a direct dictionary, 2.0 with object 5, and 4 with a
    // dictionary of another Type. That puts the values at indexes 1, 3 and 5.
    ASSERT_TRUE(doc.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 3 0 R >>"},
        {2, kPages},
        {3, "<< /Kids [4 0 R] >>"},
        {4, "<< /Nums [0 << /S /r >> 2.0 5 0 R 4 << /Type /Label /S /D >>] >>"},
        {5, "<< /Type /PageLabel /S /D /St 5 /P 6 0 R >>"},
        {6, "(A-)"},
    })));
    CPDFNumTreeNode* labels = doc.Catalog()->Get_PageLabels();
    ASSERT_TRUE(labels);
    auto* leaf = TypedCast<CPDFNumTreeNode>(doc.GetObj(CPDFObjRef(4, 0)));
    ASSERT_TRUE(leaf);
    CPDFArray* nums = leaf->Get_Nums();
    // The key was written as the real number 2.0 and becomes an integer object once the tree is
    // typed.
    EXPECT_EQ(nums->GetObj(&doc, 2)->GetType(), CPDFObject::kInteger);
    EXPECT_TRUE(TypedCast<CPDFPageLabel>(nums->GetObj(&doc, 1)));
    auto* label = TypedCast<CPDFPageLabel>(doc.GetObj(CPDFObjRef(5, 0)));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Get_St()->GetType(), CPDFObject::kInteger);
    // The prefix is replaced under its own number.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(6, 0))->GetType(), CPDFObject::kText);
    // A Type other than PageLabel keeps the dictionary from becoming a label, while one without
    // any Type, at index 1, is accepted. The tree itself still loads.
    EXPECT_FALSE(TypedCast<CPDFPageLabel>(nums->GetObj(&doc, 5)));

    // A damaged tree waits until it is asked for: the open does not read it.
    CPDFDoc odd;
    // The key 3 has no value behind it, yet opening succeeds because the labels are not looked at.
    EXPECT_TRUE(odd.OpenFrom(nullptr, nullptr,
                              structtest::InputOf(PdfOf({{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >> 3] >> >>"},
                                                         {2, kPages}}))));
}
