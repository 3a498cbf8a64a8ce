// MergeResult: the result texts and the usage text of the merge program.
#include "MergeResult.h"

#include "TextCodec.h"

namespace ostrel {
namespace {

// One row of the table that both ResultCodeText and UsageText read, so a text changed there
// changes in error messages and usage alike.
struct CodeText
{
    int code;
    // Points at a string literal, which lives as long as the program, so ResultCodeText can hand
    // it out without a copy.
    const char* text;
};

// The order here is the order of the exit codes in the usage text. A code left out gets an empty
// text and no usage line.
constexpr CodeText kResultTexts[] = {
    {kResultSuccess, "処理が正常に終了しました"},
    {kResultTemplateNotPDF, "テンプレートがPDFではありません"},
    {kResultTemplateMissing, "テンプレートファイルがありません"},
    {kResultOutputNotPDF, "出力にはPDFを指定してください"},
    {kResultInsetNotCSV, "差込ファイルがCSVではありません"},
    {kResultInsetMissing, "差込ファイルがありません"},
    {kResultInsetReadError, "差込ファイル読込エラー"},
    {kResultLibraryError, "PDFの作成に失敗しました"},
    {kResultOutputIsInput, "出力ファイルがテンプレートまたは差込ファイルと同じです"},
    {kResultNoWindow, "ウィンドウを開けません"},
    {kResultCancelled, "キャンセルしました"},
};

}  // namespace

// Searches the table from the top. The pointer is never null, which Text() relies on when it
// builds a string from it, and the caller must not free it.
const char* ResultCodeText(int code)
{
    for (const CodeText& entry : kResultTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return "";
}

MergeResult OutOfMemoryResult()
{
    // Shares its code with other library failures, so only the detail tells them apart: Text()
    // gives "PDFの作成に失敗しました: メモリが足りません".
    return MergeResult{kResultLibraryError, "メモリが足りません"};
}

std::string MergeResult::Text() const
{
    std::string text = ResultCodeText(code);
    // Without this test, a result with no detail would end in a dangling ": ".
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

namespace {

// A title of the inset file as the warnings show it: host text in UTF-8.
std::string ShownTitle(const std::string& title)
{
    std::string shown;
    // A title that cannot be converted is shown with its bytes as they are, replacing whatever the
    // failed conversion left in shown.
    if (!ShiftJISToUTF8(title, &shown))
        shown = title;
    return shown;
}

// The texts of values (host text) listed with commas.
std::string ShownValues(const std::set<std::string>& values)
{
    std::string shown;
    // The set yields its values sorted and without repeats, so the list does not follow the order
    // in the template.
    for (const std::string& value : values)
        shown += (shown.empty() ? "" : ", ") + ShownTitle(value);
    return shown;
}

// The start of a warning about a value of a column.
std::string ColumnValueText(const std::string& title, const std::string& value, bool utf8Value)
{
    // The title is converted in either case, but a value that is already UTF-8 must not be
    // converted a second time. The trailing blank lets callers append the rest of the sentence
    // directly.
    return "差込ファイルの列名 \"" + ShownTitle(title) + "\" の値 \"" + (utf8Value ? value : ShownTitle(value)) + "\" ";
}

// Line numbers listed with commas, "ほか" after them when count is more.
std::string ShownLineNumbers(size_t count, const std::vector<size_t>& lines)
{
    std::string shown;
    for (size_t line : lines)
        shown += (shown.empty() ? "" : ", ") + std::to_string(line);
    return shown + " 行目" + (count > lines.size() ? "ほか" : "");
}

}  // namespace

std::string UnmatchedTitleText(const std::string& title)
{
    return "差込ファイルの列名 \"" + ShownTitle(title) + "\" に一致するフィールドがテンプレートにありません";
}

std::string DuplicateTitleText(const std::string& title)
{
    return "差込ファイルの列名 \"" + ShownTitle(title) + "\" が複数の列にあります (空でない値のうち最後の列のものが使われます)";
}

std::string MoreTitleWarningsText(size_t count)
{
    return "差込ファイルの列名についての警告がほかに " + std::to_string(count) + " 件あります (省略しました)";
}

std::string TemplateFieldNamesText(const std::set<std::string>& names, size_t maxNames)
{
    std::string shown;
    size_t listed = 0;
    // Both counters advance together, so listed ends as the smaller of names.size() and maxNames.
    for (auto name = names.begin(); name != names.end() && listed < maxNames; ++name, ++listed)
        shown += (shown.empty() ? "" : ", ") + ShownTitle(*name);
    // Tests names rather than shown, so a maxNames of 0 does not claim that the template has no
    // fields.
    if (names.empty())
        shown = "(なし)";
    // With 12 names and maxNames 10, listed is 10 and the text ends in " (ほか 2 件)".
    if (names.size() > listed)
        shown += " (ほか " + std::to_string(names.size() - listed) + " 件)";
    return "テンプレートのフィールド: " + shown;
}

std::string SkippedCommentRowsText(size_t count, const std::vector<size_t>& lines)
{
    return "差込ファイルの \"#\" で始まるデータ行 " + std::to_string(count) + " 行をコメントとして読み飛ばしました: " +
           ShownLineNumbers(count, lines) + " (先頭の値を引用符で囲むとデータとして読まれます)";
}

std::string SkippedRowsWithoutCommaText(size_t count, const std::vector<size_t>& lines)
{
    return "差込ファイルのカンマのないデータ行 " + std::to_string(count) + " 行を読み飛ばしました: " +
           ShownLineNumbers(count, lines) + " (1列だけの行は末尾にカンマを付けるとデータとして読まれます)";
}

std::string UnknownStateText(const std::string& title, const std::string& value, bool utf8Value,
                             const std::set<std::string>& states)
{
    // The states are converted from host text whatever utf8Value says; that flag describes the
    // inset value alone.
    return ColumnValueText(title, value, utf8Value) + "はフィールドの状態 (" + ShownValues(states) +
           ") のいずれでもありません (オフで表示されます)";
}

std::string UnknownOptionText(const std::string& title, const std::string& value, bool utf8Value,
                              const std::set<std::string>& options)
{
    return ColumnValueText(title, value, utf8Value) + "はフィールドの選択肢 (" + ShownValues(options) +
           ") のいずれでもありません (値は入りますが、表示されないことがあります)";
}

std::string ValuelessFieldText(const std::string& title, const std::string& value, bool utf8Value)
{
    return ColumnValueText(title, value, utf8Value) + "は入りません (フィールドがプッシュボタンか署名で、値を持ちません)";
}

std::string TooLongValueText(const std::string& title, const std::string& value, bool utf8Value, size_t maxLength)
{
    // The limit is only printed here; ValueCheck has already compared it with the value's
    // character count.
    return ColumnValueText(title, value, utf8Value) + "はフィールドの最大文字数 (" + std::to_string(maxLength) +
           ") を超えています (値は入りますが、超えた文字は表示されないことがあります)";
}

std::string MoreStateWarningsText(size_t count)
{
    // Counts columns, not values, because ValueCheck drops a column after its first unsuitable
    // value.
    return "フィールドに表示されない値の警告がほかに " + std::to_string(count) + " 列あります (省略しました)";
}

std::string GuessedCodePageText(bool utf8)
{
    if (utf8)
        return "差込ファイルはShift-JISとしても読めますが、UTF-8と判断して読み込みました "
               "(BOM付きのUTF-8で保存すると文字コードが確定します)";
    return "差込ファイルはUTF-8としても読めますが、Shift-JISと判断して読み込みました "
           "(UTF-8のファイルはBOM付きで保存すると文字コードが確定します)";
}

std::string RebuiltTemplateText()
{
    return "テンプレートが破損していたため、相互参照表を作り直して読みました";
}

std::string UsageText()
{
    std::string text =
        "Usage : Ostrel Template.pdf Inset.csv Output.pdf\n"
        " Template.pdf … テンプレートPDFファイル名\n"
        " Inset.csv … 差込CSVファイル名\n"
        " Output.pdf … 出力PDFファイル名\n"
        " (出力ファイルは上書きになります)\n"
        "\n"
        "終了コード:\n";
    // Built from the table, so each code is listed, as in " 0 … 処理が正常に終了しました".
    for (const CodeText& entry : kResultTexts)
        text += " " + std::to_string(entry.code) + " … " + entry.text + "\n";
    return text;
}

}  // namespace ostrel
