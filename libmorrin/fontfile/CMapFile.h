// CMapFile: one CMap (code -> CID ranges and code -> Unicode entries) read from
// a CMap file or stream or defined from the built-in tables, with cached
// conversions in both directions. Reading: CMapFileRead.cpp; built-in
// definitions: CMapFileBuiltIn.cpp and CMapFile_tables.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Cache.h"
#include "base/TempList.h"
#include "base/TempString.h"

class Exception;
class Load;
class Sync;

class CMapFile
{
public:
    // A range of one- or two-byte codes and the CIDs they map to; byte count 0
    // marks a range whose bounds could not be read, which never matches.
    class CIDRange
    {
    public:
        CIDRange(uint16_t codeLow, uint16_t codeHigh, uint16_t cidLow, uint16_t cidHigh, int16_t byteCount);
        virtual ~CIDRange() = default;
        // Whether the code at bytes (remaining bytes left) lies in the range.
        bool Matches(const uint8_t* bytes, int remaining) const;
        // The CID of a matching code; returns the byte count.
        int ToCID(const uint8_t* bytes, uint16_t* cid) const;
        bool ContainsCID(uint16_t cid) const { return byteCount != 0 && cid >= cidLow && cid <= cidHigh; }
        // Writes the code of a contained CID as 1 or 2 bytes when they fit; returns the count.
        int FromCID(uint16_t cid, uint8_t* out, int capacity) const;

        uint16_t codeLow, codeHigh, cidLow, cidHigh;
        int16_t byteCount;
    };

    // A bfchar or bfrange entry: codes to Unicode values, or to an array of values.
    class CharCodeRange
    {
    public:
        CharCodeRange(uint16_t codeLow, uint16_t codeHigh, uint16_t unicodeLow, uint16_t unicodeHigh,
                      int16_t byteCount);
        virtual ~CharCodeRange() = default;
        bool Matches(const uint8_t* bytes, int remaining) const;
        // The Unicode value of a matching code; returns the byte count.
        int ToUnicode(const uint8_t* bytes, uint16_t* unicode) const;
        // Whether the entry can give the value back as a code.
        bool ContainsUnicode(uint16_t unicode) const;
        // Writes the code of a contained value as 1 or 2 bytes when they fit; returns the count.
        int FromUnicode(uint16_t unicode, uint8_t* out, int capacity) const;

        uint16_t codeLow, codeHigh, unicodeLow, unicodeHigh;
        std::unique_ptr<std::vector<uint16_t>> unicodes;
        int16_t byteCount;
    };

    // The deepest usecmap chain read; a longer chain is "undefined CMap".
    static constexpr int kMaxUseCMapDepth = 8;
    // Bytes of one line of a CMap text; the rest of a longer line is the next line.
    static constexpr int kLineSize = 255;
    static constexpr const char* kHeaderLine = "%!PS-Adobe-3.0 Resource-CMap";

    explicit CMapFile(Sync* lock);
    CMapFile(const CMapFile&) = delete;
    CMapFile& operator=(const CMapFile&) = delete;
    virtual ~CMapFile();

    // The process-wide CMap directory ("" or ending in '/') that LoadByName reads.
    static void SetDirectory(const char* directory);
    static std::string GetDirectory();

    // Reads the file of the name in the process-wide CMap directory; false,
    // err untouched, when the name is no bare file name or no such file exists.
    bool LoadByName(const char* name, Exception* err);
    bool Parse(const char* path, Exception* err);
    // Reads a CMap text; skipHeader: the text need not begin with the header line.
    bool Load(::Load* stream, bool skipHeader);
    // Defines one of the built-in CMaps.
    bool DefineByName(const char* name, Exception* err);

