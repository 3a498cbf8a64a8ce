// The string literals of a script that name fields name them by their copies' names, in the
// script's own encoding; comments, regular expressions, template literals and anything that
// is not a whole literal stay as they are, and no script makes the scan read out of bounds.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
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

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// Each name to its copy's: a field below a renamed one gains -2 after each partial name, one
// below a field that is not renamed only after its own.
const std::map<std::string, std::string> kRenames = {
    {"amount", "amount-2"},   {"tax", "tax-2"},         {"a.b", "a-2.b-2"},
    {"g.kid", "g.kid-2"},     {"caf\xC3\xA9", "caf\xC3\xA9-2"}, {"same", "same"},
    {"old", "n\xC3\xA9w\"'\\"}, {"sum", "sum-\xE2\x88\x91"}, {"x1", "x1-2"},
    {"x15", "x15-2"},
};
// A later copy's: other suffixes, and names the first copy does not rename ("same", "g").
const std::map<std::string, std::string> kLaterRenames = {
    {"amount", "amount-3"}, {"tax", "tax-3"}, {"a.b", "a-3.b-3"}, {"same", "same-3"}, {"g", "g-3"},
    {"old", "old"},         {"sum", "sum-3"}, {"x1", "x1-3"},
};

// Looks text up in renames as RenameNames does: a name that stays gives none.
JavaScriptNames::ScriptLiterals::NewName LookUp(const std::map<std::string, std::string>& renames)
{
    return [&renames](const std::string& text) -> const std::string* {
        const auto found = renames.find(text);
        return found == renames.end() || found->second == text ? nullptr : &found->second;
    };
}

}  // namespace

// Each case: a script and what it becomes; the renamed script, NamesAny and the literals
// kept for later copies agree.
class JavaScriptNamesRename : public ::testing::TestWithParam<Case>
{
};

