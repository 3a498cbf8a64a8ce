// CField's attribute parsing and value conversion; the FIELD cache.
#include "vesk/CField.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/CodePage.h"
#include "object/PDFLexical.h"

namespace {

// Parses the colour and keyword attributes of a form field, converts its value between Shift-JIS
// and UTF-16, and caches fields by title. A field's two values are set separately: after setting
// one, the caller brings the other in line with SetUnicodeFromHost or SetHostFromUnicode. The
// cache marks an entry with the page that last gave it, so a step of page_ empties the page while
// entries and buffers stay for reuse. Keep also links entries in the order they come, and a page
// that repeats that order is served without hashing.
struct NamedColor
{
    const char* name;
    CFieldColor color;
};

// The colour names of FATTR, compared exactly.
constexpr NamedColor kColorTable[] = {
    {"RED", {1, 0, 0}},
    {"GREEN", {0, 1, 0}},
    {"CYAN", {0, 1, 1}},
    {"WHITE", {1, 1, 1}},
    {"YELLOW", {1, 1, 0}},
    {"BLUE", {0, 0, 1}},
    {"MAGENTA", {1, 0, 1}},
    {"LIGHTGRAY", {0.75293f, 0.75293f, 0.75293f}},
    {"DARKRED", {0.50195f, 0, 0}},
    {"DARKGREEN", {0, 0.50195f, 0}},
    {"DARKCYAN", {0, 0.50195f, 0.50195f}},
    {"DARKGRAY", {0.50195f, 0.50195f, 0.50195f}},
    {"DARKYELLOW", {0.50195f, 0.50195f, 0}},
    {"DARKBLUE", {0, 0, 0.50195f}},
    {"DARKMAGENTA", {0.50195f, 0, 0.50195f}},
    {"BLACK", {0, 0, 0}},
};

// KeywordIndex returns the position in these lists as the attribute's value, so BEVELED is 2;
// reordering a list changes what the stored numbers mean.
constexpr const char* kBorderTypes[] = {"SOLID", "DASHED", "BEVELED", "INSET", "UNDERLINED"};
constexpr const char* kBorderWidths[] = {"THIN", "NORMAL", "THICK"};
constexpr const char* kQuaddings[] = {"LEFT", "CENTER", "RIGHT"};
constexpr const char* kTransparent = "TRANSPARENT";
// Hexadecimal digits of one "#RRGGBB" colour.
constexpr size_t kHexColorDigits = 6;

template <size_t N>
int KeywordIndex(const char* text, const char* const (&keywords)[N])
{
    if (!text)
        return CField::kNotGiven;
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(text, keywords[i]) == 0)
            return static_cast<int>(i);
    }
    return CField::kNotGiven;
}

// A two-digit hexadecimal component n as (n + 1) / 256, 0 staying 0.
float ColorComponent(int n)
{
    return n == 0 ? 0.0f : static_cast<float>(n + 1) / 256.0f;
}

// "#RRGGBB" after the '#': three two-digit numbers; the text may go on after them.
bool ParseHexColor(const char* digits, CFieldColor* color)
{
    int values[3];
    for (size_t i = 0; i < kHexColorDigits; i += 2) {
        int high = HexDigitValue(digits[i]);
        // The second digit is read only after a good first one, so a text that ends early is not
        // read past its zero.
        int low = high < 0 ? -1 : HexDigitValue(digits[i + 1]);
        if (low < 0)
            return false;
        // "#FF8000" gives 255, 128 and 0, which ColorComponent turns into 1, about 0.504 and 0.
        values[i / 2] = high * 16 + low;
    }
    *color = {ColorComponent(values[0]), ColorComponent(values[1]), ColorComponent(values[2])};
    return true;
}

int CheckedLength(size_t length)
{
    // Text lengths are kept as int, so a length beyond that range is reported as an allocation
    // failure instead of being cut.
    if (length > static_cast<size_t>(INT_MAX))
        throw std::bad_alloc();
    return static_cast<int>(length);
}

}  // namespace

void CField::ParseColor(const char* text, std::unique_ptr<CFieldColor>* colour, bool* transparent)
{
    // Both results are cleared first, so a text that fails to parse leaves neither a colour nor a
    // flag from an earlier call.
    if (transparent)
        *transparent = false;
    colour->reset();
    if (!text || !*text)
        return;
    if (text[0] == '#') {
        CFieldColor parsed;
        if (ParseHexColor(text + 1, &parsed))
            *colour = std::make_unique<CFieldColor>(parsed);
        return;
    }
    if (std::strcmp(text, kTransparent) == 0) {
        if (transparent)
            *transparent = true;
        return;
    }
    for (const NamedColor& named : kColorTable) {
        if (std::strcmp(text, named.name) == 0) {
            *colour = std::make_unique<CFieldColor>(named.color);
            return;
        }
    }
}

void CField::SetBorderType(const char* text)
{
    borderType = KeywordIndex(text, kBorderTypes);
}

void CField::SetBorderWidth(const char* text)
{
    borderWidth = KeywordIndex(text, kBorderWidths);
}

void CField::SetQuadding(const char* text)
{
    quadding = KeywordIndex(text, kQuaddings);
}

void CField::Reset()
{
    borderTransparent = false;
    borderColor.reset();
    borderType = kNotGiven;
    borderWidth = kNotGiven;
    backgroundTransparent = false;
    backgroundColor.reset();
    textColor.reset();
    quadding = kNotGiven;
    SetUnicodeLength(0);
    hostValue_.Assign("", 0);
}

void CField::SetHostValue(const char* value)
{
    SetHostValue(value, value ? std::strlen(value) : 0);
}

void CField::SetHostValue(const char* value, size_t length)
{
    hostValue_.Assign(value ? value : "", CheckedLength(length));
}

