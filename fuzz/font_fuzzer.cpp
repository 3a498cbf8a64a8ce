// Fuzzes the fonts of a template page on the merge road: the input is read
// as a PDF file, its first page is copied twice into a new document (typing
// and copying every font of its resources), and a text is measured with
// every font of the copied page and converted between codes, UTF-16 and host
// text into small buffers.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Load.h"
#include "document/CPDFDupObjHintCache.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "pdfdoc/CPDFDoc.h"
#include "font/CPDFFont.h"

namespace {

constexpr int kCopies = 2;
constexpr char kText[] = "Hello \x82\xa0 world";
constexpr uint16_t kUnicode[] = {0x0048, 0x3042, 0x0000, 0xFF71, 0x65E5};
// An odd, small room: the conversions must stop at it.
constexpr int kRoom = 7;

void ConvertText(CPDFFont& font)
{
    const int length = static_cast<int>(sizeof kText - 1);
    uint16_t unicode[kRoom];
    char bytes[kRoom];
    font.ToUnicode(unicode, kText, length, kRoom);
    font.ToHostEncoding(bytes, kText, length, kRoom);
    font.FromHostEncoding(bytes, kText, length, kRoom);
    font.FromUnicode(bytes, kUnicode, static_cast<int>(sizeof kUnicode / sizeof kUnicode[0]), kRoom);
}

void MeasureFonts(CPDFDoc& doc, CPDFPage& page)
{
    CPDFResDict* resources = page.Get_Resources();
    auto* fonts = resources ? ObjectCast<CPDFDict>(resources->Get_Font(), CPDFObject::kDictionary) : nullptr;
    if (!fonts)
        return;
    for (const auto& entry : fonts->GetEntries()) {
        auto* font = TypedCast<CPDFFont>(fonts->GetObj(&doc, entry.first));
        if (!font)
            continue;
        font->GetTextWidth(kText, static_cast<int>(sizeof kText - 1), 1, 1);
        font->IsEmbedded();
        font->IsSubset();
        ConvertText(*font);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPDFDoc output;
    if (!output.Create(nullptr, 1, 7))
        abort();
    CPDFDupObjHintCache hints;
    for (int copy = 0; copy < kCopies; ++copy) {
        auto input = std::make_unique<StrLoad>();
        if (!input->Open(data, static_cast<int64_t>(size)))
            return 0;
        CPDFDoc source;
        if (!source.OpenFrom("", nullptr, std::move(input)))
            return 0;
        source.SetDupMap(hints.GetMapForFile("template"));
        bool merged = output.MergePage(&source, 0);
        source.SetDupMap(nullptr);
        if (!merged)
            return 0;
        if (CPDFPage* page = output.GetPage(copy))
            MeasureFonts(output, *page);
    }
    return 0;
}
