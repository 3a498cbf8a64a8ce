// Every font kind a template brings, copied three times into one output: the
// judges (pdffonts, pdftotext, qpdf) see the template's fonts, each once, the
// template's text on every page, and the same widths, boxes and angles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "pdfdoc/CPDFDoc.h"
#include "font/CPDFFont.h"
#include "font/CPDFFontDesc.h"

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

// Compares the fonts of small PDF templates with those in an output that repeats the template's
// page. One test opens each template through the library and checks the class, descriptor and
// embedding its font gets. The other runs the pagecopy tool and reads both files back with outside
// programs: Fonts lists the fonts, and Metrics fetches the numbers of each through ShowObject,
// Resolved and Normalized. These helpers work only on the text that pdffonts and qpdf print, and a
// key that is absent comes out as an empty text.
constexpr int kCopies = 3;

bool HaveTools()
{
    return testsupport::HaveTools({"pdffonts", "pdftotext", "qpdf"});
}

struct ListedFont
{
    // Each word is followed by one blank, which evens out the table's padding, so equal fonts give
    // equal texts in both files.
    std::string columns;  // name, type, encoding, emb, sub, uni
    std::string object;   // "N G"
};

// The fonts pdffonts lists, in its order.
std::vector<ListedFont> Fonts(const std::string& pdf)
{
    std::istringstream lines(RunCommand("pdffonts '" + pdf + "' 2>/dev/null"));
    std::vector<ListedFont> fonts;
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.size() < 6)
            continue;
        // Counted from the end, because a type such as Type 1 holds a blank itself: "Foo Type 1
        // WinAnsi yes no no 12 0" has nine words, the last two being the object and the first
        // seven the columns.
        size_t n = tokens.size();
        std::string columns;
        for (size_t i = 0; i + 2 < n; ++i)
            columns += tokens[i] + " ";
        fonts.push_back({columns, tokens[n - 2] + " " + tokens[n - 1]});
    }
    return fonts;
}

// Turns 12 0 into the 12,0 that qpdf expects. A text without two words, such as the empty one
// FirstReference can give, returns empty without starting qpdf.
std::string ShowObject(const std::string& pdf, const std::string& object)
{
    std::istringstream words(object);
    std::string number, generation;
    if (!(words >> number >> generation))
        return "";
    std::string id = number + "," + generation;
    return RunCommand("qpdf --show-object=" + id + " '" + pdf + "' 2>/dev/null");
}

// The text of the value under /key in a dictionary's text ("" when absent).
std::string ValueOf(const std::string& dict, const std::string& key)
{
    std::string pattern = "/" + key;
    for (size_t at = dict.find(pattern); at != std::string::npos; at = dict.find(pattern, at + 1)) {
        size_t p = at + pattern.size();
        // A longer name that only begins with the key is passed over: W must not stop at /Widths,
        // where the next character is a letter.
        if (p < dict.size() && (std::isalnum(static_cast<unsigned char>(dict[p])) || dict[p] == '-'))
            continue;
        while (p < dict.size() && dict[p] == ' ')
            ++p;
        size_t start = p;
        if (dict.compare(p, 1, "[") == 0 || dict.compare(p, 2, "<<") == 0) {
            // Counts open brackets until the value closes: in [0 [500 600]] the depth runs 1, 2,
            // 1, 0, and the outer bracket ends the value.
            int depth = 0;
            for (; p < dict.size(); ++p) {
                depth += dict[p] == '[' || (dict[p] == '<' && dict[p + 1] == '<') ? 1 : 0;
                depth -= dict[p] == ']' || (dict[p] == '>' && dict[p + 1] == '>') ? 1 : 0;
                // Steps over the second half of a << or >> pair, so that it is not counted again
                // and a closing >> is returned in full.
                if (dict[p] == '<' || dict[p] == '>')
                    ++p;
                if (depth == 0)
                    return dict.substr(start, p + 1 - start);
            }
            return dict.substr(start);
        }
        // Starts one character late because a name value begins with a slash itself, which would
        // otherwise end it at once.
        size_t end = dict.find_first_of(" />]", p + 1);
        std::string value = dict.substr(start, end - start);
        // "N G R" is a reference.
        if (end + 3 < dict.size() && dict.compare(end, 3, " 0 ") == 0 && dict[end + 3] == 'R')
            return value + " 0 R";
        return value;
    }
    return "";
}

