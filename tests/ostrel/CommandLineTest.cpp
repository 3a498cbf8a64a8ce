// Tests of the merge program run from the command line, as a user's script runs it: exit
// status, standard error, and the pages of the output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "OstrelTestSupport.h"

using ostreltest::FieldValues;
using ostreltest::FolderEntries;
using ostreltest::HasLine;
using ostreltest::IsSoundPDF;
using ostreltest::PageCount;
using ostreltest::PdftkFieldValues;
using ostreltest::Quote;
using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

namespace {

using ostreltest::kSo;
using ostreltest::kHyo;
const std::string kUTF8So = "\xE3\x82\xBD";
const std::string kUTF8Hyo = "\xE8\xA1\xA8";
using ostreltest::kBOM;

std::string Text(int code)
{
    static const char* const kTexts[] = {"処理が正常に終了しました", "テンプレートがPDFではありません",
                                         "テンプレートファイルがありません", "出力にはPDFを指定してください",
                                         "差込ファイルがCSVではありません", "差込ファイルがありません",
                                         "差込ファイル読込エラー", "PDFの作成に失敗しました",
                                         "出力ファイルがテンプレートまたは差込ファイルと同じです"};
    return code == 10 ? "キャンセルしました" : kTexts[code];
}

// One run: the inset file written as rows.csv (unless csv is null), the arguments with
// "{T}" the template fixture and "{D}" the scratch folder.
struct Case
{
    const char* what;
    const char* csv;
    std::vector<std::string> arguments;
    int status;
    std::string errors;  // the whole standard error, or a prefix when it ends with "*"
    int pages;  // -1: no output file
};

std::string Expand(const std::string& argument, const ScratchFolder& folder)
{
    std::string result = argument;
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"{T}", std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf"},
          std::pair<std::string, std::string>{"{F}", std::string(VESK_TEST_FIXTURES)},
          std::pair<std::string, std::string>{"{D}", folder.Path()}}) {
        for (size_t at = result.find(token); at != std::string::npos; at = result.find(token))
            result.replace(at, token.size(), value);
    }
    return result;
}

const std::string kTwoRows = "name,age\nTaro,20\nHanako,31\n";
const std::string kNoRows = "データ行が見つかりません (カンマのない行は読み飛ばします)";

// The warnings of data lines skipped as comments and for holding no comma ("3, 8 行目").
std::string SkippedComments(const std::string& count, const std::string& lines)
{
    return "差込ファイルの \"#\" で始まるデータ行 " + count + " 行をコメントとして読み飛ばしました: " + lines +
           " (先頭の値を引用符で囲むとデータとして読まれます)\n";
}

std::string SkippedWithoutComma(const std::string& count, const std::string& lines)
{
    return "差込ファイルのカンマのないデータ行 " + count + " 行を読み飛ばしました: " + lines +
           " (1列だけの行は末尾にカンマを付けるとデータとして読まれます)\n";
}

