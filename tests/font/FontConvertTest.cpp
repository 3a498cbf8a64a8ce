// Text conversions between font codes, UTF-16, Shift-JIS host text and CIDs,
// through the Encoding, ToUnicode, UniJIS-UCS2 and host CMaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "pdfdoc/CPDFLib.h"
#include "font/CPDFCIDFont.h"
#include "font/CPDFFontFile.h"
#include "font/CPDFType0Font.h"
#include "font/CPDFType1Font.h"
#include "font/CPDFType3Font.h"
#include "fontfile/CMapFile.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

namespace {

using objtest::ParseAs;
using testsupport::ErrorText;

using Values = std::vector<uint16_t>;

// Bytes are read as unsigned char because a negative char would widen to an int that prints as
// FFFFFF82 instead of 82. Two digits and the terminator fit the four-char buffer.
std::string Hex(const std::string& bytes)
{
    std::string out;
    char text[4];
    for (unsigned char byte : bytes) {
        std::snprintf(text, sizeof text, "%02X", byte);
        out += text;
    }
    return out;
}

// A ToUnicode CMap mapping the one-byte codes 01 and 02 to A and B.
const char* const kToUnicodeAB =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def /CMapType 2 def\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "2 beginbfchar <01> <0041> <02> <0042> endbfchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end\n";

// Holds the library, document and fonts a test works on, plus static wrappers that size the output
// buffer, run one conversion and turn a negative count into a value that can be compared. Tests go
// through these wrappers unless they check the room limit itself.
class FontConvertTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so tests use lib and doc without
    // checking them again.
    void SetUp() override
    {
        lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        ASSERT_TRUE(lib);
        doc = lib->CreateDoc(1, 7, nullptr);
        ASSERT_TRUE(doc);
    }
    // Fonts go first because they were built with a raw pointer to the document, and the document
    // goes before the library that created it. Resetting a pointer that SetUp never filled is
    // harmless.
    void TearDown() override
    {
        fonts.clear();
        doc.reset();
        lib.reset();
    }

    // A composite font over the named Encoding CMap, without descendant.
    CPDFType0Font* Composite(const char* encoding)
    {
        // The result stays owned by the fixture and is valid until TearDown. Growing the vector
        // moves the unique_ptrs, not the fonts, so pointers handed out earlier stay good.
        auto font = std::make_unique<CPDFType0Font>();
        EXPECT_TRUE(font->Create(doc.get(), "Test", std::make_unique<CPDFArray>(), encoding));
        fonts.push_back(std::move(font));
        return static_cast<CPDFType0Font*>(fonts.back().get());
    }
    // The typed font of a dictionary text.
    CPDFFont* Loaded(const std::string& text)
    {
        auto parsed = ParseAs<CPDFDict>(text + "\n", CPDFObject::kDictionary, doc.get());
        EXPECT_TRUE(parsed) << text;
        fonts.push_back(CPDFFont::LoadFont(doc.get(), *parsed));
        EXPECT_TRUE(fonts.back()) << text;
        return fonts.back().get();
    }
    // Returns void because ASSERT macros need that. A failure leaves this helper but not the
    // calling test, which carries on with its next line.
    void GiveToUnicode(CPDFFont& font, const std::string& data)
    {
        auto stream = std::make_unique<CPDFStream>();
        ASSERT_TRUE(stream->SetDoc(doc.get()) && stream->SetData(data.data(), static_cast<long>(data.size())));
        ASSERT_TRUE(font.Set_ToUnicode(std::move(stream)));
    }
    std::string Error() const { return ErrorText(doc->GetError()); }

