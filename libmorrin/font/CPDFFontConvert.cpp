// CPDFFont: the parsed ToUnicode CMap and the four text conversions of the
// simple fonts between font codes, UTF-16 and host (Shift-JIS) text.
#include <cstring>
#include <string>
#include <vector>

#include "CPDFEncoding.h"
#include "CPDFFont.h"
#include "FontConvert.h"
#include "FontTyping.h"
#include "base/Load.h"
#include "font/CPDFFontHost.h"
#include "fontfile/CMapFile.h"
#include "fontfile/FontEncoding.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace fonttyping;
using namespace fontconvert;

namespace {

// Class name put into the error records raised here; ParseCMapStream takes the name from its
// caller instead.
constexpr const char* kClassName = "CPDFFont";
// Holds only the stem of the name. LibraryCMap appends the writing mode, so the lookup asks for
// UniJIS-UCS2-H or UniJIS-UCS2-V.
constexpr const char* kUnicodeCMap = "UniJIS-UCS2";
// The letters of the longest ligature and its zero byte.
constexpr size_t kLigatureSize = 8;

// The caller passes its own method name, so the record names the public conversion that failed and
// not the helper that noticed it.
[[noreturn]] void ThrowUnexpected(const char* method)
{
    throw CPDFException(kClassName, method, 5, "");
}

// "-V" for a vertical CMap, else "-H".
const char* SuffixOf(const CMapFile* cmap)
{
    // A null cmap counts as horizontal, so the result can be appended without a check.
    return cmap && cmap->WMode == 1 ? "-V" : "-H";
}

// The library CMap of name + suffix; throws (code 5) when there is none.
CMapFile* LibraryCMap(CPDFDoc* doc, const std::string& name, const char* suffix, const char* method)
{
    // A document without a font host ends in the same throw as a CMap the host does not have, so
    // callers never test the result for null.
    CPDFFontHost* lib = FontHostOf(doc);
    CMapFile* cmap = lib ? lib->GetCMapFile((name + suffix).c_str()) : nullptr;
    if (!cmap)
        ThrowUnexpected(method);
    return cmap;
}

// Gives the name without its -H or -V ending; callers pass it to LibraryCMap together with a
// suffix.
std::string HostCMapName(CPDFDoc* doc)
{
    CPDFFontHost* lib = FontHostOf(doc);
    return lib ? lib->GetHostCMapName().ToString() : CPDFFontHost::kHostCMapName;
}

// Bytes of a conversion that must not fail.
int Checked(int result, const char* method)
{
    // Only a negative result is a failure. Zero bytes is a valid outcome and is passed on, for
    // instance when nothing could be mapped.
    if (result < 0)
        ThrowUnexpected(method);
    return result;
}

// The CMap functions work on unsigned bytes, while the public methods take plain char.
const uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// Each code read through the glyph names: the name in names; no known name
// keeps the byte; a ligature gives its letters; else the code of the name in
// codes, the byte itself (keepUnknown) or nothing when codes has none.
std::string Renamed(const char* text, int length, const FontEncoding& names, const FontEncoding* codes,
                    bool keepUnknown)
{
    // The result can be longer or shorter than the input: a ligature adds letters, and a name
    // missing from codes removes the byte when keepUnknown is false. The length must therefore be
    // read from the string, not from length.
    std::string out;
    char name[FontEncoding::kGlyphNameBufferSize];
    char letters[kLigatureSize];
    for (int i = 0; i < length; ++i) {
        // Plain char may be signed; without the cast, codes from 0x80 up would turn negative
        // before the name lookup.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!names.GetGlyphName(byte, name)) {
            out += static_cast<char>(byte);
            continue;
        }
        // Ligatures are tested before the code lookup, so a glyph named fi comes out as the two
        // letters f and i even when codes has a code for it.
        if (FontEncoding::IsLigature(name, letters)) {
            out += letters;
            continue;
        }
        // Example: if names gives byte 1 the name A and codes has A at 65, byte 1 becomes 65. With
        // codes null there is no lookup, and keepUnknown alone decides whether the byte stays.
        unsigned char code = 0;
        if (codes && FontEncoding::GetCode(codes, name, &code))
            out += static_cast<char>(code);
        else if (keepUnknown)
            out += static_cast<char>(byte);
    }
    return out;
}

