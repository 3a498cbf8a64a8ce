// Barcodes drawn on a PDF page as a reader sees them: each symbology rendered
// by pdftoppm and decoded by zbarimg back to its data, symbol widths measured
// from the page's path operators, and the postal barcode's bars against zint.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BarcodeTestSupport.h"
#include "TestSupport.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "font/CPDFFont.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"
#include "vesk/barcode/CBrcdPDFWriter.h"

namespace fs = std::filesystem;
using namespace barcodetest;
using testsupport::RunCommand;

namespace {

// Draws symbols into real one-page PDF files and judges the result from outside the engine.
// WriteSymbolPage is the common way in: it draws, saves the file and hands back the content text.
// From there one path goes through the file, to pdftoppm and zbarimg, and the other through the
// text, which ReadPaths turns into bars and UnpaintedPath scans for open paths. Tests that need
// outside tools return early when these are not installed, so a pass there does not prove that
// anything was decoded.
constexpr float kPointsPerMM = 2.8347f;
constexpr float kPageMargin = 20; // points around the symbol

// A folder of its own for one test, removed with everything in it.
class Folder
{
public:
    // The test's name and the process id go into the path, so tests running side by side do not
    // write into each other's files. A folder left by an earlier process with the same id is
    // emptied first.
    Folder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("barcode-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Paths handed out by operator/ are plain strings and point to nothing once the Folder is
    // gone, so it has to outlive every command that reads them. A failed ASSERT returns from the
    // function and still cleans up here.
    ~Folder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Writes a one-page PDF at path with the symbol of data drawn through the PDF
// writer, its text in Courier under the resource name OCRB; the page's
// content text in content. The symbol's error text, "" when it was drawn.
std::string WriteSymbolPage(const std::string& path, int kind, const BrcdParamData& record, const std::string& data,
                            std::string* content)
{
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    std::unique_ptr<CPDFDoc> doc = lib->CreateDoc(1, 7, nullptr);
    if (!doc || !doc->Save(path.c_str()) || !doc->CreatePage())
        return "no document";
    CPDFPage* page = doc->GetPage(0);
    CBrcdException error;
    // The kind must be one the factory knows, because the symbol is used right away.
    std::unique_ptr<CBrcdSymbol> symbol = CreateBrcdSymbol(kind, &record, &error);
    BrcdSize size;
    // The size is asked for with the same record and data as the drawing, because the page is cut
    // to it further down.
    symbol->GetSize(size, data.data(), static_cast<long>(data.size()));

    std::unique_ptr<CPDFFont> font = CPDFFont::CreateAFMFont(doc.get(), CPDFName("Courier"), CPDFName(""));
    CPDFGraphObjs objects;
    // The margin is a shift of the coordinate system. The symbol's own numbers in the content
    // still start at its corner, so ReadPaths measures without the margin.
    objects.Add_q().Add_cm(1, 0, 0, 1, kPageMargin, kPageMargin);
    CBrcdPDFWriter writer(&objects, font.get());
    // On a failed drawing the function returns before content is set, and the page gets no content
    // stream.
    if (!symbol->Draw(&writer, data.data(), static_cast<long>(data.size()), &error))
        return error.GetTypeName();
    objects.Add_Q();
    StrStore out;
    out.Open();
    objects.Serialize(out);
    *content = std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));

