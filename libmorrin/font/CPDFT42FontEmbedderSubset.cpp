// CPDFT42FontEmbedder: the subset mode, entered only when a subset tag is
// set: text to the glyphs it uses, the font program cut to those glyphs, and
// the font entries (names, widths, Identity-H, ToUnicode) that go with it.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "CPDFCIDFont.h"
#include "CPDFCIDSysInfo.h"
#include "CPDFFontDesc.h"
#include "CPDFT42FontEmbedder.h"
#include "CPDFTrueTypeFont.h"
#include "CPDFType0Font.h"
#include "FontTyping.h"
#include "base/CodePage.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_glyf.h"
#include "fontfile/TTFFile_metrics.h"
#include "fontfile/TTFFile_name.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

using namespace fonttyping;

namespace {

// Cuts an installed TrueType font down to the glyphs that a text uses and adapts the PDF font
// entries to the result. ConvertText comes first: it turns text into output codes and, through
// RecordGlyph, fills codeMap_ (code to glyph) and glyphMap_ (glyph to code). SubsetTTFont then
// rewrites the font program from glyphMap_, while UpdateCharSet, UpdateWidths and CreateW derive
// the character range and the widths from codeMap_. Text converted after SubsetTTFont can no
// longer add glyphs, because that step drops the cmap subtables used for the lookup. Setters and
// table steps that fail throw.
constexpr const char* kClassName = CPDFT42FontEmbedder::kClassName;
// Goes into DW, the width a reader applies to any CID that W doesn't list.
constexpr int32_t kDefaultWidth = 1000;
// A 16.16 fixed-point number: version 3.0 of the post table, which carries no glyph names.
constexpr uint32_t kPostVersion3 = 0x00030000;

// A table that is absent and a table parsed as another type both end as a null cast, so both throw
// here and callers can use the result unchecked.
template <class T>
T* RequireTable(TTFFile* file, const char* tag, const char* path)
{
    auto* table = dynamic_cast<T*>(file->GetTable(TTFFile::TagOf(tag)));
    if (!table)
        ThrowMessage(kClassName, "SubsetTTFont", 4, "cannot get TTF %s Table: %s", tag, path);
    return table;
}

// Commits an edited table object to the font file. Changing the fields of a table isn't enough by
// itself, so the edits below are each followed by this call once the fields agree with one
// another.
void Apply(TTFFile* file, const char* tag, const char* path)
{
    if (!file->ApplyTable(TTFFile::TagOf(tag)))
        ThrowMessage(kClassName, "SubsetTTFont", 5, "cannot apply TTF %s Table: %s", tag, path);
}

std::string SubsetName(const char* name, const TempString& tag)
{
    return CPDFCIDFont::MakeSubsetName(name, tag.GetText());
}

// Refills an array with the integers of values.
void Refill(CPDFDoc* doc, CPDFArray& array, const std::vector<int32_t>& values)
{
    // Removal runs from the back, so the indices still to be visited don't shift.
    for (int index = array.GetCount() - 1; index >= 0; --index)
        array.RemoveObj(doc, index);
    for (int32_t value : values) {
        if (!array.PushObj(doc, NewInt(value)))
            CPDFTyping::ThrowEmpty();
    }
}

} // namespace

// ---- text

bool CPDFT42FontEmbedder::RecordGlyph(uint16_t code, uint16_t* glyph)
{
    // A code seen before is answered from codeMap_, so repeated characters cost no cmap search.
    // False means that neither subtable knows the code; nothing is recorded then, and ConvertText
    // drops the character.
    auto known = codeMap_.find(code);
    if (known != codeMap_.end()) {
        *glyph = known->second;
        return true;
    }
    uint16_t found = 0;
    uint16_t unicode = code;
    // In a simple non-symbol font the code is a Windows-1252 byte, which must become Unicode
    // before the Unicode subtable is searched: byte 0x80, the euro sign, is looked up as U+20AC.
    // If the conversion fails, the code stands for itself.
    if (simpleFont_ && !symbol_) {
        const char byte = static_cast<char>(code);
        if (WinAnsiToUnicode(&unicode, &byte) != 1)
            unicode = code;
    }
    // The Unicode subtable is asked first. The Macintosh one is the fallback and gets the original
    // code, not the Unicode value.
    if (!(winUnicode_ && winUnicode_->GetGlyphID(unicode, &found)) &&
        !(macRoman_ && macRoman_->GetGlyphID(code, &found)))
        return false;
    // The key is the code as given, not its Unicode value, since the widths and the character
    // range are built on codes. Two codes may share a glyph: codeMap_ then keeps both, while
    // glyphMap_ keeps the code recorded last.
    codeMap_[code] = found;
    glyphMap_[found] = code;
    *glyph = found;
    return true;
}

