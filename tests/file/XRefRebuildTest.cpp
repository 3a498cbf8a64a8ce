// The scan of a damaged file for its object headers: only the file's own
// headers count (not the words of one in a string, a comment or a stream's
// data), the last header of a number wins, and a file of many headers or many
// streams without "endstream" is scanned once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Load.h"
#include "file/XRefRebuild.h"

namespace {

struct Found
{
    int objNum;
    int genNum;
    long position;
    int marks;
};

std::vector<Found> Scan(const std::string& bytes, std::vector<int64_t>* trailers = nullptr)
{
    StrLoad in;
    in.Open(bytes.data(), static_cast<int64_t>(bytes.size()));
    XRefRebuild scan;
    scan.Scan(in, 0);
    std::vector<Found> found;
    for (const XRefRebuild::Header& header : scan.GetHeaders())
        found.push_back({header.objNum, header.genNum, static_cast<long>(header.position), header.marks});
    if (trailers)
        *trailers = scan.GetTrailers();
    return found;
}

bool operator==(const Found& a, const Found& b)
{
    return a.objNum == b.objNum && a.genNum == b.genNum && a.position == b.position && a.marks == b.marks;
}

std::ostream& operator<<(std::ostream& out, const Found& found)
{
    return out << found.objNum << " " << found.genNum << " at " << found.position << " marks " << found.marks;
}

// Object 5 at offset 0, then one more object made of middle, then "6 0 obj".
std::string Around(const std::string& middle)
{
    return "5 0 obj\n(five)\nendobj\n" + middle + "6 0 obj\n(six)\nendobj\n";
}

} // namespace

TEST(XRefRebuild, FindsOnlyTheFilesOwnHeaders)
{
    struct Case
    {
        const char* what;
        std::string middle;
    };
    const std::vector<Case> cases = {
        {"a string", "7 0 obj\n(see 5 0 obj here)\nendobj\n"},
        {"a string with escapes and nested parentheses", "7 0 obj\n(\\) (5 0 obj) \\( 5 0 obj)\nendobj\n"},
        {"a comment", "7 0 obj\nnull % 5 0 obj\nendobj\n"},
        {"a hex string next to a dictionary", "7 0 obj\n<< /A <35> >> % 5 0 obj\nendobj\n"},
        {"a stream framed by its Length",
         "7 0 obj\n<< /Length 30 >>\nstream\n5 0 obj\nendstream\nendobj\n\nendstream\nendobj\n"},
        {"a stream whose Length is short, with endstream in a string",
         "7 0 obj\n<< /Length 3 >>\nstream\n(endstream) Tj\n% 5 0 obj\nendstream\nendobj\n"},
        {"a stream whose Length is indirect",
         "7 0 obj\n<< /Length 9 0 R >>\nstream\n(endstream) Tj\n5 0 obj\nendstream\nendobj\n"},
        {"a stream without endobj, the next header after it",
         "7 0 obj\n<< /Length 99 >>\nstream\n5 0 obj\nendstream\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Around(c.middle);
        const long seven = static_cast<long>(bytes.find("7 0 obj"));
        const long sixAt = static_cast<long>(bytes.rfind("6 0 obj"));
        EXPECT_EQ(Scan(bytes), (std::vector<Found>{{5, 0, 0, 0}, {6, 0, sixAt, 0}, {7, 0, seven, 0}}));
    }
}

TEST(XRefRebuild, KeepsTheLastHeaderOfEachNumberAndTheTrailers)
{
    const std::string bytes = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n2 0 obj (old) endobj\n"
                              "trailer << /Root 1 0 R >>\n2 0 obj (new)\nendobj 3 0\nobj << /Type /XRef /Length 0 >>\nstream\n"
                              "\nendstream endobj trailer << /Root 1 0 R /Prev 9 >>\n";
    std::vector<int64_t> trailers;
    const std::vector<Found> found = Scan(bytes, &trailers);
    EXPECT_EQ(found, (std::vector<Found>{{1, 0, 9, XRefRebuild::kCatalog},
                                         {2, 0, static_cast<long>(bytes.find("2 0 obj (new)")), 0},
                                         {3, 0, static_cast<long>(bytes.find("3 0\nobj")), XRefRebuild::kXRefStream}}));
    EXPECT_EQ(trailers, (std::vector<int64_t>{static_cast<int64_t>(bytes.find("trailer")),
                                              static_cast<int64_t>(bytes.rfind("trailer"))}));
    // A Type inside a nested dictionary marks nothing; words that are no header are passed.
    EXPECT_EQ(Scan("4 0 obj << /A << /Type /Catalog >> >> endobj -1 0 obj 1.0 0 obj 5 x obj 2147483648 0 obj"),
              (std::vector<Found>{{4, 0, 0, 0}}));
}

TEST(XRefRebuild, ScansAFileOfManyHeadersOrUnendedStreamsOnce)
{
    // 200,000 objects, each number twice: the second of each wins.
    std::string many;
    for (int round = 0; round < 2; ++round)
        for (int objNum = 1; objNum <= 100000; ++objNum)
            many += std::to_string(objNum) + " 0 obj " + std::to_string(round) + " endobj\n";
    const std::vector<Found> found = Scan(many);
    ASSERT_EQ(found.size(), 100000u);
    EXPECT_EQ(found.back().position, static_cast<long>(many.rfind("100000 0 obj")));
    // 100,000 streams whose data no "endstream" ends: each is read as tokens.
    std::string unended;
    for (int objNum = 1; objNum <= 100000; ++objNum)
        unended += std::to_string(objNum) + " 0 obj << >> stream\nendstreamx\n";
    EXPECT_EQ(Scan(unended).size(), 100000u);
}