// The text with every number token replaced by its value in one form, so
// that 0.0 and 0 compare equal while 277.83 and 277 do not.
std::string Normalized(const std::string& text)
{
    std::string result;
    std::string token;
    // Ends the current token: it is rewritten if strtod uses it up to its last character,
    // otherwise kept as it stands. 277.830 becomes 277.83, while /Identity stays.
    auto flush = [&] {
        char* end = nullptr;
        double value = token.empty() ? 0 : std::strtod(token.c_str(), &end);
        if (!token.empty() && end && *end == 0) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.10g", value);
            result += buffer;
        } else {
            result += token;
        }
        token.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '[' || c == ']' || c == '\n') {
            flush();
            result += c;
        } else {
            token += c;
        }
    }
    // A plain number has no separator after it; without this last call 278 would come out empty.
    flush();
    return result;
}

// The value under key with references followed, also those inside an array
// (a reference to an object the file does not hold reads as null).
std::string Resolved(const std::string& pdf, const std::string& dict, const std::string& key)
{
    std::string value = ValueOf(dict, key);
    // The whole value is one reference: 12 0 R is cut to the 12 0 that ShowObject takes.
    // References inside the object shown are not followed.
    if (value.size() > 2 && value.compare(value.size() - 2, 2, " R") == 0 && value[0] != '[')
        return ShowObject(pdf, value.substr(0, value.size() - 2));
    static const std::regex reference("([0-9]+) ([0-9]+) R");
    std::string resolved;
    std::sregex_iterator end;
    size_t last = 0;
    // Puts each object's text in place of its reference: with objects holding 278 and 500, [12 0 R
    // 13 0 R] becomes [278 500].
    for (std::sregex_iterator match(value.begin(), value.end(), reference); match != end; ++match) {
        resolved += value.substr(last, static_cast<size_t>(match->position()) - last);
        std::string shown = ShowObject(pdf, (*match)[1].str() + " " + (*match)[2].str());
        // Drops the line breaks after the object's text. If nothing else came back, npos + 1 is 0
        // and nothing is added.
        resolved += shown.substr(0, shown.find_last_not_of("\n") + 1);
        last = static_cast<size_t>(match->position() + match->length());
    }
    return resolved + value.substr(last);
}

// Walks back from the first " R" over digits and blanks to the character before the number, so [12
// 0 R 15 0 R] gives 12 0.
std::string FirstReference(const std::string& array)
{
    size_t r = array.find(" R");
    if (r == std::string::npos)
        return "";
    size_t start = array.find_last_not_of("0123456789 ", r - 1);
    return array.substr(start + 1, r - start - 1);
}

// Widths, font matrix, and the descriptor's box, angle and widths of a font,
// as qpdf writes them, numbers compared by value (how the library writes a
// number it keeps is the object layer's business).
std::map<std::string, std::string> Metrics(const std::string& pdf, const std::string& object)
{
    std::string font = ShowObject(pdf, object);
    std::map<std::string, std::string> values;
    std::string descendants = Resolved(pdf, font, "DescendantFonts");
    if (!descendants.empty())
        font = ShowObject(pdf, FirstReference(descendants));
    // A missing key is stored as an empty text instead of being left out, so a key lost or gained
    // in the copy shows up as a difference.
    for (const char* key : {"Widths", "FontMatrix", "FontBBox", "FirstChar", "LastChar", "W", "DW"})
        values[key] = Normalized(Resolved(pdf, font, key));
    std::string descriptor = Resolved(pdf, font, "FontDescriptor");
    // The prefix keeps the descriptor's FontBBox apart from the font's own. Without a descriptor
    // these five entries are empty.
    for (const char* key : {"FontBBox", "ItalicAngle", "MissingWidth", "Flags", "Ascent"})
        values[std::string("FontDescriptor.") + key] = Normalized(Resolved(pdf, descriptor, key));
    return values;
}

