// CPDFName: a PDF name, also the key of every dictionary.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "object/CPDFObject.h"

// The bytes are the decoded name without its slash ("Type", not "/Type").
// Names order and compare by their full bytes as unsigned values, the
// shorter of two names that agree over it first.
//
// Every dictionary key is a name, so a name is kept small: a name of fewer
// than kInlineLength bytes lives inside the object (most keys do), a longer
// one in one heap block of exactly its bytes and a terminating zero.
class CPDFName : public CPDFObject
{
public:
    // Names shorter than this keep their bytes inside the object.
    static constexpr long kInlineLength = 16;

    CPDFName() : CPDFObject(kName) { inline_[0] = 0; }
    // A null text gives the empty name.
    explicit CPDFName(const char* text);
    CPDFName(const char* bytes, long length);
    // Copies the bytes and the four flags.
    CPDFName(const CPDFName& other);
    // Copies the bytes and the four flags.
    CPDFName& operator=(const CPDFName& other);
    // Take the bytes and the four flags; never allocate (a short name is
    // copied, a long one hands its block over and is left empty), so keys
    // move inside a dictionary's entries without failing.
    CPDFName(CPDFName&& other) noexcept;
    CPDFName& operator=(CPDFName&& other) noexcept;
    ~CPDFName() override { Free(); }

    static std::unique_ptr<CPDFName> CreateFromText(const char* text);
    // The other name's bytes with the flags of a new object.
    static std::unique_ptr<CPDFName> CreateFromName(const CPDFName& name);

    // The bytes, zero-terminated; never null.
    const char* GetText() const { return IsInline() ? inline_ : heap_; }
    long GetLength() const { return static_cast<long>(length_); }
    bool IsEmpty() const { return length_ == 0; }
    std::string ToString() const { return std::string(GetText(), length_); }

    // Replaces the bytes, the flags stay; null bytes give the empty name.
    // Throws std::bad_alloc when a long name gets no block (the name is then
    // empty) and std::length_error beyond 32 bits.
    void Assign(const char* bytes, long length);

    // True when the name's bytes are exactly the zero-terminated text.
    bool Is(const char* text) const;

    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // Replaces the bytes by their file form ("/" and escapes).
    void Encode();
    // Replaces bytes in file form by the plain name; bytes without a leading
    // "/" give the empty name.
    void Decode();

    static std::unique_ptr<CPDFName> SerializeObject(Load& in);
    void Parse(Load& in);

    // The byte order of names: negative, zero or positive. Inline with a
    // first-byte test: dictionary lookups compare keys all the time.
    static int Compare(const CPDFName& a, const CPDFName& b)
    {
        const uint32_t common = a.length_ < b.length_ ? a.length_ : b.length_;
        if (common > 0) {
            const char* x = a.GetText();
            const char* y = b.GetText();
            const auto first = static_cast<unsigned char>(x[0]);
            const auto other = static_cast<unsigned char>(y[0]);
            if (first != other)
                return first < other ? -1 : 1;
            const int order = memcmp(x, y, common);
            if (order != 0)
                return order;
        }
        return a.length_ < b.length_ ? -1 : (a.length_ > b.length_ ? 1 : 0);
    }
    bool operator<(const CPDFName& other) const { return Compare(*this, other) < 0; }
    bool operator==(const CPDFName& other) const { return Compare(*this, other) == 0; }
    bool operator!=(const CPDFName& other) const { return Compare(*this, other) != 0; }

private:
    bool IsInline() const { return length_ < kInlineLength; }
    // Gives back a heap block and leaves the empty name.
    void Free();
    // Takes other's bytes and leaves other empty; this name holds none.
    void Steal(CPDFName& other) noexcept;

    // Packs right behind the object's flag and type bytes.
    uint32_t length_ = 0;
    union {
        char inline_[kInlineLength];
        char* heap_;
    };
};