    static Values ToUnicode(CPDFFont& font, const std::string& codes)
    {
        // Counted in UTF-16 units, three per code byte since one code can spell several
        // characters. The extra unit keeps the buffer non-empty for empty input; two codes get
        // room for 7.
        Values out(3 * codes.size() + 1);
        int count = font.ToUnicode(out.data(), codes.data(), static_cast<int>(codes.size()), static_cast<int>(out.size()));
        // 0xDEAD marks a failed conversion, which keeps it apart from a successful one that
        // produced no text.
        if (count < 0)
            return {0xDEAD};
        out.resize(static_cast<size_t>(count));
        return out;
    }
    template <class Convert>
    static std::string Bytes(Convert convert, size_t room)
    {
        // The converter gets exactly the given room and returns the bytes written. The result is
        // cut to that count, so zero bytes inside it are kept, and a negative count becomes the
        // text "failed".
        std::string out(room, '\0');
        int count = convert(out.data(), static_cast<int>(out.size()));
        return count < 0 ? "failed" : out.substr(0, static_cast<size_t>(count));
    }
    static std::string ToHost(CPDFFont& font, const std::string& codes)
    {
        // Three bytes per code leave room for a code whose glyph name spells out as more than one
        // letter, such as fi.
        return Bytes([&](char* out, int room) { return font.ToHostEncoding(out, codes.data(), static_cast<int>(codes.size()), room); },
                     3 * codes.size());
    }
    static std::string FromUnicode(CPDFFont& font, const Values& text)
    {
        return Bytes([&](char* out, int room) { return font.FromUnicode(out, text.data(), static_cast<int>(text.size()), room); },
                     2 * text.size());
    }
    static std::string FromHost(CPDFFont& font, const std::string& host)
    {
        // Twice the host length is enough when a one-byte host character becomes a two-byte code.
        return Bytes([&](char* out, int room) { return font.FromHostEncoding(out, host.data(), static_cast<int>(host.size()), room); },
                     2 * host.size());
    }
    static std::string ToCID(CPDFType0Font& font, const std::string& codes)
    {
        // ToCID takes the codes before the output, unlike the conversions above. A CID is two
        // bytes, so one-byte codes double in length: "AB" needs 4.
        return Bytes([&](char* out, int room) { return font.ToCID(codes.data(), out, static_cast<int>(codes.size()), room); },
                     2 * codes.size());
    }

    // Declared in the order of dependence, so implicit destruction, running backwards, also
    // releases fonts, then doc, then lib.
    std::unique_ptr<CPDFLib> lib;
    std::unique_ptr<CPDFDoc> doc;
    std::vector<std::unique_ptr<CPDFFont>> fonts;
};

TEST_F(FontConvertTest, CompositeFontsConvertThroughTheirCMaps)
{
    // One row serves both directions: the host bytes are also the font's codes, since these
    // encodings are Shift-JIS themselves, so converting to or from host text must give the same
    // bytes back.
    struct Row
    {
        const char* encoding;
        std::string host;  // Shift-JIS codes of the font
        std::string cids;  // hexadecimal
        Values unicode;
    };
    // The half-width CIDs run in step with the codes: 0x5C lies 27 after 0x41, and 0x0123 lies 27
    // after 0x0108. The two kanji-row codes take two bytes each, so four host bytes give two CIDs.
    const Row rows[] = {
        // ASCII of 90ms-RKSJ-H is on the half-width CIDs, made proportional before UniJIS-UCS2.
        {"90ms-RKSJ-H", "A", "0108", {0x0041}},
        {"90msp-RKSJ-H", "A", "0022", {0x0041}},
        {"90ms-RKSJ-H", "\x82\xa0\x93\xfa", "034B0CD4", {0x3042, 0x65E5}},
        {"90ms-RKSJ-H", "\xb1", "0157", {0xFF71}},
        {"90ms-RKSJ-V", "\x82\xa0", "034B", {0x3042}},
        {"90ms-RKSJ-H", "\x5c", "0123", {0x005C}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.encoding) + " " + Hex(row.host));
        CPDFType0Font* font = Composite(row.encoding);
        EXPECT_EQ(Hex(ToCID(*font, row.host)), row.cids);
        EXPECT_EQ(ToUnicode(*font, row.host), row.unicode);
        EXPECT_EQ(Hex(FromUnicode(*font, row.unicode)), Hex(row.host));
        EXPECT_EQ(Hex(FromHost(*font, row.host)), Hex(row.host));
        EXPECT_EQ(Hex(ToHost(*font, row.host)), Hex(row.host));
    }
    // CIDFromUnicode gives the CIDs in the form of the Encoding CMap.
    for (const auto& [encoding, cid] : {std::pair<const char*, const char*>{"90msp-RKSJ-H", "0022"}, {"90ms-RKSJ-H", "0108"}}) {
        CPDFType0Font* font = Composite(encoding);
        const uint16_t a = 0x41;
        char cids[2];
        // The input length counts UTF-16 units while the room and the result count bytes, hence 1
        // in and 2 out.
        ASSERT_EQ(font->CIDFromUnicode(cids, &a, 1, 2), 2);
        EXPECT_EQ(Hex(std::string(cids, 2)), cid) << encoding;
    }
}

