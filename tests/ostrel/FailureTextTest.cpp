// The text of a failure, as VeskGetError gives it and as the merge program writes it:
// what failed first, then the innermost cause with the file, object and offset where
// they are known. One damaged input per cause.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"
#include "vesk/vesk.h"

namespace {

using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

// A PDF with a classic cross-reference table over the objects given (object 1 first);
// an object written as "" is left out of the table.
std::string ClassicPDF(const std::vector<std::string>& objects, const std::string& trailer = "/Root 1 0 R")
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(objects[i].empty() ? 0 : pdf.size());
        if (!objects[i].empty())
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[21];
        snprintf(entry, sizeof entry, "%010zu %05d %c \n", offset, offset ? 0 : 65535, offset ? 'n' : 'f');
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One page with one text field "name", whose tooltip is a hex string in object 4.
std::vector<std::string> FormObjects(const std::string& widgetExtra = "")
{
    return {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 100 30] /P 3 0 R /TU <4e616d65>" +
            widgetExtra + " >>",
    };
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The position of needle in pdf, as a decimal text.
std::string OffsetOf(const std::string& pdf, const std::string& needle)
{
    return std::to_string(pdf.find(needle));
}

struct DamagedTemplate
{
    const char* what;
    std::string pdf;
    // VeskGetError's text after the template's page was merged and the output finished;
    // "$T" stands for the template's path, "$O" for the output's.
    std::string expected;
    // Files written may not grow beyond this many bytes (0: no limit), as on a full disk.
    long fileSizeLimit = 0;
};

// Lets files grow to limit bytes (0: no limit) while it lives; a write beyond fails with
// EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long limit)
    {
        if (limit == 0)
            return;
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit small = saved_;
        small.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &small);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        set_ = true;
    }
    ~FileSizeLimit()
    {
        if (!set_)
            return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ = {};
    sighandler_t previous_ = SIG_DFL;
    bool set_ = false;
};

