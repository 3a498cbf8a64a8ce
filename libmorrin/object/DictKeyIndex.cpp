// DictKeyIndex: a scan of a dictionary's bytes by the object reader's rules, and look-ups in it.
#include "DictKeyIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/PDFLexical.h"

namespace {

const char kValueOutside[] = "a value of the dictionary lies outside the data";

// A run of regular bytes as PSLoadFacade::GetToken takes it.
struct Run
{
    char text[PSLoadFacade::kTokenSize];
    int length = 0;

    bool Is(const char* word) const { return strcmp(text, word) == 0; }
};

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The bytes of a Load from its position on, through a buffer of its own: the
// scan reads every byte of a dictionary that may be tens of megabytes. The
// first read takes what the Load reads at once, each further one twice the
// last up to kMaxBlock: most dictionaries scanned are a few hundred bytes.
class ByteCursor
{
public:
    static constexpr size_t kMaxBlock = 64 * 1024;

    explicit ByteCursor(Load& in) : in_(in), base_(in.Tell()), buffer_(new unsigned char[capacity_]) {}

    int Peek() { return next_ < filled_ || Refill() ? buffer_[next_] : -1; }
    int Get() { return next_ < filled_ || Refill() ? buffer_[next_++] : -1; }
    int SkipAndPeek()
    {
        Get();
        return Peek();
    }
    int64_t Tell() const { return base_ + static_cast<int64_t>(next_); }
    // Back to an earlier position.
    bool Return(int64_t position)
    {
        if (position >= base_ && position <= Tell()) {
            next_ = static_cast<size_t>(position - base_);
            return true;
        }
        base_ = position;
        next_ = filled_ = 0;
        return in_.Seek(position) == 0;
    }
    // Hands over the buffer (capacity bytes) with the bytes read last, length
    // of them from start on.
    std::unique_ptr<unsigned char[]> TakeBuffer(int64_t& start, size_t& length, size_t& capacity)
    {
        start = base_;
        length = filled_;
        capacity = capacity_;
        next_ = filled_ = 0;
        return std::move(buffer_);
    }

private:
    bool Refill()
    {
        base_ += static_cast<int64_t>(filled_);
        next_ = 0;
        if (filled_ != 0 && capacity_ < kMaxBlock) {
            capacity_ *= 2;
            buffer_.reset(new unsigned char[capacity_]);
        }
        int64_t got = in_.Read(buffer_.get(), static_cast<int64_t>(capacity_));
        filled_ = got > 0 ? static_cast<size_t>(got) : 0;
        return filled_ > 0;
    }

    Load& in_;
    int64_t base_;
    size_t next_ = 0;
    size_t filled_ = 0;
    size_t capacity_ = Load::kBufferSize;
    std::unique_ptr<unsigned char[]> buffer_;
};

// Reads past values as CPDFObject::SerializeObject, CPDFObjRef::Parse and the
// container readers take them, keeping nothing. Every step returns false
// where the reader would fail, and also where this scan cannot be sure that
// it would not (a token long enough to be cut): the caller then leaves the
// dictionary to the reader.
class ValueScanner
{
public:
    explicit ValueScanner(Load& in) : cursor_(std::make_unique<ByteCursor>(in)) {}