TEST(OstrelCommandLine, EndsWithTheResultCodeAndItsText)
{
    const std::string t = "{T}", csv = "{D}/rows.csv", out = "{D}/out.pdf";
    const Case cases[] = {
        {"success", kTwoRows.c_str(), {t, csv, out}, 0, "", 2},
        {"template not a pdf name", kTwoRows.c_str(), {"{D}/form.txt", csv, out}, 1, Text(1) + "\n", -1},
        {"template missing", kTwoRows.c_str(), {"{D}/none.pdf", csv, out}, 2, Text(2) + ": {D}/none.pdf\n", -1},
        {"template is a folder", kTwoRows.c_str(), {"{D}/config.pdf", csv, out}, 2, Text(2) + ": {D}/config.pdf\n", -1},
        {"output not a pdf name", kTwoRows.c_str(), {t, csv, "{D}/out.txt"}, 3, Text(3) + "\n", -1},
        {"inset not a csv name", kTwoRows.c_str(), {t, "{D}/rows.txt", out}, 4, Text(4) + "\n", -1},
        {"inset missing", nullptr, {t, csv, out}, 5, Text(5) + ": {D}/rows.csv\n", -1},
        {"title row alone", "name,age\n", {t, csv, out}, 6, Text(6) + ": " + kNoRows + "\n", -1},
        {"empty inset", "", {t, csv, out}, 6, Text(6) + ": " + kNoRows + "\n", -1},
        {"one column", "name\nTaro\nHanako\n", {t, csv, out}, 6, Text(6) + ": " + kNoRows + "\n", -1},
        {"value spanning two lines", "name,age\n\"line1\nline2\",20\n", {t, csv, out}, 6,
         Text(6) + ": 2行目 1列目の引用符が閉じていません (値は行をまたげません)\n", -1},
        {"title that cannot be converted", "\xEF\xBB\xBFname,\xF0\x9F\x98\x80\n1,2\n", {t, csv, out}, 6,
         Text(6) + ": 1行目 2列目の文字を変換できません: U+1F600\n", -1},
        // Every refusal of the library names the file and why.
        {"template that is not a pdf", kTwoRows.c_str(), {"{D}/rows.pdf", csv, out}, 7,
         Text(7) + ": invalid format: {D}/rows.pdf\n", -1},
        {"template cut short", kTwoRows.c_str(), {"{D}/cut.pdf", csv, out}, 7,
         Text(7) + ": cannot open PDF Document: {D}/cut.pdf: startxref not found\n", -1},
        // A template that cannot be read leaves its titles untold: the library's error says why.
        {"template cut short, a title naming no field", "nmae,age\nTaro,20\n", {"{D}/cut.pdf", csv, out}, 7,
         Text(7) + ": cannot open PDF Document: {D}/cut.pdf: startxref not found\n", -1},
        {"template with a user password", kTwoRows.c_str(), {"{F}/encrypted-rc4-user-password.pdf", csv, out}, 7,
         Text(7) + ": cannot open PDF Document: {F}/encrypted-rc4-user-password.pdf: incorrect password; templates "
                     "with a user password are not supported\n",
         -1},
        {"template encrypted with aes", kTwoRows.c_str(), {"{F}/encrypted-aes.pdf", csv, out}, 7,
         Text(7) + ": cannot open PDF Document: {F}/encrypted-aes.pdf: invalid encrypt filter: *", -1},
        {"output folder missing", kTwoRows.c_str(), {t, csv, "{D}/no/out.pdf"}, 7,
         Text(7) + ": cannot save PDF Document: {D}/no/out.pdf: No such file or directory\n", -1},
        {"output is the template", kTwoRows.c_str(), {"{D}/copy.pdf", csv, "{D}/copy.pdf"}, 8, Text(8) + "\n", -2},
        {"output is the inset file", kTwoRows.c_str(), {t, csv, "{D}/hard.pdf"}, 8, Text(8) + "\n", -2},
        {"blank and comment lines", "#c,d\n\nname,age\n\n# 1,2\nx;y\nTaro,20\n\n", {t, csv, out}, 0,
         SkippedComments("1", "5 行目") + SkippedWithoutComma("1", "6 行目"), 1},
        {"too many and too few values", "name,age,note\nTaro,20,x,extra,more\nHanako,31\nJiro\n", {t, csv, out}, 0,
         SkippedWithoutComma("1", "4 行目"), 2},
        // Data lines skipped are told also when none is left.
        {"every data line a comment", "name,age\n#Taro,20\n", {t, csv, out}, 6,
         SkippedComments("1", "2 行目") + Text(6) + ": " + kNoRows + "\n", -1},
        {"lower-case names", kTwoRows.c_str(), {"{D}/Copy.Pdf", "{D}/rows.csv", "{D}/out.pDf"}, 0, "", 2},
    };
    for (const Case& item : cases) {
        ScratchFolder folder;
        ASSERT_EQ(mkdir((folder / "config.pdf").c_str(), 0700), 0);
        if (item.csv)
            WriteFile(folder / "rows.csv", item.csv);
        WriteFile(folder / "rows.pdf", kTwoRows);
        WriteFile(folder / "copy.pdf", ReadFile(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf"));
        WriteFile(folder / "Copy.Pdf", ReadFile(folder / "copy.pdf"));
        WriteFile(folder / "cut.pdf", ReadFile(folder / "copy.pdf").substr(0, 2000));
        if (item.csv) {
            ASSERT_EQ(link((folder / "rows.csv").c_str(), (folder / "hard.pdf").c_str()), 0);
        }
        std::vector<std::string> arguments;
        for (const std::string& argument : item.arguments)
            arguments.push_back(Expand(argument, folder));
        const RunResult run = RunOstrel(folder, arguments);
        EXPECT_EQ(run.status, item.status) << item.what;
        const std::string errors = Expand(item.errors, folder);
        if (!errors.empty() && errors.back() == '*') {
            const std::string prefix = errors.substr(0, errors.size() - 1);
            EXPECT_EQ(run.errors.rfind(prefix, 0), 0u) << item.what << ": " << run.errors;
            EXPECT_GT(run.errors.size(), prefix.size() + 1) << item.what << ": the library's text is missing";
        } else {
            EXPECT_EQ(run.errors, errors) << item.what;
        }
        if (item.pages == -1) {
            EXPECT_NE(access(arguments[2].c_str(), F_OK), 0) << item.what << ": an output was left";
            continue;
        }
        if (item.pages == -2) {
            // The refused output is one of the inputs: it is unchanged.
            EXPECT_EQ(ReadFile(arguments[2]), ReadFile(arguments[2] == arguments[0] ? arguments[0] : arguments[1]))
                << item.what;
            EXPECT_EQ(ReadFile(folder / "copy.pdf"), ReadFile(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf"));
            EXPECT_EQ(ReadFile(folder / "rows.csv"), item.csv);
            continue;
        }
        EXPECT_EQ(PageCount(arguments[2]), item.pages) << item.what;
        EXPECT_TRUE(IsSoundPDF(arguments[2])) << item.what;
    }
}

std::string TooLong(const std::string& title, const std::string& value, const std::string& maxLength)
{
    return "差込ファイルの列名 \"" + title + "\" の値 \"" + value + "\" はフィールドの最大文字数 (" + maxLength +
           ") を超えています (値は入りますが、超えた文字は表示されないことがあります)\n";
}

TEST(OstrelCommandLine, FillsTheFieldsFromInsetFilesOfEveryKind)
{
    const std::string longValue(20000, 'x');
    const std::string so = "\xE3\x82\xBD";  // the pages read back in UTF-8
    const std::string hyo = "\xE8\xA1\xA8";
    const std::string hyodai = "\xE8\xA1\xA8\xE9\xA1\x8C";  // 表題
    const std::string sjisHyodai = kHyo + "\x91\xE8";
    const std::vector<std::string> sameRows = {"1\tname\t" + so, "1\tnote\t" + hyo, "1\t" + hyodai + "\tx",
                                               "2\tname\t" + hyo, "2\tnote\t" + so, "2\tage\t"};
    struct InsetCase
    {
        const char* what;
        std::string csv;
        int pages;
        std::vector<std::string> fields;
        std::string errors = "";
    };
    const std::string tookShiftJIS = "差込ファイルはUTF-8としても読めますが、Shift-JISと判断して読み込みました "
                                     "(UTF-8のファイルはBOM付きで保存すると文字コードが確定します)\n";
    const std::string tookUTF8 = "差込ファイルはShift-JISとしても読めますが、UTF-8と判断して読み込みました "
                                 "(BOM付きのUTF-8で保存すると文字コードが確定します)\n";
    const InsetCase cases[] = {
        {"shift-jis with so and hyo before commas",
         "name,note," + sjisHyodai + "\r\n" + kSo + "," + kHyo + ",x\r\n" + kHyo + "," + kSo + "\r\n", 2, sameRows},
        {"utf-8 with a byte-order mark",
         kBOM + "name,note," + hyodai + "\n" + kUTF8So + "," + kUTF8Hyo + ",x\n" + kUTF8Hyo + "," + kUTF8So + "\n", 2,
         sameRows},
        {"utf-8 without a byte-order mark",
         "name,note," + hyodai + "\n" + kUTF8So + "," + kUTF8Hyo + ",x\n" + kUTF8Hyo + "," + kUTF8So + "\n", 2, sameRows},
        {"quoted and escaped commas", "name,note\n\"a,b\",c\\,d\n 'e,f' , \" g \"\n", 2,
         {"1\tname\ta,b", "1\tnote\tc,d", "2\tname\te,f", "2\tnote\t g "}},
        {"a line of 20000 bytes, past the MaxLen of name", "name,note\n" + longValue + ",y\n", 1,
         {"1\tname\t" + longValue, "1\tnote\ty"}, TooLong("name", longValue, "100")},
        // ﾏｷ and ﾕｶ in Shift-JIS are well-formed UTF-8 too.
        {"shift-jis half-width katakana", "name,note\n\xCF\xB7,\xD5\xB6\n", 1,
         {"1\tname\t\xEF\xBE\x8F\xEF\xBD\xB7", "1\tnote\t\xEF\xBE\x95\xEF\xBD\xB6"}, tookShiftJIS},
        {"utf-8 latin-1 accents", "name,note\nM\xC3\xBCller,Caf\xC3\xA9\n", 1,
         {"1\tname\tM\xC3\xBCller", "1\tnote\tCaf\xC3\xA9"}, tookUTF8},
        {"utf-8 lowercase greek", "name,note\nκαλημέρα,ναι\nελιά,αθηνα\n", 2,
         {"1\tname\tκαλημέρα", "1\tnote\tναι", "2\tname\tελιά", "2\tnote\tαθηνα"}},
        {"utf-8 lowercase cyrillic", "name,note\nбанк,код\n", 1, {"1\tname\tбанк", "1\tnote\tкод"}, tookUTF8},
        {"blank, comment and short lines", "#name,note\n\nname,age,note\n# a,b\nTaro,,x,extra\nno comma\nHanako,31\n", 2,
         {"1\tname\tTaro", "1\tage\t", "1\tnote\tx", "2\tname\tHanako", "2\tage\t31", "2\tnote\t"},
         SkippedComments("1", "4 行目") + SkippedWithoutComma("1", "6 行目")},
    };
    for (const InsetCase& item : cases) {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", item.csv);
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf", folder / "rows.csv", output});
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, item.errors) << item.what;
        EXPECT_EQ(PageCount(output), item.pages) << item.what;
        EXPECT_TRUE(IsSoundPDF(output)) << item.what;
        const std::vector<std::string> fields = FieldValues(output);
        for (const std::string& line : item.fields)
            EXPECT_TRUE(HasLine(fields, line)) << item.what << ": " << line;
    }
}

// Files that LibreOffice Calc and Python's csv module write (made by
// tools/fixtures/make-csv-fixtures.sh): every value, quotes, commas, blanks and Japanese
// in it, is read back from the output as the sheet holds it, in both code pages.
TEST(OstrelCommandLine, MergesEveryValueOfFilesThatSpreadsheetsWrite)
{
    const std::vector<std::vector<std::string>> rows = {
        {"Smith, \"Bob\", Jr.", "1,234", "n", "表示, \"ソフト\""},
        {"O'Brien", "-5", "", "山田 太郎"},
        {"a  b", "", "x,y", "ソ表,予定"},
        {"\"quoted\"", "\"", "say \"hi\"", "「引用」"},
    };
    const std::vector<std::string> names = {"name", "age", "note", "表題"};
    struct FileCase
    {
        const char* file;
        size_t rows;  // without quoting, values enclosed in quotes cannot be written
    };
    const FileCase cases[] = {
        {"calc-needed-sjis.csv", 4},      {"calc-needed-utf8.csv", 4},      {"calc-all-sjis.csv", 4},
        {"calc-all-utf8.csv", 4},         {"python-minimal-sjis.csv", 4},   {"python-minimal-utf8.csv", 4},
        {"python-all-sjis.csv", 4},       {"python-all-utf8.csv", 4},       {"python-nonnumeric-sjis.csv", 4},
        {"python-nonnumeric-utf8.csv", 4}, {"python-none-sjis.csv", 3},     {"python-none-utf8.csv", 3},
    };
    for (const FileCase& item : cases) {
        ScratchFolder folder;
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf",
                                                 std::string(VESK_TEST_FIXTURES) + "/csv/" + item.file, output});
        EXPECT_EQ(run.status, 0) << item.file << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << item.file;
        std::vector<std::string> expected;
        for (size_t row = 0; row < item.rows; ++row) {
            for (size_t column = 0; column < names.size(); ++column)
                expected.push_back(std::to_string(row + 1) + "\t" + names[column] + "\t" + rows[row][column]);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FieldValues(output), expected) << item.file;
    }
}

// Templates made by reportlab (and qpdf for the hierarchy), 100 rows each: every page
// holds its own row's values.
TEST(OstrelCommandLine, FillsEveryPageOfFormsMadeByOtherTools)
{
    constexpr int kRows = 100;
    struct FormCase
    {
        const char* form;
        std::string titles;  // UTF-8
        std::vector<std::string> names;  // as read back, without page suffixes
        std::vector<std::string> (*row)(int);
    };
    const FormCase cases[] = {
        {"ostrel-text-form.pdf", "name,age,note,\xE8\xA1\xA8\xE9\xA1\x8C", {"name", "age", "note", "\xE8\xA1\xA8\xE9\xA1\x8C"},
         [](int i) { return std::vector<std::string>{"n" + std::to_string(i), std::to_string(i), "\xE8\xA1\xA8" + std::to_string(i), "t" + std::to_string(i)}; }},
        {"ostrel-japanese-tree.pdf", "\xE6\xB0\x8F\xE5\x90\x8D,\xE4\xBD\x8F\xE6\x89\x80.\xE9\x83\xBD\xE9\x81\x93\xE5\xBA\x9C\xE7\x9C\x8C,\xE4\xBD\x8F\xE6\x89\x80.\xE5\xB8\x82\xE5\x8C\xBA\xE7\x94\xBA\xE6\x9D\x91",
         {"\xE6\xB0\x8F\xE5\x90\x8D", "\xE4\xBD\x8F\xE6\x89\x80.\xE9\x83\xBD\xE9\x81\x93\xE5\xBA\x9C\xE7\x9C\x8C", "\xE4\xBD\x8F\xE6\x89\x80.\xE5\xB8\x82\xE5\x8C\xBA\xE7\x94\xBA\xE6\x9D\x91"},
         [](int i) { return std::vector<std::string>{"\xE5\xB1\xB1\xE7\x94\xB0" + std::to_string(i), "P" + std::to_string(i), "C" + std::to_string(i)}; }},
        {"ostrel-choices.pdf", "size,agree,colour,comment", {"size", "agree", "colour", "comment"},
         [](int i) {
             static const char* const kSizes[] = {"S", "M", "L"};
             static const char* const kColours[] = {"red", "green", "blue"};
             return std::vector<std::string>{std::string("/") + kSizes[i % 3], i % 2 ? "/Yes" : "/Off", kColours[i % 3], "c" + std::to_string(i)};
         }},
    };
    for (const FormCase& item : cases) {
        ScratchFolder folder;
        std::string csv = item.titles + "\n";
        for (int i = 1; i <= kRows; ++i) {
            std::vector<std::string> values = item.row(i);
            for (size_t column = 0; column < values.size(); ++column) {
                std::string value = values[column];
                if (value == "/Off")
                    value = "";  // an empty value leaves the check box as the template has it
                else if (!value.empty() && value[0] == '/')
                    value = value.substr(1);
                csv += (column ? "," : "") + value;
            }
            csv += "\n";
        }
        WriteFile(folder / "rows.csv", csv);
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/" + item.form, folder / "rows.csv", output});
        EXPECT_EQ(run.status, 0) << item.form << ": " << run.errors;
        EXPECT_EQ(PageCount(output), kRows) << item.form;
        EXPECT_TRUE(IsSoundPDF(output)) << item.form;
        const std::vector<std::string> fields = FieldValues(output);
        // pdftk, the second judge.
        const bool pdftk = testsupport::HasTool("pdftk");
        const std::vector<std::string> pdftkFields = pdftk ? PdftkFieldValues(output) : std::vector<std::string>();
        int missing = 0;
        for (int i = 1; i <= kRows && missing < 5; ++i) {
            const std::vector<std::string> values = item.row(i);
            for (size_t column = 0; column < values.size(); ++column) {
                const std::string prefix = std::to_string(i) + "\t" + item.names[column] + "\t";
                const std::string& value = values[column];
                if (!HasLine(fields, prefix + value)) {
                    ADD_FAILURE() << item.form << ": missing " << prefix + value;
                    ++missing;
                }
                const std::string plainValue = !value.empty() && value[0] == '/' ? value.substr(1) : value;
                if (pdftk && !HasLine(pdftkFields, prefix + plainValue)) {
                    ADD_FAILURE() << item.form << ": pdftk misses " << prefix + plainValue;
                    ++missing;
                }
            }
        }
    }
}

// The line that follows titles that name no field of ostrel-text-form.pdf.
const std::string kTextFormFields = "テンプレートのフィールド: age, name, note, 表題\n";

std::string Unmatched(const std::string& title)
{
    return "差込ファイルの列名 \"" + title + "\" に一致するフィールドがテンプレートにありません\n";
}

std::string Duplicate(const std::string& title)
{
    return "差込ファイルの列名 \"" + title + "\" が複数の列にあります (空でない値のうち最後の列のものが使われます)\n";
}

std::string UnknownState(const std::string& title, const std::string& value, const std::string& states)
{
    return "差込ファイルの列名 \"" + title + "\" の値 \"" + value + "\" はフィールドの状態 (" + states +
           ") のいずれでもありません (オフで表示されます)\n";
}

// A merge of the fixture with an inset file and what it tells on standard error.
struct ToldCase
{
    const char* what;
    std::string csv;
    std::string errors;
};

// A merge of the fixture form with csv as its inset file into folder/out.pdf.
RunResult MergeInset(const ScratchFolder& folder, const std::string& form, const std::string& csv)
{
    WriteFile(folder / "rows.csv", csv);
    return RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/" + form, folder / "rows.csv", folder / "out.pdf"});
}

void ExpectTold(const char* fixture, const std::vector<ToldCase>& cases)
{
    for (const ToldCase& item : cases) {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", item.csv);
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/" + fixture,
                                                 folder / "rows.csv", folder / "out.pdf"});
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, item.errors) << item.what;
    }
}

