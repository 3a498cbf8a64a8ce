// CPDFType0Font: the Encoding CMap, codes to CIDs and back, and the text
// conversions through the Japanese collection (UniJIS-UCS2 and host CMaps).
#include <string>
#include <vector>

#include "CPDFType0Font.h"
#include "FontConvert.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/CMapFile.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace fonttyping;
using namespace fontconvert;

namespace {

// Converts between character codes, big-endian two-byte CIDs, UTF-16 values and host bytes, with
// CIDs as the hub. ToCID and FromCID cross between codes and CIDs, the methods named CIDTo and
// CIDFrom cross between CIDs and text, and the four conversions of codes chain one of each through
// a temporary buffer. The Unicode pair leaves the work to CPDFFont when the font has a ToUnicode
// entry. Failures are thrown inside Report and come out as -1 or null, and the chains pass the -1
// on.
constexpr const char* kClassName = "CPDFType0Font";
constexpr const char* kUnicodeCMap = "UniJIS-UCS2";
constexpr int kBytesPerCID = 2;

// A null CMap counts as horizontal, so callers can pass the result of GetCMap unchecked. With
// WMode 1 the base UniJIS-UCS2 becomes UniJIS-UCS2-V.
const char* SuffixOf(const CMapFile* cmap)
{
    return cmap && cmap->WMode == 1 ? "-V" : "-H";
}

bool IsIdentityName(const TempString& name)
{
    return TempString::EqualsCStr(name, "Identity-H") || TempString::EqualsCStr(name, "Identity-V");
}

bool IsIdentity(const CMapFile& cmap)
{
    return IsIdentityName(cmap.name);
}

// Encoding names Identity-H or Identity-V: the codes are the CIDs, whatever
// the library context holds.
bool NamesIdentity(const CPDFFont& font)
{
    CPDFObject* encoding = font.Get_Encoding();
    // An embedded Encoding stream answers false here; ToCID and FromCID test the name of its
    // parsed CMap later with IsIdentity.
    if (!encoding || !encoding->IsA(CPDFObject::kName))
        return false;
    TempString name;
    font.GetEncodingName(name);
    return IsIdentityName(name);
}

const uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

uint8_t* Bytes(char* text)
{
    return reinterpret_cast<uint8_t*>(text);
}

// A CMap conversion that must not fail (className "CPDFFont" for the ToUnicode chains).
int Checked(int result, const char* className, const char* method)
{
    // Zero is a valid result, nothing converted, and passes through; only a negative one becomes
    // an exception, which the surrounding Report turns into the failure value.
    if (result < 0)
        throw CPDFException(className, method, 5, "");
    return result;
}

std::string HostCMapName(CPDFDoc* doc)
{
    CPDFFontHost* lib = FontHostOf(doc);
    // The default name only matters for the text of the error when there is no library, because
    // NamedCMap needs the same library and then throws.
    return lib ? lib->GetHostCMapName().ToString() : CPDFFontHost::kHostCMapName;
}

// The library CMap of base + suffix; "undefined CMap: %s" (code 3) when there is none.
CMapFile* NamedCMap(CPDFDoc* doc, const std::string& base, const char* suffix, const char* className,
                    const char* method)
{
    std::string name = base + suffix;
    CPDFFontHost* lib = FontHostOf(doc);
    // A missing library ends in the same exception as an unknown name, so callers never get null
    // from this function.
    CMapFile* cmap = lib ? lib->GetCMapFile(name.c_str()) : nullptr;
    if (!cmap)
        ThrowMessage(className, method, 3, "undefined CMap: %s", name.c_str());
    return cmap;
}

} // namespace

