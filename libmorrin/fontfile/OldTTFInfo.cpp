// OldTTFInfo: font-name keys, the installed outline faces by family (fontconfig,
// or the fonts of one folder) and their ascent and descent at an em of 1000.
#include "OldTTFInfo.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <string>
#include <vector>

#include "FontFileFailure.h"
#include "TTFFile_metrics.h"
#include "TTFInfo.h"
#include "base/CodePage.h"
#include "base/FileUtil.h"

namespace {

// Finds an installed outline font by family name and reports its vertical metrics. DefineByName
// gathers candidate faces from a folder or, without one, from fontconfig, and compares normalized
// names until one matches. The object it returns holds just the face's name, path and collection
// index. The font file is opened again when metrics are first asked for, and the result is then
// kept in the object.
struct Face
{
    std::string family; // host text
    std::string path;
    int32_t index;
};

// UTF-8 text as UTF-16 codes of the basic plane; other characters are dropped.
std::vector<uint16_t> DecodeUTF8(const char* text)
{
    std::vector<uint16_t> codes;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c;) {
        uint32_t code = *c;
        // The lead byte tells how many continuation bytes follow; -1 marks a stray continuation
        // byte, which is skipped.
        int extra = code < 0x80 ? 0 : code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : -1;
        ++c;
        if (extra < 0)
            continue;
        // Strips the length bits of the lead byte. For E3 81 82 this leaves 3, and the loop below
        // builds 0xC1 and then 0x3042.
        code &= extra == 0 ? 0x7F : (0x3F >> extra);
        // Stopping at the first byte that is no continuation keeps a cut-off sequence from
        // swallowing the next character or running past the closing zero.
        for (int i = 0; i < extra && (*c & 0xC0) == 0x80; ++i, ++c)
            code = (code << 6) | (*c & 0x3F);
        if (code <= 0xFFFF)
            codes.push_back(static_cast<uint16_t>(code));
    }
    codes.push_back(0);
    return codes;
}

std::string UTF8ToHostText(const char* text)
{
    std::vector<uint16_t> codes = DecodeUTF8(text);
    // The first call, without an output buffer, only measures; the second converts into a string
    // one byte longer than that, and the resize cuts the extra byte off.
    int needed = UnicodeToShiftJIS(nullptr, codes.data(), 0);
    if (needed <= 0)
        return "";
    std::string host(static_cast<size_t>(needed) + 1, '\0');
    UnicodeToShiftJIS(host.data(), codes.data(), needed + 1);
    host.resize(static_cast<size_t>(needed));
    return host;
}

// The outline faces fontconfig lists, each family name of each face.
std::vector<Face> FontconfigFaces()
{
    std::vector<Face> faces;
    if (!InitFontconfig())
        return faces;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_OUTLINE, nullptr);
    // The list carries only the properties named in the object set, so a property read in the loop
    // must be named there too.
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcBool outline = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcChar8* family = nullptr;
        // A font may carry several family names, for instance in different languages; one entry
        // for each lets any of them match. The strings belong to the font set, so they are copied
        // before it is destroyed.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
            faces.push_back({UTF8ToHostText(reinterpret_cast<const char*>(family)), reinterpret_cast<const char*>(file),
                             IsTTCFile(reinterpret_cast<const char*>(file)) ? index : -1});
    }
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return faces;
}

// The faces of the fonts in one folder, by the family names of their name tables.
std::vector<Face> FolderFaces(const char* folder)
{
    std::vector<Face> faces;
    TempList<TempString> files;
    for (const char* pattern : {"*.ttf", "*.ttc", "*.otf"})
        SearchFiles(&files, nullptr, folder, pattern, false, nullptr, nullptr);
    for (const TempString& path : files) {
        // Name 1 is the family name in a font's name table. A null font or a missing name adds
        // nothing, and the text is copied while the font is still open.
        auto enter = [&](TTFFile* font, int32_t index) {
            const char* family = font ? TTFInfo::GetNameString(font, 1, false) : nullptr;
            if (family)
                faces.push_back({family, path.ToString(), index});
        };
        if (IsTTCFile(path.GetText())) {
            TTCFile collection;
            if (collection.Open(path.GetText(), nullptr)) {
                // The member number is stored as the face index, so that the same member can be
                // opened later; plain files get -1.
                for (int i = 0; i < collection.GetMemberCount(); ++i)
                    enter(collection.GetMember(i), i);
            }
            continue;
        }
        TTFFile font;
        if (font.Open(path.GetText(), nullptr))
            enter(&font, -1);
    }
    return faces;
}

