// JavaScriptNames: a bounded, linear scan of a script's tokens for its string literals.
#include "JavaScriptNames.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CodePage.h"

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
    explicit Units(const std::string& script)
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
    const std::string& script_;
    const bool wide_;
};

bool IsLineEnd(uint16_t unit)
{
    return unit == '\n' || unit == '\r' || unit == kLineSeparator || unit == kParagraphSeparator;
}

bool IsSpace(uint16_t unit)
{
    return unit == ' ' || unit == '\t' || unit == '\f' || unit == '\v' || IsLineEnd(unit);
}

// A slash after one of these (or at the start) begins a regular expression; after
// anything else (a name, a number, a closing bracket) it divides.
bool SlashStartsRegex(uint16_t previous)
{
    return previous == 0 || (previous < 0x80 && std::strchr("(,=:[!&|?{};+-*%<>~^", previous) != nullptr);
}

// The index after the line that the unit at from is on.
size_t SkipLine(const Units& units, size_t from)
{
    while (from < units.Count() && !IsLineEnd(units.At(from)))
        ++from;
    return from;
}

// The index after the "*/" that ends a comment whose text starts at from.
size_t SkipBlockComment(const Units& units, size_t from)
{
    for (; from + 1 < units.Count(); ++from) {
        if (units.At(from) == '*' && units.At(from + 1) == '/')
            return from + 2;
    }
    return units.Count();
}

// The index after a regular expression whose body starts at from: its closing slash
// stands outside a character class; a line end ends it too.
size_t SkipRegex(const Units& units, size_t from)
{
    bool inClass = false;
    while (from < units.Count()) {
        const uint16_t unit = units.At(from);
        if (IsLineEnd(unit))
            return from;
        if (unit == '\\') {
            from += 2;
            continue;
        }
        ++from;
        if (unit == '[')
            inClass = true;
        else if (unit == ']')
            inClass = false;
        else if (unit == '/' && !inClass)
            return from;
    }
    return units.Count();
}

// The index after the backquote that closes a template literal whose text starts at from.
size_t SkipTemplate(const Units& units, size_t from)
{
    while (from < units.Count()) {
        const uint16_t unit = units.At(from);
        from += unit == '\\' ? 2 : 1;
        if (unit == '`')
            return from;
    }
    return units.Count();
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

// The units the escape whose backslash is at index takes, its character joining the
// literal's text as a script reads it: \xHH and \uHHHH stand for their code, \b \f \n \r
// \t \v and \0 for their control character, a line end (CR LF as one) for nothing, and
// any other character for itself. Zero for an octal escape or missing hexadecimal digits.
size_t ReadEscape(const Units& units, size_t index, Literal& literal)
{
    if (index + 1 >= units.Count())
        return 0;
    const uint16_t escaped = units.At(index + 1);
    const uint16_t after = index + 2 < units.Count() ? units.At(index + 2) : 0;
    if (escaped == 'x' || escaped == 'u') {
        const size_t digits = escaped == 'x' ? 2 : 4;
        const long code = HexValue(units, index + 2, digits);
        if (code < 0)
            return 0;
        literal.codes.push_back(static_cast<uint16_t>(code));
        return 2 + digits;
    }
    if (escaped >= '0' && escaped <= '9') {
        if (escaped != '0' || (after >= '0' && after <= '9'))
            return 0;
        literal.codes.push_back(0);
        return 2;
    }
    if (IsLineEnd(escaped))
        return escaped == '\r' && after == '\n' ? 3 : 2;
    literal.codes.push_back(EscapedCode(escaped));
    return 2;
}

// The text of a unit as a character: a byte read in PDFDocEncoding, a UTF-16 unit as it is.
uint16_t CodeOf(const Units& units, uint16_t unit)
{
    if (units.Wide())
        return unit;
    const char byte = static_cast<char>(unit);
    uint16_t code = unit;
    PDFDocToUnicode(&code, &byte, 1);
    return code;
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

// Calls visit with each string literal of the script units holds that stands outside
// comments, regular expressions and template literals and whose escapes all resolve.
void VisitLiterals(const Units& units, const std::function<void(const Literal&)>& visit)
{
    uint16_t previous = 0;
    size_t index = 0;
    while (index < units.Count()) {
        const uint16_t unit = units.At(index);
        const uint16_t next = index + 1 < units.Count() ? units.At(index + 1) : 0;
        if (unit == '/' && next == '/') {
            index = SkipLine(units, index + 2);
        } else if (unit == '/' && next == '*') {
            index = SkipBlockComment(units, index + 2);
        } else if (unit == '/' && SlashStartsRegex(previous)) {
            index = SkipRegex(units, index + 1);
            previous = 'x';
        } else if (unit == '`') {
            index = SkipTemplate(units, index + 1);
            previous = '`';
        } else if (unit == '"' || unit == '\'') {
            const Literal literal = ReadLiteral(units, index + 1, unit);
            if (literal.named)
                visit(literal);
            index = literal.end;
            previous = unit;
        } else {
            if (!IsSpace(unit))
                previous = unit;
            ++index;
        }
    }
}

// The text between the quotes of literal (of script, whose units are units) written anew
// to read as codes: each code of its own text that codes keep, in order, written as the
// literal writes it (an escape stays an escape), the others as AppendCode writes them.
std::string RenamedBody(const std::string& script, const Units& units, const Literal& literal,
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
    const Units units(script);
    std::string made;
    size_t done = 0;
    bool changed = false;
    VisitLiterals(units, [&](const Literal& literal) {
        const auto found = renames.find(UnicodeToUTF8(literal.codes.data(), literal.codes.size()));
        if (found == renames.end() || found->second == found->first)
            return;
        const size_t from = units.Offset(literal.from);
        made.append(script, done, from - done);
        made += RenamedBody(script, units, literal, UTF8ToUnicode(found->second));
        done = units.Offset(literal.closing);
        changed = true;
    });
    if (!changed)
        return false;
    made.append(script, done, std::string::npos);
    renamed = std::move(made);
    return true;
}

}  // namespace JavaScriptNames
