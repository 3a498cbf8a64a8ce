// PagedWords: a growable array of 64-bit words whose memory stays bounded:
// pages beyond a few are moved to an unlinked temporary file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Words never written read as 0 and take no memory. At most kResidentPages
// pages are held in memory; the one used least recently goes to the file
// when another is needed. File errors throw Exception ("PagedWords").
class PagedWords
{
public:
    static constexpr int64_t kPageWords = 512;
    static constexpr size_t kResidentPages = 256;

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
    uint64_t Get(int64_t index) const;
    // Stores word at index, which must lie inside the array.
    void Set(int64_t index, uint64_t word);
    // True when the page of index holds no word ever written (a fast skip).
    bool IsBlankPage(int64_t index) const;
    // Frees every page and the file; the size becomes 0.
    void Clear();

private:
    struct Page
    {
        int64_t number = -1;
        uint64_t lastUse = 0;
        bool dirty = false;
        std::unique_ptr<uint64_t[]> words;
    };

    // The resident page holding index, brought in (and a page evicted) when needed;
    // null for a page that was never written and create false.
    uint64_t* PageFor(int64_t index, bool create) const;
    Page& FreeSlot() const;
    void WritePage(const Page& page) const;
    void ReadPage(Page& page, int64_t number) const;
    void OpenFile() const;

    int64_t size_ = 0;
    std::string tempDir_;
    mutable std::vector<Page> resident_;
    // Per page: its slot in resident_, -1 when not resident.
    mutable std::vector<int32_t> slotOf_;
    // Per page: its words are in the file.
    mutable std::vector<bool> onFile_;
    mutable uint64_t clock_ = 0;
    mutable int file_ = -1;
};