    // Conversions write at most capacity bytes and return the bytes written;
    // a conversion stops before an output that would not fit whole.
    // Two bytes of CID per code; an unmapped code gives CID 0 and skips step bytes.
    int ToCID(const uint8_t* codes, int length, uint8_t* out, int capacity, int step) const;
    // The code of each two-byte CID; an unmapped CID gives fill zero bytes.
    int FromCID(const uint8_t* cids, int length, uint8_t* out, int capacity, int fill) const;
    // Two bytes of Unicode per code; an unmapped code gives 0 and skips one byte.
    int ToUnicode(const uint8_t* codes, int length, uint8_t* out, int capacity) const;
    // The code of each two-byte Unicode value; an unmapped value gives one zero byte.
    int FromUnicode(const uint8_t* text, int length, uint8_t* out, int capacity) const;

    // Rewrite big-endian CIDs in place between the proportional and half-width forms.
    static void ToProportionalCID(uint8_t* cids, int length);
    static void ToHalfwidthCID(uint8_t* cids, int length);
    static uint16_t HalfwidthCIDOf(uint16_t cid);
    static uint16_t ProportionalCIDOf(uint16_t cid);

    // Building blocks: each appends one range; false when a token is missing.
    bool AddCodespaceRange(const char* low, const char* high);
    bool AddNotdefRange(const char* low, const char* high, const char* cid);
    bool AddCIDRange(const char* low, const char* high, const char* cid);
    bool AddCodespaceRange(uint16_t low, uint16_t high, int16_t byteCount);
    bool AddNotdefRange(uint16_t low, uint16_t high, int16_t byteCount, uint16_t cid);
    bool AddCIDRange(uint16_t low, uint16_t high, int16_t byteCount, uint16_t cid);
    bool AddBfChar(const char* code, const char* destination);
    bool AddBfRange(const char* low, const char* high, const char* destination);
    bool AddBfRange(const char* low, const char* high, const std::vector<std::string>& destinations);
    // Loads the parent named by the usecmap name; throws its error record.
    void LoadUseCMap();
    // Puts U+005C, U+2010 and U+FF0D first for the UniJIS-UCS2 CMaps.
    void AddUniJISRanges();

    // The first CID range (own, then the parent chain) that holds cid.
    const CIDRange* FindRangeOfCID(uint16_t cid) const;

    TempString name;
    TempString registry;
    TempString ordering;
    int16_t supplement = 0;
    int16_t WMode = 0;
    TempString usecmapName;
    std::unique_ptr<CMapFile> parent;
    TempList<CIDRange*> codespaceRanges;
    TempList<CIDRange*> notdefRanges;
    TempList<CIDRange*> cidRanges;
    TempList<CharCodeRange*> bfChars;
    TempList<CharCodeRange*> bfRanges;
    bool mapsCID1 = false;
    bool mapsCID231 = false;

private:
    struct ReadState;

    void DoLoad(::Load* stream, bool skipHeader);
    void ReadTitle(const char* text);
    void ReadTokens(ReadState& state, const std::vector<std::string>& tokens);
    void FinishLoad(ReadState& state);
    void ComputeFlags();
    const CIDRange* FindCodeRange(const uint8_t* bytes, int remaining) const;
    const CharCodeRange* FindBfEntry(const uint8_t* bytes, int remaining) const;
    const CharCodeRange* FindBfUnicode(uint16_t unicode) const;

    Sync* lock_;
    // Depth of this CMap in a usecmap chain (0 for the one asked for).
    int depth_ = 0;
    // The CMap whose usecmap loaded this one, to refuse cycles.
    const CMapFile* child_ = nullptr;
    mutable Cache<uint16_t, const CIDRange*> oneByteCIDCache_;
    mutable Cache<uint16_t, const CIDRange*> twoByteCIDCache_;
    mutable Cache<uint16_t, const CIDRange*> cidCache_;
    mutable Cache<uint16_t, const CharCodeRange*> oneByteBfCache_;
    mutable Cache<uint16_t, const CharCodeRange*> twoByteBfCache_;
    mutable Cache<uint16_t, const CharCodeRange*> unicodeCache_;
};