    ByteCursor& Cursor() { return in_; }
    int Peek() { return in_.Peek(); }
    int Get() { return in_.Get(); }
    int64_t Tell() const { return in_.Tell(); }
    // White space and comments, as PSLoadFacade skips them.
    void SkipBlanks()
    {
        for (int c = in_.Peek(); c >= 0; c = in_.Peek()) {
            if (c == '%') {
                while (c >= 0 && c != '\r' && c != '\n')
                    c = in_.SkipAndPeek();
            } else if (PSLoadFacade::IsWhiteSpace(c)) {
                in_.Get();
            } else {
                return;
            }
        }
    }
    bool TakeRun(Run& run);
    bool TakeKeyword(const char* keyword)
    {
        Run run;
        return TakeRun(run) && run.Is(keyword);
    }
    // At "/": the name's file form to fileForm when given.
    void SkipName(std::string* fileForm);
    // At the first ">" of a dictionary's end.
    bool CloseDict();
    // One value, containers and all, that stands depth containers deep.
    bool SkipValue(int depth);

private:
    bool SkipSimple(int c);
    bool SkipLiteral();
    bool SkipHex();
    bool SkipNumberOrRef();
    std::unique_ptr<ByteCursor> cursor_;
    ByteCursor& in_ = *cursor_;
    // The containers open around the value: '[' an array, '<' a dictionary.
    std::vector<char> open_;
};

bool ValueScanner::TakeRun(Run& run)
{
    run.length = 0;
    for (int c = in_.Peek(); PSLoadFacade::IsRegular(c); c = in_.Peek()) {
        run.text[run.length++] = static_cast<char>(in_.Get());
        if (run.length == PSLoadFacade::kTokenSize - 1)
            return false;
    }
    run.text[run.length] = 0;
    return run.length > 0;
}

void ValueScanner::SkipName(std::string* fileForm)
{
    int first = in_.Get();
    if (fileForm)
        fileForm->assign(1, static_cast<char>(first));
    for (int c = in_.Peek(); PSLoadFacade::IsRegular(c); c = in_.Peek()) {
        in_.Get();
        if (fileForm)
            *fileForm += static_cast<char>(c);
    }
}

bool ValueScanner::CloseDict()
{
    if (in_.Get() != '>' || in_.Get() != '>')
        return false;
    // The reader takes a dictionary followed by "stream" as a stream.
    SkipBlanks();
    return in_.Peek() != 's';
}

bool ValueScanner::SkipValue(int depth)
{
    open_.clear();
    bool wantKey = false;
    for (;;) {
        SkipBlanks();
        int c = in_.Peek();
        if (!open_.empty() && open_.back() == '[' && c == ']') {
            in_.Get();
            open_.pop_back();
        } else if (wantKey) {
            if (c == '/') {
                SkipName(nullptr);
                wantKey = false;
                continue;
            }
            if (c != '>' || !CloseDict())
                return false;
            open_.pop_back();
        } else if (c == '[' || c == '<') {
            in_.Get();
            if (c == '<' && in_.Peek() != '<') {
                if (!SkipHex())
                    return false;
            } else {
                if (depth + static_cast<int>(open_.size()) >= CPDFObject::kMaxNesting)
                    return false;
                if (c == '<')
                    in_.Get();
                open_.push_back(static_cast<char>(c));
                wantKey = c == '<';
                continue;
            }
        } else if (!SkipSimple(c)) {
            return false;
        }
        // A value ended.
        if (open_.empty())
            return true;
        wantKey = open_.back() == '<';
    }
}

bool ValueScanner::SkipSimple(int c)
{
    Run run;
    switch (c) {
    case '/':
        SkipName(nullptr);
        return true;
    case '(':
        return SkipLiteral();
    case 't':
        return TakeKeyword("true");
    case 'f':
        return TakeKeyword("false");
    case 'n':
        return TakeKeyword("null");
    case '+':
    case '-':
    case '.':
        return TakeRun(run);
    default:
        return IsDigit(c) && SkipNumberOrRef();
    }
}

// As CPDFString's reader gathers a literal: escapes, and parentheses that nest.
bool ValueScanner::SkipLiteral()
{
    in_.Get();
    int depth = 0;
    bool escaped = false;
    for (;;) {
        int c = in_.Get();
        if (c < 0)
            return false;
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            return true;
    }
}

// After the "<" of a hexadecimal string, as CPDFString's reader gathers it.
bool ValueScanner::SkipHex()
{
    for (;;) {
        int c = in_.Get();
        if (c < 0)
            return false;
        if (c == '>')
            return true;
        if (c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
            continue;
        if (HexDigitValue(c) < 0)
            return false;
    }
}

// "N G R" is a reference when both numbers start with a digit; otherwise the
// reader takes the first token alone, as a number.
bool ValueScanner::SkipNumberOrRef()
{
    Run first, second, third;
    if (!TakeRun(first))
        return false;
    int64_t afterFirst = in_.Tell();
    SkipBlanks();
    if (!IsDigit(in_.Peek()))
        return true;
    if (!TakeRun(second))
        return false;
    SkipBlanks();
    if (in_.Peek() == 'R') {
        if (!TakeRun(third))
            return false;
        if (third.Is("R"))
            return true;
    }
    return in_.Return(afterFirst);
}

} // namespace

DictKeyIndex::DictKeyIndex() = default;

DictKeyIndex::~DictKeyIndex() = default;

bool DictKeyIndex::Build(Load& in)
{
    keys_.clear();
    buckets_.clear();
    valueOffsets_.clear();
    blockLoad_.reset();
    block_.reset();
    blockLength_ = blockCapacity_ = 0;
    ValueScanner scan(in);
    auto fail = [this] {
        keys_.clear();
        keys_.shrink_to_fit();
        buckets_.clear();
        buckets_.shrink_to_fit();
        valueOffsets_.clear();
        valueOffsets_.shrink_to_fit();
        return false;
    };
    scan.SkipBlanks();
    start_ = scan.Tell();
    if (scan.Get() != '<' || scan.Get() != '<')
        return fail();
    Scanned scanned;
    std::string fileForm;
    for (;;) {
        scan.SkipBlanks();
        int c = scan.Peek();
        if (c == '>') {
            if (scan.Tell() - start_ > UINT32_MAX)
                return fail();
            end_ = static_cast<uint32_t>(scan.Tell() - start_);
            if (!scan.CloseDict())
                return fail();
            break;
        }
        if (c != '/')
            return fail();
        scan.SkipName(&fileForm);
        if (scan.Tell() - start_ > UINT32_MAX || !scanned.AddKey(fileForm, static_cast<uint32_t>(scan.Tell() - start_)) ||
            !scan.SkipValue(1))
            return fail();
    }
    if (!scan.TakeKeyword("endobj"))
        return fail();
    scanEnd_ = scan.Tell();
    scanned.SortKeys();
    if (!Pack(scanned))
        return fail();
    block_ = scan.Cursor().TakeBuffer(blockStart_, blockLength_, blockCapacity_);
    return true;
}

bool DictKeyIndex::Scanned::AddKey(const std::string& fileForm, uint32_t valueOffset)
{
    constexpr uint8_t kLongKey = 255;
    if (keys.size() > UINT32_MAX)
        return false;
    auto keyStart = static_cast<uint32_t>(keys.size());
    // Most keys hold no escape: their bytes are the file form's after the "/".
    bool plain = fileForm.find('#') == std::string::npos;
    std::string decoded = plain ? std::string() : DecodePDFName(fileForm.data(), static_cast<long>(fileForm.size()));
    size_t length = plain ? fileForm.size() - 1 : decoded.size();
    if (length > UINT32_MAX)
        return false;
    if (length < kLongKey) {
        keys += static_cast<char>(length);
    } else {
        auto longLength = static_cast<uint32_t>(length);
        keys += static_cast<char>(kLongKey);
        keys.append(reinterpret_cast<const char*>(&longLength), sizeof longLength);
    }
    if (plain)
        keys.append(fileForm, 1, std::string::npos);
    else
        keys += decoded;
    entries.push_back(Entry{keyStart, valueOffset});
    return true;
}

const char* DictKeyIndex::Scanned::KeyOf(const Entry& entry, size_t& length) const
{
    const char* at = keys.data() + entry.keyStart;
    auto shortLength = static_cast<uint8_t>(*at);
    if (shortLength < 255) {
        length = shortLength;
        return at + 1;
    }
    uint32_t longLength = 0;
    memcpy(&longLength, at + 1, sizeof longLength);
    length = longLength;
    return at + 1 + sizeof longLength;
}

void DictKeyIndex::Scanned::SortKeys()
{
    auto less = [this](const Entry& a, const Entry& b) {
        size_t lengthA = 0, lengthB = 0;
        const char* keyA = KeyOf(a, lengthA);
        const char* keyB = KeyOf(b, lengthB);
        return std::string_view(keyA, lengthA) < std::string_view(keyB, lengthB);
    };
    // Files mostly list their keys in order already.
    if (!std::is_sorted(entries.begin(), entries.end(), less))
        std::stable_sort(entries.begin(), entries.end(), less);
    // Of a key given twice the reader keeps the value read last.
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        bool repeated = i + 1 < entries.size() && !less(entries[i], entries[i + 1]);
        if (!repeated)
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

namespace {

void PutCount(std::string& out, size_t count)
{
    for (; count >= 0x80; count >>= 7)
        out += static_cast<char>(0x80 | (count & 0x7F));
    out += static_cast<char>(count);
}

size_t TakeCount(const unsigned char*& at)
{
    size_t count = 0;
    for (int shift = 0;; shift += 7) {
        unsigned char byte = *at++;
        count |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return count;
    }
}

// Walks the keys of one bucket of the packed form in order, each whole in Key().
class BucketCursor
{
public:
    BucketCursor(const std::string& keys, uint32_t start)
        : at_(reinterpret_cast<const unsigned char*>(keys.data()) + start)
    {
    }
    std::string_view Next()
    {
        size_t shared = TakeCount(at_);
        size_t rest = TakeCount(at_);
        key_.resize(shared);
        key_.append(reinterpret_cast<const char*>(at_), rest);
        at_ += rest;
        return key_;
    }

private:
    const unsigned char* at_;
    std::string key_;
};

} // namespace

bool DictKeyIndex::Pack(const Scanned& scanned)
{
    const size_t count = scanned.entries.size();
    std::string_view previous;
    valueOffsets_.reserve(count);
    buckets_.reserve((count + kBucketSize - 1) / kBucketSize);
    for (size_t i = 0; i < count; ++i) {
        size_t length = 0;
        const char* bytes = scanned.KeyOf(scanned.entries[i], length);
        std::string_view key(bytes, length);
        size_t shared = 0;
        if (i % kBucketSize == 0) {
            if (keys_.size() > UINT32_MAX)
                return false;
            buckets_.push_back(static_cast<uint32_t>(keys_.size()));
        } else {
            size_t most = std::min(previous.size(), key.size());
            while (shared < most && previous[shared] == key[shared])
                ++shared;
        }
        PutCount(keys_, shared);
        PutCount(keys_, key.size() - shared);
        keys_.append(key.substr(shared));
        valueOffsets_.push_back(scanned.entries[i].valueOffset);
        previous = key;
    }
    keys_.shrink_to_fit();
    return true;
}

int64_t DictKeyIndex::IndexOf(const char* key, size_t length) const
{
    const std::string_view wanted(key, length);
    // The last bucket whose first key is not after the one wanted.
    auto after = std::upper_bound(buckets_.begin(), buckets_.end(), wanted, [this](std::string_view value, uint32_t start) {
        return value < BucketCursor(keys_, start).Next();
    });
    if (after == buckets_.begin())
        return -1;
    const size_t bucket = static_cast<size_t>(after - buckets_.begin()) - 1;
    BucketCursor cursor(keys_, buckets_[bucket]);
    const size_t end = std::min(valueOffsets_.size(), (bucket + 1) * kBucketSize);
    for (size_t index = bucket * kBucketSize; index < end; ++index) {
        std::string_view found = cursor.Next();
        if (found == wanted)
            return static_cast<int64_t>(index);
        if (found > wanted)
            return -1;
    }
    return -1;
}

bool DictKeyIndex::Holds(int64_t start, int64_t end) const
{
    return block_ && start >= blockStart_ && end <= blockStart_ + static_cast<int64_t>(blockLength_);
}

std::unique_ptr<CPDFAtom> DictKeyIndex::GetValue(CPDFDoc* doc, Load& in, const CPDFObjKey& objectKey, const char* key,
                                                 size_t length)
{
    int64_t index = IndexOf(key, length);
    if (index < 0)
        return nullptr;
    const auto at = static_cast<size_t>(index);
    // The value ends before the next key, and a value that starts later
    // stands after a key: so the reader, which looks at most to the next key
    // past a value, reads it from these bytes as it reads it from the file.
    uint32_t bound = end_;
    if (at + 1 < valueOffsets_.size() && valueOffsets_[at + 1] > valueOffsets_[at])
        bound = valueOffsets_[at + 1];
    Load& source = ReaderOf(in, start_ + valueOffsets_[at], start_ + bound);
    // Read as the dictionary's reader reads an entry's value, one level down.
    std::unique_ptr<CPDFAtom> value = CPDFObjRef::Parse(source);
    if (!value)
        value = CPDFObject::SerializeObject(doc, source, objectKey, 1);
    if (value)
        return value;
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(source, token, ReadFault::kValue, "CPDFDict");
    ThrowReadFault("CPDFDict", "Serialize", ReadFault::kValue, token);
}

Load& DictKeyIndex::ReaderOf(Load& in, int64_t valueStart, int64_t valueEnd)
{
    if (!Holds(valueStart, valueEnd) && valueEnd - valueStart <= static_cast<int64_t>(ByteCursor::kMaxBlock)) {
        if (blockCapacity_ < ByteCursor::kMaxBlock) {
            block_.reset(new unsigned char[ByteCursor::kMaxBlock]);
            blockCapacity_ = ByteCursor::kMaxBlock;
        }
        blockLength_ = 0;
        blockLoad_.reset();
        if (in.Seek(valueStart) != 0)
            ThrowIOError("CPDFDict", "Serialize", kValueOutside);
        int64_t got = in.Read(block_.get(), std::min<int64_t>(ByteCursor::kMaxBlock, start_ + end_ - valueStart));
        blockStart_ = valueStart;
        blockLength_ = got > 0 ? static_cast<size_t>(got) : 0;
    }
    if (!Holds(valueStart, valueEnd)) {
        if (in.Seek(valueStart) != 0)
            ThrowIOError("CPDFDict", "Serialize", kValueOutside);
        return in;
    }
    // Past the value the block holds the file's own bytes, or ends.
    if (!blockLoad_) {
        blockLoad_ = std::make_unique<StrLoad>();
        blockLoad_->Open(block_.get(), static_cast<int64_t>(blockLength_));
    }
    if (blockLoad_->Seek(valueStart - blockStart_) != 0)
        ThrowIOError("CPDFDict", "Serialize", kValueOutside);
    return *blockLoad_;
}
