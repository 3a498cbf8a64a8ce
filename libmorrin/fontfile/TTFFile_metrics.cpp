// The metric tables of a font file: fixed blocks of fields, hmtx's two arrays
// and the version groups of OS/2.
#include "TTFFile_metrics.h"

#include "TTFFields.h"
#include "base/Exception.h"

namespace {

// Reads and writes the tables that are plain runs of fields, plus hmtx with its two arrays. The
// field-list templates serve both directions: LoadFields runs them with a FieldReader and
// StoreFields with a FieldWriter, so the order in a list is the file layout for both. maxp and
// OS/2 read their leading group first, since the version in it tells what follows. hmtx takes its
// sizes from hhea and maxp, which the file must be able to supply before hmtx is loaded or stored.
constexpr const char* kClass = "TTFFile";

// Reads a block of size bytes and lets the table's field list decode it.
template <class Visit>
void LoadFields(Load* stream, int size, Visit visit)
{
    // size has to equal the summed widths of the fields that visit lists; the members' types set
    // those widths, so changing a type changes the layout.
    std::vector<uint8_t> block = TTFFile::ReadBlock(stream, size, "Serialize");
    FieldReader reader(block);
    visit(reader);
}

// The writer fills a block in memory and the stream gets it in one piece after visit has returned.
// Bytes that visit leaves out are written as 0.
template <class Visit>
void StoreFields(Store* stream, int size, Visit visit)
{
    std::vector<uint8_t> block(static_cast<size_t>(size));
    FieldWriter writer(block);
    visit(writer);
    TTFFile::WriteBlock(stream, block, "Serialize");
}

// The arguments change places between Create and Serialize_Load. If loading throws, the unique_ptr
// frees the half-filled table and the caller gets none.
template <class T>
std::unique_ptr<TTFFile::Table> CreateTable(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<T>();
    table->Serialize_Load(file, stream);
    return table;
}

} // namespace

// ---- head

std::unique_ptr<TTFFile::Table> TTFFile::Table_head::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_head>(stream, file);
}

namespace {
// IO is either the reader or the writer, so a field added, moved or removed here changes loading
// and saving together and has to be matched in kSize. checkSumAdjustment is written as held and
// not computed here.
template <class IO, class T>
void HeadFields(IO& io, T& t)
{
    io(t.version), io(t.fontRevision), io(t.checkSumAdjustment), io(t.magicNumber), io(t.flags);
    io(t.unitsPerEm), io(t.created), io(t.modified), io(t.xMin), io(t.yMin), io(t.xMax), io(t.yMax);
    io(t.macStyle), io(t.lowestRecPPEM), io(t.fontDirectionHint), io(t.indexToLocFormat), io(t.glyphDataFormat);
}
} // namespace

void TTFFile::Table_head::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    LoadFields(stream, kSize, [&](FieldReader& io) { HeadFields(io, *this); });
}

void TTFFile::Table_head::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    StoreFields(stream, kSize, [&](FieldWriter& io) { HeadFields(io, *this); });
}

int TTFFile::Table_head::GetIndexToLocByteLen() const
{
    // The entry width of loca: format 0 gives 2 bytes, format 1 gives 4. Another value gives 0,
    // which Table_loca treats as an error when it loads or stores and as no result in GetOffset.
    if (indexToLocFormat == 0)
        return 2;
    return indexToLocFormat == 1 ? 4 : 0;
}

// ---- hhea

std::unique_ptr<TTFFile::Table> TTFFile::Table_hhea::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_hhea>(stream, file);
}

namespace {
// The reserved words are kept so that saving returns them unchanged. numberOfHMetrics, the last
// field, sets the length of the first hmtx array.
template <class IO, class T>
void HheaFields(IO& io, T& t)
{
    io(t.version), io(t.ascender), io(t.descender), io(t.lineGap), io(t.advanceWidthMax);
    io(t.minLeftSideBearing), io(t.minRightSideBearing), io(t.xMaxExtent), io(t.caretSlopeRise);
    io(t.caretSlopeRun), io(t.caretOffset);
    for (auto& word : t.reserved)
        io(word);
    io(t.metricDataFormat), io(t.numberOfHMetrics);
}
} // namespace

void TTFFile::Table_hhea::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    LoadFields(stream, kSize, [&](FieldReader& io) { HheaFields(io, *this); });
}

void TTFFile::Table_hhea::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    StoreFields(stream, kSize, [&](FieldWriter& io) { HheaFields(io, *this); });
}

