// CPDFT42FontEmbedder: opening the installed font file, the embedding rights,
// the kept tables, the FontFile2 or FontFile3 stream and the CIDToGIDMap.
#include "CPDFT42FontEmbedder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CPDFCIDFont.h"
#include "CPDFFontDesc.h"
#include "CPDFFontFile.h"
#include "CPDFTrueTypeFont.h"
#include "CPDFType0Font.h"
#include "FontTyping.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/TempHugeString.h"
#include "font/CPDFFontHost.h"
#include "fontfile/CMapFile.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_metrics.h"
#include "fontfile/TTFFile_name.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

// Embeds an installed TrueType or OpenType font file into a PDF font resource. InitInstance must
// run first: it binds the simple font or the descendant CID font, finds the file through the
// library context, refuses restricted fonts and takes the cmap subtables. Embed then branches on
// the offset table's version, storing the bare CFF table as FontFile3 or a filtered, possibly
// subset, font as FontFile2. Both routes share the descriptor lookup, and refusals leave as
// exceptions. The base's subsetTag_ and glyphMap_ decide whether the TrueType route subsets and
// which font entries are rewritten.
constexpr const char* kClassName = CPDFT42FontEmbedder::kClassName;
constexpr uint32_t kTagOS2 = TTFFile::MakeTag("OS/2");
constexpr uint32_t kTagCmap = TTFFile::MakeTag("cmap");
// Tags are four characters, so the trailing space is part of the tag, as in "cvt " below.
constexpr uint32_t kTagCFF = TTFFile::MakeTag("CFF ");
// FilterTables drops every table whose tag is not listed here. Taking out one that glyph drawing
// needs, such as glyf, loca or head, would break the embedded program.
constexpr uint32_t kKeptTables[] = {
    TTFFile::MakeTag("cmap"), TTFFile::MakeTag("glyf"), TTFFile::MakeTag("head"), TTFFile::MakeTag("hhea"),
    TTFFile::MakeTag("hmtx"), TTFFile::MakeTag("loca"), TTFFile::MakeTag("maxp"), TTFFile::MakeTag("name"),
    TTFFile::MakeTag("post"), TTFFile::MakeTag("OS/2"), TTFFile::MakeTag("cvt "), TTFFile::MakeTag("fpgm"),
    TTFFile::MakeTag("prep"), TTFFile::MakeTag("GSUB"),
};
// The cmap subtables the embedder reads: (platform, encoding).
constexpr uint16_t kMacPlatform = 1, kMacRomanEncoding = 0;
constexpr uint16_t kWindowsPlatform = 3, kWindowsUnicodeEncoding = 1;
// The subtable format that describes its codes by segments, which CreateCIDToGIDMap walks through
// startCount and endCount.
constexpr uint16_t kCmapFormat4 = 4;
// Format 4 ends with a segment at this code; it closes the list and stands for no character.
constexpr uint16_t kLastCode = 0xFFFF;

bool FileExists(const char* path)
{
    struct stat status;
    // Whatever makes stat fail, a denied directory included, counts as a missing file.
    return stat(path, &status) == 0;
}

// A reference that cannot be marked changed: the embedder's own failure.
[[noreturn]] void ThrowSelf(const char* method)
{
    throw CPDFException(kClassName, method, 5, "");
}

// Removes the temporary file when the embedding leaves, however it leaves.
class TempFileGuard
{
public:
    // Holds a reference, not a copy: the path may be filled in after the guard is made, and must
    // outlive it.
    explicit TempFileGuard(const TempString& path) : path_(path) {}
    ~TempFileGuard()
    {
        // An empty path means that no temporary file was created, so there is nothing to remove.
        if (!path_.IsEmpty())
            unlink(path_.GetText());
    }

private:
    const TempString& path_;
};

} // namespace

CPDFT42FontEmbedder::CPDFT42FontEmbedder() = default;

CPDFT42FontEmbedder::~CPDFT42FontEmbedder()
{
    // At most one route of OpenFontFile is taken per opening. fontFile_ is not closed here, since
    // it refers to one of these two holders.
    if (collection_)
        collection_->Close();
    if (plainFile_)
        plainFile_->Close();
}

