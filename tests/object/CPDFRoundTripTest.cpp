// Every object of a few real files reads, writes back and reads again as an equal object.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ObjectTestUtil.h"
#include "base/PSLoadFacade.h"
#include "pdfdoc/CPDFDoc.h"

using namespace objtest;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Object number to the position right after "N G obj", for every object
// that starts a line.
std::map<int, int64_t> IndexObjects(const std::string& file)
{
    std::map<int, int64_t> index;
    for (size_t at = file.find(" obj"); at != std::string::npos; at = file.find(" obj", at + 1)) {
        size_t start = at;
        while (start > 0 && (isdigit(static_cast<unsigned char>(file[start - 1])) || file[start - 1] == ' '))
            --start;
        if (start > 0 && file[start - 1] != '\n' && file[start - 1] != '\r')
            continue;
        int number = 0, generation = 0;
        if (sscanf(file.c_str() + start, "%d %d obj", &number, &generation) == 2)
            index[number] = static_cast<int64_t>(at + 4);
    }
    return index;
}

// Reads the object behind "N G obj" and checks that "endobj" follows it.
std::unique_ptr<CPDFObject> ReadObject(const std::string& file, int64_t position, CPDFDoc& doc)
{
    StrLoad in;
    in.Open(file.data(), static_cast<int64_t>(file.size()));
    in.Seek(position);
    std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(&doc, in);
    char token[PSLoadFacade::kTokenSize];
    PSLoadFacade facade(&in);
    if (!facade.GetToken(token) || std::string(token) != "endobj")
        ADD_FAILURE() << "no endobj after the object at " << position;
    return object;
}

class ObjectRoundTrip : public testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(ObjectRoundTrip, EveryObjectReadsBackEqual)
{
    std::string file = ReadFile(std::string(VESK_TEST_FIXTURES) + "/" + GetParam());
    ASSERT_FALSE(file.empty());
    std::map<int, int64_t> index = IndexObjects(file);
    ASSERT_GT(index.size(), 5u);

    // Objects 1 to the last number, so that streams find indirect Lengths;
    // the file's objects then replace them (the created document's own first
    // objects included).
    CreatedDoc doc;
    const int last = index.rbegin()->first;
    for (CPDFObjRef reference; !doc.HasObj(CPDFObjRef(last, 0));) {
        reference = CPDFObjRef();
        ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFNull>(), &reference));
        ASSERT_LE(reference.objNum, last);
    }
    for (int number = 1; number <= last; ++number)
        ASSERT_TRUE(doc.HasObj(CPDFObjRef(number, 0))) << number;
    for (const auto& [number, position] : index) {
        try {
            CPDFObjRef reference(number, 0);
            doc.RegistObj(ReadObject(file, position, doc), &reference);
        } catch (const CPDFException&) {
            // A stream whose Length comes later: read again below.
        }
    }

    int streams = 0;
    for (const auto& entry : index) {
        const auto number = entry.first;
        const auto position = entry.second;
        SCOPED_TRACE("object " + std::to_string(number));
        std::unique_ptr<CPDFObject> first;
        ErrorFields error = Thrown([&] { first = ReadObject(file, position, doc); });
        ASSERT_EQ(error.code, 0) << error.className << " " << error.message;
        ASSERT_TRUE(first);
        streams += first->IsA(CPDFObject::kStream);

        std::string written = Write(*first);
        std::unique_ptr<CPDFObject> second = Parse(written, &doc);
        ASSERT_TRUE(second) << written;
        EXPECT_EQ(Difference(first.get(), second.get()), "") << written;
        EXPECT_EQ(Write(*second), written);
    }
    EXPECT_GT(streams, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ObjectRoundTrip,
                         testing::Values("object-text.pdf", "object-form.pdf", "object-image.pdf"));
