// The naming table (records, strings, host-text conversion) and the CFF table.
#include "TTFFile_name.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "TTFFields.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/Store.h"
#include "base/TempHugeString.h"

namespace {

// Reads and writes the naming table as a header, a run of fixed-size records and a string area,
// and carries the CFF table as one unparsed block. Loading takes two passes, records first and
// then the string each one points to. Record strings stay in file encoding, and GetString and
// SetString convert to and from Shift-JIS on demand, with IsUnicode choosing between UTF-16BE and
// plain bytes. After strings or records change, count must be set and UpdateOffsets called before
// storing, because Serialize_Store writes the header and offsets as they stand.
constexpr const char* kClass = "TTFFile";
// These two languages matter only for platform 3 encoding 0, where they decide whether a record is
// handled as UTF-16BE.
constexpr uint16_t kLanguageEnglishUS = 0x409;
constexpr uint16_t kLanguageJapanese = 0x411;
// The record length field has 16 bits. A Unicode string takes an even number of bytes, so its
// longest form is 32767 units, or 65534 bytes.
constexpr size_t kMaxStringLength = 0xFFFF;

} // namespace

std::unique_ptr<TTFFile::Table> TTFFile::Table_name::Create(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<Table_name>();
    table->Serialize_Load(file, stream);
    return table;
}

TTFFile::Table_name::Table_name() = default;
TTFFile::Table_name::~Table_name() = default;

void TTFFile::Table_name::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    std::vector<uint8_t> block = ReadBlock(stream, kHeaderSize, "Serialize");
    FieldReader reader(block);
    reader(format), reader(count), reader(stringOffset);
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<NameRecord>();
        record->Serialize_Load(file, this, stream);
        records.push_back(std::move(record));
    }
    // Strings wait for a second pass because the records lie back to back: seeking to a string
    // inside the first loop would lose the position of the next record.
    for (auto& record : records) {
        // The target is an absolute stream position, so the stream has to start at the table
        // itself. With stringOffset 30 and offset 10, the string is read from position 40.
        if (stream->Seek(static_cast<int64_t>(stringOffset) + record->offset) != 0)
            throw Exception(kClass, "Serialize", kRuntimeLibraryError, stream->GetErrorText());
        record->SerializeString_Load(file, this, stream);
    }
}

void TTFFile::Table_name::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kHeaderSize);
    FieldWriter writer(block);
    writer(format), writer(count), writer(stringOffset);
    WriteBlock(stream, block, "Serialize");
    for (auto& record : records)
        record->Serialize_Store(stream);
    // Strings go out back to back in record order, which is the layout UpdateOffsets computes. Any
    // change to the order or packing here must be made there too.
    for (auto& record : records)
        record->SerializeString_Store(stream);
}

// Lays the strings out without gaps or sharing. Two records of lengths 10 and 4 give stringOffset
// 6 + 2 * 12 = 30 and offsets 0 and 10. It relies on length, not on string.size(), as
// SerializeString_Store does.
void TTFFile::Table_name::UpdateOffsets()
{
    stringOffset = static_cast<uint16_t>(kHeaderSize + NameRecord::kRecordSize * records.size());
    uint16_t next = 0;
    for (auto& record : records) {
        record->offset = next;
        next = static_cast<uint16_t>(next + record->length);
    }
}

// ---- one record

void TTFFile::Table_name::NameRecord::Serialize_Load(TTFFile* file, Table_name* table, Load* stream)
{
    if (!file || !table || !stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block = ReadBlock(stream, kRecordSize, "Serialize");
    FieldReader reader(block);
    // The order of these six 16-bit fields is the file order and must stay the same as in
    // Serialize_Store.
    reader(platformID), reader(encodingID), reader(languageID), reader(nameID), reader(length), reader(offset);
}

void TTFFile::Table_name::NameRecord::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kRecordSize);
    FieldWriter writer(block);
    writer(platformID), writer(encodingID), writer(languageID), writer(nameID), writer(length), writer(offset);
    WriteBlock(stream, block, "Serialize");
}

// Reads from wherever the stream stands, so the caller must first seek to the string and have
// loaded length.
void TTFFile::Table_name::NameRecord::SerializeString_Load(TTFFile* file, Table_name* table, Load* stream)
{
    if (!file || !table || !stream)
        ThrowMisuse("SerializeString");
    string = ReadBlock(stream, length, "SerializeString");
    // Set only after the read succeeded, and for a zero length too, so that an empty string
    // differs from one that was never loaded.
    hasString = true;
}

void TTFFile::Table_name::NameRecord::SerializeString_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("SerializeString");
    // Writes exactly length bytes whatever the string holds, since later offsets count on it.
    // Length 6 with a 4-byte string gives those 4 bytes and two zeros; a longer string is cut.
    std::vector<uint8_t> bytes(string.begin(), string.begin() + std::min<size_t>(length, string.size()));
    bytes.resize(length, 0);
    WriteBlock(stream, bytes, "SerializeString");
}

