// TTFFile and TTCFile: opening, the offset table, directory and collection
// header, raw table bytes, parsed tables and the writer of a whole font.
#include "TTFFile.h"

#include <cstring>

#include "FontFileFailure.h"
#include "TTFFile_cmap.h"
#include "TTFFile_glyf.h"
#include "TTFFile_metrics.h"
#include "TTFFile_name.h"
#include "Endian.h"
#include "base/BigEndian.h"
#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/OwnedValue.h"
#include "base/Store.h"
#include "base/TempHugeString.h"

namespace {

// Goes into the exceptions and failure records below as the class name, for members of both
// classes and for the free helpers, which pass the name of the method they work for.
constexpr const char* kClass = "TTFFile";
constexpr const char* kCollectionTag = "ttcf";
constexpr int kCollectionHeaderSize = 12;

// The text of the stream's error, for the error records.
const char* ErrorText(Load* stream)
{
    // A null stream gives an empty text, so an error can be reported without checking the stream
    // first.
    return stream ? stream->GetErrorText() : "";
}

const char* ErrorText(Store* stream)
{
    return stream ? stream->GetErrorText() : "";
}

void Seek(Load* stream, int64_t position, const char* method)
{
    if (stream->Seek(position) != 0) {
        // A seek can fail without the stream recording an error, so a fixed text takes the place
        // of a missing one.
        const char* text = stream->HasError() ? stream->GetErrorText() : "offset beyond the end of the file";
        throw Exception(kClass, method, kRuntimeLibraryError, text);
    }
}

void Seek(Store* stream, int64_t position, const char* method)
{
    if (stream->Seek(position) != 0)
        throw Exception(kClass, method, kRuntimeLibraryError, ErrorText(stream));
}

} // namespace

// ---- block input and output shared by every structure and table

std::vector<uint8_t> TTFFile::ReadBlock(Load* stream, int64_t n, const char* method)
{
    if (!stream)
        ThrowMisuse(method);
    // Lengths are signed 64-bit, so a negative one is rejected here, before the cast to size_t
    // would turn it into a huge allocation.
    if (n < 0)
        throw Exception(kClass, method, kInvalidFormat, "invalid TTF length");
    // Never allocate more than the stream can still give.
    int64_t size = stream->GetSize();
    int64_t here = stream->Tell();
    // Comparing n with size - here avoids adding a large n to the position. When the stream
    // reports a negative size or position the check is skipped, and the read below has to find the
    // shortage.
    if (size >= 0 && here >= 0 && n > size - here)
        throw Exception(kClass, method, kRuntimeLibraryError, ErrorText(stream));
    std::vector<uint8_t> block(static_cast<size_t>(n));
    // A length of 0 yields an empty block without touching the stream; otherwise fewer than n
    // bytes is an error, so callers can decode the block without checking its size.
    if (n > 0 && stream->Read(block.data(), n) != n)
        throw Exception(kClass, method, kRuntimeLibraryError, ErrorText(stream));
    return block;
}

void TTFFile::WriteBlock(Store* stream, const std::vector<uint8_t>& block, const char* method)
{
    if (!stream)
        ThrowMisuse(method);
    int64_t n = static_cast<int64_t>(block.size());
    if (n > 0 && stream->Write(block.data(), n) != n)
        throw Exception(kClass, method, kRuntimeLibraryError, ErrorText(stream));
}

void TTFFile::ThrowMisuse(const char* method)
{
    throw Exception(kClass, method, kInternalError, "");
}

// ---- structures before the table data

void TTFFile::OffsetTable::Serialize_Load(Load* stream, TTFFile* file)
{
    if (!stream || !file)
        ThrowMisuse("Serialize");
    owner = file;
    // The twelve bytes, one 32-bit and four 16-bit fields, are fetched as one block before
    // decoding. A file that ends inside them throws while the fields still have their old values.
    std::vector<uint8_t> block = ReadBlock(stream, kOffsetTableSize, "Serialize");
    Endian endian;
    endian.Attach(block.data(), kOffsetTableSize);
    endian.ReadULong(&version).ReadUShort(&numTables).ReadUShort(&searchRange);
    endian.ReadUShort(&entrySelector).ReadUShort(&rangeShift);
}

