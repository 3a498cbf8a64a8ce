// Fonts the library creates (standard, Japanese CID from built-in metrics,
// installed TrueType simple and composite, embedded and not) written into
// documents and judged by pdffonts, pdftotext, qpdf, pdftoppm and fontTools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "pdfdoc/CPDFLib.h"
#include "font/CPDFCIDFont.h"
#include "font/CPDFFontDesc.h"
#include "font/CPDFFontEmbedder.h"
#include "font/CPDFFontFile.h"
#include "font/CPDFT42FontEmbedder.h"
#include "font/CPDFTrueTypeFont.h"
#include "font/CPDFType0Font.h"
#include "fontfile/TTFInfo.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "object/CPDFStream.h"

namespace {

using objtest::Write;
using testsupport::RunCommand;

// These paths serve twice: SetUp links whichever of the four fonts exist into the test's own font
// folder, and the same files are handed to fontTools as the reference for expected widths and
// metrics.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kIPAGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* const kIPAPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
const char* const kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* const kPython = "/usr/bin/python3";

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Tests call this before touching the library and return at once when it gives false, since their
// verdicts come entirely or partly from these programs.
bool HasTools()
{
    return testsupport::HaveTools({"pdffonts", "pdftotext", "pdftoppm", "qpdf"});
}

bool HasFontTools()
{
    return testsupport::HasPythonModule("fontTools", "python3-fonttools");
}

// The fonts a test reads are installed (fonts-dejavu-core, fonts-ipafont, fonts-wqy-zenhei).
bool HasFonts(std::initializer_list<const char*> paths)
{
    // The first path that is missing ends the loop and is the one reported; later ones are not
    // looked at.
    for (const char* path : paths) {
        if (!Exists(path))
            return testsupport::JudgeFound(false, path);
    }
    return true;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers find out by
// checking the size.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a big-endian value, the byte order of TrueType and OpenType files. The cast through
// uint8_t stops a char of 0x80 or more from being sign-extended and flooding the upper bits. There
// is no bounds check: at + 3 must lie inside the vector.
uint32_t Read32(const std::vector<char>& bytes, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// A copy of a font file whose OS/2 fsType is the given value.
void CopyWithFsType(const std::string& from, const std::string& to, uint16_t fsType)
{
    std::vector<char> bytes = ReadAll(from);
    ASSERT_GT(bytes.size(), 12u);
    // The table count is the 16-bit big-endian number at offset 4 of the font header.
    const uint32_t tables = static_cast<uint8_t>(bytes[4]) << 8 | static_cast<uint8_t>(bytes[5]);
    for (uint32_t i = 0; i < tables; ++i) {
        // The header takes 12 bytes and each directory record 16: tag, checksum, offset and
        // length, four bytes each. The third record (i = 2) therefore starts at 12 + 32 = 44, and
        // its table offset is read at 52.
        size_t entry = 12 + 16 * i;
        if (std::string(&bytes[entry], 4) == "OS/2") {
            // The first 8 sums to the offset field of the record, the second to fsType, which
            // follows four 16-bit fields at the start of the OS/2 table.
            size_t offset = Read32(bytes, entry + 8) + 8;
            // The high byte goes first. Only these two bytes change; the checksums stored in the
            // font keep the values of the source file.
            bytes[offset] = static_cast<char>(fsType >> 8);
            bytes[offset + 1] = static_cast<char>(fsType);
        }
    }
    WriteAll(to, bytes);
}

// One line of pdffonts: name, type, encoding and the emb, sub and uni columns.
struct FontLine
{
    std::string name, type, emb, sub;
};

// Cuts the fixed-width table that pdffonts prints into fields. Its error output is discarded, so a
// PDF it cannot read yields an empty list, and callers assert the size before they index into it.
std::vector<FontLine> PdfFonts(const std::string& pdf)
{
    std::vector<FontLine> fonts;
    std::istringstream lines(RunCommand("pdffonts '" + pdf + "' 2>/dev/null"));
    std::string line;
    // The loop body is empty on purpose: reading the line in the condition is what drops the two
    // heading lines, the column titles and the row of dashes.
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        if (line.size() < 90)
            continue;
        // Columns are padded with blanks, which are trimmed at the end. For an all-blank column
        // find_last_not_of gives npos, and npos + 1 wraps to 0, so the field comes out empty.
        auto field = [&](size_t from, size_t count) {
            std::string text = line.substr(from, count);
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        // The columns are 36 characters of name, a blank, 17 of type, a blank, 16 of encoding and
        // a blank, which puts emb at 36 + 1 + 17 + 1 + 16 + 1 = 72 and sub four further on. The
        // encoding is skipped.
        fonts.push_back({field(0, 36), field(37, 17), field(72, 3), field(76, 3)});
    }
    return fonts;
}

// Gives each test a private directory with a font folder and a folder for the library's temporary
// files. The library and document do not exist until the test calls Open, so a test can first add,
// replace or remove font files. WritePage then turns fonts and text bytes into a finished PDF for
// the outside programs to judge.
class CreatedFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/createdXXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and pattern holds the real directory name afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        fonts = folder + "/fonts";
        temp = folder + "/temp";
        ASSERT_EQ(mkdir(fonts.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
        // Only fonts that exist are linked, so tests that need none of them still run on a machine
        // without them. The link keeps the file name alone: everything after the last slash, such
        // as ipag.ttf.
        for (const char* file : {kDejaVu, kIPAGothic, kIPAPGothic, kNimbusSans}) {
            std::string name = std::string(file).substr(std::string(file).rfind('/') + 1);
            if (Exists(file)) {
                ASSERT_EQ(symlink(file, (fonts + "/" + name).c_str()), 0);
            }
        }
    }
    void TearDown() override
    {
        // The document goes before the library that created it, and both go before the folders
        // they were given are removed. Removing the folder deletes the links in it, not the
        // installed fonts they point to.
        doc.reset();
        lib.reset();
        RunCommand("rm -rf '" + folder + "'");
    }
    // The library receives the font folder here, so tests that link or patch a font file do that
    // first. The assertions only leave this method, not the calling test.
    void Open()
    {
        lib = CPDFLib::Create(temp.c_str(), nullptr, nullptr, nullptr, fonts.c_str(), -1);
        ASSERT_TRUE(lib);
        doc = lib->CreateDoc(1, 7, nullptr);
        ASSERT_TRUE(doc);
    }
    std::string Error() const { return doc->GetError().message.ToString(); }

    // Writes a page showing text in each font and finishes the document.
    void WritePage(const std::string& path, std::vector<std::unique_ptr<CPDFFont>> used,
                   const std::vector<std::string>& texts)
    {
        // The fonts are moved into the document and the page is released before the end, so a
        // caller must take whatever it needs from a font, such as object references or lengths,
        // before calling this.
        ASSERT_TRUE(doc->Save(path.c_str()));
        ASSERT_TRUE(doc->CreatePage());
        CPDFPage* page = doc->GetPage(0);
        ASSERT_TRUE(page);
        auto box = std::make_unique<CPDFRect>();
        // Each text gets a band 40 points high, with 20 more on top: one text makes a page of 300
        // by 60 points.
        box->SetCoords(0, 0, 300, 40.0f * texts.size() + 20);
        ASSERT_TRUE(page->SetObj(doc.get(), "MediaBox", std::move(box)));
        std::string content = "BT";
        // Texts run from top to bottom: with two, the baselines are at 60 and 20. Td moves
        // relative to the last line start, so each text ends with the opposite move back to the
        // origin. The single byte A gives "BT /F0 20 Tf 10 20 Td <41> Tj -10 -20 Td ET".
        for (size_t i = 0; i < texts.size(); ++i) {
            content += " /F" + std::to_string(i) + " 20 Tf 10 " + std::to_string(20 + 40 * (texts.size() - 1 - i)) +
                       " Td <";
            // Hex strings carry any byte, including zero, parentheses and backslashes, without
            // escaping. The loop variable has to be unsigned: 0x82 then prints as 82, while a
            // negative char would widen to FFFFFF82 and be cut to FF by the three-byte buffer.
            for (unsigned char byte : texts[i]) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                content += hex;
            }
            content += "> Tj -10 -" + std::to_string(20 + 40 * (texts.size() - 1 - i)) + " Td";
        }
        content += " ET";
        auto contents = std::make_unique<CPDFStream>();
        // The stream is tied to the document before it is given data; the && keeps that order and
        // skips SetData when SetDoc fails.
        ASSERT_TRUE(contents->SetDoc(doc.get()) &&
                    contents->SetData(content.data(), static_cast<long>(content.size())));
        ASSERT_TRUE(page->Set_Contents(std::move(contents)));
        CPDFResDict* resources = page->Get_Resources();
        ASSERT_TRUE(resources);
        // The resource names F0, F1 and so on must match the ones used in the content stream
        // above, so used and texts run in parallel, one font for each text.
        for (size_t i = 0; i < used.size(); ++i)
            ASSERT_TRUE(resources->AddResource(CPDFName(("F" + std::to_string(i)).c_str()), std::move(used[i])));
        ASSERT_TRUE(doc->ReleasePage(0));
        ASSERT_TRUE(doc->Flush()) << Error();
    }

    // Takes the font, embeds its program and hands ownership back. No text is converted and no
    // subset tag is set here, so the result is a full embedding. InitInstance reports a refusal by
    // throwing an ErrorRecord, which is not caught here and would fail the running test.
    std::unique_ptr<CPDFFont> Embedded(std::unique_ptr<CPDFFont> font)
    {
        CPDFT42FontEmbedder embedder;
        EXPECT_TRUE(embedder.InitInstance(doc.get(), font.get()));
        EXPECT_TRUE(embedder.Embed());
        return font;
    }

    std::string folder, fonts, temp;
    // lib is declared before doc so that default destruction, which runs in reverse, also releases
    // the document first.
    std::unique_ptr<CPDFLib> lib;
    std::unique_ptr<CPDFDoc> doc;
};

// Takes every row through the whole path of create, optionally embed, write and judge, with a
// fresh library and document for each, and finally checks that the folder for temporary files is
// empty.
TEST_F(CreatedFontTest, DocumentsWithCreatedFontsPassTheJudges)
{
    if (!HasTools())
        return;
    if (!HasFonts({kDejaVu, kIPAGothic, kIPAPGothic, kNimbusSans}))
        return;
    // pdfName and type are what pdffonts prints, not necessarily the text of the PDF entry.
    // trueType picks the creating function, and embed also decides the expected emb column.
    struct Row
    {
        const char* request;
        bool trueType;
        bool embed;
        const char* pdfName;
        const char* type;
        std::string text;      // the shown bytes
        std::string expected;  // what pdftotext gives back
        std::string renderWarning = "";
    };
    // The Japanese rows hold Shift-JIS bytes and expect the same characters in UTF-8: 82 A0 is
    // U+3042, 93 FA is U+65E5, 96 7B is U+672C, and the single byte B1 is half-width katakana
    // U+FF71. Mixing one-byte and two-byte characters checks that the CMap splits the string
    // correctly.
    const std::vector<Row> rows = {
        {"Helvetica", false, false, "Helvetica", "Type 1", "Hello", "Hello"},
        {"HeiseiMin-W3", false, false, "HeiseiMin-W3-90ms-RKSJ-H", "CID Type 0", "AB\x82\xa0\x93\xfa", "AB\xe3\x81\x82\xe6\x97\xa5"},
        {"DejaVu Sans", true, false, "DejaVuSans", "TrueType", "Hello", "Hello"},
        {"DejaVu Sans,Bold", true, true, "DejaVuSans,Bold", "TrueType", "Hi", "Hi"},
        {"IPAGothic", true, false, "IPAGothic", "CID TrueType", "A\x82\xa0", "A\xe3\x81\x82"},
        {"IPAPGothic", true, true, "IPAPGothic", "CID TrueType", "A\x82\xa0\xb1", "A\xe3\x81\x82\xef\xbd\xb1"},
        {"IPAGothic", true, true, "IPAGothic", "CID TrueType", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        // CFF outlines travel as FontFile3 of Subtype Type1C under the TrueType font
        // dictionary, which poppler renders with a warning on the mismatch.
        {"NimbusSans-Regular", true, true, "NimbusSans-Regular", "Type 1C", "Hello", "Hello",
         "Syntax Warning: Mismatch between font type and embedded font file\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.request) + (row.embed ? " embedded" : ""));
        Open();
        std::unique_ptr<CPDFFont> font = row.trueType
                                             ? CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName(row.request), CPDFName(""))
                                             : CPDFFont::CreateAFMFont(doc.get(), CPDFName(row.request), CPDFName(""));
        ASSERT_TRUE(font) << Error();
        if (row.embed)
            font = Embedded(std::move(font));
        std::vector<std::unique_ptr<CPDFFont>> used;
        used.push_back(std::move(font));
        std::string pdf = folder + "/created.pdf";
        WritePage(pdf, std::move(used), {row.text});

        int status = 0;
        // Error output is merged in so that the failure message shows what qpdf complained about;
        // the verdict itself is the exit status.
        std::string check = RunCommand("qpdf --check '" + pdf + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
        std::vector<FontLine> listed = PdfFonts(pdf);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, row.pdfName);
        EXPECT_EQ(listed[0].type, row.type);
        EXPECT_EQ(listed[0].emb, row.embed ? "yes" : "no");
        EXPECT_EQ(listed[0].sub, "no");
        std::string text = RunCommand("pdftotext -q '" + pdf + "' -");
        // pdftotext ends lines with a newline and pages with a form feed, so cutting at whichever
        // comes first leaves the text of the one line on the page.
        EXPECT_EQ(text.substr(0, text.find_first_of("\n\f")), row.expected);
        // 36 dpi is half a pixel per point, so the 300 by 60 page becomes 150 by 30 pixels. The
        // picture is not examined; what counts is that the renderer loads the font and prints
        // nothing beyond the row's warning.
        std::string render = RunCommand("pdftoppm -r 36 -png '" + pdf + "' '" + folder + "/page' 2>&1", &status);
        EXPECT_EQ(status, 0) << render;
        EXPECT_EQ(render, row.renderWarning);
        doc.reset();
        lib.reset();
    }
    // The library's temporary font files are gone.
    EXPECT_EQ(RunCommand("ls '" + temp + "'"), "");
}

// The stream data of object N of a PDF, decoded, by qpdf.
std::vector<char> StreamOf(const std::string& pdf, int objNum, const std::string& out)
{
    // The data goes through a file because it is binary. If qpdf fails, the redirection still
    // leaves an empty file, so the caller sees an empty vector, not data from an earlier call.
    RunCommand("qpdf --show-object=" + std::to_string(objNum) + " --filtered-stream-data '" + pdf + "' > '" + out +
               "' 2>/dev/null");
    return ReadAll(out);
}

// What fontTools answers about a font file: a Python expression over the TTFont f.
std::string AskFontTools(const std::string& path, const std::string& expression)
{
    // The script sits inside double quotes on a shell command line, so expressions must use single
    // quotes for Python strings and avoid double quotes, dollar signs and backticks. The answer
    // ends with the newline of print, which callers include in what they compare. A Python error
    // comes back as text and so appears in the failed comparison.
    std::string script = "from fontTools.ttLib import TTFont; f = TTFont('" + path + "'); print(" + expression + ")";
    return RunCommand(std::string(kPython) + " -c \"" + script + "\" 2>&1");
}

// Pulls the embedded program back out of the finished PDF and loads it as a font file of its own,
// once for a simple font and once for a composite one, whose CID to glyph map is checked as well.
TEST_F(CreatedFontTest, EmbeddedProgramsLoadInFontToolsWithTheKeptTables)
{
    if (!HasTools() || !HasFontTools())
        return;
    if (!HasFonts({kDejaVu, kIPAPGothic}))
        return;
    struct Row
    {
        const char* request;
        bool composite;
    };
    for (const Row& row : {Row{"DejaVu Sans", false}, Row{"IPAPGothic", true}}) {
        SCOPED_TRACE(row.request);
        Open();
        std::unique_ptr<CPDFFont> font =
            Embedded(CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName(row.request), CPDFName("")));
        ASSERT_TRUE(font) << Error();
        // The object number is noted now because WritePage takes the font away; qpdf later uses it
        // to find the same stream in the written file.
        CPDFObjRef programRef;
        CPDFFontFile* program = font->GetFontDescriptor()->Get_FontFile2(&programRef);
        ASSERT_TRUE(program);
        ASSERT_TRUE(programRef.IsValid());
        // Length1 is the size of the font program after decoding, so it has to equal the number of
        // bytes qpdf extracts below.
        const int length1 = program->Get_Length1()->GetInt();
        CPDFObjRef mapRef;
        CPDFStream* map = nullptr;
        if (row.composite) {
            // The cast relies on the row being a composite font. The map must be a stream held
            // through a reference, as its object number is needed to read it back.
            auto* descendant = static_cast<CPDFType0Font*>(font.get())->GetDescendantFont();
            map = ObjectCast<CPDFStream>(descendant->GetObj(doc.get(), "CIDToGIDMap", &mapRef), CPDFObject::kStream);
            ASSERT_TRUE(map);
            EXPECT_TRUE(mapRef.IsValid());
        }
        std::vector<std::unique_ptr<CPDFFont>> used;
        used.push_back(std::move(font));
        std::string pdf = folder + "/embedded.pdf";
        WritePage(pdf, std::move(used), {"A"});

        std::string ttf = folder + "/program.ttf";
        std::vector<char> bytes = StreamOf(pdf, programRef.objNum, ttf);
        EXPECT_EQ(static_cast<int>(bytes.size()), length1);
        // Only the kept tables travel (DejaVu has kern, GPOS and others; all fonts carry a DSIG or not).
        std::string tables = AskFontTools(ttf, "' '.join(sorted(f.keys()))");
        for (const char* dropped : {"GPOS", "kern", "DSIG", "gasp", "GDEF"})
            EXPECT_EQ(tables.find(dropped), std::string::npos) << tables;
        // The tags are searched as substrings of one blank-separated list. The extra GlyphOrder
        // entry that fontTools adds to its keys contains none of them, so it cannot cause a false
        // match.
        for (const char* kept : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "OS/2"})
            EXPECT_NE(tables.find(kept), std::string::npos) << tables;
        // Looks up the glyph name of A, turns it into an index and back into a name. This makes
        // fontTools actually parse the character map and glyph order instead of only listing the
        // tables.
        EXPECT_EQ(AskFontTools(ttf, "f.getBestCmap()[0x41] == f.getGlyphOrder()[f.getGlyphID(f.getBestCmap()[0x41])]"),
                  "True\n");
        if (!row.composite)
            continue;
        // CID 34 (A) and its half-width CID 264 hold A's glyph; CID 0 holds none.
        std::vector<char> gids = StreamOf(pdf, mapRef.objNum, folder + "/map.bin");
        ASSERT_EQ(gids.size(), 2u * CPDFT42FontEmbedder::kCIDToGIDCount);
        // The map holds two bytes for each CID, high byte first, at offset 2 * cid: CID 34 is in
        // bytes 68 and 69, CID 264 in bytes 528 and 529.
        auto gid = [&](int cid) { return static_cast<uint8_t>(gids[2 * cid]) << 8 | static_cast<uint8_t>(gids[2 * cid + 1]); };
        // The expected index comes from the Unicode character map of the embedded program, a route
        // that involves no CIDs and so checks the map independently.
        std::string glyphOfA = AskFontTools(ttf, "f.getGlyphID(f.getBestCmap()[0x41])");
        EXPECT_EQ(std::to_string(gid(34)) + "\n", glyphOfA);
        EXPECT_EQ(gid(264), gid(34));
        EXPECT_EQ(gid(0), 0);
        std::string glyphOfA_ = AskFontTools(ttf, "f.getGlyphID(f.getBestCmap()[0x3042])");
        EXPECT_EQ(std::to_string(gid(843)) + "\n", glyphOfA_);  // U+3042 is CID 843
        doc.reset();
        lib.reset();
    }
}

// The advance of the glyph of a character scaled to 1000 units and truncated, by fontTools.
int FontToolsWidth(const char* file, int unicode)
{
    // The first member of an hmtx entry is the advance. For example, an advance of 1401 in an em
    // of 2048 units is 684.08 and gives 684. Truncation is needed to match the library's integer
    // widths.
    std::string answer = AskFontTools(file, "int(f['hmtx'][f.getBestCmap()[" + std::to_string(unicode) +
                                                "]][0] * 1000.0 / f['head'].unitsPerEm)");
    // atoi gives 0 when the answer is an error text instead of a number, for instance when the
    // font lacks the character, so a comparison with a real width then fails.
    return std::atoi(answer.c_str());
}

// Checks the dictionaries in memory, without writing a file: first a Latin font, which becomes a
// simple font, then two Japanese fonts, which become composite ones with a descendant that holds
// the widths.
TEST_F(CreatedFontTest, CreatedFontsTakeTheirEntriesFromTheFont)
{
    if (!HasFontTools())
        return;
    if (!HasFonts({kDejaVu, kIPAGothic, kIPAPGothic}))
        return;
    Open();
    // A Latin font: a simple font over WinAnsiEncoding, widths through the glyph names.
    std::unique_ptr<CPDFFont> dejavu = CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName("DejaVu Sans"), CPDFName(""));
    ASSERT_TRUE(dejavu) << Error();
    EXPECT_EQ(dejavu->GetFontKind(), CPDFFont::kTrueType);
    EXPECT_EQ(Write(*dejavu->Get_Encoding()), "/WinAnsiEncoding");
    EXPECT_EQ(dejavu->Get_FirstChar()->GetInt(), 32);
    EXPECT_EQ(dejavu->Get_LastChar()->GetInt(), 255);
    // One width for each code from 32 to 255: 255 - 32 + 1 = 224.
    EXPECT_EQ(dejavu->Get_Widths()->GetCount(), 224);
    EXPECT_EQ(dejavu->GetTextWidth("A", 1, 0, 0), FontToolsWidth(kDejaVu, 'A'));
    EXPECT_EQ(dejavu->GetTextWidth("\x80", 1, 0, 0), FontToolsWidth(kDejaVu, 0x20AC)); // the euro of Windows-1252
    CPDFFontDesc* desc = dejavu->GetFontDescriptor();
    ASSERT_TRUE(desc);
    EXPECT_EQ(Write(*desc->Get_FontName()), "/DejaVuSans");
    EXPECT_EQ(desc->Get_Flags()->GetInt(), CPDFFontDesc::kNonsymbolic);
    EXPECT_FALSE(desc->GetObj(doc.get(), "Style"));
    // Its given encoding name replaces the chosen one.
    std::unique_ptr<CPDFFont> mac =
        CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName("DejaVu Sans"), CPDFName("MacRomanEncoding"));
    ASSERT_TRUE(mac);
    EXPECT_EQ(Write(*mac->Get_Encoding()), "/MacRomanEncoding");

    // Japanese fonts: composite fonts whose CMap follows the pitch of their Latin glyphs.
    struct Row
    {
        const char* request;
        const char* file;
        const char* encoding;
        const char* baseFont;
    };
    // The fixed-pitch font must get 90ms and the proportional one 90msp. The second request also
    // shows that a style suffix is kept in the BaseFont of both the composite font and its
    // descendant.
    for (const Row& row : {Row{"IPAGothic", kIPAGothic, "/90ms-RKSJ-H", "/IPAGothic"},
                           Row{"IPAPGothic,Bold", kIPAPGothic, "/90msp-RKSJ-H", "/IPAPGothic,Bold"}}) {
        SCOPED_TRACE(row.request);
        std::unique_ptr<CPDFFont> font = CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName(row.request), CPDFName(""));
        ASSERT_TRUE(font) << Error();
        ASSERT_EQ(font->GetFontKind(), CPDFFont::kType0);
        EXPECT_EQ(Write(*font->Get_Encoding()), row.encoding);
        EXPECT_EQ(Write(*font->Get_BaseFont()), row.baseFont);
        CPDFCIDFont* descendant = static_cast<CPDFType0Font*>(font.get())->GetDescendantFont();
        ASSERT_TRUE(descendant);
        EXPECT_EQ(Write(*descendant->Get_BaseFont()), row.baseFont);
        EXPECT_STREQ(descendant->GetCIDSubtypeText(), "Type2");
        EXPECT_EQ(Write(*descendant->Get_CIDSystemInfo()),
                  "<<\r\n/Ordering (Japan1)\r\n/Registry (Adobe)\r\n/Supplement 2\r\n>>");
        // The default width applies to every CID that no group of W covers, which the check of CID
        // 95 below depends on.
        EXPECT_EQ(descendant->Get_DW()->GetInt(), 1000);
        CPDFFontDesc* japanese = descendant->GetFontDescriptor();
        ASSERT_TRUE(japanese);
        EXPECT_TRUE(japanese->GetObj(doc.get(), "Style"));
        // Without embedding there is no glyph map; the test of embedded programs above finds one
        // after Embed.
        EXPECT_FALSE(descendant->GetObj(doc.get(), "CIDToGIDMap"));
        // Rebuilding the widths leaves one set of groups.
        ASSERT_TRUE(font->CreateWidths());
        // The second call matters: a rebuild that appended to W instead of replacing it would show
        // up as extra groups in the checks below.
        ASSERT_TRUE(font->CreateWidths());
        // Comparing the pointers is enough because the row was initialised from this same
        // constant.
        if (row.file == kIPAGothic) {
            // Three groups of first CID, last CID and width: CIDs 1 to 94, 231 to 389 and 631
            // alone are each 500 wide.
            EXPECT_EQ(Write(*descendant->Get_W()), "[1 94 500 231 389 500 631 631 500]");
            continue;
        }
        CPDFArray* w = descendant->Get_W();
        ASSERT_EQ(w->GetCount(), 9);
        // The descendant is measured with the CID itself as a two-byte code, high byte first: 264
        // becomes 01 08. The returned 1 says that the two bytes were taken as one character.
        auto width = [&](int cid) {
            float widths[1];
            char bytes[2] = {static_cast<char>(cid >> 8), static_cast<char>(cid)};
            EXPECT_EQ(descendant->GetStringWidth(widths, bytes, 2, 0, 0), 1);
            return static_cast<int>(widths[0]);
        };
        EXPECT_EQ(width(34), FontToolsWidth(kIPAPGothic, 'A'));
        // The proportional Latin range starts with the space at CID 1 and the half-width range at
        // CID 231. A comes 33 places after the space, hence CIDs 34 and 264, and both must measure
        // the same glyph.
        EXPECT_EQ(width(264), FontToolsWidth(kIPAPGothic, 'A'));
        // CID 95 lies just past the group that ends at 94, so it takes the default width.
        EXPECT_EQ(width(95), 1000);
        EXPECT_EQ(width(631), FontToolsWidth(kIPAPGothic, '~'));
        // Half-width katakana measure their own glyphs, not the Latin-1 ones at the same codes.
        EXPECT_EQ(width(327), FontToolsWidth(kIPAPGothic, 0xFF61));
        // The katakana run from U+FF61 at CID 327 to U+FF9F at CID 389, 62 steps in both
        // numberings, so checking the two ends pins the whole range.
        EXPECT_EQ(width(389), FontToolsWidth(kIPAPGothic, 0xFF9F));
        // Guards the test itself: if the font gave both characters the same width, the check of
        // CID 327 could not tell which glyph had been measured.
        EXPECT_NE(FontToolsWidth(kIPAPGothic, 0xFF61), FontToolsWidth(kIPAPGothic, 0xA1));
    }
}