    auto box = std::make_unique<CPDFRect>();
    // The page is the symbol plus 20 points on each side: a symbol 10 mm wide gives 28.347 + 40 =
    // 68.347 points. The white border also keeps the bars away from the image's edge for the
    // reader.
    box->SetCoords(0, 0, size.width * kPointsPerMM + 2 * kPageMargin, size.height * kPointsPerMM + 2 * kPageMargin);
    auto stream = std::make_unique<CPDFStream>();
    // The steps run from left to right and the first failure ends them. The stream gets its
    // document and data before it is moved into the page, and the page pointer is not used after
    // ReleasePage.
    if (!page->SetObj(doc.get(), "MediaBox", std::move(box)) || !stream->SetDoc(doc.get()) ||
        !stream->SetData(content->data(), static_cast<long>(content->size())) ||
        !page->Set_Contents(std::move(stream)) ||
        !page->Get_Resources()->AddResource(CPDFName("OCRB"), std::move(font)) || !doc->ReleasePage(0) ||
        !doc->Flush())
        return "not written: " + testsupport::ErrorOf(*doc);
    return "";
}

// What zbarimg reads on the page rendered at 600 dpi in gray, "TYPE:data" per line.
std::string Decode(const std::string& pdf, const std::string& options)
{
    // Cuts off ".pdf", so path must end in an extension of four characters. pdftoppm adds the page
    // number itself: symbol3.pdf becomes symbol3-1.png.
    std::string prefix = pdf.substr(0, pdf.size() - 4);
    int status = -1;
    // Standard error is read along with the output, and any word from pdftoppm counts as a failure
    // even when its exit status is 0, since it may draw a damaged page and only complain.
    std::string complaint = RunCommand("pdftoppm -r 600 -gray -png '" + pdf + "' '" + prefix + "' 2>&1", &status);
    if (status != 0 || !complaint.empty())
        return "pdftoppm: " + complaint;
    // The status of zbarimg is not looked at: when it finds no symbol the text is empty, and that
    // matches none of the expected strings.
    std::string said = RunCommand("zbarimg -q " + options + " '" + prefix + "-1.png' 2>/dev/null", &status);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    return said;
}

// The stroked lines and rectangles of a content text, in millimetres.
struct Paths
{
    std::vector<Bar> bars;
    std::vector<std::vector<float>> rects;
};

// Works as a small operand stack: numbers are collected until an operator comes, which uses them
// if their count fits. "2.835 w 5.669 0 m 5.669 11.339 l" becomes a bar from 1.5 to 2.5 mm, 4 mm
// high, because the stroke's width lies half on each side of its line.
Paths ReadPaths(const std::string& content)
{
    Paths paths;
    std::istringstream in(content);
    std::vector<float> operands;
    float width = 0, x = 0, y = 0;
    std::string token;
    while (in >> token) {
        char* end = nullptr;
        float value = std::strtof(token.c_str(), &end);
        // A token is a number only if strtof used all of it and at least one character. Every
        // number is divided into millimetres, also those that are no lengths; that does no harm,
        // as only the operands of w, m, l and re are kept.
        if (end && *end == 0 && end != token.c_str()) {
            operands.push_back(value / kPointsPerMM);
            continue;
        }
        if (token == "w" && operands.size() == 1)
            width = operands[0];
        else if (token == "m" && operands.size() == 2)
            x = operands[0], y = operands[1];
        else if (token == "l" && operands.size() == 2)
            paths.bars.push_back({x - width / 2, x + width / 2, std::min(y, operands[1]), std::max(y, operands[1])});
        else if (token == "re" && operands.size() == 4)
            paths.rects.push_back(operands);
        // Operators not handled above drop their operands as well. Otherwise the 0 of "0 G" would
        // stay and the next m would find three numbers in place of two.
        operands.clear();
    }
    return paths;
}

// One symbol to draw and what zbarimg must say about it. checkDigit goes to Defaults and is 0 or
// 1; decoded holds the reader's type name, a colon and the data, with the check digit where the
// reader reports it.
struct RenderCase
{
    const char* what;
    int kind;
    std::string data;
    int checkDigit;
    std::string decoded;
};

void ExpectDecoded(const std::vector<RenderCase>& cases, const std::string& options)
{
    // Without the tools the calling test ends with no checks made and is not reported as failed.
    if (!testsupport::HaveTools({"zbarimg", "pdftoppm", "qpdf"}))
        return;
    Folder folder;
    int n = 0;
    for (const RenderCase& c : cases) {
        // Each case has a number of its own, so its PDF and image never mix with those of the case
        // before.
        std::string path = folder / ("symbol" + std::to_string(++n) + ".pdf");
        std::string content;
        // The assertion leaves this function only, so the first page that cannot be written also
        // skips the remaining cases.
        ASSERT_EQ(WriteSymbolPage(path, c.kind, Defaults(c.kind, c.checkDigit), c.data, &content), "") << c.what;
        int status = -1;
        std::string said = RunCommand("qpdf --check '" + path + "' 2>&1", &status);
        // qpdf can end with a warning, so its text is searched besides the exit status.
        EXPECT_TRUE(status == 0 && said.find("WARNING") == std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(Decode(path, options), c.decoded) << c.what << " '" << c.data << "'";
    }
}

} // namespace

TEST(BrcdRender, JANDecodesToItsDigits)
{
    // The length chooses between EAN-13 (12 or 13 digits) and EAN-8 (7 or 8). A full number keeps
    // its last digit even when a check digit is asked for, and one digit short gets it computed.
    // First digits 0 and 5 are there because that digit is carried only by the choice of sets in
    // the left half.
    ExpectDecoded({
        {"EAN-13 with its check digit", kBrcdJAN, "4901234567894", 1, "EAN-13:4901234567894"},
        {"EAN-13, check digit computed", kBrcdJAN, "978030640615", 1, "EAN-13:9780306406157"},
        {"EAN-13, first digit 0", kBrcdJAN, "012345678905", 1, "EAN-13:0123456789050"},
        {"EAN-13, first digit 5", kBrcdJAN, "5012345678900", 0, "EAN-13:5012345678900"},
        {"EAN-8 with its check digit", kBrcdJAN, "49012347", 0, "EAN-8:49012347"},
        {"EAN-8, check digit computed", kBrcdJAN, "9638507", 1, "EAN-8:96385074"},
    }, "");
}

TEST(BrcdRender, UPCDecodesToItsDigits)
{
    // The check digit of UPC-E is that of the long number it stands for, and the last digit before
    // it decides how the number is spread out. 0654320 stands for 06500000432, whose weighted sum
    // is 42, so the check digit is 8. The options make zbarimg report these symbols under their
    // UPC names.
    ExpectDecoded({
        {"UPC-A with its check digit", kBrcdUPC, "036000291452", 1, "UPC-A:036000291452"},
        {"UPC-A, check digit computed", kBrcdUPC, "72527273070", 1, "UPC-A:725272730706"},
        {"UPC-E with its check digit", kBrcdUPC, "01234565", 1, "UPC-E:01234565"},
        {"UPC-E ending 0", kBrcdUPC, "0654320", 1, "UPC-E:06543208"},
        {"UPC-E ending 3", kBrcdUPC, "0123453", 1, "UPC-E:01234531"},
        {"UPC-E ending 4", kBrcdUPC, "0123454", 1, "UPC-E:01234543"},
        {"UPC-E ending 9", kBrcdUPC, "0425261", 1, "UPC-E:04252614"},
    }, "-Supca.enable -Supce.enable");
}

TEST(BrcdRender, ITFDecodesToItsDigitsAndCheckDigit)
{
    // ITF draws digits in pairs, so their count must be even. An odd count is completed by the
    // check digit: "1" weighs 3 and becomes "17". An even count is taken to have its check digit
    // already. The minimum length is lowered because the reader would otherwise pass over such
    // short symbols.
    ExpectDecoded({
        {"shortest: two digits", kBrcdITF, "12", 0, "I2/5:12"},
        {"one digit and its check digit", kBrcdITF, "1", 1, "I2/5:17"},
        {"odd count, check digit computed", kBrcdITF, "1234567", 1, "I2/5:12345670"},
        {"even count with its check digit", kBrcdITF, "12345670", 1, "I2/5:12345670"},
        {"14 digits", kBrcdITF, "14901234567891", 0, "I2/5:14901234567891"},
        {"long", kBrcdITF, "0123456789012345678901234567890123456789", 0,
         "I2/5:0123456789012345678901234567890123456789"},
    }, "-Si25.enable -Si25.min-length=1");
}

TEST(BrcdRender, NW7DecodesToItsStartDataAndStop)
{
    // A missing start or stop letter becomes A, each on its own: "B123" gets only the stop and
    // "123C" only the start. The check character goes between the data and the stop, so A123A is
    // read as A123-A.
    ExpectDecoded({
        {"shortest: one digit", kBrcdNW7, "1", 0, "Codabar:A1A"},
        {"start and stop added", kBrcdNW7, "123", 0, "Codabar:A123A"},
        {"start given", kBrcdNW7, "B123", 0, "Codabar:B123A"},
        {"stop given", kBrcdNW7, "123C", 0, "Codabar:A123C"},
        {"every character", kBrcdNW7, "D0123456789-$:/.+D", 0, "Codabar:D0123456789-$:/.+D"},
        {"check character", kBrcdNW7, "A123A", 1, "Codabar:A123-A"},
    }, "-Scodabar.min-length=1");
}

TEST(BrcdRender, CODE39DecodesToItsData)
{
    // Start and stop characters are not part of what is read. The X after ABC is the check
    // character, the sum 10+11+12 = 33 counted in the symbology's own order of characters.
    ExpectDecoded({
        {"shortest: one character", kBrcdCODE39, "A", 0, "CODE-39:A"},
        {"check character", kBrcdCODE39, "ABC", 1, "CODE-39:ABCX"},
        {"every character", kBrcdCODE39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", 0,
         "CODE-39:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
    }, "");
}

TEST(BrcdRender, CODE128DecodesToItsDataInEveryCodeSet)
{
    std::string printable;
    // The bytes run from the space to '~', 95 in all; 0x7F is left out because it cannot be
    // printed.
    for (char c = 0x20; c < 0x7F; ++c)
        printable.push_back(c);
    ExpectDecoded({
        {"shortest: one byte", kBrcdCODE128, "A", 1, "CODE-128:A"},
        {"code C", kBrcdCODE128, "1234", 1, "CODE-128:1234"},
        {"code C, long", kBrcdCODE128, "00998877665544332211", 1, "CODE-128:00998877665544332211"},
        {"odd digits in code A", kBrcdCODE128, "123", 1, "CODE-128:123"},
        {"code A to B", kBrcdCODE128, "abc", 1, "CODE-128:abc"},
        {"code B to A and back", kBrcdCODE128, "ab\tcd", 1, "CODE-128:ab\tcd"},
        {"every printable byte", kBrcdCODE128, printable, 1, "CODE-128:" + printable},
    }, "");
}

// The widths the symbologies give with the defaults, from the symbol's clip
// rectangle and from the first bar's left edge to the last bar's right edge.
TEST(BrcdRender, SymbolWidthsOnThePageAreThoseOfTheirModules)
{
    // width is the whole symbol with its quiet zones, bars only the stretch between the outer
    // bars. For NW7 A123B three digits of 10 modules, two letters of 11.5 and four gaps of 1 make
    // 57 modules, 57 x 0.191 = 10.887 mm; two quiet zones of 2.54 add up to 15.967.
    struct Case
    {
        const char* what;
        int kind;
        std::string data;
        float width;
        float bars;
    } cases[] = {
        {"EAN-13", kBrcdJAN, "4901234567894", 38.175f, 95 * 0.33f},
        {"EAN-8", kBrcdJAN, "49012347", 28.05f, 67 * 0.33f},
        {"UPC-A", kBrcdUPC, "036000291452", 40.38f, 95 * 0.33f},
        {"UPC-E", kBrcdUPC, "01234565", 25.86f, 51 * 0.33f},
        {"ITF of 14 digits", kBrcdITF, "14901234567891", 28.0955f, 23.0155f},
        {"NW7 A123B", kBrcdNW7, "A123B", 15.967f, 10.887f},
        {"CODE39 ABC", kBrcdCODE39, "ABC", 18.7365f, 13.6565f},
        {"CODE128 ABC", kBrcdCODE128, "ABC", 18.068f, 12.988f},
        {"Postal", kBrcdPostal, "1234567", 83.8f, 133 * 0.6f},
    };
    Folder folder;
    for (const Case& c : cases) {
        std::string content;
        BrcdParamData record = Defaults(c.kind);
        // The widths are for the data as given. CODE128 has its check character all the same:
        // start, three characters and check of 11 modules and a stop of 13 make 68, and 68 x 0.191
        // = 12.988.
        record.checkDigit = false;
        ASSERT_EQ(WriteSymbolPage(folder / "widths.pdf", c.kind, record, c.data, &content), "") << c.what;
        Paths paths = ReadPaths(content);
        // The defaults are not transparent, so the background comes first and the clip second;
        // rects[1][2] below is the clip's width. The count must be right before that index is
        // used.
        ASSERT_EQ(paths.rects.size(), 2u) << c.what << ": background and clip";
        EXPECT_NEAR(paths.rects[1][2], c.width, 0.01f) << c.what;
        ASSERT_FALSE(paths.bars.empty());
        // The tolerance takes up the rounding of the written points to three decimals.
        EXPECT_NEAR(paths.bars.back().right - paths.bars.front().left, c.bars, 0.01f) << c.what;
    }
}

// The first operator of a content text that leaves a path begun and not painted
// ("m" then "Q", or a path at the end), with its place; "" when every path is painted.
std::string UnpaintedPath(const std::string& content)
{
    // W and W* stand among the building operators because a clip leaves the path open until a
    // painting operator follows, here n. "re W n" therefore ends closed, while "m l Q" is reported
    // at its Q.
    static const std::set<std::string> kBuilds = {"m", "l", "c", "v", "y", "h", "re", "W", "W*"};
    static const std::set<std::string> kPaints = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"};
    std::istringstream in(content);
    std::string token;
    bool open = false;
    // The index counts all tokens, operands included, so it gives the place in the printed
    // content.
    for (long index = 0; in >> token; ++index) {
        char* end = nullptr;
        std::strtof(token.c_str(), &end);
        bool operand = (end && *end == 0 && end != token.c_str()) || token[0] == '/' || token[0] == '(' ||
                       token[0] == '[' || token[0] == ']';
        if (operand)
            continue;
        if (kBuilds.count(token)) {
            open = true;
            continue;
        }
        if (kPaints.count(token)) {
            open = false;
            continue;
        }
        // Reached only by an operator that neither builds nor paints. Between the start of a path
        // and its painting no such operator is allowed in a PDF.
        if (open)
            return token + " at token " + std::to_string(index);
    }
    return open ? "end of content" : "";
}

TEST(BrcdRender, EveryPathOfEverySymbolIsPainted)
{
    struct Case
    {
        int kind;
        std::string data;
    } cases[] = {
        {kBrcdJAN, "4901234567894"}, {kBrcdJAN, "49012347"}, {kBrcdUPC, "036000291452"}, {kBrcdUPC, "01234565"},
        {kBrcdITF, "14901234567891"}, {kBrcdNW7, "A123B"}, {kBrcdCODE39, "ABC"}, {kBrcdCODE128, "ABC"},
        {kBrcdPostal, "1234567"}, {kBrcdPostal, "2630023-5-14-2"},
    };
    Folder folder;
    for (const Case& c : cases) {
        // Both ways are drawn, since an opaque symbol puts one more path, the filled background,
        // before the clip.
        for (bool transparent : {false, true}) {
            std::string content;
            BrcdParamData record = Defaults(c.kind);
            record.checkDigit = false;
            record.transparent = transparent;
            ASSERT_EQ(WriteSymbolPage(folder / "painted.pdf", c.kind, record, c.data, &content), "") << c.data;
            EXPECT_EQ(UnpaintedPath(content), "") << c.data << (transparent ? " transparent" : "") << "\n" << content;
        }
    }
}

TEST(BrcdRender, PostalBarsAreThoseOfZint)
{
    if (!testsupport::HasTool("zint"))
        return;
    // The addresses reach the check values that need a control code. For 0000039 the places add up
    // to 12 + 13 x 14 = 194, which leaves 4 when divided by 19, so the check value is 15.
    const char* const addresses[] = {
        "1234567",           // 13 places of CC4
        "2630023-5-14-2",    // hyphens
        "1234567A",          // a letter: CC1 and 0
        "1234567ABC-12",     // letters and a hyphen
        "0150113-2-5-10F",   // a letter at the end
        "1000000KTUZ",       // letters of CC2 and CC3
        "0000008",           // check value 0
        "0000039",           // check value 15 (CC5)
        "0000029",           // check value 16 (CC6)
        "0000019",           // check value 17 (CC7)
        "1080072-3-4-5-6-7", // 17 bytes
        "9999999999999999999", // every place but the last a digit
    };
    Folder folder;
    for (const char* address : addresses) {
        std::string content;
        std::string path = folder / "postal.pdf";
        ASSERT_EQ(WriteSymbolPage(path, kBrcdPostal, Defaults(kBrcdPostal), address, &content), "");
        int rendered = -1;
        // The image itself is not used; the command only has to run without complaint. The / of
        // Folder binds more tightly than the + around it, so the path is joined before the text.
        EXPECT_EQ(RunCommand("pdftoppm -r 72 -gray -png '" + path + "' '" + folder / "postal" + "' 2>&1", &rendered), "");
        EXPECT_EQ(rendered, 0);
        std::string ours;
        for (const Bar& bar : ReadPaths(content).bars) {
            // With a margin of 2 mm and a height of 3.6, a bar at full height runs from 2 to 5.6.
            // Touching both ends gives F, only the foot D, only the top A, and neither T.
            bool fromFoot = std::fabs(bar.bottom - 2) < 0.01f;
            bool toTop = std::fabs(bar.top - 5.6f) < 0.01f;
            ours += fromFoot ? (toTop ? 'F' : 'D') : (toTop ? 'A' : 'T');
        }
        // zint's dump: three rows (ascender, tracker, descender) of modules in hex.
        int status = -1;
        std::istringstream dump(RunCommand(std::string("zint --barcode=JAPANPOST --dump -d '") + address + "'", &status));
        ASSERT_EQ(status, 0) << address;
        std::vector<std::string> rows;
        for (std::string line; std::getline(dump, line);) {
            std::string bits;
            std::istringstream bytes(line);
            for (std::string byte; bytes >> byte;) {
                int value = std::stoi(byte, nullptr, 16);
                // The highest bit is the leftmost module. The 133 modules take 17 bytes, so the
                // last three bits of a row are filling and the loop below stops before them.
                for (int bit = 7; bit >= 0; --bit)
                    bits.push_back((value >> bit) & 1 ? '1' : '0');
            }
            rows.push_back(bits);
        }
        // The rows are used by index below, so any other number of lines must stop the test here.
        ASSERT_EQ(rows.size(), 3u) << address;
        std::string theirs;
        // Bars stand on the even modules with one module of space between them, which makes 67:
        // two for the start, 20 places and a check of three each, and two for the stop. The middle
        // row is not read, as the tracker belongs to every bar; the outer rows alone tell the four
        // forms apart.
        for (size_t module = 0; module < 133; module += 2) {
            bool top = rows[0][module] == '1', bottom = rows[2][module] == '1';
            theirs += top ? (bottom ? 'F' : 'A') : (bottom ? 'D' : 'T');
        }
        EXPECT_EQ(ours, theirs) << address;
    }
}