void TTFFile::OffsetTable::Serialize_Store(Store* store)
{
    if (!store)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kOffsetTableSize);
    Endian endian;
    endian.Attach(block.data(), kOffsetTableSize);
    // The fields go out as they stand, in the order Serialize_Load reads them. Nothing is
    // recomputed here, so UpdateOffsetTable has to run beforehand if the set of tables changed.
    endian.WriteULong(&version).WriteUShort(&numTables).WriteUShort(&searchRange);
    endian.WriteUShort(&entrySelector).WriteUShort(&rangeShift);
    WriteBlock(store, block, "Serialize");
}

// Defined here because the entry holds a unique_ptr to TempHugeString, which the header merely
// declares; destroying it needs the complete type.
TTFFile::TDEntry::TDEntry() = default;
TTFFile::TDEntry::~TDEntry() = default;

void TTFFile::TDEntry::Serialize_Load(Load* stream, TTFFile* file)
{
    if (!stream || !file)
        ThrowMisuse("Serialize");
    owner = file;
    std::vector<uint8_t> block = ReadBlock(stream, kDirectoryEntrySize, "Serialize");
    Endian endian;
    endian.Attach(block.data(), kDirectoryEntrySize);
    endian.ReadULong(&tag).ReadULong(&checkSum).ReadULong(&offset).ReadULong(&length);
}

void TTFFile::TDEntry::Serialize_Store(Store* store)
{
    if (!store)
        ThrowMisuse("Serialize");
    std::vector<uint8_t> block(kDirectoryEntrySize);
    Endian endian;
    endian.Attach(block.data(), kDirectoryEntrySize);
    // An entry whose bytes are in memory still has kNoOffset and length 0 at this point. Its real
    // values exist once StoreTable has placed it, which is why directories are written twice.
    endian.WriteULong(&tag).WriteULong(&checkSum).WriteULong(&offset).WriteULong(&length);
    WriteBlock(store, block, "Serialize");
}

// An entry is in one of three states: on the input (real offset, length above 0), in memory (data
// set, offset kNoOffset, length 0), or without bytes. The first is turned into the second here,
// the second is handed out directly, and the third throws.
void TTFFile::TDEntry::GetData(TDEntry* entry, const uint8_t** bytes, int64_t* length)
{
    if (!entry || !bytes || !length)
        ThrowMisuse("GetData");
    // After LoadTable the entry no longer counts as being on the input, so a second call returns
    // the bytes already held and does not read the file again.
    if (entry->IsOnInput())
        LoadTable(entry, entry->owner, entry->owner ? entry->owner->input : nullptr);
    if (!entry->data)
        ThrowMisuse("GetData");
    *bytes = reinterpret_cast<const uint8_t*>(entry->data->GetText());
    *length = entry->data->GetLength();
}

void TTFFile::TDEntry::SetData(TDEntry* entry, const uint8_t* bytes, int64_t length)
{
    // The upper bound keeps the casts to long below valid where long has 32 bits. A null pointer
    // is refused even with length 0.
    if (!entry || !bytes || length < 0 || length > INT32_MAX)
        ThrowMisuse("SetData");
    auto replacement = std::make_unique<TempHugeString>();
    if (length > 0 && !replacement->Reserve(static_cast<long>(length)))
        throw std::bad_alloc();
    replacement->Assign(reinterpret_cast<const char*>(bytes), static_cast<long>(length));
    // The old bytes are released after the copy is complete, so a failed allocation leaves the
    // entry unchanged, and the source may lie inside the old data.
    entry->data = std::move(replacement);
    // Offset and length describe a place in the input, so both are reset to mark the entry as held
    // in memory. The stale checkSum stays until StoreTable computes it anew.
    entry->offset = kNoOffset;
    entry->length = 0;
}

