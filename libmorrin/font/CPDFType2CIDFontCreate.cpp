// CPDFType2CIDFont: composite fonts made from installed TrueType fonts, and
// the W array built from their advance widths.
#include <cmath>
#include <vector>

#include "CPDFCIDFont.h"
#include "CPDFCIDSysInfo.h"
#include "CPDFFontDesc.h"
#include "CPDFType0Font.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/CMapFile.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace fonttyping;

namespace {

// Makes composite fonts from the information of an installed TrueType font and fills the W array
// of their descendant. CreateFont looks up the font, settles the CMap name, creates the descendant
// with its base font name, system info and descriptor, and hands it to MakeComposite. CreateWidths
// works later on an existing dictionary: it empties W and refills it with fixed ranges or with
// groups measured through CodeWidths. The helpers signal failure by throwing, so they must run
// inside an operation given to Report or Guard.
constexpr const char* kClassName = "CPDFType2CIDFont";
constexpr size_t kFontNameSize = 256;
constexpr int32_t kFixedWidth = 500;
constexpr uint16_t kLastSimpleCode = 255;

// The Encoding CMaps of the code pages, first set bit first.
struct CodePageCMap
{
    uint32_t bit;
    const char* proportional;
    const char* other;
};
constexpr CodePageCMap kCodePageCMaps[] = {
    {TTFInfo::kCodePageJapanese, "90msp-RKSJ-H", "90ms-RKSJ-H"},
    {TTFInfo::kCodePageChineseSimplified, "GBK-EUC-H", "GBK-EUC-H"},
    {TTFInfo::kCodePageKoreanWansung, "KSCms-UHC-HW-H", "KSCms-UHC-H"},
    {TTFInfo::kCodePageChineseTraditional, "ETenms-B5-H", "ETen-B5-H"},
    {TTFInfo::kCodePageKoreanJohab, "KSCms-UHC-HW-H", "KSCms-UHC-H"},
    {TTFInfo::kCodePageSymbol, "Identity-H", "Identity-H"},
};

// One group of W: the codes first..last written from firstCID on.
struct WidthGroup
{
    uint16_t firstCode;
    uint16_t lastCode;
    // Codes and CIDs advance together, so a code lands on firstCID + (code - firstCode). In the
    // group {0x20, 0x7D, 1}, code 0x41 gets CID 1 + 0x21 = 34, and the last code, 0x7D, gets CID
    // 94.
    int32_t firstCID;
};
// The proportional Latin, half-width Latin and half-width katakana CIDs of Adobe-Japan1, and CID 631.
constexpr WidthGroup kProportionalGroups[] = {
    {0x20, 0x7D, 1},
    {0x20, 0x7E, 231},
    {0xA0, 0xDF, 326},
    {0x7E, 0x7E, 631},
};
// The CIDs of a fixed-pitch font, all kFixedWidth wide: 1..94, 231..389 and 631.
constexpr int32_t kFixedRanges[][2] = {{1, 94}, {231, 389}, {631, 631}};

// The single-byte half-width katakana codes and the Unicode value of the first.
constexpr uint16_t kFirstKatakanaCode = 0xA1;
constexpr uint16_t kLastKatakanaCode = 0xDF;
constexpr uint16_t kFirstKatakanaUnicode = 0xFF61;
// 0xDF - 0xA1 + 1 = 63 codes, which match U+FF61..U+FF9F one to one.
constexpr int kKatakanaCount = kLastKatakanaCode - kFirstKatakanaCode + 1;

// Advance widths of the codes 0..255 in 1000 units, the half-width katakana
// codes measured on their own glyphs (U+FF61..U+FF9F) when the font file can
// be read: the 256 widths of the information are those of Windows-1252.
class CodeWidths
{
public:
    explicit CodeWidths(const TTFInfo& info) : info_(info)
    {
        uint16_t codes[kKatakanaCount];
        for (int i = 0; i < kKatakanaCount; ++i)
            codes[i] = static_cast<uint16_t>(kFirstKatakanaUnicode + i);
        // The 63 glyphs are asked for in one call, so they count as measured together or not at
        // all. When the call fails, Of falls back to the widths of the information for these codes
        // too.
        hasKatakana_ = info.GetAdvanceWidths(codes, kKatakanaCount, katakana_);
    }

