// Fuzzes the reader of CSV inset files: code-page choice, title row, data rows, the
// splitting of lines in both code pages and the UTF-16 values of UTF-8 files.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "InsetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ostrel::InsetFile inset;
    if (inset.Parse(text)) {
        for (size_t row = 1; row <= inset.RowCount(); ++row) {
            const size_t values = inset.RowValues(row).size();
            if (inset.CodePage() == ostrel::InsetCodePage::UTF8 && inset.RowValuesUTF16(row).size() != values)
                abort();
        }
    }
    for (auto codePage : {ostrel::InsetCodePage::ShiftJIS, ostrel::InsetCodePage::UTF8}) {
        const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
        if (ostrel::SplitInsetLine(text, codePage).size() > commas + 1)
            abort();
    }
    return 0;
}
