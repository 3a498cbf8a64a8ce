// ObjHeaderIndex: one scan of a file for its "N G obj" headers, and their look-up.
#include "ObjHeaderIndex.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "base/Limits.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "object/CPDFObject.h"

namespace {

const char kObj[] = "obj";
const char kStream[] = "stream";
const char kEndStream[] = "endstream";
// Bytes looked at after a position: "endstream" and the byte that ends it.
const size_t kLookAhead = sizeof kEndStream;
// The most digits of a number in a header (a 32-bit value).
const size_t kHeaderDigits = 10;

} // namespace

// Walks the file through a window of blocks that keeps kHeaderReach bytes
// before the position scanned, so that a header is read back from its "obj".
class ObjHeaderIndex::Scanner
{
public:
    Scanner(Load& in, std::vector<Header>& headers) : in_(in), headers_(headers) {}

    void Run()
    {
        if (in_.Seek(0) != 0)
            return;
        for (bool more = true; more;) {
            more = Refill();
            size_t stop = more ? window_.size() - kLookAhead : window_.size();
            for (; at_ < stop; ++at_)
                Step();
        }
    }

private:
    // Drops what lies beyond reach behind the position and appends a block;
    // false once the end of the input is read.
    bool Refill()
    {
        size_t keepFrom = at_ > static_cast<size_t>(Limits::kHeaderReach) ? at_ - Limits::kHeaderReach : 0;
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
        base_ += static_cast<int64_t>(keepFrom);
        at_ -= keepFrom;
        size_t old = window_.size();
        window_.resize(old + static_cast<size_t>(Limits::kHeaderScanBlock));
        int64_t got = in_.Read(window_.data() + old, Limits::kHeaderScanBlock);
        window_.resize(old + static_cast<size_t>(got > 0 ? got : 0));
        return got == Limits::kHeaderScanBlock;
    }

    // The byte at index, -1 outside the window.
    int ByteAt(size_t index) const { return index < window_.size() ? window_[index] : -1; }

    bool KeywordAt(size_t index, const char* keyword) const
    {
        size_t length = strlen(keyword);
        return index + length <= window_.size() && memcmp(window_.data() + index, keyword, length) == 0;
    }

    void Step()
    {
        if (inStream_) {
            if (window_[at_] == 'e' && KeywordAt(at_, kEndStream)) {
                inStream_ = false;
                at_ += sizeof kEndStream - 2;
            }
            return;
        }
        if (window_[at_] == 'o' && KeywordAt(at_, kObj) && !PSLoadFacade::IsRegular(ByteAt(at_ + 3)))
            ReadHeaderBefore(at_);
        else if (window_[at_] == 's' && StreamStartsAt(at_))
            inStream_ = true;
    }

    // "stream" after a delimiter or white space, ended by an end of line.
    bool StreamStartsAt(size_t index) const
    {
        if (!KeywordAt(index, kStream) || (index == 0 && base_ > 0))
            return false;
        int before = index > 0 ? window_[index - 1] : ' ';
        int after = ByteAt(index + sizeof kStream - 1);
        return !PSLoadFacade::IsRegular(before) && (after == '\r' || after == '\n');
    }

    // Steps back over white space from index - 1 (at least one byte of it);
    // the index after the last byte that is not white space, or 0 when none.
    size_t SkipBlanksBack(size_t index) const
    {
        size_t blanks = 0;
        while (index > 0 && PSLoadFacade::IsWhiteSpace(window_[index - 1])) {
            --index;
            ++blanks;
        }
        return blanks > 0 ? index : SIZE_MAX;
    }

    // Steps back over the digits that end before index; their value, or -1
    // for none, too many or a value beyond 32 bits. index moves to the first.
    int64_t DigitsBack(size_t& index) const
    {
        size_t end = index;
        while (index > 0 && end - index < kHeaderDigits + 1 && window_[index - 1] >= '0' && window_[index - 1] <= '9')
            --index;
        if (index == end || end - index > kHeaderDigits)
            return -1;
        int64_t value = 0;
        for (size_t i = index; i < end; ++i)
            value = value * 10 + (window_[i] - '0');
        return value <= INT32_MAX ? value : -1;
    }

    // Notes the header "N G" that stands before the "obj" at index, if one does.
    void ReadHeaderBefore(size_t index)
    {
        size_t cursor = SkipBlanksBack(index);
        if (cursor == SIZE_MAX)
            return;
        int64_t genNum = DigitsBack(cursor);
        cursor = genNum < 0 ? SIZE_MAX : SkipBlanksBack(cursor);
        if (cursor == SIZE_MAX)
            return;
        int64_t objNum = DigitsBack(cursor);
        if (objNum < 0)
            return;
        // The number starts a token: the file's start or a byte that ends one before it.
        bool startsToken = cursor > 0 ? !PSLoadFacade::IsRegular(window_[cursor - 1]) : base_ == 0;
        if (startsToken)
            headers_.push_back({static_cast<int32_t>(objNum), static_cast<int32_t>(genNum),
                                base_ + static_cast<int64_t>(cursor)});
    }

    Load& in_;
    std::vector<Header>& headers_;
    std::vector<unsigned char> window_;
    int64_t base_ = 0;
    size_t at_ = 0;
    bool inStream_ = false;
};

void ObjHeaderIndex::Build(Load& in)
{
    headers_.clear();
    Scanner(in, headers_).Run();
    std::sort(headers_.begin(), headers_.end(), [](const Header& a, const Header& b) {
        return std::tie(a.objNum, a.genNum, a.position) < std::tie(b.objNum, b.genNum, b.position);
    });
    headers_.shrink_to_fit();
}

ObjHeaderIndex::Found ObjHeaderIndex::Find(const CPDFObjRef& reference) const
{
    auto byNumber = [](const Header& a, const Header& b) {
        return std::tie(a.objNum, a.genNum) < std::tie(b.objNum, b.genNum);
    };
    Header key{reference.objNum, reference.genNum, 0};
    auto [first, last] = std::equal_range(headers_.begin(), headers_.end(), key, byNumber);
    Found found;
    found.count = static_cast<int>(std::min<std::ptrdiff_t>(last - first, 2));
    if (found.count > 0)
        found.first = first->position;
    if (found.count > 1)
        found.second = (first + 1)->position;
    return found;
}