bool CPDFT42FontEmbedder::IsKeptTable(uint32_t tag)
{
    return std::find(std::begin(kKeptTables), std::end(kKeptTables), tag) != std::end(kKeptTables);
}

bool CPDFT42FontEmbedder::InitInstance(CPDFDoc* doc, CPDFFont* font)
{
    doc_ = doc;
    font_ = font;
    fontFilePath_.Clear();
    userDefinedChars_ = false;
    // The base font name is the key for finding the installed font, so a font without one is
    // refused before anything is bound.
    CPDFName* baseFont = font ? font->Get_BaseFont() : nullptr;
    if (!baseFont)
        throw CPDFException(kClassName, "InitInstance", 5, "CPDFFont::Get_BaseFont()");
    BindFont(font);
    CPDFFontHost* lib = FontHostOf(doc);
    // The context owns the information; this object keeps a plain pointer to it, so the context
    // must outlive the embedder.
    info_ = lib ? lib->GetTTFInfo(baseFont->GetText()) : nullptr;
    if (!info_)
        ThrowMessage(kClassName, "InitInstance", 3, "TrueType info not found: %s", baseFont->GetText());
    symbol_ = (info_->codePageRange[0] & TTFInfo::kCodePageSymbol) != 0;
    // The order matters: the rights and the subtables are both read from the file opened here, and
    // a restricted font is refused before its cmap is looked at.
    OpenFontFile();
    CheckEmbeddingRights();
    TakeSubtables();
    return true;
}

void CPDFT42FontEmbedder::BindFont(CPDFFont* font)
{
    // The kind is tested before each static_cast, which checks nothing itself. A simple font needs
    // no descendant, so descendant_ is set on the composite path alone.
    if (font->GetFontKind() == CPDFFont::kTrueType) {
        simpleFont_ = true;
        trueTypeFont_ = static_cast<CPDFTrueTypeFont*>(font);
        return;
    }
    if (font->GetFontKind() != CPDFFont::kType0)
        ThrowMessage(kClassName, "InitInstance", 3, "invalid Font type: %s", font->GetSubtypeText());
    simpleFont_ = false;
    auto* composite = static_cast<CPDFType0Font*>(font);
    CPDFArray* descendants = composite->Get_DescendantFonts();
    CPDFObjRef reference;
    CPDFObject* element = descendants ? descendants->GetObj(doc_, 0, &reference) : nullptr;
    if (!element)
        throw CPDFException(kClassName, "InitInstance", 5, "CPDFType0Font::GetDescendantFont()");
    // The descendant receives new entries later, so an indirect one is marked changed now. A
    // direct element has no valid reference and is skipped.
    if (reference.IsValid() && !HostOf(doc_)->UpdateObj(reference))
        ThrowSelf("InitInstance");
    auto* cidFont = TypedCast<CPDFCIDFont>(element);
    if (!cidFont)
        throw CPDFException(kClassName, "InitInstance", 5, "CPDFType0Font::GetDescendantFont()");
    // CIDToGIDMap and the other TrueType entries belong to CIDFontType2, so a descendant of
    // another kind is refused.
    if (cidFont->GetCIDFontKind() != CPDFCIDFont::kCIDFontType2)
        ThrowMessage(kClassName, "InitInstance", 3, "invalid Font type: %s", cidFont->GetCIDSubtypeText());
    descendant_ = static_cast<CPDFType2CIDFont*>(cidFont);
}

void CPDFT42FontEmbedder::OpenFontFile()
{
    const TTFInfo::FileInfo& file = info_->file;
    const char* path = file.path.GetText();
    if (file.path.IsEmpty() || !FileExists(path))
        ThrowMessage(kClassName, "InitInstance", 5, "file not found: %s", path);
    // An index of -1 means a plain font file; any other value picks that member of a collection,
    // so 0 is the first member and not "none".
    if (file.collectionIndex != -1) {
        collection_ = std::make_unique<TTCFile>();
        if (!collection_->Open(path, nullptr))
            ThrowMessage(kClassName, "InitInstance", 4, "cannot open TTC file: %s", path);
        fontFile_ = collection_->GetMember(file.collectionIndex);
        if (!fontFile_)
            ThrowMessage(kClassName, "InitInstance", 4, "cannot get font: %s, %d", path, file.collectionIndex);
        return;
    }
    plainFile_ = std::make_unique<TTFFile>();
    if (!plainFile_->Open(path, nullptr))
        ThrowMessage(kClassName, "InitInstance", 4, "cannot open TTF file: %s", path);
    fontFile_ = plainFile_.get();
}

