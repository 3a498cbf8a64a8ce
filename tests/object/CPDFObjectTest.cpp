// The reader's dispatch, the reference lookahead and the scalar values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ObjectTestUtil.h"

using namespace objtest;
using namespace std::string_literals;

// Each text is parsed once, both readings are checked, and then it is written from the parsed
// object, from its Duplicate and from a CPDFReal built from it, so a copy that lost the text as
// read fails here too. The integer reading stops at the first character that cannot belong to an
// integer: "1e3" reads as 1 while its real reading is 1000. Beyond 32 bits the integer reading is
// clamped, so 99999999999 reads as INT32_MAX.
TEST(CPDFNumber, ReadsTwoReadingsAndWritesWhatItRead)
{
    // Every form of number: the written text reads back to the same value.
    const struct { const char* text; int32_t integer; double real; const char* written; } cases[] = {
        {"40000.5", 40000, 40000.5, "40000.5"},
        {"12.75", 12, 12.75, "12.75"},
        {"-.5", 0, -0.5, "-0.5"},
        {".5", 0, 0.5, "0.5"},
        {"0.", 0, 0.0, "0"},
        {"-0.", 0, -0.0, "-0"},
        {"+3", 3, 3.0, "3"},
        {"7", 7, 7.0, "7"},
        {"1e3", 1, 1000.0, "1000"},
        {"+3.25", 3, 3.25, "3.25"},
        {"0.12345", 0, 0.12345, "0.12345"},
        {"0.00048828125", 0, 0.00048828125, "0.00048828125"},
        {"595.303937", 595, 595.303937, "595.303937"},
        {"-0.1000", 0, -0.1, "-0.1"},
        {"99999999999", INT32_MAX, 99999999999.0, "99999999999"},
        {"-99999999999", INT32_MIN, -99999999999.0, "-99999999999"},
        {"1e999", 1, FLT_MAX, nullptr},
        {"1e-999", 1, 0.0, "0"},
        // Far below a token's precision: the text would be too long, four decimals stand in.
        {"1e-300", 1, 1e-300, "0"},
        {"-inf", 0, 0.0, "0"},
        {"-nan", 0, 0.0, "0"},
    };
    for (const auto& c : cases) {
        auto number = ParseAs<CPDFNumber>(c.text, CPDFObject::kNumber);
        ASSERT_TRUE(number) << c.text;
        EXPECT_TRUE(number->IsRaw());
        EXPECT_EQ(number->GetInt(), c.integer) << c.text;
        // Negative and positive zero compare equal as doubles, so this line cannot tell "-0." from
        // "0.". The sign is pinned by the written form "-0" below.
        EXPECT_EQ(number->GetRealReading(), c.real) << c.text;
        // The row for "1e999" has no written text. Its real reading is held at FLT_MAX and the
        // three writing checks are skipped.
        if (c.written) {
            EXPECT_EQ(Write(*number), c.written) << c.text;
            EXPECT_EQ(Write(*number->Duplicate(nullptr, nullptr)), c.written) << c.text;
            EXPECT_EQ(Write(CPDFReal(*number)), c.written) << c.text;
        }
    }
}

// Setting the readings drops the text as read, even when the value stays the same. From then on
// the number is written from its value with at most four decimals, so 0.00048828125 comes out as
// 0.0005 instead of its eleven decimals.
TEST(CPDFNumber, ChangedAndComputedNumbersWriteFourDecimals)
{
    auto number = ParseAs<CPDFNumber>("0.00048828125", CPDFObject::kNumber);
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->IsAsRead());
    number->SetReadings(0, 0.00048828125);
    EXPECT_FALSE(number->IsAsRead());
    EXPECT_EQ(Write(*number), "0.0005");
    EXPECT_EQ(Write(CPDFNumber(595.303937)), "595.3039");
    EXPECT_EQ(Write(CPDFReal(1.0 / 3)), "0.3333");
    // The value rule still holds for built numbers: big integer readings are written as integers.
    EXPECT_EQ(Write(CPDFNumber(40000.5)), "40000");
}

