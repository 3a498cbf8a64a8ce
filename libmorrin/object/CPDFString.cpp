// PDF strings and text strings: reading, writing, encryption and host-text conversions.
#include "CPDFString.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "CPDFDict.h"
#include "CPDFException.h"
#include "PDFLexical.h"
#include "base/CodePage.h"
#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFObjCipher.h"

namespace {

// Appends the UTF-16BE units that follow the byte-order mark at the start of bytes,
// leaving out a language escape (001B, the tag, 001B) right behind the mark.
void AppendUTF16BE(const unsigned char* bytes, long length, std::vector<uint16_t>& units)
{
    // Starts behind the two bytes of the mark, whose presence the caller has checked.
    long position = 2;
    if (length >= position + 2 && bytes[position] == 0x00 && bytes[position + 1] == 0x1B) {
        position += 2;
        // Goes through the tag two bytes at a time up to the closing 001B. For FE FF 00 1B 65 6E
        // 00 1B 00 41 it stops at position 6, the step below moves to 8, and the one unit appended
        // is 0041.
        while (position + 1 < length && !(bytes[position] == 0x00 && bytes[position + 1] == 0x1B))
            position += 2;
        // If the escape is never closed, this moves past the end and no units are appended.
        position += 2;
    }
    // An odd byte at the end is dropped. The bytes must be unsigned, or a high byte from 80 up
    // would be sign-extended and spoil the unit.
    for (; position + 1 < length; position += 2)
        units.push_back(static_cast<uint16_t>(bytes[position] << 8 | bytes[position + 1]));
}

bool StartsWithByteOrderMark(const char* bytes, long length)
{
    // The character literals have the same signedness as the bytes, so the comparison holds
    // whether char is signed or not.
    return length >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
}

} // namespace

std::vector<uint16_t> TextStringUnicode(const char* bytes, long length)
{
    std::vector<uint16_t> units;
    // The upper limit is there because PDFDocToUnicode takes its length as an int. Null, empty and
    // oversized input all give an empty vector.
    if (!bytes || length <= 0 || length > INT_MAX)
        return units;
    if (StartsWithByteOrderMark(bytes, length)) {
        AppendUTF16BE(reinterpret_cast<const unsigned char*>(bytes), length, units);
        return units;
    }
    // Text without the mark is PDFDocEncoding, which has one unit for each byte.
    units.resize(static_cast<size_t>(length));
    PDFDocToUnicode(units.data(), bytes, static_cast<int>(length));
    return units;
}

// ---- CPDFString

CPDFString::CPDFString() : CPDFString(kString) {}

CPDFString::CPDFString(uint32_t typeMask) : CPDFObject(typeMask) {}

// The type is set to kString whatever the source is, so copying a CPDFText through this
// constructor gives a plain string.
CPDFString::CPDFString(const CPDFString& other) : CPDFObject(kString), TempString(other)
{
    CopyFlagsFrom(other);
    literal_ = other.literal_;
}

CPDFString& CPDFString::operator=(const CPDFString& other)
{
    if (this != &other)
        other.CopyTo(*this);
    return *this;
}

CPDFString::~CPDFString() = default;

std::unique_ptr<CPDFString> CPDFString::CreateFromString(const CPDFString& string)
{
    // Passes on the bytes alone. Unlike the copy constructor, this leaves the flags and the
    // literal or hexadecimal form at the defaults of a new string.
    return CreateFromTempString(string.GetText(), string.GetLength());
}

std::unique_ptr<CPDFString> CPDFString::CreateFromTempString(const char* bytes, long length)
{
    auto string = std::make_unique<CPDFString>();
    // A negative length means that the bytes end at the first NUL. Null or empty input gives an
    // empty string object, not a null pointer.
    if (bytes && length < 0)
        length = static_cast<long>(strlen(bytes));
    if (bytes && length > 0)
        string->Assign(bytes, length);
    return string;
}

std::unique_ptr<CPDFString> CPDFString::CreateFromText(const char* text)
{
    return CreateFromTempString(text, -1);
}

// Writes count bytes in literal "(...)" or hexadecimal "<...>" form at text, which
// has room for them; returns the end.
static char* PlaceBytes(const char* bytes, size_t count, bool literal, char* text)
{
    *text++ = literal ? '(' : '<';
    text = literal ? EncodePDFLiteralBytes(bytes, count, text) : EncodePDFHexBytes(bytes, count, text);
    *text++ = literal ? ')' : '>';
    return text;
}

