// The string literals of a script that name fields name them by their copies' names, in the
// script's own encoding; comments, regular expressions, template literals and anything that
// is not a whole literal stay as they are, and no script makes the scan read out of bounds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "interactive/JavaScriptNames.h"

namespace {

// text in UTF-16BE behind FE FF, ASCII only.
std::string Wide(const std::string& text)
{
    std::string wide = "\xFE\xFF";
    for (char character : text) {
        wide += '\0';
        wide += character;
    }
    return wide;
}

struct Case
{
    const char* what;
    std::string script;
    // The script renamed; empty when nothing names a field.
    std::string renamed;
};

// Each name to its copy's: a field below a renamed one gains -2 after each partial name, one
// below a field that is not renamed only after its own.
const std::map<std::string, std::string> kRenames = {
    {"amount", "amount-2"},   {"tax", "tax-2"},         {"a.b", "a-2.b-2"},
    {"g.kid", "g.kid-2"},     {"caf\xC3\xA9", "caf\xC3\xA9-2"}, {"same", "same"},
    {"old", "n\xC3\xA9w\"'\\"}, {"sum", "sum-\xE2\x88\x91"},
};

}  // namespace

TEST(JavaScriptNames, LiteralsNamingAFieldWholeGainTheSuffix)
{
    const Case cases[] = {
        {"double and single quotes", "AFSimple_Calculate(\"SUM\", new Array(\"amount\",'tax'));",
         "AFSimple_Calculate(\"SUM\", new Array(\"amount-2\",'tax-2'));"},
        {"dotted name", "this.getField(\"a.b\").value = 1;", "this.getField(\"a-2.b-2\").value = 1;"},
        {"dotted name below a field not renamed", "f('g.kid', \"g\")", "f('g.kid-2', \"g\")"},
        {"dotted name in UTF-16", Wide("f(\"a.b\")"), Wide("f(\"a-2.b-2\")")},
        {"a name that stays", "f('same')", ""},
        {"characters the literal cannot hold as they are", "f('old', \"old\")",
         "f('n\\u00e9w\"\\u0027\\u005c', \"n\\u00e9w\\u0022'\\u005c\")"},
        {"added characters outside ASCII", "f('sum')", "f('sum-\\u2211')"},
        {"line comment", "f('amount'); // \"amount\"", "f('amount-2'); // \"amount\""},
        {"block comment", "/* 'tax' \n \"amount\" */ f('tax');", "/* 'tax' \n \"amount\" */ f('tax-2');"},
        {"not whole", "f(\"amount total\", amount, \"Amount\", \"amount \");", ""},
        {"built at run time", "f(\"am\" + \"ount\");", ""},
        {"escaped quote and backslash", "f(\"am\\\"ount\", 'ta\\\\x', \"\\tax\", '\\141mount');", ""},
        {"escapes that spell the name", "f(\"t\\x61x\", '\\u0061mount', \"am\\\nount\", \"a\\.b\");",
         "f(\"t\\x61x-2\", '\\u0061mount-2', \"am\\\nount-2\", \"a-2\\.b-2\");"},
        {"quote inside the other quote", "f(\"'tax'\", '\"amount\"');", ""},
        {"cut by a line end", "f(\"amount\nq = 'tax'", "f(\"amount\nq = 'tax-2'"},
        {"regular expression", "if (/\"tax\"/.test(s)) s = 'tax';", "if (/\"tax\"/.test(s)) s = 'tax-2';"},
        {"regular expression with a class", "r = /[/\"]amount/; f('amount')", "r = /[/\"]amount/; f('amount-2')"},
        {"division is no regular expression", "x = a / 2; f(\"tax\") / 3;", "x = a / 2; f(\"tax-2\") / 3;"},
        {"template literal", "f(`tax ${'amount'}`); g('tax')", "f(`tax ${'amount'}`); g('tax-2')"},
        {"PDFDocEncoding name", "f(\"caf\xE9\")", "f(\"caf\xE9-2\")"},
        {"UTF-16", Wide("f(\"amount\"); // 'tax'"), Wide("f(\"amount-2\"); // 'tax'")},
        {"unterminated literal", "f(\"amount", ""},
        {"unterminated comment and escape", "f('tax'); /* 'amount'", "f('tax-2'); /* 'amount'"},
        {"a lone backslash at the end", "f('amount\\", ""},
        {"odd UTF-16", Wide("'tax'") + "x", Wide("'tax-2'") + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string renamed = "untouched";
        const bool changed = JavaScriptNames::RenameNames(c.script, kRenames, renamed);
        EXPECT_EQ(changed, !c.renamed.empty());
        EXPECT_EQ(renamed, c.renamed.empty() ? "untouched" : c.renamed);
        const bool names = JavaScriptNames::NamesAny(c.script, [](const std::string& name) {
            const auto found = kRenames.find(name);
            return found != kRenames.end() && found->second != name;
        });
        EXPECT_EQ(names, changed);
    }
}