// A value in the column of a check box or radio group that names none of its states
// leaves it off: told once for each column, at its first such value, with the states the
// field has; a value naming a state, or an option's export value, is not told.
TEST(OstrelCommandLine, TellsOnceOfEachColumnWhoseValueNamesNoState)
{
    const std::string radio = "L, M, Off, S";
    const std::string check = "Off, Yes";
    ExpectTold("ostrel-choices.pdf", {
        {"states named", "size,agree,colour\nS,Yes,red\nM,Off,green\nL,,blue\n", ""},
        {"check box values that name no state", "size,agree\nS,X\nM,On\nL,yes\n", UnknownState("agree", "X", check)},
        {"a radio value that names no state", "size,agree\nXL,Yes\n,\nS,Yes\n", UnknownState("size", "XL", radio)},
        {"both columns, each once", "agree,size\nYes,s\nno,S\nja,m\n",
         UnknownState("size", "s", radio) + UnknownState("agree", "no", check)},
        {"two columns of one check box", "agree,agree\nTrue,Yes\nX,Y\n",
         Duplicate("agree") + UnknownState("agree", "True", check) + UnknownState("agree", "Y", check)},
        {"in utf-8", "\xEF\xBB\xBFsize,agree\nＳ,Yes\n", UnknownState("size", "Ｓ", radio)},
    });
    // A button of the group on page 2 of the template, which no copy carries, shows nothing.
    ExpectTold("generated/shape-fields-across-pages.pdf", {
        {"the states of page 1", "size,agree,name\nS,Yes,A\n0,Off,B\n", ""},
        {"a state of page 2 alone", "size,agree,name\nS,Yes,A\nL,Yes,B\n", UnknownState("size", "L", "0, Off, S")},
    });
}