// ---- maxp

std::unique_ptr<TTFFile::Table> TTFFile::Table_maxp::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_maxp>(stream, file);
}

namespace {
// Split from MaxpFields because these two fields make up the whole short table; numGlyphs is the
// count that loca, glyf and hmtx size themselves by.
template <class IO, class T>
void MaxpShortFields(IO& io, T& t)
{
    io(t.version), io(t.numGlyphs);
}
template <class IO, class T>
void MaxpFields(IO& io, T& t)
{
    io(t.maxPoints), io(t.maxContours), io(t.maxCompositePoints);
    io(t.maxCompositeContours), io(t.maxZones), io(t.maxTwilightPoints), io(t.maxStorage);
    io(t.maxFunctionDefs), io(t.maxInstructionDefs), io(t.maxStackElements), io(t.maxSizeOfInstructions);
    io(t.maxComponentElements), io(t.maxComponentDepth);
}
} // namespace

void TTFFile::Table_maxp::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    // A font of CFF outlines has the short version 0.5: glyph count only.
    LoadFields(stream, kShortSize, [&](FieldReader& io) { MaxpShortFields(io, *this); });
    // version was filled by the read above, so the two reads cannot be merged or swapped.
    if (version != kShortVersion)
        LoadFields(stream, kSize - kShortSize, [&](FieldReader& io) { MaxpFields(io, *this); });
}

void TTFFile::Table_maxp::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    StoreFields(stream, kShortSize, [&](FieldWriter& io) { MaxpShortFields(io, *this); });
    // The version held now decides: after a change to kShortVersion the fields loaded earlier stay
    // in the object but are not written.
    if (version != kShortVersion)
        StoreFields(stream, kSize - kShortSize, [&](FieldWriter& io) { MaxpFields(io, *this); });
}

// ---- post

std::unique_ptr<TTFFile::Table> TTFFile::Table_post::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_post>(stream, file);
}

namespace {
template <class IO, class T>
void PostFields(IO& io, T& t)
{
    io(t.version), io(t.italicAngle), io(t.underlinePosition), io(t.underlineThickness), io(t.isFixedPitch);
    io(t.minMemType42), io(t.maxMemType42), io(t.minMemType1), io(t.maxMemType1);
}
} // namespace

void TTFFile::Table_post::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    LoadFields(stream, kSize, [&](FieldReader& io) { PostFields(io, *this); });
}

void TTFFile::Table_post::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    StoreFields(stream, kSize, [&](FieldWriter& io) { PostFields(io, *this); });
}

// ---- OS/2

std::unique_ptr<TTFFile::Table> TTFFile::Table_OS_2::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_OS_2>(stream, file);
}

namespace {
// version has to stay in this list and not move to a later one, since Serialize_Load looks at it
// to decide what to read next.
template <class IO, class T>
void OS2BaseFields(IO& io, T& t)
{
    io(t.version), io(t.xAvgCharWidth), io(t.usWeightClass), io(t.usWidthClass), io(t.fsType);
    io(t.ySubscriptXSize), io(t.ySubscriptYSize), io(t.ySubscriptXOffset), io(t.ySubscriptYOffset);
    io(t.ySuperscriptXSize), io(t.ySuperscriptYSize), io(t.ySuperscriptXOffset), io(t.ySuperscriptYOffset);
    io(t.yStrikeoutSize), io(t.yStrikeoutPosition), io(t.sFamilyClass), io(t.panose);
    io(t.ulUnicodeRange1), io(t.ulUnicodeRange2), io(t.ulUnicodeRange3), io(t.ulUnicodeRange4);
    io(t.achVendID), io(t.fsSelection), io(t.usFirstCharIndex), io(t.usLastCharIndex);
    io(t.sTypoAscender), io(t.sTypoDescender), io(t.sTypoLineGap), io(t.usWinAscent), io(t.usWinDescent);
}

template <class IO, class T>
void OS2CodePageFields(IO& io, T& t)
{
    io(t.ulCodePageRange1), io(t.ulCodePageRange2);
}

template <class IO, class T>
void OS2Version3Fields(IO& io, T& t)
{
    io(t.sxHeight), io(t.sCapHeight), io(t.usDefaultChar), io(t.usBreakChar), io(t.usMaxContext);
}
} // namespace