void TTFFile::Header::Serialize_Load(Load* stream, TTFFile* file)
{
    if (!stream || !file)
        ThrowMisuse("Serialize");
    owner = file;
    std::vector<uint8_t> block = ReadBlock(stream, kCollectionHeaderSize, "Serialize");
    if (memcmp(block.data(), kCollectionTag, 4) != 0)
        throw Exception(kClass, "Serialize", kInvalidFormat, "invalid TTF MagicSymbol");
    Endian endian;
    endian.Attach(block.data(), kCollectionHeaderSize);
    // The tag was compared as raw bytes above, so decoding starts behind it.
    endian.position = 4;
    endian.ReadULong(&version).ReadULong(&numFonts);
    // The offsets must fit the file: checked in 64 bits before anything is allocated.
    int64_t needed = static_cast<int64_t>(numFonts) * 4;
    int64_t size = stream->GetSize();
    // For example, numFonts 0x40000001 needs 4294967300 bytes of offsets; in 32 bits that would
    // wrap to 4 and pass. The size of the fixed part is subtracted because the header stands at
    // the start of the file.
    if (size >= 0 && needed > size - kCollectionHeaderSize)
        throw Exception(kClass, "Serialize", kInvalidFormat, "invalid TTF numFonts");
    std::vector<uint8_t> offsetBlock = ReadBlock(stream, needed, "Serialize");
    endian.Attach(offsetBlock.data(), static_cast<int32_t>(needed));
    offsets.assign(numFonts, 0);
    for (uint32_t& memberOffset : offsets)
        endian.ReadULong(&memberOffset);
}

void TTFFile::Header::Serialize_Store(Store* store)
{
    if (!store)
        ThrowMisuse("Serialize");
    // The limit is (4096 - 12) / 4 = 1021 members, whose offsets fill a block of 4096 bytes
    // exactly. A list shorter than numFonts is refused because the loop below indexes it up to
    // that count.
    if (numFonts > kMaxWritableFonts || offsets.size() < numFonts)
        ThrowMisuse("Serialize");
    int32_t size = kCollectionHeaderSize + 4 * static_cast<int32_t>(numFonts);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    memcpy(block.data(), kCollectionTag, 4);
    Endian endian;
    endian.Attach(block.data(), size);
    endian.position = 4;
    endian.WriteULong(&version).WriteULong(&numFonts);
    for (uint32_t i = 0; i < numFonts; ++i)
        endian.WriteULong(&offsets[i]);
    WriteBlock(store, block, "Serialize");
}

// ---- the font object

TTFFile::TTFFile()
{
    // Both dictionaries hold raw pointers that the font owns; these callbacks let them free their
    // values when they are emptied.
    directory.SetDestroyCallback(DeleteOwnedValue<TDEntry>);
    tables.SetDestroyCallback(DeleteOwnedValue<Table>);
}

TTFFile::~TTFFile()
{
    // The call names its class because a destructor no longer reaches overrides of derived
    // classes; TTCFile therefore closes itself in its own destructor. Running twice does no harm,
    // as the first pass leaves nothing to free.
    TTFFile::Close();
}

void TTFFile::Close()
{
    offsetTable.reset();
    directory.RemoveAll();
    tables.RemoveAll();
    fileName.Clear();
    AttachLoad(nullptr, false);
}

// Replaces the input and frees the previous stream if it was owned. The stream already owned must
// not be passed again, since it would be deleted before being stored. A null stream never counts
// as owned.
void TTFFile::AttachLoad(Load* stream, bool owns)
{
    if (input && ownsInput) {
        input->Close();
        delete input;
    }
    input = stream;
    ownsInput = stream && owns;
}

int64_t TTFFile::GetInputSize() const
{
    return input ? input->GetSize() : -1;
}