TEST(FontPageCopy, TemplateFontsAreTypedByTheirKind)
{
    struct Row
    {
        const char* fixture;
        const char* font;
        int kind;  // 0: left as parsed
        // This and embedded are compared only when the value is a CPDFFont; in rows of kind 0 they
        // have no effect.
        bool descriptor;
        bool embedded;
    };
    const Row rows[] = {
        {"font-type1-standard.pdf", "F2", CPDFFont::kType1, false, false},
        {"font-type1-embedded.pdf", "F2", CPDFFont::kType1, true, true},
        {"font-truetype-embedded.pdf", nullptr, CPDFFont::kTrueType, true, true},
        {"font-type3-resources.pdf", "T1", CPDFFont::kType3, false, false},
        {"font-cid0-heisei.pdf", "F2", CPDFFont::kType0, true, false},
        {"font-cid2-identity.pdf", nullptr, CPDFFont::kType0, true, true},
        {"font-broken-descriptor.pdf", "F1", 0, false, false},
        {"font-broken-descriptor.pdf", "F2", 0, false, false},
        {"font-fractional-widths.pdf", "F1", CPDFFont::kType1, true, false},
        {"font-fractional-widths.pdf", "T1", CPDFFont::kType3, false, false},
    };
    for (const Row& row : rows) {
        CPDFDoc doc;
        ASSERT_TRUE(doc.Open("", nullptr, Fixture(row.fixture).c_str())) << row.fixture;
        CPDFPage* page = doc.GetPage(0);
        ASSERT_TRUE(page) << row.fixture;
        auto* fonts = ObjectCast<CPDFDict>(page->Get_Resources()->Get_Font(), CPDFObject::kDictionary);
        ASSERT_TRUE(fonts) << row.fixture;
        // pdftocairo names its fonts itself: the fixture's only font then.
        CPDFObject* value = row.font ? fonts->GetObj(&doc, row.font) : fonts->GetObj(&doc, fonts->GetEntries().begin()->first);
        ASSERT_TRUE(value) << row.fixture << " " << row.font;
        auto* font = TypedCast<CPDFFont>(value);
        EXPECT_EQ(font ? font->GetFontKind() : 0, row.kind) << row.fixture << " " << row.font;
        if (font) {
            EXPECT_EQ(font->IsEmbedded(), row.embedded) << row.fixture;
            EXPECT_EQ(font->GetFontDescriptor() != nullptr, row.descriptor) << row.fixture;
        } else {
            // A font left untyped must still be in its raw form; both fonts of
            // font-broken-descriptor.pdf are expected to end here.
            EXPECT_TRUE(value->IsRaw()) << row.fixture;
        }
        doc.Close();
    }
}

TEST(FontPageCopy, CopiesEveryFontKindAsTheTemplateHasIt)
{
    if (!HaveTools())
        return;
    const char* fixtures[] = {
        "font-type1-standard.pdf",    "font-type1-embedded.pdf", "font-truetype-embedded.pdf",
        "font-type3-resources.pdf",   "font-cid0-heisei.pdf",    "font-cid2-identity.pdf",
        "font-broken-descriptor.pdf", "font-fractional-widths.pdf",
    };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        std::string input = Fixture(name);
        std::string output = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/copied-" + name;
        int status = 0;
        std::string copier = std::string(VESK_TEST_TOOLS) + "/pagecopy";
        RunCommand(copier + " '" + input + "' '" + output + "' " + std::to_string(kCopies) + " 2>&1", &status);
        ASSERT_EQ(status, 0);

        std::string check = RunCommand("qpdf --check '" + output + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << check;

        std::vector<ListedFont> expected = Fonts(input);
        std::vector<ListedFont> copied = Fonts(output);
        // Multisets ignore the order but count repeats: a font written again for every copy would
        // appear three times as often as in the template.
        std::multiset<std::string> expectedColumns, copiedColumns;
        for (const ListedFont& font : expected)
            expectedColumns.insert(font.columns);
        for (const ListedFont& font : copied)
            copiedColumns.insert(font.columns);
        // Each font once: the copies of later pages refer to the first one's.
        EXPECT_EQ(copiedColumns, expectedColumns);

        // The text of the whole template is set against one output page at a time, so all of a
        // fixture's text has to stand on the copied page.
        std::string text = RunCommand("pdftotext -q '" + input + "' -");
        for (int page = 1; page <= kCopies; ++page) {
            std::string p = std::to_string(page);
            EXPECT_EQ(RunCommand("pdftotext -q -f " + p + " -l " + p + " '" + output + "' -"), text) << "page " << p;
        }

        ASSERT_EQ(copied.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            std::map<std::string, std::string> before = Metrics(input, expected[i].object);
            std::map<std::string, std::string> after;
            // Object numbers can change in the copy, so the font is matched by its columns.
            // Without a match, after stays empty and differs from before, which has all twelve
            // keys.
            for (const ListedFont& font : copied) {
                if (font.columns == expected[i].columns)
                    after = Metrics(output, font.object);
            }
            EXPECT_EQ(after, before) << expected[i].columns;
        }
    }
}

} // namespace