std::string UnknownOption(const std::string& title, const std::string& value, const std::string& options)
{
    return "差込ファイルの列名 \"" + title + "\" の値 \"" + value + "\" はフィールドの選択肢 (" + options +
           ") のいずれでもありません (値は入りますが、表示されないことがあります)\n";
}

std::string Valueless(const std::string& title, const std::string& value)
{
    return "差込ファイルの列名 \"" + title + "\" の値 \"" + value +
           "\" は入りません (フィールドがプッシュボタンか署名で、値を持ちません)\n";
}

// A value that a push button or signature field takes none of, that is none of the
// options of a list box or of a combo box that takes no typed text (which then show no
// choice), or that has more characters than a text field's MaxLen (a comb field of 4
// cells shows 4), is told once for each column, at its first such value.
TEST(OstrelCommandLine, TellsOnceOfEachColumnWhoseValueItsFieldDoesNotShow)
{
    ExpectTold("ostrel-value-kinds.pdf", {
        {"options named, and any text in a combo box that takes typed text",
         "size,colour,city,name\nS,g,Kyoto,Bob\nL,,Osaka,\n", ""},
        {"a push button and a signature field", "print,sign,name\nX,,Bob\n,Y,\nZ,W,\n",
         Valueless("print", "X") + Valueless("sign", "Y")},
        {"values that are no option", "size,colour\nS,r\nXL,red\nXXL,blue\n",
         UnknownOption("size", "XL", "L, M, S") + UnknownOption("colour", "red", "b, g, r")},
        {"values longer than MaxLen", "code,name\n1234,Bob\n12345,\n123456,\n", TooLong("code", "12345", "4")},
        {"characters counted in utf-8, not bytes", "\xEF\xBB\xBF" "code,name\n日本語で,\n日本語です,\n",
         TooLong("code", "日本語です", "4")},
        {"characters counted in Shift-JIS, not bytes",
         "code,name\n\x93\xFA\x96\x7B\x8C\xEA\x82\xC5,\n\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7,\n",
         TooLong("code", "日本語です", "4")},
    });
}

// Files that once merged with exit status 0 and values cut, lost or run together: each
// now either merges every value whole or fails with code 6 and where the fault is.
TEST(OstrelCommandLine, MergesEveryValueWholeOrSaysWhereItCannot)
{
    const std::string yamada = "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E";  // 山田 太郎, read back in UTF-8
    const std::string sjisYamada = "\x8E\x52\x93\x63 \x91\xBE\x98\x59";
    const std::string unconvertible = Text(6) + ": 2行目 2列目の文字を変換できません\n";
    const std::string utf16 = Text(6) + ": UTF-16の差込ファイルは読めません (Shift-JISかUTF-8で保存してください)\n";
    struct ValueCase
    {
        const char* what;
        std::string csv;
        int status;
        std::string errors;
        int pages;  // -1: no output
        std::vector<std::string> fields;
    };
    const ValueCase cases[] = {
        {"mixed line ends", "name,note\r\n" + sjisYamada + ",2026-01-15\rHanako,x\nJiro,y\r\n", 0, "", 3,
         {"1\tname\t" + yamada, "1\tnote\t2026-01-15", "2\tname\tHanako", "3\tnote\ty"}},
        {"cr line ends", "name,note\rTaro,a\rHanako,b\r", 0, "", 2, {"1\tname\tTaro", "2\tnote\tb"}},
        {"shift-jis code without a character", "name,note\nTaro,\x85\x40x\n", 6, unconvertible, -1, {}},
        {"lead byte without its trail byte", "name,note\nTaro,x\x83\n", 6, unconvertible, -1, {}},
        {"zero byte", std::string("name,note\nTaro,ab\0cd\n", 21), 6, Text(6) + ": 2行目 2列目にNUL文字 (0x00) があります\n", -1, {}},
        {"utf-16 little-endian", std::string("\xFF\xFEn\0,\0a\0\r\0\n\0x\0,\0y\0\r\0\n\0", 22), 6, utf16, -1, {}},
        {"utf-16 big-endian", std::string("\xFE\xFF\0n\0,\0a\0\n\0x\0,\0y\0\n", 18), 6, utf16, -1, {}},
        {"a title twice", "name,age,name,note\nTaro,20,Jiro,a\nHanako,31,,b\n", 0, Duplicate("name"), 2,
         {"1\tname\tJiro", "1\tage\t20", "2\tname\tHanako"}},
    };
    for (const ValueCase& item : cases) {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", item.csv);
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf", folder / "rows.csv", output});
        EXPECT_EQ(run.status, item.status) << item.what;
        EXPECT_EQ(run.errors, item.errors) << item.what;
        if (item.pages < 0) {
            EXPECT_NE(access(output.c_str(), F_OK), 0) << item.what << ": an output was left";
            continue;
        }
        EXPECT_EQ(PageCount(output), item.pages) << item.what;
        const std::vector<std::string> fields = FieldValues(output);
        for (const std::string& line : item.fields)
            EXPECT_TRUE(HasLine(fields, line)) << item.what << ": " << line;
    }
}