CMapFile* CPDFType0Font::GetCMap()
{
    CPDFDoc* doc = GetOwner();
    CPDFFontHost* lib = FontHostOf(doc);
    return Report(doc, kClassName, "GetCMap", static_cast<CMapFile*>(nullptr), [&]() -> CMapFile* {
        CPDFObject* encoding = Get_Encoding();
        if (!encoding)
            ThrowGetter(kClassName, "GetCMap", "Get_Encoding");
        if (encoding->IsA(kName)) {
            TempString name;
            GetEncodingName(name);
            // The library is asked again on each call; the font stores no pointer to a CMap found
            // by name.
            CMapFile* cmap = lib ? lib->GetCMapFile(name) : nullptr;
            if (!cmap)
                ThrowMessage(kClassName, "GetCMap", 3, "undefined CMap: %s", name.GetText());
            return cmap;
        }
        auto* stream = ObjectCast<CPDFStream>(encoding, kStream);
        if (!stream)
            ThrowReadFault(kClassName, "GetCMap", ReadFault::kEncoding, encoding->GetTypeName());
        // A stream is parsed once. The font owns the result, so callers borrow the pointer and
        // must not delete it.
        if (encodingCMap_)
            return encodingCMap_.get();
        return ParseCMapStream(*stream, encodingCMap_, false, kClassName, "GetCMap", "invalid Encoding stream");
    });
}

int CPDFType0Font::ToCID(const char* codes, char* cids, int length, int capacity, bool throughToUnicode)
{
    // Null or empty arguments give 0, which callers can tell from a failed conversion at -1.
    if (!codes || !cids || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "ToCID", -1, [&]() -> int {
        // Goes from codes to Unicode by the font's own ToUnicode CMap, then from Unicode to CIDs
        // by UniJIS-UCS2. The writing direction follows the ToUnicode CMap here, not the Encoding
        // CMap.
        if (throughToUnicode && Get_ToUnicode()) {
            CMapFile* toUnicode = GetToUnicode();
            if (!toUnicode)
                return -1;
            CMapFile* unicodeCMap = NamedCMap(doc, kUnicodeCMap, SuffixOf(toUnicode), kClassName, "ToCID");
            // Room for one two-byte value per input byte: 4 one-byte codes get 8 bytes.
            std::vector<uint8_t> unicode(static_cast<size_t>(length) * kBytesPerCID);
            int bytes = Checked(toUnicode->ToUnicode(Bytes(codes), length, unicode.data(), static_cast<int>(unicode.size())),
                                "CPDFFont", "ToCID");
            return Checked(unicodeCMap->ToCID(unicode.data(), bytes, Bytes(cids), capacity, 2), "CPDFFont", "ToCID");
        }
        // Must come before GetCMap, which fails when the library holds no CMap of the name; an
        // Identity name needs no table at all.
        if (NamesIdentity(*this))
            return CopyBytes(cids, capacity, codes, length);
        CMapFile* cmap = GetCMap();
        // GetCMap has its own Report and hands back null, so the failure is thrown again to leave
        // this lambda as -1.
        if (!cmap)
            throw CPDFException(kClassName, "ToCID", 5, "CPDFType0Font::GetCMap()");
        // Reached for a CMap whose own name is an Identity one although Encoding is not such a
        // name, as with an embedded stream.
        if (IsIdentity(*cmap))
            return CopyBytes(cids, capacity, codes, length);
        return Checked(cmap->ToCID(Bytes(codes), length, Bytes(cids), capacity, 1), kClassName, "ToCID");
    });
}

int CPDFType0Font::FromCID(const char* cids, char* codes, int length, int capacity)
{
    if (!cids || !codes || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "FromCID", -1, [&]() -> int {
        // ToCID takes the ToUnicode path only on request, but this direction takes it whenever the
        // entry exists. The steps run in reverse: CIDs to Unicode by UniJIS-UCS2, then Unicode to
        // codes by the ToUnicode CMap.
        if (Get_ToUnicode()) {
            CMapFile* toUnicode = GetToUnicode();
            if (!toUnicode)
                return -1;
            CMapFile* unicodeCMap = NamedCMap(doc, kUnicodeCMap, SuffixOf(toUnicode), kClassName, "FromCID");
            // As long as the input, since a two-byte CID becomes a two-byte value: 6 bytes of CIDs
            // need 6 bytes here.
            std::vector<uint8_t> unicode(static_cast<size_t>(length));
            int bytes = Checked(unicodeCMap->FromCID(Bytes(cids), length, unicode.data(), static_cast<int>(unicode.size()), 2),
                                "CPDFFont", "FromCID");
            return Checked(toUnicode->FromUnicode(unicode.data(), bytes, Bytes(codes), capacity), "CPDFFont", "FromCID");
        }
        if (NamesIdentity(*this))
            return CopyBytes(codes, capacity, cids, length);
        CMapFile* cmap = GetCMap();
        if (!cmap)
            throw CPDFException(kClassName, "FromCID", 5, "CPDFType0Font::GetCMap()");
        if (IsIdentity(*cmap))
            return CopyBytes(codes, capacity, cids, length);
        return Checked(cmap->FromCID(Bytes(cids), length, Bytes(codes), capacity, 1), kClassName, "FromCID");
    });
}