// Compares descriptors built directly from the library's font information with values fontTools
// computes from the same files. One library and document serve all the rows.
TEST_F(CreatedFontTest, DescriptorsOfTrueTypeFontsAreScaledToAThousandUnits)
{
    if (!HasFontTools())
        return;
    const char* const mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf";
    if (!HasFonts({kDejaVu, mono, kIPAGothic}))
        return;
    // SetUp does not link this font, so it is added here, before Open hands the folder to the
    // library.
    ASSERT_EQ(symlink(mono, (fonts + "/DejaVuSansMono-Oblique.ttf").c_str()), 0);
    Open();
    struct Row
    {
        const char* request;
        const char* file;
        int32_t flags;
        int32_t italicAngle;
        bool style;
    };
    // The rows cover an upright proportional font, a slanted fixed-pitch one whose angle must be
    // the whole number -11, and a Japanese one that is symbolic and the only one to carry a Style
    // entry.
    const Row rows[] = {
        {"DejaVu Sans", kDejaVu, CPDFFontDesc::kNonsymbolic, 0, false},
        {"DejaVu Sans Mono Oblique", mono,
         CPDFFontDesc::kNonsymbolic + CPDFFontDesc::kFixedPitch + CPDFFontDesc::kItalic, -11, false},
        {"IPAGothic", kIPAGothic, CPDFFontDesc::kSymbolic + CPDFFontDesc::kFixedPitch, 0, true},
    };
    // Half away from zero, as the descriptor rounds.
    const std::string round = "(lambda v: int(v + 0.5) if v >= 0 else int(v - 0.5))";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        TTFInfo* info = lib->GetTTFInfo(row.request);
        ASSERT_TRUE(info);
        std::unique_ptr<CPDFFontDesc> desc =
            CPDFFontDesc::CreateFromTTFInfo(doc.get(), CPDFName(info->postScriptName.GetText()), info);
        ASSERT_TRUE(desc);
        EXPECT_EQ(desc->Get_Flags()->GetInt(), row.flags);
        EXPECT_EQ(desc->Get_ItalicAngle()->GetInt(), row.italicAngle);
        const std::string scale = "1000.0 / f['head'].unitsPerEm";
        EXPECT_EQ(std::to_string(desc->Get_Ascent()->GetInt()) + "\n",
                  AskFontTools(row.file, round + "(f['hhea'].ascent * " + scale + ")"));
        EXPECT_EQ(std::to_string(desc->Get_Descent()->GetInt()) + "\n",
                  AskFontTools(row.file, round + "(f['hhea'].descent * " + scale + ")"));
        // Builds the box in the form the library writes, with brackets and single blanks. The
        // answer is cut to the length of the library's text to drop the newline of print.
        EXPECT_EQ(Write(*desc->Get_FontBBox()),
                  AskFontTools(row.file, "'[' + ' '.join(str(" + round + "(v * " + scale +
                                             ")) for v in (f['head'].xMin, f['head'].yMin, f['head'].xMax, f['head'].yMax)) + ']'")
                      .substr(0, Write(*desc->Get_FontBBox()).size()));
        EXPECT_EQ(desc->GetObj(doc.get(), "Style") != nullptr, row.style);
    }
}

