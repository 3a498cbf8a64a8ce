// CPDFName: a PDF name, also the key of every dictionary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "object/CPDFObject.h"
#include "object/PDFLexical.h"

// The bytes are the decoded name without its slash ("Type", not "/Type").
// Names order and compare by their full bytes as unsigned values, the
// shorter of two names that agree over it first.
//
// Every dictionary key is a name, so a name is kept small (24 bytes, the
// object header included): a name of fewer than kInlineLength bytes lives
// inside the object with its length in one byte (most keys do), a longer one
// in one heap block of its 32-bit length, its bytes and a terminating zero.
// The inline bytes past a short name's end are all zero, so that two short
// names are equal exactly when their inline parts are.
class CPDFName : public CPDFObject
{
public:
    // Names shorter than this keep their bytes inside the object.
    static constexpr long kInlineLength = 11;

private:
    // The length of an inline name (or kOnHeap) and its inline bytes, zero-padded.
    struct Packed
    {
        uint8_t size;
        char bytes[kInlineLength];
    };

public:
    // A name's bytes given as text, made ready for comparing with many names (a
    // dictionary's keys): a short text in the form a short name holds it, so that
    // equality takes two word comparisons and no call, and its first bytes as one
    // number, so that ordering it against most names takes one. Borrows the text.
    class Wanted
    {
    public:
        explicit Wanted(std::string_view text) : text_(text)
        {
            packed_ = Packed{};
            if (text.size() >= static_cast<size_t>(kInlineLength)) {
                prefix_ = PrefixOf(text.data());
                return;
            }
            packed_.size = static_cast<uint8_t>(text.size());
            if (!text.empty())
                memcpy(packed_.bytes, text.data(), text.size());
            // Zero-padded there, as a short name's bytes.
            prefix_ = PrefixOf(packed_.bytes);
        }
        // The bytes of a name, which must outlive this.
        explicit Wanted(const CPDFName& name)
            : packed_(name.IsInline() ? name.packed_ : Packed{}),
              prefix_(name.Prefix()),
              text_(name.GetText(), static_cast<size_t>(name.GetLength()))
        {
        }
        std::string_view GetText() const { return text_; }
        // Fewer than kInlineLength bytes: only a short name can be this text.
        bool IsShort() const { return text_.size() < static_cast<size_t>(kInlineLength); }

    private:
        friend class CPDFName;

        Packed packed_;
        uint64_t prefix_;
        std::string_view text_;
    };

    CPDFName() noexcept : CPDFObject(kName), packed_{} {}
    // A null text gives the empty name.
    explicit CPDFName(const char* text) : CPDFName(text, text ? static_cast<long>(strlen(text)) : 0) {}
    CPDFName(const char* bytes, long length) : CPDFName()
    {
        if (!bytes || length <= 0)
            return;
        if (length < kInlineLength)
            SetShort(bytes, static_cast<size_t>(length));
        else
            Assign(bytes, length);
    }
    // Copies the bytes and the four flags. Inline for a short name: a dictionary copies
    // the key of every entry it gains. A short name is all in its object, so its copy is
    // the object's bytes: the header with its flags and plain mark, then the inline part.
    CPDFName(const CPDFName& other) : CPDFObject(other), packed_(other.IsInline() ? other.packed_ : Packed{})
    {
        if (!other.IsInline())
            Assign(other.GetText(), other.GetLength());
    }
    // Copies the bytes and the four flags.
    CPDFName& operator=(const CPDFName& other);
    // Take the bytes and the four flags; never allocate (a short name is
    // copied, a long one hands its block over and is left empty), so keys
    // move inside a dictionary's entries without failing.
    CPDFName(CPDFName&& other) noexcept : CPDFName()
    {
        CopyFlagsFrom(other);
        Steal(other);
    }
    CPDFName& operator=(CPDFName&& other) noexcept
    {
        if (this == &other)
            return *this;
        CopyFlagsFrom(other);
        Free();
        Steal(other);
        return *this;
    }
    ~CPDFName() override
    {
        if (!IsInline())
            FreeBlock();
    }

    static std::unique_ptr<CPDFName> CreateFromText(const char* text);
    // The other name's bytes with the flags of a new object.
    static std::unique_ptr<CPDFName> CreateFromName(const CPDFName& name);

