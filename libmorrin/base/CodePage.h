// CodePage: conversions between Shift-JIS host text, UTF-16, UTF-8, Adobe-Japan1 CIDs,
// Windows-1252 and PDFDocEncoding through the library's built-in sorted pair tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CodePair
{
    uint16_t from;
    uint16_t to;
};

// Built-in tables, sorted by strictly ascending from (CodePage_tables.cpp).
constexpr int kUnicodeToShiftJISCount = 7517;
constexpr int kShiftJISToUnicodeCount = 7915;
constexpr int kShiftJISGaijiToUnicodeCount = 1880;
constexpr int kUnicodeToCIDCount = 7977;
constexpr int kWinAnsiToUnicodeCount = 256;
constexpr int kPDFDocToUnicodeCount = 256;

// UTF-16 -> Shift-JIS code (one byte below 0x100, else lead byte * 256 + trail byte).
extern const CodePair kUnicodeToShiftJISTable[kUnicodeToShiftJISCount];
// Shift-JIS code -> UTF-16: every code that code page 932 reads, so a character it
// holds under two or three codes is read from each (the 398 second codes), while
// kUnicodeToShiftJISTable writes only one of them.
extern const CodePair kShiftJISToUnicodeTable[kShiftJISToUnicodeCount];
// User-defined Shift-JIS codes F040..F9FC -> private-use UTF-16 codes U+E000..U+E757.
extern const CodePair kShiftJISGaijiToUnicodeTable[kShiftJISGaijiToUnicodeCount];
// UTF-16 -> Adobe-Japan1 CID.
extern const CodePair kUnicodeToCIDTable[kUnicodeToCIDCount];
// Windows-1252 byte -> UTF-16.
extern const CodePair kWinAnsiToUnicodeTable[kWinAnsiToUnicodeCount];
// PDFDocEncoding byte -> UTF-16 (bytes the encoding leaves undefined map to themselves).
extern const CodePair kPDFDocToUnicodeTable[kPDFDocToUnicodeCount];

// Looks code up first in extra (when given: a list ending with a pair whose from is 0),
// then by binary search in the count pairs of table. On success out (when given)
// receives the pair's to.
bool LookupCodePair(const CodePair* extra, uint16_t code, int count, uint16_t* out, const CodePair* table);

// Converts the zero-terminated UTF-16 text to Shift-JIS, skipping characters without a
// code. Never writes more than size bytes; a zero byte follows the result only when the
// whole text fit with room to spare. Returns the bytes written (zero byte not counted),
// with a null out the bytes the whole text needs, -1 for a null text.
int UnicodeToShiftJIS(char* out, const uint16_t* text, int size);

// True when every character of the zero-terminated UTF-16 text has a Shift-JIS code, so
// that UnicodeToShiftJIS skips none; false for a null text.
bool IsShiftJISText(const uint16_t* text);

// Converts up to length bytes of Shift-JIS text (stopping at a zero byte) to UTF-16,
// dropping bytes and codes without a character. out needs room for length codes; a
// null out only counts. Returns the codes written, -1 for null bytes.
int ShiftJISToUnicode(uint16_t* out, const char* bytes, int length);

// The offset of the first of length bytes of Shift-JIS text that ShiftJISToUnicode
// drops or stops at (a zero byte, a byte or code without a character, a lead byte without
// its trail byte), or length when it keeps them all; -1 for null bytes.
int ShiftJISDroppedAt(const char* bytes, int length);

// The bytes of the Shift-JIS character at position of length bytes: 2 for a lead byte
// (user-defined ones, F0 to F9, included) followed by a trail byte, else 1.
int ShiftJISCharacterSize(const char* bytes, int position, int length);

// Converts only the user-defined characters (lead bytes F0..F9) of up to length bytes
// of Shift-JIS text to private-use codes; every other character is skipped. A null
// out only counts. Returns the codes written, -1 for null bytes.
int ShiftJISGaijiToUnicode(uint16_t* out, const char* bytes, int length);

// With out: the CID of the first character of the zero-terminated text that has one
// (result 1), else out 0 and result 0. Without out: the number of characters that
// have a CID. -1 for a null text.
int UnicodeToCID(uint16_t* out, const uint16_t* text);

// Converts the single Windows-1252 byte at byte: 1, or 0 for the byte 0, -1 for null.
int WinAnsiToUnicode(uint16_t* out, const char* byte);

// Converts length PDFDocEncoding bytes to UTF-16, one code per byte; out needs room for
// length codes. Returns length, -1 for null bytes.
int PDFDocToUnicode(uint16_t* out, const char* bytes, int length);

// True when every byte is printable ASCII (space to tilde): such text reads the same in
// PDFDocEncoding, UTF-16 after widening, UTF-8 and Shift-JIS, so no conversion changes it.
// False for empty text.
bool IsPrintableASCII(std::string_view bytes);

// The number of bytes of a zero-terminated text before its first byte that is not
// printable ASCII (its length when all are): each is a character of its own in every
// code page the library reads.
size_t PrintableASCIIPrefix(const char* text);

// The UTF-8 bytes of count UTF-16 codes; a surrogate without its pair becomes U+FFFD.
std::string UnicodeToUTF8(const uint16_t* codes, size_t count);

// The UTF-16 codes of UTF-8 bytes; a byte that starts no well-formed sequence (an
// overlong form, a surrogate, a code above U+10FFFF, a cut sequence) becomes U+FFFD.
std::vector<uint16_t> UTF8ToUnicode(const std::string& bytes);

// Each pair of bytes, high byte first, becomes one code; no terminating zero.
// Returns byteCount / 2, -1 for null bytes or an odd byteCount.
int UTF16BEToWide(const char* bytes, int byteCount, uint16_t* out);

// Each code becomes two bytes, high byte first; no terminating zero.
// Returns 2 * count, -1 for null codes or a count whose byte count does not fit.
int WideToUTF16BE(const uint16_t* codes, char* out, int count);
