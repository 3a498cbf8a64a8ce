// CMapFile: reading CMap texts, the section state machine, conversions with
// output capacities, CID forms, usecmap chains and CMap names from files.
#include <memory>

#include "FontTestSupport.h"
#include "base/Load.h"
#include "pdfdoc/CPDFLib.h"
#include "fontfile/CMapFile.h"

namespace {

using namespace fonttest;
using testsupport::ErrorText;

// Small CMap texts go to CMapFile through a memory stream or through files in a scratch folder,
// and the converted bytes are compared with values worked out by hand. FromText builds a map from
// a string, while CIDs and CodesOf run ToCID and FromCID over big-endian byte buffers. CMapDir
// points the process-wide CMap folder at a temporary directory for the tests that load maps or
// their parents by name. Because that setting is shared, a test must keep its CMapDir alive while
// it loads.
constexpr const char* kHeader = "%!PS-Adobe-3.0 Resource-CMap\n";

// A CMap read from text through a memory stream.
std::unique_ptr<CMapFile> FromText(const std::string& text, bool skipHeader = true)
{
    auto cmap = std::make_unique<CMapFile>(nullptr);
    StrLoad stream;
    EXPECT_TRUE(stream.Open(text.data(), static_cast<int64_t>(text.size())));
    bool loaded = cmap->Load(&stream, skipHeader);
    // The stream is closed before any conversion runs, so the returned map has to work from what
    // Load stored.
    stream.Close();
    return loaded ? std::move(cmap) : nullptr;
}

// The CIDs of the codes, as numbers.
std::vector<uint16_t> CIDs(const CMapFile& cmap, const Bytes& codes)
{
    // Two output bytes for each input byte are enough even when every code is one byte long, as a
    // CID takes two.
    Bytes out(codes.size() * 2);
    int written = cmap.ToCID(codes.data(), static_cast<int>(codes.size()), out.data(), static_cast<int>(out.size()), 2);
    std::vector<uint16_t> cids;
    // The bound drops an odd last byte and gives an empty vector when nothing was written.
    for (int i = 0; i + 1 < written; i += 2)
        cids.push_back(Get16(out, static_cast<size_t>(i)));
    return cids;
}

// Packs the CIDs as big-endian pairs and runs FromCID on them, the reverse of CIDs. The output has
// room for four bytes per CID and is then cut to the written length, so that comparisons see no
// unused tail.
Bytes CodesOf(const CMapFile& cmap, std::initializer_list<uint16_t> cids)
{
    Bytes in;
    for (uint16_t cid : cids)
        Put16(in, cid);
    Bytes out(in.size() * 2);
    int written = cmap.FromCID(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), 1);
    out.resize(static_cast<size_t>(written));
    return out;
}

// A CMap folder that the process-wide CMap directory names while the object lives.
class CMapDir
{
public:
    CMapDir() { lib_.SetCMapDir(dir_.Path().c_str()); }
    // The setting is cleared while lib_ still lives. The members then go in reverse order, lib_
    // before dir_, so the folder is deleted after nothing names it any more.
    ~CMapDir() { lib_.SetCMapDir(nullptr); }
    void Write(const std::string& name, const std::string& text)
    {
        WriteFile(dir_.File(name), Bytes(text.begin(), text.end()));
    }
    std::string Path(const std::string& name) const { return dir_.File(name); }

private:
    ScratchDir dir_;
    CPDFLib lib_;
};