    // The bytes, zero-terminated; never null.
    const char* GetText() const { return IsInline() ? packed_.bytes : Block() + kBlockHeader; }
    long GetLength() const { return static_cast<long>(IsInline() ? packed_.size : BlockLength()); }
    bool IsEmpty() const { return packed_.size == 0; }
    // True when every byte stands for itself in the file form, so that writing the
    // name is one copy. Known from the moment the bytes are set: a name is written
    // far more often than it is made, and a copy takes it with the bytes.
    bool IsPlain() const { return GetOwnBit(); }
    std::string ToString() const { return std::string(GetText(), static_cast<size_t>(GetLength())); }

    // Replaces the bytes, the flags stay; null bytes give the empty name.
    // Throws std::bad_alloc when a long name gets no block (the name is then
    // empty) and std::length_error beyond 32 bits.
    void Assign(const char* bytes, long length);

    // True when the name's bytes are exactly the zero-terminated text.
    bool Is(const char* text) const { return text && Is(Wanted(text)); }
    // True when the name's bytes are exactly the wanted text.
    bool Is(const Wanted& wanted) const
    {
        if (wanted.IsShort())
            return IsShort(wanted);
        if (IsInline() || BlockLength() != wanted.text_.size())
            return false;
        return memcmp(Block() + kBlockHeader, wanted.text_.data(), wanted.text_.size()) == 0;
    }
    // The same for a wanted text that IsShort.
    bool IsShort(const Wanted& wanted) const { return memcmp(&packed_, &wanted.packed_, sizeof packed_) == 0; }
    // Whether the name orders before the wanted text by their first bytes alone, a test
    // that calls nothing; false when the two begin alike (see SharesPrefix) tells nothing.
    bool PrefixBefore(const Wanted& wanted) const { return Prefix() < wanted.prefix_; }
    // Whether the name and the wanted text begin with the same bytes (as Compare takes them).
    bool SharesPrefix(const Wanted& wanted) const { return Prefix() == wanted.prefix_; }

    // The most bytes PlaceForm writes.
    size_t GetFormRoom() const
    {
        const auto length = static_cast<size_t>(GetLength());
        return 1 + (IsPlain() ? std::max(length, sizeof packed_.bytes) : kNameByteForm * length);
    }
    // Writes "/" and the name's file form at text, which has room for GetFormRoom()
    // bytes; returns the end. A plain short name is one copy of its inline bytes
    // (the zero padding past its end lands in the room and is not counted).
    char* PlaceForm(char* text) const
    {
        *text++ = '/';
        if (IsPlain() && IsInline()) {
            memcpy(text, packed_.bytes, sizeof packed_.bytes);
            return text + packed_.size;
        }
        const char* bytes;
        uint32_t length;
        View(bytes, length);
        if (!IsPlain())
            return EncodePDFNameBytes(bytes, length, text);
        memcpy(text, bytes, length);
        return text + length;
    }

    // Final: a dictionary writes a name value in place, as this does.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const final;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // Replaces the bytes by their file form ("/" and escapes).
    void Encode();
    // Replaces bytes in file form by the plain name; bytes without a leading
    // "/" give the empty name.
    void Decode();

    static std::unique_ptr<CPDFName> SerializeObject(Load& in);
    void Parse(Load& in);

    // The byte order of names: negative, zero or positive. Inline with a
    // test of the first bytes as one number (see CompareTo): dictionary
    // lookups compare keys all the time.
    static int Compare(const CPDFName& a, const CPDFName& b)
    {
        const uint64_t aPrefix = a.Prefix();
        const uint64_t bPrefix = b.Prefix();
        if (aPrefix != bPrefix)
            return aPrefix < bPrefix ? -1 : 1;
        if (a.IsInline() && b.IsInline())
            return CompareBytes(a.packed_.bytes, a.packed_.size, b.packed_.bytes, b.packed_.size);
        const char* x;
        const char* y;
        uint32_t xLength, yLength;
        a.View(x, xLength);
        b.View(y, yLength);
        return CompareBytes(x, xLength, y, yLength);
    }
    bool operator<(const CPDFName& other) const { return Compare(*this, other) < 0; }
    bool operator==(const CPDFName& other) const { return Compare(*this, other) == 0; }
    bool operator!=(const CPDFName& other) const { return Compare(*this, other) != 0; }
    // The same order against a name's bytes given as text, so that a dictionary is searched
    // by a key in the code's text without making a name of it.
    bool operator<(std::string_view text) const { return CompareTo(text) < 0; }
    friend bool operator<(std::string_view text, const CPDFName& name) { return name.CompareTo(text) > 0; }
    bool operator<(const Wanted& wanted) const { return CompareTo(wanted) < 0; }
    friend bool operator<(const Wanted& wanted, const CPDFName& name) { return name.CompareTo(wanted) > 0; }

private:
    // The size byte of a name in a heap block.
    static constexpr uint8_t kOnHeap = 0xFF;
    // A heap block starts with the name's length.
    static constexpr size_t kBlockHeader = sizeof(uint32_t);
    // Where the block's address sits among the inline bytes: 8-aligned in the object.
    static constexpr size_t kBlockAt = 3;