bool TTFFile::Table_name::NameRecord::IsUnicode() const
{
    if (platformID == 0)
        return true;
    if (platformID != 3)
        return false;
    if (encodingID == 1)
        return true;
    return encodingID == 0 && (languageID == kLanguageEnglishUS || languageID == kLanguageJapanese);
}

// Clears the previous conversion first, so a pointer from an earlier call on this record must not
// be used any more.
const char* TTFFile::Table_name::NameRecord::GetString()
{
    hostText.clear();
    if (!hasString)
        return nullptr;
    size_t size = std::min<size_t>(length, string.size());
    if (!IsUnicode()) {
        hostText.assign(string.begin(), string.begin() + size);
        hostText.push_back(0);
        return hostText.data();
    }
    if (size % 2 != 0)
        return nullptr;
    // The extra zero unit ends the text, because UnicodeToShiftJIS is given no source length.
    std::vector<uint16_t> wide(size / 2 + 1, 0);
    UTF16BEToWide(reinterpret_cast<const char*>(string.data()), static_cast<int>(size), wide.data());
    // The first call, with no output buffer, only measures. The result leaves out the terminator,
    // hence the + 1 on the buffer and on the size passed to the second call.
    int needed = UnicodeToShiftJIS(nullptr, wide.data(), 0);
    if (needed < 0)
        return nullptr;
    hostText.assign(static_cast<size_t>(needed) + 1, 0);
    UnicodeToShiftJIS(hostText.data(), wide.data(), needed + 1);
    return hostText.data();
}

// Builds the new bytes aside and moves them in last, so a refused text leaves string, length and
// hasString as they were. The offsets of the records behind this one are not adjusted.
bool TTFFile::Table_name::NameRecord::SetString(const char* text)
{
    if (!text)
        return false;
    hostText.clear();
    size_t textLength = strlen(text);
    std::vector<uint8_t> bytes;
    if (!IsUnicode()) {
        bytes.assign(text, text + textLength);
    } else {
        if (textLength > INT_MAX)
            return false;
        // A Shift-JIS character takes one or two bytes, so one unit for each input byte is enough
        // room.
        std::vector<uint16_t> wide(textLength + 1, 0);
        int characters = ShiftJISToUnicode(wide.data(), text, static_cast<int>(textLength));
        if (characters < 0)
            return false;
        // The file form has two bytes for each unit: 3 units make a 6-byte string.
        bytes.resize(2 * static_cast<size_t>(characters));
        if (characters > 0)
            WideToUTF16BE(wide.data(), reinterpret_cast<char*>(bytes.data()), characters);
    }
    if (bytes.size() > kMaxStringLength)
        return false;
    string = std::move(bytes);
    hasString = true;
    length = static_cast<uint16_t>(string.size());
    return true;
}

// ---- CFF

std::unique_ptr<TTFFile::Table> TTFFile::Table_CFF_::Create(Load* stream, TTFFile* file)
{
    auto table = std::make_unique<Table_CFF_>();
    table->Serialize_Load(file, stream);
    return table;
}

TTFFile::Table_CFF_::Table_CFF_() = default;
TTFFile::Table_CFF_::~Table_CFF_() = default;

// Takes everything from the current stream position to its end as the table, so the stream must be
// limited to the CFF data.
void TTFFile::Table_CFF_::Serialize_Load(TTFFile* file, Load* stream)
{
    if (!file || !stream)
        ThrowMisuse("Serialize");
    owner = file;
    int64_t size = stream->GetSize() - stream->Tell();
    // Keeps the size within a long and leaves room for the extra byte reserved below.
    if (size < 0 || size > LONG_MAX - 1)
        throw Exception(kClass, "Serialize", kInvalidFormat, "invalid TTF length");
    data = std::make_unique<TempHugeString>();
    if (!data->Reserve(static_cast<long>(size) + 1))
        throw std::bad_alloc();
    data->SetLength(0);
    if (size > 0 && stream->ReadRaw(data->GetBuffer(), size) != size)
        throw Exception(kClass, "Serialize", kRuntimeLibraryError, stream->GetErrorText());
    // The full length is set only once all bytes have been read; until then the buffer counts as
    // empty.
    data->SetLength(static_cast<long>(size));
}

void TTFFile::Table_CFF_::Serialize_Store(Store* stream)
{
    if (!stream)
        ThrowMisuse("Serialize");
    // A table without data stores nothing and does not fail.
    int64_t size = data ? data->GetLength() : 0;
    if (size > 0 && stream->WriteRaw(data->GetText(), size) != size)
        throw Exception(kClass, "Serialize", kRuntimeLibraryError, stream->GetErrorText());
}