// A title row of many titles that name no field: the first few are told, then how many more.
TEST(OstrelCommandLine, TellsTheFirstTitleWarningsAndHowManyMore)
{
    ScratchFolder folder;
    std::string titles = "name";
    std::string expected;
    for (int column = 1; column <= 30; ++column)
        titles += ",c" + std::to_string(column % 25);
    // c1 .. c24 and c0 name no field, c1 .. c5 stand twice: 30 warnings, by their first column.
    for (int column = 1; column <= 5; ++column)
        expected += Unmatched("c" + std::to_string(column)) + Duplicate("c" + std::to_string(column));
    expected += "差込ファイルの列名についての警告がほかに 20 件あります (省略しました)\n";
    expected += kTextFormFields;
    WriteFile(folder / "rows.csv", titles + "\nTaro,x\n");
    const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf", folder / "rows.csv", folder / "out.pdf"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, expected);
}

// Every title that names no field of the template's page 1 is told once on standard error,
// before the merge goes on; titles match a field's fully qualified name (partial names
// joined by ".") byte for byte in host text, as the library fills them.
TEST(OstrelCommandLine, TellsOnceOfEachTitleThatNamesNoField)
{
    const std::string hyodai = "\xE8\xA1\xA8\xE9\xA1\x8C";  // 表題
    const std::string shimei = "\xE6\xB0\x8F\xE5\x90\x8D";  // 氏名
    const std::string jusho = "\xE4\xBD\x8F\xE6\x89\x80";  // 住所
    const std::string todofuken = "\xE9\x83\xBD\xE9\x81\x93\xE5\xBA\x9C\xE7\x9C\x8C";  // 都道府県
    struct TitleCase
    {
        const char* what;
        const char* form;
        std::string titles;  // the title row as the file holds it
        std::string errors;  // UTF-8
    };
    const TitleCase cases[] = {
        {"a misspelt title, twice in the row", "ostrel-text-form.pdf", "name,nmae,age,,nmae,note",
         Unmatched("nmae") + Duplicate("nmae") + kTextFormFields},
        {"every title right", "ostrel-text-form.pdf", "name,age,note," + hyodai, ""},
        {"japanese titles in shift-jis", "ostrel-text-form.pdf", "name," + kHyo + "\x91\xE8," + kHyo,
         Unmatched(kUTF8Hyo) + kTextFormFields},
        {"a case that differs", "ostrel-text-form.pdf", "Name,age", Unmatched("Name") + kTextFormFields},
        {"dotted japanese names in utf-8", "ostrel-japanese-tree.pdf",
         shimei + "," + jusho + "." + todofuken + "," + jusho + "," + todofuken,
         Unmatched(jusho) + Unmatched(todofuken) + "テンプレートのフィールド: " + shimei + ", " + jusho + ".市区町村, " +
             jusho + "." + todofuken + "\n"},
        {"dotted latin names", "form-tree.pdf", "a.b.c,a.b,c,group",
         Unmatched("a.b") + Unmatched("c") + "テンプレートのフィールド: a.b.c, group, push, sign_here\n"},
    };
    constexpr int kRows = 30;
    for (const TitleCase& item : cases) {
        ScratchFolder folder;
        std::string csv = item.titles + "\n";
        for (int row = 1; row <= kRows; ++row)
            csv += std::to_string(row) + "," + std::to_string(row) + "\n";
        WriteFile(folder / "rows.csv", csv);
        const std::string output = folder / "out.pdf";
        const RunResult run = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/" + item.form, folder / "rows.csv", output});
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, item.errors) << item.what;
        EXPECT_EQ(PageCount(output), kRows) << item.what;
    }
}

// A data line whose first value starts with "#" is a comment, and one without a comma holds
// no row: both are skipped, and told once for each rule, with the numbers of the first five
// lines. Python's csv module writes "#A-100" unquoted, LibreOffice Calc in quotes; Python's
// csv module writes a row of one value without a comma.
TEST(OstrelCommandLine, TellsOfTheDataLinesItSkips)
{
    struct SkipCase
    {
        const char* what;
        std::string csv;
        std::string errors;
        std::vector<std::string> fields;  // the first page's field lines
    };
    std::string manyComments = "name,note\r\nTaro,a\r\n";
    for (int line = 3; line <= 9; ++line)
        manyComments += "#" + std::to_string(line) + ",x\r\n";
    const SkipCase cases[] = {
        {"python's csv module", "name,note\r\n#A-100,first\r\nC-300,plain\r\n", SkippedComments("1", "2 行目"),
         {"1\tname\tC-300", "1\tnote\tplain"}},
        {"libreoffice calc", "name,note\n\"#A-100\",first\nC-300,plain\n", "", {"1\tname\t#A-100", "1\tnote\tfirst"}},
        {"seven comments", manyComments, SkippedComments("7", "3, 4, 5, 6, 7 行目ほか"), {"1\tname\tTaro"}},
        {"a row of one value", "name,note\r\nTaro,a\r\nHanako\r\n\r\nJiro,b\r\n", SkippedWithoutComma("1", "3 行目"),
         {"1\tname\tTaro"}},
        {"lines before the title row are not data", "# made by a script\r\nreport\r\nname,note\r\nTaro,a\r\n", "",
         {"1\tname\tTaro"}},
    };
    for (const SkipCase& item : cases) {
        ScratchFolder folder;
        const RunResult run = MergeInset(folder, "ostrel-text-form.pdf", item.csv);
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, item.errors) << item.what;
        const std::vector<std::string> fields = FieldValues(folder / "out.pdf");
        for (const std::string& line : item.fields)
            EXPECT_TRUE(HasLine(fields, line)) << item.what << ": " << line;
    }
}

