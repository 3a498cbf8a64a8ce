// TTFInfo and OldTTFInfo: the index of installed fonts, names and metrics read
// from font files, the built-in Japanese fonts, and faces by family name.
#include <memory>
#include <sstream>

#include "FontTestSupport.h"
#include "base/OwnedValue.h"
#include "pdfdoc/CPDFLib.h"
#include "fontfile/OldTTFInfo.h"
#include "fontfile/TTFInfo.h"

namespace {

using namespace fonttest;

// Both names are written as Shift-JIS bytes, two to a character, so they do not depend on the
// encoding of the source.
const char* const kMSMincho = "\x82\x6c\x82\x72\x96\xbe\x92\xa9";              // ＭＳ明朝
const char* const kMorrinJapanese = "\x83\x82\x83\x8a\x83\x93\x83\x65\x83\x58\x83\x67"; // モリンテスト

// An empty folder name is passed on as null, which makes the library use the installed fonts
// instead of a given folder.
std::unique_ptr<CPDFLib> LibWithFonts(const std::string& folder)
{
    return CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, folder.empty() ? nullptr : folder.c_str(), -1);
}

TEST(TTFInfo, NamesGiveKeysWithoutBlanksAndStyle)
{
    // The key is the name up to the comma without its 0x20 blanks. Tabs stay, and so does the
    // two-byte blank 0x81 0x40. The literal holding that blank is split before the B, which would
    // otherwise be read as part of the hex escape.
    struct Case
    {
        const char* name;
        const char* key;
    } cases[] = {
        {"MS Mincho,Bold", "MSMincho"}, {"MSMincho", "MSMincho"}, {"MS Gothic,Bold", "MSGothic"},
        {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "\x82\x6c\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4e"},
        {"A\x81\x40" "B", "A\x81\x40" "B"}, {"Tab\tName", "Tab\tName"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OldTTFInfo::NormalizeFontName(c.name).ToString(), c.key) << c.name;
}

TEST(TTFInfo, SplitsAndJoinsFontNamesWithinTheirBuffers)
{
    // Eight bytes hold seven characters and the terminator, so Arial fits and the 12 characters of
    // LongFontName do not.
    char name[8], style[8];
    EXPECT_TRUE(TTFInfo::SplitFontName("Arial,Bold", name, sizeof name, style, sizeof style));
    EXPECT_STREQ(name, "Arial");
    EXPECT_STREQ(style, "Bold");
    // A caller that does not want the style may pass a null buffer of size 0.
    EXPECT_TRUE(TTFInfo::SplitFontName("Arial", name, sizeof name, nullptr, 0));
    EXPECT_FALSE(TTFInfo::SplitFontName("LongFontName,B", name, sizeof name, style, sizeof style));
    // Arial,Bold needs 11 bytes with its terminator and fits in 12; Arial,BoldItalic needs 17 and
    // gives null. An empty style leaves out the comma too.
    char out[12];
    EXPECT_STREQ(TTFInfo::MakeBaseFontName(out, sizeof out, "Arial", "Bold"), "Arial,Bold");
    EXPECT_STREQ(TTFInfo::MakeBaseFontName(out, sizeof out, "Arial", ""), "Arial");
    EXPECT_EQ(TTFInfo::MakeBaseFontName(out, sizeof out, "Arial", "BoldItalic"), nullptr);
}

TEST(TTFInfo, BuiltInFontsHaveTheirMetricsAndWidthPattern)
{
    struct Case
    {
        const char* key;
        const char* postScriptName;
        // The advance of a full-width character, equal to the em in each of these cases;
        // half-width characters get half of it.
        uint16_t unitsPerEm, full;
        int16_t capHeight;
    } cases[] = {
        {"HeiseiMin-W3", "HeiseiMin-W3", 1000, 1000, 709},
        {"HeiseiKakuGo-W5", "HeiseiKakuGo-W5", 1000, 1000, 737},
        {kMSMincho, "MS-Mincho", 256, 256, 175},
        {"\x82\x6c\x82\x72\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "MS-PGothic", 256, 256, 197},
    };
    for (const Case& c : cases) {
        TTFInfo info;
        ASSERT_TRUE(info.DefineBuiltIn(c.key)) << c.postScriptName;
        EXPECT_EQ(info.postScriptName.ToString(), c.postScriptName);
        EXPECT_EQ(info.unitsPerEm, c.unitsPerEm);
        EXPECT_EQ(info.capHeight, c.capHeight);
        // The fonts of 256 units are keyed by their full name, so normalizing that name must lead
        // back to the key. The others are keyed by their PostScript name.
        if (c.unitsPerEm == 256) {
            EXPECT_EQ(OldTTFInfo::NormalizeFontName(info.fullName.GetText()).ToString(), c.key);
        }
        EXPECT_EQ(info.lastCharIndex, 0xFFEE);
        // Codes 32, 65, 160 and 254 are half width, so 128 for a font of 256 units. The samples
        // 127, 159, 167, 215 and 247 are full width, and both ends, 0 and 255, have no width.
        struct Width
        {
            uint16_t code, width;
        } widths[] = {{0, 0}, {1, c.full}, {31, c.full}, {32, uint16_t(c.full / 2)}, {65, uint16_t(c.full / 2)},
                      {127, c.full}, {159, c.full}, {160, uint16_t(c.full / 2)}, {167, c.full}, {215, c.full},
                      {247, c.full}, {254, uint16_t(c.full / 2)}, {255, 0}};
        for (const Width& w : widths) {
            // Starting from 1 makes sure that an expected width of 0 was really written.
            uint16_t width = 1;
            ASSERT_TRUE(info.GetAdvanceWidth(w.code, &width));
            EXPECT_EQ(width, w.width) << c.postScriptName << " " << w.code;
        }
        uint16_t width = 0;
        // Single widths end at 255 even though lastCharIndex is 0xFFEE.
        EXPECT_FALSE(info.GetAdvanceWidth(256, &width));
        const uint16_t codes[] = {65};
        // The call for several codes fails for a built-in font even with code 65, which
        // GetAdvanceWidth answers, so callers must check its result.
        EXPECT_FALSE(info.GetAdvanceWidths(codes, 1, &width));
    }
    TTFInfo info;
    // DefineBuiltIn goes by the key alone; this PostScript name is not one.
    EXPECT_FALSE(info.DefineBuiltIn("MS-Mincho"));
    EXPECT_FALSE(info.DefineBuiltIn(""));
}

TEST(TTFInfo, TheContextFindsFontsOfItsFontFolderByFullNameAndPostScriptName)
{
    auto lib = LibWithFonts(testsupport::Fixture("fonts"));
    ASSERT_NE(lib, nullptr);
    // The style and the blanks are dropped before the search, so this asks for the key
    // MorrinTestLocaLong.
    TTFInfo* info = lib->GetTTFInfo("Morrin Test LocaLong,Bold");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->postScriptName.ToString(), "MorrinTest-LocaLong");
    EXPECT_EQ(info->file.path.ToString(), testsupport::Fixture("fonts") + "/loca-long.ttf");
    // A font in a file of its own has the index -1; members of a collection count from 0.
    EXPECT_EQ(info->file.collectionIndex, -1);
    EXPECT_EQ(info->unitsPerEm, 1000);
    EXPECT_EQ(info->capHeight, 712);
    EXPECT_EQ(info->xHeight, 480);
    EXPECT_EQ(info->ascender, 800);
    EXPECT_EQ(info->descender, -200);
    uint16_t width = 0;
    ASSERT_TRUE(info->GetAdvanceWidth('B', &width));
    EXPECT_EQ(width, 620);
    // A width of 0 comes with success here, so the result alone does not tell that a character has
    // an advance.
    ASSERT_TRUE(info->GetAdvanceWidth('C', &width));
    EXPECT_EQ(width, 0);
    const uint16_t codes[] = {'A', 'x', 0x3042, 0x4E00, 'C'};
    // Filled with 9 so that the 0 expected for C must have been written by the call.
    uint16_t widths[5] = {9, 9, 9, 9, 9};
    ASSERT_TRUE(info->GetAdvanceWidths(codes, 5, widths));
    EXPECT_EQ(std::vector<uint16_t>(widths, widths + 5), std::vector<uint16_t>({600, 480, 1000, 620, 0}));
    // Found again under its PostScript name and under the key.
    EXPECT_EQ(lib->GetTTFInfo("MorrinTest-LocaLong"), info);
    EXPECT_EQ(lib->GetTTFInfo("MorrinTestLocaLong"), info);

    // A Japanese full name comes first; the family name only from a Macintosh Roman record.
    TTFInfo* names = lib->GetTTFInfo(kMorrinJapanese);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->postScriptName.ToString(), "MorrinTest-Names");
    EXPECT_EQ(names->familyName.ToString(), "Morrin Mac Family");
    // The collection is listed after the plain fonts, so its member wins.
    TTFInfo* member = lib->GetTTFInfo("Morrin Test OS2v3");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->familyName.ToString(), "Morrin Test");
    EXPECT_EQ(member->file.path.ToString(), testsupport::Fixture("fonts") + "/pair.ttc");
    EXPECT_EQ(member->file.collectionIndex, 1);
    ASSERT_TRUE(member->GetAdvanceWidths(codes, 5, widths));
    EXPECT_EQ(widths[0], 600);
}