void TTFFile::Table_OS_2::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    LoadFields(stream, kBaseSize, [&](FieldReader& io) { OS2BaseFields(io, *this); });
    if (version != 0)
        LoadFields(stream, kCodePageSize, [&](FieldReader& io) { OS2CodePageFields(io, *this); });
    if (version == 3)
        LoadFields(stream, kVersion3Size, [&](FieldReader& io) { OS2Version3Fields(io, *this); });
}

void TTFFile::Table_OS_2::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    StoreFields(stream, kBaseSize, [&](FieldWriter& io) { OS2BaseFields(io, *this); });
    // This uses the version held now. Raising it from 0 to 1 adds both code page fields to the
    // output, so they need to be set first.
    if (version != 0)
        StoreFields(stream, kCodePageSize, [&](FieldWriter& io) { OS2CodePageFields(io, *this); });
    if (version == 3)
        StoreFields(stream, kVersion3Size, [&](FieldWriter& io) { OS2Version3Fields(io, *this); });
}

// ---- hmtx

std::unique_ptr<TTFFile::Table> TTFFile::Table_hmtx::Create(Load* stream, TTFFile* file)
{
    return CreateTable<Table_hmtx>(stream, file);
}

namespace {

// The counts of the two arrays from hhea and maxp as they stand now; the
// bearing count wraps in 16 bits as the file format's arithmetic does.
void HmtxCounts(TTFFile* file, size_t* metrics, size_t* bearings)
{
    auto* hhea = static_cast<TTFFile::Table_hhea*>(file ? file->GetTable(TTFFile::MakeTag("hhea")) : nullptr);
    if (!hhea)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF hhea Table");
    // file needs no test here: a null one has already left through the exception above. With 5
    // glyphs and 3 metrics the bearing count is 2; with 3 glyphs and 5 metrics it wraps to 65534.
    auto* maxp = static_cast<TTFFile::Table_maxp*>(file->GetTable(TTFFile::MakeTag("maxp")));
    if (!maxp)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF maxp Table");
    *metrics = hhea->numberOfHMetrics;
    *bearings = static_cast<uint16_t>(maxp->numGlyphs - hhea->numberOfHMetrics);
}

} // namespace

void TTFFile::Table_hmtx::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    size_t metricCount = 0, bearingCount = 0;
    HmtxCounts(file, &metricCount, &bearingCount);
    // The first array takes 4 bytes a glyph, for width and bearing, and the second follows with a
    // bearing alone for the glyphs left over. With 3 metrics and 5 glyphs they take 12 and 4
    // bytes, and glyph 4 has its bearing in leftSideBearings[1].
    std::vector<uint8_t> block = ReadBlock(stream, static_cast<int64_t>(metricCount) * 4, "Serialize");
    hMetrics.resize(metricCount);
    for (size_t i = 0; i < metricCount; ++i) {
        hMetrics[i].advanceWidth = BlockUShort(block, 2 * i);
        hMetrics[i].lsb = static_cast<int16_t>(BlockUShort(block, 2 * i + 1));
    }
    block = ReadBlock(stream, static_cast<int64_t>(bearingCount) * 2, "Serialize");
    leftSideBearings.resize(bearingCount);
    for (size_t i = 0; i < bearingCount; ++i)
        leftSideBearings[i] = static_cast<int16_t>(BlockUShort(block, i));
}

void TTFFile::Table_hmtx::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    size_t metricCount = 0, bearingCount = 0;
    HmtxCounts(owner, &metricCount, &bearingCount);
    // A reader finds the border between the arrays from hhea and maxp alone, so arrays of another
    // size would be split in the wrong place. Change the counts there and the arrays here together
    // before saving.
    if (hMetrics.size() != metricCount || leftSideBearings.size() != bearingCount)
        throw Exception(kClass, "Serialize", kInvalidFormat, "TTF hmtx arrays do not match hhea and maxp");
    std::vector<uint8_t> block(metricCount * 4);
    for (size_t i = 0; i < metricCount; ++i) {
        PutUShort(block, 2 * i, hMetrics[i].advanceWidth);
        PutUShort(block, 2 * i + 1, static_cast<uint16_t>(hMetrics[i].lsb));
    }
    WriteBlock(stream, block, "Serialize");
    block.assign(bearingCount * 2, 0);
    // The cast keeps the bits, so a bearing of -1 is written as 0xFFFF.
    for (size_t i = 0; i < bearingCount; ++i)
        PutUShort(block, i, static_cast<uint16_t>(leftSideBearings[i]));
    WriteBlock(stream, block, "Serialize");
}