TEST(CMapFile, TheHeaderLineMustStandAloneUnlessSkipped)
{
    CMapDir dir;
    // The blank after Resource-CMap is what makes the header line fail. The rest of the text is
    // valid, as the load with skipHeader shows: 0x41 is 33 past 0x20, and 1 + 33 = 34.
    std::string text = "%!PS-Adobe-3.0 Resource-CMap \n1 begincidrange\n<20> <7e> 1\nendcidrange\n";
    dir.Write("Blank-H", text);
    CMapFile cmap(nullptr);
    Exception error;
    EXPECT_FALSE(cmap.Parse(dir.Path("Blank-H").c_str(), &error));
    EXPECT_EQ(ErrorText(error), "CMapFile/DefineByName/4/");
    EXPECT_EQ(FromText(text, false), nullptr);
    auto skipped = FromText(text, true);
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(CIDs(*skipped, {0x41}), std::vector<uint16_t>({34}));

    // The same error object is used again, so the second failure has to replace the code and text
    // of the first.
    EXPECT_FALSE(cmap.Parse(dir.Path("Missing-H").c_str(), &error));
    EXPECT_EQ(ErrorText(error), "CMapFile/Parse/3/file not found: " + dir.Path("Missing-H"));
}

TEST(CMapFile, ReadsNamesCollectionAndWritingMode)
{
    // The title and CMapName both spell Test-V, the latter with #2D for the hyphen. The title's
    // supplement 3 loses to the 2 in the dictionary, and the WMode after %%EOF has no effect.
    auto cmap = FromText(std::string(kHeader) +
                         "%%Title: (Test-V Adobe Japan1 3)\n"
                         "/CIDInit /ProcSet findresource begin\n"
                         "/CIDSystemInfo 3 dict dup begin\n"
                         "  /Registry (Adobe) def\n  /Ordering <4A6170616E31> def\n  /Supplement 2 def\nend def\n"
                         "/CMapName /Test#2DV def\n/WMode 1 def\n%%EOF\n/WMode 0 def\n",
                         false);
    ASSERT_NE(cmap, nullptr);
    EXPECT_EQ(cmap->name.ToString(), "Test-V");
    EXPECT_EQ(cmap->registry.ToString(), "Adobe");
    EXPECT_EQ(cmap->ordering.ToString(), "Japan1");
    EXPECT_EQ(cmap->supplement, 2);
    EXPECT_EQ(cmap->WMode, 1);
}

TEST(CMapFile, SectionKeywordsNeedATokenBeforeThemOnTheirLine)
{
    // The first keyword starts its line, so its section is ignored and 0x41 keeps 34 instead of
    // 500. The last section stands wholly on one line and still counts.
    auto cmap = FromText("begincidrange\n<41> <41> 500\nendcidrange\n"
                         "2 begincidrange\n<20> <7e> 1\n<20> <0020> 700\n<8140> <817e> 633\nendcidrange\n"
                         "1 beginnotdefrange\n<00> <1f> 1\nendnotdefrange\n"
                         "1 begincidrange <42> <42> 900 endcidrange\n");
    ASSERT_NE(cmap, nullptr);
    // Three ranges come from the second section and one from the one-line section. The mismatched
    // <20> <0020> is stored too, with a byteCount of 0.
    EXPECT_EQ(cmap->cidRanges.GetCount(), 4);
    // In the CID ranges the distance from the low bound is added: 0x7E gives 1 + 94 = 95, and
    // 0x8141 gives 633 + 1 = 634. The notdef range gives its CID unchanged, so 0x05 gives 1 and
    // not 6.
    EXPECT_EQ(CIDs(*cmap, {0x20, 0x7E, 0x41, 0x05, 0x81, 0x41}), std::vector<uint16_t>({1, 95, 34, 1, 634}));
    // A range whose bounds differ in length never matches.
    std::vector<int16_t> byteCounts;
    for (const CMapFile::CIDRange* range : cmap->cidRanges)
        byteCounts.push_back(range->byteCount);
    EXPECT_EQ(byteCounts, std::vector<int16_t>({1, 0, 2, 1}));
}