// Refusals here come back as a null font with the error kept in the document, unlike those of the
// embedder, which throws.
TEST_F(CreatedFontTest, RequestsThatFindNoFontAreRefused)
{
    Open();
    struct Row
    {
        const char* request;
        const char* encoding;
        const char* error;
    };
    // The expected texts name the CIDFont class even for an unknown font: the general call also
    // tries the composite route, and the error of that last attempt is what remains. The parts are
    // class, method, code and message.
    const Row rows[] = {
        {"No Such Font", "", "CPDFType2CIDFont/CreateFont/3/TrueType info not found: No Such Font"},
        {"IPAGothic", "Foo-H", "CPDFType2CIDFont/CreateFont/3/CMap file not found: Foo-H"},
    };
    for (const Row& row : rows) {
        // Only the row that needs the installed font is skipped; the unknown name can be tested on
        // any machine.
        if (!Exists(kIPAGothic) && std::string(row.request) == "IPAGothic")
            continue;
        EXPECT_FALSE(CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName(row.request), CPDFName(row.encoding)));
        EXPECT_EQ(testsupport::ErrorText(doc->GetError()), row.error);
    }
    // The simple route alone names the Japanese code page as its refusal.
    if (Exists(kIPAGothic)) {
        EXPECT_FALSE(CPDFTrueTypeFont::CreateFont(doc.get(), CPDFName("IPAGothic"), CPDFName("")));
        EXPECT_EQ(testsupport::ErrorText(doc->GetError()),
                  "CPDFTrueTypeFont/CreateFont/3/unknown TrueType encoding: IPAGothic");
    }
}