TEST_F(FontConvertTest, IdentityCMapsPassCIDsAndOutputNeverPassesItsRoom)
{
    CPDFType0Font* font = Composite("Identity-H");
    // The length is given explicitly because the leading zero byte would otherwise end the string
    // at once.
    const std::string codes("\x00\x01\x03\xE8", 4);
    EXPECT_EQ(Hex(ToCID(*font, codes)), "000103E8");
    // The fifth byte is a guard outside the stated room of 4; it must still hold 0x7F after the
    // call.
    char back[5] = {0, 0, 0, 0, 0x7F};
    EXPECT_EQ(font->FromCID(codes.data(), back, 4, 4), 4);
    EXPECT_EQ(back[4], 0x7F);
    // Odd lengths and small rooms: nothing is written past the room.
    struct Row
    {
        const char* encoding;
        std::string codes;
        int room;
        int written;
    };
    // Identity copies bytes, so a lone trailing byte is kept if it fits: 3 bytes give 3, or 2 in a
    // room of 2. Through 90ms-RKSJ-H whole CIDs are written, so a room of 3 holds one, and a lead
    // byte without its trail byte still yields one CID.
    const Row rows[] = {
        {"Identity-H", std::string("\x00\x01\x02", 3), 2, 2},
        {"Identity-H", std::string("\x00\x01\x02", 3), 6, 3},
        {"90ms-RKSJ-H", "ABC", 3, 2},
        {"90ms-RKSJ-H", "\x82", 2, 2},
    };
    for (const Row& row : rows) {
        CPDFType0Font* next = Composite(row.encoding);
        // One guard byte is allocated past the room that ToCID is told about.
        std::vector<char> out(static_cast<size_t>(row.room) + 1, 0x7F);
        EXPECT_EQ(next->ToCID(row.codes.data(), out.data(), static_cast<int>(row.codes.size()), row.room), row.written)
            << row.encoding << " " << Hex(row.codes);
        EXPECT_EQ(out[static_cast<size_t>(row.room)], 0x7F);
    }
    // A counted UTF-16 text with a zero value in it is read to its count.
    CPDFFont* win = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // The zero unit adds no byte to the output, and the B after it shows that reading did not stop
    // there.
    EXPECT_EQ(FromUnicode(*win, {0x0041, 0x0000, 0x0042}), "AB");
    CPDFType0Font* sjis = Composite("90ms-RKSJ-H");
    const uint16_t many[] = {0x3042, 0x3042, 0x3042};
    char two[3] = {0, 0, 0x7F};
    // Three characters would need 6 bytes; a room of 2 takes the first two-byte code, and the
    // guard after it stays untouched.
    EXPECT_EQ(sjis->FromUnicode(two, many, 3, 2), 2);
    EXPECT_EQ(two[2], 0x7F);
}

