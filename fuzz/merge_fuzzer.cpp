// Fuzzes the page copy: the input is opened as a template and its first page
// copied into a new document, which is then released as the merge does. A
// refusal or a failed copy always says why, in words.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Load.h"
#include "file/CPDFDoc.h"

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
    auto input = std::make_unique<StrLoad>();
    if (!input->Open(data, static_cast<int64_t>(size)))
        return 0;
    CPDFDoc source;
    if (!source.OpenFrom("", nullptr, std::move(input))) {
        RequireMessage(source);
        return 0;
    }
    CPDFDoc target;
    if (!target.Create(nullptr, 1, 7))
        abort();
    CPDFObjRefMap map;
    source.SetDupMap(&map);
    bool merged = target.MergePage(&source, 0);
    // The copy lends the source its maps only for the length of the call.
    if (source.GetDupMap() != &map || source.GetPageRefMap())
        abort();
    source.SetDupMap(nullptr);
    if (!merged) {
        RequireMessage(target);
        return 0;
    }
    if (!target.ReleasePage(0))
        RequireMessage(target);
    return 0;
}
