// PagedWords: pages of words held in memory or in an unlinked temporary file.
#include "PagedWords.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "Exception.h"
#include "FileUtil.h"

namespace {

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
    slotOf_.clear();
    onFile_.clear();
    size_ = 0;
    if (file_ >= 0)
        close(file_);
    file_ = -1;
}

void PagedWords::Resize(int64_t size)
{
    if (size < 0)
        size = 0;
    const int64_t pages = (size + kPageWords - 1) / kPageWords;
    if (size < size_) {
        // The tail of the last page kept is zeroed, so that growing again reads zeros.
        if (size % kPageWords != 0) {
            if (uint64_t* words = PageFor(size, false)) {
                std::memset(words + size % kPageWords, 0,
                            static_cast<size_t>(kPageWords - size % kPageWords) * sizeof(uint64_t));
                resident_[static_cast<size_t>(slotOf_[static_cast<size_t>(size / kPageWords)])].dirty = true;
            }
        }
        for (Page& page : resident_) {
            if (page.number >= pages) {
                slotOf_[static_cast<size_t>(page.number)] = -1;
                page.number = -1;
                page.dirty = false;
            }
        }
    }
    slotOf_.resize(static_cast<size_t>(pages), -1);
    onFile_.resize(static_cast<size_t>(pages), false);
    size_ = size;
}

uint64_t PagedWords::Get(int64_t index) const
{
    if (index < 0 || index >= size_)
        return 0;
    const uint64_t* words = PageFor(index, false);
    return words ? words[index % kPageWords] : 0;
}

void PagedWords::Set(int64_t index, uint64_t word)
{
    if (index < 0 || index >= size_)
        return;
    uint64_t* words = PageFor(index, word != 0);
    if (!words)
        return;
    words[index % kPageWords] = word;
    resident_[static_cast<size_t>(slotOf_[static_cast<size_t>(index / kPageWords)])].dirty = true;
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
    int32_t slot = slotOf_[static_cast<size_t>(number)];
    if (slot >= 0) {
        Page& page = resident_[static_cast<size_t>(slot)];
        page.lastUse = ++clock_;
        return page.words.get();
    }
    if (!create && !onFile_[static_cast<size_t>(number)])
        return nullptr;
    Page& page = FreeSlot();
    if (onFile_[static_cast<size_t>(number)])
        ReadPage(page, number);
    else
        std::memset(page.words.get(), 0, kPageBytes);
    page.number = number;
    page.lastUse = ++clock_;
    page.dirty = false;
    slotOf_[static_cast<size_t>(number)] = static_cast<int32_t>(&page - resident_.data());
    return page.words.get();
}

// An unused slot, a new one while there is room, else the least recently used
// page written out first.
PagedWords::Page& PagedWords::FreeSlot() const
{
    Page* chosen = nullptr;
    for (Page& page : resident_) {
        if (page.number < 0)
            return page;
        if (!chosen || page.lastUse < chosen->lastUse)
            chosen = &page;
    }
    if (resident_.size() < kResidentPages || !chosen) {
        resident_.emplace_back();
        resident_.back().words = std::make_unique<uint64_t[]>(static_cast<size_t>(kPageWords));
        return resident_.back();
    }
    if (chosen->dirty)
        WritePage(*chosen);
    slotOf_[static_cast<size_t>(chosen->number)] = -1;
    chosen->number = -1;
    return *chosen;
}

void PagedWords::OpenFile() const
{
    if (file_ >= 0)
        return;
    TempString name;
    int file = OpenTempFile(tempDir_.c_str(), kTempPrefix, &name);
    if (file < 0)
        ThrowSystem("OpenFile", errno);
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
        if (written <= 0)
            ThrowSystem("WritePage", written < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(written);
    }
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
        if (got <= 0)
            ThrowSystem("ReadPage", got < 0 ? errno : EIO);
        done += static_cast<size_t>(got);
    }
}
