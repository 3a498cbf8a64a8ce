// AFMFile: the AFM parser, the directory index and the lookups by name.
#include "AFMFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "FontEncoding.h"
#include "FontIndex.h"
#include "base/Exception.h"
#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/OwnedValue.h"
#include "base/ProcessText.h"
#include "object/PDFLexical.h"

namespace {

// Reads Adobe font metrics text into an object and indexes a directory of such files by font name.
// Parse opens a file and hands it to DoLoad, which sends lines to ReadHeaderLine outside the
// character section and to ReadCharMetricLine inside it. Header lines fill public fields, and
// character lines become records in metricsByName or, for a CID font, in metricsByCID. The CID
// flag and the encoding scheme must be known before the first character line, because both steer
// where its data goes. ScanDirectory runs Parse on the files it finds and fills the caller's two
// maps.
constexpr const char* kClassName = "AFMFile";
constexpr const char* kStartFontMetrics = "StartFontMetrics";
constexpr const char* kEndFontMetrics = "EndFontMetrics";
constexpr const char* kEndCharMetrics = "EndCharMetrics";
constexpr const char* kFontSpecific = "FontSpecific";
constexpr int16_t kNoCode = -1;
// Whole numbers stop growing here; what is kept is their low 16 bits.
constexpr long kWholeNumberLimit = 1000000000L;
constexpr int kBBoxValues = 4;
constexpr int kPairValues = 2;

// The function-local static is built on first use, so the order in which globals are initialised
// does not matter. SetDirectory and GetDirectory work on this one object, so a change affects
// later LoadByName calls on other AFMFile objects too.
ProcessText& SharedDirectory()
{
    static ProcessText shared;
    return shared;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f';
}

const char* SkipAFMBlanks(const char* text)
{
    while (*text && IsBlank(*text))
        ++text;
    return text;
}

// Leading blanks, an optional sign and digits; anything after the digits is ignored.
int16_t WholeNumber(const char* text)
{
    text = SkipAFMBlanks(text);
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < kWholeNumberLimit)
            value = value * 10 + (*text - '0');
    }
    // The value is cut to 16 bits and then read as signed: "-120.5" gives -120, while "40000"
    // gives -25536. Casting such a result back to uint16_t restores 40000, which the CID and count
    // callers rely on.
    return static_cast<int16_t>(static_cast<uint16_t>(negative ? -value : value));
}

// The blank-separated tokens of a line.
std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> tokens;
    for (;;) {
        text = SkipAFMBlanks(text);
        if (!*text)
            return tokens;
        const char* start = text;
        while (*text && !IsBlank(*text))
            ++text;
        tokens.emplace_back(start, static_cast<size_t>(text - start));
    }
}

bool IsTrue(const std::string& token)
{
    return token == "true";
}

// Shared exit for malformed input. The noreturn mark tells the compiler that DoLoad does not
// continue after a failed check.
[[noreturn]] void ThrowFormat()
{
    throw Exception(kClassName, "DoLoad", 4, "");
}

// One header key of the AFM grammar and what it stores.
struct HeaderKey
{
    const char* key;
    void (*store)(AFMFile& afm, const char* value);
};

// Stores the rest of the line, inner blanks included, so a notice of several words stays whole. A
// key without a value leaves the field as it was.
void StoreText(TempString& field, const char* value)
{
    value = SkipAFMBlanks(value);
    if (*value)
        field.AssignCStr(value);
}

// The count is checked before the first write, so a short list such as "FontBBox 0 0 500" changes
// none of the fields. Surplus tokens are ignored.
void StoreNumbers(int16_t* fields, int count, const char* value)
{
    std::vector<std::string> tokens = Tokens(value);
    if (static_cast<int>(tokens.size()) < count)
        return;
    for (int i = 0; i < count; ++i)
        fields[i] = WholeNumber(tokens[static_cast<size_t>(i)].c_str());
}

void StoreFirstNumber(int16_t& field, const char* value)
{
    std::vector<std::string> tokens = Tokens(value);
    if (!tokens.empty())
        field = WholeNumber(tokens[0].c_str());
}

