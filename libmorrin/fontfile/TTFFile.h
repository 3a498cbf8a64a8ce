// TTFFile and TTCFile: a TrueType/OpenType font file or collection in memory,
// its offset table, directory and raw tables, and the frame of parsed tables.
// Parsed tables: TTFFile_cmap.h, TTFFile_glyf.h, TTFFile_metrics.h, TTFFile_name.h.
// Saving: TTFFileSave.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/TempDict.h"
#include "base/TempString.h"

class Exception;
class Load;
class Store;
class TempHugeString;

class TTFFile
{
public:
    class FileStruct;
    class OffsetTable;
    class TDEntry;
    class Header;
    class Table;
    class Table_cmap;
    class Table_glyf;
    class Table_loca;
    class Table_head;
    class Table_hhea;
    class Table_hmtx;
    class Table_maxp;
    class Table_post;
    class Table_OS_2;
    class Table_name;
    class Table_CFF_;

    // An entry offset that names no place of the input.
    static constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
    // Size of the blocks in which structures are read and written.
    static constexpr int kBlockSize = 4096;
    // Size of one directory entry and of the offset table in the file.
    static constexpr int kDirectoryEntrySize = 16;
    static constexpr int kOffsetTableSize = 12;

    // A table tag as the number its four bytes make, big-endian.
    static constexpr uint32_t MakeTag(const char (&text)[5])
    {
        return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
    }

    // The tag of the first four bytes of a text (0 for a shorter text).
    static uint32_t TagOf(const char* text)
    {
        if (!text || !text[0] || !text[1] || !text[2] || !text[3])
            return 0;
        return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
    }

    using Directory = TempDict<unsigned long, TDEntry*>;
    using Tables = TempDict<unsigned long, Table*>;
    // Offset of a table in the source file -> position it was written at.
    using SharedTables = TempDict<unsigned long, unsigned long>;

    TTFFile();
    TTFFile(const TTFFile&) = delete;
    TTFFile& operator=(const TTFFile&) = delete;
    virtual ~TTFFile();

    // Opens the file and reads its offset table and directory (a collection:
    // its header and every member's). A new or closed object only. On failure
    // false, with err filled when given.
    bool Open(const char* path, Exception* err);
    // Writes the whole font through a temporary file in the path's folder that
    // is renamed over the path, then reads from the written file.
    virtual bool SaveToStore(Store* store, Exception* err);
    virtual bool Save(const char* path, Exception* err);
    virtual void Close();
    virtual void Serialize_Store(Store* store);
    virtual void Serialize_Load();

    // The parsed table of tag, parsed on first request; null when the font has
    // no such table or it cannot be parsed. Owned by the font.
    Table* GetTable(unsigned long tag);
    // Makes the serialised parsed table the raw bytes of its entry.
    bool ApplyTable(unsigned long tag);
    void RemoveTable(unsigned long tag);
    void UpdateOffsetTable();

    // Reads the entry's bytes from stream into memory.
    static void LoadTable(TDEntry* entry, TTFFile* owner, Load* stream);
    // Writes the entry's bytes at the store's position, 4-byte padded.
    static void StoreTable(Store* store, TDEntry* entry, SharedTables* shared);
    static uint32_t CalcTableChecksum(const uint8_t* bytes, int64_t length);
    // The table factory: a new parsed table of tag, or null with err filled.
    static std::unique_ptr<Table> SerializeTable(Load* stream, TTFFile* owner, unsigned long tag, Exception* err);
    void AttachLoad(Load* stream, bool owns);
    void StoreDirectory(Store* store);
    void StoreTables(Store* store, SharedTables* shared);

    // Reads exactly n bytes; a short read throws ("TTFFile", method, 1, the stream's text).
    static std::vector<uint8_t> ReadBlock(Load* stream, int64_t n, const char* method);
    // Writes every byte; a short write throws ("TTFFile", method, 1, the store's text).
    static void WriteBlock(Store* stream, const std::vector<uint8_t>& block, const char* method);
    // Throws the misuse of a null argument or a missing part ("TTFFile", method, 5).
    [[noreturn]] static void ThrowMisuse(const char* method);

    OffsetTable* GetOffsetTable() const { return offsetTable.get(); }
    Load* GetInput() const { return input; }
    // The file size of the input, or -1.
    int64_t GetInputSize() const;

    std::unique_ptr<OffsetTable> offsetTable;
    Directory directory;
    Tables tables;
    TempString fileName;
    Load* input = nullptr;
    bool ownsInput = false;

    // Opens path for reading as the input stream (not attached); throws on failure.
    static std::unique_ptr<Load> OpenInput(const char* path, const char* method);
    // Reads the offset table and numTables directory entries at the input's position.
    void ReadOffsetTableAndDirectory();
    void WriteOffsetTableAndDirectory(Store* store);
};

class TTFFile::FileStruct
{
public:
    virtual ~FileStruct() = default;
    virtual void Serialize_Store(Store* store) = 0;

    TTFFile* owner = nullptr;
};

class TTFFile::OffsetTable : public TTFFile::FileStruct
{
public:
    void Serialize_Load(Load* stream, TTFFile* file);
    void Serialize_Store(Store* store) override;

    uint32_t version = 0;
    uint16_t numTables = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};

class TTFFile::TDEntry : public TTFFile::FileStruct
{
public:
    TDEntry();
    ~TDEntry() override;
    void Serialize_Load(Load* stream, TTFFile* file);
    void Serialize_Store(Store* store) override;

    // Brings the bytes into memory and hands them out (borrowed until the entry changes).
    static void GetData(TDEntry* entry, const uint8_t** bytes, int64_t* length);
    // Replaces the bytes with a copy of the given ones.
    static void SetData(TDEntry* entry, const uint8_t* bytes, int64_t length);

    bool IsOnInput() const { return offset != kNoOffset && length != 0; }

    uint32_t tag = 0;
    uint32_t checkSum = 0;
    uint32_t offset = kNoOffset;
    uint32_t length = 0;
    std::unique_ptr<TempHugeString> data;
};

// The collection header.
class TTFFile::Header : public TTFFile::FileStruct
{
public:
    // The largest member count whose offsets fit the header's write block.
    static constexpr uint32_t kMaxWritableFonts = (kBlockSize - 12) / 4;

    void Serialize_Load(Load* stream, TTFFile* file);
    void Serialize_Store(Store* store) override;

    uint32_t version = 0;
    uint32_t numFonts = 0;
    std::vector<uint32_t> offsets;
};

class TTFFile::Table
{
public:
    virtual ~Table() = default;
    virtual void Serialize_Store(Store* store) = 0;

    TTFFile* owner = nullptr;
};

class TTCFile : public TTFFile
{
public:
    TTCFile();
    ~TTCFile() override;

    bool Save(const char* path, Exception* err) override;
    void Close() override;
    void Serialize_Store(Store* store) override;
    void Serialize_Load() override;

    // Member i, or null outside the list. Owned by the collection.
    TTFFile* GetMember(int index) const;
    int GetMemberCount() const { return static_cast<int>(members.size()); }

    std::unique_ptr<Header> header;
    std::vector<std::unique_ptr<TTFFile>> members;
};