std::unique_ptr<Load> TTFFile::OpenInput(const char* path, const char* method)
{
    // The size is needed first because the stream is opened on a range, here from 0 to the whole
    // length of the file.
    int64_t size = GetFileSize(path);
    if (size < 0)
        throw Exception(kClass, method, kRuntimeLibraryError);
    auto stream = std::make_unique<FileLoad>();
    if (!stream->Open(path, 0, size))
        throw Exception(kClass, method, kRuntimeLibraryError, stream->GetErrorText());
    return stream;
}

bool TTFFile::Open(const char* path, Exception* err)
{
    // A missing path returns false without filling err, unlike the failures inside the try block.
    if (!path || !*path)
        return false;
    try {
        if (!FileExists(path)) {
            TempString message;
            message.Format("file not found: %s", path);
            throw Exception(kClass, "Open", kUserError, message.GetText());
        }
        // Ownership passes to the font before parsing, so the stream is freed by AttachLoad below
        // if parsing throws.
        AttachLoad(OpenInput(path, "Open").release(), true);
        // This is a virtual call: a TTCFile reads its collection header and members here, a plain
        // font its own directory.
        Serialize_Load();
        // The name is set after parsing has succeeded, so a failed open does not leave the path
        // behind.
        fileName.AssignCStr(path);
        return true;
    } catch (...) {
        RecordCaughtFailure(err, kClass, "Open");
    }
    AttachLoad(nullptr, false);
    return false;
}

void TTFFile::ReadOffsetTableAndDirectory()
{
    auto table = std::make_unique<OffsetTable>();
    table->Serialize_Load(input, this);
    // The table is attached once it is read completely; a failure in the directory below can still
    // leave it in place with some of the entries.
    offsetTable = std::move(table);
    for (int i = 0; i < offsetTable->numTables; ++i) {
        auto entry = std::make_unique<TDEntry>();
        entry->Serialize_Load(input, this);
        // The tag is copied out first because the order in which arguments are evaluated is not
        // fixed, and release() empties the pointer.
        uint32_t tag = entry->tag;
        directory.Insert(tag, entry.release());
    }
}

void TTFFile::Serialize_Load()
{
    if (!input)
        ThrowMisuse("Serialize");
    ReadOffsetTableAndDirectory();
}

// ---- raw table bytes

void TTFFile::LoadTable(TDEntry* entry, TTFFile* owner, Load* stream)
{
    if (!entry || !owner || !stream)
        ThrowMisuse("LoadTable");
    // A table must lie inside the file: a shorter one is an error, never a short copy.
    int64_t size = stream->GetSize();
    // The sum is formed in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32
    // bits and seem to lie inside the file.
    if (size >= 0 && static_cast<int64_t>(entry->offset) + entry->length > size)
        throw Exception(kClass, "LoadTable", kInvalidFormat, "TTF table beyond the end of the file");
    Seek(stream, entry->offset, "LoadTable");
    auto bytes = std::make_unique<TempHugeString>();
    if (!bytes->Reserve(static_cast<long>(entry->length) + 1))
        throw std::bad_alloc();
    bytes->SetLength(0);
    int64_t got = stream->ReadRaw(bytes->GetBuffer(), entry->length);
    if (got != static_cast<int64_t>(entry->length))
        throw Exception(kClass, "LoadTable", kRuntimeLibraryError, ErrorText(stream));
    bytes->SetLength(static_cast<long>(entry->length));
    // The entry changes only after the full read, so an error leaves it pointing at the input.
    // From here on StoreTable writes the copy in memory and recomputes its checksum.
    entry->data = std::move(bytes);
    entry->offset = kNoOffset;
    entry->length = 0;
}

