// The built-in CMaps as tables of numbers (CMapFile_tables.cpp, generated).
#pragma once

#include <cstdint>

// Codes low to high (byteCount bytes each) map to cid, cid + 1, ...; a
// notdef row maps them all to cid; a codespace row has cid 0.
struct BuiltInCMapRow
{
    uint16_t low;
    uint16_t high;
    uint8_t byteCount;
    uint16_t cid;
};

constexpr int kMapsCID1 = 1;
constexpr int kMapsCID231 = 2;

struct BuiltInCMap
{
    const char* name;
    const char* ordering;
    int16_t supplement;
    int16_t wMode;
    const char* parent;
    const BuiltInCMapRow* codespace;
    int codespaceCount;
    const BuiltInCMapRow* notdef;
    int notdefCount;
    const BuiltInCMapRow* cids;
    int cidCount;
    int flags;
};

constexpr int kBuiltInCMapCount = 17;
extern const BuiltInCMap kBuiltInCMaps[kBuiltInCMapCount];