void CPDFT42FontEmbedder::CheckEmbeddingRights()
{
    const char* path = info_->file.path.GetText();
    // Without an OS/2 table the rights cannot be read, and the font is refused rather than assumed
    // to be embeddable.
    auto* os2 = dynamic_cast<TTFFile::Table_OS_2*>(fontFile_->GetTable(kTagOS2));
    if (!os2)
        ThrowMessage(kClassName, "InitInstance", 4, "cannot get TTF OS/2 Table: %s", path);
    // The whole masked field is compared, not one bit, so a font is refused when the masked bits
    // equal the restricted value exactly.
    if ((os2->fsType & kFsTypeEmbeddingMask) == kFsTypeRestricted)
        ThrowMessage(kClassName, "InitInstance", 3, "embedding not allowed: %s", path);
}

void CPDFT42FontEmbedder::TakeSubtables()
{
    auto* cmap = dynamic_cast<TTFFile::Table_cmap*>(fontFile_->GetTable(kTagCmap));
    if (!cmap)
        ThrowMessage(kClassName, "InitInstance", 4, "cannot get TTF cmap Table: %s", info_->file.path.GetText());
    // Either subtable may be missing; null marks that for later steps, and the font is refused
    // when both are.
    if (!cmap->GetEncodingTable(kMacPlatform, kMacRomanEncoding, &macRoman_))
        macRoman_ = nullptr;
    if (!cmap->GetEncodingTable(kWindowsPlatform, kWindowsUnicodeEncoding, &winUnicode_))
        winUnicode_ = nullptr;
    if (!macRoman_ && !winUnicode_)
        throw Exception(kClassName, "InitInstance", 4, "cannot get TTF EncodingTable");
}

bool CPDFT42FontEmbedder::Embed()
{
    // The version tells CFF outlines from glyf outlines. A font without an offset table goes the
    // TrueType way.
    if (fontFile_ && fontFile_->offsetTable && fontFile_->offsetTable->version == kVersionCFF)
        EmbedCFF();
    else
        EmbedTTF();
    return true;
}

CPDFFontDesc* CPDFT42FontEmbedder::ChangedDescriptor(const char* method)
{
    // The method name is passed in so that errors name the caller. An indirect descriptor is
    // marked changed before a font file is attached to it, while a direct one has no reference to
    // mark.
    CPDFObjRef reference;
    CPDFFontDesc* desc = font_->GetFontDescriptor(&reference);
    if (!desc)
        throw CPDFException(kClassName, method, 5, "CPDFFont::GetFontDescriptor()");
    if (reference.IsValid() && !HostOf(doc_)->UpdateObj(reference))
        ThrowSelf(method);
    return desc;
}

void CPDFT42FontEmbedder::EmbedCFF()
{
    CPDFFontDesc* desc = ChangedDescriptor("EmbedCFF");
    auto* cff = dynamic_cast<TTFFile::Table_CFF_*>(fontFile_->GetTable(kTagCFF));
    if (!cff || !cff->data)
        ThrowMessage(kClassName, "EmbedCFF", 4, "cannot get TTF CFF Table: %s", info_->file.path.GetText());
    auto stream = std::make_unique<CPDFFontFile>();
    // The descriptor takes the stream over in the next step, and the program is filled through
    // this pointer.
    CPDFFontFile* program = stream.get();
    CPDFObjRef reference;
    if (!stream->Create(doc_) || !desc->Set_FontFile3(std::move(stream), true, &reference))
        CPDFTyping::ThrowEmpty();
    // Length1 and the data use the length of the table itself, taken before compression.
    const int64_t length = cff->data->GetLength();
    if (!program->Set_Length1(std::make_unique<CPDFInt>(static_cast<int32_t>(length))) ||
        !program->Set_Subtype(std::make_unique<CPDFName>("Type1C")) ||
        !program->SetData(cff->data->GetText(), static_cast<long>(length)))
        CPDFTyping::ThrowEmpty();
    // EncodeFlate reports its reason through this object, which is thrown as it stands.
    CPDFException error;
    if (!program->EncodeFlate(false, &error))
        throw error;
}

