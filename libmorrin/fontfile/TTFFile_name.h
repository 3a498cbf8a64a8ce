// The naming table of a font file with host-text conversion of its strings,
// and the CFF table carried as raw bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TTFFile.h"

class TTFFile::Table_name : public TTFFile::Table
{
public:
    class NameRecord;

    static constexpr int kHeaderSize = 6;
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    Table_name();
    ~Table_name() override;
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;
    // Sets stringOffset and every record's offset for the current list; count stays.
    void UpdateOffsets();

    uint16_t format = 0;
    uint16_t count = 0;
    uint16_t stringOffset = 0;
    std::vector<std::unique_ptr<NameRecord>> records;
};

class TTFFile::Table_name::NameRecord
{
public:
    static constexpr int kRecordSize = 12;

    virtual ~NameRecord() = default;
    virtual void Serialize_Store(Store* stream);
    void Serialize_Load(TTFFile* file, Table_name* table, Load* stream);
    void SerializeString_Load(TTFFile* file, Table_name* table, Load* stream);
    void SerializeString_Store(Store* stream);

    // Unicode records: platform 0; platform 3 encoding 1; platform 3 encoding 0
    // with language 0x409 or 0x411. Every other record holds bytes.
    bool IsUnicode() const;
    // The string as NUL-terminated host text (Shift-JIS), owned by the record
    // until the next conversion; null without a string or for an odd Unicode length.
    const char* GetString();
    // Replaces the string by the host text, converted for Unicode records; a
    // text whose string would not fit the 16-bit length is refused (false).
    bool SetString(const char* text);

    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    uint16_t length = 0;
    uint16_t offset = 0;
    std::vector<uint8_t> string;
    bool hasString = false;
    std::vector<char> hostText;
};

class TTFFile::Table_CFF_ : public TTFFile::Table
{
public:
    static std::unique_ptr<Table> Create(Load* stream, TTFFile* file);
    Table_CFF_();
    ~Table_CFF_() override;
    void Serialize_Load(TTFFile* file, Load* stream);
    void Serialize_Store(Store* stream) override;

    std::unique_ptr<TempHugeString> data;
};
