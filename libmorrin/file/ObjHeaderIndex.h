// ObjHeaderIndex: where each "N G obj" header stands in a file, found by one scan.
#pragma once

#include <cstdint>
#include <vector>

class Load;
class CPDFObjRef;

// Built when a cross-reference entry first misses its object, so that a good
// file never pays for it. Headers inside stream data are passed over: the scan
// goes from "stream" to the next "endstream".
class ObjHeaderIndex
{
public:
    // Where a header was found: count is 0, 1 or 2 (two or more), with the
    // positions of the first two.
    struct Found
    {
        int count = 0;
        int64_t first = -1;
        int64_t second = -1;
    };

    // Scans in from its start to its end; positions are in's.
    void Build(Load& in);
    Found Find(const CPDFObjRef& reference) const;

private:
    struct Header
    {
        int32_t objNum;
        int32_t genNum;
        int64_t position;
    };
    class Scanner;

    std::vector<Header> headers_;
};