    int32_t Of(uint16_t code) const
    {
        uint16_t advance = 0;
        if (code > kLastSimpleCode)
            return 0;
        // The group of W that starts at 0xA0 has one code below this range. 0xA0 therefore takes
        // its width from the information, while 0xA1 reads katakana_[0].
        if (hasKatakana_ && code >= kFirstKatakanaCode && code <= kLastKatakanaCode)
            advance = katakana_[code - kFirstKatakanaCode];
        else if (!info_.GetAdvanceWidth(code, &advance))
            return 0;
        // The fraction is cut off, not rounded: a scaled width of 556.6 is written as 556.
        return static_cast<int32_t>(std::trunc(info_.ScaleTo1000(advance)));
    }

private:
    // Borrowed, so the information must outlive this object.
    const TTFInfo& info_;
    bool hasKatakana_ = false;
    uint16_t katakana_[kKatakanaCount] = {};
};

// Turns a refused push into a throw, so that the callers can append numbers in a row without
// checking each one.
void Push(CPDFDoc* doc, CPDFArray& array, int32_t value)
{
    if (!array.PushObj(doc, NewInt(value)))
        CPDFTyping::ThrowEmpty();
}

// Appends one group: "cid cid width" for a single code, else "cid [widths]".
void AddWidths(CPDFDoc* doc, const CodeWidths& widths, CPDFArray& w, const WidthGroup& group)
{
    // The group {0x7E, 0x7E, 631} takes this form and is written as "631 631 width", a range of
    // one CID.
    if (group.firstCode == group.lastCode) {
        Push(doc, w, group.firstCID);
        Push(doc, w, group.firstCID);
        Push(doc, w, widths.Of(group.firstCode));
        return;
    }
    // The list is filled before its first CID goes into W. If a width cannot be pushed, W is not
    // left with a CID that has no list behind it.
    auto list = std::make_unique<CPDFArray>();
    for (uint16_t code = group.firstCode; code <= group.lastCode; ++code)
        Push(doc, *list, widths.Of(code));
    Push(doc, w, group.firstCID);
    if (!w.PushObj(doc, std::move(list)))
        CPDFTyping::ThrowEmpty();
}

// Joins the PostScript name of the font file with the style split off the requested name. The name
// part of the split is not used. Either step can refuse, for which this throws instead of
// returning an empty name.
std::string BaseFontOf(const TTFInfo& info, const CPDFName& fontName)
{
    char name[kFontNameSize];
    char style[kFontNameSize];
    char baseFont[2 * kFontNameSize];
    if (!TTFInfo::SplitFontName(fontName.GetText(), name, sizeof name, style, sizeof style) ||
        !TTFInfo::MakeBaseFontName(baseFont, sizeof baseFont, info.postScriptName.GetText(), style))
        CPDFTyping::ThrowEmpty();
    return baseFont;
}

} // namespace

const char* CPDFType2CIDFont::CMapNameOfCodePages(const TTFInfo& info)
{
    bool proportional = info.IsProportional();
    for (const CodePageCMap& row : kCodePageCMaps) {
        // The order of the table decides when several bits are set: a font with both the Japanese
        // and the simplified Chinese bit gets a Japanese CMap. Only the first word of the range is
        // tested.
        if (info.codePageRange[0] & row.bit)
            return proportional ? row.proportional : row.other;
    }
    return nullptr;
}

