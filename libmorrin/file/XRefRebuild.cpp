// XRefRebuild: the token scan of a whole file for its object headers, trailers
// and the Type of each object, and the look-up of what it found.
#include "XRefRebuild.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Limits.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"

namespace {

const char kEndStream[] = "endstream";
const char kEndObj[] = "endobj";
const char kObj[] = "obj";
// The most digits of a number in a header (a 32-bit value).
const int kHeaderDigits = 10;
// A token is kept only this long: longer ones are no keyword, number or name
// that the scan looks for.
const int kKeptToken = 16;
// Bytes kept before a block's start, so that a look back of a few bytes
// does not read the block again.
const int64_t kBackReach = 64;

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Reads the file once from its start, token by token, noting each header and
// what its object's dictionary says of it.
class XRefRebuild::Scanner
{
public:
    Scanner(Load& in, XRefRebuild& found) : in_(in), found_(found), size_(in.GetSize()) {}

    void Run(int64_t start)
    {
        for (int64_t pos = start; pos >= 0 && pos < size_;) {
            int c = At(pos);
            if (c < 0)
                return;
            pos = Step(pos, c);
        }
    }

private:
    struct Token
    {
        enum Kind { kNone, kInteger, kWord, kName, kOther };
        Kind kind = kNone;
        int64_t value = -1;
        int64_t position = -1;
        char text[kKeptToken + 1] = {};
    };

    // The byte at pos, -1 outside the input.
    int At(int64_t pos)
    {
        if (pos < 0 || pos >= size_)
            return -1;
        if (pos < base_ || pos >= base_ + blockLength_)
            Fill(pos);
        return pos < base_ + blockLength_ ? block_[static_cast<size_t>(pos - base_)] : -1;
    }

    void Fill(int64_t pos)
    {
        base_ = std::max<int64_t>(0, pos - kBackReach);
        block_.resize(static_cast<size_t>(Limits::kHeaderScanBlock));
        int64_t got = in_.Seek(base_) == 0 ? in_.Read(block_.data(), Limits::kHeaderScanBlock) : 0;
        blockLength_ = got > 0 ? got : 0;
    }

    bool KeywordAt(int64_t pos, const char* keyword)
    {
        for (size_t i = 0; keyword[i]; ++i)
            if (At(pos + static_cast<int64_t>(i)) != keyword[i])
                return false;
        return !PSLoadFacade::IsRegular(At(pos + static_cast<int64_t>(strlen(keyword))));
    }

    // Reads the token or the piece of syntax at pos; where the scan goes on.
    int64_t Step(int64_t pos, int c)
    {
        if (PSLoadFacade::IsWhiteSpace(c))
            return pos + 1;
        switch (c) {
        case '%':
            return AfterComment(pos);
        case '(':
            return Other(pos, AfterString(pos));
        case '<':
            if (At(pos + 1) == '<') {
                ++depth_;
                return Other(pos, pos + 2);
            }
            return Other(pos, AfterHexString(pos));
        case '>':
            if (At(pos + 1) == '>') {
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                return Other(pos, pos + 2);
            }
            return Other(pos, pos + 1);
        case '/':
            return Regular(pos + 1, Token::kName);
        default:
            if (PSLoadFacade::IsDelimiter(c))
                return Other(pos, pos + 1);
            return Regular(pos, Token::kWord);
        }
    }

    int64_t AfterComment(int64_t pos)
    {
        for (int c = At(pos); c >= 0 && c != '\r' && c != '\n'; c = At(++pos)) {
        }
        return pos;
    }

    // After the string that opens at pos: escapes taken, parentheses nested.
    int64_t AfterString(int64_t pos)
    {
        int64_t nesting = 0;
        for (int c = At(pos); c >= 0; c = At(++pos)) {
            if (c == '\\')
                ++pos;
            else if (c == '(')
                ++nesting;
            else if (c == ')' && --nesting == 0)
                return pos + 1;
        }
        return pos;
    }

    // After the hex string that opens at pos; a byte that no hex string holds
    // ends it there, so that a lone "<" does not hide the rest of the file.
    int64_t AfterHexString(int64_t pos)
    {
        for (int c = At(++pos); c >= 0; c = At(++pos)) {
            if (c == '>')
                return pos + 1;
            if (!isxdigit(c) && !PSLoadFacade::IsWhiteSpace(c))
                return pos;
        }
        return pos;
    }

    int64_t Other(int64_t pos, int64_t end)
    {
        Token token;
        token.kind = Token::kOther;
        token.position = pos;
        Take(token);
        return end;
    }