// Scales font units to the common em, rounding to the nearest whole number: 1802 at 2048 units per
// em gives 879.88, thus 880. The caller must rule out a zero unitsPerEm.
int32_t ToThousandths(int32_t value, uint16_t unitsPerEm)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * OldTTFInfo::kEmHeight / unitsPerEm));
}

} // namespace

// Turns "MS Gothic,Bold" into "MSGothic"; letter case is kept, and a null name gives an empty key.
// Working byte by byte also suits Shift-JIS text, whose second bytes start at 0x40 and so cannot
// be mistaken for a blank or comma.
TempString OldTTFInfo::NormalizeFontName(const char* name)
{
    TempString key;
    if (!name)
        return key;
    for (const char* c = name; *c && *c != ','; ++c) {
        if (*c != ' ')
            key.AppendChar(*c);
    }
    return key;
}

// Lists the faces anew on each call with a name and hands the caller a new object for the first
// match, or null.
std::unique_ptr<OldTTFInfo> OldTTFInfo::DefineByName(const char* fontFolder, const char* name)
{
    if (!name)
        return nullptr;
    TempString key = NormalizeFontName(name);
    std::vector<Face> faces = fontFolder && *fontFolder ? FolderFaces(fontFolder) : FontconfigFaces();
    for (const Face& face : faces) {
        // Both sides are normalized, so blanks and style suffixes do not prevent a match.
        if (!TempString::Equals(NormalizeFontName(face.family.c_str()), key))
            continue;
        auto info = std::make_unique<OldTTFInfo>();
        info->faceName.AssignCStr(face.family.c_str());
        info->facePath.AssignCStr(face.path.c_str());
        info->faceIndex = face.index;
        return info;
    }
    return nullptr;
}

const OldTTFInfo::OutlineTextMetrics* OldTTFInfo::GetOutlineTextMetrics()
{
    // A nonzero otmSize marks the metrics as already filled, so the file is not opened again.
    if (outlineMetrics.otmSize != 0)
        return &outlineMetrics;
    FailSoft([&] {
        TTFInfo::FileInfo source(facePath.GetText(), faceIndex);
        // Both holders stay in scope until the table values have been read.
        TTCFile collection;
        TTFFile plain;
        TTFFile* font = TTFInfo::DoOpen(&source, collection, plain);
        auto* head = static_cast<TTFFile::Table_head*>(font->GetTable(TTFFile::MakeTag("head")));
        auto* hhea = static_cast<TTFFile::Table_hhea*>(font->GetTable(TTFFile::MakeTag("hhea")));
        // The zero check protects the division in ToThousandths.
        if (!head || !hhea || head->unitsPerEm == 0)
            return false;
        OutlineTextMetrics metrics;
        metrics.otmSize = sizeof metrics;
        metrics.otmEMSquare = kEmHeight;
        metrics.otmMacAscent = metrics.otmAscent = ToThousandths(hhea->ascender, head->unitsPerEm);
        metrics.otmMacDescent = metrics.otmDescent = ToThousandths(hhea->descender, head->unitsPerEm);
        // Assigned only once complete, so an attempt that ends early leaves otmSize at 0 and the
        // next call tries again.
        outlineMetrics = metrics;
        return true;
    });
    // The pointer is not null even after a failure; callers can tell by otmSize being 0. It points
    // into this object and must not outlive it.
    return &outlineMetrics;
}
