// PagedWords: a growable array of 64-bit words whose memory stays bounded:
// pages beyond a few are moved to an unlinked temporary file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Words never written read as 0 and take no memory. At most kResidentPages
// pages are held in memory; when another is needed, one not used since the
// eviction hand last passed it goes to the file (the clock approximation of
// least recently used). File errors throw Exception ("PagedWords").
class PagedWords
{
public:
    // Pages of 32 KB, at most 1 MB of them in memory: a page moves to or from
    // the file in one system call, and large ones keep such calls few.
    static constexpr int64_t kPageWords = 4096;
    static constexpr size_t kResidentPages = 32;

    PagedWords() = default;
    PagedWords(const PagedWords&) = delete;
    PagedWords& operator=(const PagedWords&) = delete;
    ~PagedWords();

    // The folder of the temporary file (empty: $TMPDIR, else /tmp).
    void SetTempDir(const char* directory) { tempDir_ = directory ? directory : ""; }

    int64_t GetSize() const { return size_; }
    // Grows with zero words, or shrinks dropping the words cut off.
    void Resize(int64_t size);
    // The word at index; 0 outside the array.
    uint64_t Get(int64_t index) const
    {
        if (index < 0 || index >= size_)
            return 0;
        // Most accesses stay on the page of the one before: no lookup then.
        if (index / kPageWords == lastNumber_)
            return lastWords_[index % kPageWords];
        const uint64_t* words = PageFor(index, false);
        return words ? words[index % kPageWords] : 0;
    }
    // Stores word at index, which must lie inside the array.
    void Set(int64_t index, uint64_t word)
    {
        if (index < 0 || index >= size_)
            return;
        if (index / kPageWords != lastNumber_ && !PageFor(index, word != 0))
            return;
        lastWords_[index % kPageWords] = word;
        resident_[lastSlot_].dirty = true;
    }
    // True when the page of index holds no word ever written (a fast skip).
    bool IsBlankPage(int64_t index) const;
    // Frees every page and the file; the size becomes 0.
    void Clear();

private:
    struct Page
    {
        int64_t number = -1;
        // Used since the eviction hand last passed it.
        bool used = false;
        bool dirty = false;
        std::unique_ptr<uint64_t[]> words;
    };

    // The resident page holding index, brought in (and a page evicted) when
    // needed, and made the last page used; null for a page that was never
    // written and create false.
    uint64_t* PageFor(int64_t index, bool create) const;
    // A slot to put a page in: a free one, a new one while there is room, else
    // the page the eviction hand stops at, written out first.
    size_t FreeSlot() const;
    // Takes the page out of its slot, which becomes free.
    void DropPage(size_t slot) const;
    void WritePage(const Page& page) const;
    void ReadPage(Page& page, int64_t number) const;
    void OpenFile() const;

    int64_t size_ = 0;
    std::string tempDir_;
    mutable std::vector<Page> resident_;
    // Slots of resident_ that hold no page.
    mutable std::vector<size_t> freeSlots_;
    // The slot the eviction hand looks at next.
    mutable size_t hand_ = 0;
    // Per page: its slot in resident_, -1 when not resident.
    mutable std::vector<int32_t> slotOf_;
    // Per page: its words are in the file.
    mutable std::vector<bool> onFile_;
    // The page used last: its number (-1: none), slot and words.
    mutable int64_t lastNumber_ = -1;
    mutable size_t lastSlot_ = 0;
    mutable uint64_t* lastWords_ = nullptr;
    mutable int file_ = -1;
};