// Each host byte through the base names into the differences' codes: a byte
// without a name in base is dropped; a name the differences lack keeps the byte.
int HostToDifferences(char* out, int capacity, const char* host, int length, const FontEncoding& base,
                      const FontEncoding& differences)
{
    // This runs opposite to Renamed: if base names byte 65 A and the differences have A at 1, then
    // 65 becomes 1. It handles single bytes and builds no ligatures, so the output is never longer
    // than the input.
    char name[FontEncoding::kGlyphNameBufferSize];
    int written = 0;
    // Output stops without an error once capacity is reached. Dropped bytes take no room, because
    // only written advances for a stored code.
    for (int i = 0; i < length && written < capacity; ++i) {
        const auto byte = static_cast<unsigned char>(host[i]);
        if (!base.GetGlyphName(byte, name))
            continue;
        unsigned char code = byte;
        // The code is set back to the byte on failure, so the result does not depend on what
        // GetCode leaves in it.
        if (!FontEncoding::GetCode(&differences, name, &code))
            code = byte;
        out[written++] = static_cast<char>(code);
    }
    return written;
}

} // namespace

// ---- the parsed ToUnicode CMap

CMapFile* CPDFFont::ParseCMapStream(const CPDFStream& stream, std::unique_ptr<CMapFile>& slot, bool skipHeader,
                                    const char* className, const char* method, const char* failMessage)
{
    CPDFDoc* doc = GetOwner();
    CPDFFontHost* lib = FontHostOf(doc);
    // Whatever fails below leaves the empty CMap in the slot for good.
    slot = std::make_unique<CMapFile>(lib ? lib->GetLock() : nullptr);
    // Decoding changes the stream it runs on, so it is done on a local copy and the font's own
    // const stream keeps its filters and data.
    CPDFStream copy;
    if (!stream.DuplicateTo(copy, nullptr, doc, true) || !copy.DuplicateData(stream, nullptr, doc))
        throw CPDFException(className, method, 5, "CPDFStream::Duplicate()");
    CPDFException error;
    if (!copy.DecodeFilters(&error))
        throw error;
    StrLoad input;
    // The data is parsed into a separate CMap that replaces the one in slot only after Load
    // succeeds. A broken stream thus leaves the empty CMap there and not a half-filled one.
    auto cmap = std::make_unique<CMapFile>(lib ? lib->GetLock() : nullptr);
    if (!input.Open(copy.GetData(), copy.GetDataLength()) || !cmap->Load(&input, skipHeader))
        throw CPDFException(className, method, 5, failMessage);
    slot = std::move(cmap);
    return slot.get();
}

CMapFile* CPDFFont::GetToUnicode()
{
    // The entry is looked up before the cache is tried, so a font without ToUnicode gets null even
    // if a CMap was parsed earlier.
    CPDFStream* stream = Get_ToUnicode();
    if (!stream)
        return nullptr;
    // After a failed parse this is the empty CMap that ParseCMapStream left behind. The failure is
    // therefore reported once, and the stream is not decoded again on later calls.
    if (toUnicode_)
        return toUnicode_.get();
    return Report(GetOwner(), kClassName, "GetToUnicode", static_cast<CMapFile*>(nullptr), [&] {
        return ParseCMapStream(*stream, toUnicode_, true, kClassName, "GetToUnicode", "invalid ToUnicode stream");
    });
}

// ---- encodings

void CPDFFont::FindEncodings(const char* method, FontEncoding** base, FontEncoding** differences)
{
    *base = nullptr;
    *differences = nullptr;
    // Encoding may be missing, a name or a dictionary. A missing one is no error here, because
    // GetEncodingName still supplies a name for the base.
    CPDFObject* encoding = Get_Encoding();
    if (encoding && !encoding->IsA(kName | kDictionary))
        ThrowReadFault(kClassName, method, ReadFault::kEncoding, encoding->GetTypeName());
    TempString name;
    GetEncodingName(name);
    // The base must be found even when the caller ends up needing only the differences, so an
    // unknown encoding name fails before the dictionary is looked at.
    CPDFFontHost* lib = FontHostOf(GetOwner());
    *base = lib ? lib->GetFontEncoding(name) : nullptr;
    if (!*base)
        ThrowMessage(kClassName, method, 3, "undefined Font Encoding: %s", name.GetText());
    // Leaving here with differences null is a normal result: the callers then treat the font as
    // one with a plain base encoding.
    auto* dictionary = TypedCast<CPDFEncoding>(encoding);
    if (!dictionary || !dictionary->Get_Differences())
        return;
    *differences = dictionary->GetFontEncoding();
    // Differences is present at this point, so a null map means it could not be built. Throwing
    // keeps callers from taking that for a font without differences.
    if (!*differences)
        throw CPDFException(kClassName, method, 4, "invalid Font Encoding");
}

