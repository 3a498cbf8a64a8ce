// CField: the value and look that one FIELD element (with its FATTR) gives a
// form field of the current page; FieldCache: those of one page by title.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // Back to the start values of a new FIELD: no looks, both values empty; the
    // value buffers are kept for the next value.
    void Reset();

    // The host value (Shift-JIS) as given, the Unicode value converted from
    // it (empty when it does not convert).
    void SetHostValue(const char* value);
    void SetHostValue(const char* value, size_t length);
    void SetUnicodeFromHost();
    // The Unicode value as given, the host value converted from it without
    // the characters that have no Shift-JIS code.
    void SetUnicodeValue(const uint16_t* value);
    void SetHostFromUnicode();

    // NUL-terminated UTF-16 (machine order) and host texts.
    const uint16_t* GetUnicodeValue() const { return unicodeBuffer_.data(); }
    size_t GetUnicodeLength() const { return unicodeLength_; }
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
    // Ends the Unicode value after length codes.
    void SetUnicodeLength(size_t length)
    {
        unicodeLength_ = length;
        unicodeBuffer_[length] = 0;
    }

    // The Unicode value and its zero at the front of a buffer that never shrinks,
    // so that the next value of no greater length needs no allocation.
    std::vector<uint16_t> unicodeBuffer_{0};
    size_t unicodeLength_ = 0;
    TempString hostValue_;
};

// UTF-16 text of a NUL-terminated value, and its Shift-JIS form without the
// characters that have none.
size_t UnicodeLength(const uint16_t* text);
TempString HostFromUnicode(const uint16_t* text);
// The same into host, whose buffer is reused; a null text gives the empty text.
void AssignHostFromUnicode(TempString& host, const uint16_t* text);

// The FIELD objects of the current page by title; owns them. Emptying the cache
// at the end of a page keeps the objects, their titles and their value buffers
// for the next pages: a page that sets the titles of the page before reuses
// them without allocating. A title that no page sets for a while is dropped.
class FieldCache
{
    struct Entry;

public:
    // Where FindField found a title: a caller that asks for the same title page after
    // page finds its field again without a lookup.
    class Hint
    {
        friend class FieldCache;
        Entry* entry_ = nullptr;
        // The cache's drops when the entry was found: it is valid while they stay.
        uint64_t drops_ = 0;
    };

    // Pages a title may go unused before its object is dropped.
    static constexpr uint32_t kUnusedPagesKept = 16;

    FieldCache() = default;
    FieldCache(const FieldCache&) = delete;
    FieldCache& operator=(const FieldCache&) = delete;
    ~FieldCache() = default;

    // The field of title with the start values (CField::Reset), kept for this
    // page; a field given earlier on this page under title is replaced.
    CField& Keep(const char* title);
    // Takes title out of this page again (its object stays for reuse).
    void Forget(const char* title);
    // The field of title on this page, or null.
    CField* FindField(const TempString& title) const;
    CField* FindField(std::string_view title) const;
    // The same, found through hint (and noted in it) while it holds.
    CField* FindField(std::string_view title, Hint* hint) const;
    // Fields on this page.
    int GetCount() const { return count_; }
    // Empties this page's fields.
    void RemoveAll();

private:
    struct Entry
    {
        TempString title;
        CField field;
        // The page on which the field was last given; 0 never.
        uint64_t page = 0;
        // The entry kept after this one when it was last kept; null for none.
        Entry* nextKept = nullptr;
    };

    Entry* FindEntry(std::string_view title) const;
    // The entry of title, made when there is none.
    Entry* FindOrAdd(const char* title);
    bool IsOnPage(const Entry& entry) const { return entry.page == page_; }

    // Entries by their titles' bytes; each key views its entry's title.
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> entries_;
    // Pages mostly give their titles in the order of the page before, which the
    // entries' nextKept record from firstKept_ on; lastKept_ is the entry this
    // page kept last, null before its first Keep.
    Entry* firstKept_ = nullptr;
    Entry* lastKept_ = nullptr;
    // The current page's number, from 1.
    uint64_t page_ = 1;
    // How many times entries were dropped.
    uint64_t drops_ = 0;
    int count_ = 0;
};