int CPDFT42FontEmbedder::ConvertText(char* out, const char* text, int length, int capacity)
{
    // Null pointers and empty sizes write nothing and record nothing.
    if (!out || !text || length <= 0 || capacity <= 0)
        return 0;
    if (subsetTag_.IsEmpty()) {
        const int count = std::min(length, capacity);
        std::copy(text, text + count, out);
        return count;
    }
    int written = 0;
    uint16_t glyph = 0;
    // Simple fonts keep their one-byte codes. The text passes through unchanged except for bytes
    // without a glyph, which are left out so that the output refers to recorded glyphs alone.
    if (simpleFont_ && !symbol_ && !userDefinedChars_) {
        for (int i = 0; i < length && written < capacity; ++i) {
            // Without the cast to uint8_t a byte such as 0xE9 could be sign-extended to 0xFFE9
            // where char is signed.
            if (RecordGlyph(static_cast<uint8_t>(text[i]), &glyph))
                out[written++] = text[i];
        }
        return written;
    }
    // One unit per input byte is enough room, as a Shift-JIS character takes one or two bytes and
    // yields one unit.
    std::vector<uint16_t> units(static_cast<size_t>(length));
    int count = 0;
    if (userDefinedChars_) {
        count = ShiftJISGaijiToUnicode(units.data(), text, length);
    } else if (symbol_) {
        for (int i = 0; i < length; ++i)
            units[count++] = static_cast<uint8_t>(text[i]);
    } else {
        count = ShiftJISToUnicode(units.data(), text, length);
    }
    // The test for two free bytes keeps a glyph index from being cut in half: with a capacity of
    // 5, two glyphs are written and the fifth byte stays unused.
    for (int i = 0; i < count && written + 2 <= capacity; ++i) {
        if (!RecordGlyph(units[static_cast<size_t>(i)], &glyph))
            continue;
        // The high byte goes first, the order in which Identity-H reads a two-byte code. Glyph
        // 0x0123 becomes the bytes 01 23.
        out[written++] = static_cast<char>(glyph >> 8);
        out[written++] = static_cast<char>(glyph & 0xFF);
    }
    return written;
}

// ---- the font program

bool CPDFT42FontEmbedder::IsKeptNameRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID,
                                           uint16_t nameID)
{
    // The Macintosh set is narrower than the Windows one: ids 1 and 2 survive in Windows records
    // alone. The languages kept for Windows are US English (0x409) and Japanese (0x411).
    if (platformID == 1 && encodingID == 0 && languageID == 0)
        return nameID == 0 || nameID == 3 || nameID == 4 || nameID == 6 || nameID == 7;
    if (platformID == 3 && (encodingID == 0 || encodingID == 1) && (languageID == 0x409 || languageID == 0x411))
        return nameID <= 4 || nameID == 6 || nameID == 7;
    return false;
}

