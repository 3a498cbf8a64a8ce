// CPDFCIDFont and its two descendants (CPDFType0CIDFont, CPDFType2CIDFont):
// the CID fonts of composite fonts, with the width table of DW and W.
// CPDFCIDFont.cpp: typing, copying and widths; CPDFCIDFontCreate.cpp: the
// composite fonts made from CID-keyed AFM metrics; CPDFType2CIDFontCreate.cpp:
// those made from installed TrueType fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CPDFFont.h"
#include "CPDFFontDesc.h"
#include "CPDFCIDSysInfo.h"

class CMapFile;
class CPDFCIDSysInfo;
class CPDFStream;
class CPDFType0Font;
class TTFInfo;

// The widths of CIDs from DW and W; lives for one measurement.
class CPDFCIDCharWidth
{
public:
    // Widths of first..last: one per CID in widths, or width for all.
    struct CPDFWidthRange
    {
        int32_t first;
        int32_t last;
        std::vector<int32_t> widths;
        int32_t width;
    };

    static constexpr int32_t kDefaultWidth = 1000;

    CPDFCIDCharWidth() = default;
    virtual ~CPDFCIDCharWidth() = default;

    // Reads DW (null: 1000) and W (null: no ranges); false on an ill-formed
    // W, the ranges read before the fault kept in W's order.
    bool Parse(CPDFDoc* doc, const CPDFNumber* dw, const CPDFArray* w);
    // The width of the first range in order of first CID that covers cid, else the default.
    int32_t GetWidth(uint16_t cid) const;

private:
    int32_t defaultWidth_ = kDefaultWidth;
    std::vector<CPDFWidthRange> ranges_;
};

class CPDFCIDFont : public CPDFFont
{
public:
    // The CID font kind of each descendant class.
    enum CIDFontKind : int32_t {
        kCIDFontType0 = 1,
        kCIDFontType2 = 2,
    };

    ~CPDFCIDFont() override;

    int32_t GetCIDFontKind() const { return cidKind_; }
    const char* GetCIDSubtypeText() const { return cidSubtype_; }

    // A font whose CIDSystemInfo and FontDescriptor are dictionaries.
    static bool IsCIDFont(const CPDFDict& dict, CPDFDoc* doc);
    // The typed descendant of a parsed dictionary (CIDFontType0, else
    // CIDFontType2), loaded; null when neither accepts it or the load fails.
    static std::unique_ptr<CPDFCIDFont> LoadCIDFont(CPDFDoc* doc, CPDFDict& parsed);
    // Takes over a parsed dictionary and types CIDSystemInfo, FontDescriptor
    // and the numbers of DW, W, DW2 and W2; false (parsed keeps its entries)
    // on a missing CIDSystemInfo or FontDescriptor or a failed part.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    const char* GetPrefix() const override { return ""; }

    CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const override;
    // One width per big-endian two-byte CID; the word spacing goes to CIDs 1 and 231.
    int GetStringWidth(float* widths, const char* cids, int length, float wordSpacing, float charSpacing) override;

    static bool IsSubsetName(const char* name);
    // The name itself when it is a subset name, else tag, "+" and the name.
    static std::string MakeSubsetName(const char* name, const char* tag);

    CPDFCIDSysInfo* Get_CIDSystemInfo(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_DW(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_W(CPDFObjRef* reference = nullptr) const;
    CPDFArray* Get_DW2() const;
    CPDFArray* Get_W2() const;
    bool Set_CIDSystemInfo(std::unique_ptr<CPDFCIDSysInfo> sysInfo, bool indirect, CPDFObjRef* reference = nullptr);
    bool Set_DW(int32_t width, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Always direct.
    bool Set_W(std::unique_ptr<CPDFArray> widths);

protected:
    CPDFCIDFont(int32_t cidKind, const char* cidSubtype);

    // Writes Type, BaseFont, CIDSystemInfo and FontDescriptor (both indirect) and Subtype.
    bool CreateCID(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                   std::unique_ptr<CPDFFontDesc> desc, const char* subtype);
    // The CIDSystemInfo of the collection of cmap; throws when it cannot be made.
    static std::unique_ptr<CPDFCIDSysInfo> SysInfoOf(CPDFDoc* doc, const CMapFile& cmap);
    // The composite font of the descendant (DW 1000 and an empty W given
    // here) under baseFont with Encoding cmapName, its widths built; throws
    // on failure.
    static std::unique_ptr<CPDFFont> MakeComposite(CPDFDoc* doc, const char* baseFont,
                                                   std::unique_ptr<CPDFCIDFont> descendant, const char* cmapName);

private:
    int32_t cidKind_;
    const char* cidSubtype_;
};

class CPDFType0CIDFont : public CPDFCIDFont
{
public:
    CPDFType0CIDFont();
    ~CPDFType0CIDFont() override;

    static bool IsType0CIDFont(const CPDFDict& dict, CPDFDoc* doc);
    // A composite font of CID-keyed AFM metrics. Needs the Encoding CMap's
    // character collection: null (document error filled) until CMaps can be read.
    static std::unique_ptr<CPDFFont> CreateFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    // Writes Type, BaseFont, CIDSystemInfo and FontDescriptor (both indirect) and Subtype CIDFontType0.
    bool Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                std::unique_ptr<CPDFFontDesc> desc);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // Rebuilds W as runs of the metrics' widths that differ from DW.
    bool CreateWidths() override;
};

class CPDFType2CIDFont : public CPDFCIDFont
{
public:
    CPDFType2CIDFont();
    ~CPDFType2CIDFont() override;

    static bool IsType2CIDFont(const CPDFDict& dict, CPDFDoc* doc);
    // Null when the entries cannot be copied; never throws.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // A composite font of the installed TrueType font of the name ("name" or
    // "name,style"), its Encoding CMap chosen by the font's code pages; null
    // (document error filled) when it cannot be made.
    static std::unique_ptr<CPDFFont> CreateFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    // Writes Type, BaseFont, CIDSystemInfo and FontDescriptor (both indirect) and Subtype CIDFontType2.
    bool Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                std::unique_ptr<CPDFFontDesc> desc);
    // Rebuilds W over the Adobe-Japan1 Latin and katakana CIDs from the
    // font's advance widths (a fixed-pitch font: 500 each).
    bool CreateWidths() override;
    // Registers the stream as a new indirect object under CIDToGIDMap.
    bool Set_CIDToGIDMap(std::unique_ptr<CPDFStream> stream);
    // The Encoding CMap that the code pages choose, or null when none fits.
    static const char* CMapNameOfCodePages(const TTFInfo& info);
};