// The exact word "true" sets the flag and another word clears it; a missing value leaves it
// unchanged.
void StoreFlag(bool& field, const char* value)
{
    std::vector<std::string> tokens = Tokens(value);
    if (!tokens.empty())
        field = IsTrue(tokens[0]);
}

} // namespace

// ---- CharMetric

AFMFile::CharMetric::CharMetric(const char* name, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                                const int16_t verticalOrigin[2], const int16_t bbox[4])
    : code(code), horizontalAdvance(horizontalAdvance), verticalAdvance(verticalAdvance),
      verticalOrigin{verticalOrigin[0], verticalOrigin[1]}, glyphName(TempString::CreateFromCStr(name)),
      bbox{bbox[0], bbox[1], bbox[2], bbox[3]}
{
}

AFMFile::CharMetric::~CharMetric() = default;

// ---- AFMFile

AFMFile::AFMFile()
    : metricsByName(std::make_unique<TempDict<TempString, CharMetric*>>()), metricsByCID(std::make_unique<CIDMetrics>())
{
    // The two containers own their records through these callbacks, so a pointer handed in must
    // not be deleted elsewhere afterwards. They are installed here, before a record can be added.
    metricsByName->SetDestroyCallback(DeleteOwnedValue<CharMetric>);
    metricsByCID->SetDestroyCallback(DeleteOwnedValue<CharMetric>);
    metricsByCID->SetGrowthStep(kCIDGrowthStep);
}

// Defined here and not in the header because the header only forward-declares FontEncoding, and
// destroying a unique_ptr needs the complete type.
AFMFile::~AFMFile() = default;

void AFMFile::SetDirectory(const char* directory)
{
    SharedDirectory().Set(directory);
}

std::string AFMFile::GetDirectory()
{
    return SharedDirectory().Get();
}

namespace {

// Carries both maps through the single untyped pointer that the listing callback receives.
// ScanFontFile casts back to this same type, so the two places must change together.
struct ScanMaps
{
    AFMFile::Cache* cache;
    AFMFile::Aliases* aliases;
};

} // namespace

bool AFMFile::ScanDirectory(Cache* cache, Aliases* aliases, const char* directory)
{
    if (!cache || !aliases || !directory)
        return false;
    ScanMaps maps{cache, aliases};
    // An empty directory name means the current directory, so it is replaced by "." before the
    // listing.
    return ForEachFile(ScanFontFile, *directory ? directory : ".", "*", &maps);
}

bool AFMFile::ScanFontFile(const char* path, void* userData)
{
    auto* maps = static_cast<ScanMaps*>(userData);
    auto afm = std::make_unique<AFMFile>();
    // A file that is no AFM file is dropped, and so is the failure that tells it.
    const InnermostFailureKept failure;
    if (!maps || !afm->Parse(path))
        return true;
    // Both names are copied out before release() empties afm, since they are still needed as map
    // key and alias value. The font name is not empty here, because DoLoad rejects a file without
    // one.
    TempString fontName = afm->fontName;
    TempString fullName = afm->fullName;
    maps->cache->Insert(fontName, afm.release());
    // The alias leads from the full name to the font name and not to the object, so the cache
    // stays the one map that receives the AFMFile pointer.
    if (!fullName.IsEmpty())
        maps->aliases->Insert(fullName, fontName);
    return true;
}

bool AFMFile::FindByName(Cache* cache, Aliases* aliases, const char* name, AFMFile** out)
{
    return FindIndexed(cache, aliases, name, out);
}

bool AFMFile::LoadByName(const char* name)
{
    if (!IsBareFileName(name))
        return false;
    std::string path = GetDirectory() + name + kExtension;
    struct stat status;
    // A missing file or one that is not a regular file is answered here with a plain false,
    // without raising the exceptions that Parse uses for the same cases.
    if (!StatFile(path.c_str(), &status) || !S_ISREG(status.st_mode))
        return false;
    return Parse(path.c_str());
}

