// ObjNumTable: a table of owned nodes indexed by object number, as the bodies
// and cross-reference sections of a file hold them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "base/Limits.h"

// The count is the highest object number the table covers; numbers 1 to
// count have a slot, empty or holding one node. Storage follows the nodes
// present, not the count: slots are indexed directly while the numbers in use
// are dense, and numbers far beyond them (sparse, or declared by a hostile
// file) are kept aside, so memory stays proportional to the nodes held.
template <class Node>
class ObjNumTable
{
public:
    // Direct storage grows in steps of this many slots.
    static constexpr int kGrowthStep = 4096;
    // The highest object number a table may cover.
    static constexpr int32_t kMaxCount = Limits::kObjNum;

    ObjNumTable() = default;
    ObjNumTable(const ObjNumTable&) = delete;
    ObjNumTable& operator=(const ObjNumTable&) = delete;

    int32_t GetCount() const { return count_; }
    // Grows, or shrinks destroying the nodes cut off; false (nothing changed)
    // for a negative count or one above kMaxCount.
    bool SetCount(int64_t count)
    {
        if (count < 0 || count > kMaxCount)
            return false;
        if (count < count_)
            DropFrom(static_cast<int32_t>(count));
        count_ = static_cast<int32_t>(count);
        return true;
    }
    // Destroys every node; the count stays.
    void DeleteAll()
    {
        dense_.clear();
        sparse_.clear();
        present_ = 0;
    }

    // The node of objNum; null outside 1 to count or for an empty slot.
    Node* Get(int64_t objNum) const
    {
        if (objNum < 1 || objNum > count_)
            return nullptr;
        size_t index = static_cast<size_t>(objNum - 1);
        if (index < dense_.size())
            return dense_[index].get();
        if (sparse_.empty())
            return nullptr;
        auto it = sparse_.find(static_cast<int32_t>(objNum));
        return it == sparse_.end() ? nullptr : it->second.get();
    }

    // Stores node in the slot of objNum, destroying what was there; false
    // outside 1 to count (the node is destroyed then).
    bool Put(int64_t objNum, std::unique_ptr<Node> node)
    {
        if (objNum < 1 || objNum > count_ || !node)
            return false;
        std::unique_ptr<Node>& slot = Slot(static_cast<int32_t>(objNum));
        if (!slot)
            ++present_;
        slot = std::move(node);
        return true;
    }

    // Takes the node out of the slot of objNum, leaving it empty.
    std::unique_ptr<Node> Take(int64_t objNum)
    {
        if (!Get(objNum))
            return nullptr;
        --present_;
        size_t index = static_cast<size_t>(objNum - 1);
        if (index < dense_.size())
            return std::move(dense_[index]);
        auto it = sparse_.find(static_cast<int32_t>(objNum));
        std::unique_ptr<Node> node = std::move(it->second);
        sparse_.erase(it);
        return node;
    }

    // Calls visit(objNum, node) for every node, in ascending object numbers.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (size_t i = 0; i < dense_.size(); ++i) {
            if (dense_[i])
                visit(static_cast<int32_t>(i + 1), *dense_[i]);
        }
        for (const auto& entry : sparse_)
            visit(entry.first, *entry.second);
    }

    // The number of nodes held.
    int32_t GetPresentCount() const { return present_; }

private:
    // Numbers below this limit go to direct storage: enough that the direct
    // slots stay at least about half used.
    size_t DenseLimit() const { return RoundUp(2 * static_cast<size_t>(present_) + kGrowthStep); }
    static size_t RoundUp(size_t n) { return (n + kGrowthStep - 1) / kGrowthStep * kGrowthStep; }

    std::unique_ptr<Node>& Slot(int32_t objNum)
    {
        size_t index = static_cast<size_t>(objNum - 1);
        if (index < dense_.size())
            return dense_[index];
        if (index < DenseLimit()) {
            Grow(RoundUp(index + 1));
            return dense_[index];
        }
        return sparse_[objNum];
    }

    // Widens direct storage and moves the kept-aside nodes it now covers.
    void Grow(size_t size)
    {
        dense_.resize(size);
        auto it = sparse_.begin();
        while (it != sparse_.end() && static_cast<size_t>(it->first) <= size) {
            dense_[static_cast<size_t>(it->first - 1)] = std::move(it->second);
            it = sparse_.erase(it);
        }
    }

    void DropFrom(int32_t count)
    {
        for (size_t i = static_cast<size_t>(count); i < dense_.size(); ++i) {
            if (dense_[i]) {
                dense_[i].reset();
                --present_;
            }
        }
        auto it = sparse_.upper_bound(count);
        while (it != sparse_.end()) {
            it = sparse_.erase(it);
            --present_;
        }
    }

    int32_t count_ = 0;
    int32_t present_ = 0;
    std::vector<std::unique_ptr<Node>> dense_;
    // Always numbers above the direct slots.
    std::map<int32_t, std::unique_ptr<Node>> sparse_;
};
