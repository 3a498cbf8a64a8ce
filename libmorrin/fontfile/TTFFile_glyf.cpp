// The glyph data and location tables: every glyph parsed from glyf through
// the loca entries, and loca read and written in its short or long form.
#include "TTFFile_glyf.h"

#include "TTFFields.h"
#include "TTFFile_metrics.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/Store.h"

namespace {

// Turns the glyf table into Glyph objects and keeps loca as raw entries. Loading glyf walks the
// glyph numbers up to maxp's count, asks loca where each glyph lies, seeks there and lets the
// Glyph parse itself as simple or composite. loca in turn needs head for the width of its entries
// and maxp for their number, so the file has to be able to supply these tables first. loca can be
// written back, while storing glyf or a Glyph puts out nothing.
constexpr const char* kClass = "TTFFile";
constexpr int kGlyphHeaderSize = 10;

TTFFile::Table_head* GetHead(TTFFile* file)
{
    auto* head = static_cast<TTFFile::Table_head*>(file ? file->GetTable(TTFFile::MakeTag("head")) : nullptr);
    if (!head)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF head Table");
    return head;
}

TTFFile::Table_maxp* GetMaxp(TTFFile* file)
{
    auto* maxp = static_cast<TTFFile::Table_maxp*>(file ? file->GetTable(TTFFile::MakeTag("maxp")) : nullptr);
    if (!maxp)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF maxp Table");
    return maxp;
}

// The next byte; the end of the data is "unexpected EOF".
uint8_t NextByte(Load* stream)
{
    // The end shows as a negative value and has to be tested before the cast, which would turn -1
    // into 255, a valid data byte.
    int byte = stream->Get();
    if (byte < 0)
        throw Exception(kClass, "SerializeSimple", kInvalidFormat, "unexpected EOF");
    return static_cast<uint8_t>(byte);
}

} // namespace

// ---- glyf

std::unique_ptr<TTFFile::Table> TTFFile::Table_glyf::Create(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<Table_glyf>();
    table->Serialize_Load(file, stream);
    return table;
}

TTFFile::Table_glyf::Table_glyf() = default;
TTFFile::Table_glyf::~Table_glyf() = default;

void TTFFile::Table_glyf::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    auto* loca = static_cast<Table_loca*>(file->GetTable(MakeTag("loca")));
    if (!loca)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF loca Table");
    auto* maxp = static_cast<Table_maxp*>(file->GetTable(MakeTag("maxp")));
    if (!maxp)
        throw Exception(kClass, "Serialize", kInvalidFormat, "cannot get TTF maxp Table");
    glyphs.reserve(maxp->numGlyphs);
    for (uint32_t i = 0; i < maxp->numGlyphs; ++i) {
        std::unique_ptr<Glyph> glyph;
        uint32_t offset = 0, length = 0;
        if (loca->GetOffset(static_cast<uint16_t>(i), &offset, &length) && length != 0) {
            if (stream->Seek(offset) != 0)
                throw Exception(kClass, "Serialize", kRuntimeLibraryError, stream->GetErrorText());
            glyph = std::make_unique<Glyph>();
            glyph->Serialize_Load(this, file, stream);
        }
        // A glyph without data gets a null entry rather than none, so that the position in glyphs
        // stays the glyph number.
        glyphs.push_back(std::move(glyph));
    }
}

void TTFFile::Table_glyf::Serialize_Store(Store* /*stream*/)
{
}

bool TTFFile::Table_glyf::GetGlyph(uint16_t glyphIndex, Glyph** out)
{
    if (!owner || !out)
        return false;
    auto* maxp = static_cast<Table_maxp*>(owner->GetTable(MakeTag("maxp")));
    if (!maxp || glyphIndex >= maxp->numGlyphs || glyphIndex >= glyphs.size())
        return false;
    *out = glyphs[glyphIndex].get();
    // For a glyph without data *out has been set to null although the result is false; the earlier
    // exits leave *out as it was.
    return *out != nullptr;
}

// ---- one glyph

void TTFFile::Table_glyf::Glyph::Serialize_Store(Store* /*stream*/)
{
}

float TTFFile::Table_glyf::Glyph::F2Dot14ToFloat(uint16_t value)
{
    // The top two bits are a signed whole part, and the low 14 bits are a fraction that is added
    // even when the whole part is negative. 0x7000 gives 1 + 0.75 = 1.75; 0xE000 gives -1 + 0.5 =
    // -0.5.
    int whole = static_cast<int16_t>(value) >> 14;
    return static_cast<float>(whole) + static_cast<float>(value & 0x3FFF) / 16384.0f;
}