void CField::SetUnicodeFromHost()
{
    // Shift-JIS never takes fewer bytes than UTF-16 codes: room for one code a byte.
    const int length = CheckedLength(static_cast<size_t>(hostValue_.GetLength()));
    // A one-byte and a two-byte character make 3 bytes: the buffer needs 4 places with the zero,
    // and 2 codes get used.
    if (unicodeBuffer_.size() < static_cast<size_t>(length) + 1)
        unicodeBuffer_.resize(static_cast<size_t>(length) + 1);
    int count = ShiftJISToUnicode(unicodeBuffer_.data(), hostValue_.GetText(), length);
    SetUnicodeLength(count < 0 ? 0 : static_cast<size_t>(count));
}

void CField::SetUnicodeValue(const uint16_t* value)
{
    size_t length = value ? UnicodeLength(value) : 0;
    if (unicodeBuffer_.size() < length + 1)
        unicodeBuffer_.resize(length + 1);
    // For a null value length is 0, so nothing is copied and only the closing zero is written.
    std::copy(value, value + length, unicodeBuffer_.begin());
    SetUnicodeLength(length);
}

void CField::SetHostFromUnicode()
{
    AssignHostFromUnicode(hostValue_, unicodeBuffer_.data());
}

size_t UnicodeLength(const uint16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

TempString HostFromUnicode(const uint16_t* text)
{
    TempString host;
    AssignHostFromUnicode(host, text);
    return host;
}

void AssignHostFromUnicode(TempString& host, const uint16_t* text)
{
    // Emptied first, so that the early returns below leave an empty text and not the previous one.
    host.Assign("", 0);
    if (!text)
        return;
    // The call without a buffer only measures; the second one writes. INT_MAX is turned away
    // because needed + 1 would overflow.
    int needed = UnicodeToShiftJIS(nullptr, text, 0);
    if (needed <= 0 || needed == INT_MAX || !host.Reserve(needed + 1))
        return;
    int written = UnicodeToShiftJIS(host.GetBuffer(), text, needed + 1);
    host.GetBuffer()[written > 0 ? written : 0] = 0;
    host.SetLength(written > 0 ? written : 0);
}

CField& FieldCache::Keep(const char* title)
{
    // The title that came next on an earlier page is compared before the hash
    // lookup; whatever is found is recorded as next for the pages after.
    Entry*& expected = lastKept_ ? lastKept_->nextKept : firstKept_;
    const char* key = title ? title : "";
    // After a page that gave A, B, C, a page giving A, C finds A by one comparison, misses on B
    // and looks C up; A then leads to C.
    Entry* entry = expected && std::strcmp(expected->title.GetText(), key) == 0 ? expected : FindOrAdd(key);
    // expected refers to a link inside an entry or to firstKept_. Adding to the map does not move
    // entries, since each is allocated on its own, so the reference still holds here.
    expected = entry;
    lastKept_ = entry;
    // A title given twice on one page is counted once, though its field starts afresh each time.
    if (!IsOnPage(*entry)) {
        entry->page = page_;
        ++count_;
    }
    entry->field.Reset();
    return entry->field;
}

FieldCache::Entry* FieldCache::FindOrAdd(const char* title)
{
    std::string_view key(title);
    if (Entry* entry = FindEntry(key))
        return entry;
    auto made = std::make_unique<Entry>();
    made->title.Assign(key.data(), CheckedLength(key.size()));
    Entry* entry = made.get();
    // The key must view the entry's own title, not the caller's text, which may be gone later. For
    // the same reason a title must not change while its entry is in the map.
    entries_.emplace(std::string_view(entry->title.GetText(), key.size()), std::move(made));
    return entry;
}

void FieldCache::Forget(const char* title)
{
    Entry* entry = FindEntry(title ? title : "");
    if (!entry || !IsOnPage(*entry))
        return;
    // Pages count from 1, so 0 matches none of them and IsOnPage fails until the next Keep.
    entry->page = 0;
    --count_;
}

CField* FieldCache::FindField(const TempString& title) const
{
    return FindField(std::string_view(title.GetText(), static_cast<size_t>(title.GetLength())));
}

CField* FieldCache::FindField(std::string_view title) const
{
    Entry* entry = FindEntry(title);
    return entry && IsOnPage(*entry) ? &entry->field : nullptr;
}

CField* FieldCache::FindField(std::string_view title, Hint* hint) const
{
    // A title not found before is looked up again, as it may have been added since. Any drop voids
    // the hint, because its pointer may lead to a deleted entry. The hint does not record its
    // title, so it must be used with one title and one cache.
    if (!hint->entry_ || hint->drops_ != drops_) {
        hint->entry_ = FindEntry(title);
        hint->drops_ = drops_;
    }
    Entry* entry = hint->entry_;
    return entry && IsOnPage(*entry) ? &entry->field : nullptr;
}

void FieldCache::RemoveAll()
{
    bool dropped = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A title last given on page 4 goes when page 20 ends, as 20 - 4 is 16; one given on the
        // current page has age 0 and stays.
        if (page_ - it->second->page >= kUnusedPagesKept) {
            it = entries_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped) {
        ++drops_;
        // The order may lead to a dropped entry: start it again.
        for (auto& kept : entries_)
            kept.second->nextKept = nullptr;
        firstKept_ = nullptr;
    }
    // Makes the next Keep start from firstKept_, so the new page is compared with the order of the
    // old one from its beginning.
    lastKept_ = nullptr;
    ++page_;
    count_ = 0;
}

FieldCache::Entry* FieldCache::FindEntry(std::string_view title) const
{
    auto found = entries_.find(title);
    return found == entries_.end() ? nullptr : found->second.get();
}
