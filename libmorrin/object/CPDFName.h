// CPDFName: a PDF name, also the key of every dictionary.
#pragma once

#include <memory>

#include "base/TempString.h"
#include "object/CPDFObject.h"

// The bytes are the decoded name without its slash ("Type", not "/Type").
// Names order and compare by their full bytes as unsigned values.
class CPDFName : public CPDFObject, public TempString
{
public:
    CPDFName();
    // A null text gives the empty name.
    explicit CPDFName(const char* text);
    CPDFName(const char* bytes, long length);
    // Copies the bytes and the four flags.
    CPDFName(const CPDFName& other);
    // Copies the bytes and the four flags.
    CPDFName& operator=(const CPDFName& other);
    // Take the bytes and the four flags; never allocate (a short name is
    // copied into the inline buffer, a long one hands its buffer over), so
    // keys move inside a dictionary's entries without failing.
    CPDFName(CPDFName&& other) noexcept;
    CPDFName& operator=(CPDFName&& other) noexcept;
    ~CPDFName() override;

    static std::unique_ptr<CPDFName> CreateFromText(const char* text);
    // The other name's bytes with the flags of a new object.
    static std::unique_ptr<CPDFName> CreateFromName(const CPDFName& name);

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

    bool operator<(const CPDFName& other) const { return TempString::Less(*this, other); }
    bool operator==(const CPDFName& other) const { return TempString::Equals(*this, other); }
    bool operator!=(const CPDFName& other) const { return !TempString::Equals(*this, other); }
};