// Titles that name no field are followed, once, by the template's field names to compare
// them with, the first 20 (LibreOffice Writer names a field 氏名 "#E6#B0#8F#E5#90#8D").
TEST(OstrelCommandLine, ListsTheTemplatesFieldsAfterTitlesThatNameNone)
{
    const std::string shimei = "\xE6\xB0\x8F\xE5\x90\x8D";  // 氏名
    const std::string writerShimei = "#E6#B0#8F#E5#90#8D";     // as LibreOffice Writer writes it
    struct FieldsCase
    {
        const char* what;
        const char* form;
        std::string titles;
        std::string errors;
    };
    const FieldsCase cases[] = {
        {"two titles that name no field", "ostrel-text-form.pdf", "nmae,age,note,addr",
         Unmatched("nmae") + Unmatched("addr") + "テンプレートのフィールド: age, name, note, 表題\n"},
        {"a title repeated only", "ostrel-text-form.pdf", "name,age,name", Duplicate("name")},
        {"more fields than are listed", "ostrel-many-fields.pdf", shimei + ",n1",
         Unmatched(shimei) + "テンプレートのフィールド: n0, n1, n10, n11, n12, n13, n14, n15, n16, n17, n18, n19, n2, "
                             "n20, n21, n22, n23, n24, n3, n4 (ほか 5 件)\n"},
        {"a name as a word processor writes it", "ostrel-japanese-tree.pdf", shimei + "," + writerShimei,
         Unmatched(writerShimei) + "テンプレートのフィールド: " + shimei +
             ", \xE4\xBD\x8F\xE6\x89\x80.\xE5\xB8\x82\xE5\x8C\xBA\xE7\x94\xBA\xE6\x9D\x91, "
             "\xE4\xBD\x8F\xE6\x89\x80.\xE9\x83\xBD\xE9\x81\x93\xE5\xBA\x9C\xE7\x9C\x8C\n"},
    };
    for (const FieldsCase& item : cases) {
        ScratchFolder folder;
        const RunResult run = MergeInset(folder, item.form, item.titles + "\n1,2,3,4\n");
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, item.errors) << item.what;
    }
}

// A value that names no state of its check box is told, and kept as the field's value: a name
// of its characters in UTF-8, as PDF 2.0 reads names, from a Shift-JIS file as from a UTF-8
// one (once written in Shift-JIS bytes, /#82#CD#82#A2, which no reader takes for はい).
TEST(OstrelCommandLine, KeepsAValueThatNamesNoStateAsANameOfItsCharacters)
{
    const std::string hai = "\xE3\x81\xAF\xE3\x81\x84";  // はい
    const struct
    {
        const char* what;
        std::string csv;
    } cases[] = {
        {"utf-8 with a byte-order mark, as Calc writes it", kBOM + "size,agree\r\nS," + hai + "\r\n"},
        {"shift-jis, as Python's cp932 codec writes it", "size,agree\r\nS,\x82\xCD\x82\xA2\r\n"},
    };
    for (const auto& item : cases) {
        ScratchFolder folder;
        const RunResult run = MergeInset(folder, "ostrel-choices.pdf", item.csv);
        const std::string output = folder / "out.pdf";
        EXPECT_EQ(run.status, 0) << item.what << ": " << run.errors;
        EXPECT_EQ(run.errors, UnknownState("agree", hai, "Off, Yes")) << item.what;
        const std::vector<std::string> fields = FieldValues(output);
        EXPECT_TRUE(HasLine(fields, "1\tagree\t/" + hai)) << item.what;
        EXPECT_EQ(testsupport::RunCommand("qpdf --qdf " + Quote(output) + " - | grep -c '/V /#82#cd'"), "0\n") << item.what;
    }
}

TEST(OstrelCommandLine, LeavesAnEarlierOutputUntouchedOnAFailure)
{
    ScratchFolder folder;
    WriteFile(folder / "rows.csv", kTwoRows);
    WriteFile(folder / "bad.pdf", "not a pdf");
    WriteFile(folder / "out.pdf", "earlier output");
    const RunResult failed = RunOstrel(folder, {folder / "bad.pdf", folder / "rows.csv", folder / "out.pdf"});
    EXPECT_EQ(failed.status, 7);
    EXPECT_EQ(ReadFile(folder / "out.pdf"), "earlier output");
    const RunResult replaced = RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf", folder / "rows.csv", folder / "out.pdf"});
    EXPECT_EQ(replaced.status, 0) << replaced.errors;
    EXPECT_EQ(PageCount(folder / "out.pdf"), 2);
}

// The size of the file that the child process writes in folder (its output, with a name
// or without one), found through its open handles; -1 while it has none open.
long long UnfinishedOutputSize(pid_t child, const std::string& folder)
{
    const std::string handles = "/proc/" + std::to_string(child) + "/fd";
    for (const std::string& handle : FolderEntries(handles)) {
        char target[4096];
        const ssize_t length = readlink((handles + "/" + handle).c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string path(target, static_cast<size_t>(length));
        struct stat status;
        if (path.rfind(folder + "/", 0) == 0 && path != folder + "/rows.csv" &&
            stat((handles + "/" + handle).c_str(), &status) == 0)
            return static_cast<long long>(status.st_size);
    }
    return -1;
}

// Starts the program on a merge, its standard error written to errors when given; the
// child's id.
pid_t StartOstrel(const std::string& form, const std::string& rows, const std::string& output,
                  const std::string& errors = "")
{
    const char* argv[] = {OSTREL_PROGRAM, form.c_str(), rows.c_str(), output.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, OSTREL_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Waits until the child has written at least bytes of its output; false when it never does.
bool WaitForOutput(pid_t child, const std::string& folder, long long bytes)
{
    // The limit only ends a test whose program is stuck: a loaded machine is far faster.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < limit) {
        if (UnfinishedOutputSize(child, folder) >= bytes)
            return true;
        // A program that ended (a zombie until it is waited for) writes nothing more.
        if (ReadFile("/proc/" + std::to_string(child) + "/stat").find(") Z ") != std::string::npos)
            return false;
        usleep(10000);
    }
    return false;
}

std::string ManyRows(int count)
{
    std::string csv = "name,age\n";
    for (int row = 0; row < count; ++row)
        csv += "n" + std::to_string(row) + "," + std::to_string(row % 90) + "\n";
    return csv;
}

// A one-page template whose page draws one form XObject that names count others: the
// page opens fast, and its copy takes long.
void WriteLongCopyTemplate(const std::string& path, int count, const std::string& formEntries = "")
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "",
        "<< /Length 2 >>\nstream\nq\nendstream",
    };
    std::string names;
    for (int i = 0; i < count; ++i) {
        names += " /X" + std::to_string(i) + " " + std::to_string(6 + i) + " 0 R";
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 " + std::to_string(i + 1) + " 1]" + formEntries +
                          " /Length 0 >>\nstream\n\nendstream");
    }
    objects[3] = "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject <<" + names +
                 " >> >> /Length 0 >>\nstream\n\nendstream";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    WriteFile(path, pdf);
}

TEST(OstrelCommandLine, AStopSignalDuringAMergeRemovesTheUnfinishedOutput)
{
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", ManyRows(200000));
        const pid_t child = StartOstrel(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf",
                                        folder / "rows.csv", folder / "out.pdf");
        ASSERT_GT(child, 0);
        EXPECT_TRUE(WaitForOutput(child, folder.Path(), 1)) << stop;
        kill(child, stop);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop) << stop << " " << status;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"rows.csv"}) << stop;
    }
}