// An embedder whose glyph map a test fills, as text conversion would.
class MappedEmbedder : public CPDFFontEmbedder
{
public:
    // Fills the protected members directly instead of going through InitInstance, so any kind of
    // font can be used, even one the TrueType embedder would refuse.
    MappedEmbedder(CPDFDoc* doc, CPDFFont* font, const GlyphMap& glyphs)
    {
        doc_ = doc;
        font_ = font;
        glyphMap_ = glyphs;
    }
    // Both overrides are stubs; the test calls only CreateToUnicode, which works from the font and
    // the glyph map.
    int ConvertText(char*, const char*, int, int) override { return 0; }
    bool Embed() override { return true; }
};

TEST_F(CreatedFontTest, ToUnicodeCMapsAreWrittenFromTheGlyphMap)
{
    Open();
    std::unique_ptr<CPDFFont> font = CPDFFont::CreateAFMFont(doc.get(), CPDFName("Helvetica"), CPDFName(""));
    ASSERT_TRUE(font);
    // The pairs are given out of order on purpose. The CMap below lists them in ascending order,
    // and its code space runs from the lowest code, 3 (0003), to the highest, 36 (0024).
    MappedEmbedder(doc.get(), font.get(), {{36, 0x0042}, {3, 0x0041}}).CreateToUnicode();
    CPDFStream* stream = font->Get_ToUnicode();
    ASSERT_TRUE(stream);
    // The string is built from pointer and length, so the comparison covers the exact byte count
    // and does not need a terminating zero.
    EXPECT_EQ(std::string(stream->GetData(), static_cast<size_t>(stream->GetDataLength())),
              "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo <<\r\n"
              "/Registry () /Ordering () /Supplement 0 >> def\r\n"
              "/CMapName / def\r\n"
              "/CMapType 2 def\r\n"
              "1 begincodespacerange <0003> <0024> endcodespacerange\r\n"
              "2 beginbfchar\r\n"
              "<0003> <0041>\r\n"
              "<0024> <0042>\r\n"
              "endbfchar\r\n"
              "endcmap CMapName currentdict /CMap defineresource pop end end\r\n");
    // The font reads its codes back through it.
    uint16_t unicode[2];
    // The code starts with a zero byte, so its length is passed explicitly. Two bytes form one
    // code, which gives one Unicode value.
    EXPECT_EQ(font->ToUnicode(unicode, "\x00\x03", 2, 2), 1);
    EXPECT_EQ(unicode[0], 0x0041);
    // An empty map takes the ToUnicode away.
    MappedEmbedder(doc.get(), font.get(), {}).CreateToUnicode();
    EXPECT_FALSE(font->Get_ToUnicode());
}

