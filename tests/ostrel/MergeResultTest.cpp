// Tests of the result codes and texts of a merge.
#include "MergeResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextCodec.h"
#include "base/CodePage.h"

namespace {

// The program keeps its texts as UTF-8; read through the library's own Shift-JIS table,
// the host texts of the result codes must give the same characters.
TEST(MergeResult, TextsEqualTheirShiftJISForms)
{
    struct Case
    {
        int code;
        std::string shiftJIS;
    };
    const Case cases[] = {
        {0, "\x8F\x88\x97\x9D\x82\xAA\x90\xB3\x8F\xED\x82\xC9\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},
        {1, "\x83\x65\x83\x93\x83\x76\x83\x8C\x81\x5B\x83\x67\x82\xAA\x50\x44\x46\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
        {2, "\x83\x65\x83\x93\x83\x76\x83\x8C\x81\x5B\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
        {3, "\x8F\x6F\x97\xCD\x82\xC9\x82\xCD\x50\x44\x46\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"},
        {4, "\x8D\xB7\x8D\x9E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x43\x53\x56\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
        {5, "\x8D\xB7\x8D\x9E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"},
        {6, "\x8D\xB7\x8D\x9E\x83\x74\x83\x40\x83\x43\x83\x8B\x93\xC7\x8D\x9E\x83\x47\x83\x89\x81\x5B"},
        {10, "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},
    };
    for (const Case& item : cases) {
        // One unit per byte is always enough: a Shift-JIS character takes one or two bytes and
        // gives one UTF-16 unit, so "PDF" needs three units and a two-byte character one. The tail
        // past count stays unused.
        std::vector<uint16_t> fromHost(item.shiftJIS.size());
        const int count = ShiftJISToUnicode(fromHost.data(), item.shiftJIS.data(), static_cast<int>(item.shiftJIS.size()));
        // Stops here on failure, because the range built below from begin() + count needs a
        // positive count.
        ASSERT_GT(count, 0) << item.code;
        std::u16string program;
        ASSERT_TRUE(ostrel::UTF8ToUTF16(ostrel::ResultCodeText(item.code), &program)) << item.code;
        // Both texts are compared as UTF-16, the form their two encodings share.
        EXPECT_EQ(std::u16string(fromHost.begin(), fromHost.begin() + count), program) << item.code;
    }
}

TEST(MergeResult, AddsTheDetailAfterTheText)
{
    EXPECT_EQ((ostrel::MergeResult{ostrel::kResultSuccess, ""}).Text(), "処理が正常に終了しました");
    EXPECT_EQ((ostrel::MergeResult{ostrel::kResultLibraryError, "file not found: x.pdf"}).Text(),
              "PDFの作成に失敗しました: file not found: x.pdf");
    // 11 lies just past the last code the usage text lists; an unknown code gives an empty text,
    // not an error.
    EXPECT_EQ(ostrel::ResultCodeText(11), std::string());
}

TEST(MergeResult, UsageListsEveryResultCode)
{
    const std::string usage = ostrel::UsageText();
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(usage.rfind("Usage : Ostrel Template.pdf Inset.csv Output.pdf\n", 0), 0u);
    // The leading space keeps codes apart: " 0 … " is not found inside " 10 … ". Codes 7, 8 and 9
    // are checked only here, as the Shift-JIS table has no entry for them.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_NE(usage.find(" " + std::to_string(code) + " … " + ostrel::ResultCodeText(code) + "\n"), std::string::npos) << code;
}

}  // namespace
