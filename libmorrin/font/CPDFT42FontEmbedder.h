// CPDFT42FontEmbedder: embeds the program of an installed TrueType or
// OpenType font whole into a simple TrueType font or a composite font with a
// CIDFontType2 descendant, with the descendant's CIDToGIDMap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "CPDFFontEmbedder.h"
#include "fontfile/TTFFile_cmap.h"

class CPDFFontDesc;
class CPDFTrueTypeFont;
class CPDFType2CIDFont;
class TTCFile;
class TTFFile;
class TTFInfo;

class CPDFT42FontEmbedder : public CPDFFontEmbedder
{
public:
    using EncodingTable = TTFFile::Table_cmap::EncodingTable;

    static constexpr const char* kClassName = "CPDFT42FontEmbedder";
    // The CIDs of a CIDToGIDMap: Adobe-Japan1-2 runs to CID 8719.
    static constexpr int kCIDToGIDCount = 8720;
    // fsType bits: the low nibble without the installable bit 0, and restricted-license embedding.
    static constexpr uint16_t kFsTypeEmbeddingMask = 0x000E;
    static constexpr uint16_t kFsTypeRestricted = 0x0002;
    // sfnt version of an OpenType font with CFF outlines ('OTTO').
    static constexpr uint32_t kVersionCFF = 0x4F54544F;

    CPDFT42FontEmbedder();
    ~CPDFT42FontEmbedder() override;

    // Binds the document and the font and opens the font file; true, or a throw.
    bool InitInstance(CPDFDoc* doc, CPDFFont* font);
    // Without a subset tag the text is copied unchanged; with one it becomes
    // the codes of the subset (glyph indices, two bytes each, in a composite
    // font) and the glyphs used are recorded. The bytes written (at most capacity).
    int ConvertText(char* out, const char* text, int length, int capacity) override;
    // Embeds the program (FontFile3 for CFF outlines, else FontFile2); true, or a throw.
    bool Embed() override;

    // Whether the table of tag is kept in an embedded TrueType program.
    static bool IsKeptTable(uint32_t tag);
    // Whether a subset keeps the name record of these ids.
    static bool IsKeptNameRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID, uint16_t nameID);

private:
    void BindFont(CPDFFont* font);
    void OpenFontFile();
    void CheckEmbeddingRights();
    void TakeSubtables();
    CPDFFontDesc* ChangedDescriptor(const char* method);
    void EmbedCFF();
    void EmbedTTF();
    void FilterTables();
    void StoreProgram(CPDFFontDesc* desc, const char* path);
    void CreateCIDToGIDMap();

    // The subset mode (CPDFT42FontEmbedderSubset.cpp), entered only with a subset tag.
    bool RecordGlyph(uint16_t code, uint16_t* glyph);
    void SubsetTTFont();
    void SubsetGlyphs();
    void SubsetNames();
    void UpdateFontName();
    void UpdateCharSet();
    void UpdateWidths();
    void UpdateEncoding();
    void CreateW();

    CPDFTrueTypeFont* trueTypeFont_ = nullptr;
    CPDFType2CIDFont* descendant_ = nullptr;
    TTFInfo* info_ = nullptr;
    std::unique_ptr<TTCFile> collection_;
    std::unique_ptr<TTFFile> plainFile_;
    TTFFile* fontFile_ = nullptr;
    EncodingTable* macRoman_ = nullptr;
    EncodingTable* winUnicode_ = nullptr;
    // Character code -> glyph index.
    std::map<uint16_t, uint16_t> codeMap_;
};
