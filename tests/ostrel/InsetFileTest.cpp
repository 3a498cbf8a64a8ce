// Tests of the CSV inset file: line kinds, splitting, code pages, conversion errors, and
// the same rows whatever the size of the chunks the file is read in.
#include "InsetFile.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"

using ostrel::InsetCodePage;
using ostrel::InsetFile;
using ostrel::SplitInsetLine;
using Values = std::vector<std::string>;

namespace {

using ostreltest::kSo;
using ostreltest::kHyo;
using ostreltest::kBOM;

// Every data row of an inset file read fine, as the file holds them; the file is read to
// its end and checked.
std::vector<Values> AllRows(InsetFile& inset)
{
    std::vector<Values> rows;
    Values values;
    // The loop ends whenever NextRow returns false, which alone does not tell the end of the data
    // from a failure, so the error text is checked after it.
    while (inset.NextRow(&values))
        rows.push_back(values);
    EXPECT_TRUE(inset.Error().empty()) << inset.Error();
    EXPECT_TRUE(inset.Finish()) << inset.Error();
    return rows;
}

// The first row of an inset file, or none.
Values FirstRow(InsetFile& inset)
{
    Values values;
    return inset.NextRow(&values) ? values : Values();
}

TEST(InsetFile, ClassifiesLines)
{
    // Only a # in the very first byte makes a comment, and it counts before the comma is looked
    // at: "#a,b" is a comment, while " #a,b" is content. A lone comma is content too, a row of two
    // empty values.
    EXPECT_EQ(ostrel::ClassifyInsetLine(""), ostrel::kInsetEmpty);
    EXPECT_EQ(ostrel::ClassifyInsetLine("#a,b"), ostrel::kInsetComment);
    EXPECT_EQ(ostrel::ClassifyInsetLine("a;b;c"), ostrel::kInsetNoComma);
    EXPECT_EQ(ostrel::ClassifyInsetLine(" #a,b"), ostrel::kInsetContent);
    EXPECT_EQ(ostrel::ClassifyInsetLine(","), ostrel::kInsetContent);
}

struct SplitCase
{
    const char* what;
    std::string line;
    InsetCodePage codePage;
    Values values;
};

// Each case splits one line without its line end. The results are still bytes in the code page of
// the line; the code page matters only for telling a real backslash from the second byte of a
// Shift-JIS character.
TEST(InsetFile, SplitsLinesByTheirRules)
{
    const auto sjis = InsetCodePage::ShiftJIS;
    const auto utf8 = InsetCodePage::UTF8;
    // In Shift-JIS, kSo ends in the byte 5C, the same as a backslash. So kSo followed by "\,1,2"
    // holds 5C twice: the first belongs to the character, the second escapes the comma, giving kSo
    // + ",1" and "2". After 83 83, which is one character, 5C is a real backslash and escapes;
    // after 83 83 83 it completes the second character, and the comma separates. In UTF-8 a 5C
    // byte is always a backslash.
    const SplitCase cases[] = {
        {"plain values", "Taro,20", sjis, {"Taro", "20"}},
        {"escaped comma", "Taro\\,Yamada,20", sjis, {"Taro,Yamada", "20"}},
        {"double-quoted commas", "\"a,b,c\",x", sjis, {"a,b,c", "x"}},
        {"single-quoted comma", " 'a,b' ,x", sjis, {"a,b", "x"}},
        {"blanks inside quotes stay", "\"  x  \",  x  ", sjis, {"  x  ", "x"}},
        {"other quote kind is ordinary", "\"it's,ok\",'say \"hi,there\"'", sjis, {"it's,ok", "say \"hi,there\""}},
        {"unclosed quote protects nothing", "\"a,b", sjis, {"\"a", "b"}},
        {"lone quote becomes empty", "\",x", sjis, {"", "x"}},
        {"quotes in the middle stay", "a\"b\"c,d", sjis, {"a\"b\"c", "d"}},
        {"empty values kept", "a,,c,", sjis, {"a", "", "c", ""}},
        {"leading comma is never escaped", ",a", sjis, {"", "a"}},
        {"backslash not before a comma stays", "a\\b,c", sjis, {"a\\b", "c"}},
        {"control bytes are blanks", "\t a \x01,b\r", sjis, {"a", "b"}},
        {"so before a comma separates", kSo + "," + kHyo + ",x", sjis, {kSo, kHyo, "x"}},
        {"so before an escaped comma", kSo + "\\,1,2", sjis, {kSo + ",1", "2"}},
        {"hyo inside quotes", "\"" + kHyo + ",\"," + kHyo, sjis, {kHyo + ",", kHyo}},
        {"lead byte at the end of the line", "a,\x83", sjis, {"a", "\x83"}},
        {"stray lead byte before a comma", "\x83,b", sjis, {"\x83", "b"}},
        {"quote closed right after a lead byte", "\"\x83\",x", sjis, {"\x83", "x"}},
        // Whether a backslash byte is a trail byte depends on the characters before it.
        {"two lead bytes, then a backslash that escapes", "\x83\x83\\,x", sjis, {"\x83\x83,x"}},
        {"three lead bytes, the last with a backslash trail", "\x83\x83\x83\\,x", sjis, {"\x83\x83\x83\\", "x"}},
        {"so right after an escaped comma", "a\\," + kSo + ",b", sjis, {"a," + kSo, "b"}},
        {"so before a quoted comma stays whole", "\"" + kSo + ",x\",y", sjis, {kSo + ",x", "y"}},
        {"escape inside quotes removed", "\"a\\,b\",c", sjis, {"a,b", "c"}},
        // Spreadsheets write a quote inside a quoted value as two.
        {"doubled quotes stand for one", "\"Smith, \"\"Bob\"\", Jr.\",\"1,234\",n", sjis,
         {"Smith, \"Bob\", Jr.", "1,234", "n"}},
        {"doubled quotes at both ends", "\"\"\"x\"\"\",y", sjis, {"\"x\"", "y"}},
        {"a quote alone", "\"\"\"\",\"\",z", sjis, {"\"", "", "z"}},
        {"doubled quotes before a comma", "\"a\"\",b\",c", sjis, {"a\",b", "c"}},
        {"doubled quotes in shift-jis", "\"" + kSo + "\"\"\",x", sjis, {kSo + "\"", "x"}},
        {"doubled quotes in utf-8", "\"\xE3\x81\x82\"\",\",x", utf8, {"\xE3\x81\x82\",", "x"}},
        {"doubled quotes with an escaped comma", "\"a\\,\"\"b\",c", sjis, {"a,\"b", "c"}},
        {"doubled single quotes stay", "'it''s',x", sjis, {"it''s", "x"}},
        {"doubled quotes outside quotes stay", "a\"\"b,c", sjis, {"a\"\"b", "c"}},
        {"quoted text before other text", "\"a\"\"b\" c,d", sjis, {"\"a\"\"b\" c", "d"}},
        {"utf-8 backslash after a high byte escapes", "\x83\\,1,2", utf8, {"\x83,1", "2"}},
        {"utf-8 so before a comma", "\xE3\x82\xBD,\xE8\xA1\xA8", utf8, {"\xE3\x82\xBD", "\xE8\xA1\xA8"}},
    };
    for (const SplitCase& item : cases)
        EXPECT_EQ(SplitInsetLine(item.line, item.codePage), item.values) << item.what;
}

TEST(InsetFile, ReadsTitlesAndRowsSkippingOtherLines)
{
    InsetFile inset;
    ASSERT_TRUE(inset.Parse("# comment,with comma\r\n\r\nno comma here\nname,age\n\nTaro,20\n#x,y\nHanako,31,extra\nJiro"));
    // Plain ASCII reads the same in both code pages and is reported as Shift-JIS.
    EXPECT_EQ(inset.CodePage(), InsetCodePage::ShiftJIS);
    EXPECT_EQ(inset.Titles(), (Values{"name", "age"}));
    ASSERT_EQ(inset.RowCount(), 2u);
    EXPECT_EQ(inset.LinesWithoutComma(), 2u);
    // Only lines after the title row are data lines skipped.
    EXPECT_EQ(inset.CommentRows().count, 1u);
    EXPECT_EQ(inset.CommentRows().first, (std::vector<size_t>{7}));
    EXPECT_EQ(inset.RowsWithoutComma().count, 1u);
    EXPECT_EQ(inset.RowsWithoutComma().first, (std::vector<size_t>{9}));
    // A value past the last title names no field and is not kept.
    EXPECT_EQ(AllRows(inset), (std::vector<Values>{{"Taro", "20"}, {"Hanako", "31"}}));
    Values values;
    // Asking again after the end is allowed and keeps returning false.
    EXPECT_FALSE(inset.NextRow(&values));
}

TEST(InsetFile, EndsALineAtEachOfCRAndLFAndCRLF)
{
    const std::vector<Values> rows = {{"Taro", "20"}, {"Hanako", "31"}, {"Jiro", "40"}};
    // LF followed by CR is two line ends with an empty line between them, and CR CR LF is a CR and
    // then a CR LF. Empty lines are skipped, so the rows come out the same in all three texts.
    for (const char* data : {"name,age\rTaro,20\rHanako,31\rJiro,40\r", "name,age\r\nTaro,20\rHanako,31\nJiro,40",
                             "name,age\n\rTaro,20\r\n\r\nHanako,31\r\r\nJiro,40\n\n"}) {
        InsetFile inset;
        ASSERT_TRUE(inset.Parse(data)) << data;
        EXPECT_EQ(inset.Titles(), (Values{"name", "age"})) << data;
        EXPECT_EQ(AllRows(inset), rows) << data;
    }
}

TEST(InsetFile, CountsNoRowsWithoutDataLines)
{
    // A file without data rows is no error: Parse succeeds even for an empty file or one without a
    // title row, so a caller has to look at RowCount. In the last text no line has a comma outside
    // a comment, so there are no titles at all.
    for (const char* data : {"", "name,age\n", "#a,b\n\nname;age\n"}) {
        InsetFile inset;
        EXPECT_TRUE(inset.Parse(data)) << data;
        EXPECT_EQ(inset.RowCount(), 0u) << data;
        EXPECT_TRUE(AllRows(inset).empty()) << data;
    }
}

TEST(InsetFile, ReadsLinesOfAnyLength)
{
    // The first data line is 40001 bytes long. It has to come back uncut, and the short row after
    // it has to start at the right byte.
    const std::string longValue(20000, 'x');
    InsetFile inset;
    ASSERT_TRUE(inset.Parse("a,b\n" + longValue + "," + longValue + "\nc,d\n"));
    ASSERT_EQ(inset.RowCount(), 2u);
    EXPECT_EQ(AllRows(inset), (std::vector<Values>{{longValue, longValue}, {"c", "d"}}));
}

struct CodePageCase
{
    const char* what;
    std::string data;
    InsetCodePage codePage;
    Values titles;  // as Shift-JIS host text
    Values firstRow;  // as the file holds them
};

TEST(InsetFile, ChoosesTheCodePageOfTheFile)
{
    const std::string utf8So = "\xE3\x82\xBD";
    const std::string utf8Hyo = "\xE8\xA1\xA8";
    const std::string bom = "\xEF\xBB\xBF";
    // Bytes A1 to DF are single half-width katakana in Shift-JIS, and many pairs of them are also
    // valid two-byte UTF-8: CF B7 is two kana or U+03F7, and D5 B6 is two kana or U+0576. Being
    // well-formed therefore cannot settle the choice: the lone pair C3 A8 is taken as Shift-JIS,
    // while the C3 BC inside "M..ller" is taken as UTF-8. In the UTF-8 cases the title E8 A1 A8
    // comes out as kHyo, but the row values keep their bytes.
    const CodePageCase cases[] = {
        {"ascii", "a,b\n1,2\n", InsetCodePage::ShiftJIS, {"a", "b"}, {"1", "2"}},
        {"shift-jis", kHyo + ",b\n" + kSo + ",2\n", InsetCodePage::ShiftJIS, {kHyo, "b"}, {kSo, "2"}},
        {"utf-8 with a byte-order mark", bom + utf8Hyo + ",b\n" + utf8So + ",2\n", InsetCodePage::UTF8, {kHyo, "b"},
         {utf8So, "2"}},
        {"utf-8 without a byte-order mark", utf8Hyo + ",b\n" + utf8So + ",2\n", InsetCodePage::UTF8, {kHyo, "b"},
         {utf8So, "2"}},
        {"ascii with a byte-order mark", bom + "a,b\n1,2\n", InsetCodePage::UTF8, {"a", "b"}, {"1", "2"}},
        // Short values that are well-formed in both code pages.
        {"half-width kana pairs in shift-jis (utf-8 would read them as Greek and Armenian)",
         "\xCF\xB7,\xD5\xB6\n\xD5\xB6,\xCF\xB7\n", InsetCodePage::ShiftJIS, {"\xCF\xB7", "\xD5\xB6"},
         {"\xD5\xB6", "\xCF\xB7"}},
        {"a half-width kana pair that utf-8 reads as an accented letter", "a,b\n\xC3\xA8,x\n", InsetCodePage::ShiftJIS,
         {"a", "b"}, {"\xC3\xA8", "x"}},
        {"so and hyo in utf-8", "a,b\n" + utf8So + "," + utf8Hyo + "\n", InsetCodePage::UTF8, {"a", "b"},
         {utf8So, utf8Hyo}},
        {"latin-1 accents in utf-8", "a,b\nM\xC3\xBCller,Zo\xC3\xAB\n", InsetCodePage::UTF8, {"a", "b"},
         {"M\xC3\xBCller", "Zo\xC3\xAB"}},
        {"kanji in utf-8", "a,b\n\xE6\x9D\xB1\xE4\xBA\xAC,\xE3\x81\x82\xE3\x81\x84\n", InsetCodePage::UTF8,
         {"a", "b"}, {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE3\x81\x82\xE3\x81\x84"}},
        {"kanji in shift-jis", "a,b\n\x93\x8C\x8B\x9E,x\n", InsetCodePage::ShiftJIS, {"a", "b"}, {"\x93\x8C\x8B\x9E", "x"}},
    };
    for (const CodePageCase& item : cases) {
        InsetFile inset;
        ASSERT_TRUE(inset.Parse(item.data)) << item.what;
        EXPECT_EQ(inset.CodePage(), item.codePage) << item.what;
        // Titles are compared after conversion, so a UTF-8 file and a Shift-JIS file with the same
        // title give the same bytes here.
        EXPECT_EQ(inset.Titles(), item.titles) << item.what;
        EXPECT_EQ(FirstRow(inset), item.firstRow) << item.what;
    }
}

// text (UTF-8) in code page 932, converted by the C library, not by the program's tables.
std::string ToShiftJIS(const std::string& text)
{
    iconv_t converter = iconv_open("CP932", "UTF-8");
    // iconv_open returns -1 cast to its handle type when it does not know a code page. The empty
    // string returned here stops the calling test at its check for empty data.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "";
    // Twice the input size is always enough, since a character takes at most two bytes in code
    // page 932 and at least one in UTF-8.
    std::string out(text.size() * 2, '\0');
    // iconv takes a pointer to non-const text but only reads from it, so the cast does not lead to
    // a write into text.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* next = out.data();
    size_t outLeft = out.size();
    // iconv moves in and next forward and lowers both counts by what it used, so outLeft ends up
    // as the unused part of the buffer.
    const size_t converted = iconv(converter, &in, &inLeft, &next, &outLeft);
    iconv_close(converter);
    // Input left over means a conversion that stopped early; a partial text would make the test
    // compare the wrong file.
    if (converted == static_cast<size_t>(-1) || inLeft != 0)
        return "";
    // For two half-width kana the input has 6 bytes and the buffer 12; 2 bytes are written,
    // outLeft is 10, and the text is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}

// The data rows of text split at its commas (no quotes, no escapes), the title row skipped.
std::vector<Values> PlainRows(const std::string& text)
{
    std::vector<Values> rows;
    // If text has no line end, find returns npos and adding 1 wraps to 0, so the whole text would
    // be taken as rows; the callers pass texts with a title line.
    size_t start = text.find('\n') + 1;
    while (start < text.size()) {
        // Searching for single bytes works in Shift-JIS too, because the second byte of a
        // character is 40 or higher and so cannot be a comma or a line end. The texts must not
        // rely on trimming, quotes, escapes or skipped lines, as none of those are handled here.
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        Values values;
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            // On the last value comma is npos; the length is then larger than what remains, and
            // substr stops at the end of the line. The value is added before the loop ends, so a
            // line ending in a comma gives a last empty value.
            values.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        rows.push_back(values);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

// Five thousand ASCII rows with one value that is not ASCII in the middle.
std::string OneValueAmongASCIIRows(const std::string& value)
{
    // The deciding bytes stand in row 2500 of 5000, far from both ends, so a reader that judges
    // the code page by a sample of the first lines would see only ASCII.
    std::string text = "id,name\n";
    for (int row = 0; row < 5000; ++row)
        text += std::to_string(row) + "," + (row == 2500 ? value : "name" + std::to_string(row)) + "\n";
    return text;
}

struct RealFileCase
{
    const char* what;
    std::string text;  // UTF-8; written in the code page of the case
    // This is both the code page the data is converted to and the one the reader has to find.
    InsetCodePage codePage;
};

// Files as Japanese and other users write them, each read in its own code page with the
// values it holds. Short half-width katakana values are well-formed UTF-8 too, which reads
// them as Cyrillic or Greek letters.
TEST(InsetFile, ReadsRealFilesInTheirCodePage)
{
    const auto sjis = InsetCodePage::ShiftJIS;
    const auto utf8 = InsetCodePage::UTF8;
    // The hard cases come in opposite pairs. The half-width kana pair D0 B6 is also the Cyrillic
    // letter U+0436 in UTF-8, yet has to be read as Shift-JIS. The lowercase Cyrillic word D0 BA
    // D0 BE D0 B4 could be six half-width kana, yet has to be read as UTF-8. A change to the
    // choice that helps one side can break the other, so both stay in this table, alone and among
    // ASCII rows.
    const RealFileCase cases[] = {
        {"half-width katakana after a latin letter", "name,kana\nAﾐｷ,ﾐｶ\n", sjis},
        {"bank account names", "account,holder\nABCﾐｶ,ﾐｷ\nXYZﾐｷ,ﾐｶ\n", sjis},
        {"half-width katakana before a latin letter", "code,kana\nﾐｷA1,ﾐｶB\n", sjis},
        {"a lone half-width katakana pair", "id,kana\n1,ﾐｶ\n", sjis},
        {"a company name in half-width katakana", "account,holder\nABCｼｮｳｼﾞ,ｶ)ﾐｶ\n", sjis},
        {"names and addresses", "氏名,住所\n山田 太郎,東京都千代田区丸の内１－１－１\n鈴木 花子,大阪府大阪市北区梅田２－４－９\n", sjis},
        {"full-width forms and signs", "品名,備考\nＡＢＣ１２３,①～③\n㈱ミカ商事,１０：００～１８：００\n", sjis},
        {"one japanese value among ascii rows", OneValueAmongASCIIRows("株式会社ミカ"), sjis},
        {"one half-width value among ascii rows", OneValueAmongASCIIRows("Aﾐｷ"), sjis},
        {"names and addresses", "氏名,住所\n山田 太郎,東京都千代田区丸の内１－１－１\n鈴木 花子,大阪府大阪市北区梅田２－４－９\n", utf8},
        {"full-width forms and signs", "品名,備考\nＡＢＣ１２３,①～③\n㈱ミカ商事,１０：００～１８：００\n", utf8},
        {"one japanese value among ascii rows", OneValueAmongASCIIRows("株式会社ミカ"), utf8},
        {"a russian name list", "Фамилия,Имя,Город\nИванов,Иван,Москва\nПетрова,Анна,Санкт-Петербург\nСидоров,Олег,Казань\n", utf8},
        {"russian addresses", "name,address\nИванов,г. Москва ул. Тверская д. 7 кв. 12\nОльга,г. Казань\n", utf8},
        {"a russian name among ascii rows", OneValueAmongASCIIRows("Иванов"), utf8},
        {"greek names and towns", "name,town\nΓιώργος,Αθήνα\nΜαρία,Θεσσαλονίκη\n", utf8},
        {"accented latin letters", "name,city\nMüller,Zürich\nJosé,São Paulo\nZoë,Besançon\ncafé,crème brûlée\n", utf8},
        // Lowercase Greek and Cyrillic letters a to p read as half-width katakana too.
        {"lowercase greek words", "word,answer\nκαλημέρα,ναι\nθάλασσα,μήλο\nελιά,αθηνα\n", utf8},
        {"lowercase cyrillic words", "word,code\nбанк,код\nобед,x\n", utf8},
        {"a lone lowercase greek word", "id,word\n1,ναι\n", utf8},
        {"a lone lowercase cyrillic word", "id,word\n1,код\n", utf8},
        {"a lowercase greek word among ascii rows", OneValueAmongASCIIRows("μήλο"), utf8},
        {"half-width katakana names", "kana,code\nﾐｶ,1\nﾎｼ,2\nﾑｸ,3\n", sjis},
        {"bank account katakana", "口座番号,口座名義\n1234567,ﾔﾏﾀﾞ ﾀﾛｳ\n7654321,ｶ)ﾐｶｼｮｳｼﾞ\n", sjis},
    };
    for (const RealFileCase& item : cases) {
        const bool shiftJIS = item.codePage == sjis;
        // The UTF-8 cases are used as they stand, without a byte-order mark, so the reader has
        // only the content to go by.
        const std::string data = shiftJIS ? ToShiftJIS(item.text) : item.text;
        const std::string what = std::string(item.what) + (shiftJIS ? " in shift-jis" : " in utf-8");
        // An empty text means the C library could not do the conversion; without this check the
        // case would go on with an empty file.
        ASSERT_FALSE(data.empty()) << what;
        InsetFile inset;
        ASSERT_TRUE(inset.Parse(data)) << what << ": " << inset.Error();
        EXPECT_EQ(inset.CodePage(), item.codePage) << what;
        // Both sides are bytes of the same data, so the expected rows do not depend on the
        // converter of the program.
        EXPECT_EQ(AllRows(inset), PlainRows(data)) << what;
    }
}

// Bytes that read well both ways leave the code page a guess, which the merge tells.
TEST(InsetFile, TellsWhetherItsCodePageWasGuessed)
{
    struct Case
    {
        const char* what;
        std::string data;
        bool guessed;
    };
    // The Greek bytes CE BD CE B1 CE B9 all lie between A1 and DF, so they could be six half-width
    // kana and the choice is a guess. The same bytes after a byte-order mark are certain. The
    // capital Cyrillic letter brings in 98, which is outside that range, and the first kanji byte
    // 93 cannot start a UTF-8 character.
    const Case cases[] = {
        {"ascii", "a,b\n1,2\n", false},
        {"shift-jis kanji", "a,b\n\x93\x8C\x8B\x9E,x\n", false},
        {"utf-8 kanji", "a,b\n\xE6\x9D\xB1\xE4\xBA\xAC,x\n", false},
        {"shift-jis half-width katakana", "a,b\n\xD0\xB6,x\n", true},
        {"lowercase greek in utf-8", "a,b\n\xCE\xBD\xCE\xB1\xCE\xB9,x\n", true},
        {"lowercase greek with a byte-order mark", kBOM + "a,b\n\xCE\xBD\xCE\xB1\xCE\xB9,x\n", false},
        {"capital cyrillic in utf-8", "a,b\n\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,x\n", false},
    };
    for (const Case& item : cases) {
        InsetFile inset;
        ASSERT_TRUE(inset.Parse(item.data)) << item.what;
        EXPECT_EQ(inset.CodePageGuessed(), item.guessed) << item.what;
    }
}

// The second argument of NextRow receives the values as UTF-16, converted after splitting and
// unescaping: the escaped comma is an ordinary character of the first value.
TEST(InsetFile, GivesUTF16ValuesOfAUTF8File)
{
    InsetFile inset;
    ASSERT_TRUE(inset.Parse("\xEF\xBB\xBFname,note\n\xE3\x82\xBD\\,x,\xF0\x9F\x98\x80\n"));
    Values hostValues;
    std::vector<std::u16string> values;
    ASSERT_TRUE(inset.NextRow(&hostValues, &values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], u"\u30BD,x");
    // The emoji takes two UTF-16 units and has no Shift-JIS code. In a data value that is fine,
    // while in a title it makes Parse fail, as the next test shows.
    EXPECT_EQ(values[1], u"\U0001F600");
}

TEST(InsetFile, NamesTheLineAndColumnOfATextThatCannotBeConverted)
{
    const char* const kUTF16 = "UTF-16の差込ファイルは読めません (Shift-JISかUTF-8で保存してください)";
    struct Case
    {
        const char* what;
        std::string data;
        const char* error;
    };
    // Line numbers count comments and empty lines, and an escaped comma does not start a new
    // column. In the second case the bad byte is in column 3 although there are only two titles,
    // so values that are not kept are checked too. The literal is split after BF because the
    // letters a and b would otherwise be read as more hex digits. Texts with zero bytes are built
    // with an explicit length, as a plain literal would end at the first one.
    const Case cases[] = {
        // An emoji has no Shift-JIS code, so it cannot be a title.
        {"title without shift-jis", "\xEF\xBB\xBF#c,d\na,\xF0\x9F\x98\x80\n1,2\n", "2行目 2列目の文字を変換できません: U+1F600"},
        {"malformed value after a byte-order mark", "\xEF\xBB\xBF" "a,b\n\n1,2,\xFF\n", "3行目 3列目の文字を変換できません"},
        // Shift-JIS that the PDF library would drop from a value.
        {"code without a character", "a,b\n1,\x85\x40\n", "2行目 2列目の文字を変換できません"},
        {"lead byte without its trail byte", "a,b\n1,2\r3,x\x83\n", "3行目 2列目の文字を変換できません"},
        {"lead byte at the end of a line", "a,b\n" + kSo + "\\,x,\x83\n", "2行目 2列目の文字を変換できません"},
        {"user-defined character", "a,b\n\xF0\x40,2\n", "2行目 1列目の文字を変換できません"},
        {"byte outside the code page", "a,\xA0\n1,2\n", "1行目 2列目の文字を変換できません"},
        {"zero byte in a value", std::string("a,b\nab\0cd,2\n", 12), "2行目 1列目にNUL文字 (0x00) があります"},
        {"zero byte after a byte-order mark", kBOM + std::string("a,b\n1,\0\n", 8), "2行目 2列目にNUL文字 (0x00) があります"},
        {"zero byte before a quote left open", std::string("a,b\n\0,\"x\n", 9), "2行目 1列目にNUL文字 (0x00) があります"},
        {"utf-16 little-endian", std::string("\xFF\xFEn\0,\0a\0\n\0", 10), kUTF16},
        {"utf-16 big-endian", std::string("\xFE\xFF\0n\0,\0a\0\n", 10), kUTF16},
    };
    for (const Case& item : cases) {
        InsetFile inset;
        // Parse itself has to fail, before a single row is asked for, so a bad value late in the
        // file is known before rows are used.
        EXPECT_FALSE(inset.Parse(item.data)) << item.what;
        EXPECT_EQ(inset.Error(), item.error) << item.what;
    }
}

TEST(InsetFile, RefusesAQuoteLeftOpenAtTheEndOfALine)
{
    // The reader stops at an open quote, although SplitInsetLine would accept the line and split
    // "a,b after a quote into two values; otherwise a value written over two lines would quietly
    // turn into wrong rows.
    struct Case
    {
        const char* what;
        std::string data;
        const char* error;  // empty: read fine
    };
    // The cases hold only the line and column at the head of the message, and this common end is
    // added when comparing.
    const std::string open = "列目の引用符が閉じていません (値は行をまたげません)";
    // A quote opens a value only as its first character after blanks. In 1\,"x the comma is
    // escaped, so the quote stands inside the value and opens nothing, but after kSo and a comma
    // it starts column 2, since the 5C byte belongs to the character. In "x"" the last two quotes
    // stand for one and the value is still open; a third one closes it. A value over two lines is
    // reported on the line where it opens.
    const Case cases[] = {
        {"value spanning two lines", "name,note\n\"line1\nline2\",x\n", "2行目 1"},
        {"quote open in a later column", "name,note\nTaro,\"a,b\n", "2行目 2"},
        {"single quote", "name,note\n'x,y\n", "2行目 1"},
        {"lone quote at the end", "name,note\nTaro,\"\r\n", "2行目 2"},
        {"blanks before the quote", "name,note\n \t'x,y\n", "2行目 1"},
        {"blanks before a quote in a later column", "name,note\nTaro, \t\"a\n", "2行目 2"},
        {"single quote open after a closed double quote", "a,b\n\"x\",'y\n", "2行目 2"},
        {"quote after a quoted comma opens no value", "a,b\n'a,\"',x\n", ""},
        {"quote after an escaped comma", "a,b\n1\\,\"x\n", ""},
        {"title row", "#c\n\"name,note\n1,2\n", "2行目 1"},
        {"after a byte-order mark", kBOM + "a,b\n1,2\n3,'x\n", "3行目 2"},
        {"so before a comma in shift-jis", "a,b\n" + kSo + ",\"x\n", "2行目 2"},
        {"quotes closed", "a,b\n\"x\"y,a\"b\n'c,d',\"e\"\n", ""},
        {"quote after an escaped comma in utf-8", "a,b\n\xE3\x81\x82\\,\"x,1\n", ""},
        {"comment line", "a,b\n#\"x\n1,2\n", ""},
        {"doubled quotes left open", "a,b\n1,\"x\"\"\n", "2行目 2"},
        {"value with doubled quotes spanning lines", "a,b\n1,\"say \"\"hi\nthere\"\"\",2\n", "2行目 2"},
        {"doubled quotes closed", "a,b\n\"x\"\"\",\"\"\n", ""},
    };
    for (const Case& item : cases) {
        InsetFile inset;
        const bool read = inset.Parse(item.data);
        // An empty error text stands for a file that has to be read, so the result and the message
        // are checked against the same field.
        EXPECT_EQ(read, !*item.error) << item.what;
        EXPECT_EQ(inset.Error(), *item.error ? item.error + open : "") << item.what;
    }
}

TEST(InsetFile, ReportsAFileThatCannotBeRead)
{
    InsetFile inset;
    EXPECT_FALSE(inset.Read("/nonexistent/folder/rows.csv"));
    // A file that cannot be opened gives false with no error text, which is how a caller tells it
    // from a file with bad content, where Error names the line and column.
    EXPECT_TRUE(inset.Error().empty());
    EXPECT_EQ(inset.RowCount(), 0u);
}

struct ChunkCase
{
    const char* what;
    std::string data;
};

// Lines longer than a chunk, Shift-JIS and UTF-8 characters and CR LF line ends cut by
// chunk ends at every place: the same code page, titles, rows and errors as whole reading.
TEST(InsetFile, ReadsTheSameRowsInChunksOfAnySize)
{
    const std::string longValue(300, 'y');
    const ChunkCase cases[] = {
        {"shift-jis with cr lf", "# " + kSo + ",c\r\nname," + kHyo + "\x91\xE8,note\r\n" + kSo + "," + kHyo + "\\,x," +
                                     longValue + "\r\n\r\n'" + kHyo + "," + kSo + "', \"a\"\r\nlast," + kSo},
        {"utf-8 without a byte-order mark", "name,\xE8\xA1\xA8\n\xE3\x82\xBD\\,x," + longValue +
                                                "\r\n\xF0\x9F\x98\x80,\xE8\xA1\xA8\r\n"},
        {"utf-8 with a byte-order mark", kBOM + "a,b\n1,\xE3\x82\xBD\n"},
        {"utf-8 value that cannot be converted", kBOM + "a,b\n1,2\r\n3,\xE3\x82\n"},
        {"title that cannot be converted", "\xF0\x9F\x98\x80,b\r\n1,2\n"},
        {"no line end at the end", "a,b\r\n1,2\r"},
        {"byte-order mark before a comment line alone", kBOM + "#a,b"},
        {"quote left open", "a,b\r\n1,2\r\n3,\"4\r\n"},
        {"half-width kana pairs", "\xCF\xB7,\xD5\xB6\r\n\xD5\xB6,\xCF\xB7\r\n"},
        {"cr line ends", "a,b\r1," + kSo + "\r\r2,3\r"},
        {"mixed line ends", "a,b\r\n1,2\r3,4\n\r5,6\r\n"},
        {"shift-jis that cannot be converted", "a,b\r\n1,2\r\n3,\x85\x40\r\n"},
        {"zero byte", std::string("a,b\r\n1,2\r\n3,\0\r\n", 15)},
    };
    for (const ChunkCase& item : cases) {
        // The expected results come from the same reader with its default chunk size, not from
        // fixed values, so this test shows only that the chunk size makes no difference; the other
        // tests show that the results are right.
        InsetFile whole;
        const bool read = whole.Parse(item.data);
        const std::vector<Values> rows = read ? AllRows(whole) : std::vector<Values>();
        // With chunks of one byte each multi-byte character, byte-order mark and CR LF is cut; the
        // larger sizes move the cuts to other places. The value of 300 bytes is longer than each
        // of these chunks.
        for (size_t chunk = 1; chunk <= 9; ++chunk) {
            const std::string what = std::string(item.what) + ", chunks of " + std::to_string(chunk);
            InsetFile chunked(chunk);
            // The reading loop below makes sense only if both readers agree on success, so a
            // difference stops the test here.
            ASSERT_EQ(chunked.Parse(item.data), read) << what;
            EXPECT_EQ(chunked.Error(), whole.Error()) << what;
            EXPECT_EQ(chunked.CodePage(), whole.CodePage()) << what;
            EXPECT_EQ(chunked.Titles(), whole.Titles()) << what;
            EXPECT_EQ(chunked.RowCount(), whole.RowCount()) << what;
            if (read) {
                EXPECT_EQ(AllRows(chunked), rows) << what;
            }
        }
        // The same from a file.
        ostreltest::ScratchFolder folder;
        ostreltest::WriteFile(folder / "rows.csv", item.data);
        // Read takes the bytes from disk instead of memory, again in small chunks, and has to give
        // the same result and message as Parse.
        InsetFile fromFile(5);
        EXPECT_EQ(fromFile.Read(folder / "rows.csv"), read) << item.what;
        EXPECT_EQ(fromFile.Error(), whole.Error()) << item.what;
        if (read) {
            EXPECT_EQ(AllRows(fromFile), rows) << item.what;
        }
    }
}

TEST(InsetFile, ChecksumsBytesHoweverTheyAreCut)
{
    const std::string data = "name,age\nTaro,20\n" + kSo + kHyo + ",x\n";
    ostrel::InsetChecksum whole;
    whole.Add(data.data(), data.size());
    // The cuts at 0 and at data.size() leave one piece empty, so adding no bytes must not change
    // the value. Other cuts fall inside the two-byte characters.
    for (size_t cut = 0; cut <= data.size(); ++cut) {
        ostrel::InsetChecksum parts;
        parts.Add(data.data(), cut);
        parts.Add(data.data() + cut, data.size() - cut);
        EXPECT_EQ(parts.Value(), whole.Value()) << cut;
    }
    for (size_t at = 0; at < data.size(); ++at) {
        std::string changed = data;
        // Flipping the top bit changes exactly one byte, once at each position, so a checksum that
        // leaves out some position would fail here.
        changed[at] ^= 0x80;
        ostrel::InsetChecksum other;
        other.Add(changed.data(), changed.size());
        EXPECT_NE(other.Value(), whole.Value()) << at;
    }
}

}  // namespace