TEST_F(FontConvertTest, CMapsThatCannotBeHadAreReported)
{
    // Creating the font accepts an unknown name. The name is looked up when the CMap is first
    // needed, so the failure shows in GetCMap.
    CPDFType0Font* unknown = Composite("Foo-H");
    EXPECT_EQ(unknown->GetCMap(), nullptr);
    EXPECT_EQ(Error(), "CPDFType0Font/GetCMap/3/undefined CMap: Foo-H");
    float widths[2];
    // Measuring a string needs the CMap too, so it fails with GetCMap's error rather than
    // returning widths. The failed lookup of a name is not replaced by an empty CMap.
    EXPECT_EQ(unknown->GetStringWidth(widths, "AB", 2, 0, 0), -1);
    EXPECT_EQ(Error(), "CPDFType0Font/GetCMap/3/undefined CMap: Foo-H");

    // An embedded CMap without its header line: null once, then an empty CMap giving CID 0.
    CPDFType0Font* embedded = Composite("Identity-H");
    auto stream = std::make_unique<CPDFStream>();
    const std::string text = "/CIDInit /ProcSet findresource begin\n";
    ASSERT_TRUE(stream->SetDoc(doc.get()) && stream->SetData(text.data(), static_cast<long>(text.size())));
    CPDFObjRef reference;
    // Replaces the Identity-H name given at creation with the stream, so GetCMap now has to parse
    // the embedded data.
    ASSERT_TRUE(embedded->Set_EncodingRef(std::move(stream), true, &reference));
    EXPECT_EQ(embedded->GetCMap(), nullptr);
    EXPECT_EQ(Error(), "CPDFType0Font/GetCMap/5/invalid Encoding stream");
    EXPECT_NE(embedded->GetCMap(), nullptr);
    EXPECT_EQ(Hex(ToCID(*embedded, "AB")), "00000000");
}

TEST_F(FontConvertTest, EmbeddedEncodingCMapsAreReadOnce)
{
    CPDFType0Font* font = Composite("Identity-H");
    auto stream = std::make_unique<CPDFStream>();
    // The header line has to come first; the same kind of stream without it is rejected as
    // invalid.
    const std::string text = std::string(CMapFile::kHeaderLine) +
                             "\n/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mine def\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "1 begincidrange <41> <5A> 100 endcidrange\n"
                             "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    ASSERT_TRUE(stream->SetDoc(doc.get()) && stream->SetData(text.data(), static_cast<long>(text.size())));
    // Compressing the data makes GetCMap decode the stream before it parses it.
    ASSERT_TRUE(stream->EncodeFlate());
    CPDFObjRef reference;
    ASSERT_TRUE(font->Set_EncodingRef(std::move(stream), true, &reference));
    CMapFile* cmap = font->GetCMap();
    ASSERT_NE(cmap, nullptr) << Error();
    // The same pointer shows that the parsed CMap is kept by the font and not built again.
    EXPECT_EQ(font->GetCMap(), cmap);
    // The range starts at CID 100 for 0x41, so A gives 100 (0064) and Z, 25 further on, gives 125
    // (007D). Backwards, CID 0x65 is 101, one past the start, which is code 0x42.
    EXPECT_EQ(Hex(ToCID(*font, "AZ")), "0064007D");
    EXPECT_EQ(Hex(Bytes([&](char* out, int room) { return font->FromCID("\x00\x65", out, 2, room); }, 2)), "42");
}

TEST_F(FontConvertTest, SimpleFontsConvertThroughTheirEncodings)
{
    struct Row
    {
        const char* encoding;  // the Encoding entry, or ""
        std::string codes;
        std::string host;      // ToHostEncoding
        Values unicode;        // ToUnicode
    };
    // A Differences array names glyphs from a starting code: [65 /B] makes code 65, the byte A,
    // show B, so the text reads B. The fl row expects two UTF-16 units, where the 0xAE row without
    // Differences expects one.
    const Row rows[] = {
        // StandardEncoding names 0xAE fi: the host text spells it; UTF-16 reads 0xAE as a host byte.
        {"", "\xae", "fi", {0xFF6E}},
        {"/WinAnsiEncoding", "A", "A", {0x0041}},
        {"<< /Differences [65 /B] >>", "A", "B", {0x0042}},
        {"<< /Differences [65 /fl] >>", "A", "fl", {0x66, 0x6C}},
        // A glyph the base encoding lacks leaves the text.
        {"<< /Differences [65 /Euro] >>", "AC", "C", {0x0043}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.encoding);
        std::string text = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
        // A row without encoding text leaves the key out of the dictionary altogether, so the font
        // falls back to its built-in default.
        if (*row.encoding)
            text += std::string(" /Encoding ") + row.encoding;
        CPDFFont* font = Loaded(text + " >>");
        ASSERT_TRUE(font);
        EXPECT_EQ(ToHost(*font, row.codes), row.host);
        EXPECT_EQ(ToUnicode(*font, row.codes), row.unicode);
    }
    CPDFFont* win = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // The double-byte pair must come through unchanged. The z also ends the hex escape, as it is
    // not a hex digit.
    EXPECT_EQ(FromHost(*win, "\x82\xa0z"), "\x82\xa0z");
    EXPECT_EQ(FromUnicode(*win, {0x0041}), "A");
    CPDFFont* differences = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [66 /A] >> >>");
    // A is found at code 66 through Differences, ahead of its usual place at 65, so it becomes the
    // byte B. C is not redefined and keeps its code.
    EXPECT_EQ(FromHost(*differences, "AC"), "BC");
    EXPECT_EQ(FromUnicode(*differences, {0x41}), "B");

    // Loading accepts the wrong type of Encoding entry; the typecheck error comes up once a
    // conversion needs the encoding.
    CPDFFont* number = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 5 >>");
    EXPECT_EQ(ToHost(*number, "A"), "failed");
    EXPECT_EQ(Error(), "CPDFFont/ToHostEncoding/4/typecheck: Number: a number where an encoding's name or dictionary belongs");
}