// Rewrites the CIDs in place and returns length unchanged, so callers can return the result as
// their byte count. It throws without a CMap and must therefore run inside a Report lambda, as in
// both callers.
int CPDFType0Font::ToEncodingForm(uint8_t* cids, int length)
{
    CMapFile* cmap = GetCMap();
    if (!cmap)
        throw CPDFException(kClassName, "GetCMap", 5, "CPDFType0Font::GetCMap()");
    // A CMap that maps both CID 1 and CID 231 gets the proportional form; one that maps neither
    // leaves the CIDs as they are.
    if (cmap->mapsCID1)
        CMapFile::ToProportionalCID(cids, length);
    else if (cmap->mapsCID231)
        CMapFile::ToHalfwidthCID(cids, length);
    return length;
}

int CPDFType0Font::CIDToUnicode(uint16_t* out, const char* cids, int length, int capacity)
{
    if (!out || !cids || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "CIDToUnicode", -1, [&]() -> int {
        CMapFile* unicodeCMap = NamedCMap(doc, kUnicodeCMap, SuffixOf(GetCMap()), kClassName, "CIDToUnicode");
        // The change of form works in place and cids is the caller's constant input, so it is done
        // on a copy.
        std::vector<uint8_t> work(Bytes(cids), Bytes(cids) + length);
        CMapFile::ToProportionalCID(work.data(), length);
        std::vector<uint8_t> unicode(static_cast<size_t>(length));
        int bytes = Checked(unicodeCMap->FromCID(work.data(), length, unicode.data(), static_cast<int>(unicode.size()), 2),
                            kClassName, "CIDToUnicode");
        // The CMap writes big-endian byte pairs, which have to be joined into values whatever the
        // byte order of the machine: the bytes 30 42 stand for 0x3042.
        return BigEndianToValues(out, capacity, unicode.data(), bytes);
    });
}

int CPDFType0Font::CIDToHostEncoding(char* out, const char* cids, int length, int capacity)
{
    if (!out || !cids || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "CIDToHostEncoding", -1, [&]() -> int {
        CMapFile* hostCMap = NamedCMap(doc, HostCMapName(doc), SuffixOf(GetCMap()), kClassName, "CIDToHostEncoding");
        std::vector<uint8_t> work(Bytes(cids), Bytes(cids) + length);
        // These are two separate tests, unlike the choice in ToEncodingForm. When the host CMap
        // maps both CIDs, both steps run and the half-width one has the last word.
        if (hostCMap->mapsCID1)
            CMapFile::ToProportionalCID(work.data(), length);
        if (hostCMap->mapsCID231)
            CMapFile::ToHalfwidthCID(work.data(), length);
        return Checked(hostCMap->FromCID(work.data(), length, Bytes(out), capacity, 1), kClassName,
                       "CIDToHostEncoding");
    });
}

int CPDFType0Font::CIDFromUnicode(char* cids, const uint16_t* text, int count, int capacity)
{
    if (!cids || !text || count <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "CIDFromUnicode", -1, [&]() -> int {
        CMapFile* unicodeCMap = NamedCMap(doc, kUnicodeCMap, SuffixOf(GetCMap()), kClassName, "CIDFromUnicode");
        // SuffixOf accepts a null CMap, so this test is what stops the conversion when there is
        // none to decide the form of the CIDs.
        if (!GetCMap())
            throw CPDFException(kClassName, "CIDFromUnicode", 5, "CPDFType0Font::GetCMap()");
        std::vector<uint8_t> unicode = ValuesToBigEndian(text, count);
        int bytes = Checked(unicodeCMap->ToCID(unicode.data(), static_cast<int>(unicode.size()), Bytes(cids), capacity, 2),
                            kClassName, "CIDFromUnicode");
        // The CIDs already lie in the caller's buffer and are adjusted there to the form the
        // Encoding CMap maps, so that FromCID can find their codes.
        return ToEncodingForm(Bytes(cids), bytes);
    });
}

