// DictKeyIndex: a scan of a dictionary's bytes by the object reader's rules, and look-ups in it.
#include "DictKeyIndex.h"

#include <algorithm>
#include <cstring>

#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/PDFLexical.h"

namespace {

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

// Reads past values as CPDFObject::SerializeObject, CPDFObjRef::Parse and the
// container readers take them, keeping nothing. Every step returns false
// where the reader would fail, and also where this scan cannot be sure that
// it would not (a token long enough to be cut): the caller then leaves the
// dictionary to the reader.
class ValueScanner
{
public:
    explicit ValueScanner(Load& in) : in_(in), blanks_(&in) {}

    void SkipBlanks()
    {
        while (blanks_.SkipWhiteSpace() > 0 || blanks_.SkipComment() > 0) {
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
    // Back to position, inside the buffer where the bytes are still there.
    bool Return(int64_t position) { return in_.Back(static_cast<long>(in_.Tell() - position)) >= 0 || in_.Seek(position) == 0; }

    Load& in_;
    PSLoadFacade blanks_;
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
    return Return(afterFirst);
}

} // namespace

DictKeyIndex::DictKeyIndex() = default;

DictKeyIndex::~DictKeyIndex() = default;

bool DictKeyIndex::Build(Load& in)
{
    keys_.clear();
    entries_.clear();
    values_.clear();
    ValueScanner scan(in);
    auto fail = [this] {
        keys_.clear();
        keys_.shrink_to_fit();
        entries_.clear();
        entries_.shrink_to_fit();
        return false;
    };
    scan.SkipBlanks();
    if (in.Get() != '<' || in.Get() != '<')
        return fail();
    std::string fileForm;
    for (;;) {
        scan.SkipBlanks();
        int c = in.Peek();
        if (c == '>') {
            if (!scan.CloseDict())
                return fail();
            break;
        }
        if (c != '/')
            return fail();
        scan.SkipName(&fileForm);
        if (!AddKey(fileForm, in.Tell()) || !scan.SkipValue(1))
            return fail();
    }
    if (!scan.TakeKeyword("endobj"))
        return fail();
    SortKeys();
    return true;
}

bool DictKeyIndex::AddKey(const std::string& fileForm, int64_t valuePosition)
{
    std::string key = DecodePDFName(fileForm.data(), static_cast<long>(fileForm.size()));
    if (keys_.size() + key.size() > UINT32_MAX)
        return false;
    entries_.push_back(Entry{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), valuePosition});
    keys_ += key;
    return true;
}

int DictKeyIndex::Compare(const Entry& entry, const char* key, size_t length) const
{
    size_t common = std::min<size_t>(entry.keyLength, length);
    int order = common ? memcmp(keys_.data() + entry.keyStart, key, common) : 0;
    if (order != 0)
        return order;
    return entry.keyLength < length ? -1 : (entry.keyLength > length ? 1 : 0);
}

void DictKeyIndex::SortKeys()
{
    auto less = [this](const Entry& a, const Entry& b) {
        return Compare(a, keys_.data() + b.keyStart, b.keyLength) < 0;
    };
    // Files mostly list their keys in order already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), less))
        std::stable_sort(entries_.begin(), entries_.end(), less);
    // Of a key given twice the reader keeps the value read last.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        bool repeated = i + 1 < entries_.size() && !less(entries_[i], entries_[i + 1]);
        if (!repeated)
            entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
}

CPDFAtom* DictKeyIndex::GetAtom(CPDFDoc* doc, Load& in, const CPDFObjKey& objectKey, const char* key, size_t length)
{
    auto found = std::lower_bound(entries_.begin(), entries_.end(), 0, [&](const Entry& entry, int) {
        return Compare(entry, key, length) < 0;
    });
    if (found == entries_.end() || Compare(*found, key, length) != 0)
        return nullptr;
    auto index = static_cast<size_t>(found - entries_.begin());
    std::unique_ptr<CPDFAtom>& value = values_[index];
    if (value)
        return value.get();
    if (in.Seek(found->valuePosition) != 0)
        throw CPDFException("CPDFDict", "Serialize", kInvalidFormat, "ioerror");
    // Read as the dictionary's reader reads an entry's value, one level down.
    value = CPDFObjRef::Parse(in);
    if (!value)
        value = CPDFObject::SerializeObject(doc, in, objectKey, 1);
    if (!value)
        throw CPDFException("CPDFDict", "Serialize", kInvalidFormat, "invalidtoken");
    return value.get();
}
