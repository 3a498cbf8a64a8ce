// The reader's dispatch, the reference lookahead and the scalar values.
#include <gtest/gtest.h>

#include <cfloat>

#include "ObjectTestUtil.h"

using namespace objtest;

TEST(CPDFNumber, ReadsTwoReadingsAndWritesByTheValueRule)
{
    const struct { const char* text; int32_t integer; float real; const char* written; } cases[] = {
        {"40000.5", 40000, 40000.5f, "40000"},
        {"12.75", 12, 12.75f, "12.75"},
        {"-.5", 0, -0.5f, "-0.5"},
        {"7", 7, 7.0f, "7"},
        {"1e3", 1, 1000.0f, "1000"},
        {"+3.25", 3, 3.25f, "3.25"},
        {"0.12345", 0, 0.12345f, "0.1235"},
        {"99999999999", INT32_MAX, 99999999999.0f, "2147483647"},
        {"-99999999999", INT32_MIN, -99999999999.0f, "-2147483648"},
        {"1e999", 1, FLT_MAX, nullptr},
        {"1e-999", 1, 0.0f, "0"},
        {"-inf", 0, 0.0f, "0"},
        {"-nan", 0, 0.0f, "0"},
    };
    for (const auto& c : cases) {
        auto number = ParseAs<CPDFNumber>(c.text, CPDFObject::kNumber);
        ASSERT_TRUE(number) << c.text;
        EXPECT_TRUE(number->IsRaw());
        EXPECT_EQ(number->GetInt(), c.integer) << c.text;
        EXPECT_EQ(number->GetRealReading(), c.real) << c.text;
        if (c.written) {
            EXPECT_EQ(Write(*number), c.written) << c.text;
        }
    }
}

TEST(CPDFNumber, BuiltNumbersWriteByClass)
{
    EXPECT_EQ(Write(CPDFNumber(int32_t(32768))), "32768");
    EXPECT_EQ(Write(CPDFNumber(32767.5)), "32767.5");
    EXPECT_EQ(Write(CPDFNumber(-32768.5)), "-32768");
    EXPECT_EQ(CPDFNumber(-0.7).GetInt(), 0);
    EXPECT_EQ(Write(CPDFInt(CPDFNumber(12.75))), "12");
    EXPECT_EQ(Write(CPDFReal(CPDFNumber(int32_t(40000)))), "40000");
    EXPECT_EQ(Write(CPDFReal(0.125)), "0.125");
    EXPECT_EQ(CPDFInt(5).GetType(), CPDFObject::kInteger);
    EXPECT_FALSE(CPDFInt(5).IsA(CPDFObject::kNumber));
}

TEST(CPDFObject, DispatchesByFirstByteAndYieldsNothingElsewhere)
{
    const struct { const char* text; uint32_t type; } cases[] = {
        {"  % comment\r\n true", CPDFObject::kBool}, {"false", CPDFObject::kBool}, {"null", CPDFObject::kNull},
        {"/Name ", CPDFObject::kName},               {"(s)", CPDFObject::kString}, {"<41>", CPDFObject::kString},
        {"<<>>", CPDFObject::kDictionary},          {"[]", CPDFObject::kArray},   {".5", CPDFObject::kNumber},
    };
    for (const auto& c : cases) {
        auto object = Parse(c.text);
        ASSERT_TRUE(object) << c.text;
        EXPECT_EQ(object->GetType(), c.type) << c.text;
    }
    for (const char* text : {")", "]", "{", "", "   % only a comment", "R"})
        EXPECT_FALSE(Parse(text)) << text;
}

TEST(CPDFObject, ScalarReadersReportTheirTokens)
{
    const struct { const char* text; const char* className; const char* message; } cases[] = {
        {"truth", "CPDFBool", "invalidtoken: truth"},
        {"nil", "CPDFNull", "invalidtoken: nil"},
        {"(abc", "CPDFString", "ioerror"},
        {"<41x>", "CPDFString", "invalidtoken: x"},
        {"<41", "CPDFString", "ioerror"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, c.className) << c.text;
        EXPECT_EQ(error.method, "Serialize") << c.text;
        EXPECT_EQ(error.code, 4) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(CPDFObjRef, LookaheadTakesOnlyThreeTokensEndingInR)
{
    const struct { const char* text; bool found; int32_t number; int32_t generation; int64_t left; } cases[] = {
        {"12 0 R", true, 12, 0, 6},
        {" 1 2 R]", true, 1, 2, 6},
        {"7x 3y R", true, 7, 3, 7},
        {"1 0 obj", false, 0, 0, 0},
        {"-1 2 R", false, 0, 0, 0},
        {"1 R", false, 0, 0, 0},
        {"1 2", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        StrLoad in;
        in.Open(c.text, static_cast<int64_t>(strlen(c.text)));
        std::unique_ptr<CPDFObjRef> reference = CPDFObjRef::Parse(in);
        ASSERT_EQ(reference != nullptr, c.found) << c.text;
        if (!c.found) {
            EXPECT_EQ(in.Tell(), 0) << c.text;
            continue;
        }
        EXPECT_EQ(reference->objNum, c.number);
        EXPECT_EQ(reference->genNum, c.generation);
        EXPECT_EQ(in.Tell(), c.left) << c.text;
    }
}

TEST(CPDFObjRef, OrdersByNumberThenGeneration)
{
    EXPECT_FALSE(CPDFObjRef(5, -1).IsValid());
    EXPECT_TRUE(CPDFObjRef(5, 0) < CPDFObjRef(5, 1));
    EXPECT_TRUE(CPDFObjRef(4, 9) < CPDFObjRef(5, 0));
    EXPECT_TRUE(CPDFObjRef(-1, -1) < CPDFObjRef(0, 0));
    StrStore out;
    out.Open();
    CPDFObjRef(12, 3).Serialize(out);
    EXPECT_EQ(std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize())), "12 3 R");
}

TEST(CPDFObject, ScalarDuplicatesKeepClassValueAndFlags)
{
    CPDFInt number(42);
    number.SetCopyable(false);
    number.SetRaw(true);
    std::unique_ptr<CPDFObject> copy = number.Duplicate(nullptr, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(static_cast<CPDFInt&>(*copy).GetInt(), 42);
    EXPECT_FALSE(copy->IsCopyable());
    EXPECT_TRUE(copy->IsRaw());
}