    // The bytes a prefix holds.
    static constexpr size_t kPrefixLength = sizeof(uint64_t);
    static_assert(kPrefixLength < static_cast<size_t>(kInlineLength), "a short name holds a prefix's bytes");

    bool IsInline() const { return packed_.size != kOnHeap; }
    // The first kPrefixLength bytes, zero-padded, as a number that orders as they do.
    static uint64_t PrefixOf(const char* bytes)
    {
        uint64_t prefix;
        memcpy(&prefix, bytes, sizeof prefix);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        prefix = __builtin_bswap64(prefix);
#endif
        return prefix;
    }
    // The prefix of this name's bytes: a short name's are zero-padded in the
    // object, a long one has more than kPrefixLength bytes in its block.
    uint64_t Prefix() const { return PrefixOf(IsInline() ? packed_.bytes : Block() + kBlockHeader); }
    // The byte order against a wanted text. Two different prefixes order as
    // the names do: at the first byte where they differ, either both names
    // have a byte or the shorter one has ended, its zero padding before the
    // other's nonzero byte. Equal prefixes (a name with zero bytes among
    // them too) take the full comparison.
    int CompareTo(const Wanted& wanted) const
    {
        const uint64_t prefix = Prefix();
        if (prefix != wanted.prefix_)
            return prefix < wanted.prefix_ ? -1 : 1;
        return CompareTo(wanted.text_);
    }
    int CompareTo(std::string_view text) const
    {
        const char* bytes;
        uint32_t length;
        View(bytes, length);
        // No name is that long: every name orders before such a text.
        if (text.size() > UINT32_MAX)
            return -1;
        return CompareBytes(bytes, length, text.data(), static_cast<uint32_t>(text.size()));
    }
    static int CompareBytes(const char* x, uint32_t xLength, const char* y, uint32_t yLength)
    {
        const uint32_t common = xLength < yLength ? xLength : yLength;
        if (common > 0) {
            const auto first = static_cast<unsigned char>(x[0]);
            const auto other = static_cast<unsigned char>(y[0]);
            if (first != other)
                return first < other ? -1 : 1;
            const int order = memcmp(x, y, common);
            if (order != 0)
                return order;
        }
        return xLength < yLength ? -1 : (xLength > yLength ? 1 : 0);
    }
    char* Block() const
    {
        char* block;
        static_assert(kBlockAt + sizeof block <= sizeof packed_.bytes, "the block's address fits the inline bytes");
        memcpy(&block, packed_.bytes + kBlockAt, sizeof block);
        return block;
    }
    uint32_t BlockLength() const
    {
        uint32_t length;
        memcpy(&length, Block(), sizeof length);
        return length;
    }
    void View(const char*& text, uint32_t& length) const
    {
        if (IsInline()) {
            text = packed_.bytes;
            length = packed_.size;
            return;
        }
        const char* block = Block();
        memcpy(&length, block, sizeof length);
        text = block + kBlockHeader;
    }
    // Gives back a heap block and leaves the empty name.
    void Free()
    {
        if (!IsInline())
            FreeBlock();
        packed_ = Packed{};
        SetOwnBit(false);
    }
    void FreeBlock();
    // Makes this name, which holds no block, the length bytes (fewer than kInlineLength).
    void SetShort(const char* bytes, size_t length)
    {
        memcpy(packed_.bytes, bytes, length);
        packed_.size = static_cast<uint8_t>(length);
        SetOwnBit(IsPlainPDFName(packed_.bytes, length));
    }
    // Takes other's bytes and leaves other empty; this name holds none.
    void Steal(CPDFName& other) noexcept
    {
        // The inline bytes or the block's address: either way all of them.
        packed_ = other.packed_;
        SetOwnBit(other.IsPlain());
        if (!other.IsInline()) {
            other.packed_ = Packed{};
            other.SetOwnBit(false);
        }
    }

    // Packed right behind the object's flag and type bytes: the length of an
    // inline name or kOnHeap, then the inline bytes and their terminating
    // zero, or the address of the heap block.
    Packed packed_;
};