    // A word, a number or (kind kName, from after the slash) a name.
    int64_t Regular(int64_t pos, Token::Kind kind)
    {
        Token token;
        token.kind = kind;
        token.position = kind == Token::kName ? pos - 1 : pos;
        int64_t end = pos;
        for (int c = At(end); PSLoadFacade::IsRegular(c); c = At(++end)) {
            if (end - pos < kKeptToken)
                token.text[end - pos] = static_cast<char>(c);
        }
        if (end - pos > kKeptToken) {
            token.kind = Token::kOther;
        } else if (kind == Token::kWord && IsNumber(token.text)) {
            token.kind = Token::kInteger;
            token.value = std::stoll(token.text);
        }
        if (token.kind == Token::kWord && strcmp(token.text, "stream") == 0) {
            int64_t data = StreamDataAt(end);
            if (data >= 0)
                return AfterStream(data);
        }
        Take(token);
        return end;
    }

    static bool IsNumber(const char* text)
    {
        size_t length = strlen(text);
        if (length == 0 || length > static_cast<size_t>(kHeaderDigits))
            return false;
        for (size_t i = 0; i < length; ++i)
            if (!IsDigit(text[i]))
                return false;
        return std::stoll(text) <= INT32_MAX;
    }

    // Where a stream's data start after the keyword "stream" that ends at
    // pos: past blanks and one end of line; -1 when no end of line follows.
    int64_t StreamDataAt(int64_t pos)
    {
        int c = At(pos);
        while (c == ' ' || c == '\t')
            c = At(++pos);
        if (c == '\n')
            return pos + 1;
        if (c != '\r')
            return -1;
        return At(pos + 1) == '\n' ? pos + 2 : pos + 1;
    }

    // Passes the data of the stream that starts at data: by the object's
    // Length where "endstream" stands there, else up to the first "endstream"
    // that ends the object. Without one the data are read as tokens.
    int64_t AfterStream(int64_t data)
    {
        Forget();
        int64_t after = -1;
        if (lengthValue_ >= 0 && lengthValue_ <= size_ - data)
            after = EndStreamAt(data + lengthValue_);
        if (after < 0)
            after = FindEndStream(data);
        return after >= 0 ? after : data;
    }

    // After the keyword "endstream" that stands at pos past white space; -1 when none does.
    int64_t EndStreamAt(int64_t pos)
    {
        while (PSLoadFacade::IsWhiteSpace(At(pos)))
            ++pos;
        return KeywordAt(pos, kEndStream) ? pos + static_cast<int64_t>(sizeof kEndStream - 1) : -1;
    }

    // After the first "endstream" at or after from that ends an object; -1
    // when none does. The answer is kept: a search from a later place that
    // lies before it finds the same, so the file is searched once in all.
    int64_t FindEndStream(int64_t from)
    {
        const int64_t keyword = static_cast<int64_t>(sizeof kEndStream - 1);
        if (searchedFrom_ >= 0 && from >= searchedFrom_ && (searchFound_ < 0 || from <= searchFound_ - keyword))
            return searchFound_;
        searchedFrom_ = from;
        searchFound_ = -1;
        // The keyword may follow the data without an end of line ("Qendstream"), as
        // some writers put it and other readers take it.
        for (int64_t pos = from;; ++pos) {
            int c = At(pos);
            if (c < 0)
                return -1;
            if (c == 'e' && KeywordAt(pos, kEndStream)) {
                int64_t after = pos + static_cast<int64_t>(sizeof kEndStream - 1);
                if (EndsObject(after))
                    return searchFound_ = after;
            }
        }
    }

    // True when what follows pos, past white space, ends an object: "endobj",
    // the next header or the end of the file.
    bool EndsObject(int64_t pos)
    {
        if (!PSLoadFacade::IsWhiteSpace(At(pos)) && At(pos) >= 0)
            return false;
        while (PSLoadFacade::IsWhiteSpace(At(pos)))
            ++pos;
        if (At(pos) < 0 || KeywordAt(pos, kEndObj))
            return true;
        for (int number = 0; number < 2; ++number) {
            int digits = 0;
            for (; IsDigit(At(pos)); ++pos)
                if (++digits > kHeaderDigits)
                    return false;
            if (digits == 0 || !PSLoadFacade::IsWhiteSpace(At(pos)))
                return false;
            while (PSLoadFacade::IsWhiteSpace(At(pos)))
                ++pos;
        }
        return KeywordAt(pos, kObj);
    }

    // Notes what a token says: a header, the end of an object, a trailer, or
    // a Length or Type of the object's own dictionary.
    void Take(const Token& token)
    {
        if (token.kind == Token::kWord && strcmp(token.text, kObj) == 0 && previous_.kind == Token::kInteger &&
            beforePrevious_.kind == Token::kInteger) {
            BeginObject(beforePrevious_, previous_);
            return;
        }
        NoteEntry(token);
        if (token.kind == Token::kWord && strcmp(token.text, kEndObj) == 0)
            EndObject();
        else if (token.kind == Token::kWord && strcmp(token.text, "trailer") == 0) {
            EndObject();
            found_.trailers_.push_back(token.position);
        }
        beforePrevious_ = previous_;
        previous_ = token;
    }