uint16_t TTFFile::Table_glyf::Glyph::GetPointCount() const
{
    if (endPtsOfContours.empty())
        return 0;
    // Contour ends are point numbers counted from 0, so a last end of 3 means 4 points; 65535
    // wraps to 0.
    return static_cast<uint16_t>(endPtsOfContours.back() + 1);
}

void TTFFile::Table_glyf::Glyph::Serialize_Load(Table_glyf* table, TTFFile* file, Load* stream)
{
    if (!table || !file || !stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block = ReadBlock(stream, kGlyphHeaderSize, "Serialize");
    FieldReader reader(block);
    reader(numberOfContours), reader(xMin), reader(yMin), reader(xMax), reader(yMax);
    if (numberOfContours > 0)
        SerializeSimple(stream);
    else if (numberOfContours < 0)
        SerializeComposite(stream);
}

void TTFFile::Table_glyf::Glyph::SerializeSimple(Load* stream)
{
    const char* method = "SerializeSimple";
    std::vector<uint8_t> block = ReadBlock(stream, 2 * static_cast<int64_t>(numberOfContours), method);
    endPtsOfContours.resize(static_cast<size_t>(numberOfContours));
    for (size_t i = 0; i < endPtsOfContours.size(); ++i)
        endPtsOfContours[i] = BlockUShort(block, i);
    // Neither the flags nor the coordinates have a count in the file; the contour ends supply it,
    // which is why they are read first.
    uint16_t pointCount = GetPointCount();
    block = ReadBlock(stream, 2, method);
    instructionLength = BlockUShort(block, 0);
    instructions = ReadBlock(stream, instructionLength, method);
    // A repeat count that runs past the last point stops at the last point.
    flags.assign(pointCount, 0);
    // The byte after a repeat flag says how many further points share it: 0x09 followed by 3 fills
    // four entries with 0x01. Each round stores at least one entry, so the loop ends.
    for (size_t index = 0; index < pointCount;) {
        uint8_t flag = NextByte(stream);
        size_t repeat = (flag & kRepeatFlag) ? NextByte(stream) : 0;
        flag &= static_cast<uint8_t>(~kRepeatFlag);
        for (size_t n = 0; n <= repeat && index < pointCount; ++n)
            flags[index++] = flag;
    }
    // shortBit means one unsigned byte with sameBit as its sign: byte 200 becomes 200 when sameBit
    // is set and -200 when it is clear. Without shortBit, a set sameBit means no change, so the 0
    // stays and no bytes are taken; with both clear a signed 16-bit value follows. The results are
    // differences from the previous point, not positions.
    auto readCoordinates = [&](std::vector<int16_t>& values, uint8_t shortBit, uint8_t sameBit) {
        values.assign(pointCount, 0);
        for (size_t i = 0; i < pointCount; ++i) {
            uint8_t flag = flags[i];
            if (flag & shortBit) {
                uint8_t byte = NextByte(stream);
                values[i] = static_cast<int16_t>((flag & sameBit) ? byte : -byte);
            } else if (!(flag & sameBit)) {
                std::vector<uint8_t> word = ReadBlock(stream, 2, method);
                values[i] = static_cast<int16_t>(BlockUShort(word, 0));
            }
        }
    };
    // The file holds the x values of the whole glyph before the first y value, so these calls
    // cannot be swapped.
    readCoordinates(xCoordinates, kXShortVector, kXIsSame);
    readCoordinates(yCoordinates, kYShortVector, kYIsSame);
}

void TTFFile::Table_glyf::Glyph::SerializeComposite(Load* stream)
{
    const char* method = "SerializeComposite";
    uint16_t componentFlags = 0;
    // The file gives no component count; a component says through kMoreComponents whether another
    // follows, so there is at least one.
    do {
        tagCOMPONENT component;
        std::vector<uint8_t> block = ReadBlock(stream, 4, method);
        component.flags = componentFlags = BlockUShort(block, 0);
        component.glyphIndex = BlockUShort(block, 1);
        if (componentFlags & kArg1And2AreWords) {
            block = ReadBlock(stream, 4, method);
            component.argument1 = static_cast<int16_t>(BlockUShort(block, 0));
            component.argument2 = static_cast<int16_t>(BlockUShort(block, 1));
        } else {
            block = ReadBlock(stream, 2, method);
            component.argument1 = static_cast<int8_t>(block[0]);
            component.argument2 = static_cast<int8_t>(block[1]);
        }
        // If several scale bits are set, the first in this order wins. The numbers stay in file
        // order and the rest of transform stays 0, so an unscaled component holds four zeros and
        // not an identity matrix; flags tells which case applies.
        size_t values = (componentFlags & kWeHaveAScale)        ? 1
                        : (componentFlags & kWeHaveAnXAndYScale) ? 2
                        : (componentFlags & kWeHaveATwoByTwo)    ? 4
                                                                 : 0;
        if (values > 0) {
            block = ReadBlock(stream, 2 * static_cast<int64_t>(values), method);
            for (size_t i = 0; i < values; ++i)
                component.transform[i] = F2Dot14ToFloat(BlockUShort(block, i));
        }
        components.push_back(component);
    } while (componentFlags & kMoreComponents);
}

// ---- loca

std::unique_ptr<TTFFile::Table> TTFFile::Table_loca::Create(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<Table_loca>();
    table->Serialize_Load(file, stream);
    return table;
}

void TTFFile::Table_loca::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    int width = GetHead(file)->GetIndexToLocByteLen();
    // One entry more than there are glyphs: the extra one marks the end of the last glyph. With 3
    // glyphs and width 2 the block is 8 bytes.
    size_t count = static_cast<size_t>(GetMaxp(file)->numGlyphs) + 1;
    if (width != 2 && width != 4)
        throw Exception(kClass, "Serialize", kInvalidFormat, "invalid TTF IndexToLocByteLen");
    std::vector<uint8_t> block = ReadBlock(stream, static_cast<int64_t>(count) * width, "Serialize");
    offsets.resize(count);
    // Entries are kept as the file has them, so short ones stay halved until GetOffset doubles
    // them.
    for (size_t i = 0; i < count; ++i)
        offsets[i] = width == 2 ? BlockUShort(block, i)
                                : (static_cast<uint32_t>(BlockUShort(block, 2 * i)) << 16) | BlockUShort(block, 2 * i + 1);
}