TEST(CMapFile, ANotdefRangeWinsOverACIDRange)
{
    auto cmap = FromText("1 begincidrange\n<00> <ff> 10\nendcidrange\n1 beginnotdefrange\n<10> <1f> 3\nendnotdefrange\n");
    ASSERT_NE(cmap, nullptr);
    // 0x0F and 0x20 lie outside the notdef range and count from 10: 10 + 15 = 25 and 10 + 32 = 42.
    // Both ends of the notdef range, 0x10 and 0x1F, give the same 3.
    EXPECT_EQ(CIDs(*cmap, {0x0F, 0x10, 0x1F, 0x20}), std::vector<uint16_t>({25, 3, 3, 42}));
}

TEST(CMapFile, BfRangeArraysNeedBracketsAsTokensOfTheirOwn)
{
    // The count before beginbfrange does not limit the section, as the fourth entry is still read.
    // An array may run over a line end, but one glued to its bracket gives no mapping, and 0x0010
    // becomes 0.
    auto cmap = FromText("2 beginbfrange\n"
                         "<0010> <0012> [<0041> <0042> <0043>]\n"
                         "<0000> <0002> [ <0041>\n<0042> <0043> ]\n"
                         "<0020> <0023> [ <0061> <0062> ]\n"
                         "<0030> <0031> <3042>\nendbfrange\n"
                         "1 beginbfchar\n<05> <41>\n<0006> <D83DDE00>\nendbfchar\n");
    ASSERT_NE(cmap, nullptr);
    Bytes codes;
    for (uint16_t code : {0x0000, 0x0001, 0x0002, 0x0010, 0x0022, 0x0023, 0x0031, 0x0006})
        Put16(codes, code);
    // The code <05> is one byte long, so it is added as a single byte after the two-byte codes.
    codes.push_back(0x05);
    Bytes out(codes.size() * 2);
    int written = cmap->ToUnicode(codes.data(), static_cast<int>(codes.size()), out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(written));
    Bytes expected;
    // 0x0031 is one past the low bound, hence 0x3043. The four-byte target of 0x0006 is cut to its
    // first unit, 0xD83D, and the one-byte target <41> fills the high byte of its unit, giving
    // 0x4100.
    for (uint16_t value : {0x0041, 0x0042, 0x0043, 0x0000, 0x0000, 0x0000, 0x3043, 0xD83D, 0x4100})
        Put16(expected, value);
    EXPECT_EQ(out, expected);

    // Unicode back to codes: the short array is never used.
    Bytes text;
    for (uint16_t value : {0x0042, 0x3043, 0x0062, 0x4100})
        Put16(text, value);
    Bytes codesOut(text.size());
    written = cmap->FromUnicode(text.data(), static_cast<int>(text.size()), codesOut.data(),
                                static_cast<int>(codesOut.size()));
    codesOut.resize(static_cast<size_t>(written));
    // 0x0062 does not come back as 0x0021, the code its place in the short array would give.
    EXPECT_EQ(codesOut, Bytes({0x00, 0x01, 0x00, 0x31, 0x00, 0x05}));
}

TEST(CMapFile, ConversionsNeverWritePastTheirCapacity)
{
    CMapFile cmap(nullptr);
    ASSERT_TRUE(cmap.DefineByName("90ms-RKSJ-H", nullptr));
    const uint8_t codes[] = {0x81, 0x40, 0x41, 0x42};
    uint8_t out[8];
    // The 0xEE fill shows up any byte written beyond the returned length.
    memset(out, 0xEE, sizeof out);
    EXPECT_EQ(cmap.ToCID(codes, 0, out, 8, 2), 0);
    // Three bytes hold one whole CID. The second would need a fourth byte, so it is left out
    // entirely and out[2] keeps its fill.
    EXPECT_EQ(cmap.ToCID(codes, 4, out, 3, 2), 2);
    EXPECT_EQ(Get16(Bytes(out, out + 2), 0), 633);
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(cmap.ToCID(codes, 4, out, 8, 2), 6);
    // These are the CIDs 633, 0 and 264. The last is the half-width form of A: 231 + 33 = 264.
    const uint8_t cids[] = {0x02, 0x79, 0x00, 0x00, 0x01, 0x08};
    memset(out, 0xEE, sizeof out);
    // 633 takes two bytes and CID 0 comes back as a single 00, which fills the capacity of 3. With
    // room for 8 the code 0x41 follows.
    EXPECT_EQ(cmap.FromCID(cids, 6, out, 3, 1), 3);
    EXPECT_EQ(Bytes(out, out + 4), Bytes({0x81, 0x40, 0x00, 0xEE}));
    EXPECT_EQ(cmap.FromCID(cids, 6, out, 8, 1), 4);
    EXPECT_EQ(Bytes(out, out + 4), Bytes({0x81, 0x40, 0x00, 0x41}));
    EXPECT_EQ(cmap.ToCID(nullptr, 4, out, 8, 2), 0);
}

