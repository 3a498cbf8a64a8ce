// AFM metrics: the parser, the directory index, the lookup by name and the
// built-in metrics of the standard and Japanese CID fonts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Exception.h"
#include "base/Load.h"
#include "base/OwnedValue.h"
#include "fontfile/AFMFile.h"
#include "fontfile/FontEncoding.h"

namespace {

// Feeds small AFM texts to the parser and checks what AFMFile keeps of them, then does the same
// for the metrics that DefineByName supplies without a file. Simple fonts are looked up by glyph
// name through GetCharMetric, CID fonts by number through GetCIDMetrics and NextCID. The tests on
// AFMFolder write real files into a scratch folder and go through ScanDirectory, FindByName and
// LoadByName. Two things outlive a single object there and are reset by the tests: the directory
// set on the class and the innermost failure recorded for exceptions.
const std::string kAfmHeader = "StartFontMetrics 4.1\nFontName Test\nFontBBox 0 -200 1000 800\n";

// Parses text into afm; false when the parser refuses it.
bool ParseText(AFMFile& afm, const std::string& text)
{
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    try {
        afm.DoLoad(in);
        return true;
    } catch (const ErrorRecord&) {
        // Only an ErrorRecord counts as a refusal; an exception of another type leaves this
        // function and fails the test.
        return false;
    }
}

// The extra header lines go in before the metrics start. The announced count is 3 whatever lines
// are passed; the parser is expected to read further lines as well.
std::string Metrics(const std::string& lines, const std::string& header = "")
{
    return kAfmHeader + header + "StartCharMetrics 3\n" + lines + "EndCharMetrics\nEndFontMetrics\n";
}

TEST(AFMFile, RefusesFilesThatAreNoAFM)
{
    struct Row
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Each refused row differs from the plain text in one respect, so it shows which condition the
    // parser insists on. The plain row also shows that a missing EndFontMetrics is accepted.
    const Row rows[] = {
        {"plain", kAfmHeader, true},
        {"blanks before the first key", "  " + kAfmHeader, false},
        {"a comment first", "Comment x\n" + kAfmHeader, false},
        {"no font name", "StartFontMetrics 4.1\nFontBBox 0 0 1 1\n", false},
        {"a zero bounding box", "StartFontMetrics 4.1\nFontName X\nFontBBox 0 0 0 0\n", false},
        {"a bounding box of three numbers", "StartFontMetrics 4.1\nFontName X\nFontBBox 1 2 3\n", false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        AFMFile afm;
        EXPECT_EQ(ParseText(afm, row.text), row.accepted) << row.what;
    }
}

TEST(AFMFile, ReadsHeaderValuesAsWholeNumbersAndTexts)
{
    AFMFile afm;
    ASSERT_TRUE(ParseText(afm, "StartFontMetrics 4.1\nFontName Test \nFullName  Test Font\nFontBBox -1 -2 3 4\n"
                               "ItalicAngle -12.5\nCapHeight 718.3\nWeightVector 1 2\nIsFixedPitch true\n"
                               "EncodingScheme AdobeStandardEncoding\nEndFontMetrics \nXHeight 500\n"));
    EXPECT_EQ(afm.fontName.ToString(), "Test ");
    // Two blanks stand before this value and both are gone, whereas the blank after the font name
    // above is kept.
    EXPECT_EQ(afm.fullName.ToString(), "Test Font");
    // The fraction is cut off toward zero: -12.5 gives -12, where rounding down would give -13.
    EXPECT_EQ(afm.italicAngle, -12);
    EXPECT_EQ(afm.capHeight, 718);
    // A line that begins with a key's letters is that key.
    EXPECT_EQ(afm.weight.ToString(), "Vector 1 2");
    EXPECT_TRUE(afm.isFixedPitch);
    EXPECT_EQ(afm.fontBBox[3], 4);
    // "EndFontMetrics " does not end the file.
    EXPECT_EQ(afm.xHeight, 500);
    // A standard encoding scheme leaves this pointer null; with FontSpecific, as in the next test,
    // it is filled.
    EXPECT_FALSE(afm.fontSpecificEncoding);
}

TEST(AFMFile, ReadsCharacterMetricLines)
{
    AFMFile afm;
    ASSERT_TRUE(ParseText(afm, Metrics("C 32 ; WX 278 ; N space ; B 0 0 0 0 ;\n"
                                       "C -1 ; WX 500 ; N Aacute ; B 1 2 3 4 ;\n"
                                       "C 65 ; WX 600 ;\n"
                                       "C 66 ; WX 610 ; N B ;\nC 67 ; WX 620 ; N B ;\n"
                                       "CH <8140> ; WX 1 ; N kanji ;\nCH <A1> ; WX 1 ; N dot ;\n"
                                       "C 70 ; WX 9 ; B 1 2 ; N lost ;\n"
                                       "% C 71 ; N comment ;\n",
                                       "EncodingScheme FontSpecific\n")));
    AFMFile::CharMetric* space = afm.GetCharMetric("space");
    ASSERT_TRUE(space);
    EXPECT_EQ(space->code, 32);
    EXPECT_EQ(space->horizontalAdvance, 278);
    EXPECT_EQ(afm.GetCharMetric("Aacute")->code, -1);
    // Two lines carry the name B, with widths 610 and 620. The later one replaces the earlier, and
    // the name counts once.
    EXPECT_EQ(afm.GetCharMetric("B")->horizontalAdvance, 620);
    // CH gives the code in hexadecimal. 0x8140 is 33088, more than a signed 16-bit number holds,
    // so the code is compared as unsigned.
    EXPECT_EQ(static_cast<uint16_t>(afm.GetCharMetric("kanji")->code), 33088);
    EXPECT_EQ(afm.GetCharMetric("dot")->code, 161);
    // The box has two numbers instead of four, which drops the whole line, although a valid name
    // follows it.
    EXPECT_FALSE(afm.GetCharMetric("lost"));
    EXPECT_FALSE(afm.GetCharMetric("comment"));
    // What remains is space, Aacute, B, kanji and dot; the line for code 65 has no name and is not
    // counted.
    EXPECT_EQ(afm.GetCharMetricCount(), 5);
    // The encoded characters of a font-specific font form its encoding.
    ASSERT_TRUE(afm.fontSpecificEncoding);
    unsigned char code = 0;
    EXPECT_TRUE(FontEncoding::GetCode(afm.fontSpecificEncoding.get(), "space", &code));
    EXPECT_EQ(code, 32);
    // Aacute has a metric, but its code is -1, so it has no place in the encoding.
    EXPECT_FALSE(FontEncoding::GetCode(afm.fontSpecificEncoding.get(), "Aacute", &code));
}

TEST(AFMFile, KeepsCIDMetricsByCID)
{
    AFMFile afm;
    ASSERT_TRUE(ParseText(afm, kAfmHeader + "IsCIDFont true\nStartCharMetrics 8720\n"
                                         "C -1 ; WX 1000 ; N 633 ;\nC -1 ; WX 500 ; N 0 ;\nEndCharMetrics\n"));
    // For a CID font the announced count sets the size of the table, although only two lines
    // follow, and N is read as the CID instead of a glyph name.
    EXPECT_EQ(afm.GetCIDMetrics().GetCount(), 8720);
    EXPECT_EQ(afm.GetCharMetricCount(), 0);
    // NextCID returns the next CID above its argument that has a metric, stepping over the empty
    // places, and -1 after the last one.
    EXPECT_EQ(afm.NextCID(0), 633);
    EXPECT_EQ((*afm.GetCIDMetrics().At(633))->horizontalAdvance, 1000);
    EXPECT_EQ(afm.NextCID(633), -1);

    // A CID beyond the announced count grows the table; CID 0 is never visited.
    AFMFile small;
    ASSERT_TRUE(ParseText(small, kAfmHeader + "IsCIDFont true\nStartCharMetrics 1\nC -1 ; WX 1 ; N 0 ;\n"
                                           "C -1 ; WX 2 ; N 65535 ;\n"));
    EXPECT_EQ(small.GetCIDMetrics().GetCount(), 65536);
    EXPECT_EQ(small.NextCID(0), 65535);
}

TEST(AFMFile, BuiltInMetricsOfTheStandardAndJapaneseFonts)
{
    AFMFile helvetica;
    ASSERT_TRUE(helvetica.DefineByName("Helvetica"));
    EXPECT_EQ(helvetica.GetCharMetricCount(), 228);
    AFMFile::CharMetric* a = helvetica.GetCharMetric("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 65);
    EXPECT_EQ(a->horizontalAdvance, 667);
    EXPECT_EQ(a->bbox[2], 654);
    EXPECT_EQ(helvetica.GetCharMetric("exclam")->bbox[3], 718);
    EXPECT_EQ(helvetica.fontBBox[0], -166);

    AFMFile courier;
    ASSERT_TRUE(courier.DefineByName("Courier"));
    EXPECT_EQ(courier.GetCharMetric("Aacute")->code, -1);
    EXPECT_EQ(courier.GetCharMetric("Aacute")->horizontalAdvance, 600);
    EXPECT_TRUE(courier.isFixedPitch);
    EXPECT_FALSE(courier.fontSpecificEncoding);

    AFMFile times;
    ASSERT_TRUE(times.DefineByName("Times-Roman"));
    EXPECT_EQ(times.GetCharMetric("space")->horizontalAdvance, 250);
    EXPECT_EQ(times.GetCharMetric("A")->bbox[3], 674);

    AFMFile symbol;
    ASSERT_TRUE(symbol.DefineByName("Symbol"));
    unsigned char code = 0;
    ASSERT_TRUE(symbol.fontSpecificEncoding);
    EXPECT_TRUE(FontEncoding::GetCode(symbol.fontSpecificEncoding.get(), "alpha", &code));
    EXPECT_EQ(code, 97);
    EXPECT_TRUE(symbol.GetCharMetric("apple"));
    // This glyph has a metric but no code, the same split that Aacute shows for a parsed file.
    EXPECT_FALSE(FontEncoding::GetCode(symbol.fontSpecificEncoding.get(), "apple", &code));

    AFMFile dingbats;
    ASSERT_TRUE(dingbats.DefineByName("ZapfDingbats"));
    EXPECT_EQ(dingbats.GetCharMetricCount(), 202);
    EXPECT_EQ(dingbats.GetCharMetric("a1")->horizontalAdvance, 974);

    AFMFile min;
    ASSERT_TRUE(min.DefineByName("HeiseiMin-W3"));
    EXPECT_EQ(min.GetCharMetricCount(), 0);
    EXPECT_EQ(min.GetCIDMetrics().GetCount(), 8720);
    EXPECT_EQ(min.NextCID(0), 1);
    const AFMFile::CharMetric* one = *min.GetCIDMetrics().At(1);
    EXPECT_EQ(one->horizontalAdvance, 250);
    // CID metrics carry their number, written in decimal, as the glyph name.
    EXPECT_EQ(one->glyphName.ToString(), "1");
    EXPECT_EQ((*min.GetCIDMetrics().At(34))->horizontalAdvance, 722);
    EXPECT_EQ((*min.GetCIDMetrics().At(4359))->bbox[3], 789);
    EXPECT_EQ((*min.GetCIDMetrics().At(8719))->horizontalAdvance, 500);
    EXPECT_EQ(min.characterSet.ToString(), "Adobe-Japan1-2");

    AFMFile gothic;
    ASSERT_TRUE(gothic.DefineByName("HeiseiKakuGo-W5"));
    struct Row
    {
        int cid;
        int width;
    };
    // Several rows sit on either side of a change of width, where a range that is off by one would
    // show: 632 is 500 wide and 633 is 1000, 8717 is 1000 and 8718 is 500.
    for (const Row& row : {Row{0, 1000}, Row{1, 278}, Row{34, 667}, Row{231, 500}, Row{632, 500}, Row{633, 1000},
                           Row{8717, 1000}, Row{8718, 500}})
        EXPECT_EQ((*gothic.GetCIDMetrics().At(row.cid))->horizontalAdvance, row.width) << row.cid;
}

TEST(AFMFile, BuiltInNamesAreExact)
{
    for (const char* name : {"helvetica", "Helvetica ", "Times", ""}) {
        AFMFile afm;
        EXPECT_FALSE(afm.DefineByName(name)) << name;
        // A refused name must leave the object without a font name.
        EXPECT_TRUE(afm.fontName.IsEmpty()) << name;
    }
}

// A scratch folder under the test's temporary folder, removed at the end.
class AFMFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/afmXXXXXX";
        // mkdtemp writes the folder's real name over the six X characters in place, so pattern has
        // to be writable and is copied to folder only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The directory belongs to the class and not to an object, so without this a later test
        // would still look in the folder just removed.
        AFMFile::SetDirectory("");
    }
    void WriteFile(const std::string& name, const std::string& text)
    {
        // A name may lead into a subfolder, as sub/Deep.afm does, but the caller has to create
        // that folder first.
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    std::string folder;
};

TEST_F(AFMFolder, ScanIndexesRegularAFMFilesByFontAndFullName)
{
    WriteFile("one.afm", "StartFontMetrics 4.1\nFontName One\nFullName One Regular\nFontBBox 0 0 1 1\n");
    WriteFile("notes.txt", "not an AFM file\n");
    // A folder whose name ends like an AFM file must be passed over, which leaves one entry in the
    // cache.
    ASSERT_EQ(mkdir((folder + "/sub.afm").c_str(), 0700), 0);
    AFMFile::Cache cache;
    AFMFile::Aliases aliases;
    // The cache holds the fonts by pointer, so it is given the function that deletes them before
    // the scan fills it.
    cache.SetDestroyCallback(DeleteOwnedValue<AFMFile>);
    ASSERT_TRUE(AFMFile::ScanDirectory(&cache, &aliases, folder.c_str()));
    EXPECT_EQ(cache.GetCount(), 1);
    AFMFile* found = nullptr;
    // The cache has a single entry for this font; its full name leads to the same object, whose
    // font name is One.
    EXPECT_TRUE(AFMFile::FindByName(&cache, &aliases, "One Regular", &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fontName.ToString(), "One");
    EXPECT_FALSE(AFMFile::FindByName(&cache, &aliases, "Two", &found));
}

TEST_F(AFMFolder, ScanLeavesNoFailureOfTheFilesItDrops)
{
    // A failure reported after the scan names what failed before it, not a file the scan
    // passed over as no AFM file.
    WriteFile("notes.txt", "not an AFM file\n");
    WriteFile("cut.afm", "StartFontMetrics 4.1\nFontName\n");
    for (bool failedBefore : {false, true}) {
        SCOPED_TRACE(failedBefore ? "a failure before the scan" : "none before the scan");
        ClearInnermostFailure();
        // Constructing the exception is enough to record it as the innermost failure; the object
        // itself is dropped at once.
        if (failedBefore)
            Exception("Reader", "Read", kInvalidFormat, "what failed before");
        AFMFile::Cache cache;
        AFMFile::Aliases aliases;
        cache.SetDestroyCallback(DeleteOwnedValue<AFMFile>);
        ASSERT_TRUE(AFMFile::ScanDirectory(&cache, &aliases, folder.c_str()));
        EXPECT_EQ(cache.GetCount(), 0);
        // A new exception takes the recorded failure as its cause. That makes it a probe: a
        // failure left behind by cut.afm would turn up here.
        const Exception reported("Caller", "Call", kInternalError);
        if (failedBefore) {
            ASSERT_TRUE(reported.cause);
            EXPECT_STREQ(reported.cause->message.GetText(), "what failed before");
        } else {
            EXPECT_FALSE(reported.cause) << reported.Describe();
        }
    }
    ClearInnermostFailure();
}

TEST_F(AFMFolder, LoadByNameTakesBareNamesOnly)
{
    WriteFile("Plain.afm", "StartFontMetrics 4.1\nFontName Plain\nFontBBox 0 0 1 1\n");
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
    WriteFile("sub/Deep.afm", "StartFontMetrics 4.1\nFontName Deep\nFontBBox 0 0 1 1\n");
    // Points at the subfolder while Plain.afm lies one level above. So ../Plain names a file that
    // does exist, and the refusal below must come from the form of the name.
    AFMFile::SetDirectory((folder + "/sub/").c_str());
    for (const char* name : {"../Plain", "..", "/etc/passwd", "a\\b", ""}) {
        AFMFile afm;
        EXPECT_FALSE(afm.LoadByName(name)) << name;
    }
    AFMFile deep;
    EXPECT_TRUE(deep.LoadByName("Deep"));
    EXPECT_EQ(deep.fontName.ToString(), "Deep");
}

} // namespace