// ---- the four conversions

int CPDFFont::ToUnicode(uint16_t* out, const char* codes, int length, int capacity)
{
    // Null pointers and empty input or output give 0 and not -1, and no error is recorded.
    if (!out || !codes || length <= 0 || capacity <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "ToUnicode", -1, [&]() -> int {
        // A ToUnicode entry takes precedence over Encoding, which is then not consulted at all.
        if (Get_ToUnicode()) {
            CMapFile* cmap = GetToUnicode();
            // GetToUnicode has already reported the failure, so -1 is returned directly instead of
            // throwing a second record over it.
            if (!cmap)
                return -1;
            // Room for one 16-bit value per input byte: 3 codes get 6 bytes. The CMap writes
            // big-endian bytes, which BigEndianToValues turns into host-order values.
            std::vector<uint8_t> unicode(static_cast<size_t>(length) * 2);
            int bytes = Checked(cmap->ToUnicode(Bytes(codes), length, unicode.data(), static_cast<int>(unicode.size())),
                                "ToUnicode");
            return BigEndianToValues(out, capacity, unicode.data(), bytes);
        }
        CPDFObject* encoding = Get_Encoding();
        // Without an Encoding dictionary the codes are taken as host text as they stand, and no
        // font encoding has to be found.
        if (!encoding || encoding->IsA(kName))
            return HostToUnicode(out, capacity, codes, length);
        FontEncoding* base = nullptr;
        FontEncoding* differences = nullptr;
        FindEncodings("ToUnicode", &base, &differences);
        if (!differences)
            return HostToUnicode(out, capacity, codes, length);
        // Two steps: the differences and the base turn font codes into host bytes, then those
        // become UTF-16. A name that base lacks is dropped, since its raw font code would mean
        // another character in host text.
        std::string host = Renamed(codes, length, *differences, base, false);
        return HostToUnicode(out, capacity, host.data(), static_cast<int>(host.size()));
    });
}

int CPDFFont::ToHostEncoding(char* out, const char* codes, int length, int capacity)
{
    if (!out || !codes || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "ToHostEncoding", -1, [&]() -> int {
        // With a ToUnicode CMap the path is font code, UTF-16, CID, host byte, because the library
        // CMaps meet only at the CIDs.
        if (Get_ToUnicode()) {
            CMapFile* cmap = GetToUnicode();
            if (!cmap)
                return -1;
            // The writing mode is handed along: the font's CMap picks the -H or -V form of the
            // Unicode CMap, and that one picks the form of the host CMap.
            CMapFile* unicodeCMap = LibraryCMap(doc, kUnicodeCMap, SuffixOf(cmap), "ToHostEncoding");
            CMapFile* hostCMap = LibraryCMap(doc, HostCMapName(doc), SuffixOf(unicodeCMap), "ToHostEncoding");
            // Each buffer is twice the size of its input: 3 codes get 6 bytes for UTF-16, and if
            // all 6 are used the CIDs get 12.
            std::vector<uint8_t> unicode(static_cast<size_t>(length) * 2);
            int bytes = Checked(cmap->ToUnicode(Bytes(codes), length, unicode.data(), static_cast<int>(unicode.size())),
                                "ToHostEncoding");
            std::vector<uint8_t> cids(static_cast<size_t>(bytes) * 2);
            int cidBytes = Checked(unicodeCMap->ToCID(unicode.data(), bytes, cids.data(), static_cast<int>(cids.size()), 2),
                                   "ToHostEncoding");
            // The CIDs are rewritten in place before the lookup, and only when the CMap that reads
            // them has the flag for that range.
            if (hostCMap->mapsCID231)
                CMapFile::ToHalfwidthCID(cids.data(), cidBytes);
            return Checked(hostCMap->FromCID(cids.data(), cidBytes, reinterpret_cast<uint8_t*>(out), capacity, 1),
                           "ToHostEncoding");
        }
        // Unlike the other three conversions, this one calls FindEncodings even when Encoding is
        // missing or a name, so it fails if the base encoding cannot be found.
        FontEncoding* base = nullptr;
        FontEncoding* differences = nullptr;
        FindEncodings("ToHostEncoding", &base, &differences);
        // Without differences the bytes already are host text, and the pass over the base names
        // serves only to split ligatures. Hence codes is null and keepUnknown true, which leaves
        // every other byte as it is.
        std::string host = differences ? Renamed(codes, length, *differences, base, false)
                                       : Renamed(codes, length, *base, nullptr, true);
        return CopyBytes(out, capacity, host.data(), static_cast<int>(host.size()));
    });
}

