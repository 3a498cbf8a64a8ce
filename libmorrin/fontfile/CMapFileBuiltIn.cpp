// CMapFile::DefineByName: fills a CMap from the built-in tables.
#include <cstring>

#include "CMapFile.h"
#include "CMapFileBuiltIn.h"
#include "FontFileFailure.h"

namespace {

// Fills a CMapFile from compiled-in tables instead of a file. DefineByName looks for the entry
// whose name matches exactly, then copies its header values and ranges into the object, loading
// the usecmap parent between the notdef and the CID ranges. Ranges are appended and nothing is
// cleared first, so an object should be defined once; a failure part way leaves what was already
// copied.
constexpr const char* kClass = "CMapFile";
constexpr const char* kRegistry = "Adobe";

const BuiltInCMap* FindBuiltIn(const char* name)
{
    for (const BuiltInCMap& cmap : kBuiltInCMaps) {
        if (strcmp(cmap.name, name) == 0)
            return &cmap;
    }
    return nullptr;
}

} // namespace

bool CMapFile::DefineByName(const char* cmapName, Exception* err)
{
    // A missing name returns false with err untouched, while an unknown one records an error.
    if (!cmapName || !*cmapName)
        return false;
    const BuiltInCMap* builtIn = FindBuiltIn(cmapName);
    if (!builtIn) {
        if (err)
            err->Set(kClass, "DefineByName", kUserError, "undefined CMap");
        return false;
    }
    try {
        // LoadUseCMap compares usecmapName with name to find cycles, so both must be set before it
        // runs.
        name.AssignCStr(builtIn->name);
        registry.AssignCStr(kRegistry);
        ordering.AssignCStr(builtIn->ordering);
        supplement = builtIn->supplement;
        WMode = builtIn->wMode;
        usecmapName.AssignCStr(builtIn->parent ? builtIn->parent : "");
        for (int i = 0; i < builtIn->codespaceCount; ++i) {
            const BuiltInCMapRow& row = builtIn->codespace[i];
            AddCodespaceRange(row.low, row.high, row.byteCount);
        }
        for (int i = 0; i < builtIn->notdefCount; ++i) {
            const BuiltInCMapRow& row = builtIn->notdef[i];
            AddNotdefRange(row.low, row.high, row.byteCount, row.cid);
        }
        if (builtIn->parent)
            LoadUseCMap();
        for (int i = 0; i < builtIn->cidCount; ++i) {
            const BuiltInCMapRow& row = builtIn->cids[i];
            AddCIDRange(row.low, row.high, row.byteCount, row.cid);
        }
        // The flags come from the table here, not from ComputeFlags: 1 sets mapsCID1, 2 sets
        // mapsCID231 and 3 sets both.
        mapsCID1 = (builtIn->flags & kMapsCID1) != 0;
        mapsCID231 = (builtIn->flags & kMapsCID231) != 0;
        AddUniJISRanges();
        return true;
    } catch (...) {
        RecordCaughtFailure(err, kClass, "DefineByName");
    }
    return false;
}