// GetInt clamps to 32 bits, while GetInt64 keeps the whole number: 3000000000 stays itself and
// 4294967296.7 loses its fraction. The exponent is still no part of an integer reading, so "1e10"
// gives 1. A CPDFInt built from the number must write the same digits.
TEST(CPDFNumber, WholeNumbersBeyond32BitsKeepTheirValue)
{
    const struct { const char* text; int64_t value; } cases[] = {
        {"3000000000", 3000000000LL},       {"-3000000000", -3000000000LL}, {"4294967296.7", 4294967296LL},
        {"9007199254740992", 1LL << 53}, {"2147483647", INT32_MAX},      {"12", 12},
        {"1e10", 1},
    };
    for (const auto& c : cases) {
        auto number = ParseAs<CPDFNumber>(c.text, CPDFObject::kNumber);
        ASSERT_TRUE(number) << c.text;
        EXPECT_EQ(number->GetInt64(), c.value) << c.text;
        EXPECT_EQ(Write(CPDFInt(*number)), std::to_string(c.value)) << c.text;
    }
    // A built integer is its integer reading.
    EXPECT_EQ(CPDFNumber(int32_t(-7)).GetInt64(), -7);
}

// Each lambda both builds the number and writes it, so the test pins that an error comes out and
// which class it names, not which of the two steps raises it.
TEST(CPDFNumber, ValuesThatAreNotFiniteAreRefused)
{
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double value : values) {
        ErrorFields number = Thrown([&] { Write(CPDFNumber(value)); });
        EXPECT_EQ(number.className, "CPDFNumber");
        EXPECT_EQ(number.code, 4);
        EXPECT_EQ(number.message, "undefinedresult: a number that is not finite has no form in a PDF file");
        ErrorFields real = Thrown([&] { Write(CPDFReal(value)); });
        EXPECT_EQ(real.className, "CPDFReal");
        EXPECT_EQ(real.code, 4);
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

// White space and comments before the object are skipped before its first byte picks the class.
// Input that starts no object yields a null pointer and no exception, so callers have to check the
// pointer.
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

// The first byte has already picked the class when the token turns out wrong: "truth" starts with
// t, so the error names CPDFBool. The message quotes the token for a wrong word and just the bad
// character for a hex string.
TEST(CPDFObject, ScalarReadersReportTheirTokens)
{
    const struct { const char* text; const char* className; const char* message; } cases[] = {
        {"truth", "CPDFBool", "invalidtoken: truth: the word truth where true or false belongs"},
        {"nil", "CPDFNull", "invalidtoken: nil: the word nil where null belongs"},
        {"(abc", "CPDFString", "ioerror: the data ends inside a string"},
        {"<41x>", "CPDFString", "invalidtoken: x: invalid character in hex string"},
        {"<41", "CPDFString", "ioerror: the data ends inside a string"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, c.className) << c.text;
        EXPECT_EQ(error.method, "Serialize") << c.text;
        EXPECT_EQ(error.code, 4) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

// The lookahead has to put the input back at its start when the three tokens are no reference,
// because "1 2" may be two plain numbers. On success it stops right after R, so " 1 2 R]" is left
// at position 6, before the bracket. Numbers are read from the leading digits of a token, so "7x"
// counts as 7.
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

// A header is read more strictly than a reference: a sign, a fraction or a number beyond INT32_MAX
// is refused, and the input then returns to 0. NUL counts as white space. The literal with NULs is
// split before the 3, since "\03" would be one octal escape, and its s suffix keeps the bytes
// after the first NUL.
TEST(CPDFObjRef, ReadsAnObjectHeaderAcrossAnyWhiteSpace)
{
    const struct { std::string text; bool header; int32_t objNum; int32_t genNum; } cases[] = {
        {"12 0 obj", true, 12, 0},
        {"1\n0\nobj\n<<>>", true, 1, 0},
        {"1\r\n0\r\nobj", true, 1, 0},
        {"7\0" "3\0obj"s, true, 7, 3},
        {"  5 % note\n 1 obj<<", true, 5, 1},
        {"2147483647 65535 obj", true, INT32_MAX, 65535},
        {"2147483648 0 obj", false, 0, 0},
        {"-1 0 obj", false, 0, 0},
        {"+1 0 obj", false, 0, 0},
        {"1.0 0 obj", false, 0, 0},
        {"1 0 R", false, 0, 0},
        {"1 0 objx", false, 0, 0},
        {"1 0", false, 0, 0},
        {"trailer", false, 0, 0},
    };
    for (const auto& c : cases) {
        StrLoad in;
        in.Open(c.text.data(), static_cast<int64_t>(c.text.size()));
        CPDFObjRef header;
        EXPECT_EQ(CPDFObjRef::ParseHeader(in, header), c.header) << c.text;
        if (!c.header) {
            EXPECT_EQ(in.Tell(), 0) << c.text;
            continue;
        }
        EXPECT_EQ(header, CPDFObjRef(c.objNum, c.genNum)) << c.text;
        // The input is left right after "obj".
        EXPECT_EQ(c.text.substr(static_cast<size_t>(in.Tell()) - 3, 3), "obj") << c.text;
    }
}

// The object number decides first and the generation breaks ties, so 4 9 sorts before 5 0. A
// negative generation is enough to make a reference invalid, and the pair -1 -1 sorts ahead of 0
// 0.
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

// Both flags are set by hand before copying, so a Duplicate that carried over just the value 42
// would fail. The two null documents show that a scalar can be copied without any document.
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

namespace {

// Whether this build checks memory with AddressSanitizer, told apart from the library's own switch.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested #if because a compiler without __has_feature still has
// to parse the whole condition, and would reject the call if it stood on the same line as the
// defined() check.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace

// The test relies on freed blocks being handed out again by size class, which the plain heap of a
// sanitizer build does not do, hence the skip.
TEST(CPDFAtom, AnObjectDeletedThroughItsBaseGivesBackTheBlockOfItsOwnClass)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's build takes every object from the plain heap";
    // Each deleted through a CPDFAtom pointer: the next object of its class takes its block,
    // an object of another size class does not.
    auto reused = [](auto makeDeleted, auto makeSame, auto makeOther) {
        CPDFAtom* deleted = makeDeleted();
        // The address is kept for comparison alone and is not read through after the delete. The
        // other object is made first, while the block is still free, so taking it by mistake would
        // show. Both objects stay alive until the comparison, which keeps their addresses
        // distinct.
        const void* block = deleted;
        delete deleted;
        std::unique_ptr<CPDFAtom> other(makeOther());
        std::unique_ptr<CPDFAtom> same(makeSame());
        return other.get() != block && same.get() == block;
    };
    // The makers return the base pointer, so the delete above does not know the class from the
    // pointer's type and has to find the right block size through the object itself.
    auto dict = [] { return static_cast<CPDFAtom*>(new CPDFDict); };
    auto array = [] { return static_cast<CPDFAtom*>(new CPDFArray); };
    auto name = [] { return static_cast<CPDFAtom*>(new CPDFName("Type")); };
    auto number = [] { return static_cast<CPDFAtom*>(new CPDFReal(1.5)); };
    EXPECT_TRUE(reused(dict, dict, name));
    EXPECT_TRUE(reused(dict, dict, array));
    EXPECT_TRUE(reused(array, array, dict));
    EXPECT_TRUE(reused(number, number, dict));
    EXPECT_TRUE(reused(name, name, array));
}

// EXPECT_DEATH runs the block in a child process and looks for the text in its error output. The
// read goes through a volatile pointer so that the compiler cannot drop it. With eight-byte
// pointers it touches byte 12 of the freed object.
TEST(CPDFAtom, AUseOfAFreedObjectIsCaughtByTheSanitizer)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "only the sanitizer's build checks uses of freed memory";
    // The checked build takes objects from the plain heap, where a freed object stays poisoned.
    EXPECT_DEATH(
        {
            CPDFAtom* name = new CPDFName("Type");
            const auto* bytes = reinterpret_cast<const volatile unsigned char*>(name);
            delete name;
            volatile unsigned char size = bytes[sizeof(void*) + 4];
            (void)size;
        },
        "heap-use-after-free");
}
