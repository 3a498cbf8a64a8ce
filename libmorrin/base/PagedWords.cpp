// PagedWords: pages of words held in memory or in an unlinked temporary file.
#include "PagedWords.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "Exception.h"
#include "FileUtil.h"

namespace {

// Keeps a long array of words in fixed-size pages, a bounded number of them in memory slots and
// the others, once written to, in a temporary file at page number times page size. An access off
// the last page used goes through PageFor, which gets a slot from FreeSlot, evicting a page if it
// must, and then reads or zeroes the words. slotOf_ and the page number in each slot mirror each
// other and have to change together.
constexpr size_t kPageBytes = PagedWords::kPageWords * sizeof(uint64_t);
const char kTempPrefix[] = "mr";

[[noreturn]] void ThrowSystem(const char* method, int errorNumber)
{
    throw Exception("PagedWords", method, kSystemError, GetSystemErrorText(errorNumber).GetText());
}

} // namespace

PagedWords::~PagedWords()
{
    Clear();
}

void PagedWords::Clear()
{
    resident_.clear();
    freeSlots_.clear();
    hand_ = 0;
    slotOf_.clear();
    onFile_.clear();
    // The cached pointer led into the pages just freed.
    lastNumber_ = -1;
    lastWords_ = nullptr;
    size_ = 0;
    if (file_ >= 0)
        close(file_);
    file_ = -1;
}

void PagedWords::Resize(int64_t size)
{
    if (size < 0)
        size = 0;
    // Rounds up: 4096 words take one page, 4097 take two.
    const int64_t pages = (size + kPageWords - 1) / kPageWords;
    if (size < size_) {
        // The tail of the last page kept is zeroed, so that growing again reads zeros.
        if (size % kPageWords != 0) {
            // Shrinking from 10000 to 5000 words keeps two pages and clears the second from word
            // 904 on. A page never written is skipped, as it reads as zeros anyway.
            if (uint64_t* words = PageFor(size, false)) {
                std::memset(words + size % kPageWords, 0,
                            static_cast<size_t>(kPageWords - size % kPageWords) * sizeof(uint64_t));
                resident_[lastSlot_].dirty = true;
            }
        }
        if (pages < static_cast<int64_t>(slotOf_.size())) {
            for (size_t slot = 0; slot < resident_.size(); ++slot) {
                if (resident_[slot].number >= pages)
                    DropPage(slot);
            }
        }
    }
    if (static_cast<size_t>(pages) != slotOf_.size()) {
        // Cutting onFile_ forgets the file's copies of dropped pages, so growing again reads zeros
        // although the old bytes are still in the file.
        slotOf_.resize(static_cast<size_t>(pages), -1);
        onFile_.resize(static_cast<size_t>(pages), false);
    }
    size_ = size;
}

bool PagedWords::IsBlankPage(int64_t index) const
{
    if (index < 0 || index >= size_)
        return true;
    size_t number = static_cast<size_t>(index / kPageWords);
    return slotOf_[number] < 0 && !onFile_[number];
}

uint64_t* PagedWords::PageFor(int64_t index, bool create) const
{
    const int64_t number = index / kPageWords;
    const auto page = static_cast<size_t>(number);
    int32_t slot = slotOf_[page];
    if (slot < 0) {
        // Reading a page never written, or storing 0 in it, takes no slot.
        if (!create && !onFile_[page])
            return nullptr;
        const size_t taken = FreeSlot();
        Page& fresh = resident_[taken];
        // A failed read leaves the slot without a page, for the hand to take again.
        if (onFile_[page])
            ReadPage(fresh, number);
        else
            std::memset(fresh.words.get(), 0, kPageBytes);
        fresh.number = number;
        fresh.dirty = false;
        slot = static_cast<int32_t>(taken);
        slotOf_[page] = slot;
    }
    Page& held = resident_[static_cast<size_t>(slot)];
    held.used = true;
    lastNumber_ = number;
    lastSlot_ = static_cast<size_t>(slot);
    lastWords_ = held.words.get();
    return lastWords_;
}

size_t PagedWords::FreeSlot() const
{
    if (!freeSlots_.empty()) {
        const size_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    if (resident_.size() < kResidentPages) {
        // Growing the vector moves the Page records but not the word arrays they own, so
        // lastWords_ stays valid.
        resident_.emplace_back();
        resident_.back().words = std::make_unique<uint64_t[]>(static_cast<size_t>(kPageWords));
        return resident_.size() - 1;
    }
    // Each page passed loses its mark, so the hand stops within two rounds.
    for (;;) {
        const size_t slot = hand_;
        hand_ = (hand_ + 1) % resident_.size();
        Page& page = resident_[slot];
        if (page.number < 0)
            return slot;
        if (page.used) {
            page.used = false;
            continue;
        }
        // A clean page needs no write: the file already has its words. If the write throws, the
        // page is still resident and dirty, so nothing is lost.
        if (page.dirty)
            WritePage(page);
        slotOf_[static_cast<size_t>(page.number)] = -1;
        page.number = -1;
        page.dirty = false;
        // Get and Set reach the last page without PageFor, so they would otherwise use this slot's
        // memory after another page has moved in.
        if (lastSlot_ == slot)
            lastNumber_ = -1;
        return slot;
    }
}

void PagedWords::DropPage(size_t slot) const
{
    Page& page = resident_[slot];
    if (lastNumber_ == page.number)
        lastNumber_ = -1;
    slotOf_[static_cast<size_t>(page.number)] = -1;
    page.number = -1;
    page.dirty = false;
    freeSlots_.push_back(slot);
}

void PagedWords::OpenFile() const
{
    // The file is first made when a dirty page is evicted, so an array that fits in the resident
    // pages never needs one.
    if (file_ >= 0)
        return;
    TempString name;
    int file = OpenTempFile(tempDir_.c_str(), kTempPrefix, &name);
    if (file < 0)
        ThrowSystem("OpenFile", errno);
    // The open descriptor keeps the nameless file alive; its space is freed on close, even if the
    // process dies.
    unlink(name.GetText());
    file_ = file;
}

void PagedWords::WritePage(const Page& page) const
{
    OpenFile();
    const off_t offset = static_cast<off_t>(page.number) * static_cast<off_t>(kPageBytes);
    const char* bytes = reinterpret_cast<const char*>(page.words.get());
    for (size_t done = 0; done < kPageBytes;) {
        ssize_t written = pwrite(file_, bytes + done, kPageBytes - done, offset + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        // A short write continues where it stopped; one that writes nothing counts as a full disk,
        // or the loop might never end.
        if (written <= 0)
            ThrowSystem("WritePage", written < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(written);
    }
    // Marked only once the whole page is written, since ReadPage expects all its bytes.
    onFile_[static_cast<size_t>(page.number)] = true;
}

void PagedWords::ReadPage(Page& page, int64_t number) const
{
    const off_t offset = static_cast<off_t>(number) * static_cast<off_t>(kPageBytes);
    char* bytes = reinterpret_cast<char*>(page.words.get());
    for (size_t done = 0; done < kPageBytes;) {
        ssize_t got = pread(file_, bytes + done, kPageBytes - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // Pages are written whole, so an early end of file is an error.
        if (got <= 0)
            ThrowSystem("ReadPage", got < 0 ? errno : EIO);
        done += static_cast<size_t>(got);
    }
}
