// The host CMap chain against glibc's CP932 converter: every Shift-JIS code
// through 90ms-RKSJ-H to a CID, its proportional form, and through
// UniJIS-UCS2-H back to Unicode
// gives what iconv gives, but for the committed table of intended differences.
#include <iconv.h>

#include <fstream>
#include <sstream>

#include "FontTestSupport.h"
#include "fontfile/CMapFile.h"

namespace {

// The UTF-16 code iconv gives for a CP932 code of one or two bytes; 0 when none.
uint32_t IconvCode(iconv_t converter, const std::vector<uint8_t>& code)
{
    char input[2] = {static_cast<char>(code[0]), static_cast<char>(code.size() > 1 ? code[1] : 0)};
    unsigned char output[8] = {};
    char* in = input;
    char* out = reinterpret_cast<char*>(output);
    size_t inLeft = code.size(), outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return 0;
    if (sizeof output - outLeft != 2)
        return 0x10000; // more than one unit
    return static_cast<uint32_t>((output[0] << 8) | output[1]);
}

uint32_t ChainCode(const CMapFile& host, const CMapFile& unicode, const std::vector<uint8_t>& code)
{
    uint8_t cid[2] = {};
    if (host.ToCID(code.data(), static_cast<int>(code.size()), cid, 2, 2) != 2)
        return 0;
    // The host CMap puts ASCII on the half-width CIDs, the Unicode CMap on the proportional ones.
    CMapFile::ToProportionalCID(cid, 2);
    uint8_t text[2] = {};
    if (unicode.FromCID(cid, 2, text, 2, 1) != 2)
        return 0;
    return static_cast<uint32_t>((text[0] << 8) | text[1]);
}

// One line of the table of intended differences: codes low to high, the
// value iconv gives (any when anyIconv) and the value of the chain.
struct Difference
{
    uint32_t low, high;
    bool anyIconv;
    uint32_t iconvValue, chain;
};

std::vector<Difference> IntendedDifferences()
{
    std::vector<Difference> table;
    std::ifstream in(testsupport::Fixture("cmap/cp932-chain-differences.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Difference difference{};
        std::string iconvText;
        fields >> std::hex >> difference.low >> difference.high >> iconvText >> difference.chain;
        difference.anyIconv = iconvText == "*";
        difference.iconvValue = difference.anyIconv ? 0 : static_cast<uint32_t>(std::stoul(iconvText, nullptr, 16));
        table.push_back(difference);
    }
    return table;
}

// Whether the pair of values is the one the table allows for code; false when
// the table does not list the code.
bool Intended(const std::vector<Difference>& table, uint32_t code, uint32_t iconvValue, uint32_t chain, bool* listed)
{
    *listed = false;
    for (const Difference& d : table) {
        if (code < d.low || code > d.high)
            continue;
        *listed = true;
        return (d.anyIconv || d.iconvValue == iconvValue) && d.chain == chain;
    }
    return false;
}

TEST(CMapChain, ShiftJISThroughCIDsGivesWhatIconvGives)
{
    iconv_t converter = iconv_open("UTF-16BE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "glibc has no CP932 converter";
    CMapFile host(nullptr), unicode(nullptr);
    ASSERT_TRUE(host.DefineByName("90ms-RKSJ-H", nullptr));
    ASSERT_TRUE(unicode.DefineByName("UniJIS-UCS2-H", nullptr));
    std::vector<std::vector<uint8_t>> codes;
    for (int byte = 0x20; byte < 0x7F; ++byte)
        codes.push_back({static_cast<uint8_t>(byte)});
    for (int byte = 0xA1; byte < 0xE0; ++byte)
        codes.push_back({static_cast<uint8_t>(byte)});
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                codes.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)});
        }
    }
    auto intended = IntendedDifferences();
    ASSERT_FALSE(intended.empty());
    std::ostringstream unexpected;
    int compared = 0, unexpectedCount = 0;
    for (const auto& code : codes) {
        uint32_t expected = IconvCode(converter, code);
        if (expected == 0)
            continue; // not a CP932 character
        ++compared;
        uint32_t key = code.size() == 1 ? code[0] : static_cast<uint32_t>((code[0] << 8) | code[1]);
        uint32_t chain = ChainCode(host, unicode, code);
        bool listed = false;
        bool allowed = Intended(intended, key, expected, chain, &listed);
        bool matches = listed ? allowed : chain == expected;
        if (!matches && unexpectedCount++ < 4000)
            unexpected << std::hex << key << " " << expected << " " << chain << "\n";
    }
    iconv_close(converter);
    EXPECT_GT(compared, 7000);
    EXPECT_EQ(unexpectedCount, 0) << unexpected.str();
}

} // namespace