// Adds the table up as big-endian 32-bit words modulo 2^32, with a short last word filled up with
// zeros. The bytes 00 00 00 01 80 give 0x00000001 + 0x80000000 = 0x80000001.
uint32_t TTFFile::CalcTableChecksum(const uint8_t* bytes, int64_t length)
{
    if (!bytes || length <= 0)
        return 0;
    uint32_t sum = 0;
    int64_t whole = length / 4 * 4;
    for (int64_t i = 0; i < whole; i += 4)
        sum += (static_cast<uint32_t>(bytes[i]) << 24) | (static_cast<uint32_t>(bytes[i + 1]) << 16) |
               (static_cast<uint32_t>(bytes[i + 2]) << 8) | bytes[i + 3];
    uint8_t last[4] = {0, 0, 0, 0};
    for (int64_t i = whole; i < length; ++i)
        last[i - whole] = bytes[i];
    if (whole < length)
        sum += (static_cast<uint32_t>(last[0]) << 24) | (static_cast<uint32_t>(last[1]) << 16) |
               (static_cast<uint32_t>(last[2]) << 8) | last[3];
    return sum;
}

// ---- parsed tables

std::unique_ptr<TTFFile::Table> TTFFile::SerializeTable(Load* stream, TTFFile* owner, unsigned long tag,
                                                        Exception* err)
{
    try {
        switch (tag) {
        case MakeTag("cmap"): return Table_cmap::Create(stream, owner);
        case MakeTag("glyf"): return Table_glyf::Create(stream, owner);
        case MakeTag("loca"): return Table_loca::Create(stream, owner);
        case MakeTag("head"): return Table_head::Create(stream, owner);
        case MakeTag("hhea"): return Table_hhea::Create(stream, owner);
        case MakeTag("hmtx"): return Table_hmtx::Create(stream, owner);
        case MakeTag("maxp"): return Table_maxp::Create(stream, owner);
        case MakeTag("post"): return Table_post::Create(stream, owner);
        case MakeTag("OS/2"): return Table_OS_2::Create(stream, owner);
        case MakeTag("name"): return Table_name::Create(stream, owner);
        case MakeTag("CFF "): return Table_CFF_::Create(stream, owner);
        // The misuse is thrown inside the try block, so an unsupported tag ends up in err with a
        // null result, just like a table that fails to parse.
        default: ThrowMisuse("SerializeTable");
        }
    } catch (...) {
        RecordCaughtFailure(err, kClass, "SerializeTable");
    }
    return nullptr;
}

TTFFile::Table* TTFFile::GetTable(unsigned long tag)
{
    // Parsed tables are kept, so repeated calls return the same object and changes made to it stay
    // visible until ApplyTable or RemoveTable.
    auto parsed = tables.Find(tag);
    if (!parsed.IsEnd())
        return parsed.GetValue();
    auto found = directory.Find(tag);
    if (found.IsEnd())
        return nullptr;
    TDEntry* entry = found.GetValue();
    Table* result = nullptr;
    // A table that cannot be loaded or parsed leaves result null and is not entered in the
    // dictionary, so the next request tries again. The local error is dropped, as callers learn of
    // the failure from the null pointer.
    FailSoft([&] {
        const uint8_t* bytes = nullptr;
        int64_t length = 0;
        TDEntry::GetData(entry, &bytes, &length);
        StrLoad stream;
        if (!stream.Open(bytes, length))
            return false;
        Exception error;
        std::unique_ptr<Table> table = SerializeTable(&stream, this, tag, &error);
        stream.Close();
        if (!table)
            return false;
        // The pointer is taken before release() hands the table to the dictionary, which owns it
        // from then on.
        result = table.get();
        tables.Insert(tag, table.release());
        return true;
    });
    return result;
}