// A collection file holds several fonts, and a PDF needs a single one. The test embeds one member,
// checks the document, then compares the extracted program with that member of the collection.
TEST_F(CreatedFontTest, ACollectionMemberIsEmbeddedAsAFontOfItsOwn)
{
    const char* const collection = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (!HasTools() || !HasFontTools())
        return;
    if (!HasFonts({collection}))
        return;
    ASSERT_EQ(symlink(collection, (fonts + "/wqy-zenhei.ttc").c_str()), 0);
    Open();
    TTFInfo* info = lib->GetTTFInfo("WenQuanYi Zen Hei Mono");
    ASSERT_TRUE(info);
    // The index counts from zero, so this is the second font of the file. The comparison at the
    // end reads the same member through fontNumber=1.
    ASSERT_EQ(info->file.collectionIndex, 1);
    std::unique_ptr<CPDFFont> font =
        Embedded(CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName("WenQuanYi Zen Hei Mono"), CPDFName("")));
    ASSERT_TRUE(font) << Error();
    // The collection also claims the Japanese code page, which comes first.
    EXPECT_EQ(Write(*font->Get_Encoding()), "/90msp-RKSJ-H");
    CPDFObjRef programRef;
    ASSERT_TRUE(font->GetFontDescriptor()->Get_FontFile2(&programRef));
    std::vector<std::unique_ptr<CPDFFont>> used;
    used.push_back(std::move(font));
    std::string pdf = folder + "/collection.pdf";
    WritePage(pdf, std::move(used), {"\x93\xfa\x96\x7b"});
    int status = 0;
    std::string check = RunCommand("qpdf --check '" + pdf + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    std::vector<FontLine> listed = PdfFonts(pdf);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].type, "CID TrueType");
    EXPECT_EQ(listed[0].emb, "yes");
    // Each of the two characters takes three bytes in UTF-8, so the first six bytes are the whole
    // text.
    EXPECT_EQ(RunCommand("pdftotext -q '" + pdf + "' -").substr(0, 6), "\xe6\x97\xa5\xe6\x9c\xac");
    std::string ttf = folder + "/member.ttf";
    StreamOf(pdf, programRef.objNum, ttf);
    // The extracted program opens without a font number, as a plain font file does. AskFontTools
    // cannot select a member, so the command for the collection is put together by hand; glyph
    // count and full name (name ID 4) must agree.
    EXPECT_EQ(AskFontTools(ttf, "f['maxp'].numGlyphs, f['name'].getDebugName(4)"),
              RunCommand(std::string(kPython) + " -c \"from fontTools.ttLib import TTFont; f = TTFont('" +
                         collection + "', fontNumber=1); print(f['maxp'].numGlyphs, f['name'].getDebugName(4))\""));
}