void CPDFString::WriteForm(Store& out, const CPDFObjKey& key, bool literal) const
{
    // Encrypted strings are written from an encrypted copy, the others from their own bytes.
    std::string encrypted;
    const char* bytes = GetText();
    long length = GetLength();
    // The method is const and the object keeps its plain bytes, so the same string can be written
    // again under another key. Empty strings skip the cipher, as they do in Parse.
    if (key.IsSet() && length > 0) {
        encrypted.assign(bytes, static_cast<size_t>(length));
        CPDFObjCipher cipher;
        if (!cipher.SetKey(key.material, key.bits))
            throw CPDFException(GetClassName(), "Serialize", kInternalError, "CPDFSecurityEndec::SetKey()");
        // Works in place and keeps the length, so the length read above still holds for the
        // encrypted bytes.
        cipher.Crypt(reinterpret_cast<uint8_t*>(&encrypted[0]), length);
        bytes = encrypted.data();
    }
    // Most strings are encoded straight into the store's buffer.
    if (char* text = out.Reserve(static_cast<int64_t>(GetFormRoom(literal)))) {
        out.Commit(PlaceBytes(bytes, static_cast<size_t>(length), literal, text));
        return;
    }
    // Reached when the store could not reserve the room. The hexadecimal form is then built whole
    // in memory.
    if (!literal) {
        std::string text = EncodePDFHexString(bytes, length);
        Put(out, text.data(), static_cast<long>(text.size()));
        return;
    }
    // The literal form is encoded a piece at a time on the stack.
    constexpr long kPieceBytes = 64;
    // Has room for a full piece in which each byte takes its longest literal form, plus both
    // parentheses.
    char text[2 + kPieceBytes * kLiteralByteForm];
    char* end = text;
    *end++ = '(';
    // A string of 150 bytes goes in pieces of 64, 64 and 22. An empty one runs a single round with
    // count 0 and is written as "()".
    for (long done = 0;;) {
        const long count = std::min(kPieceBytes, length - done);
        end = EncodePDFLiteralBytes(bytes + done, static_cast<size_t>(count), end);
        done += count;
        // Leaves before the Put, so the last piece goes out together with the closing parenthesis.
        if (done == length)
            break;
        Put(out, text, static_cast<long>(end - text));
        end = text;
    }
    *end++ = ')';
    Put(out, text, static_cast<long>(end - text));
}

char* CPDFString::PlaceForm(char* text, bool literal) const
{
    // Writes the object's own bytes without encryption. The caller must provide enough room at
    // text, as nothing is checked here.
    return PlaceBytes(GetText(), static_cast<size_t>(GetLength()), literal, text);
}

void CPDFString::Serialize(Store& out, const CPDFObjKey& key) const
{
    // Keeps the form that Parse noted in literal_, so a string read as hexadecimal is written as
    // hexadecimal.
    WriteForm(out, key, literal_);
}

std::unique_ptr<CPDFObject> CPDFString::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    // Both documents can be ignored, since a string holds no references to other objects.
    return std::make_unique<CPDFString>(*this);
}

bool CPDFString::CopyTo(CPDFString& target) const
{
    if (&target == this)
        return true;
    target.CopyFlagsFrom(*this);
    target.AssignString(*this);
    target.literal_ = literal_;
    return true;
}

void CPDFString::Encode(bool literal)
{
    // The form is built in a separate string first, because Assign overwrites the buffer it is
    // read from. The value then is the written form itself, so a second call would encode it
    // again.
    std::string text = literal ? EncodePDFOctalLiteral(GetText(), GetLength()) : EncodePDFHexString(GetText(), GetLength());
    Assign(text.data(), static_cast<long>(text.size()));
}

void CPDFString::Decode()
{
    std::string value = DecodePDFString(GetText(), GetLength());
    Assign(value.data(), static_cast<long>(value.size()));
}

// Gathers a literal string after its "(" up to the ")" that closes it.
static void GatherLiteral(Load& in, std::string& form)
{
    // Counts the unescaped "(" still open. For "a(b)c)" it goes to 1 and back to 0, and the last
    // ")" ends the string.
    int depth = 0;
    bool escaped = false;
    for (;;) {
        int c = in.Get();
        if (c < 0)
            throw CPDFException("CPDFString", "Serialize", kInvalidFormat, "ioerror: the data ends inside a string");
        form += static_cast<char>(c);
        // The byte after a backslash is taken as it is, so "\)" does not close the string and the
        // second of two backslashes does not start another escape. Escapes stay undecoded here;
        // Parse resolves them later.
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\')
            escaped = true;
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth-- == 0)
            return;
    }
}

