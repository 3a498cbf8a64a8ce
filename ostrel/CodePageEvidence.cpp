// CodePageEvidence: the plausibility of both readings of an inset file and the characters
// that Japanese CSV files carry.
#include "CodePageEvidence.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "TextCodec.h"

namespace ostrel {
namespace {

struct CodeRange
{
    char32_t first;
    char32_t last;
};

// Sorted, without overlaps: what Japanese text holds beyond ASCII.
constexpr CodeRange kJapaneseTextRanges[] = {
    {0x00A0, 0x00FF},  // Latin-1 letters and signs
    {0x0391, 0x03A9},  // Greek capitals
    {0x03B1, 0x03C9},  // Greek small letters
    {0x0401, 0x0401},  // Cyrillic Ё
    {0x0410, 0x044F},  // Cyrillic letters
    {0x0451, 0x0451},  // Cyrillic ё
    {0x2010, 0x2044},  // dashes, quotation marks, daggers, ellipses, ※
    {0x2100, 0x218F},  // ℃ № ™, Roman numerals
    {0x2190, 0x23FF},  // arrows, mathematical and technical signs
    {0x2460, 0x24FF},  // circled numbers
    {0x2500, 0x257F},  // box drawing
    {0x25A0, 0x26FF},  // geometric shapes, stars, signs
    {0x3000, 0x30FF},  // CJK punctuation, hiragana, katakana
    {0x3200, 0x33FF},  // ㈱, ㍻, ㎡
    {0x4E00, 0x9FFF},  // kanji
    {0xF900, 0xFAFF},  // compatibility kanji
    {0xFF01, 0xFF9F},  // full-width forms, half-width katakana
    {0xFFE0, 0xFFE5},  // full-width signs
};

constexpr unsigned char kASCIILimit = 0x80;
constexpr unsigned char kHalfWidthKanaFirst = 0xA1;
constexpr unsigned char kHalfWidthKanaLast = 0xDF;
// Lead bytes of the second level of kanji and beyond (extensions, user-defined area).
constexpr unsigned char kRareLeadFirst = 0xE0;
// The Greek, Cyrillic, Armenian, Hebrew and Arabic blocks: the letters that UTF-8 makes
// of a pair of half-width katakana (ﾐｷ is D0 B7, "з" in UTF-8).
constexpr char32_t kOtherScriptsFirst = 0x0370;
constexpr char32_t kOtherScriptsLast = 0x06FF;
// The characters UTF-8 writes with a lead byte from CE to D1 (ﾎ to ﾑ in Shift-JIS): the
// Greek and the basic Cyrillic letters.
constexpr char32_t kKanaLeadPairsFirst = 0x0380;
constexpr char32_t kKanaLeadPairsLast = 0x047F;

bool IsHalfWidthKana(unsigned char byte)
{
    return byte >= kHalfWidthKanaFirst && byte <= kHalfWidthKanaLast;
}

bool IsASCIILetter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// What stands before a character of the Shift-JIS reading.
enum class ShiftJISKind { Other, Letter, HalfWidthKana, DoubleByte };

}  // namespace

bool IsJapaneseTextChar(char32_t code)
{
    const auto* range = std::upper_bound(std::begin(kJapaneseTextRanges), std::end(kJapaneseTextRanges), code,
                                         [](char32_t value, const CodeRange& item) { return value < item.first; });
    return range != std::begin(kJapaneseTextRanges) && code <= std::prev(range)->last;
}

void CodePageEvidence::AddLine(std::string_view line)
{
    if (!validUTF8_ || IsASCII(line))
        return;
    ascii_ = false;
    if (!WeighUTF8(line)) {
        validUTF8_ = false;
        return;
    }
    if (validShiftJIS_)
        WeighShiftJIS(line);
}

InsetCodePage CodePageEvidence::CodePage() const
{
    if (ascii_ || !validUTF8_)
        return InsetCodePage::ShiftJIS;
    if (!validShiftJIS_)
        return InsetCodePage::UTF8;
    // Half-width katakana is all the Shift-JIS reading holds beyond ASCII: Greek or
    // Cyrillic letters made of its pairs are the less plausible reading, however they sit
    // among Latin letters. Real Greek and Cyrillic text has capitals and letters whose
    // bytes are no katakana (Р-Я, р-я, Α-Ο, π-ω), which the Shift-JIS reading makes kanji.
    // Greek or Cyrillic words in UTF-8 read as half-width katakana whose every second
    // character is ﾎ, ﾏ, ﾐ or ﾑ, their lead bytes: katakana text hardly makes two such
    // pairs in a row, while a word of two letters makes them. A lone letter beside Latin
    // letters or digits (Aﾐｷ, ﾐｶ) stays katakana.
    if (pairsOnlyUTF8_)
        return letterWordUTF8_ ? InsetCodePage::UTF8 : InsetCodePage::ShiftJIS;
    if (!doubleByteShiftJIS_ && otherScriptUTF8_)
        return InsetCodePage::ShiftJIS;
    return oddShiftJIS_ > oddUTF8_ ? InsetCodePage::UTF8 : InsetCodePage::ShiftJIS;
}

bool CodePageEvidence::IsGuess() const
{
    return !ascii_ && validUTF8_ && validShiftJIS_ && !doubleByteShiftJIS_;
}

// A character outside Japanese text (Armenian, Greek beyond the basic letters, emoji) is
// odd in the UTF-8 reading. False when the line is not well-formed UTF-8.
bool CodePageEvidence::WeighUTF8(std::string_view line)
{
    size_t pos = 0;
    char32_t code = 0;
    size_t lettersInRow = 0;
    while (pos < line.size()) {
        if (static_cast<unsigned char>(line[pos]) < kASCIILimit) {
            ++pos;
            lettersInRow = 0;
            continue;
        }
        if (!DecodeUTF8(line, &pos, &code))
            return false;
        if (!IsJapaneseTextChar(code))
            ++oddUTF8_;
        if (code >= kOtherScriptsFirst && code <= kOtherScriptsLast)
            otherScriptUTF8_ = true;
        const bool kanaLeadPair = code >= kKanaLeadPairsFirst && code <= kKanaLeadPairsLast;
        pairsOnlyUTF8_ = pairsOnlyUTF8_ && kanaLeadPair;
        lettersInRow = kanaLeadPair ? lettersInRow + 1 : 0;
        letterWordUTF8_ = letterWordUTF8_ || lettersInRow >= 2;
    }
    return true;
}

// UTF-8 Japanese read as Shift-JIS is second-level kanji mixed with half-width katakana,
// and a UTF-8 accented letter is a half-width katakana pair inside a Latin word: each
// such place is odd in the Shift-JIS reading.
void CodePageEvidence::WeighShiftJIS(std::string_view line)
{
    if (!IsValidShiftJIS(line)) {
        validShiftJIS_ = false;
        return;
    }
    ShiftJISKind before = ShiftJISKind::Other;
    for (size_t pos = 0; pos < line.size();) {
        const auto byte = static_cast<unsigned char>(line[pos]);
        const size_t length = ShiftJISCharLength(line, pos);
        ShiftJISKind kind = ShiftJISKind::Other;
        if (length == 2) {
            kind = ShiftJISKind::DoubleByte;
            doubleByteShiftJIS_ = true;
            oddShiftJIS_ += byte >= kRareLeadFirst ? 1 : 0;
        } else if (IsHalfWidthKana(byte)) {
            kind = ShiftJISKind::HalfWidthKana;
            oddShiftJIS_ += before == ShiftJISKind::DoubleByte || before == ShiftJISKind::Letter ? 1 : 0;
        } else if (IsASCIILetter(byte)) {
            kind = ShiftJISKind::Letter;
            oddShiftJIS_ += before == ShiftJISKind::HalfWidthKana ? 1 : 0;
        }
        before = kind;
        pos += length;
    }
}

}  // namespace ostrel