// Failures inside the try block are thrown as exceptions and turned into false at the end, with
// the input closed on both ways out. Fields and records stored before the failure remain, so an
// object whose Parse failed holds partial data.
bool AFMFile::Parse(const char* path)
{
    if (!path || !*path)
        return false;
    FileLoad in;
    try {
        struct stat status;
        if (!StatFile(path, &status))
            throw Exception(kClassName, "Parse", 3, TempString().Format("file not found: %s", path).GetText());
        if (!S_ISREG(status.st_mode) || !in.Open(path, -1, 0))
            throw Exception(kClassName, "Parse", 1, nullptr);
        DoLoad(in);
        in.Close();
        return true;
    } catch (const ErrorRecord&) {
        in.Close();
        return false;
    }
}

// Runs as a two-state reader: header lines until StartCharMetrics, then character lines until
// EndCharMetrics, then header lines again. EndFontMetrics must be the whole line to end the loop;
// without it reading goes on to the end of the input. The required fields are checked last, since
// the header keys may come in different orders.
void AFMFile::DoLoad(Load& in)
{
    char line[kLineBufferSize];
    // Empty lines are skipped: a zero count is the end of the input.
    if (in.GetLine(line, kLineBufferSize, true, true) == 0 ||
        std::strncmp(line, kStartFontMetrics, std::strlen(kStartFontMetrics)) != 0)
        ThrowFormat();
    bool inCharMetrics = false;
    while (in.GetLine(line, kLineBufferSize, true, true) > 0) {
        if (std::strcmp(line, kEndFontMetrics) == 0)
            break;
        const char* text = SkipAFMBlanks(line);
        if (!*text)
            continue;
        if (!inCharMetrics) {
            // The flag is raised first, but the line itself still goes through ReadHeaderLine,
            // where the StartCharMetrics entry uses its count to size the CID array. The following
            // line is the first one read as a character.
            inCharMetrics = std::strncmp(text, "StartCharMetrics", 16) == 0;
            ReadHeaderLine(text);
            continue;
        }
        // The line has text after its blanks, so there is at least one token and tokens[0] may be
        // read without a check.
        std::vector<std::string> tokens = Tokens(text);
        if (tokens[0] == kEndCharMetrics)
            inCharMetrics = false;
        else if (tokens[0][0] != '%')
            ReadCharMetricLine(text);
    }
    if (fontName.IsEmpty())
        ThrowFormat();
    // Four zeros are the default of the field, so a box that was not given and one given as "0 0 0
    // 0" are rejected alike.
    if (!fontBBox[0] && !fontBBox[1] && !fontBBox[2] && !fontBBox[3])
        ThrowFormat();
}

// Compares the stored field, not the argument, so a key without a value keeps the scheme already
// set. The encoding object has to exist before the character lines arrive, because AddCharMetric
// enters codes only when it is there. Repeating the FontSpecific scheme replaces the object and
// drops the codes entered so far.
void AFMFile::SetEncodingScheme(const char* value)
{
    StoreText(encodingScheme, value);
    if (TempString::EqualsCStr(encodingScheme, kFontSpecific))
        fontSpecificEncoding = std::make_unique<FontEncoding>();
}

// Grows the array and does not shrink it: a count at or below the present size succeeds at once.
// With 1000 slots a request for 200 changes nothing, so records above that stay.
bool AFMFile::SizeCIDMetrics(int count)
{
    if (count < 0)
        return false;
    return count <= metricsByCID->GetCount() || metricsByCID->SetSize(count);
}

