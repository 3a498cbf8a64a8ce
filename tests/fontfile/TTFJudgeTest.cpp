// Fonts written by the library, judged by fontTools and FreeType: every member
// of real and synthetic fonts saved by fontcheck loads, keeps its table bytes
// and checksums, and maps every code to the glyph fontTools finds.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "base/FileUtil.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_cmap.h"
#include "fontfile/TTFFile_metrics.h"

namespace {

using namespace fonttest;

// Names without a leading slash are fixtures of the test tree, the absolute ones are fonts
// installed on the system. A font that is absent fails the test instead of being passed over, so a
// new entry must also be one the install script provides.
const char* const kFonts[] = {
    "fonts/cmap-formats.ttf",
    "fonts/loca-short.ttf",
    "fonts/loca-long.ttf",
    "fonts/os2-v4.ttf",
    "fonts/names.ttf",
    "fonts/cff.otf",
    "fonts/pair.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
};

std::string PathOf(const char* font)
{
    // Only the first character decides: a leading slash means the path is used as it stands.
    return font[0] == '/' ? font : testsupport::Fixture(font);
}

// fontTools' verdict on each file of paths, judged in one run (the members of a
// collection share their glyphs, which it decompiles once): the first line, and code ->
// glyph of its best cmap.
struct FontToolsVerdict
{
    std::string first;
    std::map<uint32_t, uint32_t> best;
};

std::vector<FontToolsVerdict> Judge(const std::vector<std::string>& paths)
{
    // Each path goes into single quotes for the shell, so a path holding a single quote would
    // break the command.
    std::string command = "/usr/bin/python3 " VESK_TEST_SOURCE "/tools/fontjudge.py";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    int status = -1;
    const std::string output = testsupport::RunCommand(command + " 2>&1", &status);
    // Sized to paths up front, so verdicts[i] belongs to paths[i] even when the run fails or
    // prints too little.
    std::vector<FontToolsVerdict> verdicts(paths.size());
    std::istringstream lines(output);
    for (FontToolsVerdict& verdict : verdicts) {
        // There is one exit status for the whole run, so a failure marks each verdict. The text
        // begins with "failed: ", which the caller's "ok " test rejects and prints, cut to 400
        // characters.
        if (status != 0) {
            verdict.first = "failed: " + output.substr(0, 400);
            continue;
        }
        std::getline(lines, verdict.first);
        std::string line;
        // A line "--" closes the block of one file; the next verdict's first line is read right
        // after it.
        while (std::getline(lines, line) && line != "--") {
            uint32_t code = 0, glyph = 0;
            // A line that does not start with two numbers is skipped. The line "65 36" stores
            // best[65] = 36.
            if (std::istringstream(line) >> code >> glyph)
                verdict.best[code] = glyph;
        }
    }
    return verdicts;
}

// FreeType's glyph count of the file, -1 when it does not load.
long FreeTypeGlyphs(const std::string& path)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return -1;
    FT_Face face = nullptr;
    long glyphs = -1;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        glyphs = face->num_glyphs;
        // Loading the last glyph reaches the far end of the glyph data, which opening the face
        // alone need not read. FT_LOAD_NO_SCALE lets it load without a character size having been
        // set.
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(glyphs - 1), FT_LOAD_NO_SCALE) != 0)
            glyphs = -1;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyphs;
}

// Copies the bytes out, so the result can be compared without depending on the entry's own buffer.
Bytes TableBytes(TTFFile::TDEntry* entry)
{
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    TTFFile::TDEntry::GetData(entry, &bytes, &length);
    return Bytes(bytes, bytes + length);
}

// The members of the font file as the library opens them.
std::vector<std::unique_ptr<TTFFile>> OpenMembers(const std::string& path, std::unique_ptr<TTCFile>* holder)
{
    // Just one of the two results is filled: a collection goes to holder and leaves this vector
    // empty, a plain font is its single element. The caller tells them apart by whether holder is
    // null.
    std::vector<std::unique_ptr<TTFFile>> plain;
    if (IsTTCFile(path.c_str())) {
        *holder = std::make_unique<TTCFile>();
        EXPECT_TRUE((*holder)->Open(path.c_str(), nullptr)) << path;
        return plain;
    }
    plain.push_back(std::make_unique<TTFFile>());
    EXPECT_TRUE(plain.back()->Open(path.c_str(), nullptr)) << path;
    return plain;
}

