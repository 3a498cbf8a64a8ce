// TextCodec: the program's own text checks and conversions between UTF-8, UTF-16 and
// Shift-JIS (code page 932) for the values and titles of a UTF-8 inset file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// Bytes of the Shift-JIS character that starts at text[pos]: 2 for a lead byte that is
// followed by a trail byte, else 1 (a stray lead byte never swallows a comma).
size_t ShiftJISCharLength(std::string_view text, size_t pos);

// True for a byte that starts a double-byte Shift-JIS character.
bool IsShiftJISLeadByte(unsigned char byte);

// Decodes the UTF-8 character at text[*pos] into *out and moves *pos past it; false when
// it is malformed (pos < text.size()).
bool DecodeUTF8(std::string_view text, size_t* pos, char32_t* out);

// True when text is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUTF8(std::string_view text);
// The length of the well-formed UTF-8 that starts text: where its first malformed
// character starts, or text.size().
size_t ValidUTF8Length(std::string_view text);
// The characters of text, UTF-8 when utf8 and else Shift-JIS (a byte that starts no
// character counts as one).
size_t CharacterCount(std::string_view text, bool utf8);
// True when every byte of text is below 0x80.
bool IsASCII(std::string_view text);
// True when every character of text is a Shift-JIS character of code page 932.
bool IsValidShiftJIS(std::string_view text);

// Well-formed UTF-8 to UTF-16 code units, written over *out, whose storage is reused;
// false (and *out empty) when text is not well-formed.
bool UTF8ToUTF16(std::string_view text, std::u16string* out);
// UTF-8 to Shift-JIS of code page 932; false when a character has no Shift-JIS code.
bool UTF8ToShiftJIS(std::string_view text, std::string* out);
// The first character of well-formed UTF-8 text that has no Shift-JIS code, named as
// "U+1F600"; empty when every character has one.
std::string UnconvertibleCharacter(std::string_view text);
// Shift-JIS of code page 932 to UTF-8; false when a character has no Unicode value.
bool ShiftJISToUTF8(std::string_view text, std::string* out);

}  // namespace ostrel
