// The bounded walk: preorder over shared and cyclic graphs, the depth and node budget, the level guard.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/BoundedWalk.h"

namespace {

using Graph = std::map<int, std::vector<int>>;

// Each of count nodes names the next one twice: without a seen-set a walk
// meets the last one 2^count times.
Graph Doubling(int count)
{
    Graph graph;
    for (int node = 0; node < count; ++node)
        graph[node] = {node + 1, node + 1};
    return graph;
}

Graph Chain(int count)
{
    Graph graph;
    for (int node = 0; node < count; ++node)
        graph[node] = {node + 1};
    return graph;
}

struct PreorderCase
{
    const char* name;
    Graph graph;
    int depth;
    size_t nodes;
    std::vector<int> visited;  // in order, when given
    size_t count;              // nodes visited when the walk completes
    const char* failure;       // the failure text, or null
};

// Walks the graph from 0; the nodes visited and the failure text, if any.
std::string Walk(const PreorderCase& c, std::vector<int>& visited)
{
    BoundedWalk<int> walk({"the graph", c.depth, c.nodes});
    try {
        walk.Preorder(0, [&](int node, int, BoundedWalk<int>::Children& children) {
            visited.push_back(node);
            auto edges = c.graph.find(node);
            if (edges != c.graph.end()) {
                for (int next : edges->second)
                    children.Add(next);
            }
            return true;
        });
    } catch (const Exception& failure) {
        return failure.message.ToString();
    }
    return "";
}

TEST(BoundedWalk, WalksEachNodeOnceInPreorderWithinItsBudget)
{
    const PreorderCase cases[] = {
        {"tree in preorder", {{0, {1, 4}}, {1, {2, 3}}}, 8, 100, {0, 1, 2, 3, 4}, 5, nullptr},
        {"node naming itself twice", {{0, {0, 0}}}, 8, 100, {0}, 1, nullptr},
        {"cycle back to the root", {{0, {1}}, {1, {2}}, {2, {0}}}, 8, 100, {0, 1, 2}, 3, nullptr},
        {"shared child visited once", {{0, {1, 2}}, {1, {3}}, {2, {3}}}, 8, 100, {0, 1, 3, 2}, 4, nullptr},
        {"thirty levels each naming the next twice", Doubling(30), 64, 100, {}, 31, nullptr},
        {"chain as deep as the budget", Chain(64), 64, 100, {}, 65, nullptr},
        {"chain one level too deep", Chain(65), 64, 1000, {}, 0, "the graph nests more than 64 levels deep"},
        {"nodes as many as the budget", Chain(9), 64, 10, {}, 10, nullptr},
        {"one node too many", Chain(10), 64, 10, {}, 0, "the graph holds more than 10 nodes"},
    };
    for (const PreorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> visited;
        const std::string failure = Walk(c, visited);
        EXPECT_EQ(failure, c.failure ? c.failure : "");
        if (!c.visited.empty()) {
            EXPECT_EQ(visited, c.visited);
        }
        if (!c.failure) {
            EXPECT_EQ(visited.size(), c.count);
        }
    }
}

TEST(BoundedWalk, StopsAtTheFirstStepThatSaysSo)
{
    BoundedWalk<int> walk({"the chain", 64, 100});
    std::vector<int> visited;
    const bool completed = walk.Preorder(0, [&](int node, int, BoundedWalk<int>::Children& children) {
        visited.push_back(node);
        children.Add(node + 1);
        return node < 3;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
}

TEST(BoundedWalk, NodesMetInOneWalkAreNotWalkedFromAnotherRoot)
{
    BoundedWalk<int> walk({"the chains", 64, 100});
    std::vector<int> visited;
    auto step = [&](int node, int, BoundedWalk<int>::Children& children) {
        visited.push_back(node);
        if (node % 10 < 3)
            children.Add(node + 1);
        return true;
    };
    EXPECT_TRUE(walk.Preorder(0, step));
    EXPECT_TRUE(walk.Preorder(2, step));
    EXPECT_TRUE(walk.Preorder(10, step));
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13}));
}

// A recursive walk: each call enters a level and meets its node.
int Recurse(BoundedWalk<int>& walk, const Graph& graph, int node)
{
    WalkBudget::Level level(walk);
    if (!walk.Meet(node))
        return 0;
    int count = 1;
    auto edges = graph.find(node);
    for (int next : edges == graph.end() ? std::vector<int>{} : edges->second)
        count += Recurse(walk, graph, next);
    return count;
}

TEST(BoundedWalk, LevelsGuardARecursiveWalkAndAreLeftOnEveryWayOut)
{
    struct Case
    {
        const char* name;
        Graph graph;
        int expected;  // nodes counted, or -1 for the failure
    } cases[] = {
        {"doubling", Doubling(30), 31},
        {"self reference", {{0, {0, 0}}}, 1},
        {"deep chain", Chain(63), 64},
        {"too deep", Chain(64), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedWalk<int> walk({"the objects to copy", 64, 1000});
        int counted = -1;
        try {
            counted = Recurse(walk, c.graph, 0);
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.message.ToString(), "the objects to copy nests more than 64 levels deep");
            EXPECT_EQ(failure.code, kInvalidFormat);
        }
        EXPECT_EQ(counted, c.expected);
        EXPECT_EQ(walk.Depth(), 0);
    }
}

// A failure that a walk's budget started reads as the walk's own text, whatever call on
// the way reported it, and another cause still follows the call that failed.
TEST(BoundedWalk, AFailureItsBudgetStartedNamesWhatWasWalkedOnly)
{
    struct Case
    {
        const char* name;
        bool budget;
        const char* expected;
    } cases[] = {
        {"budget", true, "the action chain holds more than 2 nodes"},
        {"other cause", false, "CPDFAnnotation::Duplicate(): damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInnermostFailure();
        try {
            if (!c.budget)
                throw Exception("CPDFArray", "Parse", kInvalidFormat, "damaged");
            BoundedWalk<int> walk({"the action chain", 8, 2});
            for (int node = 0; node < 3; ++node)
                walk.Meet(node);
        } catch (const Exception&) {
        }
        Exception reported("CPDFAnnotation", "Duplicate", kInternalError, "CPDFAnnotation::Duplicate()");
        EXPECT_EQ(reported.Describe(), c.expected);
    }
}

} // namespace