// Glyph data is cut first, then the tables that describe it are adapted, and the offset table is
// rebuilt last because removed and resized tables move the others. Simple fonts keep a reduced
// cmap, as their codes still pass through it. Composite fonts lose cmap and post, since their
// codes are glyph indices already.
void CPDFT42FontEmbedder::SubsetTTFont()
{
    const char* path = info_->file.path.GetText();
    SubsetGlyphs();
    auto* head = RequireTable<TTFFile::Table_head>(fontFile_, "head", path);
    if (simpleFont_) {
        auto* cmap = RequireTable<TTFFile::Table_cmap>(fontFile_, "cmap", path);
        auto& subtables = cmap->encodingTables;
        subtables.erase(std::remove_if(subtables.begin(), subtables.end(),
                                       [](const auto& table) {
                                           return !(table->platformID == 1 && table->encodingID == 0) &&
                                                  !(table->platformID == 3 && table->encodingID == 1);
                                       }),
                        subtables.end());
        // The count must match the remaining subtables before the offsets are recomputed, because
        // the subtable data follows a header whose size depends on it.
        cmap->numTables = static_cast<uint16_t>(subtables.size());
        cmap->UpdateOffsets();
        Apply(fontFile_, "cmap", path);
        auto* post = RequireTable<TTFFile::Table_post>(fontFile_, "post", path);
        post->version = kPostVersion3;
        post->underlinePosition = post->underlineThickness = 0;
        post->isFixedPitch = 0;
        post->minMemType42 = post->maxMemType42 = post->minMemType1 = post->maxMemType1 = 0;
        Apply(fontFile_, "post", path);
        // Both pointers refer to subtables of the cmap just edited, so they are cleared rather
        // than left pointing at an entry that may be gone. The composite branch clears them before
        // removing the table.
        macRoman_ = winUnicode_ = nullptr;
    } else {
        auto* os2 = RequireTable<TTFFile::Table_OS_2>(fontFile_, "OS/2", path);
        os2->ulCodePageRange1 &= ~TTFInfo::kCodePageJapanese;
        Apply(fontFile_, "OS/2", path);
        macRoman_ = winUnicode_ = nullptr;
        fontFile_->RemoveTable(TTFFile::MakeTag("cmap"));
        fontFile_->RemoveTable(TTFFile::MakeTag("post"));
    }
    // The adjustment is defined over a file in which this field counts as zero, so the value for
    // the full font must not carry over.
    head->checkSumAdjustment = 0;
    Apply(fontFile_, "head", path);
    SubsetNames();
    fontFile_->UpdateOffsetTable();
}

// Glyph numbers stay as they were: a dropped glyph becomes an empty entry in loca instead of being
// closed up. The indices already written by ConvertText, and the component references inside
// composite glyphs, therefore remain valid.
void CPDFT42FontEmbedder::SubsetGlyphs()
{
    const char* path = info_->file.path.GetText();
    auto* glyf = RequireTable<TTFFile::Table_glyf>(fontFile_, "glyf", path);
    auto* loca = RequireTable<TTFFile::Table_loca>(fontFile_, "loca", path);
    auto* head = RequireTable<TTFFile::Table_head>(fontFile_, "head", path);
    auto* maxp = RequireTable<TTFFile::Table_maxp>(fontFile_, "maxp", path);
    // Glyph 0 is the fallback for missing characters and is kept even if no text used it.
    std::set<uint16_t> kept = {0};
    for (const auto& entry : glyphMap_)
        kept.insert(entry.first);
    // Components of the glyphs used, one level deep.
    for (uint16_t glyph : std::set<uint16_t>(kept)) {
        // A negative contour count marks a composite glyph, which draws other glyphs by index.
        // Those must be kept too, or parts of an accented letter would vanish. The loop runs over
        // a copy of the set because it inserts into the original.
        TTFFile::Table_glyf::Glyph* outline = nullptr;
        if (glyf->GetGlyph(glyph, &outline) && outline && outline->numberOfContours < 0) {
            for (const auto& component : outline->components)
                kept.insert(component.glyphIndex);
        }
    }
    auto entry = fontFile_->directory.Find(TTFFile::MakeTag("glyf"));
    if (entry.IsEnd())
        ThrowMessage(kClassName, "SubsetTTFont", 4, "cannot get TTF glyf Table: %s", path);
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
    TTFFile::TDEntry::GetData(entry.GetValue(), &bytes, &size);
    // The short form of loca stores half of each byte offset, so glyphs must begin at even
    // positions.
    const bool shortOffsets = head->GetIndexToLocByteLen() == 2;
    std::vector<uint8_t> keptBytes;
    std::vector<uint32_t> offsets;
    for (uint32_t glyph = 0; glyph < maxp->numGlyphs; ++glyph) {
        // The offset is recorded before the glyph is tested, so a dropped glyph gets the same
        // offset as its successor and thus length 0. Take short offsets and three glyphs, of which
        // 0 (12 bytes) and 2 (7 bytes, padded to 8) are kept: loca becomes 0, 6, 6, 10.
        offsets.push_back(static_cast<uint32_t>(shortOffsets ? keptBytes.size() / 2 : keptBytes.size()));
        uint32_t offset = 0, length = 0;
        if (!kept.count(static_cast<uint16_t>(glyph)) || !loca->GetOffset(static_cast<uint16_t>(glyph), &offset, &length))
            continue;
        // A glyph whose range runs past the end of the table is left empty. The sum is taken in 64
        // bits so that it can't wrap around.
        if (static_cast<int64_t>(offset) + length > size)
            continue;
        keptBytes.insert(keptBytes.end(), bytes + offset, bytes + offset + length);
        if (keptBytes.size() % 2)
            keptBytes.push_back(0);
    }
    // loca holds one entry more than there are glyphs; the last one marks the end of the last
    // glyph.
    offsets.push_back(static_cast<uint32_t>(shortOffsets ? keptBytes.size() / 2 : keptBytes.size()));
    // The old bytes are replaced after the copying is done, since the loop above reads from them.
    TTFFile::TDEntry::SetData(entry.GetValue(), keptBytes.data(), static_cast<int64_t>(keptBytes.size()));
    loca->offsets = offsets;
    Apply(fontFile_, "loca", path);
}