// A stop signal that the program was started to ignore (nohup) cancels the merge between
// rows instead of ending the program, and leaves no output.
TEST(OstrelCommandLine, AStopSignalIgnoredBeforeCancelsTheMerge)
{
    ScratchFolder folder;
    WriteFile(folder / "rows.csv", ManyRows(200000));
    const auto earlier = signal(SIGHUP, SIG_IGN);
    const pid_t child = StartOstrel(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf", folder / "rows.csv",
                                    folder / "out.pdf");
    signal(SIGHUP, earlier);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(WaitForOutput(child, folder.Path(), 1));
    kill(child, SIGHUP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"rows.csv"});
}

// The processor time the child has used so far, in clock ticks; -1 once it has ended.
long long ChildTicks(pid_t child)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(child) + "/stat");
    const size_t name = stat.rfind(") ");
    if (name == std::string::npos || stat.compare(name + 2, 1, "Z") == 0)
        return -1;
    // After the name: state (field 3) ... utime (14) and stime (15).
    std::vector<std::string> fields;
    size_t at = name + 2;
    while (fields.size() < 13 && at < stat.size()) {
        const size_t end = stat.find(' ', at);
        fields.push_back(stat.substr(at, end - at));
        at = end == std::string::npos ? stat.size() : end + 1;
    }
    return fields.size() == 13 ? std::stoll(fields[11]) + std::stoll(fields[12]) : -1;
}

// Waits until the child has used ticks more processor time than it had at from; false when
// it ends first.
bool WaitForWork(pid_t child, long long from, long long ticks)
{
    // The limit only ends a test whose program is stuck.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < limit) {
        const long long used = ChildTicks(child);
        if (used < 0)
            return false;
        if (used - from >= ticks)
            return true;
        usleep(10000);
    }
    return false;
}

// A stop signal is answered in the middle of one long page copy too, not only between
// rows, and leaves nothing beside an earlier output. The copy of the page takes seconds of
// processor time; the signal comes when the copy has worked a fifth of a second, and
// the program may use no more than that after it: time on a loaded machine passes
// without the child working, so both sides count its processor time, never the clock.
TEST(OstrelCommandLine, AStopSignalEndsALongPageCopyAtOnce)
{
    ScratchFolder folder;
    WriteLongCopyTemplate(folder / "long.pdf", 100000);
    WriteFile(folder / "rows.csv", ManyRows(3));
    WriteFile(folder / "out.pdf", "earlier output");
    const pid_t child = StartOstrel(folder / "long.pdf", folder / "rows.csv", folder / "out.pdf", folder / "stderr.txt");
    ASSERT_GT(child, 0);
    // The warnings of the title row come just before the merge begins.
    bool merging = false;
    for (int wait = 0; wait < 12000 && !merging && ChildTicks(child) >= 0; ++wait) {
        merging = ReadFile(folder / "stderr.txt").find("\"age\"") != std::string::npos;
        usleep(10000);
    }
    ASSERT_TRUE(merging);
    const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const long long atMerge = ChildTicks(child);
    ASSERT_TRUE(WaitForWork(child, atMerge, ticksPerSecond / 5)) << "the copy ended before the signal";
    const long long atSignal = ChildTicks(child);
    kill(child, SIGTERM);
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    const long long microseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                   usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    const long long afterSignal = microseconds - atSignal * 1000000LL / ticksPerSecond;
    EXPECT_LT(afterSignal, 200000) << "still copying the page after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"long.pdf", "out.pdf", "rows.csv", "stderr.txt"}));
    EXPECT_EQ(ReadFile(folder / "out.pdf"), "earlier output");
}

// A merge killed outright, or stopped by a limit on the size of the files it writes,
// leaves nothing beside an earlier output; the limit fails the merge with its text.
TEST(OstrelCommandLine, AKilledOrFullRunLeavesNothingBesideTheOutput)
{
    const std::string form = std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf";
    {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", ManyRows(200000));
        WriteFile(folder / "out.pdf", "earlier output");
        const pid_t child = StartOstrel(form, folder / "rows.csv", folder / "out.pdf");
        ASSERT_GT(child, 0);
        EXPECT_TRUE(WaitForOutput(child, folder.Path(), 1 << 20));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"out.pdf", "rows.csv"}));
        EXPECT_EQ(ReadFile(folder / "out.pdf"), "earlier output");
    }
    {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", ManyRows(20000));
        WriteFile(folder / "out.pdf", "earlier output");
        const RunResult run = RunOstrel(folder, {form, folder / "rows.csv", folder / "out.pdf"},
                                        "ulimit -f 1024 && ");
        EXPECT_EQ(run.status, 7);
        EXPECT_EQ(run.errors.rfind(Text(7) + ": ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
        EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"out.pdf", "rows.csv", "stderr.txt"}));
        EXPECT_EQ(ReadFile(folder / "out.pdf"), "earlier output");
    }
}

// gcc names the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VESK_ADDRESS_SANITIZER
#define VESK_ADDRESS_SANITIZER 0
#endif

// Under a limit on its address space: a row of millions of empty values past the last
// title merges in little memory, and titles that do not fit, or a page copy that does not
// fit, end with code 7 and a message.
TEST(OstrelCommandLine, KeepsTheMemoryOfARowBoundedAndReportsMemoryRunningOut)
{
#if VESK_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    constexpr size_t kCommas = 4000000;
    constexpr int kLimitMiB = 100;
    struct MemoryCase
    {
        const char* what;
        std::string csv;
        int status;
        std::string errors;
        bool largeCopy = false;  // the template: one whose page copy needs much memory
    };
    std::string largeEntries;
    for (int entry = 0; entry < 50; ++entry)
        largeEntries += " /K" + std::to_string(entry) + " [" + std::to_string(entry) + " 1 2]";
    const std::string noField = "\" に一致するフィールドがテンプレートにありません\n";
    const MemoryCase cases[] = {
        {"millions of values past the last title", "name,age\nTaro,20" + std::string(kCommas, ',') + "\nHanako,31\n", 0, ""},
        {"millions of titles", [] {
             std::string titles;
             for (size_t i = 0; i < kCommas; ++i)
                 titles += "t,";
             return titles + "name\nTaro,20\n";
         }(),
         7, Text(7) + ": メモリが足りません\n"},
        {"a page copy", "name,age\nTaro,20\n", 7,
         "差込ファイルの列名 \"name" + noField + "差込ファイルの列名 \"age" + noField + "テンプレートのフィールド: (なし)\n" +
             Text(7) + ": メモリが足りません\n",
         true},
    };
    for (const MemoryCase& item : cases) {
        ScratchFolder folder;
        WriteFile(folder / "rows.csv", item.csv);
        const std::string form = item.largeCopy ? folder / "large.pdf"
                                                : std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf";
        if (item.largeCopy)
            WriteLongCopyTemplate(form, 10000, largeEntries);
        const std::string command = "prlimit --as=" + std::to_string(kLimitMiB << 20) + " env -u DISPLAY XDG_RUNTIME_DIR=" +
                                    Quote(folder.Path()) + " " + Quote(OSTREL_PROGRAM) + " " +
                                    Quote(form) + " " + Quote(folder / "rows.csv") + " " + Quote(folder / "out.pdf") +
                                    " 2>" + Quote(folder / "stderr.txt");
        int status = -1;
        testsupport::RunCommand(command, &status);
        EXPECT_EQ(status, item.status) << item.what;
        EXPECT_EQ(ReadFile(folder / "stderr.txt"), item.errors) << item.what;
        std::vector<std::string> expected = item.status == 0 ? std::vector<std::string>{"out.pdf", "rows.csv", "stderr.txt"}
                                                             : std::vector<std::string>{"rows.csv", "stderr.txt"};
        if (item.largeCopy)
            expected.insert(expected.begin(), "large.pdf");
        EXPECT_EQ(FolderEntries(folder.Path()), expected) << item.what;
    }
#endif
}

