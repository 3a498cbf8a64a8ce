// ObjNumTable: a table of owned nodes indexed by object number, as the bodies
// and cross-reference sections of a file hold them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "base/Limits.h"

// The count is the highest object number the table covers; numbers 1 to
// count have a slot, empty or holding one node. Slots come in pages of
// kPageSlots numbers, and a page exists only while it holds a node: a writer
// that frees its objects as it goes, numbering ever higher, keeps a few pages
// whatever the numbers reached, and a file's sparse or far numbers cost a page
// each at most. Beside them the table keeps one pointer per kPageSlots numbers
// up to the highest it held (at most a megabyte at kMaxCount).
template <class Node>
class ObjNumTable
{
public:
    // Numbers per page: a page (half a kilobyte) stays among the allocator's small blocks.
    static constexpr int kPageSlots = 64;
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
        pages_.clear();
        spare_.reset();
        present_ = 0;
    }

    // The node of objNum; null outside 1 to count or for an empty slot.
    Node* Get(int64_t objNum) const
    {
        if (objNum < 1 || objNum > count_)
            return nullptr;
        const Page* page = PageOf(objNum);
        return page ? page->slots[SlotIndex(objNum)].get() : nullptr;
    }

    // Stores node in the slot of objNum, destroying what was there; false
    // outside 1 to count (the node is destroyed then).
    bool Put(int64_t objNum, std::unique_ptr<Node> node)
    {
        if (objNum < 1 || objNum > count_ || !node)
            return false;
        Page& page = MakePage(objNum);
        std::unique_ptr<Node>& slot = page.slots[SlotIndex(objNum)];
        if (!slot) {
            ++page.used;
            ++present_;
        }
        slot = std::move(node);
        return true;
    }

    // Takes the node out of the slot of objNum, leaving it empty.
    std::unique_ptr<Node> Take(int64_t objNum)
    {
        if (!Get(objNum))
            return nullptr;
        const size_t pageIndex = PageIndex(objNum);
        Page& page = *pages_[pageIndex];
        std::unique_ptr<Node> node = std::move(page.slots[SlotIndex(objNum)]);
        --present_;
        if (--page.used == 0)
            DropPage(pageIndex);
        return node;
    }

    // Calls visit(objNum, node) for every node, in ascending object numbers.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (size_t pageIndex = 0; pageIndex < pages_.size(); ++pageIndex) {
            if (!pages_[pageIndex])
                continue;
            for (size_t i = 0; i < kPageSlots; ++i) {
                if (const auto& node = pages_[pageIndex]->slots[i])
                    visit(static_cast<int32_t>(pageIndex * kPageSlots + i + 1), *node);
            }
        }
    }

    // The number of nodes held.
    int32_t GetPresentCount() const { return present_; }

private:
    struct Page
    {
        std::unique_ptr<Node> slots[kPageSlots];
        int used = 0;
    };

    static size_t PageIndex(int64_t objNum) { return static_cast<size_t>(objNum - 1) / kPageSlots; }
    static size_t SlotIndex(int64_t objNum) { return static_cast<size_t>(objNum - 1) % kPageSlots; }

    const Page* PageOf(int64_t objNum) const
    {
        const size_t pageIndex = PageIndex(objNum);
        return pageIndex < pages_.size() ? pages_[pageIndex].get() : nullptr;
    }

    Page& MakePage(int64_t objNum)
    {
        const size_t pageIndex = PageIndex(objNum);
        if (pageIndex >= pages_.size())
            pages_.resize(pageIndex + 1);
        std::unique_ptr<Page>& page = pages_[pageIndex];
        if (!page)
            page = spare_ ? std::move(spare_) : std::make_unique<Page>();
        return *page;
    }

    // An emptied page is kept for the next one needed: numbers that fill a page
    // and empty it again, row after row, reuse one.
    void DropPage(size_t pageIndex)
    {
        if (!spare_)
            spare_ = std::move(pages_[pageIndex]);
        pages_[pageIndex].reset();
    }

    void DropFrom(int32_t count)
    {
        for (int64_t objNum = count + 1; objNum <= count_; ++objNum) {
            const size_t pageIndex = PageIndex(objNum);
            if (pageIndex >= pages_.size())
                break;
            if (!pages_[pageIndex]) {
                objNum = static_cast<int64_t>(pageIndex + 1) * kPageSlots;
                continue;
            }
            Page& page = *pages_[pageIndex];
            std::unique_ptr<Node>& slot = page.slots[SlotIndex(objNum)];
            if (!slot)
                continue;
            slot.reset();
            --present_;
            if (--page.used == 0)
                DropPage(pageIndex);
        }
        pages_.resize(std::min(pages_.size(), (static_cast<size_t>(count) + kPageSlots - 1) / kPageSlots));
    }

    int32_t count_ = 0;
    int32_t present_ = 0;
    std::vector<std::unique_ptr<Page>> pages_;
    std::unique_ptr<Page> spare_;
};