TEST_F(FontConvertTest, ToUnicodeCMapsCarryTheCodes)
{
    CPDFFont* font = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    GiveToUnicode(*font, kToUnicodeAB);
    EXPECT_EQ(ToUnicode(*font, "\x01\x02"), (Values{0x41, 0x42}));
    // The CMap is searched in reverse here: 0x41 and 0x42 lead back to codes 01 and 02, while 0x43
    // has no entry and yields a zero byte, so the output keeps one code per character.
    EXPECT_EQ(Hex(FromUnicode(*font, {0x41, 0x42, 0x43})), "010200");
    // Host text reaches the codes also when the host CMap puts ASCII on the half-width CIDs.
    EXPECT_EQ(Hex(FromHost(*font, "AB")), "0102");
    EXPECT_EQ(ToHost(*font, "\x01\x02"), "AB");
    EXPECT_NE(font->GetToUnicode(), nullptr);

    CPDFFont* broken = Loaded("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    GiveToUnicode(*broken, "not flate data");
    // The filter is named after the plain bytes are stored, so the data is left as it is and
    // decoding fails at the first conversion.
    ASSERT_TRUE(broken->Get_ToUnicode()->SetObj(doc.get(), "Filter", std::make_unique<CPDFName>("FlateDecode")));
    EXPECT_EQ(ToUnicode(*broken, "A"), (Values{0xDEAD}));
    EXPECT_NE(Error(), "");
    // The failed parse is not tried again: an empty CMap stands in for it.
    EXPECT_NE(broken->GetToUnicode(), nullptr);
    // With the empty CMap the code converts to a single zero unit, and the call now counts as a
    // success instead of giving 0xDEAD.
    EXPECT_EQ(ToUnicode(*broken, "A"), (Values{0}));
}

TEST_F(FontConvertTest, Type3FontsPairTheirCodesWithoutToUnicode)
{
    // CharProcs and Encoding are both empty, so there are no glyph names from which text could be
    // derived.
    CPDFFont* font = Loaded("<< /Type /Font /Subtype /Type3 /FirstChar 0 /LastChar 1 /Widths [1 1] "
                            "/CharProcs << >> /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /Encoding << >> >>");
    ASSERT_EQ(font->GetFontKind(), CPDFFont::kType3);
    // Two code bytes form one UTF-16 unit, high byte first: 00 41 gives 0x0041. The third byte has
    // no partner and is dropped.
    EXPECT_EQ(ToUnicode(*font, std::string("\x00\x41\x00", 3)), (Values{0x0041}));
    // The reverse splits the unit into its high and low bytes. Host text, by contrast, passes byte
    // for byte in both directions.
    EXPECT_EQ(Hex(FromUnicode(*font, {0x00E9})), "00E9");
    EXPECT_EQ(ToHost(*font, "xy"), "xy");
    EXPECT_EQ(FromHost(*font, "xy"), "xy");
}

} // namespace