// Viewers draw the filled values themselves, with the font the field's DA names: the
// bundled sample names a Japanese one for its Japanese values and Helvetica for its
// Latin ones (amounts, dates), which poppler draws garbled in a CID-keyed font.
TEST(OstrelCommandLine, MergesTheBundledSampleWithAFontForEachKindOfValue)
{
    ScratchFolder folder;
    const std::string sample = std::string(OSTREL_SAMPLE_FOLDER);
    const RunResult run = RunOstrel(folder, {sample + "/template.pdf", sample + "/rows.csv", folder / "out.pdf"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(PageCount(folder / "out.pdf"), 5);
    const std::map<std::string, std::string> fieldFonts = {{"name", "HeiseiKakuGo-W5"},
                                                           {"company", "HeiseiKakuGo-W5"},
                                                           {"amount", "Helvetica"},
                                                           {"date", "Helvetica"}};
    const std::string fonts =
        testsupport::RunCommand("/usr/bin/python3 " + Quote(OSTREL_FIELD_FONTS) + " " + Quote(folder / "out.pdf"));
    size_t fields = 0;
    for (size_t start = 0, end = fonts.find('\n'); end != std::string::npos; start = end + 1, end = fonts.find('\n', start)) {
        const std::string line = fonts.substr(start, end - start);
        const std::string name = line.substr(0, line.find('-'));
        ASSERT_EQ(fieldFonts.count(name), 1u) << line;
        EXPECT_EQ(line.substr(line.find('\t') + 1), fieldFonts.at(name)) << line;
        ++fields;
    }
    EXPECT_EQ(fields, fieldFonts.size() * 5u) << fonts;
}

TEST(OstrelCommandLine, RunsWhileAWindowHoldsTheInstanceLock)
{
    ScratchFolder folder;
    WriteFile(folder / "rows.csv", kTwoRows);
    // flock(1) holds the window's lock for the length of the merge.
    int status = -1;
    const std::string command = "flock " + Quote(folder / "ostrel.lock") + " env -u DISPLAY XDG_RUNTIME_DIR=" +
                                Quote(folder.Path()) + " " + Quote(OSTREL_PROGRAM) + " " +
                                Quote(std::string(VESK_TEST_FIXTURES) + "/ostrel-text-form.pdf") + " " +
                                Quote(folder / "rows.csv") + " " + Quote(folder / "out.pdf");
    testsupport::RunCommand(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PageCount(folder / "out.pdf"), 2);
}

TEST(OstrelCommandLine, PrintsTheUsageText)
{
    for (const char* usageSwitch : {"/?", "/h", "/H", "-h"}) {
        ScratchFolder folder;
        int status = -1;
        const std::string usage = testsupport::RunCommand("env -u DISPLAY " + Quote(OSTREL_PROGRAM) + " " + Quote(usageSwitch), &status);
        EXPECT_EQ(status, 0) << usageSwitch;
        EXPECT_EQ(usage.rfind("Usage : Ostrel Template.pdf Inset.csv Output.pdf\n", 0), 0u) << usageSwitch;
        EXPECT_NE(usage.find(" 8 … " + Text(8)), std::string::npos) << usageSwitch;
    }
}

// Without a display: the usage switches print the usage on standard output and end with 0;
// every command line that opens the window says that it cannot, with the usage on standard
// error, and ends with a status no merge gives.
TEST(OstrelCommandLine, AnswersEveryCommandLineWithoutADisplay)
{
    const std::string usage = "Usage : Ostrel Template.pdf Inset.csv Output.pdf\n";
    const std::string noWindow = "ウィンドウを開けません: Can't open display: \n" + usage;
    struct LineCase
    {
        std::vector<std::string> arguments;
        int status;
        std::string output;  // a prefix of standard output
        std::string errors;  // a prefix of standard error
    };
    const LineCase cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--HELP"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"-H"}, 0, usage, ""},
        {{"/H"}, 0, usage, ""},
        {{"/?"}, 0, usage, ""},
        {{}, 9, "", noWindow},
        {{"rows.csv"}, 9, "", noWindow},
        {{"a.pdf", "b.csv"}, 9, "", noWindow},
        {{"a.pdf", "b.csv", "c.pdf", "d"}, 9, "", noWindow},
    };
    for (const LineCase& item : cases) {
        ScratchFolder folder;
        std::string command = "env -u DISPLAY XDG_RUNTIME_DIR=" + Quote(folder.Path()) + " XDG_CONFIG_HOME=" +
                              Quote(folder / "config") + " " + Quote(OSTREL_PROGRAM);
        std::string what;
        for (const std::string& argument : item.arguments) {
            command += " " + Quote(argument);
            what += " " + argument;
        }
        int status = -1;
        const std::string output = testsupport::RunCommand(command + " 2>" + Quote(folder / "stderr.txt"), &status);
        const std::string errors = ReadFile(folder / "stderr.txt");
        EXPECT_EQ(status, item.status) << what;
        EXPECT_EQ(output.rfind(item.output, 0), 0u) << what << ": " << output;
        EXPECT_EQ(errors.rfind(item.errors, 0), 0u) << what << ": " << errors;
        EXPECT_EQ(output.empty(), item.output.empty()) << what;
        EXPECT_EQ(errors.empty(), item.errors.empty()) << what;
        // The usage lists the status of a window that cannot open.
        const std::string& shown = item.status == 0 ? output : errors;
        EXPECT_NE(shown.find(" 9 … ウィンドウを開けません\n"), std::string::npos) << what;
    }
}

// A merge of a form whose fields calculate, reset and submit one another: every page's
// fields, renamed "name-N", keep doing so for their own page (see formjudge.py).
TEST(OstrelCommandLine, MergedPagesKeepWhatTheTemplateFormDoesForTheirFields)
{
    if (!testsupport::HaveTools({"qpdf", "/usr/bin/python3"}))
        return;
    ScratchFolder folder;
    WriteFile(folder / "rows.csv", "a,double\n5,\n7,\n8,\n");
    const std::string output = folder / "out.pdf";
    const RunResult run =
        RunOstrel(folder, {std::string(VESK_TEST_FIXTURES) + "/merge-form-level.pdf", folder / "rows.csv", output});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(IsSoundPDF(output));
    int status = -1;
    const std::string said = testsupport::RunCommand(
        std::string(VESK_TEST_TOOLS_SOURCE) + "/formjudge.py " + Quote(output) + " 1,2,3 init 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(HasLine(FieldValues(output), "3\ta\t8"));
}

}  // namespace
