// Helpers of the font-file tests: a scratch folder, whole-file input and
// output, big-endian byte building and an sfnt writer for synthetic fonts.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

// A folder of its own under $TMPDIR, removed with everything in it.
class ScratchDir
{
public:
    ScratchDir()
    {
        const char* base = getenv("TMPDIR");
        std::string name = std::string(base && *base ? base : "/tmp") + "/fontfile-XXXXXX";
        path_ = mkdtemp(name.data()) ? name : "";
    }
    ~ScratchDir()
    {
        if (!path_.empty())
            testsupport::RunCommand("rm -rf '" + path_ + "'");
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void Put16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void Put32(Bytes& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

inline uint32_t Get32(const Bytes& bytes, size_t at)
{
    return (static_cast<uint32_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
}

inline uint16_t Get16(const Bytes& bytes, size_t at)
{
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

inline uint32_t Tag(const char* text)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) | (static_cast<uint8_t>(text[1]) << 16) |
           (static_cast<uint8_t>(text[2]) << 8) | static_cast<uint8_t>(text[3]);
}

// The table checksum of the TrueType format, computed independently of the library.
inline uint32_t Checksum(const Bytes& table)
{
    Bytes padded = table;
    padded.resize((padded.size() + 3) / 4 * 4, 0);
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
        sum += Get32(padded, i);
    return sum;
}

// An sfnt file of the tables in the given order (tags may repeat), each
// 4-byte aligned, with numTables = the number of tables.
inline Bytes BuildSfnt(const std::vector<std::pair<std::string, Bytes>>& tables, uint32_t version = 0x10000)
{
    Bytes out;
    Put32(out, version);
    Put16(out, static_cast<uint32_t>(tables.size()));
    Put16(out, 0), Put16(out, 0), Put16(out, 0);
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    for (const auto& table : tables) {
        Put32(out, Tag(table.first.c_str()));
        Put32(out, Checksum(table.second));
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(table.second.size()));
        offset += static_cast<uint32_t>((table.second.size() + 3) / 4 * 4);
    }
    for (const auto& table : tables) {
        out.insert(out.end(), table.second.begin(), table.second.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    }
    return out;
}

// A head table (54 bytes) with the given unitsPerEm and indexToLocFormat.
inline Bytes HeadTable(uint16_t unitsPerEm, int16_t indexToLocFormat)
{
    Bytes head;
    Put32(head, 0x10000), Put32(head, 0x20000), Put32(head, 0x12345678), Put32(head, 0x5F0F3CF5);
    Put16(head, 3), Put16(head, unitsPerEm);
    for (int i = 0; i < 16; ++i)
        head.push_back(static_cast<uint8_t>(0xA0 + i));
    Put16(head, static_cast<uint16_t>(-10)), Put16(head, static_cast<uint16_t>(-20)), Put16(head, 900), Put16(head, 800);
    Put16(head, 0), Put16(head, 8), Put16(head, 2), Put16(head, static_cast<uint16_t>(indexToLocFormat)), Put16(head, 0);
    return head;
}

// A version 1.0 maxp table (32 bytes) with numGlyphs.
inline Bytes MaxpTable(uint16_t numGlyphs)
{
    Bytes maxp;
    Put32(maxp, 0x10000), Put16(maxp, numGlyphs);
    for (int i = 0; i < 13; ++i)
        Put16(maxp, static_cast<uint32_t>(i + 1));
    return maxp;
}

// A 36-byte hhea table with numberOfHMetrics.
inline Bytes HheaTable(uint16_t numberOfHMetrics)
{
    Bytes hhea;
    Put32(hhea, 0x10000), Put16(hhea, 800), Put16(hhea, static_cast<uint16_t>(-200)), Put16(hhea, 0);
    for (int i = 0; i < 12; ++i)
        Put16(hhea, 0);
    Put16(hhea, numberOfHMetrics);
    return hhea;
}

} // namespace fonttest
