// XRefRebuild: one scan of a damaged file for its own "N G obj" headers and
// trailers, from which its cross-reference table is rebuilt.
#pragma once

#include <cstdint>
#include <vector>

class Load;

// The scan reads the file as tokens, so that a header's words inside a
// string, a comment or a stream's data are no header: a stream is passed by
// its Length where "endstream" stands there, else up to the first "endstream"
// that ends the object (followed by "endobj", the next header or the end of
// the file). Of each object number the last header in the file is kept, as
// an incremental update that rewrote an object puts the newer one last. The
// scan is linear in the file's size, and what it keeps is bounded by the
// object numbers a table may hold.
class XRefRebuild
{
public:
    // What the dictionary of an object says it is (its Type), as far as a
    // rebuild needs to know: the objects that may stand for a lost trailer.
    enum Mark : uint8_t {
        kNoMark = 0,
        kXRefStream = 1,
        kCatalog = 2,
    };

    struct Header
    {
        int32_t objNum = 0;
        int32_t genNum = 0;
        // Where the object number stands in the input.
        int64_t position = 0;
        uint8_t marks = kNoMark;
    };

    // Scans in from start to its end; positions are in's.
    void Scan(Load& in, int64_t start);

    // The last header of each object number, ascending by number.
    const std::vector<Header>& GetHeaders() const { return headers_; }
    // The last header of objNum; null when the file holds none.
    const Header* Find(int32_t objNum) const;
    // The headers that carry mark, in file order.
    std::vector<Header> GetMarked(Mark mark) const;
    // Where the keyword "trailer" stands, in file order.
    const std::vector<int64_t>& GetTrailers() const { return trailers_; }

private:
    class Scanner;
    // Keeps of each number only its last header, ascending by number.
    void Compact();

    std::vector<Header> headers_;
    std::vector<int64_t> trailers_;
};