bool TTFFile::ApplyTable(unsigned long tag)
{
    auto parsed = tables.Find(tag);
    auto found = directory.Find(tag);
    // Both a parsed table and a directory entry are needed: a table that was never requested
    // through GetTable has nothing to apply, and no entry is created here.
    if (parsed.IsEnd() || found.IsEnd())
        return false;
    Table* table = parsed.GetValue();
    TDEntry* entry = found.GetValue();
    return FailSoft([&] {
        StrStore store;
        if (!store.Open())
            throw Exception(kClass, "ApplyTable", kRuntimeLibraryError, store.GetErrorText());
        table->Serialize_Store(&store);
        const char* bytes = store.GetBuffer();
        if (!bytes || store.HasError())
            return false;
        // SetData copies the bytes, so the store can be closed right after. The entry now counts
        // as held in memory, and a later save writes these bytes in place of those in the input.
        TDEntry::SetData(entry, reinterpret_cast<const uint8_t*>(bytes), store.GetSize());
        store.Close();
        return true;
    });
}

void TTFFile::RemoveTable(unsigned long tag)
{
    auto found = directory.Find(tag);
    if (!found.IsEnd()) {
        delete found.GetValue();
        directory.Erase(found);
    }
    auto parsed = tables.Find(tag);
    if (!parsed.IsEnd()) {
        delete parsed.GetValue();
        tables.Erase(parsed);
    }
    // The count has to match the entries StoreDirectory writes, or a reader would take table data
    // for directory entries. The three search fields are left alone; UpdateOffsetTable brings them
    // up to date.
    if (offsetTable)
        offsetTable->numTables = static_cast<uint16_t>(directory.GetCount());
}

void TTFFile::UpdateOffsetTable()
{
    if (!offsetTable)
        return;
    uint32_t count = static_cast<uint32_t>(directory.GetCount());
    uint32_t power = 0;
    uint16_t log2 = 0;
    if (count > 0) {
        power = 1;
        // Finds the largest power of two not above count. With 12 tables power ends at 8 and log2
        // at 3, which gives searchRange 128, entrySelector 3 and rangeShift 192 - 128 = 64; 16 is
        // the size of a directory entry.
        while (power * 2 <= count) {
            power *= 2;
            ++log2;
        }
    }
    offsetTable->numTables = static_cast<uint16_t>(count);
    offsetTable->searchRange = static_cast<uint16_t>(16 * power);
    offsetTable->entrySelector = log2;
    offsetTable->rangeShift = static_cast<uint16_t>(16 * count - 16 * power);
}

// ---- writing

void TTFFile::StoreDirectory(Store* store)
{
    for (auto it = directory.Begin(); !it.IsEnd(); ++it)
        it.GetValue()->Serialize_Store(store);
}

// StoreTable updates each entry as it goes, so afterwards the directory describes the written font
// and has to be stored again.
void TTFFile::StoreTables(Store* store, SharedTables* shared)
{
    for (auto it = directory.Begin(); !it.IsEnd(); ++it)
        StoreTable(store, it.GetValue(), shared);
}

void TTFFile::WriteOffsetTableAndDirectory(Store* store)
{
    if (!offsetTable)
        ThrowMisuse("Serialize");
    offsetTable->Serialize_Store(store);
    StoreDirectory(store);
}

void TTFFile::Serialize_Store(Store* store)
{
    if (!store || !offsetTable)
        ThrowMisuse("Serialize");
    int64_t start = store->Tell();
    // The first pass reserves the space, since the table positions are not known yet. With 10
    // tables it takes 12 + 160 = 172 bytes, and the first table starts right behind it.
    WriteOffsetTableAndDirectory(store);
    StoreTables(store, nullptr);
    int64_t end = store->Tell();
    Seek(store, start, "Serialize");
    // The second pass has the same size and overwrites the first, now with the offsets, lengths
    // and checksums StoreTable has set. It must not run before all tables are written.
    WriteOffsetTableAndDirectory(store);
    // Leaves the store behind the last table, so that a caller can go on writing there.
    Seek(store, end, "Serialize");
}