void CPDFT42FontEmbedder::EmbedTTF()
{
    CPDFFontDesc* desc = ChangedDescriptor("EmbedTTF");
    const bool subset = !subsetTag_.IsEmpty();
    // A subset with no glyphs used embeds nothing, so the tables, the font name and the widths
    // stay as they were.
    if (subset && glyphMap_.empty())
        return;
    // Filtering comes before subsetting, so the subset step works on the kept tables alone.
    FilterTables();
    if (subset)
        SubsetTTFont();
    // Declared before its guard: locals are destroyed in reverse order, so the path is still alive
    // when the guard reads it, also when an exception passes through.
    TempString path;
    TempFileGuard removeAtEnd(path);
    CPDFFontHost* lib = FontHostOf(doc_);
    if (!lib || !lib->GetTempFileName(&path))
        throw CPDFException(kClassName, "EmbedTTF", 5, "CPDFLib::GetTempFileName()");
    if (!fontFile_->Save(path.GetText(), nullptr))
        ThrowMessage(kClassName, "EmbedTTF", 4, "cannot save font: %s", path.GetText());
    if (!FileExists(path.GetText()))
        ThrowMessage(kClassName, "EmbedTTF", 5, "file not found: %s", path.GetText());
    StoreProgram(desc, path.GetText());
    // A full font keeps its name and widths. A composite one still needs the map from CIDs to
    // glyphs, while a simple font is finished here.
    if (!subset) {
        if (descendant_)
            CreateCIDToGIDMap();
        return;
    }
    UpdateFontName();
    if (simpleFont_) {
        UpdateCharSet();
        UpdateWidths();
        return;
    }
    UpdateEncoding();
    CreateW();
    CreateToUnicode();
}

void CPDFT42FontEmbedder::FilterTables()
{
    // Tags are gathered first and removed afterwards, so the directory does not change while it is
    // being walked.
    std::vector<uint32_t> dropped;
    for (auto entry = fontFile_->directory.Begin(); !entry.IsEnd(); ++entry) {
        if (!IsKeptTable(static_cast<uint32_t>(entry.GetKey())))
            dropped.push_back(static_cast<uint32_t>(entry.GetKey()));
    }
    for (uint32_t tag : dropped)
        fontFile_->RemoveTable(tag);
    // The offset table of a TrueType file holds the table count, so it is brought up to date once
    // the removals are done.
    fontFile_->UpdateOffsetTable();
}

void CPDFT42FontEmbedder::StoreProgram(CPDFFontDesc* desc, const char* path)
{
    FileLoad file;
    if (!file.Open(path, -1, 0))
        throw CPDFException(kClassName, "EmbedTTF", 1);
    const int64_t size = file.GetSize();
    // Length1 is stored as a 32-bit integer, so a larger file is refused. This happens before the
    // stream is made, leaving the descriptor without a half-filled FontFile2.
    if (size < 0 || size > INT32_MAX)
        throw CPDFException(kClassName, "EmbedTTF", 1);
    auto stream = std::make_unique<CPDFFontFile>();
    CPDFFontFile* program = stream.get();
    CPDFObjRef reference;
    if (!stream->Create(doc_) || !desc->Set_FontFile2(std::move(stream), true, &reference) ||
        !program->Set_Length1(std::make_unique<CPDFInt>(static_cast<int32_t>(size))))
        CPDFTyping::ThrowEmpty();
    std::vector<char> bytes(static_cast<size_t>(size));
    // A short read is an error, because Length1 has already been set to the full size.
    if (file.ReadRaw(bytes.data(), size) != size)
        throw CPDFException(kClassName, "EmbedTTF", 1);
    file.Close();
    if (!program->SetData(bytes.data(), static_cast<long>(size)))
        CPDFTyping::ThrowEmpty();
    CPDFException error;
    // Compression comes last, so Length1 keeps the size of the program as it is once decoded.
    if (!program->EncodeFlate(false, &error))
        throw error;
}

