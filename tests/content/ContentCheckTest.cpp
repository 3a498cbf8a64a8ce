// The content check over PDFs that other programs wrote: every page and form
// parses, and the pages with their content rewritten by the library's writer
// render as the originals do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for one test, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // The test name and the process id keep the folders of parallel runs apart. GoogleTest
        // gives the current test info only while a test runs, so a ScratchFolder has to be built
        // inside a test body.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("content-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        // An earlier process with the same id may have left a folder behind. remove_all accepts a
        // path that does not exist, so the first run passes here too.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // A failed ASSERT returns from the test function, and the destructor then still clears the
    // folder.
    ~ScratchFolder() { fs::remove_all(path_); }

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct Gray
{
    int width = 0;
    int height = 0;
    // One byte per pixel, row after row. Empty when the file could not be read as an 8-bit PGM.
    std::string pixels;
};

// A binary PGM as pdftoppm -gray writes it.
Gray ReadPGM(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Gray image;
    in >> magic >> image.width >> image.height >> maximum;
    // Exactly one whitespace byte ends a PGM header. Skipping all whitespace instead would also
    // swallow leading pixels whose gray value happens to be that of a space or a newline.
    in.get();
    image.pixels.assign(std::istreambuf_iterator<char>(in), {});
    // The byte count has to match the header: a 200 by 100 image needs 20000 bytes, so a truncated
    // file or one with two bytes per sample loses its pixels here. The product is taken as long to
    // stay clear of int overflow.
    if (magic != "P5" || static_cast<long>(image.pixels.size()) != long(image.width) * image.height)
        image.pixels.clear();
    return image;
}

// The pages of pdf rendered in gray at 72 dpi.
std::vector<Gray> Render(const std::string& pdf, const std::string& prefix)
{
    // The loop below runs only on exit status 0, so a failed rendering gives an empty vector,
    // which the caller has to check for.
    int status = -1;
    testsupport::RunCommand("pdftoppm -r 72 -gray '" + pdf + "' '" + prefix + "'", &status);
    std::vector<Gray> pages;
    for (int page = 1; status == 0; ++page) {
        // The number is not padded, which matches the names pdftoppm gives for documents of up to
        // nine pages. The first missing number ends the list.
        std::string path = prefix + "-" + std::to_string(page) + ".pgm";
        if (!fs::exists(path))
            break;
        pages.push_back(ReadPGM(path));
    }
    return pages;
}

int CountDifferentPixels(const Gray& a, const Gray& b)
{
    // Images of different size have no pixel-by-pixel comparison; -1 keeps that case apart from
    // any real count.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return -1;
    int different = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        different += a.pixels[i] != b.pixels[i];
    return different;
}

} // namespace

TEST(ContentCheck, ContentOfOtherProgramsParsesAndRendersTheSameWhenRewritten)
{
    if (!testsupport::HaveTools({"pdftoppm", "qpdf"}))
        return;
    struct Case
    {
        const char* fixture;
        // Lines the check prints, one per page and form.
        std::vector<std::string> lines;
        // Pixels that may differ, per page.
        int tolerance;
    };
    // The lines are compared whole and in order, so an extra form, a missing page or a changed
    // operator count fails the case. A tolerance of 0 asks for identical pixels.
    const Case cases[] = {
        {"content-reportlab.pdf", {"page 1: ok 52 ops", "page 2: ok 22 ops", "form 6 0: ok 28 ops"}, 0},
        {"content-cairo.pdf", {"page 1: ok 254 ops", "page 2: ok 82 ops"}, 0},
        {"content-ghostscript.pdf", {"page 1: ok 30 ops"}, 0},
        {"content-operators.pdf", {"page 1: ok 88 ops"}, 0},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const std::string source = testsupport::Fixture(c.fixture);
        const std::string rewritten = folder / (std::string("rewritten-") + c.fixture);
        int status = -1;
        std::string output = testsupport::RunCommand(
            std::string(VESK_TEST_TOOLS) + "/contentcheck '" + source + "' '" + rewritten + "'", &status);
        EXPECT_EQ(status, 0) << c.fixture << "\n" << output;
        std::vector<std::string> lines;
        std::istringstream split(output);
        for (std::string line; std::getline(split, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.fixture;

        // qpdf leaves a nonzero status for warnings as well as for errors, so a file it merely had
        // to repair fails too.
        testsupport::RunCommand("qpdf --check '" + rewritten + "' >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << c.fixture << ": qpdf --check";
        std::vector<Gray> before = Render(source, folder / "before");
        std::vector<Gray> after = Render(rewritten, folder / "after");
        // Without this, two failed renderings would have equal sizes of zero and the loop would
        // compare nothing.
        ASSERT_FALSE(before.empty()) << c.fixture;
        ASSERT_EQ(after.size(), before.size()) << c.fixture;
        for (size_t page = 0; page < before.size(); ++page) {
            int different = CountDifferentPixels(before[page], after[page]);
            // The -1 for unequal sizes would pass the upper bound alone, so the lower bound is
            // checked as well.
            EXPECT_GE(different, 0) << c.fixture << " page " << page + 1;
            EXPECT_LE(different, c.tolerance) << c.fixture << " page " << page + 1;
        }
    }
}

TEST(ContentCheck, ReportsTheFirstErrorOfABrokenPage)
{
    ScratchFolder folder;
    // One page whose content holds an unknown keyword after two good operators.
    const std::string content = "q 0 0 10 10 re f bogus Q";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    // An object's number is its place in the order of the calls, counted from 1. The references
    // written in the objects, such as 2 0 R for the page tree, depend on that order.
    auto add = [&](const std::string& object) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R >>");
    add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry takes exactly 20 bytes, the space before the newline included.
        // The first object follows the 9 bytes of the header line, so its entry reads 0000000009
        // 00000 n.
        snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string path = folder / "broken.pdf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool opens it.
    std::ofstream(path, std::ios::binary) << pdf;

    int status = -1;
    std::string output = testsupport::RunCommand(std::string(VESK_TEST_TOOLS) + "/contentcheck '" + path + "'", &status);
    EXPECT_EQ(status, 1);
    // The whole output is compared: one line for the page, naming the bad word, and nothing after
    // it.
    EXPECT_EQ(output, "page 1: error CPDFGraphObjs::Serialize: invalidtoken: bogus: the word bogus where an operator or an operand belongs\n");
}