void TTFFile::Table_loca::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    // The width is the one head gives at this moment and the entries are not converted, so code
    // that switches indexToLocFormat has to rescale offsets itself.
    int width = GetHead(owner)->GetIndexToLocByteLen();
    size_t count = static_cast<size_t>(GetMaxp(owner)->numGlyphs) + 1;
    if (width != 2 && width != 4)
        throw Exception(kClass, "Serialize", kInvalidFormat, "invalid TTF IndexToLocByteLen");
    if (offsets.size() < count)
        throw Exception(kClass, "Serialize", kInvalidFormat, "TTF loca entries do not match maxp");
    std::vector<uint8_t> block(count * static_cast<size_t>(width));
    for (size_t i = 0; i < count; ++i) {
        if (width == 2) {
            PutUShort(block, i, static_cast<uint16_t>(offsets[i]));
        } else {
            PutUShort(block, 2 * i, static_cast<uint16_t>(offsets[i] >> 16));
            PutUShort(block, 2 * i + 1, static_cast<uint16_t>(offsets[i]));
        }
    }
    WriteBlock(stream, block, "Serialize");
}

bool TTFFile::Table_loca::GetOffset(uint16_t glyphIndex, uint32_t* offset, uint32_t* length)
{
    if (!owner || !offset || !length)
        return false;
    auto* head = static_cast<Table_head*>(owner->GetTable(MakeTag("head")));
    auto* maxp = static_cast<Table_maxp*>(owner->GetTable(MakeTag("maxp")));
    if (!head || !maxp || glyphIndex >= maxp->numGlyphs || static_cast<size_t>(glyphIndex) + 1 >= offsets.size())
        return false;
    int width = head->GetIndexToLocByteLen();
    if (width != 2 && width != 4)
        return false;
    // A glyph ends where the next begins, and equal entries mean no data. Short entries 10 and 25
    // give offset 20 and length 30.
    uint32_t first = offsets[glyphIndex];
    uint32_t next = offsets[glyphIndex + 1];
    *offset = width == 4 ? first : 2 * first;
    *length = width == 4 ? next - first : 2 * (next - first);
    return true;
}
