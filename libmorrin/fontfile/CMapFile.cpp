// CMapFile: ranges, building blocks, conversions between codes, CIDs and
// Unicode, and the proportional and half-width CID forms.
#include "CMapFile.h"

#include <cstring>

#include "base/OwnedValue.h"
#include "base/Sync.h"
#include "object/PDFLexical.h"

namespace {

// Holds the ranges of a character map and converts byte strings between codes, CIDs and Unicode.
// The Add methods decode string tokens into range objects kept in lists, and the four conversions
// look up a range, let it compute the result and remember it in a cache. CID searches continue
// through the parent maps, while Unicode searches stay in this map. Cached pointers refer to
// ranges owned by the lists and are consulted first, so ranges should be added before converting
// starts. Codes are one or two bytes, big-endian.
uint16_t CodeAt(const uint8_t* bytes, int count)
{
    return count == 1 ? bytes[0] : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Writes value as count bytes (1: its low byte) when they fit.
int PutCode(uint16_t value, int count, uint8_t* out, int capacity)
{
    // A result of 0 means that nothing was written, and FromCID and FromUnicode stop on it. A code
    // is thus written whole or not at all.
    if (count < 1 || count > capacity)
        return 0;
    if (count == 1) {
        out[0] = static_cast<uint8_t>(value);
    } else {
        out[0] = static_cast<uint8_t>(value >> 8);
        out[1] = static_cast<uint8_t>(value);
    }
    return count;
}

// Code bounds of a range from their string tokens: both one byte, or both two
// bytes; anything else is a range that never matches.
void DecodeBounds(const char* lowToken, const char* highToken, uint16_t* low, uint16_t* high, int16_t* byteCount)
{
    std::string lowBytes = DecodePDFString(lowToken, -1);
    std::string highBytes = DecodePDFString(highToken, -1);
    *low = *high = 0;
    *byteCount = 0;
    // A failed check leaves the byte count at 0, which the Matches methods refuse. "<20>" and
    // "<7E>" give 0x20, 0x7E and count 1, while "<20>" with "<007E>" gives the empty result
    // because the lengths differ.
    if (lowBytes.size() != highBytes.size() || lowBytes.empty() || lowBytes.size() > 2)
        return;
    *byteCount = static_cast<int16_t>(lowBytes.size());
    *low = CodeAt(reinterpret_cast<const uint8_t*>(lowBytes.data()), *byteCount);
    *high = CodeAt(reinterpret_cast<const uint8_t*>(highBytes.data()), *byteCount);
}

// A destination's first two bytes as a big-endian value (one byte: that byte and 0).
uint16_t DecodeDestination(const char* token)
{
    std::string bytes = DecodePDFString(token, -1);
    if (bytes.empty())
        return 0;
    // "<0041>" gives 0x0041, but "<41>" gives 0x4100, because a lone byte is taken as the high
    // one.
    uint8_t first = static_cast<uint8_t>(bytes[0]);
    uint8_t second = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
    return static_cast<uint16_t>((first << 8) | second);
}

// A decimal integer kept in 16 bits; text that is no number gives 0.
uint16_t DecimalValue(const char* token)
{
    long value = 0;
    bool negative = *token == '-';
    // Masking at each digit keeps the value small however long the text is, and gives the same low
    // 16 bits as masking at the end: "65537" becomes 1.
    for (const char* c = negative || *token == '+' ? token + 1 : token; *c >= '0' && *c <= '9'; ++c)
        value = (value * 10 + (*c - '0')) & 0xFFFF;
    return static_cast<uint16_t>(negative ? -value : value);
}

// The first range of list, then of each parent's list, that pick accepts.
template <class Range, class Pick>
const Range* FindInChain(const CMapFile* cmap, TempList<Range*> CMapFile::*list, Pick pick)
{
    // The nearest map is searched to the end before its parent, so a child's range hides a
    // parent's range for the same code. Passing the list as a member pointer lets one walk serve
    // both kinds of CID list.
    for (const CMapFile* current = cmap; current; current = current->parent.get()) {
        for (const Range* range : current->*list) {
            if (pick(*range))
                return range;
        }
    }
    return nullptr;
}

// Searches one list without going to a parent; the Unicode lookups use it. The first range
// accepted wins, so insertion order decides between overlapping ranges.
template <class Range, class Pick>
const Range* FindInList(const TempList<Range*>& list, Pick pick)
{
    for (const Range* range : list) {
        if (pick(*range))
            return range;
    }
    return nullptr;
}

} // namespace

// ---- ranges

CMapFile::CIDRange::CIDRange(uint16_t low, uint16_t high, uint16_t firstCID, uint16_t lastCID, int16_t count)
    : codeLow(low), codeHigh(high), cidLow(firstCID), cidHigh(lastCID), byteCount(count)
{
}

bool CMapFile::CIDRange::Matches(const uint8_t* bytes, int remaining) const
{
    // The remaining length is checked before CodeAt reads, so a two-byte range does not read past
    // the end when one byte is left.
    if (byteCount < 1 || byteCount > 2 || remaining < byteCount)
        return false;
    uint16_t code = CodeAt(bytes, byteCount);
    return code >= codeLow && code <= codeHigh;
}

// Expects that Matches has accepted these bytes, since neither the range nor the length is checked
// again. With codes 0x20 to 0x7E starting at CID 1, code 0x41 gives 1 + 33 = 34. When both CID
// bounds are equal, the codes of the range share that one CID, as notdef ranges need. The result
// is the number of bytes consumed.
int CMapFile::CIDRange::ToCID(const uint8_t* bytes, uint16_t* cid) const
{
    uint16_t code = CodeAt(bytes, byteCount);
    *cid = cidLow == cidHigh ? cidLow : static_cast<uint16_t>(cidLow + (code - codeLow));
    return byteCount;
}

// The inverse of ToCID for a CID inside the range: with codes from 0x20 and CIDs from 1, CID 34
// gives 0x20 + 33 = 0x41. For a range whose codes share one CID this is its lowest code.
int CMapFile::CIDRange::FromCID(uint16_t cid, uint8_t* out, int capacity) const
{
    return PutCode(static_cast<uint16_t>(codeLow + (cid - cidLow)), byteCount, out, capacity);
}

CMapFile::CharCodeRange::CharCodeRange(uint16_t low, uint16_t high, uint16_t firstUnicode, uint16_t lastUnicode,
                                       int16_t count)
    : codeLow(low), codeHigh(high), unicodeLow(firstUnicode), unicodeHigh(lastUnicode), byteCount(count)
{
}

bool CMapFile::CharCodeRange::Matches(const uint8_t* bytes, int remaining) const
{
    if (byteCount < 1 || byteCount > 2 || remaining < byteCount)
        return false;
    uint16_t code = CodeAt(bytes, byteCount);
    return code >= codeLow && code <= codeHigh;
}

int CMapFile::CharCodeRange::ToUnicode(const uint8_t* bytes, uint16_t* unicode) const
{
    uint16_t offset = static_cast<uint16_t>(CodeAt(bytes, byteCount) - codeLow);
    // With a list of destinations the offset is an index into it, and an offset beyond a short
    // list gives 0. Without a list the offset is added to the first Unicode value.
    if (unicodes)
        *unicode = offset < unicodes->size() ? (*unicodes)[offset] : 0;
    else
        *unicode = static_cast<uint16_t>(unicodeLow + offset);
    return byteCount;
}

bool CMapFile::CharCodeRange::ContainsUnicode(uint16_t unicode) const
{
    if (byteCount < 1 || byteCount > 2)
        return false;
    if (!unicodes)
        return unicode >= unicodeLow && unicode <= unicodeHigh;
    // A list is used for the reverse direction only if it has one value for each code, both ends
    // included: codes 0x20 to 0x22 need three values.
    if (unicodes->size() != static_cast<size_t>(codeHigh - codeLow) + 1)
        return false;
    for (uint16_t value : *unicodes) {
        if (value == unicode)
            return true;
    }
    return false;
}

// Meant for a value that ContainsUnicode has accepted. The difference computed first is right for
// a range without a list; with a list it is replaced by the position of the value, and the first
// of several equal values decides the code.
int CMapFile::CharCodeRange::FromUnicode(uint16_t unicode, uint8_t* out, int capacity) const
{
    uint16_t code = static_cast<uint16_t>(codeLow + (unicode - unicodeLow));
    if (unicodes) {
        for (size_t i = 0; i < unicodes->size(); ++i) {
            if ((*unicodes)[i] == unicode) {
                code = static_cast<uint16_t>(codeLow + i);
                break;
            }
        }
    }
    return PutCode(code, byteCount, out, capacity);
}

// ---- the CMap

CMapFile::CMapFile(Sync* lock) : lock_(lock)
{
    // The lists own their ranges through these callbacks. The caches hold plain pointers to the
    // same ranges and must not delete them.
    for (auto* list : {&codespaceRanges, &notdefRanges, &cidRanges})
        list->SetDestroyCallback(DeleteOwnedValue<CIDRange>);
    bfChars.SetDestroyCallback(DeleteOwnedValue<CharCodeRange>);
    bfRanges.SetDestroyCallback(DeleteOwnedValue<CharCodeRange>);
    // Two loops are needed because the CID caches and the Unicode caches hold different pointer
    // types. The six caches share the lock given to the constructor.
    for (auto* cache : {&oneByteCIDCache_, &twoByteCIDCache_, &cidCache_})
        cache->SetSync(lock);
    for (auto* cache : {&oneByteBfCache_, &twoByteBfCache_, &unicodeCache_})
        cache->SetSync(lock);
}

CMapFile::~CMapFile() = default;

bool CMapFile::AddCodespaceRange(const char* low, const char* high)
{
    if (!low || !high)
        return false;
    uint16_t codeLow = 0, codeHigh = 0;
    int16_t byteCount = 0;
    DecodeBounds(low, high, &codeLow, &codeHigh, &byteCount);
    return AddCodespaceRange(codeLow, codeHigh, byteCount);
}

bool CMapFile::AddNotdefRange(const char* low, const char* high, const char* cid)
{
    if (!low || !high || !cid)
        return false;
    uint16_t codeLow = 0, codeHigh = 0;
    int16_t byteCount = 0;
    DecodeBounds(low, high, &codeLow, &codeHigh, &byteCount);
    return AddNotdefRange(codeLow, codeHigh, byteCount, DecimalValue(cid));
}

bool CMapFile::AddCIDRange(const char* low, const char* high, const char* cid)
{
    if (!low || !high || !cid)
        return false;
    uint16_t codeLow = 0, codeHigh = 0;
    int16_t byteCount = 0;
    DecodeBounds(low, high, &codeLow, &codeHigh, &byteCount);
    return AddCIDRange(codeLow, codeHigh, byteCount, DecimalValue(cid));
}

bool CMapFile::AddCodespaceRange(uint16_t low, uint16_t high, int16_t byteCount)
{
    return codespaceRanges.Push_Back(new CIDRange(low, high, 0, 0, byteCount));
}

bool CMapFile::AddNotdefRange(uint16_t low, uint16_t high, int16_t byteCount, uint16_t cid)
{
    // Passing the CID as both bounds makes ToCID return it for the whole range and not count
    // upwards.
    return notdefRanges.Push_Back(new CIDRange(low, high, cid, cid, byteCount));
}

bool CMapFile::AddCIDRange(uint16_t low, uint16_t high, int16_t byteCount, uint16_t cid)
{
    // A range of unusable length is replaced by an empty one with byte count 0, so the call can
    // still succeed while the entry matches no code.
    if (byteCount != 1 && byteCount != 2)
        return cidRanges.Push_Back(new CIDRange(0, 0, 0, 0, 0));
    // The last CID follows from the length of the code range: codes 0x20 to 0x7E from CID 1 end at
    // 1 + 94 = 95.
    return cidRanges.Push_Back(new CIDRange(low, high, cid, static_cast<uint16_t>(cid + (high - low)), byteCount));
}

bool CMapFile::AddBfChar(const char* code, const char* destination)
{
    if (!code || !destination)
        return false;
    uint16_t low = 0, high = 0;
    int16_t byteCount = 0;
    // The same token serves as both bounds, so a single character is a range of length one and is
    // searched with the same code as real ranges.
    DecodeBounds(code, code, &low, &high, &byteCount);
    uint16_t unicode = DecodeDestination(destination);
    return bfChars.Push_Back(new CharCodeRange(low, high, unicode, unicode, byteCount));
}

bool CMapFile::AddBfRange(const char* low, const char* high, const char* destination)
{
    if (!low || !high || !destination)
        return false;
    uint16_t codeLow = 0, codeHigh = 0;
    int16_t byteCount = 0;
    DecodeBounds(low, high, &codeLow, &codeHigh, &byteCount);
    uint16_t unicode = DecodeDestination(destination);
    return bfRanges.Push_Back(
        new CharCodeRange(codeLow, codeHigh, unicode, static_cast<uint16_t>(unicode + (codeHigh - codeLow)), byteCount));
}

bool CMapFile::AddBfRange(const char* low, const char* high, const std::vector<std::string>& destinations)
{
    if (!low || !high)
        return false;
    uint16_t codeLow = 0, codeHigh = 0;
    int16_t byteCount = 0;
    DecodeBounds(low, high, &codeLow, &codeHigh, &byteCount);
    // The Unicode bounds stay 0 because the list takes their place in both directions. An empty
    // list still counts as a list, so its codes convert to 0.
    auto entry = std::make_unique<CharCodeRange>(codeLow, codeHigh, 0, 0, byteCount);
    entry->unicodes = std::make_unique<std::vector<uint16_t>>();
    for (const std::string& destination : destinations)
        entry->unicodes->push_back(DecodeDestination(destination.c_str()));
    if (!bfRanges.Push_Back(entry.get()))
        return false;
    // The list has taken the entry by now; had the push failed, the unique_ptr would still have
    // deleted it.
    entry.release();
    return true;
}

void CMapFile::AddUniJISRanges()
{
    static constexpr const char* kPrefix = "UniJIS-UCS2";
    struct Addition
    {
        uint16_t code;
        uint16_t cid;
    };
    // In reverse: each goes to the front, and U+005C must be looked at first.
    static constexpr Addition kAdditions[] = {{0xFF0D, 693}, {0x2010, 662}, {0x005C, 61}};
    // Tests the beginning of the name, so variants with a suffix such as "-H" are included. The
    // name must be set before this method is called.
    if (name.ToString().compare(0, strlen(kPrefix), kPrefix) != 0)
        return;
    // Placing these ranges at the front lets them win over those already in the list, for code to
    // CID as well as for CID to code. CID 61, for example, is written back as 0x005C.
    for (const Addition& addition : kAdditions)
        cidRanges.Push_Front(new CIDRange(addition.code, addition.code, addition.cid, addition.cid, 2));
}

// Stores a snapshot taken over this map and its parents, so it must run after the ranges are added
// and the parent is set, and again if they change.
void CMapFile::ComputeFlags()
{
    mapsCID1 = FindRangeOfCID(1) != nullptr;
    mapsCID231 = FindRangeOfCID(231) != nullptr;
}

// ---- searches

const CMapFile::CIDRange* CMapFile::FindRangeOfCID(uint16_t cid) const
{
    return FindInChain(this, &CMapFile::cidRanges, [&](const CIDRange& range) { return range.ContainsCID(cid); });
}

const CMapFile::CIDRange* CMapFile::FindCodeRange(const uint8_t* bytes, int remaining) const
{
    auto matches = [&](const CIDRange& range) { return range.Matches(bytes, remaining); };
    const CIDRange* notdef = FindInChain(this, &CMapFile::notdefRanges, matches);
    return notdef ? notdef : FindInChain(this, &CMapFile::cidRanges, matches);
}

const CMapFile::CharCodeRange* CMapFile::FindBfEntry(const uint8_t* bytes, int remaining) const
{
    auto matches = [&](const CharCodeRange& entry) { return entry.Matches(bytes, remaining); };
    const CharCodeRange* found = FindInList(bfChars, matches);
    return found ? found : FindInList(bfRanges, matches);
}

const CMapFile::CharCodeRange* CMapFile::FindBfUnicode(uint16_t unicode) const
{
    auto contains = [&](const CharCodeRange& entry) { return entry.ContainsUnicode(unicode); };
    const CharCodeRange* found = FindInList(bfChars, contains);
    return found ? found : FindInList(bfRanges, contains);
}

// ---- conversions

int CMapFile::ToCID(const uint8_t* codes, int length, uint8_t* out, int capacity, int step) const
{
    if (!codes || !out)
        return 0;
    // The number of code bytes passed over when no range matches. A minimum of 1 is forced because
    // a step of 0 would repeat the same position until the output is full.
    int advanceUnmapped = step < 1 ? 1 : step;
    int written = 0;
    // Needs room for a full two-byte CID, so the last byte of an odd capacity stays unused. The
    // result does not tell whether the input was used up.
    for (int position = 0; position < length && written + 2 <= capacity;) {
        const uint8_t* code = codes + position;
        int remaining = length - position;
        const CIDRange* range = nullptr;
        // The length of the code is not known yet, so the one-byte cache is asked first and the
        // two-byte cache only if two bytes are left. Separate caches keep the one-byte code 0x41
        // apart from the two-byte code 0x0041.
        if (!oneByteCIDCache_.Find(code[0], &range) && remaining >= 2)
            twoByteCIDCache_.Find(CodeAt(code, 2), &range);
        if (!range) {
            range = FindCodeRange(code, remaining);
            if (range)
                (range->byteCount == 1 ? oneByteCIDCache_ : twoByteCIDCache_).Insert(CodeAt(code, range->byteCount), range);
        }
        uint16_t cid = 0;
        // An unmapped code still writes CID 0, which keeps a place for it in the output. If 0x41
        // maps to CID 34 and 0x8140 to CID 633, the input 41 81 40 gives 00 22 02 79.
        position += range ? range->ToCID(code, &cid) : advanceUnmapped;
        written += PutCode(cid, 2, out + written, capacity - written);
    }
    return written;
}

int CMapFile::FromCID(const uint8_t* cids, int length, uint8_t* out, int capacity, int fill) const
{
    if (!cids || !out)
        return 0;
    int written = 0;
    for (int position = 0; position < length; position += 2) {
        const CIDRange* range = nullptr;
        // A single byte left at the end is no CID and is treated like an unmapped one.
        bool whole = position + 2 <= length;
        uint16_t cid = whole ? CodeAt(cids + position, 2) : 0;
        if (whole && !cidCache_.Find(cid, &range)) {
            range = FindRangeOfCID(cid);
            if (range)
                cidCache_.Insert(cid, range);
        }
        if (range) {
            int put = range->FromCID(cid, out + written, capacity - written);
            if (put == 0)
                break;
            written += put;
            continue;
        }
        // An unmapped CID becomes fill zero bytes, written only if they fit together; with a fill
        // of 0 it leaves no trace in the output.
        if (fill > capacity - written)
            break;
        for (int i = 0; i < fill; ++i)
            out[written++] = 0;
    }
    return written;
}

int CMapFile::ToUnicode(const uint8_t* codes, int length, uint8_t* out, int capacity) const
{
    if (!codes || !out)
        return 0;
    int written = 0;
    for (int position = 0; position < length && written + 2 <= capacity;) {
        const uint8_t* code = codes + position;
        int remaining = length - position;
        const CharCodeRange* entry = nullptr;
        if (!oneByteBfCache_.Find(code[0], &entry) && remaining >= 2)
            twoByteBfCache_.Find(CodeAt(code, 2), &entry);
        // Only hits enter a cache, so a code without an entry is searched again each time it
        // occurs.
        if (!entry) {
            entry = FindBfEntry(code, remaining);
            if (entry)
                (entry->byteCount == 1 ? oneByteBfCache_ : twoByteBfCache_).Insert(CodeAt(code, entry->byteCount), entry);
        }
        uint16_t unicode = 0;
        // Without an entry the reader moves on by one byte and writes Unicode 0. Unlike ToCID
        // there is no step argument, so an unmapped two-byte code is retried from its second byte.
        position += entry ? entry->ToUnicode(code, &unicode) : 1;
        written += PutCode(unicode, 2, out + written, capacity - written);
    }
    return written;
}

int CMapFile::FromUnicode(const uint8_t* text, int length, uint8_t* out, int capacity) const
{
    if (!text || !out)
        return 0;
    int written = 0;
    // The input moves in pairs of bytes while the output grows by one or two, so the loop asks for
    // one free byte and leaves the exact check to PutCode.
    for (int position = 0; position < length && written < capacity; position += 2) {
        const CharCodeRange* entry = nullptr;
        bool whole = position + 2 <= length;
        uint16_t unicode = whole ? CodeAt(text + position, 2) : 0;
        if (whole && !unicodeCache_.Find(unicode, &entry)) {
            entry = FindBfUnicode(unicode);
            if (entry)
                unicodeCache_.Insert(unicode, entry);
        }
        // A value without a code, or an odd last byte, becomes one zero byte, whatever the code
        // length of the neighbouring characters.
        if (!entry) {
            out[written++] = 0;
            continue;
        }
        int put = entry->FromUnicode(unicode, out + written, capacity - written);
        // With one byte of room left a two-byte code is not split; the conversion ends and returns
        // what was written so far.
        if (put == 0)
            break;
        written += put;
    }
    return written;
}