// The first key that is a prefix of the line wins and the text after it is the value; no separator
// is demanded. A new key that begins another key must therefore stand after the longer one in the
// table. Lines matching no key are ignored.
void AFMFile::ReadHeaderLine(const char* line)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Being written
    // inside a member function, they may also call the private SetEncodingScheme and
    // SizeCIDMetrics.
    static const HeaderKey kKeys[] = {
        {"FontName", [](AFMFile& afm, const char* v) { StoreText(afm.fontName, v); }},
        {"FullName", [](AFMFile& afm, const char* v) { StoreText(afm.fullName, v); }},
        {"FamilyName", [](AFMFile& afm, const char* v) { StoreText(afm.familyName, v); }},
        {"Weight", [](AFMFile& afm, const char* v) { StoreText(afm.weight, v); }},
        {"FontBBox", [](AFMFile& afm, const char* v) { StoreNumbers(afm.fontBBox, kBBoxValues, v); }},
        {"Version", [](AFMFile& afm, const char* v) { StoreText(afm.version, v); }},
        {"Notice", [](AFMFile& afm, const char* v) { StoreText(afm.notice, v); }},
        {"EncodingScheme", [](AFMFile& afm, const char* v) { afm.SetEncodingScheme(v); }},
        {"MappingScheme", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.mappingScheme, v); }},
        {"EscChar", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.escChar, v); }},
        {"CharacterSet", [](AFMFile& afm, const char* v) { StoreText(afm.characterSet, v); }},
        {"Characters", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.characters, v); }},
        {"IsBaseFont", [](AFMFile& afm, const char* v) { StoreFlag(afm.isBaseFont, v); }},
        {"VVector", [](AFMFile& afm, const char* v) { StoreNumbers(afm.vVector, kPairValues, v); }},
        {"IsFixedV", [](AFMFile& afm, const char* v) { StoreFlag(afm.isFixedV, v); }},
        {"IsCIDFont", [](AFMFile& afm, const char* v) { StoreFlag(afm.isCIDFont, v); }},
        {"CapHeight", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.capHeight, v); }},
        {"XHeight", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.xHeight, v); }},
        {"Ascender", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.ascender, v); }},
        {"Descender", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.descender, v); }},
        {"StdHW", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.stdHW, v); }},
        {"StdVW", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.stdVW, v); }},
        {"UnderlinePosition", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.underlinePosition, v); }},
        {"UnderlineThickness", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.underlineThickness, v); }},
        {"ItalicAngle", [](AFMFile& afm, const char* v) { StoreFirstNumber(afm.italicAngle, v); }},
        {"CharWidth", [](AFMFile& afm, const char* v) { StoreNumbers(afm.charWidth, kPairValues, v); }},
        {"IsFixedPitch", [](AFMFile& afm, const char* v) { StoreFlag(afm.isFixedPitch, v); }},
        {"StartCharMetrics",
         [](AFMFile& afm, const char* v) {
             std::vector<std::string> tokens = Tokens(v);
             // The announced count serves only to reserve slots, and only if IsCIDFont was read
             // earlier in the header. A count that is too small does no harm, because
             // AddCIDCharMetric grows the array when needed.
             if (!tokens.empty() && afm.isCIDFont)
                 afm.SizeCIDMetrics(static_cast<uint16_t>(WholeNumber(tokens[0].c_str())));
         }},
    };
    for (const HeaderKey& key : kKeys) {
        size_t length = std::strlen(key.key);
        if (std::strncmp(line, key.key, length) == 0) {
            key.store(*this, line + length);
            return;
        }
    }
}

namespace {

// The code of a CH value: one byte, or two bytes big-endian; 0 otherwise.
int16_t HexCode(const std::string& token)
{
    // Two bytes can give a negative result: 0x81 and 0x40 make 33088, which is kept as -32448. The
    // casts to uint8_t stop bytes above 0x7F from being sign-extended before they are joined.
    std::string bytes = DecodePDFString(token.c_str(), static_cast<long>(token.size()));
    if (bytes.size() == 1)
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[0]));
    if (bytes.size() == 2)
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) * 256 +
                                                          static_cast<uint8_t>(bytes[1])));
    return 0;
}

} // namespace

