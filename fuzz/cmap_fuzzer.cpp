// Fuzzes the CMap reader: the input is read as a CMap text (the header line
// is required when the input begins with "%") and then converted through the
// CMap in every direction. A usecmap names only the built-in CMaps here.
#include <cstdint>
#include <vector>

#include "base/Load.h"
#include "pdfdoc/CPDFLib.h"
#include "fontfile/CMapFile.h"

namespace {

// No CMap folder: a parent named by usecmap comes from the built-ins or fails.
const bool kNoCMapFolder = [] {
    static CPDFLib lib;
    lib.SetCMapDir("/nonexistent-cmap-folder/");
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kNoCMapFolder;
    StrLoad input;
    if (!input.Open(data, static_cast<int64_t>(size)))
        return 0;
    CMapFile cmap(nullptr);
    bool skipHeader = size == 0 || data[0] != '%';
    if (!cmap.Load(&input, skipHeader))
        return 0;
    int length = static_cast<int>(size);
    std::vector<uint8_t> out(2 * size + 2);
    int capacity = static_cast<int>(out.size());
    cmap.ToCID(data, length, out.data(), capacity, 2);
    cmap.FromCID(data, length, out.data(), capacity, 1);
    cmap.ToUnicode(data, length, out.data(), capacity);
    cmap.FromUnicode(data, length, out.data(), capacity);
    std::vector<uint8_t> cids(data, data + size);
    CMapFile::ToProportionalCID(cids.data(), length);
    CMapFile::ToHalfwidthCID(cids.data(), length);
    return 0;
}