namespace {

// Copies exactly count bytes; a source that ends early is an error, never a short copy.
void CopyTableBytes(Store* store, Load* input, int64_t count)
{
    int64_t size = input->GetSize();
    // Checked before the first byte is copied, so a table reaching past the end of the file adds
    // nothing to the store.
    if (size >= 0 && input->Tell() + count > size)
        throw Exception(kClass, "StoreTable", kInvalidFormat, "TTF table beyond the end of the file");
    std::vector<char> buffer(TTFFile::kBlockSize);
    for (int64_t left = count; left > 0;) {
        // A table of 10000 bytes is copied as 4096, 4096 and 1808 bytes, so memory use does not
        // grow with the table.
        int64_t wanted = left < TTFFile::kBlockSize ? left : TTFFile::kBlockSize;
        int64_t got = input->ReadRaw(buffer.data(), wanted);
        if (got != wanted) {
            const char* text = input->HasError() ? input->GetErrorText() : "TTF table ends early";
            throw Exception(kClass, "StoreTable", kRuntimeLibraryError, text);
        }
        if (store->WriteRaw(buffer.data(), got) != got)
            throw Exception(kClass, "StoreTable", kRuntimeLibraryError, store->GetErrorText());
        left -= got;
    }
}

// The directory checksum of a table: head is summed with its checkSumAdjustment
// taken as 0, as the font format defines, so that readers that check agree.
uint32_t TableChecksum(uint32_t tag, const uint8_t* bytes, int64_t length)
{
    constexpr int64_t kAdjustmentOffset = 8;
    uint32_t sum = TTFFile::CalcTableChecksum(bytes, length);
    // The adjustment is the third whole word of the table, so subtracting it modulo 2^32 equals
    // summing with zeros in its place. A head shorter than 12 bytes does not contain it and keeps
    // the plain sum.
    if (tag == TTFFile::MakeTag("head") && length >= kAdjustmentOffset + 4)
        sum -= ReadBigEndian(bytes + kAdjustmentOffset, 4);
    return sum;
}

} // namespace

// Writes one table and rewrites its entry to describe the place in the store. Afterwards the
// offset no longer fits the old input, so the font must read from the written file before table
// bytes are requested again.
void TTFFile::StoreTable(Store* store, TDEntry* entry, SharedTables* shared)
{
    if (!store || !entry || !entry->owner)
        ThrowMisuse("StoreTable");
    int64_t position = store->Tell();
    if (entry->IsOnInput()) {
        Load* source = entry->owner->input;
        if (!source)
            ThrowMisuse("StoreTable");
        if (shared) {
            // Collection members may refer to the same table. If one has offset 5000 and was
            // written at 800, the next entry with offset 5000 gets 800 and no bytes are written.
            // Tables held in memory are not shared this way; each is written separately.
            auto written = shared->Find(entry->offset);
            if (!written.IsEnd()) {
                entry->offset = static_cast<uint32_t>(written.GetValue());
                return;
            }
        }
        Seek(source, entry->offset, "StoreTable");
        CopyTableBytes(store, source, entry->length);
        // The source offset is the key, so it has to be recorded before the next statement
        // replaces it with the new position. Length and checksum stay as read, because the bytes
        // are copied unchanged.
        if (shared)
            shared->Insert(entry->offset, static_cast<unsigned long>(position));
        entry->offset = static_cast<uint32_t>(position);
    } else if (entry->data) {
        int64_t length = entry->data->GetLength();
        if (length > 0 && store->WriteRaw(entry->data->GetText(), length) != length)
            throw Exception(kClass, "StoreTable", kRuntimeLibraryError, ErrorText(store));
        entry->checkSum = TableChecksum(entry->tag, reinterpret_cast<const uint8_t*>(entry->data->GetText()), length);
        entry->offset = static_cast<uint32_t>(position);
        entry->length = static_cast<uint32_t>(length);
        // The copy in memory is given up once written; with its new offset and length the entry
        // counts as being on the input again.
        entry->data.reset();
    } else {
        // An entry without bytes still gets a position in the file, with length and checksum 0.
        entry->checkSum = 0;
        entry->offset = static_cast<uint32_t>(position);
        entry->length = 0;
    }
    static const char kZeros[4] = {0, 0, 0, 0};
    // The padding is not part of the stored length. A table ending at position 1030 leaves a
    // remainder of 2 and gets 2 zero bytes, so the next one starts at 1032.
    int64_t remainder = store->Tell() % 4;
    if (remainder != 0 && store->WriteRaw(kZeros, 4 - remainder) != 4 - remainder)
        throw Exception(kClass, "StoreTable", kRuntimeLibraryError, ErrorText(store));
}