// Walks the tokens and lets a known key consume its values; semicolons and unknown keys match
// nothing and are passed over. "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;" gives code 65, horizontal
// advance 722, name A and the four box numbers. When keys that share a slot, such as WX and W0X,
// are both present, the later one counts.
void AFMFile::ReadCharMetricLine(const char* line)
{
    std::vector<std::string> tokens = Tokens(line);
    int16_t code = kNoCode;
    int16_t advance[2] = {0, 0};
    int16_t origin[2] = {0, 0};
    int16_t box[4] = {0, 0, 0, 0};
    const std::string* name = nullptr;
    size_t count = tokens.size();
    auto value = [&](size_t i) { return WholeNumber(tokens[i].c_str()); };
    for (size_t i = 0; i < count; ++i) {
        const std::string& key = tokens[i];
        // The number of tokens after the key. A key with too few values behind it falls through
        // the chain unread, which keeps the index inside the vector.
        size_t left = count - i - 1;
        if (key == "C" && left >= 1) {
            code = value(++i);
        } else if (key == "CH" && left >= 1) {
            code = HexCode(tokens[++i]);
        } else if ((key == "WX" || key == "W0X" || key == "W1X") && left >= 1) {
            advance[0] = value(++i);
        } else if ((key == "WY" || key == "W0Y" || key == "W1Y") && left >= 1) {
            advance[1] = value(++i);
        } else if ((key == "W" || key == "W0" || key == "W1") && left >= 2) {
            advance[0] = value(i + 1);
            advance[1] = value(i + 2);
            i += 2;
        } else if (key == "VV" && left >= 2) {
            origin[0] = value(i + 1);
            origin[1] = value(i + 2);
            i += 2;
        } else if (key == "N" && left >= 1) {
            name = &tokens[++i];
        } else if (key == "B" && left >= 4) {
            for (int k = 0; k < kBBoxValues; ++k)
                box[k] = value(i + 1 + static_cast<size_t>(k));
            i += kBBoxValues;
        }
    }
    // The name is the key of the record, so a line without one is dropped without failing the
    // file.
    if (!name)
        return;
    // In a CID font the name is the CID written as a number. It passes through int16_t and back to
    // uint16_t, so "40000" becomes -25536 and then 40000 again.
    bool added = isCIDFont ? AddCIDCharMetric(static_cast<uint16_t>(WholeNumber(name->c_str())), code, advance[0],
                                              advance[1], origin, box, name->c_str())
                           : AddCharMetric(name->c_str(), code, advance[0], advance[1], origin, box, name->c_str());
    if (!added)
        throw Exception(kClassName, "DoLoad", 5, "");
}

bool AFMFile::AddCharMetric(const char* key, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                            const int16_t verticalOrigin[2], const int16_t bbox[4], const char* glyphName)
{
    if (!key || !verticalOrigin || !bbox || !glyphName)
        return false;
    auto metric = std::make_unique<CharMetric>(glyphName, code, horizontalAdvance, verticalAdvance, verticalOrigin, bbox);
    if (!metricsByName->Insert(TempString::CreateFromCStr(key), metric.get()))
        throw Exception(kClassName, "AddCharMetric", 5, "");
    // Ownership passes to the map only after Insert has succeeded; until then the unique_ptr
    // deletes the record if something throws.
    metric.release();
    // The test for -1 must come before the mask, which would turn it into 255. The mask keeps the
    // low byte, so code 321 is entered as 65.
    if (code != kNoCode && fontSpecificEncoding)
        fontSpecificEncoding->Define(static_cast<unsigned char>(code & 0xFF), glyphName);
    return true;
}

bool AFMFile::AddCIDCharMetric(uint16_t cid, int16_t code, int16_t horizontalAdvance, int16_t verticalAdvance,
                               const int16_t verticalOrigin[2], const int16_t bbox[4], const char* name)
{
    if (!verticalOrigin || !bbox || !name)
        return false;
    // Widened to int so that index + 1 does not wrap: CID 65535 asks for 65536 slots and not for
    // 0.
    int index = cid;
    if (!SizeCIDMetrics(index + 1))
        throw Exception(kClassName, "AddCIDCharMetric", 5, "");
    auto metric = std::make_unique<CharMetric>(name, code, horizontalAdvance, verticalAdvance, verticalOrigin, bbox);
    metricsByCID->SetAt(index, metric.release());
    return true;
}

AFMFile::CharMetric* AFMFile::GetCharMetric(const char* name) const
{
    if (!name)
        return nullptr;
    auto found = metricsByName->FindConst(TempString::CreateFromCStr(name));
    return found.IsEnd() ? nullptr : found.GetValue();
}

// A negative argument starts the search like 0, so the first slot tested is 1. Passing the result
// back in continues the walk, and slots holding null are skipped.
int AFMFile::NextCID(int after) const
{
    int count = metricsByCID->GetCount();
    for (int cid = (after < 0 ? 0 : after) + 1; cid < count; ++cid) {
        if (*metricsByCID->At(cid))
            return cid;
    }
    return -1;
}