TEST(TTFInfo, BuiltInFontsAnswerWhenNoFileHasTheName)
{
    auto lib = LibWithFonts(testsupport::Fixture("fonts"));
    // The order matters: the PostScript name finds nothing until the font has been defined through
    // its key. After that the same name gives the same object.
    EXPECT_EQ(lib->GetTTFInfo("MS-Mincho"), nullptr);
    TTFInfo* mincho = lib->GetTTFInfo(kMSMincho);
    ASSERT_NE(mincho, nullptr);
    EXPECT_EQ(mincho->postScriptName.ToString(), "MS-Mincho");
    EXPECT_EQ(lib->GetTTFInfo("MS-Mincho"), mincho);
    EXPECT_EQ(lib->GetTTFInfo("No Such Font"), nullptr);
}

TEST(TTFInfo, IndexesEveryMemberOfACollectionAndSkipsFontsWithoutOS2)
{
    TTFInfo::FileIndex index;
    // The index holds pointers to FileInfo, and the callback deletes them with it.
    index.SetDestroyCallback(DeleteOwnedValue<TTFInfo::FileInfo>);
    ASSERT_TRUE(TTFInfo::ScanFontFile(testsupport::Fixture("fonts/pair.ttc").c_str(), &index));
    ASSERT_EQ(index.GetCount(), 2);
    EXPECT_EQ(index.Find(TempString::CreateFromCStr("MorrinTestLocaShort")).GetValue()->collectionIndex, 0);
    EXPECT_EQ(index.Find(TempString::CreateFromCStr("MorrinTestOS2v3")).GetValue()->collectionIndex, 1);
    // A file that cannot be opened is no error for the scan: it returns true and leaves the index
    // as it was, so one bad file need not end the scan of a folder.
    EXPECT_TRUE(TTFInfo::ScanFontFile("/nonexistent.ttf", &index));
    EXPECT_EQ(index.GetCount(), 2);

    ScratchDir dir;
    TTFFile font;
    ASSERT_TRUE(font.Open(testsupport::Fixture("fonts/loca-short.ttf").c_str(), nullptr));
    // The font is otherwise complete, so the missing OS/2 table is the only reason for the null
    // below.
    font.RemoveTable(TTFFile::MakeTag("OS/2"));
    ASSERT_TRUE(font.Save(dir.File("no-os2.ttf").c_str(), nullptr));
    auto lib = LibWithFonts(dir.Path());
    EXPECT_EQ(lib->GetTTFInfo("Morrin Test LocaShort"), nullptr);
}