TEST(CMapFile, CIDFormsConvertBetweenProportionalAndHalfWidth)
{
    // The first rows show the shift of 230 between the two forms: 1 and 231, 94 and 324. CID 95
    // pairs with 631 outside that shift, while 633 and 8005 stay as they are.
    struct Case
    {
        uint16_t cid, halfwidth, proportional;
    } cases[] = {
        {1, 231, 1},       {94, 324, 94},   {231, 231, 1},   {324, 324, 94},  {95, 631, 95},
        {631, 631, 95},    {7887, 634, 634}, {8008, 0, 0},   {8005, 8005, 8005}, {8279, 672, 672},
        {8358, 0, 0},      {633, 633, 633},  {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMapFile::HalfwidthCIDOf(c.cid), c.halfwidth) << c.cid;
        // The third byte is half of no CID, so the in-place conversion must leave it alone.
        uint8_t bytes[3] = {static_cast<uint8_t>(c.cid >> 8), static_cast<uint8_t>(c.cid), 0x55};
        CMapFile::ToProportionalCID(bytes, 3);
        EXPECT_EQ((bytes[0] << 8) | bytes[1], c.proportional) << c.cid;
        EXPECT_EQ(bytes[2], 0x55);
    }
    // Nothing is compared here; the call has to return without touching the null buffer.
    CMapFile::ToHalfwidthCID(nullptr, 2);
}

TEST(CMapFile, UniJISNamesGetTheThreeAdditionsInBothDirections)
{
    for (const char* name : {"UniJIS-UCS2-H", "UniJIS-UCS2X"}) {
        // The text maps 0x005C to 97, yet the added mapping to 61 wins from code to CID. In the
        // other direction both 61 and 97 lead back to 0x005C. The second name has no -H ending, so
        // the additions cannot depend on it.
        auto cmap = FromText(std::string("/CMapName /") + name + " def\n1 begincidrange\n<005c> <005c> 97\nendcidrange\n");
        ASSERT_NE(cmap, nullptr);
        EXPECT_EQ(CIDs(*cmap, {0x00, 0x5C, 0x20, 0x10, 0xFF, 0x0D}), std::vector<uint16_t>({61, 662, 693})) << name;
        EXPECT_EQ(CodesOf(*cmap, {61, 662, 693, 97}), Bytes({0x00, 0x5C, 0x20, 0x10, 0xFF, 0x0D, 0x00, 0x5C}));
    }
    auto other = FromText("/CMapName /UniGB-UCS2-H def\n");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->cidRanges.GetCount(), 0);
}

