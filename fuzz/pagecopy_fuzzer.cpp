// Fuzzes copying a page: the input is opened as a template and its first
// page copied twice into a new output (the second copy meets the first one's
// copy map) and released as the merge does, so that annotations, field trees
// and the output's form are typed, copied and merged from hostile input. A
// refusal or a failed copy always says why, in words.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Load.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"

namespace {

// Ends the run when doc failed without a message.
void RequireMessage(const CPDFDoc& doc)
{
    if (doc.GetError().code == 0 || doc.GetError().message.IsEmpty())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No font folder: the standard fonts of a new form need none, and fontconfig is left alone.
    static std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, "/nonexistent", -1);
    CPDFDoc output;
    if (!lib || !output.Create(lib.get(), 1, 7))
        abort();
    CPDFObjRefMap copies;
    for (int copy = 0; copy < 2; ++copy) {
        auto input = std::make_unique<StrLoad>();
        if (!input->Open(data, static_cast<int64_t>(size)))
            return 0;
        CPDFDoc source;
        if (!source.OpenFrom("", nullptr, std::move(input))) {
            RequireMessage(source);
            return 0;
        }
        source.SetDupMap(&copies);
        bool merged = output.MergePage(&source, 0);
        // The copy lends the source its maps only for the length of the call.
        if (source.GetDupMap() != &copies || source.GetPageRefMap())
            abort();
        source.SetDupMap(nullptr);
        if (!merged) {
            RequireMessage(output);
            return 0;
        }
        if (!output.ReleasePage(output.GetPageCount() - 1))
            RequireMessage(output);
    }
    return 0;
}
