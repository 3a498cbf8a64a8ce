// Fuzzes the AFM parser: any input is read to its end or refused with an
// error record, and what was read can be looked up without faults.
#include <cstdint>
#include <cstdlib>

#include "base/Exception.h"
#include "base/Load.h"
#include "fontfile/AFMFile.h"
#include "fontfile/FontEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AFMFile afm;
    StrLoad in;
    in.Open(data, static_cast<int64_t>(size));
    try {
        afm.DoLoad(in);
    } catch (const ErrorRecord&) {
    }
    for (int cid = afm.NextCID(0); cid >= 0; cid = afm.NextCID(cid)) {
        if (!*afm.GetCIDMetrics().At(cid))
            abort();
    }
    if (afm.fontSpecificEncoding) {
        char name[FontEncoding::kGlyphNameBufferSize];
        for (int code = 0; code < 256; ++code)
            afm.fontSpecificEncoding->GetGlyphName(static_cast<unsigned char>(code), name);
    }
    afm.GetCharMetric("space");
    return 0;
}
