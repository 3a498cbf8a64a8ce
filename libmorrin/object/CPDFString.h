// CPDFString and CPDFText: PDF strings, and strings that hold host text or UTF-16BE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/TempString.h"
#include "object/CPDFObject.h"
#include "object/PDFLexical.h"

// The bytes are the decoded (and decrypted) value; the output form remembers
// whether the string was read in literal or hexadecimal form.
class CPDFString : public CPDFObject, public TempString
{
public:
    CPDFString();
    // Copies the bytes, the output form and the four flags.
    CPDFString(const CPDFString& other);
    CPDFString& operator=(const CPDFString& other);
    ~CPDFString() override;

    // The other string's bytes, literal form, new flags.
    static std::unique_ptr<CPDFString> CreateFromString(const CPDFString& string);
    // length -1 takes the bytes up to the first zero byte.
    static std::unique_ptr<CPDFString> CreateFromTempString(const char* bytes, long length);
    static std::unique_ptr<CPDFString> CreateFromText(const char* text);

    bool IsLiteral() const { return literal_; }
    void SetLiteral(bool literal) { literal_ = literal; }
    // The form Serialize writes: hexadecimal for a text string of UTF-16BE, the
    // string's own form for any other.
    bool WritesLiteral() const { return IsA(kText) ? !BeginsWithByteOrderMark() : literal_; }
    // The most bytes PlaceForm writes in the form literal.
    size_t GetFormRoom(bool literal) const
    {
        return 2 + (literal ? kLiteralByteForm : kHexByteForm) * static_cast<size_t>(GetLength());
    }
    // Writes the plain bytes in the form literal (WritesLiteral's, for what Serialize
    // writes without key material) at text, which has room for GetFormRoom(literal)
    // bytes; returns the end. A dictionary writes its strings in place this way.
    char* PlaceForm(char* text, bool literal) const;

    // Writes an encrypted copy when key material is given; the own bytes stay plain.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // Copies the four flags, the bytes and the output form into target.
    bool CopyTo(CPDFString& target) const;

    // Replaces the bytes by their literal (octal escapes) or hexadecimal file form.
    void Encode(bool literal);
    // Replaces bytes in literal or hexadecimal file form by the value; other bytes give the empty string.
    void Decode();

    // Reads a literal or hexadecimal string; "<<" hands over to the dictionary
    // reader, so the result may be a dictionary or a stream. depth counts the
    // enclosing containers.
    static std::unique_ptr<CPDFObject> SerializeObject(Load& in, CPDFDoc* doc, const CPDFObjKey& key = CPDFObjKey(),
                                                       int depth = 0);
    // Fills this string from "(...)" or "<...>" and decrypts it with key material.
    void Parse(Load& in, const CPDFObjKey& key = CPDFObjKey());

protected:
    explicit CPDFString(uint32_t typeMask);

    // Writes bytes in one form, encrypted first when key material is given.
    void WriteForm(Store& out, const CPDFObjKey& key, bool literal) const;
    // True when the bytes begin with FE FF.
    bool BeginsWithByteOrderMark() const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(GetText());
        return GetLength() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    }

private:
    bool literal_ = true;
};

// The characters of a text string's bytes as a file means them: UTF-16BE behind FE FF
// (a language escape left out), else PDFDocEncoding.
std::vector<uint16_t> TextStringUnicode(const char* bytes, long length);

// Either host text (Shift-JIS) or UTF-16BE behind the byte-order mark FE FF.
// The conversions return pointers into scratch buffers of this object, valid
// until the next conversion on it.
class CPDFText : public CPDFString
{
public:
    CPDFText();
    // Bytes, output form and flags of other; the scratch buffers start empty.
    CPDFText(const CPDFText& other);
    CPDFText& operator=(const CPDFText& other);
    ~CPDFText() override;

    // From a zero-terminated UTF-16 text.
    static std::unique_ptr<CPDFText> CreateFromUnicode(const uint16_t* text);
    // The bytes of a zero-terminated text, unchanged (host text).
    static std::unique_ptr<CPDFText> CreateFromText(const char* text);

    // Replaces the bytes by those of another string object.
    bool AssignString(const CPDFString& source);
    // True when the bytes begin with FE FF.
    bool IsUnicode() const;

    // Hexadecimal when the plain bytes begin with FE FF, literal otherwise.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // FE FF and each unit high byte first; length -1 takes a zero-terminated text.
    void SetUnicode(const uint16_t* text, long length = -1);
    // Stores the Shift-JIS text as UTF-16BE; a failed conversion leaves the text empty.
    void SetHostString(const char* text);
    // The value as zero-terminated UTF-16 (a language escape is skipped);
    // never null, empty when the conversion fails.
    const uint16_t* GetUnicode();
    // The value as zero-terminated Shift-JIS; null when the conversion fails.
    const char* GetHostString();
    // The number of UTF-16 units of the last GetUnicode.
    long GetUnicodeLength() const
    {
        return !scratch_ || scratch_->unicode.empty() ? 0 : static_cast<long>(scratch_->unicode.size()) - 1;
    }

private:
    // The last conversion's text, made when one is asked for: a form holds a text
    // string for every field's name, and few are ever converted.
    struct Scratch
    {
        std::vector<uint16_t> unicode;
        std::string host;
    };
    Scratch& UseScratch();
    void FreeScratch();

    std::unique_ptr<Scratch> scratch_;
};
