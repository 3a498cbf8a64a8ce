// Fuzzes copying a page: the input is opened as a template and its first
// page copied twice into a new output (the second copy meets the first one's
// copy map), so that annotations, field trees and the output's form are typed,
// copied and merged from hostile input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Load.h"
#include "file/CPDFDoc.h"
#include "file/CPDFLib.h"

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
        if (!source.OpenFrom("", nullptr, std::move(input)))
            return 0;
        source.SetDupMap(&copies);
        bool merged = output.MergePage(&source, 0);
        source.SetDupMap(nullptr);
        // A refusal always says why.
        if (!merged && output.GetError().code == 0)
            abort();
    }
    return 0;
}
