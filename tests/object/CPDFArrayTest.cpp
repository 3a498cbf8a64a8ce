// Arrays: line layout, reader errors, accessors and copies.
#include <gtest/gtest.h>

#include <string>

#include "ObjectTestUtil.h"
#include "file/CPDFDoc.h"

using namespace objtest;

static std::string RefText(const CPDFObjRef& reference)
{
    return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
}

// The number the document gives its next new object while it has no free one.
static int32_t NextNumber(const CPDFDoc& doc)
{
    CPDFNumber* size = doc.GetTrailer() ? doc.GetTrailer()->Get_Size() : nullptr;
    return size ? size->GetInt() : -1;
}

TEST(CPDFArray, WrapsLinesOnceTheyReachSixtyThreeBytes)
{
    CPDFArray array;
    for (int i = 0; i < 20; ++i)
        array.PushObj(nullptr, std::make_unique<CPDFNumber>(int32_t(1000)));
    std::string line1, line2;
    for (int i = 0; i < 13; ++i)
        line1 += (i ? " " : "") + std::string("1000");
    for (int i = 0; i < 7; ++i)
        line2 += (i ? " " : "") + std::string("1000");
    EXPECT_EQ(Write(array), "[" + line1 + "\r\n" + line2 + "]");

    // A line that the last element ends puts "]" at the start of the next one.
    CPDFArray full;
    for (int i = 0; i < 13; ++i)
        full.PushObj(nullptr, std::make_unique<CPDFNumber>(int32_t(1000)));
    EXPECT_EQ(Write(full), "[" + line1 + "\r\n]");
    EXPECT_EQ(Write(CPDFArray()), "[]");
}

TEST(CPDFArray, WritesReferencesAndNestedValues)
{
    auto array = ParseAs<CPDFArray>("[1 2 R/N(s)[true null]<</K 0>>]", CPDFObject::kArray);
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->IsRaw());
    EXPECT_EQ(array->GetCount(), 5);
    EXPECT_EQ(Write(*array), "[1 2 R /N (s) [true null] <<\r\n/K 0\r\n>>]");
}

TEST(CPDFArray, ReaderErrorsNameTheTokenFound)
{
    const struct { const char* text; const char* message; } cases[] = {
        {"[-1 2 R]", "invalidtoken: R"},
        {"[1 2", "ioerror"},
        {"[", "ioerror"},
        {"[1 }", "invalidtoken: }"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, "CPDFArray") << c.text;
        EXPECT_EQ(error.method, "Serialize") << c.text;
        EXPECT_EQ(error.code, 4) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(CPDFArray, AccessorsKeepIndexesInRange)
{
    CPDFArray array;
    for (int i = 0; i < 3; ++i)
        array.PushObj(nullptr, std::make_unique<CPDFInt>(i));
    EXPECT_FALSE(array.SetObj(nullptr, 3, std::make_unique<CPDFInt>(9)));
    EXPECT_FALSE(array.SetObj(nullptr, -1, std::make_unique<CPDFInt>(9)));
    EXPECT_EQ(array.GetObj(nullptr, 3), nullptr);
    EXPECT_TRUE(array.SetObj(nullptr, 2, std::make_unique<CPDFInt>(7)));
    EXPECT_TRUE(array.PushObj(nullptr, std::make_unique<CPDFInt>(-1), false, nullptr, false));
    EXPECT_EQ(Write(array), "[-1 0 1 7]");
    array.RemoveObj(nullptr, 1);
    array.RemoveObj(nullptr, 10);
    EXPECT_EQ(Write(array), "[-1 1 7]");

    CreatedDoc doc;
    CPDFObjRef reference;
    ASSERT_TRUE(array.PushObj(&doc, std::make_unique<CPDFInt>(5), true, &reference));
    ASSERT_TRUE(reference.IsValid());
    EXPECT_EQ(Write(array), "[-1 1 7 " + RefText(reference) + "]");
    CPDFObjRef out;
    EXPECT_TRUE(array.GetObj(&doc, 3, &out)->IsA(CPDFObject::kInteger));
    EXPECT_EQ(out, reference);
    array.RemoveObj(&doc, 3);
    EXPECT_FALSE(doc.HasObj(reference));
}

TEST(CPDFArray, CopyWithoutAllPositionsKeepsTargetElements)
{
    auto source = ParseAs<CPDFArray>("[1 2 3 4]", CPDFObject::kArray);
    auto target = ParseAs<CPDFArray>("[9 8]", CPDFObject::kArray);
    ASSERT_TRUE(source->DuplicateTo(*target, nullptr, nullptr, false));
    EXPECT_EQ(Write(*target), "[9 8 3 4]");
    ASSERT_TRUE(source->DuplicateTo(*target, nullptr, nullptr, true));
    EXPECT_EQ(Write(*target), "[1 2 3 4]");
}

TEST(CPDFArray, CopiesReferencedObjectsIntoTheTarget)
{
    CreatedDoc source, target;
    CPDFObjRef reference;
    ASSERT_TRUE(source.RegistObj(std::make_unique<CPDFString>(), &reference));
    auto array = ParseAs<CPDFArray>("[" + RefText(reference) + " " + RefText(reference) + "]", CPDFObject::kArray);
    ASSERT_TRUE(array);
    const int32_t next = NextNumber(target);
    ASSERT_GT(next, 0);
    auto copy = array->Duplicate(&target, &source);
    ASSERT_TRUE(copy);
    // Both elements name one copy: the map of the copy spans the whole array.
    const CPDFObjRef copied(next, 0);
    EXPECT_EQ(Write(*copy), "[" + RefText(copied) + " " + RefText(copied) + "]");
    CPDFObject* copiedObject = target.GetObj(copied);
    ASSERT_TRUE(copiedObject);
    EXPECT_TRUE(copiedObject->IsA(CPDFObject::kString));
    EXPECT_FALSE(target.HasObj(CPDFObjRef(next + 1, 0)));
}