void CPDFT42FontEmbedder::CreateCIDToGIDMap()
{
    // The old map goes first. Without a Windows Unicode subtable none replaces it, and PDF then
    // takes each CID as its glyph index.
    descendant_->RemoveObj(doc_, "CIDToGIDMap");
    if (!winUnicode_)
        return;
    if (winUnicode_->format != kCmapFormat4)
        ThrowMessage(kClassName, "CreateCIDToGIDMap", 4, "invalid WinUnicode Encoding Table type: %s",
                     info_->file.path.GetText());
    // One entry per CID, starting at glyph 0, which is .notdef; CIDs that no character reaches
    // keep it.
    std::vector<uint16_t> glyphs(kCIDToGIDCount, 0);
    // The shorter array sets the limit, so segment arrays of unequal length are not read past
    // their end.
    const size_t segments = std::min(winUnicode_->startCount.size(), winUnicode_->endCount.size());
    for (size_t segment = 0; segment < segments; ++segment) {
        const uint32_t start = winUnicode_->startCount[segment];
        const uint32_t end = winUnicode_->endCount[segment];
        if (start == kLastCode)
            continue;
        // The counter is 32 bits wide, so an end of 0xFFFF cannot wrap it round. Both ends count:
        // 0x41 to 0x43 visits three codes.
        for (uint32_t code = start; code <= end && code < kLastCode; ++code) {
            uint16_t cid = 0;
            if (!LookupCodePair(nullptr, static_cast<uint16_t>(code), kUnicodeToCIDCount, &cid, kUnicodeToCIDTable))
                continue;
            // CID 0 is .notdef: no character's glyph belongs there.
            if (cid == 0 || cid >= kCIDToGIDCount)
                continue;
            // Stays 0 when the subtable has no glyph, which leaves the CID's entry open for a
            // later code.
            uint16_t glyph = 0;
            winUnicode_->GetGlyphID(static_cast<uint16_t>(code), &glyph);
            // Several codes can share a CID; the first to give a real glyph wins. With glyph 0
            // from one code and 57 from the next, the entry becomes 57, and a later 80 is ignored.
            if (glyphs[cid] == 0)
                glyphs[cid] = glyph;
            const uint16_t halfwidth = CMapFile::HalfwidthCIDOf(cid);
            // The halfwidth CID borrows the same glyph if its own entry is still empty. Once
            // filled, it is not replaced when a later code leads to that CID directly.
            if (halfwidth != cid && halfwidth != 0 && halfwidth < kCIDToGIDCount && glyphs[halfwidth] == 0)
                glyphs[halfwidth] = glyph;
        }
    }
    std::vector<char> bytes(static_cast<size_t>(kCIDToGIDCount) * 2);
    for (size_t cid = 0; cid < glyphs.size(); ++cid) {
        // Each glyph index is written high byte first, as PDF requires: glyph 0x0123 for CID 5
        // puts 0x01 at byte 10 and 0x23 at byte 11.
        bytes[2 * cid] = static_cast<char>(glyphs[cid] >> 8);
        bytes[2 * cid + 1] = static_cast<char>(glyphs[cid] & 0xFF);
    }
    auto stream = std::make_unique<CPDFStream>();
    CPDFStream* map = stream.get();
    // The stream is bound to the document and handed to the descendant before its data is set, so
    // a failure in any of the three steps ends in the same exception.
    if (!stream->SetDoc(doc_) || !descendant_->Set_CIDToGIDMap(std::move(stream)) ||
        !map->SetData(bytes.data(), static_cast<long>(bytes.size())))
        CPDFTyping::ThrowEmpty();
    CPDFException error;
    if (!map->EncodeFlate(false, &error))
        throw error;
}