// Filtering comes before renaming, so the tag is put only into records that stay. Ids 1, 3, 4 and
// 6 identify the font and get the subset name; the others keep their text, as does a record that
// returns no string.
void CPDFT42FontEmbedder::SubsetNames()
{
    const char* path = info_->file.path.GetText();
    auto* name = RequireTable<TTFFile::Table_name>(fontFile_, "name", path);
    auto& records = name->records;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const auto& record) {
                                     return !IsKeptNameRecord(record->platformID, record->encodingID,
                                                              record->languageID, record->nameID);
                                 }),
                  records.end());
    for (auto& record : records) {
        const uint16_t id = record->nameID;
        if (id != 1 && id != 3 && id != 4 && id != 6)
            continue;
        const char* text = record->GetString();
        if (text && !record->SetString(SubsetName(text, subsetTag_).c_str()))
            ThrowMessage(kClassName, "SubsetTTFont", 5, "cannot apply TTF name Table: %s", path);
    }
    // The count has to be right before UpdateOffsets, as the string storage begins behind the
    // records.
    name->count = static_cast<uint16_t>(records.size());
    name->UpdateOffsets();
    Apply(fontFile_, "name", path);
}

// ---- the font entries

void CPDFT42FontEmbedder::UpdateFontName()
{
    CPDFName* baseFont = font_->Get_BaseFont();
    if (baseFont && !font_->Set_BaseFont(SubsetName(baseFont->GetText(), subsetTag_).c_str()))
        CPDFTyping::ThrowEmpty();
    if (descendant_) {
        CPDFName* name = descendant_->Get_BaseFont();
        if (name && !descendant_->Set_BaseFont(SubsetName(name->GetText(), subsetTag_).c_str()))
            CPDFTyping::ThrowEmpty();
    }
    CPDFFontDesc* desc = font_->GetFontDescriptor();
    CPDFName* fontName = desc ? desc->Get_FontName() : nullptr;
    if (fontName && !desc->Set_FontName(std::make_unique<CPDFName>(SubsetName(fontName->GetText(), subsetTag_).c_str())))
        CPDFTyping::ThrowEmpty();
}

void CPDFT42FontEmbedder::UpdateCharSet()
{
    // The map is sorted, so its ends are the lowest and highest codes used. Codes 65, 72 and 101
    // give FirstChar 65 and LastChar 101. Without recorded codes the old range stays.
    if (codeMap_.empty())
        return;
    if (!font_->Set_FirstChar(codeMap_.begin()->first) || !font_->Set_LastChar(codeMap_.rbegin()->first))
        CPDFTyping::ThrowEmpty();
}

