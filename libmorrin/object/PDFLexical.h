// Character-level conversions between PDF names and strings and their file forms,
// and the five-character groups of ASCII85.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The value of a hexadecimal digit (either case); -1 for any other byte.
int HexDigitValue(int c);
// (value of high) * 16 + value of low; a byte that is no hexadecimal digit counts 0.
int HexPairToByte(int high, int low);

// The routines below take a length of -1 as "up to the first zero byte"; a
// null input gives the empty result. Their results grow as needed, so no
// caller buffer can overflow.

// "/" and each byte through the name escape table; a length below 1 gives "/" alone.
std::string EncodePDFName(const char* text, long length);
// The bytes of a name through the escape table, without the slash, written at out,
// which has room for kNameByteForm bytes per byte; returns the end.
constexpr size_t kNameByteForm = 3;
char* EncodePDFNameBytes(const char* bytes, size_t length, char* out);
// True when every one of the bytes stands for itself in a name's file form: the
// encoding above copies them unchanged.
bool IsPlainPDFName(const char* bytes, size_t length);
// A name in file form ("/" first, at least two bytes) to its bytes: "#" and
// two hexadecimal digits become a byte; any other "#" stands for itself, so
// "/Im#1" is the name Im#1. Anything else gives the empty name.
std::string DecodePDFName(const char* text, long length);
// "(", the zero-terminated text with \b \t \n \f \r and \( \) \\ escapes, ")".
std::string EscapePDFLiteral(const char* text);
// "<", two upper-case hexadecimal digits per byte, ">".
std::string EncodePDFHexString(const char* bytes, long length);
// The two digits of each byte, without the brackets, written at out, which has
// room for kHexByteForm bytes per byte; returns the end.
constexpr size_t kHexByteForm = 2;
char* EncodePDFHexBytes(const char* bytes, size_t length, char* out);
// "(", each byte through the literal escape table (octal for unprintable bytes), ")".
std::string EncodePDFOctalLiteral(const char* bytes, long length);
// The bytes of a literal string through that table, without the parentheses, written
// at out, which has room for kLiteralByteForm bytes per byte; returns the end.
constexpr size_t kLiteralByteForm = 4;
char* EncodePDFLiteralBytes(const char* bytes, size_t length, char* out);
// The bytes of a string in literal "(...)" or hexadecimal "<...>" form; any
// other text gives the empty result.
std::string DecodePDFString(const char* text, long length);

// Encodes count bytes (1 to 4; -1 takes a zero-terminated text of at most 4
// bytes) as "z" or count + 1 base-85 characters. Returns the characters
// written; with a null out the characters needed; -1 for bad arguments or
// when capacity is too small.
int ASCII85EncodeGroup(const uint8_t* bytes, int count, char* out, int capacity);
// Decodes count characters (2 to 5; a short group is completed with "u")
// into count - 1 bytes. Returns the bytes written; with a null out the bytes
// needed; -1 for bad arguments or when capacity is too small.
int ASCII85DecodeGroup(const char* chars, int count, uint8_t* out, int capacity);
