// The merge program on fields of thousands of parts: a radio group of thousands of widgets
// and a text field below thousands of named nodes are filled right on every row, their
// values, names and states read back with qpdf --json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

using ostreltest::FieldValues;
using ostreltest::HasLine;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

namespace {

// A one-page form: the catalog (1), the page tree (2), the page (3) listing widgets, a text
// field "note" (4) and its font (5), then the objects of fields, whose top-level node is
// object 6 and whose first widget is object firstWidget.
std::vector<std::string> Form(std::vector<std::string> fields, int firstWidget, int widgets)
{
    std::string annots = "4 0 R";
    for (int widget = 0; widget < widgets; ++widget)
        annots += " " + std::to_string(firstWidget + widget) + " 0 R";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /DA (/Helv 0 Tf 0 g)"
        " /DR << /Font << /Helv 5 0 R >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (note) /P 3 0 R /Rect [20 760 200 780]"
        " /DA (/Helv 12 Tf 0 g) >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    objects.insert(objects.end(), fields.begin(), fields.end());
    return objects;
}

// A radio group "radio" (6) of count widgets, widget I showing the state sI when on; its
// looks are objects 7 and 8.
std::vector<std::string> RadioGroup(int count)
{
    std::string kids;
    std::vector<std::string> widgets;
    for (int index = 0; index < count; ++index) {
        kids += std::to_string(9 + index) + " 0 R ";
        const int x = 20 + index % 40 * 14, y = 20 + index / 40 % 50 * 14;
        const std::string rect = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 12) + " " +
                                 std::to_string(y + 12);
        widgets.push_back("<< /Type /Annot /Subtype /Widget /Parent 6 0 R /P 3 0 R /Rect [" + rect + "]"
                          " /AS /Off /AP << /N << /s" + std::to_string(index) + " 7 0 R /Off 8 0 R >> >> >>");
    }
    std::vector<std::string> fields = {"<< /FT /Btn /Ff 49152 /T (radio) /V /Off /Kids [" + kids + "] >>",
                                       "<< /Length 0 >>\nstream\n\nendstream", "<< /Length 0 >>\nstream\n\nendstream"};
    fields.insert(fields.end(), widgets.begin(), widgets.end());
    return Form(fields, 9, count);
}

// A text widget "leaf" below depth nodes (6 on), each named "a" when named.
std::vector<std::string> DeepField(int depth, bool named)
{
    std::vector<std::string> fields;
    for (int level = 0; level < depth; ++level) {
        const int number = 6 + level;
        const std::string above =
            level == 0 ? "/FT /Tx /DA (/Helv 12 Tf 0 g)" : "/Parent " + std::to_string(number - 1) + " 0 R";
        fields.push_back("<< " + above + (named ? " /T (a)" : "") + " /Kids [" + std::to_string(number + 1) +
                         " 0 R] >>");
    }
    fields.push_back("<< /Type /Annot /Subtype /Widget /Parent " + std::to_string(5 + depth) +
                     " 0 R /T (leaf) /P 3 0 R /Rect [20 20 200 40] >>");
    return Form(fields, 6 + depth, 1);
}

// The lines "page name value state" of the widgets of pdf whose name is name.
std::vector<std::string> WidgetStates(const std::string& pdf, const std::string& name)
{
    const std::string lines = testsupport::RunCommand("/usr/bin/python3 " +
                                                      ostreltest::Quote(std::string(VESK_TEST_TOOLS_SOURCE) + "/widgetstates.py") +
                                                      " " + ostreltest::Quote(pdf));
    std::vector<std::string> states;
    for (size_t start = 0, end; start < lines.size(); start = end + 1) {
        end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        if (line.compare(line.find(' ') + 1, name.size() + 1, name + " ") == 0)
            states.push_back(line);
    }
    return states;
}

}  // namespace

TEST(OstrelFieldShapes, FillsEachRowOfABigRadioGroup)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const int count = 2000;
    ScratchFolder folder;
    const std::string form = testsupport::WritePdf(folder / "radio.pdf", RadioGroup(count));
    WriteFile(folder / "rows.csv", "radio,note\ns1234,first\ns1999,second\n");
    const std::string output = folder / "out.pdf";
    const RunResult run = RunOstrel(folder, {form, folder / "rows.csv", output});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> values = FieldValues(output);
    EXPECT_TRUE(HasLine(values, "1\tradio\t/s1234"));
    EXPECT_TRUE(HasLine(values, "2\tradio\t/s1999"));
    EXPECT_TRUE(HasLine(values, "2\tnote\tsecond"));
    // Each row's widget of its value is on, every other one of the page off.
    const std::vector<std::string> states = WidgetStates(output, "radio");
    ASSERT_EQ(states.size(), static_cast<size_t>(2 * count));
    for (int page = 1; page <= 2; ++page) {
        const std::string value = page == 1 ? "/s1234" : "/s1999";
        const std::string prefix = std::to_string(page) + " radio " + value + " ";
        size_t on = 0, off = 0;
        for (const std::string& line : states) {
            on += line == prefix + value;
            off += line == prefix + "/Off";
        }
        EXPECT_EQ(on, 1u) << "page " << page;
        EXPECT_EQ(off, static_cast<size_t>(count - 1)) << "page " << page;
    }
}

TEST(OstrelFieldShapes, FillsEachRowOfAFieldBelowThousandsOfNames)
{
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    const int depth = 10000;
    std::string name;
    for (int level = 0; level < depth; ++level)
        name += "a.";
    name += "leaf";
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named nodes" : "nodes without names");
        const std::string title = named ? name : "leaf";
        ScratchFolder folder;
        const std::string form = testsupport::WritePdf(folder / "deep.pdf", DeepField(depth, named));
        WriteFile(folder / "rows.csv", title + ",note\nfirst value,first\nsecond value,second\n");
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {form, folder / "rows.csv", output});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors.find(title), std::string::npos) << "no title is told to name no field";
        const std::vector<std::string> values = FieldValues(output, true);
        EXPECT_TRUE(HasLine(values, "1\t" + title + "\tfirst value"));
        EXPECT_TRUE(HasLine(values, "2\t" + title + "\tsecond value"));
        EXPECT_TRUE(HasLine(values, "2\tnote\tsecond"));
    }
}