std::string Expand(std::string text, const std::string& templatePath, const std::string& outputPath)
{
    for (size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T"))
        text.replace(at, 2, templatePath);
    for (size_t at = text.find("$O"); at != std::string::npos; at = text.find("$O"))
        text.replace(at, 2, outputPath);
    return text;
}

// text is pattern, where a "*" in pattern stands for any text (a temporary file's name).
bool Matches(const std::string& text, const std::string& pattern)
{
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return text == pattern;
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    return text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first failure of one page from the template with the field "name" filled, as the
// merge program makes it; empty when every call succeeded.
std::string MergeError(const std::string& templatePath, const std::string& outputPath)
{
    VeskHandle handle = VeskCreate(nullptr, nullptr);
    if (!handle)
        return "no handle";
    const bool merged = VeskBeginVesk(handle, outputPath.c_str(), nullptr, 0, 0) &&
                        VeskBeginPage(handle, templatePath.c_str(), 1, 0, 0) &&
                        VeskBeginField(handle, "name", "Ann") && VeskEndField(handle) && VeskEndPage(handle) &&
                        VeskEndVesk(handle);
    std::vector<char> text(VESK_ERROR_SIZE, 'x');
    VeskGetError(handle, text.data());
    VeskDelete(handle);
    return merged ? "" : std::string(text.data());
}

// A file whose cross-reference is a stream with dictionary entries; its data are
// not reached when the entries are damaged.
std::string XRefStreamPDF(const std::string& entries)
{
    std::string pdf = "%PDF-1.5\n";
    const auto objects = FormObjects();
    for (size_t i = 0; i < objects.size(); ++i)
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    const size_t xref = pdf.size();
    pdf += "5 0 obj\n<< /Type /XRef /Size 6 /Root 1 0 R " + entries + " /Length 0 >>\nstream\n\nendstream\nendobj\n";
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The cross-reference entry of object number points at offset.
std::string WithEntry(std::string pdf, int number, const std::string& offset)
{
    const size_t table = pdf.find("0000000000 65535 f \n");
    pdf.replace(table + 20 * number, 10, offset);
    return pdf;
}

std::vector<DamagedTemplate> DamagedTemplates()
{
    std::vector<DamagedTemplate> cases;
    {
        auto objects = FormObjects();
        objects[3] = Replaced(objects[3], "<4e616d65>", "<4e61gd65>");
        const std::string pdf = ClassicPDF(objects);
        cases.push_back({"a bad character in a hex string", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset " + OffsetOf(pdf, "d65>") +
                             ": invalidtoken: g: invalid character in hex string"});
    }
    {
        const std::string pdf = ClassicPDF(FormObjects(" /MaxLen N"));
        cases.push_back({"a bad token", pdf, "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset " + OffsetOf(pdf, " >>\nendobj\nxref") + ": invalidtoken: N"});
    }
    cases.push_back({"a damaged xref stream W", XRefStreamPDF("/W [1 2]"),
                     "cannot open PDF Document: $T: CPDFXRefStream::Get_Width(): W is not an array of three widths"});
    {
        auto objects = FormObjects();
        objects[2] = "";
        cases.push_back({"a missing page", ClassicPDF(objects), "cannot merge PDF Document: $T: CPDFDoc::GetPage(): page 1 is not a page of the page tree"});
    }
    cases.push_back({"a trailer without a usable Root", ClassicPDF(FormObjects(), "/Root 9 0 R"),
                     "cannot open PDF Document: $T: CPDFTrailer::Get_Root(): the trailer has no Root that names an object"});
    cases.push_back({"an object past the end of the file", WithEntry(ClassicPDF(FormObjects()), 4, "0000099999"),
                     "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset 99999: ioerror"});
    cases.push_back({"a full disk", ClassicPDF(FormObjects()), "cannot flush PDF Document: $O: *: File too large", 512});
    return cases;
}

TEST(FailureText, NamesTheInnermostCauseOfADamagedTemplate)
{
    for (const DamagedTemplate& item : DamagedTemplates()) {
        SCOPED_TRACE(item.what);
        ScratchFolder folder;
        const std::string templatePath = folder / "damaged.pdf";
        const std::string outputPath = folder / "out.pdf";
        WriteFile(templatePath, item.pdf);
        WriteFile(folder / "rows.csv", "name,\nAnn,\n");
        const std::string expected = Expand(item.expected, templatePath, outputPath);
        {
            FileSizeLimit limit(item.fileSizeLimit);
            const std::string text = MergeError(templatePath, outputPath);
            EXPECT_TRUE(Matches(text, expected)) << text;
        }
        const std::string limit =
            item.fileSizeLimit ? "trap '' XFSZ; ulimit -f " + std::to_string(item.fileSizeLimit / 512) + "; " : "";
        const RunResult run = RunOstrel(folder, {templatePath, folder / "rows.csv", outputPath}, limit);
        EXPECT_EQ(run.status, 7);
        const std::string prefix = "PDFの作成に失敗しました: ";
        const size_t line = run.errors.find(prefix);
        const std::string said = line == std::string::npos ? "" : run.errors.substr(line + prefix.size());
        EXPECT_TRUE(Matches(said, expected + "\n")) << run.errors;
    }
}

TEST(FailureText, NamesTheImageThatCannotBeReadAndWhy)
{
    ScratchFolder folder;
    const std::string image = folder / "cut.png";
    WriteFile(image, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18));
    VeskHandle handle = VeskCreate(nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(VeskBeginVesk(handle, (folder / "out.pdf").c_str(), nullptr, 0, 0), 1);
    ASSERT_EQ(VeskBeginPage(handle, nullptr, 1, 200, 200), 1);
    EXPECT_EQ(VeskBeginImage(handle, image.c_str(), 0, 0, nullptr, nullptr, 0, 1, 0), 0);
    std::vector<char> text(VESK_ERROR_SIZE);
    VeskGetError(handle, text.data());
    VeskDelete(handle);
    EXPECT_EQ(std::string(text.data()), "cannot create PDF ImageXObject: " + image + ": Read Error");
}

TEST(FailureText, NamesTheCharacterOfAFieldNameTheHostCodePageLacks)
{
    ScratchFolder folder;
    WriteFile(folder / "form.pdf", ClassicPDF(FormObjects()));
    WriteFile(folder / "rows.csv", "name\xF0\x9F\x98\x80,name\nAnn,Ann\n");
    const RunResult run = RunOstrel(folder, {folder / "form.pdf", folder / "rows.csv", folder / "out.pdf"});
    EXPECT_EQ(run.status, 6);
    EXPECT_NE(run.errors.find("1行目 1列目の文字を変換できません: U+1F600"), std::string::npos) << run.errors;
}

}  // namespace