// For each font, fontcheck saves the members into a scratch folder, fontTools and FreeType judge
// the saved files, and then the library reopens them to compare table bytes and the character map
// with the source.
TEST(TTFJudge, SavedMembersLoadElsewhereWithTheirTablesAndCharacterMaps)
{
    if (!testsupport::HasPythonModule("fontTools", "python3-fonttools"))
        return;
    for (const char* font : kFonts) {
        std::string path = PathOf(font);
        if (!FileExists(path.c_str())) {
            ADD_FAILURE() << "missing font " << path << " (tools/install-deps installs it)";
            continue;
        }
        ScratchDir dir;
        int status = -1;
        testsupport::RunCommand(std::string(VESK_TEST_TOOLS) + "/fontcheck '" + path + "' '" + dir.Path() + "'",
                                &status);
        ASSERT_EQ(status, 0) << path;
        std::unique_ptr<TTCFile> collection;
        std::vector<std::unique_ptr<TTFFile>> plain = OpenMembers(path, &collection);
        int members = collection ? collection->GetMemberCount() : 1;
        std::vector<std::string> savedMembers;
        for (int i = 0; i < members; ++i) {
            TTFFile* source = collection ? collection->GetMember(i) : plain[0].get();
            bool cff = source->offsetTable->version == Tag("OTTO");
            // The names have to match those fontcheck gives its output: member-0.ttf for TrueType
            // outlines, member-0.otf when the member's version is OTTO.
            savedMembers.push_back(dir.File("member-" + std::to_string(i) + (cff ? ".otf" : ".ttf")));
        }
        std::vector<FontToolsVerdict> verdicts = Judge(savedMembers);
        for (int i = 0; i < members; ++i) {
            TTFFile* source = collection ? collection->GetMember(i) : plain[0].get();
            const std::string& saved = savedMembers[static_cast<size_t>(i)];
            SCOPED_TRACE(path + " member " + std::to_string(i));

            const std::map<uint32_t, uint32_t>& best = verdicts[static_cast<size_t>(i)].best;
            const std::string& verdict = verdicts[static_cast<size_t>(i)].first;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            ASSERT_EQ(verdict.rfind("ok ", 0), 0u) << verdict;
            EXPECT_GT(FreeTypeGlyphs(saved), 0);

            TTFFile written;
            ASSERT_TRUE(written.Open(saved.c_str(), nullptr));
            // Equal counts, together with each source tag being found below, mean that the saved
            // font has no table added and none lost.
            ASSERT_EQ(written.directory.GetCount(), source->directory.GetCount());
            for (auto it = source->directory.Begin(); !it.IsEnd(); ++it) {
                auto other = written.directory.Find(it.GetKey());
                ASSERT_FALSE(other.IsEnd());
                EXPECT_EQ(TableBytes(other.GetValue()), TableBytes(it.GetValue()));
            }

            auto* cmap = static_cast<TTFFile::Table_cmap*>(written.GetTable(Tag("cmap")));
            TTFFile::Table_cmap::EncodingTable* unicode = nullptr;
            ASSERT_TRUE(cmap && cmap->GetEncodingTable(3, 1, &unicode));
            int differences = 0;
            // The counter is wider than 16 bits on purpose: a uint16_t would wrap from 0xFFFF to 0
            // and the loop would not end.
            for (uint32_t code = 0; code <= 0xFFFF; ++code) {
                uint16_t glyph = 0;
                // A code the library does not map counts as glyph 0, the same value a code missing
                // from fontTools' map gets below.
                if (!unicode->GetGlyphID(static_cast<uint16_t>(code), &glyph))
                    glyph = 0;
                auto expected = best.find(code);
                uint32_t theirs = expected == best.end() ? 0 : expected->second;
                // The counter moves only on a mismatch, because && stops before it otherwise. The
                // first five are printed, the rest just counted: 200 mismatches give five messages
                // and a final count of 200.
                if (glyph != theirs && differences++ < 5)
                    ADD_FAILURE() << "code " << code << ": " << glyph << " but fontTools " << theirs;
            }
            EXPECT_EQ(differences, 0);
        }
    }
}

} // namespace
