// Fuzzes the reader of CSV inset files: code-page choice, title row, every data row read
// in chunks of a size taken from the input against the same file read in whole chunks,
// the splitting of lines in both code pages and the UTF-16 values of UTF-8 files. A file
// read fine never gives a value that a zero byte would cut or that the PDF library would
// lose characters of.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "InsetFile.h"
#include "base/CodePage.h"

namespace {

constexpr size_t kSmallChunkLimit = 17;

void Check(bool condition)
{
    if (!condition)
        abort();
}

// A value the merge hands on whole: no zero byte, and Shift-JIS the library keeps whole.
bool IsWholeValue(const std::string& value, ostrel::InsetCodePage codePage)
{
    if (value.find('\0') != std::string::npos)
        return false;
    return codePage != ostrel::InsetCodePage::ShiftJIS ||
           ShiftJISDroppedAt(value.data(), static_cast<int>(value.size())) == static_cast<int>(value.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ostrel::InsetFile whole;
    ostrel::InsetFile chunked(size > 0 ? 1 + data[0] % kSmallChunkLimit : 1);
    const bool read = whole.Parse(text);
    Check(chunked.Parse(text) == read);
    Check(whole.Error() == chunked.Error());
    if (read) {
        Check(whole.CodePage() == chunked.CodePage() && whole.CodePageGuessed() == chunked.CodePageGuessed() &&
              whole.Titles() == chunked.Titles());
        for (const std::string& title : whole.Titles())
            Check(IsWholeValue(title, whole.CodePage()));
        Check(whole.RowCount() == chunked.RowCount());
        std::vector<std::string> values, chunkedValues;
        std::vector<std::u16string> wideValues;
        for (size_t row = 1; row <= whole.RowCount(); ++row) {
            Check(whole.NextRow(&values, &wideValues) && chunked.NextRow(&chunkedValues));
            Check(values == chunkedValues);
            for (const std::string& value : values)
                Check(IsWholeValue(value, whole.CodePage()));
            if (whole.CodePage() == ostrel::InsetCodePage::UTF8)
                Check(wideValues.size() == values.size());
        }
        Check(!whole.NextRow(&values) && whole.Error().empty());
        Check(whole.Finish() && chunked.Finish());
    }
    for (auto codePage : {ostrel::InsetCodePage::ShiftJIS, ostrel::InsetCodePage::UTF8}) {
        const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
        Check(ostrel::SplitInsetLine(text, codePage).size() <= commas + 1);
    }
    return 0;
}
