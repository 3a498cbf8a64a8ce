// Tests of the field names Ostrel reads from a template's page 1 to warn of titles that name
// no field: a widget's fully qualified name, whatever else the page's Annots holds.
#include "TemplateFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MergeRun.h"
#include "OstrelTestSupport.h"

namespace {

// Objects 1 to 4 of every template: the catalog with its form, the page tree, and pages 1 and 2,
// whose Annots are objects 5 and 6.
std::vector<std::string> TwoPages(const std::string& fields, const std::string& page1Annots,
                                  const std::string& page2Annots)
{
    return {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 5 0 R >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots 6 0 R >>",
            "[" + page1Annots + "]",
            "[" + page2Annots + "]"};
}

std::string Widget(const std::string& entries)
{
    return "<< /Type /Annot /Subtype /Widget /Rect [10 10 90 30] " + entries + " >>";
}

}  // namespace

TEST(TemplateFieldNames, AreTheNamesOfPageOnesWidgetsAlone)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> objects;
        std::set<std::string> names;
    };
    const std::string link = "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Border [0 0 0] >>";
    const std::string note = "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /T (author) /Contents (x) >>";
    std::vector<Case> cases = {
        {"widgets among links and a note whose T names its author",
         TwoPages("8 0 R 9 0 R", "7 0 R 8 0 R 7 0 R 10 0 R 9 0 R", ""),
         {"name", "age"}},
        {"widgets reached only through the Kids of their field",
         TwoPages("7 0 R", "8 0 R 9 0 R", ""),
         {"parent", "parent.child"}},
        {"a widget of page 2", TwoPages("8 0 R 9 0 R", "8 0 R", "9 0 R"), {"name"}},
    };
    cases[0].objects.insert(cases[0].objects.end(),
                            {link, Widget("/FT /Tx /T (name)"), Widget("/FT /Tx /T (age)"), note});
    cases[1].objects.insert(cases[1].objects.end(), {"<< /FT /Tx /T (parent) /Kids [8 0 R 9 0 R] >>",
                                                     Widget("/Parent 7 0 R"), Widget("/Parent 7 0 R /T (child)")});
    cases[2].objects.insert(cases[2].objects.end(), {link, Widget("/FT /Tx /T (name)"), Widget("/FT /Tx /T (two)")});
    ostreltest::ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = testsupport::WritePdf(folder / "template.pdf", c.objects);
        std::set<std::string> names;
        ASSERT_TRUE(ostrel::ReadTemplateFieldNames(path, &names));
        EXPECT_EQ(names, c.names);
    }
}

// An annotation is left unread unless its Subtype names a widget, which is told from its bytes:
// what they say is what reading it whole says, and one whose bytes the look-up cannot be sure
// of is read whole, to fail as reading it fails.
TEST(TemplateFieldNames, AreFoundAsReadingEachAnnotationWholeFindsThem)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> annotations;  // objects 7 on, listed in page 1's Annots
        std::string fields;
        bool read;
        std::set<std::string> names;
    };
    const std::string link = "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Border [0 0 0] /Dest /x >>";
    const Case cases[] = {
        {"a Subtype given by reference", {Widget("/FT /Tx /T (name)").replace(16, 16, "/Subtype 9 0 R"), "/Widget"}, "7 0 R",
         true, {}},
        {"a Subtype given twice: the last one counts",
         {"<< /Subtype /Widget /Rect [0 0 9 9] /FT /Tx /T (first) /Subtype /Link >>",
          "<< /Subtype /Link /Rect [0 0 9 9] /FT /Tx /T (last) /Subtype /Widget >>"},
         "7 0 R 8 0 R", true, {"last"}},
        {"a Subtype with escapes, and one inside another dictionary",
         {Widget("/FT /Tx /T (escaped)").replace(16, 16, "/Subtype /Wid#67et"),
          "<< /Subtype /Link /MK << /Subtype /Widget >> /FT /Tx /T (inner) >>"},
         "7 0 R 8 0 R", true, {"escaped"}},
        {"values the look-up steps over",
         {"<< /T (a \\) /Subtype /Link) /S <2F53> /K [1 2 0 R [/Subtype] << /Subtype /Link >>] % /Subtype /Link\n"
          " /Subtype /Widget /Rect [0 0 9 9] /FT /Tx >>"},
         "7 0 R", true, {"a ) /Subtype /Link"}},
        {"an annotation that is a stream", {"<< /Subtype /Widget /FT /Tx /T (s) /Length 0 >>\nstream\n\nendstream"},
         "7 0 R", true, {}},
        {"a link that cannot be read fails the read", {link, "<< /Subtype /Link /Rect [0 0"}, "", false, {}},
        {"a link whose tail cannot be read", {"<< /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (x) >"}, "",
         false, {}},
        {"an annotation that is no dictionary", {"[/Subtype /Widget]", Widget("/FT /Tx /T (kept)")}, "8 0 R", true,
         {"kept"}},
    };
    ostreltest::ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string listed;
        for (size_t index = 0; index < c.annotations.size(); ++index)
            listed += std::to_string(7 + index) + " 0 R ";
        std::vector<std::string> objects = TwoPages(c.fields, listed, "");
        objects.insert(objects.end(), c.annotations.begin(), c.annotations.end());
        const std::string path = testsupport::WritePdf(folder / "template.pdf", objects);
        std::set<std::string> names;
        EXPECT_EQ(ostrel::ReadTemplateFieldNames(path, &names), c.read);
        EXPECT_EQ(names, c.names);
    }
}

