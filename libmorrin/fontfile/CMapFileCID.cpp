// CMapFile: the proportional and half-width forms of Adobe-Japan1 CIDs and the
// vertical-to-horizontal tables that apply in both directions.
#include "CMapFile.h"

namespace {

// CIDs first to last become target, target + 1, ...; a target of 0 makes
// every one of them CID 0, and keep leaves them unchanged.
struct CIDRun
{
    uint16_t first;
    uint16_t last;
    // Counts up with the CID: in the run 7894 to 7898 with target 665, CID 7896 becomes 665 + 2 =
    // 667.
    uint16_t target;
    // Rows with keep set also have target 0, so keep has to be tested before target.
    bool keep;
};

// Runs must stay in ascending order, because MapVertical takes the bounds of the table from its
// first and last rows. Several targets are themselves listed here, such as 8038 for CID 7942;
// those have a keep row, so converting a second time changes nothing.
constexpr CIDRun kVerticalRunsA[] = {
    {7887, 7888, 634, false}, {7889, 7890, 649, false}, {7891, 7893, 660, false}, {7894, 7898, 665, false},
    {7899, 7916, 674, false}, {7917, 7917, 697, false}, {7918, 7918, 842, false}, {7919, 7919, 844, false},
    {7920, 7920, 846, false}, {7921, 7921, 848, false}, {7922, 7922, 850, false}, {7923, 7923, 876, false},
    {7924, 7924, 908, false}, {7925, 7925, 910, false}, {7926, 7926, 912, false}, {7927, 7927, 919, false},
    {7928, 7928, 925, false}, {7929, 7929, 927, false}, {7930, 7930, 929, false}, {7931, 7931, 931, false},
    {7932, 7932, 933, false}, {7933, 7933, 959, false}, {7934, 7934, 991, false}, {7935, 7935, 993, false},
    {7936, 7936, 995, false}, {7937, 7937, 1002, false}, {7938, 7939, 1009, false}, {7940, 7941, 7585, false},
    {7942, 7942, 8038, false}, {7943, 7943, 7588, false}, {7944, 7944, 8040, false}, {7945, 7945, 7590, false},
    {7946, 7946, 8042, false}, {7947, 7948, 7592, false}, {7949, 7949, 8044, false}, {7950, 7951, 7595, false},
    {7952, 7952, 8043, false}, {7953, 7954, 7598, false}, {7955, 7955, 8047, false}, {7956, 7957, 7608, false},
    {7958, 7958, 0, false}, {7959, 7959, 852, false}, {7960, 7960, 858, false}, {7961, 7961, 1142, false},
    {7962, 7962, 1205, false}, {7963, 7963, 1237, false}, {7964, 7964, 1243, false}, {7965, 7965, 1383, false},
    {7966, 7966, 1660, false}, {7967, 7967, 1666, false}, {7968, 7968, 1722, false}, {7969, 7969, 1875, false},
    {7970, 7970, 2191, false}, {7971, 7971, 2591, false}, {7972, 7972, 2718, false}, {7973, 7974, 2720, false},
    {7975, 7975, 2839, false}, {7976, 7976, 3147, false}, {7977, 7977, 3296, false}, {7978, 7978, 3412, false},
    {7979, 7979, 3619, false}, {7980, 7980, 3750, false}, {7981, 7981, 4036, false}, {7982, 7982, 4185, false},
    {7983, 7983, 4301, false}, {7984, 7984, 4411, false}, {7985, 7985, 4447, false}, {7986, 7986, 4502, false},
    {7987, 7987, 4541, false}, {7988, 7988, 4647, false}, {7989, 7990, 4746, false}, {7991, 7991, 4943, false},
    {7992, 7992, 5119, false}, {7993, 7993, 5376, false}, {7994, 7994, 5459, false}, {7995, 7995, 5491, false},
    {7996, 7996, 5932, false}, {7997, 7997, 6001, false}, {7998, 7998, 6198, false}, {7999, 7999, 6390, false},
    {8000, 8000, 6533, false}, {8001, 8002, 6561, false}, {8003, 8003, 7248, false}, {8004, 8004, 7429, false},
    {8005, 8007, 0, true},     {8008, 8037, 0, false},    {8038, 8038, 0, true},     {8039, 8039, 0, false},
    {8040, 8040, 0, true},     {8041, 8041, 0, false},    {8042, 8044, 0, true},     {8045, 8046, 0, false},
    {8047, 8047, 0, true},     {8048, 8054, 0, false},    {8055, 8055, 0, true},     {8056, 8091, 0, false},
    {8092, 8101, 0, true},
};

// Some targets repeat those of the first table (7946 and 8338 both become 8042), so the mapping
// cannot be inverted.
constexpr CIDRun kVerticalRunsB[] = {
    {8264, 8264, 852, false},  {8265, 8265, 858, false},  {8266, 8266, 1133, false}, {8267, 8267, 3056, false},
    {8268, 8268, 636, false},  {8269, 8269, 0, false},    {8270, 8270, 740, false},  {8271, 8273, 0, false},
    {8274, 8274, 637, false},  {8275, 8278, 670, false},  {8279, 8279, 672, false},  {8280, 8280, 0, false},
    {8281, 8281, 670, false},  {8282, 8283, 0, false},    {8284, 8285, 0, true},     {8286, 8310, 0, false},
    {8311, 8311, 739, false},  {8312, 8312, 738, false},  {8313, 8316, 0, false},    {8317, 8317, 2887, false},
    {8318, 8318, 2454, false}, {8319, 8319, 0, false},    {8320, 8320, 1991, false}, {8321, 8322, 0, false},
    {8323, 8323, 0, true},     {8324, 8328, 0, false},    {8329, 8329, 8038, false}, {8330, 8337, 0, false},
    {8338, 8338, 8042, false}, {8339, 8339, 8040, false}, {8340, 8343, 0, false},    {8344, 8344, 8044, false},
    {8345, 8347, 0, false},    {8348, 8348, 8043, false}, {8349, 8349, 8047, false}, {8350, 8358, 0, false},
};

constexpr uint16_t kHalfwidthFirst = 231;
constexpr uint16_t kHalfwidthLast = 324;
constexpr uint16_t kProportionalFirst = 1;
constexpr uint16_t kProportionalLast = 94;
// Both ranges hold 94 CIDs, so a single offset of 230 pairs them: 1 with 231, 94 with 324.
constexpr uint16_t kHalfwidthOffset = kHalfwidthFirst - kProportionalFirst;
// This pair does not follow the offset (95 + 230 would be 325, not 631), so each direction tests
// it separately.
constexpr uint16_t kHalfwidthTilde = 631;
constexpr uint16_t kProportionalTilde = 95;

// Looks the CID up in one table; out is written only when the result is true, so callers can
// preset it with a default.
template <size_t N>
bool MapVertical(const CIDRun (&runs)[N], uint16_t cid, uint16_t* out)
{
    if (cid < runs[0].first || cid > runs[N - 1].last)
        return false;
    for (const CIDRun& run : runs) {
        if (cid < run.first || cid > run.last)
            continue;
        // Without this test first, a kept CID would fall into the target 0 case and be turned into
        // CID 0.
        if (run.keep)
            *out = cid;
        else
            *out = run.target == 0 ? 0 : static_cast<uint16_t>(run.target + (cid - run.first));
        // True even when the result is CID 0, so that 7958 becomes 0 instead of being passed
        // through as unmapped.
        return true;
    }
    // Reached only for a CID in a gap between runs; the two present tables have no gaps.
    return false;
}

// The vertical tables, shared by both directions; false for a CID outside them.
bool MapVertical(uint16_t cid, uint16_t* out)
{
    // The tables do not overlap: the first ends at 8101 and the second starts at 8264, so their
    // order does not matter and CIDs 8102 to 8263 are in neither.
    return MapVertical(kVerticalRunsA, cid, out) || MapVertical(kVerticalRunsB, cid, out);
}

template <class Convert>
void RewriteCIDs(uint8_t* cids, int length, Convert convert)
{
    if (!cids || length <= 0)
        return;
    // Stops before a lone last byte: a length of 5 rewrites two CIDs and leaves the fifth byte as
    // it was.
    for (int i = 0; i + 1 < length; i += 2) {
        // The high byte comes first: 0x00 0xE7 is CID 231, which ProportionalCIDOf turns into 1,
        // written back as 0x00 0x01.
        uint16_t cid = static_cast<uint16_t>((cids[i] << 8) | cids[i + 1]);
        cid = convert(cid);
        cids[i] = static_cast<uint8_t>(cid >> 8);
        cids[i + 1] = static_cast<uint8_t>(cid);
    }
}

} // namespace