std::unique_ptr<CPDFFont> CPDFType2CIDFont::CreateFont(CPDFDoc* doc, const CPDFName& fontName,
                                                       const CPDFName& encodingName)
{
    CPDFFontHost* lib = FontHostOf(doc);
    TTFInfo* info = nullptr;
    CMapFile* cmap = nullptr;
    TempString cmapName;
    // The lookups run under Report, so a missing font, code page or CMap leaves a message in the
    // document's record. The lambda fills info, cmap and cmapName for the building stage below,
    // which may use them only once found is true.
    bool found = Report(doc, kClassName, "CreateFont", false, [&] {
        info = lib ? lib->GetTTFInfo(fontName.GetText()) : nullptr;
        if (!info)
            ThrowMessage(kClassName, "CreateFont", 3, "TrueType info not found: %s", fontName.GetText());
        // The code page is tested before the caller's encoding name is looked at. A font without a
        // known code page fails here even if an encoding name was given.
        const char* chosen = CMapNameOfCodePages(*info);
        if (!chosen)
            ThrowMessage(kClassName, "CreateFont", 3, "unknown TrueType encoding: %s", fontName.GetText());
        cmapName.AssignCStr(encodingName.GetLength() > 0 ? encodingName.GetText() : chosen);
        cmap = lib->GetCMapFile(cmapName);
        if (!cmap)
            ThrowMessage(kClassName, "CreateFont", 3, "CMap file not found: %s", cmapName.GetText());
        return true;
    });
    if (!found)
        return nullptr;
    // A failure from here on leaves the record cleared: nothing names it.
    std::unique_ptr<CPDFFont> font;
    CPDFTyping::Guard([&] {
        std::string baseFont = BaseFontOf(*info, fontName);
        auto desc = CPDFFontDesc::CreateFromTTFInfo(doc, CPDFName(info->postScriptName.GetText()), info);
        auto descendant = std::make_unique<CPDFType2CIDFont>();
        // The descriptor is tested first, since Create takes it over. Returning false leaves font
        // null, which is what the code after Guard goes by.
        if (!desc || !descendant->Create(doc, baseFont.c_str(), SysInfoOf(doc, *cmap), std::move(desc)))
            return false;
        font = MakeComposite(doc, baseFont.c_str(), std::move(descendant), cmapName.GetText());
        return true;
    });
    if (!font && doc)
        HostOf(doc)->ClearErrorCode();
    return font;
}

bool CPDFType2CIDFont::Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                              std::unique_ptr<CPDFFontDesc> desc)
{
    return CreateCID(doc, baseFont, std::move(sysInfo), std::move(desc), "CIDFontType2");
}

bool CPDFType2CIDFont::CreateWidths()
{
    CPDFDoc* doc = GetOwner();
    CPDFFontHost* lib = FontHostOf(doc);
    return Report(doc, kClassName, "CreateWidths", false, [&] {
        CPDFName* baseFont = Get_BaseFont();
        if (!baseFont)
            ThrowGetter(kClassName, "CreateWidths", "Get_BaseFont");
        CPDFObjRef reference;
        CPDFArray* w = Get_W(&reference);
        // W can be absent, direct or held through a reference. An absent one is stored first and
        // then fetched again, because Set_W takes ownership of the new array. A referenced one is
        // announced to the document through UpdateObj before its elements change.
        if (!w) {
            if (!Set_W(std::make_unique<CPDFArray>()))
                CPDFTyping::ThrowEmpty();
            w = Get_W();
        } else if (reference.IsValid() && !HostOf(doc)->UpdateObj(reference)) {
            CPDFTyping::ThrowEmpty();
        }
        // Removing from the end keeps the remaining indices valid.
        for (int index = w->GetCount() - 1; index >= 0; --index)
            w->RemoveObj(doc, index);
        TTFInfo* info = lib ? lib->GetTTFInfo(baseFont->GetText()) : nullptr;
        if (!info)
            ThrowMessage(kClassName, "CreateWidths", 3, "undefined TrueType font: %s", baseFont->GetText());
        // A fixed-pitch font needs no measuring. W becomes three triples of first CID, last CID
        // and width: 1 94 500, 231 389 500 and 631 631 500.
        if (!info->IsProportional()) {
            for (const auto& range : kFixedRanges) {
                Push(doc, *w, range[0]);
                Push(doc, *w, range[1]);
                Push(doc, *w, kFixedWidth);
            }
            return true;
        }
        CodeWidths widths(*info);
        for (const WidthGroup& group : kProportionalGroups)
            AddWidths(doc, widths, *w, group);
        return true;
    });
}

bool CPDFType2CIDFont::Set_CIDToGIDMap(std::unique_ptr<CPDFStream> stream)
{
    CPDFObjRef reference;
    // PDF requires a stream to be an indirect object, so the value is stored as one whatever the
    // caller does. The reference stays local and only the result is handed back.
    return Set(*this, GetOwner(), "CIDToGIDMap", std::move(stream), true, &reference);
}
