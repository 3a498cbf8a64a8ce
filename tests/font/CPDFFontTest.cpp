// Font resources: the factory's recognisers, loading that keeps every value
// and every entry, copying, measuring, and the fonts of a new form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFLib.h"
#include "font/CPDFCIDFont.h"
#include "font/CPDFEncoding.h"
#include "font/CPDFFontDesc.h"
#include "font/CPDFType0Font.h"
#include "font/CPDFType1Font.h"
#include "font/CPDFType3Font.h"
#include "fontfile/FontEncoding.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;
using testsupport::RunCommand;

namespace {

// Fixture for fonts parsed from text. Register puts the indirect objects into doc, Ref writes
// references to them into the font's text, and LoadFont runs the factory on the parsed result.
// Tests then look at the returned font, at what is left in parsed, or at the objects held by doc.
class FontTest : public ::testing::Test
{
protected:
    // Registers an object parsed from text under a new number.
    CPDFObjRef Register(const std::string& text)
    {
        CPDFObjRef reference;
        EXPECT_TRUE(doc.RegistObj(Parse(text + "\n", &doc), &reference));
        return reference;
    }
    // The generation is written as 0, which fits objects that Register has just added under new
    // numbers.
    static std::string Ref(const CPDFObjRef& reference) { return std::to_string(reference.objNum) + " 0 R"; }

    // Parses anew on every call, so a second call with the same text gives an untouched dictionary
    // to compare a loaded or rejected one with.
    std::unique_ptr<CPDFDict> Dict(const std::string& text)
    {
        return ParseAs<CPDFDict>(text + "\n", CPDFObject::kDictionary, &doc);
    }

    // The font the factory makes of text; parsed keeps what is left.
    std::unique_ptr<CPDFFont> LoadFont(const std::string& text)
    {
        // The dictionary lives in the fixture rather than in a local because the factory takes its
        // entries on success and leaves them alone on failure, and tests check both. The next
        // LoadFont call replaces it, so parsed must be inspected before then.
        parsed = Dict(text);
        EXPECT_TRUE(parsed) << text;
        return parsed ? CPDFFont::LoadFont(&doc, *parsed) : nullptr;
    }