// Subtracts the offset in the half-width range (300 becomes 70), swaps 631 for 95, and leaves the
// rest to the vertical tables. A CID that none of these covers is returned unchanged.
uint16_t CMapFile::ProportionalCIDOf(uint16_t cid)
{
    if (cid >= kHalfwidthFirst && cid <= kHalfwidthLast)
        return static_cast<uint16_t>(cid - kHalfwidthOffset);
    if (cid >= kProportionalFirst && cid <= kProportionalLast)
        return cid;
    if (cid == kHalfwidthTilde)
        return kProportionalTilde;
    uint16_t mapped = cid;
    return MapVertical(cid, &mapped) ? mapped : cid;
}

// Mirrors ProportionalCIDOf for the two ranges and the 95/631 pair (70 becomes 300), but sends
// vertical CIDs through the same tables in the same direction.
uint16_t CMapFile::HalfwidthCIDOf(uint16_t cid)
{
    if (cid >= kHalfwidthFirst && cid <= kHalfwidthLast)
        return cid;
    if (cid >= kProportionalFirst && cid <= kProportionalLast)
        return static_cast<uint16_t>(cid + kHalfwidthOffset);
    if (cid == kProportionalTilde)
        return kHalfwidthTilde;
    uint16_t mapped = cid;
    return MapVertical(cid, &mapped) ? mapped : cid;
}

void CMapFile::ToProportionalCID(uint8_t* cids, int length)
{
    RewriteCIDs(cids, length, ProportionalCIDOf);
}

// Does not fully undo ToProportionalCID: a 7887 that became 634 there stays 634 here.
void CMapFile::ToHalfwidthCID(uint8_t* cids, int length)
{
    RewriteCIDs(cids, length, HalfwidthCIDOf);
}