// The embedder with a subset tag, which nothing in the library sets.
class SubsetEmbedder : public CPDFT42FontEmbedder
{
public:
    // The tag is set at construction, so it is in place before InitInstance and Embed run. PDF
    // asks for six capital letters, which appear before a plus sign in the font name.
    explicit SubsetEmbedder(const char* tag) { subsetTag_.AssignCStr(tag); }
};

// Follows the subset route: set a tag, initialise, convert the text, then embed. The widths are
// checked in memory, the document by the outside programs, and the reduced font program by
// fontTools.
TEST_F(CreatedFontTest, SubsetsKeepTheGlyphsOfTheConvertedText)
{
    if (!HasTools() || !HasFontTools())
        return;
    if (!HasFonts({kDejaVu, kIPAPGothic}))
        return;
    struct Row
    {
        const char* request;
        const char* host;      // the text as host bytes
        const char* type;      // pdffonts
        const char* baseFont;  // as pdffonts lists it
        const char* expected;  // pdftotext
        std::vector<int> unicode;
    };
    const Row rows[] = {
        {"DejaVu Sans", "Hello", "TrueType", "ABCDEF+DejaVuSans", "Hello", {'H', 'e', 'l', 'l', 'o'}},
        {"IPAPGothic", "A\x82\xa0\x93\xfa", "CID TrueType", "ABCDEF+IPAPGothic", "A\xe3\x81\x82\xe6\x97\xa5",
         {'A', 0x3042, 0x65E5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        Open();
        std::unique_ptr<CPDFFont> font = CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName(row.request), CPDFName(""));
        ASSERT_TRUE(font) << Error();
        SubsetEmbedder embedder("ABCDEF");
        ASSERT_TRUE(embedder.InitInstance(doc.get(), font.get()));
        std::string host = row.host;
        // Two bytes of output for each host byte is the room offered: the five bytes of the
        // Japanese row get ten. ConvertText returns the length it used, and the string is cut to
        // that.
        std::string codes(2 * host.size(), '\0');
        codes.resize(static_cast<size_t>(embedder.ConvertText(codes.data(), host.data(), static_cast<int>(host.size()),
                                                              static_cast<int>(codes.size()))));
        ASSERT_FALSE(codes.empty());
        // Embed has to follow the conversion, because the converted text determines which glyphs
        // the subset keeps.
        ASSERT_TRUE(embedder.Embed());
        EXPECT_TRUE(font->IsSubset());
        // The new widths (Widths of the used codes, or W by glyph) measure the codes.
        const char* file = std::string(row.request) == "IPAPGothic" ? kIPAPGothic : kDejaVu;
        int expectedWidth = 0;
        // Each width is truncated before adding, as the font stores whole numbers: two advances of
        // 500.6 make 1000, not 1001.
        for (int unicode : row.unicode)
            expectedWidth += FontToolsWidth(file, unicode);
        EXPECT_EQ(font->GetTextWidth(codes.data(), static_cast<int>(codes.size()), 0, 0), expectedWidth);
        CPDFObjRef programRef;
        ASSERT_TRUE(font->GetFontDescriptor()->Get_FontFile2(&programRef));
        std::vector<std::unique_ptr<CPDFFont>> used;
        used.push_back(std::move(font));
        std::string pdf = folder + "/subset.pdf";
        // The page shows the converted codes, not the host bytes, since the subset font is encoded
        // for those codes.
        WritePage(pdf, std::move(used), {codes});

        int status = 0;
        std::string check = RunCommand("qpdf --check '" + pdf + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
        std::vector<FontLine> listed = PdfFonts(pdf);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, row.baseFont);
        EXPECT_EQ(listed[0].type, row.type);
        EXPECT_EQ(listed[0].emb, "yes");
        EXPECT_EQ(listed[0].sub, "yes");
        std::string text = RunCommand("pdftotext -q '" + pdf + "' -");
        EXPECT_EQ(text.substr(0, text.find_first_of("\n\f")), row.expected);
        std::string render = RunCommand("pdftoppm -r 36 -png '" + pdf + "' '" + folder + "/subset' 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(render, "");
        // The program keeps every glyph index, with data for the used ones only.
        std::string ttf = folder + "/subset.ttf";
        StreamOf(pdf, programRef.objNum, ttf);
        // The glyph count must equal that of the installed font: glyph indices are not renumbered,
        // so glyph references stay valid after the reduction.
        EXPECT_EQ(AskFontTools(ttf, "f['maxp'].numGlyphs"), AskFontTools(file, "f['maxp'].numGlyphs"));
        // An empty glyph has 0 contours, a simple one a positive number and a composite one -1, so
        // the test for not 0 counts all glyphs with data. Hello needs four different letters and
        // the Japanese text three characters; the limit of 8 leaves room for extras such as the
        // missing-glyph shape.
        EXPECT_EQ(AskFontTools(ttf, "sum(1 for g in f.getGlyphOrder() if f['glyf'][g].numberOfContours != 0) <= 8"),
                  "True\n");
        // Name ID 6 is the PostScript name inside the font program, which must carry the tag just
        // as the PDF names do.
        EXPECT_EQ(AskFontTools(ttf, "f['name'].getDebugName(6)"), std::string(row.baseFont) + "\n");
        doc.reset();
        lib.reset();
    }
}

// Writes copies of one font that differ only in the fsType value and checks which of them the
// embedder accepts.
TEST_F(CreatedFontTest, EmbeddingRightsOfTheOS2TableAreHonoured)
{
    if (!HasFonts({kDejaVu}))
        return;
    struct Row
    {
        uint16_t fsType;
        bool allowed;
    };
    // Bit 0x0002 restricts embedding, while 0x0004 and 0x0008 permit it in part. A font is refused
    // only when the restricting bit stands without either of those: 0x0003 is refused, but 0x0006
    // and 0x000A are allowed.
    const Row rows[] = {{0x0000, true}, {0x0002, false}, {0x0003, false}, {0x0004, true},
                        {0x0006, true}, {0x0008, true},  {0x000A, true}};
    // The link has to go first, because writing to it would follow it to the installed font. Later
    // rows simply overwrite the copy made here.
    ASSERT_EQ(unlink((fonts + "/DejaVuSans.ttf").c_str()), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fsType);
        CopyWithFsType(kDejaVu, fonts + "/DejaVuSans.ttf", row.fsType);
        Open();
        std::unique_ptr<CPDFFont> font = CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName("DejaVu Sans"), CPDFName(""));
        // Creating the font succeeds for every row; the embedding right matters only once the
        // embedder is initialised.
        ASSERT_TRUE(font) << Error();
        CPDFT42FontEmbedder embedder;
        try {
            // For a refused font this call throws, so the lines after it do not run and the catch
            // block does the checking. Whichever way the code goes, row.allowed is compared, so a
            // wrong decision fails in both directions.
            EXPECT_TRUE(embedder.InitInstance(doc.get(), font.get()));
            EXPECT_TRUE(row.allowed);
            EXPECT_TRUE(embedder.Embed());
            EXPECT_TRUE(font->IsEmbedded());
        } catch (const ErrorRecord& error) {
            EXPECT_FALSE(row.allowed);
            EXPECT_EQ(testsupport::ErrorText(error),
                      "CPDFT42FontEmbedder/InitInstance/3/embedding not allowed: " + fonts + "/DejaVuSans.ttf");
            EXPECT_FALSE(font->IsEmbedded());
        }
        // The font goes before its document and the document before the library. The next row then
        // rewrites the font file with no library open on the folder.
        font.reset();
        doc.reset();
        lib.reset();
    }
}