// Thousands of links, a few as long as many others together, with widgets among them
// wherever they stand in the file: each widget is found, whatever was read before it.
TEST(TemplateFieldNames, AreFoundAmongThousandsOfLinks)
{
    const int count = 3000;
    std::string listed, fields;
    std::vector<std::string> annotations;
    std::set<std::string> expected;
    for (int index = 0; index < count; ++index) {
        listed += std::to_string(7 + index) + " 0 R ";
        if (index % 37 == 5 || index == count - 1) {
            const std::string name = "w" + std::to_string(index);
            annotations.push_back(Widget("/FT /Tx /T (" + name + ")"));
            fields += std::to_string(7 + index) + " 0 R ";
            expected.insert(name);
        } else if (index % 500 == 7) {
            annotations.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Contents (" +
                                  std::string(70000, 'x') + ") >>");
        } else {
            annotations.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /Border [0 0 0] /Dest /n" +
                                  std::to_string(index) + " >>");
        }
    }
    std::vector<std::string> objects = TwoPages(fields, listed, "");
    objects.insert(objects.end(), annotations.begin(), annotations.end());
    ostreltest::ScratchFolder folder;
    const std::string path = testsupport::WritePdf(folder / "template.pdf", objects);
    std::set<std::string> names;
    ASSERT_TRUE(ostrel::ReadTemplateFieldNames(path, &names));
    EXPECT_EQ(names, expected);
}

