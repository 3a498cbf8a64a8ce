// CodePageEvidence: weighs the Shift-JIS and UTF-8 readings of an inset file without a
// byte-order mark, line by line, and says which code page the file is in.
#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

enum class InsetCodePage { ShiftJIS, UTF8 };

// Short Shift-JIS values can be well-formed UTF-8 too (ﾏｷ is CF B7, "Ϸ" in UTF-8), and
// UTF-8 Japanese is often well-formed Shift-JIS. A file is taken for UTF-8 only when its
// UTF-8 reading is the more plausible one for a Japanese CSV file; ties go to Shift-JIS.
class CodePageEvidence
{
public:
    // Weighs one line (without its line end).
    void AddLine(std::string_view line);
    InsetCodePage CodePage() const;
    // Whether CodePage() is a guess: both readings are well-formed and the Shift-JIS one
    // holds no double-byte character, as short values of half-width katakana and of
    // Latin, Greek or Cyrillic letters in UTF-8 read alike. Only a byte-order mark decides.
    bool IsGuess() const;

private:
    bool WeighUTF8(std::string_view line);
    void WeighShiftJIS(std::string_view line);

    bool ascii_ = true;
    bool validUTF8_ = true;
    bool validShiftJIS_ = true;
    // Characters of each reading that a Japanese CSV file hardly ever holds.
    size_t oddUTF8_ = 0;
    size_t oddShiftJIS_ = 0;
    // The UTF-8 reading holds a Greek, Cyrillic, Armenian, Hebrew or Arabic character.
    bool otherScriptUTF8_ = false;
    // Every character beyond ASCII of the UTF-8 reading is one of the two-byte characters
    // whose lead byte is a half-width katakana ﾎ, ﾏ, ﾐ or ﾑ (Greek and Cyrillic letters).
    bool pairsOnlyUTF8_ = true;
    // The UTF-8 reading holds a word: two such letters in a row.
    bool letterWordUTF8_ = false;
    // The Shift-JIS reading holds a double-byte character (not only half-width katakana).
    bool doubleByteShiftJIS_ = false;
};

// True for a character that Japanese CSV files carry: kana, kanji, full-width and
// half-width forms, the Latin-1 letters and signs, the Greek and Cyrillic letters and the
// symbols of the Japanese character sets.
bool IsJapaneseTextChar(char32_t code);

}  // namespace ostrel