    // Declared before parsed so that it is destroyed after it: the parsed objects were read for
    // this document.
    CreatedDoc doc;
    std::unique_ptr<CPDFDict> parsed;
};

// The keys a simple font needs when it can't rely on standard metrics: two codes, two widths and a
// descriptor. The descriptor's Type is deliberately not FontDescriptor; the rows using these keys
// are still expected to be recognised, so its Type does not decide.
const char* const kTrueTypeKeys = "/FirstChar 32 /LastChar 33 /Widths [500 600] /FontDescriptor << /Type /X >>";

// Rows mostly come in pairs that differ in a key or two, so a failure points at the condition that
// broke. A kind of 0 means the factory returned null, which is the right answer for a dictionary
// that lacks a required key or has one of the wrong type.
TEST_F(FontTest, FactoryTypesEachKindByItsRecogniser)
{
    struct Row
    {
        const char* what;
        std::string text;
        int kind;  // 0: left as parsed
    };
    const std::string simple = std::string(" ") + kTrueTypeKeys;
    // The first two rows differ only in the case of the H: Helvetica is a standard name and may
    // omit Widths, while helvetica is just another Type 1 font and is refused without them. Names
    // must therefore be matched with case.
    const Row rows[] = {
        {"standard Type 1 without Widths", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", CPDFFont::kType1},
        {"other Type 1 without Widths", "<< /Type /Font /Subtype /Type1 /BaseFont /helvetica >>", 0},
        {"other Type 1 with its keys", "<< /Type /Font /Subtype /Type1 /BaseFont /Minion" + simple + " >>",
         CPDFFont::kType1},
        {"TrueType", "<< /Type /Font /Subtype /TrueType /BaseFont /Arial" + simple + " >>", CPDFFont::kTrueType},
        {"TrueType without FontDescriptor",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 33 /Widths [1 2] >>", 0},
        {"multiple master", "<< /Type /Font /Subtype /MMType1 /BaseFont /MM" + simple + " >>", CPDFFont::kMMType1},
        {"multiple master without LastChar",
         "<< /Type /Font /Subtype /MMType1 /BaseFont /MM /FirstChar 32 /Widths [1] /FontDescriptor << >> >>", 0},
        {"Type 3 without BaseFont",
         "<< /Type /Font /Subtype /Type3 /FirstChar 97 /LastChar 97 /Widths [1] /CharProcs << >> "
         "/FontBBox [0 0 1 1] /FontMatrix [0.001 0 0 0.001 0 0] /Encoding << /Differences [97 /a] >> >>",
         CPDFFont::kType3},
        {"Type 3 without CharProcs",
         "<< /Type /Font /Subtype /Type3 /FirstChar 97 /LastChar 97 /Widths [1] "
         "/FontBBox [0 0 1 1] /FontMatrix [0.001 0 0 0.001 0 0] /Encoding /WinAnsiEncoding >>",
         0},
        {"Type 3 with a number as Encoding",
         "<< /Type /Font /Subtype /Type3 /FirstChar 97 /LastChar 97 /Widths [1] /CharProcs << >> "
         "/FontBBox [0 0 1 1] /FontMatrix [0.001 0 0 0.001 0 0] /Encoding 3 >>",
         0},
        {"composite", "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [] >>",
         CPDFFont::kType0},
        {"descendant met alone",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << >> /FontDescriptor << >> >>", 0},
        {"no Type", "<< /Subtype /Type1 /BaseFont /Helvetica >>", 0},
        {"BaseFont a string", "<< /Type /Font /Subtype /Type1 /BaseFont (Helvetica) >>", 0},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CPDFFont> font = LoadFont(row.text);
        EXPECT_EQ(font ? font->GetFontKind() : 0, row.kind) << row.what;
        // A refusal must not cost the caller its dictionary: what is left must write the same text
        // as a fresh parse.
        if (!font) {
            EXPECT_EQ(Write(*parsed), Write(*Dict(row.text))) << row.what;
        }
    }
}

// Loading turns whole numbers into integers and must keep fractions as they are, also in objects
// reached through a reference. Both the width and the descriptor are indirect here, so the retyped
// objects have to stay under their own numbers.
TEST_F(FontTest, LoadRetypesWholeNumbersAndKeepsEveryOtherValue)
{
    CPDFObjRef width = Register("300");
    CPDFObjRef descriptor =
        Register("<< /Type /FontDescriptor /FontName /Minion /Flags 32 /FontBBox [-166.5 -225 1000 931] "
                 "/ItalicAngle -12.5 /Ascent 718 /Descent -207.0 /CapHeight 718 /StemV 88 /MissingWidth 250.25 >>");
    std::unique_ptr<CPDFFont> font =
        LoadFont("<< /Type /Font /Subtype /Type1 /BaseFont /Minion /FirstChar 32 /LastChar 35 /Widths [278 277.83 " +
                 Ref(width) + " 1e2] /FontDescriptor " + Ref(descriptor) + " >>");
    ASSERT_TRUE(font);
    // A successful load moves the entries into the font instead of copying them, so nothing is
    // left behind.
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(font->Get_FirstChar()->GetType(), CPDFObject::kInteger);
    CPDFArray* widths = font->Get_Widths();
    ASSERT_TRUE(widths);
    EXPECT_EQ(widths->GetObj(&doc, 0)->GetType(), CPDFObject::kInteger);
    CPDFObjRef held;
    // The third argument reports the reference through which the entry was reached. The number is
    // retyped in the document while the array goes on holding the reference, not a copy of the
    // value.
    EXPECT_EQ(widths->GetObj(&doc, 2, &held)->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(held, width);
    auto* fraction = static_cast<CPDFNumber*>(widths->GetObj(&doc, 1));
    EXPECT_EQ(fraction->GetType(), CPDFObject::kNumber);
    EXPECT_FLOAT_EQ(fraction->GetReal(), 277.83f);

    CPDFObjRef descriptorRef;
    CPDFFontDesc* desc = font->GetFontDescriptor(&descriptorRef);
    ASSERT_TRUE(desc);
    EXPECT_EQ(descriptorRef, descriptor);
    // The typed descriptor must have taken the place of the plain dictionary in the document. Two
    // separate objects would let a change through the font miss the one other references see.
    EXPECT_EQ(static_cast<CPDFObject*>(desc), doc.GetObj(descriptor));
    EXPECT_FLOAT_EQ(desc->Get_ItalicAngle()->GetReal(), -12.5f);
    EXPECT_EQ(desc->Get_ItalicAngle()->GetType(), CPDFObject::kNumber);
    EXPECT_EQ(desc->Get_Ascent()->GetType(), CPDFObject::kInteger);
    ASSERT_TRUE(desc->Get_FontBBox());
    EXPECT_FLOAT_EQ(desc->Get_FontBBox()->GetLowerLeftX()->GetReal(), -166.5f);
    // The descriptor has no font file entry, so having a descriptor alone must not count as
    // embedded.
    EXPECT_FALSE(font->IsEmbedded());

    // Measured with the Widths, the fraction kept; outside the range the descriptor's MissingWidth.
    float measured[5];
    // The string holds codes 32 to 36. Code 33 takes entry 33 - 32 = 1, which is 277.83, and code
    // 34 takes entry 2, the referenced 300. Code 36 lies past LastChar 35 and gets 250.25.
    ASSERT_EQ(font->GetStringWidth(measured, " !\"#$", 5, 0, 0), 5);
    EXPECT_FLOAT_EQ(measured[1], 277.83f);
    EXPECT_FLOAT_EQ(measured[2], 300.0f);
    EXPECT_FLOAT_EQ(measured[4], 250.25f);
}

// A load can fail deep inside a nested object after outer entries have been handled. These rows
// fail at different depths and check that neither the font's dictionary nor the shared descriptor
// is left half converted.
TEST_F(FontTest, FailedLoadsLeaveEveryParsedDictionaryWhole)
{
    // The missing object 99 sits in a nested dictionary behind otherwise valid entries, so the
    // failure shows up only once the descriptor itself is being loaded.
    CPDFObjRef broken = Register("<< /Type /FontDescriptor /FontName /X /Flags 32 /FontBBox [0 0 1 1] /ItalicAngle 0 "
                                 "/Ascent 1 /Descent -1 /CapHeight 1 /StemV 1 /FD << /A 99 0 R >> >>");
    // Taken before the first load, as the descriptor is shared by several rows and damage from one
    // would otherwise become the expected text of the next.
    const std::string brokenText = Write(*doc.GetObj(broken));
    struct Row
    {
        const char* what;
        std::string text;
        bool loads = false;
    };
    const Row rows[] = {
        {"descriptor naming a missing object",
         "<< /Type /Font /Subtype /TrueType /BaseFont /A /FirstChar 32 /LastChar 32 /Widths [1] /FontDescriptor " +
             Ref(broken) + " >>"},
        {"Widths naming a missing object",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 33 /Widths [1 98 0 R] >>"},
        {"Type 3 without FontBBox typed",
         "<< /Type /Font /Subtype /Type3 /FirstChar 97 /LastChar 97 /Widths [1] /CharProcs << >> "
         "/FontBBox 97 0 R /FontMatrix [0.001 0 0 0.001 0 0] /Encoding /WinAnsiEncoding >>"},
        // The composite font loads; its descendant stays as parsed.
        {"composite whose descendant fails",
         "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
         "/Supplement 0 >> /FontDescriptor " + Ref(broken) + " /W [1 [500 96 0 R]] >>] >>",
         true},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CPDFFont> font = LoadFont(row.text);
        EXPECT_EQ(font != nullptr, row.loads) << row.what;
        // Whichever object holds the entries now, font or parsed dictionary, must write the same
        // text as a fresh parse. For the composite row this covers the untyped descendant inside
        // the loaded font as well.
        EXPECT_EQ(Write(font ? *font : *parsed), Write(*Dict(row.text))) << row.what;
        EXPECT_EQ(Write(*doc.GetObj(broken)), brokenText) << row.what;
    }
}

// The copy must keep the class of the font and of its descendant, not just the entries, and must
// belong to the target document.
TEST_F(FontTest, DuplicateCopiesEachClassIntoAnotherDocument)
{
    std::unique_ptr<CPDFFont> font = LoadFont(
        "<< /Type /Font /Subtype /Type0 /BaseFont /X-Identity-H /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
        "/Subtype /CIDFontType2 /BaseFont /ABCDEF+Gothic /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
        "/Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Gothic /Flags 4 "
        "/FontBBox [0 -100 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -100 /CapHeight 700 /StemV 80 "
        "/FontFile2 << /Length1 5 /Length 5 >> >> /DW 1000 /W [1 [250 333] 10 20 500] >>] >>");
    ASSERT_TRUE(font);
    // The font's own BaseFont carries no tag, so the answer has to come from the descendant's
    // name, ABCDEF+Gothic.
    EXPECT_TRUE(font->IsSubset());
    CreatedDoc target;
    // The target document comes first and the source second; swapping them would leave the copy
    // owned by the wrong document.
    std::unique_ptr<CPDFObject> copy = font->Duplicate(&target, &doc);
    auto* copied = TypedCast<CPDFType0Font>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOwner(), &target);
    CPDFCIDFont* descendant = copied->GetDescendantFont();
    ASSERT_TRUE(TypedCast<CPDFType2CIDFont>(descendant));
    EXPECT_TRUE(descendant->Get_CIDSystemInfo());
    // The composite font has no descriptor of its own. FontFile2 is found through the copied
    // descendant's descriptor, so this also shows that the nested entries came along.
    EXPECT_TRUE(copied->IsEmbedded());
    // The source holds only direct objects, so no reference numbers can differ between the two
    // documents and the texts can be compared as a whole.
    EXPECT_EQ(Write(*copy), Write(*font));
}

// A tag is exactly six capital letters and a plus, and a name must follow it: ABCDEF+ alone is no
// subset name. The rule is checked through the static helper and through a font's BaseFont, which
// must agree.
TEST(FontNames, SubsetNamesCarrySixCapitalsAndAPlus)
{
    struct Row
    {
        const char* name;
        bool subset;
    };
    for (const Row& row : {Row{"ABCDEF+Mincho", true}, Row{"ABCDEF+", false}, Row{"abcdef+Mincho", false},
                           Row{"ABCDE1+Mincho", false}, Row{"ABCDEF-Mincho", false}, Row{"", false}}) {
        EXPECT_EQ(CPDFCIDFont::IsSubsetName(row.name), row.subset) << row.name;
        CPDFType1Font font;
        // The qualified name picks the base class's Create, whatever the derived class declares,
        // and no document is needed just to set the name.
        EXPECT_TRUE(font.CPDFFont::Create(nullptr, row.name));
        EXPECT_EQ(font.IsSubset(), row.subset) << row.name;
    }
    EXPECT_EQ(CPDFCIDFont::MakeSubsetName("Mincho", "QWERTY"), "QWERTY+Mincho");
    // A name that already has a tag is returned unchanged, since a second tag would make the first
    // one part of the font name.
    EXPECT_EQ(CPDFCIDFont::MakeSubsetName("ABCDEF+Mincho", "QWERTY"), "ABCDEF+Mincho");
}

// W mixes two forms: a first CID with a list of widths, and a first and last CID with one width
// for the range. A CID that neither covers takes DW, and 1000 where DW is absent.
TEST_F(FontTest, CIDFontsMeasureThroughDWAndW)
{
    struct Row
    {
        const char* w;
        const char* dw;
        uint16_t cid;
        float width;
    };
    // In [1 [250 333] 10 20 500], CID 2 is the second of the list and gets 333, CID 20 is still
    // inside the range and gets 500, and CID 21 falls back to 1000. The last rows are malformed or
    // unusual: entries out of CID order, a trailing lone number, a reversed range and an empty
    // list. They must neither fail nor hide valid entries.
    const Row rows[] = {
        {"", "", 5, 1000},
        {"", "/DW 500", 5, 500},
        {"/W [1 [250 333] 10 20 500]", "", 1, 250},
        {"/W [1 [250 333] 10 20 500]", "", 2, 333},
        {"/W [1 [250 333] 10 20 500]", "/DW 700", 3, 700},
        {"/W [1 [250 333] 10 20 500]", "", 20, 500},
        {"/W [1 [250 333] 10 20 500]", "", 21, 1000},
        {"/W [10 20 500 1 [250]]", "", 1, 250},
        {"/W [1 [250] 5]", "", 1, 250},
        {"/W [5 3 250]", "", 4, 1000},
        {"/W [1 []]", "", 1, 1000},
    };
    for (const Row& row : rows) {
        std::string text = std::string("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
                                       "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /X "
                                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> "
                                       "/FontDescriptor << /Type /FontDescriptor >> ") +
                           row.w + " " + row.dw + " >>] >>";
        std::unique_ptr<CPDFFont> font = LoadFont(text);
        ASSERT_TRUE(font) << row.w;
        // Identity-H reads two bytes per code, high byte first, and uses the code as the CID. CID
        // 20 is sent as the bytes 0 and 20.
        const char code[2] = {static_cast<char>(row.cid >> 8), static_cast<char>(row.cid & 0xFF)};
        // Starts at a value no row expects, so a width that was not written can't pass.
        float width = -1;
        ASSERT_EQ(font->GetStringWidth(&width, code, 2, 0, 0), 1) << row.w;
        EXPECT_EQ(width, row.width) << row.w << " " << row.dw << " CID " << row.cid;
    }
    // Word spacing goes to CIDs 1 and 231, character spacing to every CID.
    std::unique_ptr<CPDFFont> font = LoadFont(
        "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
        "/Subtype /CIDFontType0 /BaseFont /X /CIDSystemInfo << /Registry (A) /Ordering (B) /Supplement 0 >> "
        "/FontDescriptor << >> /W [1 [250] 231 [500] 34 [600]] >>] >>");
    ASSERT_TRUE(font);
    // Three codes of two bytes. The cast is needed because 231 does not fit a signed char, and a
    // braced list refuses the narrowing.
    const char cids[6] = {0, 1, 0, static_cast<char>(231), 0, 34};
    float widths[3];
    // The last two arguments are word and character spacing. CID 1 gives 250 + 2 + 1 = 253 and CID
    // 231 gives 500 + 2 + 1 = 503, while CID 34 gets only the character spacing, 600 + 1 = 601.
    ASSERT_EQ(font->GetStringWidth(widths, cids, 6, 2, 1), 3);
    EXPECT_EQ(widths[0], 253);
    EXPECT_EQ(widths[1], 503);
    EXPECT_EQ(widths[2], 601);
}

// Type 3 widths are in the font's own glyph space, so they pass through FontMatrix before being
// reported in thousandths: 500 * 0.002 * 1000 = 1000. A mirrored matrix gives a negative advance,
// which must keep its sign.
TEST_F(FontTest, Type3FontsMeasureThroughTheirMatrix)
{
    struct Row
    {
        const char* matrix;
        float width;
    };
    for (const Row& row : {Row{"0.001 0 0 0.001 0 0", 500}, Row{"0.002 0 0 0.002 0 0", 1000},
                           Row{"-0.001 0 0 0.001 0 0", -500}}) {
        std::unique_ptr<CPDFFont> font = LoadFont(
            std::string("<< /Type /Font /Subtype /Type3 /FirstChar 97 /LastChar 97 /Widths [500] /CharProcs << >> "
                        "/FontBBox [0 0 1 1] /FontMatrix [") +
            row.matrix + "] /Encoding << /Differences [97 /a] >> /Resources << /Font << /G << /Type /Font "
                         "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
        ASSERT_TRUE(font) << row.matrix;
        auto* type3 = TypedCast<CPDFType3Font>(font.get());
        ASSERT_TRUE(type3 && type3->Get_Resources() && type3->Get_FontMatrix() && type3->Get_FontBBox());
        float widths[2];
        // Code 98 lies past LastChar and there is no descriptor to supply a MissingWidth, so it
        // measures 0 plus the spacing. Spacing is added after the matrix: the second row gives
        // 1000 + 1, not a scaled 1.
        ASSERT_EQ(font->GetStringWidth(widths, "ab", 2, 0, 1), 2);
        EXPECT_FLOAT_EQ(widths[0], row.width + 1) << row.matrix;
        EXPECT_FLOAT_EQ(widths[1], 1) << row.matrix;
    }
}

// LastChar promises widths up to code 200, but the array has one entry. Measuring must be bounded
// by the array's count as well as by FirstChar and LastChar, or it would read past the end.
TEST_F(FontTest, ShortWidthsArraysMeasureTheMissingWidth)
{
    std::unique_ptr<CPDFFont> font =
        LoadFont("<< /Type /Font /Subtype /TrueType /BaseFont /A /FirstChar 32 /LastChar 200 /Widths [500] "
                 "/FontDescriptor << /Type /FontDescriptor /FontName /A /Flags 32 /FontBBox [0 0 1 1] /ItalicAngle 0 "
                 "/Ascent 1 /Descent -1 /CapHeight 1 /StemV 1 /MissingWidth 42 >> >>");
    ASSERT_TRUE(font);
    float widths[3];
    // A is code 65, entry 33, and the last byte is 200, exactly LastChar; both are in the declared
    // range but beyond the array. The byte 200 also needs reading as unsigned, since it is
    // negative as a signed char.
    ASSERT_EQ(font->GetStringWidth(widths, " A\xC8", 3, 0, 0), 3);
    EXPECT_EQ(widths[0], 500);
    EXPECT_EQ(widths[1], 42);
    EXPECT_EQ(widths[2], 42);
}

// A number in Differences sets the current code, and each name takes that code and moves it on by
// one.
TEST_F(FontTest, DifferencesBuildTheirOwnMap)
{
    struct Row
    {
        const char* differences;
        unsigned char code;
        const char* name;  // null: no name
    };
    // With [254 /x /y /z] the names go to 254, 255 and, after wrapping, 0. A start of 300 is
    // reduced to 300 - 256 = 44. A whole real such as 65.0 counts as a code, 65.5 does not, and a
    // name before the first number does not disturb the ones that follow.
    const Row rows[] = {
        {"[32 /a /b 40 /c]", 33, "b"}, {"[32 /a /b 40 /c]", 40, "c"}, {"[254 /x /y /z]", 0, "z"},
        {"[65.0 /A]", 65, "A"},        {"[300 /A]", 44, "A"},         {"[/A 66 /B]", 66, "B"},
        {"[65.5 /A]", 65, nullptr},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CPDFDict> dict = Dict(std::string("<< /Differences ") + row.differences + " >>");
        CPDFEncoding encoding;
        ASSERT_TRUE(encoding.Load(&doc, *dict));
        FontEncoding* map = encoding.GetFontEncoding();
        ASSERT_TRUE(map) << row.differences;
        char name[FontEncoding::kGlyphNameBufferSize];
        bool known = map->GetGlyphName(row.code, name);
        EXPECT_EQ(known, row.name != nullptr) << row.differences;
        // The buffer is uninitialised, so it is read only in rows where a name is expected.
        if (row.name) {
            EXPECT_STREQ(name, row.name) << row.differences;
        }
    }
}

// A document of a context whose AFM directory holds the given files.
class LibFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fontsXXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer, and
        // folder is copied only after it has succeeded.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        // The same folder serves as all three paths, so the files that WriteAFM creates are where
        // the font code looks for them.
        lib = CPDFLib::Create(nullptr, nullptr, folder.c_str(), folder.c_str(), folder.c_str(), -1);
        ASSERT_TRUE(lib);
        doc = lib->CreateDoc(1, 7, nullptr);
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        // The document goes before the context that created it, and the folder last, because a
        // test may have saved the document into it.
        doc.reset();
        lib.reset();
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The file's base name is what a test passes to Standard. It may differ from the FontName
    // inside the text.
    void WriteAFM(const std::string& name, const std::string& text)
    {
        FILE* file = std::fopen((folder + "/" + name + ".afm").c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Without a second argument the font gets no Encoding entry and measures through its built-in
    // codes. Null means failure, with the reason in the document's error.
    std::unique_ptr<CPDFFont> Standard(const char* name, const char* encoding = "")
    {
        return CPDFType1Font::CreateFont(doc.get(), CPDFName(name), CPDFName(encoding));
    }

    std::string folder;
    std::unique_ptr<CPDFLib> lib;
    std::unique_ptr<CPDFDoc> doc;
};

// No AFM file is written in this test, so the metrics must be available without one. For
// Helvetica, Hello is 722 + 556 + 222 + 222 + 556 = 2278; Courier is 5 * 600 = 3000.
TEST_F(LibFontTest, StandardFontsMeasureWithTheirMetrics)
{
    struct Row
    {
        const char* font;
        float hello;
    };
    for (const Row& row : {Row{"Helvetica", 2278}, Row{"Times-Roman", 2222}, Row{"Courier", 3000},
                           Row{"Helvetica-Bold", 2445}}) {
        std::unique_ptr<CPDFFont> font = Standard(row.font);
        ASSERT_TRUE(font) << row.font;
        EXPECT_EQ(font->GetTextWidth("Hello", 5, 0, 0), row.hello) << row.font;
        // Character spacing applies to the three characters and word spacing to the single space:
        // 3 * 1 + 2 = 5.
        EXPECT_EQ(font->GetTextWidth("a b", 3, 2, 1), font->GetTextWidth("a b", 3, 0, 0) + 5) << row.font;
        EXPECT_EQ(font->GetTextWidth("", 0, 0, 0), 0);
    }
    // Without Encoding ZapfDingbats measures through its own codes.
    std::unique_ptr<CPDFFont> dingbats = Standard("ZapfDingbats");
    ASSERT_TRUE(dingbats);
    EXPECT_EQ(dingbats->GetTextWidth("!", 1, 0, 0), 974);
    // A standard font without a descriptor entry reports one made from its metrics, the same each time.
    CPDFFontDesc* desc = dingbats->GetFontDescriptor();
    ASSERT_TRUE(desc);
    // The pointer is compared, not the content: the font has to keep the descriptor it made, or a
    // caller's earlier pointer would go stale or changes made through it would be lost.
    EXPECT_EQ(dingbats->GetFontDescriptor(), desc);
    EXPECT_FALSE(dingbats->IsEmbedded());
    EXPECT_EQ(desc->Get_Flags()->GetInt(), CPDFFontDesc::kSymbolic);
}

// The encoding is registered once and fonts refer to it by number. The test checks its glyph names
// first, then what a font that uses it writes and measures.
TEST_F(LibFontTest, TheFormsFontsShareOnePDFDocEncoding)
{
    std::unique_ptr<CPDFEncoding> encoding = CPDFEncoding::CreatePDFDocEncoding(doc.get());
    ASSERT_TRUE(encoding);
    ASSERT_EQ(encoding->Get_Differences()->GetCount(), CPDFEncoding::kPDFDocDifferencesCount);
    FontEncoding* map = encoding->GetFontEncoding();
    ASSERT_TRUE(map);
    char name[FontEncoding::kGlyphNameBufferSize];
    struct Row
    {
        unsigned char code;
        const char* name;
    };
    for (const Row& row : {Row{173, ".notdef"}, Row{39, "quotesingle"}, Row{160, "Euro"}, Row{255, "ydieresis"},
                           Row{24, "breve"}}) {
        ASSERT_TRUE(map->GetGlyphName(row.code, name)) << int(row.code);
        EXPECT_STREQ(name, row.name);
    }
    // The map holds just what Differences states. Code 173 is listed as .notdef and so has a name,
    // while 165 is not listed and has none.
    EXPECT_FALSE(map->GetGlyphName(165, name));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(Write(*encoding).rfind("<<\r\n/Differences [24 /breve", 0), 0u) << Write(*encoding);

    CPDFObjRef shared;
    // Ownership passes to the document here, so encoding is null afterwards and later steps use
    // the reference.
    ASSERT_TRUE(doc->RegistObj(std::move(encoding), &shared));
    std::unique_ptr<CPDFFont> helv = Standard("Helvetica");
    std::unique_ptr<CPDFFont> zadb = Standard("ZapfDingbats");
    ASSERT_TRUE(helv && zadb);
    ASSERT_TRUE(helv->Set_EncodingRef(shared));
    // The whole text is compared to show what is absent too: a standard font is written without
    // widths or a descriptor, and the encoding appears as a reference, not a copy.
    EXPECT_EQ(Write(*helv), "<<\r\n/BaseFont /Helvetica\r\n/Encoding " + std::to_string(shared.objNum) +
                                " 0 R\r\n/Subtype /Type1\r\n/Type /Font\r\n>>");
    EXPECT_EQ(Write(*zadb), "<<\r\n/BaseFont /ZapfDingbats\r\n/Subtype /Type1\r\n/Type /Font\r\n>>");
    // Helvetica with the shared differences still measures with its metrics.
    EXPECT_EQ(helv->GetTextWidth("Hello", 5, 0, 0), 2278);
    std::unique_ptr<CPDFFont> win = Standard("Helvetica", "WinAnsiEncoding");
    ASSERT_TRUE(win);
    EXPECT_NE(Write(*win).find("/Encoding /WinAnsiEncoding"), std::string::npos);
}

// Builds a one-page document with both form fonts, then has outside PDF tools read the file, so
// that errors shared by this library's writer and reader can't cancel out.
TEST_F(LibFontTest, AFormsFontsWrittenIntoADocument)
{
    int status = 0;
    if (!testsupport::HaveTools({"pdffonts", "qpdf", "pdftotext"}))
        return;
    std::string path = folder + "/form-fonts.pdf";
    // The document gets its path while still empty; the page, the encoding and the fonts made
    // below reach the file with the Flush at the end.
    ASSERT_TRUE(doc->Save(path.c_str()));
    ASSERT_TRUE(doc->CreatePage());
    CPDFPage* page = doc->GetPage(0);
    ASSERT_TRUE(page);
    auto box = std::make_unique<CPDFRect>();
    box->SetCoords(0, 0, 200, 100);
    ASSERT_TRUE(page->SetObj(doc.get(), "MediaBox", std::move(box)));
    auto contents = std::make_unique<CPDFStream>();
    // The names after the slashes must match the ones given to AddResource below, or the Tf
    // operators would select no font.
    const std::string text = "BT /Helv 12 Tf 10 50 Td (Hello) Tj /ZaDb 12 Tf (4) Tj ET";
    ASSERT_TRUE(contents->SetDoc(doc.get()) && contents->SetData(text.data(), static_cast<long>(text.size())));
    ASSERT_TRUE(page->Set_Contents(std::move(contents)));

    CPDFObjRef shared;
    ASSERT_TRUE(doc->RegistObj(CPDFEncoding::CreatePDFDocEncoding(doc.get()), &shared));
    std::unique_ptr<CPDFFont> helv = Standard("Helvetica");
    // The encoding has to be set before the font is moved into the resources, since helv is null
    // after that.
    ASSERT_TRUE(helv && helv->Set_EncodingRef(shared));
    CPDFResDict* resources = page->Get_Resources();
    ASSERT_TRUE(resources);
    CPDFObjRef helvRef;
    ASSERT_TRUE(resources->AddResource(CPDFName("Helv"), std::move(helv), &helvRef));
    ASSERT_TRUE(resources->AddResource(CPDFName("ZaDb"), Standard("ZapfDingbats")));
    // The page obtained by GetPage is given back before the document is flushed; page and
    // resources are not touched from here on.
    ASSERT_TRUE(doc->ReleasePage(0));
    ASSERT_TRUE(doc->Flush()) << doc->GetError().message.ToString();

    std::string check = RunCommand("qpdf --check '" + path + "' 2>&1", &status);
    // qpdf also exits with a non-zero status for mere warnings, so the file has to pass without
    // those as well.
    EXPECT_EQ(status, 0) << check;
    std::string fonts = RunCommand("pdffonts '" + path + "' 2>&1");
    // The columns after the name are type, encoding, embedded, subset and Unicode map. Custom
    // reflects the Differences array, while ZapfDingbats below keeps its built-in encoding. The
    // match depends on the tool's column padding.
    EXPECT_NE(fonts.find("Helvetica                            Type 1            Custom           no  no  no"),
              std::string::npos) << fonts;
    EXPECT_NE(fonts.find("ZapfDingbats                         Type 1            ZapfDingbats     no  no  no"),
              std::string::npos) << fonts;
    EXPECT_EQ(RunCommand("pdftotext -q '" + path + "' -").substr(0, 5), "Hello");
    std::string helvText = RunCommand("qpdf --show-object=" + std::to_string(helvRef.objNum) + " '" + path + "'");
    // Looks the font up in the file by the number it got in memory, which also shows that the
    // number survived writing and that the encoding stayed a shared reference.
    EXPECT_NE(helvText.find("/Encoding " + std::to_string(shared.objNum) + " 0 R"), std::string::npos) << helvText;
    std::string encodingText =
        RunCommand("qpdf --show-object=" + std::to_string(shared.objNum) + " '" + path + "'");
    EXPECT_NE(encodingText.find("/Differences [ 24 /breve /caron"), std::string::npos) << encodingText;
    EXPECT_NE(encodingText.find("/ydieresis ]"), std::string::npos) << encodingText;
}

// A font that is not one of the standard ones must carry its own Widths and descriptor, both built
// from the AFM file.
TEST_F(LibFontTest, OtherAFMFontsGetWidthsAndADescriptor)
{
    WriteAFM("Test", "StartFontMetrics 4.1\nFontName TestSans\nFontBBox -10 -200 1000 900\n"
                     "EncodingScheme AdobeStandardEncoding\nItalicAngle -12.5\nXHeight 500\nAscender 800\n"
                     "StartCharMetrics 2\nC 32 ; WX 250 ; N space ;\nC 65 ; WX 700 ; N A ;\nEndCharMetrics\n");
    std::unique_ptr<CPDFFont> font = Standard("Test");
    ASSERT_TRUE(font) << doc->GetError().message.ToString();
    // BaseFont comes from the FontName inside the file, not from the name under which the file was
    // found.
    EXPECT_STREQ(font->Get_BaseFont()->GetText(), "TestSans");
    CPDFArray* widths = font->Get_Widths();
    ASSERT_TRUE(widths);
    // The array covers codes 0 to 255, so the index is the code itself. A code without a metric
    // line, such as 66, gets 0.
    EXPECT_EQ(widths->GetCount(), 256);
    EXPECT_EQ(static_cast<CPDFNumber*>(widths->GetObj(doc.get(), 65))->GetInt(), 700);
    EXPECT_EQ(static_cast<CPDFNumber*>(widths->GetObj(doc.get(), 66))->GetInt(), 0);
    CPDFFontDesc* desc = font->GetFontDescriptor();
    ASSERT_TRUE(desc);
    // The flags are separate bits, so the sum combines them. The file gives a standard Latin
    // encoding scheme and a non-zero italic angle.
    EXPECT_EQ(desc->Get_Flags()->GetInt(), CPDFFontDesc::kNonsymbolic + CPDFFontDesc::kItalic);
    EXPECT_EQ(desc->Get_ItalicAngle()->GetInt(), -12);
    EXPECT_EQ(desc->Get_XHeight()->GetInt(), 500);
    // 700 + 250 + 700, with the space taken from its own metric line.
    EXPECT_EQ(font->GetTextWidth("A A", 3, 0, 0), 1650);

    EXPECT_FALSE(Standard("NoSuchFont"));
    EXPECT_EQ(doc->GetError().message.ToString(), "AFM file not found: NoSuchFont");
    // Neither name has a file in the folder, yet this one is expected to give a different message
    // from an unknown name.
    EXPECT_FALSE(Standard("HeiseiMin-W3"));
    EXPECT_EQ(doc->GetError().message.ToString(), "invalid AFM file: HeiseiMin-W3");
}

// CreateWidths should write the shortest W it can: neighbouring CIDs of equal width become a
// range, the others a list, and runs at the default width of 1000 are left out.
TEST_F(LibFontTest, CIDFontWidthsRunFromTheMetrics)
{
    struct Row
    {
        const char* metrics;  // "cid:advance ..."
        const char* w;
    };
    // In the first row CIDs 1 and 2 differ and form a list, 3 to 5 share 500 and form a range, and
    // 6 starts a new list. A width of 1000 is dropped when it leads, as in the second row, but may
    // stay inside a list, as in the third. When nothing differs from the default the array is
    // empty.
    const Row rows[] = {
        {"1:250 2:333 3:500 4:500 5:500 6:278", "[1 [250 333] 3 5 500 6 [278]]"},
        {"1:1000 2:1000 3:500", "[3 [500]]"},
        {"1:500 2:1000", "[1 [500 1000]]"},
        {"1:500 2:500 3:600", "[1 2 500 3 [600]]"},
        {"1:500 2:600 3:600", "[1 [500] 2 3 600]"},
        // A gap between metric CIDs closes the run: CIDs 2 to 4 keep DW.
        {"1:500 5:500", "[1 [500] 5 [500]]"},
        {"1:250 2:250 3:600 7:600 8:600", "[1 2 250 3 [600] 7 8 600]"},
        {"1:1000 2:1000", "[]"},
    };
    int n = 0;
    for (const Row& row : rows) {
        // A separate name per row gives each its own AFM file, so no row can pick up the metrics
        // of an earlier one.
        std::string name = "CID" + std::to_string(n++);
        // The count of 10 is higher than the number of lines in any row and no EndCharMetrics
        // follows, so reading has to end with the file.
        std::string text = "StartFontMetrics 4.1\nFontName " + name + "\nFontBBox 0 0 1000 1000\nIsCIDFont true\n"
                           "StartCharMetrics 10\n";
        std::string metrics = row.metrics;
        // Turns 1:250 into the line C -1 ; WX 250 ; N 1 ; with the CID as glyph name, since the
        // character code is -1. For the last pair end is npos; the length computed from it is too
        // large, and substr cuts it off at the end of the string.
        for (size_t at = 0; at < metrics.size();) {
            size_t colon = metrics.find(':', at);
            size_t end = metrics.find(' ', colon);
            text += "C -1 ; WX " + metrics.substr(colon + 1, end - colon - 1) + " ; N " +
                    metrics.substr(at, colon - at) + " ;\n";
            at = end == std::string::npos ? metrics.size() : end + 1;
        }
        WriteAFM(name, text);
        CPDFType0CIDFont font;
        // Only the name is set, through the base class; CreateWidths then finds the AFM file by
        // that name.
        ASSERT_TRUE(font.CPDFFont::Create(doc.get(), name.c_str()));
        ASSERT_TRUE(font.CreateWidths()) << row.metrics;
        EXPECT_EQ(Write(*font.Get_W()), row.w) << row.metrics;
    }
}

} // namespace