// The title check reads a page's fields as the merge finds them: every name it reads is
// filled by a merge whose titles are those names, and no other field is, whatever shape
// the field tree has; the states of a button are those its widgets show.
TEST(TemplateFieldNames, AreTheFieldsThatAMergeFills)
{
    struct Shape
    {
        const char* what;
        std::string fields;  // the form's Fields
        std::string annots;  // page 1's Annots
        std::vector<std::string> objects;  // objects 5 on
        std::map<std::string, std::string> values;  // by name: the value merged, as read back
        ostrel::TemplateFieldStates states;
    };
    const std::string radioLooks = "/AP << /N << /A 4 0 R /Off 4 0 R >> >>";
    const Shape shapes[] = {
        {"a field of its own", "5 0 R", "5 0 R", {Widget("/FT /Tx /T (flat)")}, {{"flat", "v"}}, {}},
        {"a widget under a field", "5 0 R", "6 0 R",
         {"<< /T (tree) /Kids [6 0 R] >>", Widget("/FT /Tx /Parent 5 0 R /T (leaf)")}, {{"tree.leaf", "v"}}, {}},
        {"a widget reached only through the Kids of its field", "5 0 R", "6 0 R",
         {"<< /FT /Tx /T (tax) /Kids [6 0 R] >>", Widget("")}, {{"tax", "v"}}, {}},
        {"a check box reached only through the Kids of its field", "5 0 R", "6 0 R",
         {"<< /FT /Btn /T (agree) /Kids [6 0 R] >>", Widget("/AP << /N << /Yes 4 0 R /Off 4 0 R >> >>")},
         {{"agree", "/Yes"}}, {{"agree", {"Off", "Yes"}}}},
        {"a radio group whose kids have names of their own", "5 0 R", "6 0 R 7 0 R",
         {"<< /FT /Btn /Ff 49152 /T (radio) /Kids [6 0 R 7 0 R] >>", Widget("/Parent 5 0 R /T (a) " + radioLooks),
          Widget("/Parent 5 0 R /T (b) /AP << /N << /B 4 0 R /Off 4 0 R >> >>")},
         {{"radio.a", "/A"}, {"radio.b", "/B"}},
         {{"radio.a", {"A", "Off"}}, {"radio.b", {"B", "Off"}}}},
        {"a radio group of kids without names", "5 0 R", "6 0 R 7 0 R",
         {"<< /FT /Btn /Ff 49152 /T (group) /Kids [6 0 R 7 0 R] >>", Widget("/Parent 5 0 R " + radioLooks),
          Widget("/Parent 5 0 R /AP << /N << /B 4 0 R /Off 4 0 R >> >>")},
         {{"group", "/B"}}, {{"group", {"A", "B", "Off"}}}},
        {"a radio group whose kids are a widget and a kid with a name of its own", "5 0 R", "6 0 R 7 0 R",
         {"<< /FT /Btn /Ff 49152 /T (group) /Kids [6 0 R 7 0 R] >>", Widget("/Parent 5 0 R /T (b) /AP << /N << /B 4 0 R /Off 4 0 R >> >>"),
          Widget("/Parent 5 0 R " + radioLooks)},
         {{"group", "/A"}, {"group.b", "/B"}}, {{"group", {"A", "Off"}}, {"group.b", {"B", "Off"}}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        ostreltest::ScratchFolder folder;
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + shape.fields +
                "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + shape.annots + "] >>",
            "<< /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream"};
        objects.insert(objects.end(), shape.objects.begin(), shape.objects.end());
        const std::string path = testsupport::WritePdf(folder / "template.pdf", objects);
        std::set<std::string> names;
        ostrel::TemplateFieldValues fields;
        ASSERT_TRUE(ostrel::ReadTemplateFieldNames(path, &names, &fields));
        EXPECT_EQ(fields.states, shape.states);
        std::string titles, row;
        std::vector<std::string> filled;
        for (const std::string& name : names) {
            auto value = shape.values.find(name);
            ASSERT_NE(value, shape.values.end()) << name;
            titles += (titles.empty() ? "" : ",") + name;
            row += (row.empty() ? "" : ",") + value->second.substr(value->second[0] == '/' ? 1 : 0);
            filled.push_back("1\t" + name + "\t" + value->second);
        }
        EXPECT_EQ(names.size(), shape.values.size());
        // A trailing comma: a line without one is no row.
        ostreltest::WriteFile(folder / "rows.csv", titles + ",\n" + row + ",\n");
        const std::string output = folder / "out.pdf";
        const ostrel::MergeResult merged = ostrel::Merge(path, output, folder / "rows.csv", nullptr);
        ASSERT_EQ(merged.code, ostrel::kResultSuccess) << merged.Text();
        std::vector<std::string> values;
        for (const std::string& line : ostreltest::FieldValues(output)) {
            if (line.back() != '\t')
                values.push_back(line);
        }
        std::sort(filled.begin(), filled.end());
        EXPECT_EQ(values, filled);
    }
}

// Templates whose widget appearances name what holds the widget (its page, the catalog, its
// field, itself, the Annots array) as their resources, or as a state: every name is read.
TEST(TemplateFieldNames, AreReadWhereAppearancesNameWhatHoldsTheirWidget)
{
    for (const char* name : {"page", "catalog", "field", "widget", "annots", "state-page"}) {
        SCOPED_TRACE(name);
        std::set<std::string> names;
        EXPECT_TRUE(ostrel::ReadTemplateFieldNames(testsupport::Fixture(std::string("resource-loop-") + name + ".pdf"),
                                                   &names));
        EXPECT_EQ(names, (std::set<std::string>{"group.name", "box"}));
    }
}
