// Fuzzes opening a document: the input is read as a whole PDF or FDF file
// with the empty password, and every object of every revision is loaded.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "../tests/tools/ReaderCheck.h"
#include "base/Load.h"
#include "pdfdoc/CPDFDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto input = std::make_unique<StrLoad>();
    if (!input->Open(data, static_cast<int64_t>(size)))
        return 0;
    CPDFDoc doc;
    if (!doc.OpenFrom("", nullptr, std::move(input))) {
        // A refusal always says why.
        if (doc.GetError().code == 0)
            abort();
        return 0;
    }
    readercheck::LoadEveryObject(doc);
    return 0;
}