void CPDFT42FontEmbedder::UpdateWidths()
{
    CPDFObjRef reference;
    CPDFArray* widths = font_->Get_Widths(&reference);
    if (!widths || codeMap_.empty())
        return;
    // The object is reported as changed before its contents are touched, so a failure here leaves
    // the old widths in place.
    if (reference.IsValid() && !HostOf(doc_)->UpdateObj(reference))
        throw CPDFException(kClassName, "UpdateWidths", 5, "");
    std::vector<int32_t> values;
    // One entry is needed for each code from first to last, used or not, because a reader finds a
    // width by its distance from FirstChar. Codes 65 to 101 give 37 entries, with 0 for unused
    // ones. The 32-bit counter lets the loop end even if the last code is 0xFFFF.
    for (uint32_t code = codeMap_.begin()->first; code <= codeMap_.rbegin()->first; ++code) {
        uint16_t advance = 0;
        const bool used = codeMap_.count(static_cast<uint16_t>(code)) && code < TTFInfo::kCodeCount;
        values.push_back(used && info_->GetAdvanceWidth(static_cast<uint16_t>(code), &advance)
                             ? static_cast<int32_t>(std::trunc(info_->ScaleTo1000(advance)))
                             : 0);
    }
    Refill(doc_, *widths, values);
}

// Identity-H takes each two-byte code as the CID, which fits the glyph indices written by
// ConvertText. The descendant's character collection has to match, hence Adobe-Identity-0 instead
// of a Japanese one.
void CPDFT42FontEmbedder::UpdateEncoding()
{
    if (!font_->Set_Encoding("Identity-H"))
        CPDFTyping::ThrowEmpty();
    auto sysInfo = std::make_unique<CPDFCIDSysInfo>();
    CPDFObjRef reference;
    if (!sysInfo->Create(doc_, *CPDFString::CreateFromText("Adobe"), *CPDFString::CreateFromText("Identity"),
                         CPDFInt(0)) ||
        !descendant_->Set_CIDSystemInfo(std::move(sysInfo), true, &reference))
        CPDFTyping::ThrowEmpty();
}

// Advances are looked up by character code but W is keyed by CID, here the glyph index, so they
// are regrouped by glyph first. The sorted map then yields runs of neighbouring glyphs, each
// written in the shorter fitting form of W.
void CPDFT42FontEmbedder::CreateW()
{
    std::vector<uint16_t> codes;
    for (const auto& entry : codeMap_)
        codes.push_back(entry.first);
    std::vector<uint16_t> advances(codes.size(), 0);
    // If the lookup fails, zeros keep every glyph out of W, and DW applies to them.
    if (!info_->GetAdvanceWidths(codes.data(), static_cast<int>(codes.size()), advances.data()))
        std::fill(advances.begin(), advances.end(), 0);
    std::map<uint16_t, int32_t> byGlyph;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (advances[i] != 0)
            byGlyph[codeMap_[codes[i]]] = static_cast<int32_t>(std::trunc(info_->ScaleTo1000(advances[i])));
    }
    auto w = std::make_unique<CPDFArray>();
    for (auto run = byGlyph.begin(); run != byGlyph.end();) {
        auto end = std::next(run);
        auto consecutive = [&](auto at) { return at != byGlyph.end() && at->first == std::prev(at)->first + 1; };
        // The first two glyphs of a run decide its form: equal widths start a range, anything else
        // a list. Widths 500, 500, 500, 600, 700 for glyphs 3 to 7 give "3 5 500 6 [600 700]". A
        // glyph without a neighbour becomes a list of one.
        const bool same = consecutive(end) && end->second == run->second;
        while (consecutive(end) && (!same || end->second == run->second))
            ++end;
        auto push = [&](std::unique_ptr<CPDFObject> value, CPDFArray& into) {
            if (!into.PushObj(doc_, std::move(value)))
                CPDFTyping::ThrowEmpty();
        };
        push(NewInt(run->first), *w);
        if (same) {
            push(NewInt(std::prev(end)->first), *w);
            push(NewInt(run->second), *w);
        } else {
            auto list = std::make_unique<CPDFArray>();
            for (auto at = run; at != end; ++at)
                push(NewInt(at->second), *list);
            push(std::move(list), *w);
        }
        run = end;
    }
    // W2 is keyed by CID, and the CIDs now mean glyph indices, so old vertical metrics would apply
    // to the wrong glyphs.
    descendant_->RemoveObj(doc_, "DW2");
    descendant_->RemoveObj(doc_, "W2");
    if (!descendant_->Set_DW(kDefaultWidth) || !descendant_->Set_W(std::move(w)))
        CPDFTyping::ThrowEmpty();
}