bool TTFFile::SaveToStore(Store* store, Exception* err)
{
    if (!store)
        return false;
    try {
        // The entries are updated while they are written, so after a failure some may already hold
        // positions in the store.
        Serialize_Store(store);
        return true;
    } catch (...) {
        RecordCaughtFailure(err, kClass, "Save");
    }
    return false;
}

// ---- collections

TTCFile::TTCFile() = default;

TTCFile::~TTCFile()
{
    TTCFile::Close();
}

void TTCFile::Close()
{
    header.reset();
    // A member saved on its own owns the stream on its file; the others borrow ours.
    for (auto& member : members) {
        if (!member->ownsInput)
            member->input = nullptr;
    }
    // The members go before the base class closes the shared stream, so none is left with a
    // pointer to a deleted one.
    members.clear();
    TTFFile::Close();
}

TTFFile* TTCFile::GetMember(int index) const
{
    if (index < 0 || index >= static_cast<int>(members.size()))
        return nullptr;
    return members[static_cast<size_t>(index)].get();
}

// Reads the header, then the directory of each member at its offset. The collection's own offset
// table and directory stay empty, so tables have to be requested from a member, not from the
// collection.
void TTCFile::Serialize_Load()
{
    if (!input)
        ThrowMisuse("Serialize");
    auto collectionHeader = std::make_unique<Header>();
    collectionHeader->Serialize_Load(input, this);
    header = std::move(collectionHeader);
    for (uint32_t memberOffset : header->offsets) {
        Seek(input, memberOffset, "Serialize");
        auto member = std::make_unique<TTFFile>();
        // All members borrow the one stream of the collection, which therefore has to outlive
        // them. This also lets StoreTables recognise shared tables by their offset alone.
        member->AttachLoad(input, false);
        member->ReadOffsetTableAndDirectory();
        members.push_back(std::move(member));
    }
}

void TTCFile::Serialize_Store(Store* store)
{
    if (!store || !header)
        ThrowMisuse("Serialize");
    if (header->numFonts > members.size())
        ThrowMisuse("Serialize");
    int64_t start = store->Tell();
    // Writes the old offsets to reserve the space; the loop below replaces them as the directories
    // are placed.
    header->Serialize_Store(store);
    for (uint32_t i = 0; i < header->numFonts; ++i) {
        // With two members of 10 and 12 tables and a store starting at 0, the header takes 20
        // bytes, the directories start at 20 and 192, and the table data starts at 396.
        header->offsets[i] = static_cast<uint32_t>(store->Tell());
        members[i]->WriteOffsetTableAndDirectory(store);
    }
    // One map serves all members, so a table used by several is copied from the input once.
    SharedTables shared;
    for (uint32_t i = 0; i < header->numFonts; ++i)
        members[i]->StoreTables(store, &shared);
    int64_t end = store->Tell();
    Seek(store, start, "Serialize");
    header->Serialize_Store(store);
    for (uint32_t i = 0; i < header->numFonts; ++i) {
        // The directories are rewritten at the places recorded above, now with final table
        // positions. Their sizes have not changed, so they do not run into each other or into the
        // table data.
        Seek(store, header->offsets[i], "Serialize");
        members[i]->WriteOffsetTableAndDirectory(store);
    }
    Seek(store, end, "Serialize");
}