int CPDFFont::FromUnicode(char* out, const uint16_t* text, int count, int capacity)
{
    if (!out || !text || count <= 0 || capacity <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "FromUnicode", -1, [&]() -> int {
        if (Get_ToUnicode()) {
            CMapFile* cmap = GetToUnicode();
            if (!cmap)
                return -1;
            // The CMap matches big-endian bytes, so the host-order values are converted first; the
            // size passed on counts bytes, not values.
            std::vector<uint8_t> unicode = ValuesToBigEndian(text, count);
            return Checked(cmap->FromUnicode(unicode.data(), static_cast<int>(unicode.size()),
                                             reinterpret_cast<uint8_t*>(out), capacity),
                           "FromUnicode");
        }
        CPDFObject* encoding = Get_Encoding();
        if (!encoding || encoding->IsA(kName))
            return UnicodeToHost(out, capacity, text, count);
        FontEncoding* base = nullptr;
        FontEncoding* differences = nullptr;
        FindEncodings("FromUnicode", &base, &differences);
        if (!differences)
            return UnicodeToHost(out, capacity, text, count);
        // A UTF-16 value becomes at most two Shift-JIS bytes, so 5 values need no more than 10.
        std::vector<char> host(static_cast<size_t>(count) * 2);
        int length = UnicodeToHost(host.data(), static_cast<int>(host.size()), text, count);
        return HostToDifferences(out, capacity, host.data(), length, *base, *differences);
    });
}

int CPDFFont::FromHostEncoding(char* out, const char* host, int length, int capacity)
{
    if (!out || !host || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "FromHostEncoding", -1, [&]() -> int {
        if (Get_ToUnicode()) {
            CMapFile* cmap = GetToUnicode();
            if (!cmap)
                return -1;
            // The chain of ToHostEncoding in reverse: host byte, CID, UTF-16, font code. Here the
            // font's CMap picks the form of the host CMap, which in turn picks that of the Unicode
            // CMap.
            CMapFile* hostCMap = LibraryCMap(doc, HostCMapName(doc), SuffixOf(cmap), "FromHostEncoding");
            CMapFile* unicodeCMap = LibraryCMap(doc, kUnicodeCMap, SuffixOf(hostCMap), "FromHostEncoding");
            std::vector<uint8_t> cids(static_cast<size_t>(length) * 2);
            int cidBytes = Checked(hostCMap->ToCID(Bytes(host), length, cids.data(), static_cast<int>(cids.size()), 1),
                                   "FromHostEncoding");
            // Both steps change the CIDs in place. If both flags are set, the half-width step runs
            // second and works on the result of the first, so the order matters.
            if (unicodeCMap->mapsCID1)
                CMapFile::ToProportionalCID(cids.data(), cidBytes);
            if (unicodeCMap->mapsCID231)
                CMapFile::ToHalfwidthCID(cids.data(), cidBytes);
            std::vector<uint8_t> unicode(static_cast<size_t>(cidBytes) * 2);
            int bytes = Checked(unicodeCMap->FromCID(cids.data(), cidBytes, unicode.data(), static_cast<int>(unicode.size()), 2),
                                "FromHostEncoding");
            return Checked(cmap->FromUnicode(unicode.data(), bytes, reinterpret_cast<uint8_t*>(out), capacity),
                           "FromHostEncoding");
        }
        CPDFObject* encoding = Get_Encoding();
        // Without differences the font codes equal the host bytes, so the text is copied and no
        // encoding lookup can fail.
        if (!encoding || encoding->IsA(kName))
            return CopyBytes(out, capacity, host, length);
        FontEncoding* base = nullptr;
        FontEncoding* differences = nullptr;
        FindEncodings("FromHostEncoding", &base, &differences);
        if (!differences)
            return CopyBytes(out, capacity, host, length);
        return HostToDifferences(out, capacity, host, length, *base, *differences);
    });
}