int CPDFType0Font::CIDFromHostEncoding(char* cids, const char* host, int length, int capacity)
{
    if (!cids || !host || length <= 0 || capacity <= 0)
        return 0;
    CPDFDoc* doc = GetOwner();
    return Report(doc, kClassName, "CIDFromHostEncoding", -1, [&]() -> int {
        CMapFile* hostCMap = NamedCMap(doc, HostCMapName(doc), SuffixOf(GetCMap()), kClassName, "CIDFromHostEncoding");
        if (!GetCMap())
            throw CPDFException(kClassName, "CIDFromHostEncoding", 5, "CPDFType0Font::GetCMap()");
        // Host bytes are turned into CIDs directly, without a step through Unicode.
        int bytes = Checked(hostCMap->ToCID(Bytes(host), length, Bytes(cids), capacity, 1), kClassName,
                            "CIDFromHostEncoding");
        return ToEncodingForm(Bytes(cids), bytes);
    });
}

// ---- the four conversions of codes, chained through CIDs

int CPDFType0Font::ToUnicode(uint16_t* out, const char* codes, int length, int capacity)
{
    // Comes before the argument checks, so with a ToUnicode entry the base class handles null and
    // empty input too.
    if (Get_ToUnicode())
        return CPDFFont::ToUnicode(out, codes, length, capacity);
    if (!out || !codes || length <= 0 || capacity <= 0)
        return 0;
    std::vector<char> cids(static_cast<size_t>(length) * kBytesPerCID);
    int bytes = ToCID(codes, cids.data(), length, static_cast<int>(cids.size()));
    // bytes is the length of the CIDs written, not the size of the buffer. A result of 0 goes on
    // to CIDToUnicode, which returns 0 for it.
    return bytes < 0 ? -1 : CIDToUnicode(out, cids.data(), bytes, capacity);
}

int CPDFType0Font::ToHostEncoding(char* out, const char* codes, int length, int capacity)
{
    if (!out || !codes || length <= 0 || capacity <= 0)
        return 0;
    std::vector<char> cids(static_cast<size_t>(length) * kBytesPerCID);
    // Passing true lets a ToUnicode entry decide the CIDs; without one ToCID falls back to the
    // Encoding CMap.
    int bytes = ToCID(codes, cids.data(), length, static_cast<int>(cids.size()), true);
    return bytes < 0 ? -1 : CIDToHostEncoding(out, cids.data(), bytes, capacity);
}

int CPDFType0Font::FromUnicode(char* out, const uint16_t* text, int count, int capacity)
{
    if (Get_ToUnicode())
        return CPDFFont::FromUnicode(out, text, count, capacity);
    if (!out || !text || count <= 0 || capacity <= 0)
        return 0;
    // count is in UTF-16 values, not bytes: 5 values get a buffer of 10 bytes, one CID each.
    std::vector<char> cids(static_cast<size_t>(count) * kBytesPerCID);
    int bytes = CIDFromUnicode(cids.data(), text, count, static_cast<int>(cids.size()));
    return bytes < 0 ? -1 : FromCID(cids.data(), out, bytes, capacity);
}

int CPDFType0Font::FromHostEncoding(char* out, const char* host, int length, int capacity)
{
    if (!out || !host || length <= 0 || capacity <= 0)
        return 0;
    std::vector<char> cids(static_cast<size_t>(length) * kBytesPerCID);
    int bytes = CIDFromHostEncoding(cids.data(), host, length, static_cast<int>(cids.size()));
    // FromCID looks for a ToUnicode entry itself, so this direction needs no flag to match
    // ToHostEncoding.
    return bytes < 0 ? -1 : FromCID(cids.data(), out, bytes, capacity);
}