// Gathers the digits of a hexadecimal string after its "<" and the closing ">".
static void GatherHex(Load& in, std::string& form)
{
    for (;;) {
        int c = in.Get();
        if (c < 0)
            throw CPDFException("CPDFString", "Serialize", kInvalidFormat, "ioerror: the data ends inside a string");
        // White space may stand between the digits and is dropped: "48 65>" is gathered as
        // "4865>".
        if (c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
            continue;
        form += static_cast<char>(c);
        if (c == '>')
            return;
        bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // The byte has to be a digit or the closing ">"; otherwise the string is refused and not
        // skipped over.
        if (!digit)
            ThrowFormat("CPDFString", "Serialize", "invalidtoken: %c: invalid character in hex string", c);
    }
}

void CPDFString::Parse(Load& in, const CPDFObjKey& key)
{
    int first = in.Get();
    if (first < 0)
        throw CPDFException("CPDFString", "Serialize", kInvalidFormat, "ioerror: the data ends inside a string");
    // The opening delimiter is kept at the front, so that DecodePDFString gets the complete form.
    std::string form(1, static_cast<char>(first));
    if (first == '(') {
        literal_ = true;
        GatherLiteral(in, form);
    } else if (first == '<') {
        literal_ = false;
        GatherHex(in, form);
    } else {
        ThrowReadFault("CPDFString", "Serialize", ReadFault::kString, std::string(1, static_cast<char>(first)));
    }
    // Decoding comes before decryption, the reverse of WriteForm, which encrypts the bytes and
    // then encodes them.
    std::string value = DecodePDFString(form.data(), static_cast<long>(form.size()));
    if (key.IsSet() && !value.empty()) {
        CPDFObjCipher cipher;
        if (!cipher.SetKey(key.material, key.bits))
            throw CPDFException("CPDFString", "Serialize", kInternalError, "CPDFSecurityEndec::SetKey()");
        cipher.Crypt(reinterpret_cast<uint8_t*>(&value[0]), static_cast<long>(value.size()));
    }
    Assign(value.data(), static_cast<long>(value.size()));
    SetRaw(true);
}

std::unique_ptr<CPDFObject> CPDFString::SerializeObject(Load& in, CPDFDoc* doc, const CPDFObjKey& key, int depth)
{
    int first = in.Get();
    int second = in.Peek();
    if (first < 0 || second < 0)
        throw CPDFException("CPDFString", "SerializeObject", kInvalidFormat, "ioerror: the data ends inside a string");
    // One byte was read and the next only peeked at, so going back by one returns to the opening
    // delimiter, where both CPDFDict and Parse expect to start.
    in.Back(1);
    // "<<" opens a dictionary, while a single "<" opens a hexadecimal string. The nesting depth
    // matters to the dictionary alone.
    if (first == '<' && second == '<')
        return CPDFDict::SerializeObject(doc, in, key, depth);
    auto string = std::make_unique<CPDFString>();
    string->Parse(in, key);
    return string;
}

// ---- CPDFText

CPDFText::CPDFText() : CPDFString(kText) {}

CPDFText::CPDFText(const CPDFText& other) : CPDFString(kText)
{
    // The converted texts in the scratch are not copied; the new object makes its own when asked.
    other.CopyTo(*this);
}

CPDFText& CPDFText::operator=(const CPDFText& other)
{
    if (this == &other)
        return *this;
    // The scratch holds conversions of the old value, so pointers obtained from GetUnicode or
    // GetHostString end here.
    FreeScratch();
    other.CopyTo(*this);
    return *this;
}

CPDFText::~CPDFText() = default;

std::unique_ptr<CPDFText> CPDFText::CreateFromUnicode(const uint16_t* text)
{
    auto result = std::make_unique<CPDFText>();
    // The length of -1 makes SetUnicode count up to the zero unit. A null text gives a string that
    // holds just the byte-order mark.
    result->SetUnicode(text, -1);
    return result;
}

std::unique_ptr<CPDFText> CPDFText::CreateFromText(const char* text)
{
    auto result = std::make_unique<CPDFText>();
    // The bytes are taken as they are, without a mark. Null gives an empty text.
    if (text)
        result->AssignCStr(text);
    return result;
}

// Created on first use, so texts that are never converted don't carry the buffers.
CPDFText::Scratch& CPDFText::UseScratch()
{
    if (!scratch_)
        scratch_ = std::make_unique<Scratch>();
    return *scratch_;
}

void CPDFText::FreeScratch()
{
    scratch_.reset();
}

bool CPDFText::AssignString(const CPDFString& source)
{
    // The cached conversions belong to the old bytes and must go before these are replaced.
    FreeScratch();
    TempString::AssignString(source);
    return true;
}

bool CPDFText::IsUnicode() const
{
    return BeginsWithByteOrderMark();
}

void CPDFText::Serialize(Store& out, const CPDFObjKey& key) const
{
    // The form follows from the content and not from literal_: text with a byte-order mark is
    // written in hexadecimal, other text as a literal.
    WriteForm(out, key, !IsUnicode());
}

std::unique_ptr<CPDFObject> CPDFText::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFText>(*this);
}