    void BeginObject(const Token& number, const Token& generation)
    {
        EndObject();
        if (number.value > 0 && number.value <= Limits::kObjNum) {
            found_.headers_.push_back({static_cast<int32_t>(number.value), static_cast<int32_t>(generation.value),
                                       number.position, kNoMark});
            current_ = found_.headers_.size() - 1;
            inObject_ = true;
            if (found_.headers_.size() >= compactAt_) {
                found_.Compact();
                compactAt_ = std::max(compactAt_, 2 * found_.headers_.size());
                // The header just found is the last of its number, which compacting keeps.
                current_ = static_cast<size_t>(found_.Find(static_cast<int32_t>(number.value)) - found_.headers_.data());
            }
        }
        Forget();
    }

    void EndObject()
    {
        inObject_ = false;
        depth_ = 0;
        lengthValue_ = -1;
        lengthStage_ = 0;
        typeNext_ = false;
    }

    void Forget()
    {
        previous_ = Token();
        beforePrevious_ = Token();
    }

    // /Length N (not N G R) and /Type /Name of the object's own dictionary.
    void NoteEntry(const Token& token)
    {
        if (typeNext_) {
            typeNext_ = false;
            if (token.kind == Token::kName && inObject_)
                Mark(token.text);
        }
        switch (lengthStage_) {
        case 1:
            lengthStage_ = token.kind == Token::kInteger ? 2 : 0;
            lengthCandidate_ = token.value;
            break;
        case 2:
            lengthStage_ = token.kind == Token::kInteger ? 3 : 0;
            if (lengthStage_ == 0)
                lengthValue_ = lengthCandidate_;
            break;
        case 3:
            lengthStage_ = 0;
            if (!(token.kind == Token::kWord && strcmp(token.text, "R") == 0))
                lengthValue_ = lengthCandidate_;
            break;
        default:
            break;
        }
        if (token.kind != Token::kName || depth_ != 1)
            return;
        if (strcmp(token.text, "Length") == 0)
            lengthStage_ = 1;
        else if (strcmp(token.text, "Type") == 0)
            typeNext_ = true;
    }

    void Mark(const char* type)
    {
        uint8_t mark = strcmp(type, "XRef") == 0 ? kXRefStream : strcmp(type, "Catalog") == 0 ? kCatalog : kNoMark;
        found_.headers_[current_].marks |= mark;
    }

    Load& in_;
    XRefRebuild& found_;
    int64_t size_;
    std::vector<unsigned char> block_;
    int64_t base_ = 0;
    int64_t blockLength_ = 0;
    // The two tokens before the current one, for "N G obj".
    Token previous_;
    Token beforePrevious_;
    // The object being read: its dictionary depth, Length and Type.
    bool inObject_ = false;
    size_t current_ = 0;
    int depth_ = 0;
    int64_t lengthValue_ = -1;
    int lengthStage_ = 0;
    int64_t lengthCandidate_ = -1;
    bool typeNext_ = false;
    // The last search for "endstream": where it started and what it found.
    int64_t searchedFrom_ = -1;
    int64_t searchFound_ = -1;
    size_t compactAt_ = 1 << 20;
};

void XRefRebuild::Scan(Load& in, int64_t start)
{
    headers_.clear();
    trailers_.clear();
    Scanner(in, *this).Run(start);
    Compact();
    headers_.shrink_to_fit();
}

void XRefRebuild::Compact()
{
    // Stable: of the headers of one number, the one found last stays last.
    std::stable_sort(headers_.begin(), headers_.end(),
                     [](const Header& a, const Header& b) { return a.objNum < b.objNum; });
    auto last = headers_.begin();
    for (auto it = headers_.begin(); it != headers_.end(); ++it) {
        auto next = it + 1;
        if (next != headers_.end() && next->objNum == it->objNum)
            continue;
        *last++ = *it;
    }
    headers_.erase(last, headers_.end());
}

const XRefRebuild::Header* XRefRebuild::Find(int32_t objNum) const
{
    auto found = std::lower_bound(headers_.begin(), headers_.end(), objNum,
                                  [](const Header& header, int32_t number) { return header.objNum < number; });
    return found != headers_.end() && found->objNum == objNum ? &*found : nullptr;
}

std::vector<XRefRebuild::Header> XRefRebuild::GetMarked(Mark mark) const
{
    std::vector<Header> marked;
    for (const Header& header : headers_)
        if (header.marks & mark)
            marked.push_back(header);
    std::sort(marked.begin(), marked.end(), [](const Header& a, const Header& b) { return a.position < b.position; });
    return marked;
}