// fontTools' unitsPerEm, hhea ascender and the advance of 'A' of an installed font.
std::string FontToolsMetrics(const std::string& path)
{
    // Python prints the three numbers with blanks between them and a newline at the end. Error
    // output is dropped, so a failure shows up as text that does not match.
    return testsupport::RunCommand("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f=TTFont('" + path +
                                   "'); print(f['head'].unitsPerEm, f['hhea'].ascent, f['hmtx'][f.getBestCmap()[65]][0])\" "
                                   "2>/dev/null");
}

TEST(TTFInfo, InstalledFontsComeFromFontconfigsFolders)
{
    auto lib = LibWithFonts("");
    TTFInfo* gothic = lib->GetTTFInfo("IPAGothic");
    // Without the font or the Python module there is nothing to compare, so the test ends early.
    if (!testsupport::JudgeFound(gothic, "IPA Gothic (fonts-ipafont)") ||
        !testsupport::HasPythonModule("fontTools", "python3-fonttools"))
        return;
    // Builds the same line as the Python command, newline included, so that the two can be
    // compared as text.
    std::ostringstream ours;
    uint16_t width = 0;
    ASSERT_TRUE(gothic->GetAdvanceWidth('A', &width));
    ours << gothic->unitsPerEm << " " << gothic->ascender << " " << width << "\n";
    EXPECT_EQ(ours.str(), FontToolsMetrics(gothic->file.path.ToString()));
    EXPECT_EQ(gothic->postScriptName.ToString(), "IPAGothic");
}

TEST(OldTTFInfo, FindsFacesByFamilyAndMeasuresThemAtAThousandUnits)
{
    // The part behind the comma does not take part in the search, and faceName holds the family
    // alone.
    auto face = OldTTFInfo::DefineByName(testsupport::Fixture("fonts").c_str(), "Morrin Test,Bold");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->faceName.ToString(), "Morrin Test");
    const OldTTFInfo::OutlineTextMetrics* metrics = face->GetOutlineTextMetrics();
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(metrics->otmMacAscent, 800);
    EXPECT_EQ(metrics->otmMacDescent, -200);
    // Asking again gives the same pointer, so the metrics are kept in the face and not built for
    // each call.
    EXPECT_EQ(face->GetOutlineTextMetrics(), metrics);
    // The family must match as a whole; the beginning of a name is not enough.
    EXPECT_EQ(OldTTFInfo::DefineByName(testsupport::Fixture("fonts").c_str(), "Morrin"), nullptr);

    // The fixture has 1000 units already, so only this font shows the scaling: 1901 * 1000 / 2048
    // is 928.2, which gives 928. A null folder means the installed fonts.
    auto dejavu = OldTTFInfo::DefineByName(nullptr, "DejaVu Sans");
    if (!testsupport::JudgeFound(dejavu != nullptr, "DejaVu Sans (fonts-dejavu-core)"))
        return;
    // DejaVu Sans: ascender 1901 of 2048 units.
    EXPECT_EQ(dejavu->GetOutlineTextMetrics()->otmMacAscent, 928);
    EXPECT_EQ(dejavu->GetOutlineTextMetrics()->otmMacDescent, -236);
    EXPECT_EQ(OldTTFInfo::DefineByName(nullptr, "No Such Family At All"), nullptr);
}

} // namespace