void CPDFText::SetUnicode(const uint16_t* text, long length)
{
    // Frees the buffers behind GetUnicode and GetHostString, so text must not point to this
    // object's own converted text.
    FreeScratch();
    // Null counts as no units. With a negative length the units end at the first zero, whereas a
    // given length lets zero units through.
    if (!text)
        length = 0;
    else if (length < 0)
        for (length = 0; text[length] != 0; ++length) {
        }
    // Written straight into the buffer, as Assign would copy it there: the mark, then
    // each unit high byte first.
    SetLength(0);
    // Two bytes for the mark and two for each unit: 3 units take 8 bytes, and 9 are reserved to
    // fit the terminator.
    const long size = 2 + 2 * length;
    // The length was set to 0 above, so a failed reservation leaves the string empty.
    if (!Reserve(size + 1))
        return;
    char* bytes = GetBuffer();
    bytes[0] = '\xFE';
    bytes[1] = '\xFF';
    for (long i = 0; i < length; ++i) {
        // The unit 3042 is stored as the bytes 30 42, whatever the byte order of the machine.
        bytes[2 + 2 * i] = static_cast<char>(text[i] >> 8);
        bytes[3 + 2 * i] = static_cast<char>(text[i] & 0xFF);
    }
    // The terminator lies behind the counted length, so it is not part of the value.
    bytes[size] = 0;
    SetLength(size);
}

void CPDFText::SetHostString(const char* text)
{
    // As in SetUnicode, text must not come from this object's own GetHostString, whose buffer is
    // freed here.
    FreeScratch();
    size_t length = text ? strlen(text) : 0;
    if (!text || length > INT_MAX) {
        Clear();
        return;
    }
    std::vector<uint16_t> units(length + 1);
    int count = ShiftJISToUnicode(units.data(), text, static_cast<int>(length));
    // Text that cannot be converted leaves the string empty and without a mark.
    if (count < 0) {
        Clear();
        return;
    }
    SetUnicode(units.data(), count);
}

const uint16_t* CPDFText::GetUnicode()
{
    Scratch& scratch = UseScratch();
    // The swap releases the host text, so a pointer from an earlier GetHostString is no longer
    // valid after this call.
    std::string().swap(scratch.host);
    std::vector<uint16_t>& unicode = scratch.unicode;
    unicode.clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(GetText());
    long length = GetLength();
    if (IsUnicode()) {
        AppendUTF16BE(bytes, length, unicode);
    } else if (length > 0 && length <= INT_MAX / 2) {
        unicode.resize(static_cast<size_t>(length) * 2 + 1);
        // Text without a mark is read as Shift-JIS here, while TextStringUnicode reads such bytes
        // as PDFDocEncoding.
        int count = ShiftJISToUnicode(unicode.data(), GetText(), static_cast<int>(length));
        // Cuts the buffer down to the units written; a failed conversion counts as empty text.
        unicode.resize(count < 0 ? 0 : static_cast<size_t>(count));
    }
    // The terminator is added on all paths, so the result is never null. It stays valid until the
    // text is changed or converted again.
    unicode.push_back(0);
    return unicode.data();
}

const char* CPDFText::GetHostString()
{
    if (!IsUnicode()) {
        Scratch& scratch = UseScratch();
        std::vector<uint16_t>().swap(scratch.unicode);
        // Text without a mark is host text already. It is copied up to its first NUL byte, or
        // whole if there is none.
        scratch.host.assign(GetText(), strnlen(GetText(), static_cast<size_t>(GetLength())));
        return scratch.host.c_str();
    }
    const uint16_t* units = GetUnicode();
    long count = GetUnicodeLength();
    // Keeps the buffer size below, two bytes for each unit and a terminator, within the range of
    // the int that is passed to the conversion.
    if (count > INT_MAX / 2 - 1) {
        FreeScratch();
        return nullptr;
    }
    std::vector<char> buffer(static_cast<size_t>(count) * 2 + 1);
    int written = UnicodeToShiftJIS(buffer.data(), units, static_cast<int>(buffer.size()));
    if (written < 0) {
        // A failed conversion gives null, which sets it apart from an empty text, and drops the
        // units made by GetUnicode.
        FreeScratch();
        return nullptr;
    }
    // The result is kept in the scratch so that the returned pointer outlives the local buffer.
    std::string& host = UseScratch().host;
    host.assign(buffer.data(), static_cast<size_t>(written));
    return host.c_str();
}
