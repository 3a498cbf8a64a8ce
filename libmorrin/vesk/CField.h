// CField: the value and look that one FIELD element (with its FATTR) gives a
// form field of the current page; FieldCache: those of one page by title.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Cache.h"
#include "base/TempString.h"

// A colour of FATTR: red, green and blue from 0 to 1.
struct CFieldColor
{
    float red = 0;
    float green = 0;
    float blue = 0;
};

class CField
{
public:
    // Values of the keyword attributes; kNotGiven for a missing or unknown keyword.
    static constexpr int kNotGiven = -1;

    CField() = default;
    CField(const CField&) = delete;
    CField& operator=(const CField&) = delete;
    virtual ~CField() = default;

    // Sets colour from "#RRGGBB", a colour name or "TRANSPARENT" (which sets
    // *transparent when given); anything else leaves no colour.
    static void ParseColor(const char* text, std::unique_ptr<CFieldColor>* colour, bool* transparent);
    void SetBorderType(const char* text);
    void SetBorderWidth(const char* text);
    void SetQuadding(const char* text);

    // The host value (Shift-JIS) as given, the Unicode value converted from
    // it (empty when it does not convert).
    void SetHostValue(const char* value);
    void SetUnicodeFromHost();
    // The Unicode value as given, the host value converted from it without
    // the characters that have no Shift-JIS code.
    void SetUnicodeValue(const uint16_t* value);
    void SetHostFromUnicode();

    // NUL-terminated UTF-16 (machine order) and host texts.
    const uint16_t* GetUnicodeValue() const { return unicodeValue_.data(); }
    size_t GetUnicodeLength() const { return unicodeValue_.size() - 1; }
    const TempString& GetHostValue() const { return hostValue_; }

    bool borderTransparent = false;
    std::unique_ptr<CFieldColor> borderColor;
    int borderType = kNotGiven;
    int borderWidth = kNotGiven;
    bool backgroundTransparent = false;
    std::unique_ptr<CFieldColor> backgroundColor;
    std::unique_ptr<CFieldColor> textColor;
    int quadding = kNotGiven;

private:
    std::vector<uint16_t> unicodeValue_{0};
    TempString hostValue_;
};

// UTF-16 text of a NUL-terminated value, and its Shift-JIS form without the
// characters that have none.
size_t UnicodeLength(const uint16_t* text);
TempString HostFromUnicode(const uint16_t* text);

// The FIELD objects of the current page by title; owns them.
class FieldCache : public Cache<TempString, CField*>
{
public:
    FieldCache();
    ~FieldCache() override;

    // Keeps field under title, deleting an earlier one of that title.
    void Keep(const char* title, std::unique_ptr<CField> field);
    // The field of title, or null.
    CField* FindField(const TempString& title) const;

private:
    static void DeleteField(CField** field);
};