TEST_P(JavaScriptNamesRename, LiteralsNamingAFieldWholeGainTheSuffix)
{
    const Case& c = GetParam();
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
    // The literals read once rename the script for every copy as a fresh read does, also
    // a literal that names a field on a later copy only.
    const JavaScriptNames::ScriptLiterals kept(c.script);
    for (const auto* renames : {&kRenames, &kLaterRenames, &kRenames}) {
        std::string fresh = "untouched";
        std::string again = "untouched";
        EXPECT_EQ(kept.Rename(c.script, LookUp(*renames), again),
                  JavaScriptNames::RenameNames(c.script, *renames, fresh));
        EXPECT_EQ(again, fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Literals, JavaScriptNamesRename,
    ::testing::Values(
        Case{"double and single quotes", "AFSimple_Calculate(\"SUM\", new Array(\"amount\",'tax'));",
             "AFSimple_Calculate(\"SUM\", new Array(\"amount-2\",'tax-2'));"},
        Case{"dotted name", "this.getField(\"a.b\").value = 1;", "this.getField(\"a-2.b-2\").value = 1;"},
        Case{"dotted name below a field not renamed", "f('g.kid', \"g\")", "f('g.kid-2', \"g\")"},
        Case{"dotted name in UTF-16", Wide("f(\"a.b\")"), Wide("f(\"a-2.b-2\")")},
        Case{"a name that stays", "f('same')", ""},
        Case{"characters the literal cannot hold as they are", "f('old', \"old\")",
             "f('n\\u00e9w\"\\u0027\\u005c', \"n\\u00e9w\\u0022'\\u005c\")"},
        Case{"added characters outside ASCII", "f('sum')", "f('sum-\\u2211')"},
        Case{"not whole", "f(\"amount total\", amount, \"Amount\", \"amount \");", ""},
        Case{"built at run time", "f(\"am\" + \"ount\");", ""},
        Case{"quote inside the other quote", "f(\"'tax'\", '\"amount\"');", ""},
        Case{"cut by a line end", "f(\"amount\nq = 'tax'", "f(\"amount\nq = 'tax-2'"},
        Case{"PDFDocEncoding name", "f(\"caf\xE9\")", "f(\"caf\xE9-2\")"},
        Case{"UTF-16", Wide("f(\"amount\"); // 'tax'"), Wide("f(\"amount-2\"); // 'tax'")},
        Case{"unterminated literal", "f(\"amount", ""},
        Case{"a lone backslash at the end", "f('amount\\", ""},
        Case{"odd UTF-16", Wide("'tax'") + "x", Wide("'tax-2'") + "x"}));

// Every escape of the language is read; a renamed literal keeps each character of the old
// name as the literal spelt it (an escape stays that escape) and gains the new ones plainly.
INSTANTIATE_TEST_SUITE_P(
    Escapes, JavaScriptNamesRename,
    ::testing::Values(
        Case{"escaped quote, backslash and control character", "f(\"am\\\"ount\", 'ta\\\\x', \"\\tax\");", ""},
        Case{"hexadecimal, Unicode and line continuation", "f(\"t\\x61x\", '\\u0061mount', \"am\\\nount\", \"a\\.b\");",
             "f(\"t\\x61x-2\", '\\u0061mount-2', \"am\\\nount-2\", \"a-2\\.b-2\");"},
        Case{"\\x6f is an o", "f(\"am\\x6funt\", \"am\\x6fount\")", "f(\"am\\x6funt-2\", \"am\\x6fount\")"},
        Case{"upper-case hexadecimal digits", "f(\"am\\x6Funt\")", "f(\"am\\x6Funt-2\")"},
        Case{"code point in braces", "f(\"\\u{61}mount\", '\\u{0000074}ax', \"\\u{1F600}\\u{61}\")",
             "f(\"\\u{61}mount-2\", '\\u{0000074}ax-2', \"\\u{1F600}\\u{61}\")"},
        Case{"braces the language refuses", "f(\"\\u{}amount\", '\\u{110000}tax', \"\\u{61mount\")", ""},
        Case{"octal escapes of one to three digits", "f('\\141mount', \"t\\141\\170\", 'a\\56b')",
             "f('\\141mount-2', \"t\\141\\170-2\", 'a-2\\56b-2')"},
        Case{"an octal escape ends after three digits, or two from \\4",
             "f('\\1701', \"x\\615\", '\\0170', \"\\1\", '\\9tax')",
             "f('\\1701-2', \"x\\615-2\", '\\0170', \"\\1\", '\\9tax')"},
        Case{"a line continuation in CR LF", "f('ta\\\r\nx'); " + std::string("g(\"amount\")"),
             "f('ta\\\r\nx-2'); g(\"amount-2\")"},
        Case{"hexadecimal escapes too short", "f(\"tax\\x6\", 'amount\\u006')", ""},
        Case{"escaped PDFDocEncoding character", "f(\"caf\\\xE9\")", "f(\"caf\\\xE9-2\")"}));

// A slash after an operand divides; after an operator, a keyword that takes an operand, the
// head of if, while, for or with, a block or a statement's start it begins a regular
// expression, whose text is no literal.
INSTANTIATE_TEST_SUITE_P(
    RegularExpressions, JavaScriptNamesRename,
    ::testing::Values(
        Case{"in a condition", "if (/\"tax\"/.test(s)) s = 'tax';", "if (/\"tax\"/.test(s)) s = 'tax-2';"},
        Case{"with a class", "r = /[/\"]amount/; f('amount')", "r = /[/\"]amount/; f('amount-2')"},
        Case{"division", "x = a / 2; f(\"tax\") / 3;", "x = a / 2; f(\"tax-2\") / 3;"},
        Case{"after return", "return /\"amount\"/.test(s) ? 'amount' : 0;",
             "return /\"amount\"/.test(s) ? 'amount-2' : 0;"},
        Case{"after typeof, case, void and delete",
             "t = typeof /\"/; switch (t) { case /'/.source: f(\"tax\"); } void /'/; delete /\"/",
             "t = typeof /\"/; switch (t) { case /'/.source: f(\"tax-2\"); } void /'/; delete /\"/"},
        Case{"after else, do, throw, new, in and instanceof",
             "if (a) b(); else /\"/.test(s); do /'/.exec(s); while (0); throw /'/; x = 'tax' in /\"/; "
             "y = x instanceof /\"/; z = new /'/.constructor('amount')",
             "if (a) b(); else /\"/.test(s); do /'/.exec(s); while (0); throw /'/; x = 'tax-2' in /\"/; "
             "y = x instanceof /\"/; z = new /'/.constructor('amount-2')"},
        Case{"after the head of if, while, for and with",
             "if (a) /\"amount\"/.test(s); while (b) /'/g.exec(s); for (;;) /\"/.test(s); with (o) /'/; f('tax')",
             "if (a) /\"amount\"/.test(s); while (b) /'/g.exec(s); for (;;) /\"/.test(s); with (o) /'/; "
             "f('tax-2')"},
        Case{"for await and a head holding calls", "for await (x of f(a)) /\"/.test(x); if (f(g(1))) /'/; f('tax')",
             "for await (x of f(a)) /\"/.test(x); if (f(g(1))) /'/; f('tax-2')"},
        Case{"a call or a grouping divides", "f(a) / 2 + 'amount' / 3; (b) / \"tax\" / 4",
             "f(a) / 2 + 'amount-2' / 3; (b) / \"tax-2\" / 4"},
        Case{"a keyword as a property name divides", "x = o.return / 'amount' / o.if / \"tax\"",
             "x = o.return / 'amount-2' / o.if / \"tax-2\""},
        Case{"postfix increments divide, prefix ones do not",
             "i++ / 2 + 'tax'; j-- / 'amount' / 2; x = ++/'/.lastIndex",
             "i++ / 2 + 'tax-2'; j-- / 'amount-2' / 2; x = ++/'/.lastIndex"},
        Case{"an increment on the next line is prefix", "a\n++/'/.lastIndex; f('tax')",
             "a\n++/'/.lastIndex; f('tax-2')"},
        Case{"a block is followed by a statement, an object literal by an operator",
             "{} /\"amount\"/.test(s); x = {} / 'tax' / 2; function f() {} /'/.test(s); f('amount')",
             "{} /\"amount\"/.test(s); x = {} / 'tax-2' / 2; function f() {} /'/.test(s); f('amount-2')"},
        Case{"object literals nested, in a condition and after a label",
             "x = {a: {b: 1}} / 'tax' / 2; y = c ? {} : {} / 'tax'; l: {} /'/.test(s); case 1: {} /\"/",
             "x = {a: {b: 1}} / 'tax-2' / 2; y = c ? {} : {} / 'tax-2'; l: {} /'/.test(s); case 1: {} /\"/"},
        Case{"a literal after a regular expression holding a quote", "if (x) /\"/.test(s); f(\"amount\")",
             "if (x) /\"/.test(s); f(\"amount-2\")"},
        Case{"an arrow's body", "f(x => /\"/.test(x), 'tax')", "f(x => /\"/.test(x), 'tax-2')"},
        Case{"a regular expression cut by a line end", "x = /'\nf('tax')", "x = /'\nf('tax-2')"},
        Case{"numbers divide", "x = 1.5 / 'tax' / .5 / 1e3 / 'amount'", "x = 1.5 / 'tax-2' / .5 / 1e3 / 'amount-2'"},
        Case{"spread and optional chaining", "f(...a, o?.b / 'tax', c ?? /'/)", "f(...a, o?.b / 'tax-2', c ?? /'/)"},
        Case{"brackets deeper than the scan tells apart",
             "if (" + std::string(3000, '[') + std::string(3000, ']') + ") /'/; f('tax') / 'amount'",
             "if (" + std::string(3000, '[') + std::string(3000, ']') + ") /'/; f('tax-2') / 'amount-2'"},
        Case{"in UTF-16", Wide("return /\"amount\"/.test(s) && f('tax')"),
             Wide("return /\"amount\"/.test(s) && f('tax-2')")}));

// Comments, HTML-like comments as SpiderMonkey reads them, and template literals:
// their text is no literal, the code of a substitution is.
INSTANTIATE_TEST_SUITE_P(
    CommentsAndTemplates, JavaScriptNamesRename,
    ::testing::Values(
        Case{"line comment", "f('amount'); // \"amount\"", "f('amount-2'); // \"amount\""},
        Case{"block comment", "/* 'tax' \n \"amount\" */ f('tax');", "/* 'tax' \n \"amount\" */ f('tax-2');"},
        Case{"unterminated comment", "f('tax'); /* 'amount'", "f('tax-2'); /* 'amount'"},
        Case{"HTML-like comments", "x = 1 <!-- 'tax'\n--> \"amount\"\n  /* a\n */ --> 'tax'\nf('amount') --> 'tax'",
             "x = 1 <!-- 'tax'\n--> \"amount\"\n  /* a\n */ --> 'tax'\nf('amount-2') --> 'tax-2'"},
        Case{"a template literal's text and its substitutions", "f(`tax ${'amount'} \\` 'tax'`); g('tax')",
             "f(`tax ${'amount-2'} \\` 'tax'`); g('tax-2')"},
        Case{"nested templates and braces in a substitution",
             "f(`${ {a: `${\"tax\"}`}['a'] } 'amount' ${ g('amount') }`, 'tax')",
             "f(`${ {a: `${\"tax-2\"}`}['a'] } 'amount' ${ g('amount-2') }`, 'tax-2')"},
        Case{"a template is an operand", "x = `a` / 'tax' / 2", "x = `a` / 'tax-2' / 2"},
        Case{"unterminated template", "f('tax', `${'amount'", "f('tax-2', `${'amount-2'"}));
