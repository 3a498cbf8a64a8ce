// CBrcdNW7Symbol and CBrcdCODE39Symbol: validation, the drawn sequence with its
// start, stop and check characters, size, bars and text.
#include "CBrcdNW7Symbol.h"

#include <algorithm>
#include <cstring>

#include "BarcodeTables.h"

namespace {

using BarcodeTables::kCODE39Chars;
using BarcodeTables::kNW7Chars;

// c is one of the characters of alphabet (never its terminating zero).
bool IsIn(const char* alphabet, char c)
{
    return c && std::strchr(alphabet, c);
}

bool IsNW7StartStop(char c)
{
    return c >= 'A' && c <= 'D';
}

} // namespace

// ---------------------------------------------------------------------------
// Shared layout

float CBrcdDiscreteSymbol::GetNarrowestBar() const
{
    // A wideRatio below 1 makes the nominally wide element the thinner one, so the smaller of the
    // two widths is taken.
    return std::min(param_.module, param_.wideRatio * param_.module);
}

// Adds up the elements of every pattern, bars and spaces alike, then the gaps between neighbouring
// characters: three characters have two gaps. Scaling comes last, so the result is a drawn width.
float CBrcdDiscreteSymbol::GetBarsWidth(const std::string& sequence) const
{
    float width = 0;
    for (char c : sequence) {
        for (const char* element = GetPattern(c); *element; ++element)
            width += *element == '1' ? param_.wideRatio * param_.module : param_.module;
    }
    // The empty case is tested first because size() is unsigned and 0 - 1 would wrap to a huge gap
    // count.
    float gaps = sequence.empty() ? 0 : static_cast<float>(sequence.size() - 1);
    return (width + gaps * param_.charGap * param_.module) * param_.scaleX;
}

void CBrcdDiscreteSymbol::GetSize(BrcdSize& size, const char* data, long length)
{
    GetLinearSize(size, GetBarsWidth(GetSequence(data, length)));
}

void CBrcdDiscreteSymbol::DrawSymbol(CBrcdWriter& writer, const char* data, long length)
{
    std::string sequence = GetSequence(data, length);
    float x0 = (param_.margin + param_.quietLeft) * param_.scaleX;
    // The starting position and barBottom_ are set before any bar is drawn; x0 keeps the left edge
    // for placing the text afterwards.
    currentX_ = x0;
    barBottom_ = (param_.margin + GetTextZone()) * param_.scaleY;
    float top = barBottom_ + param_.barHeight * param_.scaleY;
    for (char c : sequence) {
        DrawWideNarrow(writer, GetPattern(c), true, barBottom_, top);
        // The last character gets a gap too, but GetBarsWidth leaves that one out, so the text is
        // laid out over the bars alone.
        Space(param_.charGap * param_.module);
    }
    if (!param_.dispChar)
        return;
    std::string text = GetShownText(data, length, sequence);
    DrawLinearText(writer, x0, x0 + GetBarsWidth(sequence), text.data(), static_cast<long>(text.size()));
}

// ---------------------------------------------------------------------------
// NW7

void CBrcdNW7Symbol::IsValidData(const char* data, long length) const
{
    if (!data || length < 0)
        Refuse(kBrcdInvalidData);
    for (long i = 0; i < length; ++i) {
        if (!IsIn(kNW7Chars, data[i]))
            Refuse(kBrcdInvalidData);
        // The letters A to D may stand only at the two ends: "A12B" passes, "1A2" is refused.
        if (IsNW7StartStop(data[i]) && i != 0 && i != length - 1)
            Refuse(kBrcdInvalidData);
    }
}

// Start and stop letters in the data are kept and a missing one becomes 'A': "12" gives "A12A" and
// "B12" gives "B12A" when no check character is asked for.
std::string CBrcdNW7Symbol::GetSequence(const char* data, long length) const
{
    length = data ? std::max(length, 0L) : 0;
    bool givenStart = length > 0 && IsNW7StartStop(data[0]);
    // A stop needs a second character; otherwise a lone letter would be cut off at both ends.
    bool givenStop = length > 1 && IsNW7StartStop(data[length - 1]);
    const char* inner = data + (givenStart ? 1 : 0);
    const char* innerEnd = data + length - (givenStop ? 1 : 0);
    std::string sequence(1, givenStart ? data[0] : 'A');
    sequence.append(inner, std::max(innerEnd, inner));
    // A lone letter is start and stop at once, unless a check character must go between.
    bool loneLetter = givenStart && length == 1;
    char stop = givenStop ? data[length - 1] : loneLetter ? data[0] : 'A';
    // The check character is computed over start, data and stop together, yet stands before the
    // stop, hence the temporary copy. A lone "B" therefore becomes B, check character, B; without
    // checkDigit it stays "B".
    if (param_.checkDigit) {
        std::string whole = sequence + stop;
        sequence.push_back(CheckCharNW7(whole.data(), static_cast<long>(whole.size())));
    } else if (loneLetter) {
        return sequence;
    }
    sequence.push_back(stop);
    return sequence;
}

std::string CBrcdNW7Symbol::GetShownText(const char*, long, const std::string& sequence) const
{
    // A one-character sequence is shown whole, since size() - 2 would wrap. Otherwise only the two
    // ends are dropped, so a check character stays visible.
    if (param_.dispStartStop || sequence.size() < 2)
        return sequence;
    return sequence.substr(1, sequence.size() - 2);
}

const char* CBrcdNW7Symbol::GetPattern(char c) const
{
    const char* found = std::strchr(kNW7Chars, c);
    // The position in kNW7Chars is the index into kNW7Patterns, so both tables must keep the same
    // order. strchr also finds the terminating zero, which is why c is tested; that and unknown
    // characters fall back to entry 0.
    return BarcodeTables::kNW7Patterns[found && c ? found - kNW7Chars : 0];
}

// ---------------------------------------------------------------------------
// CODE39

void CBrcdCODE39Symbol::IsValidData(const char* data, long length) const
{
    if (!data || length < 0)
        Refuse(kBrcdInvalidData);
    if (!std::all_of(data, data + length, [](char c) { return IsIn(kCODE39Chars, c); }))
        Refuse(kBrcdInvalidData);
}

// Unlike NW7, the check character is computed from the bare data, without the enclosing asterisks.
std::string CBrcdCODE39Symbol::GetSequence(const char* data, long length) const
{
    length = data ? std::max(length, 0L) : 0;
    std::string sequence = "*";
    sequence.append(data, static_cast<size_t>(length));
    if (param_.checkDigit)
        sequence.push_back(CheckCharCODE39(data, length));
    sequence.push_back('*');
    return sequence;
}

std::string CBrcdCODE39Symbol::GetShownText(const char* data, long length, const std::string& sequence) const
{
    if (param_.dispStartStop)
        return sequence;
    std::string text(data, static_cast<size_t>(length));
    // The check character is taken from just before the closing asterisk: for "AB" the sequence
    // has five characters and it sits at index 3. This relies on GetSequence adding it under the
    // same flag.
    if (param_.checkDigit)
        text.push_back(sequence[sequence.size() - 2]);
    return text;
}

const char* CBrcdCODE39Symbol::GetPattern(char c) const
{
    // The asterisk has its own pattern and is handled before the table lookup, which would
    // otherwise decide what it draws.
    if (c == '*')
        return BarcodeTables::kCODE39StartStop;
    const char* found = std::strchr(kCODE39Chars, c);
    return BarcodeTables::kCODE39Patterns[found && c ? found - kCODE39Chars : 0];
}
