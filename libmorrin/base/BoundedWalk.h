// BoundedWalk: the one walk of outside data (trees, chains, arrays naming arrays,
// objects to copy), with a seen-set and a depth and node budget.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Exception.h"

// The budget of one walk: what is walked, named for the failure text ("the
// optional-content order" nests more than 64 levels deep, holds more than N
// nodes), and the most levels and nodes it may take. The numbers come from
// Limits.h.
struct WalkBounds
{
    const char* what;
    int depth;
    size_t nodes;
    // What the failure text calls the nodes ("actions" of an action chain).
    const char* unit = "nodes";
};

// The depth and node count of a walk, as BoundedWalk keeps them: alone, the
// budget of a walk that needs no seen-set of its own. A recursive walk
// enters one Level per step down; a level deeper than the budget, and a node
// beyond it, throw Exception (code 4) with a text naming the limit.
class WalkBudget
{
public:
    explicit WalkBudget(const WalkBounds& bounds) : bounds_(bounds) {}
    WalkBudget(const WalkBudget&) = delete;
    WalkBudget& operator=(const WalkBudget&) = delete;

    // One level deeper for the guard's lifetime; throws when that is deeper
    // than the budget (the level is then not entered).
    class Level
    {
    public:
        explicit Level(WalkBudget& walk) : walk_(walk) { walk_.Descend(); }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        ~Level() { --walk_.depth_; }

    private:
        WalkBudget& walk_;
    };

    // Levels entered now: 0 outside any Level.
    int Depth() const { return depth_; }
    size_t Nodes() const { return nodes_; }
    const WalkBounds& Bounds() const { return bounds_; }
    // From now on the failure text names what is walked by name() instead of the
    // bounds' what, where that gives a text: a name that costs a walk of its own is
    // made only when the budget cuts, and a walk of several roots names the one it is in.
    void NameBy(std::function<std::string()> name) { name_ = std::move(name); }

    // Counts one more node; throws when that is beyond the budget.
    void CountNode()
    {
        if (nodes_ >= bounds_.nodes)
            Fail(What() + " holds more than " + std::to_string(bounds_.nodes) + " " + bounds_.unit);
        ++nodes_;
    }

protected:
    // Throws when a node at depth would lie deeper than the budget.
    void CheckDepth(int depth) const
    {
        if (depth > bounds_.depth)
            Fail(What() + " nests more than " + std::to_string(bounds_.depth) + " levels deep");
    }

private:
    void Descend()
    {
        CheckDepth(depth_ + 1);
        ++depth_;
    }

    std::string What() const
    {
        std::string named = name_ ? name_() : std::string();
        return named.empty() ? std::string(bounds_.what) : named;
    }

    [[noreturn]] static void Fail(const std::string& text)
    {
        throw Exception("BoundedWalk", "Walk", kInvalidFormat, text.c_str());
    }

    WalkBounds bounds_;
    std::function<std::string()> name_;
    int depth_ = 0;
    size_t nodes_ = 0;
};

// A walk over nodes of any type that remembers each node met: a node met
// again is never expanded again, so a cycle ends and a shared node costs one
// visit. Each first meeting counts against the node budget. A walk of a
// document's objects keys an indirect object by its reference; one that keys
// objects by address runs under a hold of their document (TableHold, in the
// object layer), which frees nothing while it lives, so an address names one
// object for the whole walk.
template <class Node, class Hash = std::hash<Node>, class Equal = std::equal_to<Node>>
class BoundedWalk : public WalkBudget
{
public:
    explicit BoundedWalk(const WalkBounds& bounds) : WalkBudget(bounds) {}

    // True when node is met for the first time (it is counted and kept);
    // false when it was met before. Throws beyond the node budget.
    bool Meet(const Node& node)
    {
        if (WasMet(node))
            return false;
        CountNode();
        if (fewCount_ < kFew) {
            few_[fewCount_++] = node;
            return true;
        }
        if (seen_.empty())
            seen_.insert(few_.begin(), few_.end());
        seen_.insert(node);
        return true;
    }
    bool WasMet(const Node& node) const
    {
        if (!seen_.empty())
            return seen_.count(node) != 0;
        const Equal equal;
        for (size_t i = 0; i < fewCount_; ++i) {
            if (equal(few_[i], node))
                return true;
        }
        return false;
    }

    // Where a step of Preorder puts the children of its node, in their order.
    class Children
    {
    public:
        void Add(const Node& child) { added_.push_back(child); }

    private:
        friend class BoundedWalk;
        std::vector<Node> added_;
    };

    // Walks from root in preorder without recursion: step(node, depth,
    // children) is called once for each node met first (root at depth 0) and
    // adds the children to go on with; a child met before is skipped. False
    // as soon as a step returns false, true when the walk ran out of nodes
    // (root met before: nothing is walked). Throws beyond the budget.
    template <class Step>
    bool Preorder(const Node& root, Step step)
    {
        if (!Meet(root))
            return true;
        std::vector<std::pair<Node, int>> pending{{root, 0}};
        Children children;
        while (!pending.empty()) {
            auto [node, depth] = std::move(pending.back());
            pending.pop_back();
            children.added_.clear();
            if (!step(node, depth, children))
                return false;
            // Backwards onto the stack, so that the children come off it in their order.
            for (auto child = children.added_.rbegin(); child != children.added_.rend(); ++child) {
                if (WasMet(*child))
                    continue;
                CheckDepth(depth + 1);
                Meet(*child);
                pending.emplace_back(std::move(*child), depth + 1);
            }
        }
        return true;
    }

private:
    // Most walks (a field's parents, an action chain) meet a few nodes: those are kept in
    // place and compared one by one; the set takes over from the first node beyond them.
    static constexpr size_t kFew = 8;
    std::array<Node, kFew> few_{};
    size_t fewCount_ = 0;
    std::unordered_set<Node, Hash, Equal> seen_;
};