TEST(CMapFile, AParentInTheCMapFolderComesBeforeTheBuiltInOne)
{
    CMapDir dir;
    // This file maps 0x8140 to 5000 where the built-in map of the same name gives 633, so the
    // result tells which of the two was used.
    dir.Write("90ms-RKSJ-H", std::string(kHeader) + "/CMapName /90ms-RKSJ-H def\n1 begincidrange\n<8140> <8140> 5000\n"
                                                     "endcidrange\n");
    dir.Write("Mine-V", std::string(kHeader) + "/90ms-RKSJ-H usecmap\n1 begincidrange\n<8141> <8141> 7887\nendcidrange\n");
    CMapFile cmap(nullptr);
    Exception error;
    ASSERT_TRUE(cmap.LoadByName("Mine-V", &error)) << ErrorText(error);
    // 0x8141 comes from the map itself and 0x8140 from its parent; 0x8142 is in neither file and
    // gives 0.
    EXPECT_EQ(CIDs(cmap, {0x81, 0x41, 0x81, 0x40, 0x81, 0x42}), std::vector<uint16_t>({7887, 5000, 0}));
    CMapFile builtIn(nullptr);
    // A built-in map also takes its parent from the folder, so 0x8140 gives 5000 here too.
    ASSERT_TRUE(builtIn.DefineByName("90ms-RKSJ-V", nullptr));
    ASSERT_NE(builtIn.parent, nullptr);
    EXPECT_EQ(CIDs(builtIn, {0x81, 0x40}), std::vector<uint16_t>({5000}));
}

TEST(CMapFile, UsecmapChainsAreBoundedAndCyclesRefused)
{
    CMapDir dir;
    auto uses = [](const std::string& self, const std::string& parent) {
        return std::string(kHeader) + "/CMapName /" + self + " def\n/" + parent + " usecmap\n";
    };
    dir.Write("Loop-A", uses("Loop-A", "Loop-B"));
    dir.Write("Loop-B", uses("Loop-B", "Loop-A"));
    dir.Write("Self", uses("Self", "Self"));
    // Deep0 needs twenty usecmap steps to reach the range in Deep20 and is refused. Shallow enters
    // at Deep15, needs six and loads.
    for (int i = 0; i < 20; ++i)
        dir.Write("Deep" + std::to_string(i), uses("Deep" + std::to_string(i), "Deep" + std::to_string(i + 1)));
    dir.Write("Deep20", std::string(kHeader) + "1 begincidrange\n<41> <41> 9\nendcidrange\n");
    dir.Write("Shallow", uses("Shallow", "Deep15"));
    // #2F stands for a slash in a name, so the parent asked for is ../escape.
    dir.Write("Escape", uses("Escape", "..#2Fescape"));
    dir.Write("Unknown", uses("Unknown", "No-Such-CMap"));
    for (const char* name : {"Loop-A", "Self", "Deep0", "Escape", "Unknown"}) {
        CMapFile cmap(nullptr);
        Exception error;
        EXPECT_FALSE(cmap.LoadByName(name, &error)) << name;
        EXPECT_EQ(ErrorText(error), "CMapFile/DefineByName/3/undefined CMap") << name;
    }
    CMapFile shallow(nullptr);
    ASSERT_TRUE(shallow.LoadByName("Shallow", nullptr));
    // Shallow has no ranges of its own; the 9 is found in Deep20 at the far end of the chain.
    EXPECT_EQ(CIDs(shallow, {0x41}), std::vector<uint16_t>({9}));
}

TEST(CMapFile, NamesThatAreNoBareFileNamesAreNotLookedFor)
{
    CMapDir dir;
    dir.Write("Plain-H", std::string(kHeader) + "1 begincidrange\n<41> <41> 9\nendcidrange\n");
    // These names hold a slash or a blank, are empty or consist of dots. They are refused without
    // an error being set, unlike an undefined parent, which reports code 3.
    for (const char* name : {"../Plain-H", "sub/Plain-H", "..", ".", "", "Plain H", "/etc/passwd"}) {
        CMapFile cmap(nullptr);
        Exception error;
        EXPECT_FALSE(cmap.LoadByName(name, &error)) << name;
        EXPECT_EQ(error.code, 0) << name;
    }
    CMapFile cmap(nullptr);
    // The bare name loads, so the folder and the file were in place during the refusals above.
    EXPECT_TRUE(cmap.LoadByName("Plain-H", nullptr));
}

} // namespace
