// JavaScriptNames: a bounded, linear scan of a script's tokens for its string literals.
#include "JavaScriptNames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CodePage.h"
#include "base/Limits.h"

namespace {

constexpr char kByteOrderMark[] = "\xFE\xFF";
constexpr size_t kByteOrderMarkLength = 2;
constexpr uint16_t kLineSeparator = 0x2028;
constexpr uint16_t kParagraphSeparator = 0x2029;
constexpr char kHexDigits[] = "0123456789abcdef";
// Each escape letter that stands for a control character, followed by that character.
constexpr char kControlEscapes[] = "b\bf\fn\nr\rt\tv\v";

// The code units of a script: its bytes, or the pairs of bytes behind FE FF.
class Units
{
public:
    explicit Units(std::string_view script)
        : script_(script), wide_(script.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0)
    {
    }

    bool Wide() const { return wide_; }
    size_t Count() const { return wide_ ? (script_.size() - kByteOrderMarkLength) / 2 : script_.size(); }
    uint16_t At(size_t index) const
    {
        if (!wide_)
            return static_cast<unsigned char>(script_[index]);
        const size_t offset = Offset(index);
        return static_cast<uint16_t>(static_cast<unsigned char>(script_[offset]) << 8 |
                                     static_cast<unsigned char>(script_[offset + 1]));
    }
    // Where the unit at index starts in the script.
    size_t Offset(size_t index) const { return wide_ ? kByteOrderMarkLength + 2 * index : index; }
    // Appends unit, an ASCII character, to bytes in the script's encoding.
    void AppendAscii(char unit, std::string& bytes) const
    {
        if (wide_)
            bytes += '\0';
        bytes += unit;
    }
    // Appends code to bytes as a literal closed by quote reads it: a printable ASCII
    // character as it is, any other (and the quote and the backslash) as \uHHHH, which
    // a script reads alike in either encoding.
    void AppendCode(uint16_t code, uint16_t quote, std::string& bytes) const
    {
        if (code >= ' ' && code < 0x7F && code != quote && code != '\\') {
            AppendAscii(static_cast<char>(code), bytes);
            return;
        }
        AppendAscii('\\', bytes);
        AppendAscii('u', bytes);
        for (int shift = 12; shift >= 0; shift -= 4)
            AppendAscii(kHexDigits[(code >> shift) & 0xF], bytes);
    }

private:
    const std::string_view script_;
    const bool wide_;
};

bool IsLineEnd(uint16_t unit)
{
    return unit == '\n' || unit == '\r' || unit == kLineSeparator || unit == kParagraphSeparator;
}

// The characters a script reads as white space, line ends aside: first and last of each range.
constexpr uint16_t kSpaces[][2] = {{'\t', '\t'},     {'\v', '\f'},     {' ', ' '},         {0xA0, 0xA0},
                                   {0x1680, 0x1680}, {0x2000, 0x200A}, {0x202F, 0x202F}, {0x205F, 0x205F},
                                   {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};

// Whether code, a character (see CodeOf), is white space.
bool IsSpace(uint16_t code)
{
    for (const auto& range : kSpaces) {
        if (code >= range[0] && code <= range[1])
            return true;
    }
    return false;
}

// The text of a unit as a character: a byte read in PDFDocEncoding, a UTF-16 unit as it is.
uint16_t CodeOf(const Units& units, uint16_t unit)
{
    if (units.Wide() || unit < 0x80)
        return unit;
    const char byte = static_cast<char>(unit);
    uint16_t code = unit;
    PDFDocToUnicode(&code, &byte, 1);
    return code;
}

// Whether the unit (character code) can stand in a name or a number: ASCII letters, digits,
// _ $ and # (a private name), a backslash (an escape in a name), any other character
// that is not white space.
bool IsWordUnit(uint16_t code)
{
    if (code >= 0x80)
        return !IsSpace(code) && !IsLineEnd(code);
    return std::isalnum(code) || code == '_' || code == '$' || code == '#' || code == '\\';
}

bool IsDigit(uint16_t unit)
{
    return unit >= '0' && unit <= '9';
}

bool IsOctalDigit(uint16_t unit)
{
    return unit >= '0' && unit <= '7';
}

// A string literal whose text starts after its opening quote at from.
struct Literal
{
    uint16_t quote = 0;
    // The index after its opening quote.
    size_t from = 0;
    // The index after it: after its closing quote, or at the line end that cuts it.
    size_t end = 0;
    // Its closing quote's index; no name when none closes it or an escape is not resolved.
    size_t closing = 0;
    bool named = false;
    // Its text in UTF-16, and the index where each code is written (an escape's backslash).
    std::vector<uint16_t> codes;
    std::vector<size_t> starts;
};

// The value of the count hexadecimal digits from index; -1 when one is none.
long HexValue(const Units& units, size_t index, size_t count)
{
    long value = 0;
    for (size_t i = index; i < index + count; ++i) {
        const uint16_t unit = i < units.Count() ? units.At(i) : 0;
        const char* digit = unit && unit < 0x80 ? std::strchr(kHexDigits, std::tolower(unit)) : nullptr;
        if (!digit)
            return -1;
        value = value * 16 + (digit - kHexDigits);
    }
    return value;
}

// The character a backslash before escaped stands for: a control character, or escaped itself.
uint16_t EscapedCode(uint16_t escaped)
{
    for (size_t i = 0; kControlEscapes[i] != '\0'; i += 2) {
        if (kControlEscapes[i] == escaped)
            return static_cast<unsigned char>(kControlEscapes[i + 1]);
    }
    return escaped;
}

// Appends code point to codes in UTF-16.
void PushCodePoint(uint32_t point, std::vector<uint16_t>& codes)
{
    if (point < 0x10000) {
        codes.push_back(static_cast<uint16_t>(point));
        return;
    }
    point -= 0x10000;
    codes.push_back(static_cast<uint16_t>(0xD800 + (point >> 10)));
    codes.push_back(static_cast<uint16_t>(0xDC00 + (point & 0x3FF)));
}

// The units of an escape \u{...} whose brace is at index, its code point joining codes;
// zero when no hexadecimal digit, a point beyond U+10FFFF or no closing brace.
size_t ReadBracedEscape(const Units& units, size_t index, std::vector<uint16_t>& codes)
{
    uint32_t point = 0;
    size_t at = index + 1;
    for (; at < units.Count() && units.At(at) != '}'; ++at) {
        const long digit = HexValue(units, at, 1);
        if (digit < 0)
            return 0;
        point = point * 16 + static_cast<uint32_t>(digit);
        if (point > 0x10FFFF)
            return 0;
    }
    if (at >= units.Count() || at == index + 1)
        return 0;
    PushCodePoint(point, codes);
    return at + 1 - index;
}

// The units an escape whose backslash is at index takes, its character joining the
// literal's text as a script reads it: \xHH, \uHHHH and \u{H...} stand for their code,
// \b \f \n \r \t \v for their control character, an octal escape of up to three digits
// (\0 to \377) for its code, \8 and \9 for the digit, a line end (CR LF as one) for
// nothing, and any other character for itself. Zero for an escape the language refuses
// (missing hexadecimal digits, a code point out of range).
size_t ReadEscape(const Units& units, size_t index, Literal& literal)
{
    if (index + 1 >= units.Count())
        return 0;
    const uint16_t escaped = units.At(index + 1);
    const uint16_t after = index + 2 < units.Count() ? units.At(index + 2) : 0;
    if (escaped == 'u' && after == '{') {
        const size_t braced = ReadBracedEscape(units, index + 2, literal.codes);
        return braced ? 2 + braced : 0;
    }
    if (escaped == 'x' || escaped == 'u') {
        const size_t digits = escaped == 'x' ? 2 : 4;
        const long code = HexValue(units, index + 2, digits);
        if (code < 0)
            return 0;
        literal.codes.push_back(static_cast<uint16_t>(code));
        return 2 + digits;
    }
    if (IsOctalDigit(escaped)) {
        // \0 to \377: a first digit of 0 to 3 takes up to two more, 4 to 7 one more.
        const size_t most = escaped <= '3' ? 3 : 2;
        size_t digits = 0;
        uint16_t code = 0;
        while (digits < most && index + 1 + digits < units.Count() && IsOctalDigit(units.At(index + 1 + digits)))
            code = static_cast<uint16_t>(code * 8 + (units.At(index + 1 + digits++) - '0'));
        literal.codes.push_back(code);
        return 1 + digits;
    }
    if (IsLineEnd(escaped))
        return escaped == '\r' && after == '\n' ? 3 : 2;
    literal.codes.push_back(EscapedCode(CodeOf(units, escaped)));
    return 2;
}

Literal ReadLiteral(const Units& units, size_t from, uint16_t quote)
{
    Literal literal;
    literal.quote = quote;
    literal.from = from;
    bool resolved = true;
    size_t index = from;
    while (index < units.Count()) {
        const uint16_t unit = units.At(index);
        if (IsLineEnd(unit))
            break;
        if (unit == quote) {
            literal.closing = index;
            literal.named = resolved;
            literal.end = index + 1;
            return literal;
        }
        const size_t start = index;
        if (unit != '\\') {
            literal.codes.push_back(CodeOf(units, unit));
            ++index;
        } else {
            const size_t escape = ReadEscape(units, index, literal);
            resolved = resolved && escape > 0;
            index += escape > 0 ? escape : 2;
        }
        literal.starts.resize(literal.codes.size(), start);
    }
    literal.end = index < units.Count() ? index : units.Count();
    return literal;
}

// What the scan expects next, which decides what a slash and an opening brace begin.
enum class Expect {
    // A statement: a slash begins a regular expression, a brace a block.
    kStatement,
    // An operand: a slash begins a regular expression, a brace an object literal.
    kOperand,
    // After if, while, for or with: the parenthesis that follows holds a statement's head.
    kHead,
    // After a dot: a keyword is a property's name.
    kProperty,
    // An operator (after a value): a slash divides; a brace begins a block (a class's
    // body, or a statement after a line end).
    kOperator,
};

// An open bracket: what it opened, and the conditions (?) in it still waiting for their colon.
struct Bracket
{
    enum Kind : uint8_t { kParenthesis, kHeadParenthesis, kSquare, kBlock, kObject, kSubstitution };
    Kind kind;
    uint32_t conditions = 0;
};

// The keywords after which an operand follows (a slash begins a regular expression), and
// those after which a statement does.
constexpr const char* kOperandKeywords[] = {"return", "typeof", "case",  "in",    "instanceof", "new",
                                            "delete", "void",   "throw", "yield", "await",      "extends"};
constexpr const char* kStatementKeywords[] = {"else", "do", "try", "finally"};
constexpr const char* kHeadKeywords[] = {"if", "while", "for", "with"};
// The longest of those keywords.
constexpr size_t kKeywordLength = 10;

template <size_t count>
bool IsOneOf(const std::string& word, const char* const (&keywords)[count])
{
    for (const char* keyword : keywords) {
        if (word == keyword)
            return true;
    }
    return false;
}

// One pass over a script's tokens as a script engine reads them: comments (also the
// HTML-like <!-- and, at a line's start, -->, line comments to SpiderMonkey and the other
// engines of web browsers), string literals with every escape, template literals with their
// substitutions (whose code is read as code), regular expressions told from division by
// what stands before the slash: the previous token, and for a closing bracket what it
// opened (the head of if, while, for or with, a call or grouping, a block or an object
// literal). Calls visit with each string literal whose escapes all resolve. Linear in the
// script's length; the brackets open keep Limits::kScriptNesting entries at most.
class ScriptScanner
{
public:
    ScriptScanner(const Units& units, const std::function<void(const Literal&)>& visit)
        : units_(units), visit_(visit)
    {
        brackets_.reserve(Limits::kScriptNesting);
        brackets_.push_back(Bracket{Bracket::kBlock});
    }

    void Scan()
    {
        bool lineStart = true;
        while (index_ < units_.Count()) {
            const uint16_t unit = units_.At(index_);
            if (IsLineEnd(unit)) {
                lineStart = lineEndBefore_ = true;
                ++index_;
            } else if (IsSpace(CodeOf(units_, unit))) {
                ++index_;
            } else if (SkipComment(lineStart)) {
                lineStart = lineStart || lineEndBefore_;
            } else {
                ScanToken();
                lineStart = lineEndBefore_ = false;
            }
        }
    }

private:
    uint16_t At(size_t index) const { return index < units_.Count() ? units_.At(index) : 0; }
    bool Follows(const char* text) const
    {
        for (size_t i = 0; text[i] != '\0'; ++i) {
            if (At(index_ + i) != static_cast<unsigned char>(text[i]))
                return false;
        }
        return true;
    }

    // Skips a comment at the scan's index; false when none starts there. A block comment
    // that holds a line end counts as one.
    bool SkipComment(bool lineStart)
    {
        const bool hashBang = index_ == 0 && Follows("#!");
        if (Follows("//") || Follows("<!--") || (lineStart && Follows("-->")) || hashBang) {
            while (index_ < units_.Count() && !IsLineEnd(units_.At(index_)))
                ++index_;
            return true;
        }
        if (!Follows("/*"))
            return false;
        for (index_ += 2; index_ < units_.Count() && !Follows("*/"); ++index_)
            lineEndBefore_ = lineEndBefore_ || IsLineEnd(units_.At(index_));
        index_ = std::min(index_ + 2, units_.Count());
        return true;
    }

    void ScanToken()
    {
        const uint16_t unit = units_.At(index_);
        const uint16_t next = At(index_ + 1);
        if (unit == '"' || unit == '\'') {
            const Literal literal = ReadLiteral(units_, index_ + 1, unit);
            if (literal.named)
                visit_(literal);
            index_ = literal.end;
            expect_ = Expect::kOperator;
        } else if (unit == '`') {
            ++index_;
            ScanTemplate();
        } else if (unit == '/') {
            ScanSlash();
        } else if (unit == '.' && IsDigit(next)) {
            ++index_;
            ScanWord();
            expect_ = Expect::kOperator;
        } else if (IsWordUnit(CodeOf(units_, unit))) {
            ScanWord();
        } else if (unit != 0 && unit < 0x80 && std::strchr("()[]{}", unit)) {
            ScanBracket(unit);
        } else {
            ScanPunctuator(unit, next);
        }
    }

    // The text of a template literal from the scan's index: to its closing backquote, or
    // into a substitution ${...}, whose code the scan reads on.
    void ScanTemplate()
    {
        while (index_ < units_.Count()) {
            const uint16_t unit = units_.At(index_);
            if (unit == '`') {
                ++index_;
                expect_ = Expect::kOperator;
                return;
            }
            if (unit == '$' && At(index_ + 1) == '{') {
                index_ += 2;
                Push(Bracket::kSubstitution);
                expect_ = Expect::kOperand;
                return;
            }
            index_ += unit == '\\' ? 2 : 1;
        }
        index_ = units_.Count();
    }

    // A slash divides after an operand; elsewhere it begins a regular expression, which
    // ends at a slash outside a character class (or at a line end), followed by its flags.
    void ScanSlash()
    {
        ++index_;
        if (expect_ == Expect::kOperator) {
            expect_ = Expect::kOperand;
            return;
        }
        bool inClass = false;
        while (index_ < units_.Count()) {
            const uint16_t unit = units_.At(index_);
            if (IsLineEnd(unit) || (unit == '\\' && IsLineEnd(At(index_ + 1))))
                break;
            index_ += unit == '\\' ? 2 : 1;
            if (unit == '[')
                inClass = true;
            else if (unit == ']')
                inClass = false;
            else if (unit == '/' && !inClass)
                break;
        }
        index_ = std::min(index_, units_.Count());
        ScanWord();
        expect_ = Expect::kOperator;
    }

    // A name, keyword or number (a number's sign and exponent sign aside).
    void ScanWord()
    {
        const size_t from = index_;
        std::string word;
        while (index_ < units_.Count() && IsWordUnit(CodeOf(units_, units_.At(index_)))) {
            const uint16_t unit = units_.At(index_);
            if (word.size() <= kKeywordLength && unit < 0x80)
                word += static_cast<char>(unit);
            if (unit != '\\') {
                ++index_;
                continue;
            }
            // An escape in a name: \uHHHH, or \u{H...} whose brace ends it.
            index_ += 2;
            if (At(index_ - 1) == 'u' && At(index_) == '{') {
                while (index_ < units_.Count() && units_.At(index_) != '}' && !IsLineEnd(units_.At(index_)))
                    ++index_;
                ++index_;
            }
        }
        index_ = std::min(index_, units_.Count());
        // A word with an escape, a character outside ASCII or more letters than a keyword
        // has is a name.
        if (index_ - from != word.size() || expect_ == Expect::kProperty)
            expect_ = Expect::kOperator;
        else if (expect_ == Expect::kHead && word == "await")
            expect_ = Expect::kHead;
        else if (IsOneOf(word, kHeadKeywords))
            expect_ = Expect::kHead;
        else if (IsOneOf(word, kStatementKeywords))
            expect_ = Expect::kStatement;
        else if (IsOneOf(word, kOperandKeywords))
            expect_ = Expect::kOperand;
        else
            expect_ = Expect::kOperator;
    }

    // The innermost bracket open; one beyond the depth kept reads as a parenthesis.
    Bracket& Open() { return deeper_ > 0 ? deep_ : brackets_.back(); }
    void Push(Bracket::Kind kind)
    {
        if (brackets_.size() < Limits::kScriptNesting)
            brackets_.push_back(Bracket{kind});
        else
            ++deeper_;
    }
    // Closes the innermost bracket when matches says the closing one is its own: a
    // stray closing bracket closes none.
    void Close(bool matches)
    {
        if (deeper_ > 0)
            --deeper_;
        else if (matches && brackets_.size() > 1)
            brackets_.pop_back();
    }

    void ScanBracket(uint16_t unit)
    {
        ++index_;
        const Bracket::Kind open = Open().kind;
        switch (unit) {
        case '(':
            Push(expect_ == Expect::kHead ? Bracket::kHeadParenthesis : Bracket::kParenthesis);
            expect_ = Expect::kOperand;
            return;
        case '[':
            Push(Bracket::kSquare);
            expect_ = Expect::kOperand;
            return;
        case '{': {
            const bool block = expect_ == Expect::kStatement || expect_ == Expect::kOperator;
            Push(block ? Bracket::kBlock : Bracket::kObject);
            expect_ = block ? Expect::kStatement : Expect::kOperand;
            return;
        }
        case ')':
            // The head of if, while, for or with is followed by a statement; a call or a
            // grouping by an operator.
            expect_ = open == Bracket::kHeadParenthesis ? Expect::kStatement : Expect::kOperator;
            Close(open == Bracket::kParenthesis || open == Bracket::kHeadParenthesis);
            return;
        case ']':
            expect_ = Expect::kOperator;
            Close(open == Bracket::kSquare);
            return;
        default:
            // A closing brace ends a substitution (the template literal goes on), an object
            // literal (an operator follows) or a block (a statement follows).
            Close(open == Bracket::kBlock || open == Bracket::kObject || open == Bracket::kSubstitution);
            if (open == Bracket::kSubstitution)
                ScanTemplate();
            else
                expect_ = open == Bracket::kObject ? Expect::kOperator : Expect::kStatement;
        }
    }

    void ScanPunctuator(uint16_t unit, uint16_t next)
    {
        Bracket& open = Open();
        const Expect before = expect_;
        ++index_;
        expect_ = Expect::kOperand;
        switch (unit) {
        case ';':
            expect_ = Expect::kStatement;
            return;
        case '.':
            if (Follows("..")) {
                index_ += 2;
                return;
            }
            expect_ = Expect::kProperty;
            return;
        case '?':
            if (next == '.' && !IsDigit(At(index_ + 1))) {
                ++index_;
                expect_ = Expect::kProperty;
            } else if (next == '?') {
                ++index_;
            } else {
                ++open.conditions;
            }
            return;
        case ':':
            // A condition's colon, or a property's in an object literal, is followed by an
            // operand; a label's, a case's or default's by a statement.
            if (open.conditions > 0)
                --open.conditions;
            else if (open.kind == Bracket::kBlock)
                expect_ = Expect::kStatement;
            return;
        case '=':
            if (next == '>') {
                ++index_;
                expect_ = Expect::kStatement;
            }
            return;
        case '+':
        case '-':
            // ++ and -- after an operand on its line are postfix: an operator follows.
            if (next == unit) {
                ++index_;
                if (before == Expect::kOperator && !lineEndBefore_)
                    expect_ = Expect::kOperator;
            }
            return;
        default:
            return;
        }
    }

    const Units& units_;
    const std::function<void(const Literal&)>& visit_;
    size_t index_ = 0;
    Expect expect_ = Expect::kStatement;
    bool lineEndBefore_ = false;
    // The brackets open, the script's own block first, and how many more are open beyond them.
    std::vector<Bracket> brackets_;
    size_t deeper_ = 0;
    Bracket deep_{Bracket::kParenthesis};
};

// Calls visit with each string literal of the script units holds that stands outside
// comments, regular expressions and the text of template literals and whose escapes all
// resolve.
void VisitLiterals(const Units& units, const std::function<void(const Literal&)>& visit)
{
    ScriptScanner(units, visit).Scan();
}

// The text between the quotes of literal (of script, whose units are units) written anew
// to read as codes: each code of its own text that codes keep, in order, written as the
// literal writes it (an escape stays an escape), the others as AppendCode writes them.
std::string RenamedBody(std::string_view script, const Units& units, const Literal& literal,
                        const std::vector<uint16_t>& codes)
{
    const size_t count = literal.codes.size();
    std::string body;
    size_t kept = 0;
    for (uint16_t code : codes) {
        if (kept == count || literal.codes[kept] != code) {
            units.AppendCode(code, literal.quote, body);
            continue;
        }
        const size_t from = units.Offset(kept == 0 ? literal.from : literal.starts[kept]);
        const size_t to = units.Offset(kept + 1 < count ? literal.starts[kept + 1] : literal.closing);
        body.append(script, from, to - from);
        ++kept;
    }
    return body;
}

}  // namespace

namespace JavaScriptNames {

void ForEachLiteral(const std::string& script, const std::function<void(const std::string&, size_t)>& visit)
{
    const Units units(script);
    VisitLiterals(units, [&](const Literal& literal) {
        visit(UnicodeToUTF8(literal.codes.data(), literal.codes.size()), units.Offset(literal.closing));
    });
}

bool NamesAny(const std::string& script, const std::function<bool(const std::string&)>& isName)
{
    bool names = false;
    ForEachLiteral(script, [&](const std::string& text, size_t) { names = names || isName(text); });
    return names;
}

bool RenameNames(const std::string& script, const std::map<std::string, std::string>& renames, std::string& renamed)
{
    return ScriptLiterals(script).Rename(script, [&](const std::string& text) -> const std::string* {
        const auto found = renames.find(text);
        return found == renames.end() || found->second == found->first ? nullptr : &found->second;
    }, renamed);
}

// A literal as a scan found it, with its text in UTF-8.
struct ScriptLiterals::Kept
{
    std::string text;
    Literal literal;
};

ScriptLiterals::ScriptLiterals(std::string_view script)
{
    VisitLiterals(Units(script), [&](const Literal& literal) {
        literals_.push_back(Kept{UnicodeToUTF8(literal.codes.data(), literal.codes.size()), literal});
    });
}

ScriptLiterals::~ScriptLiterals() = default;
ScriptLiterals::ScriptLiterals(ScriptLiterals&&) noexcept = default;
ScriptLiterals& ScriptLiterals::operator=(ScriptLiterals&&) noexcept = default;

bool ScriptLiterals::Rename(std::string_view script, const NewName& newName, std::string& renamed) const
{
    const Units units(script);
    std::string made;
    size_t done = 0;
    bool changed = false;
    for (const Kept& kept : literals_) {
        const std::string* name = newName(kept.text);
        if (!name)
            continue;
        const Literal& literal = kept.literal;
        const size_t from = units.Offset(literal.from);
        made.append(script, done, from - done);
        made += RenamedBody(script, units, literal, UTF8ToUnicode(*name));
        done = units.Offset(literal.closing);
        changed = true;
    }
    if (!changed)
        return false;
    made.append(script, done, std::string::npos);
    renamed = std::move(made);
    return true;
}

}  // namespace JavaScriptNames