// Three fonts are created successfully but cannot be embedded, each for a different reason. Each
// case uses a new embedder, and a call that returns without throwing is recorded as a failure.
TEST_F(CreatedFontTest, TheEmbedderRefusesFontsItCannotEmbed)
{
    Open();
    CPDFT42FontEmbedder embedder;
    std::unique_ptr<CPDFFont> helvetica = CPDFFont::CreateAFMFont(doc.get(), CPDFName("Helvetica"), CPDFName(""));
    ASSERT_TRUE(helvetica);
    try {
        embedder.InitInstance(doc.get(), helvetica.get());
        ADD_FAILURE() << "a Type 1 font was taken";
    } catch (const ErrorRecord& error) {
        EXPECT_EQ(testsupport::ErrorText(error), "CPDFT42FontEmbedder/InitInstance/3/invalid Font type: Type1");
    }
    // A composite font over CID-keyed AFM metrics has no TrueType program.
    std::unique_ptr<CPDFFont> heisei = CPDFFont::CreateAFMFont(doc.get(), CPDFName("HeiseiMin-W3"), CPDFName(""));
    ASSERT_TRUE(heisei);
    CPDFT42FontEmbedder other;
    try {
        other.InitInstance(doc.get(), heisei.get());
        ADD_FAILURE() << "a CIDFontType0 font was taken";
    } catch (const ErrorRecord& error) {
        // The message names the kind of the outer font, Type0, although the reason lies in its
        // descendant.
        EXPECT_EQ(testsupport::ErrorText(error), "CPDFT42FontEmbedder/InitInstance/3/invalid Font type: Type0");
    }
    // A font known from built-in data alone has no file to embed.
    std::unique_ptr<CPDFFont> mincho =
        CPDFFont::CreateTrueTypeFont(doc.get(), CPDFName("\x82\x6c\x82\x72\x96\xbe\x92\xa9"), CPDFName(""));
    ASSERT_TRUE(mincho) << Error();
    EXPECT_EQ(Write(*mincho->Get_Encoding()), "/90ms-RKSJ-H");
    CPDFT42FontEmbedder third;
    try {
        third.InitInstance(doc.get(), mincho.get());
        ADD_FAILURE() << "a built-in font was taken";
    } catch (const ErrorRecord& error) {
        // Nothing follows the colon because there is no path to name, and the code is 5 here, not
        // the 3 of the two refusals by font type.
        EXPECT_EQ(testsupport::ErrorText(error), "CPDFT42FontEmbedder/InitInstance/5/file not found: ");
    }
}

} // namespace
