// Destinations: the explicit-destination test, named destinations, and
// copies that name the page by reference, mapped inside a page copy.
#include <gtest/gtest.h>

#include "PageTreeTestSupport.h"
#include "document/CPDFDestination.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;

TEST(CPDFDestination, TheTestAsksEachFitForItsOperands)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        bool expected;
    };
    // The second element must be a name, and operands are checked by fit: /XYZ wants three and
    // accepts nulls, /FitR wants four, /FitH refuses null. Surplus operands (/FitV 2 7 9) and an
    // unknown fit name (/Other) pass. The first element may be a reference, a number or null.
    const Case cases[] = {
        {"[1 0 R /XYZ null null null]", true}, {"[1 0 R /Fit]", true},          {"[1 0 R /FitR 1 2 3 4]", true},
        {"[1 0 R /FitBH 3]", true},            {"[1 0 R /Other]", true},        {"[3 /Fit]", true},
        {"[null /FitV 2 7 9]", true},          {"[1 0 R /FitH null]", false},   {"[1 0 R /XYZ 1 2]", false},
        {"[1 0 R /FitR 1 2 3]", false},        {"[1 0 R]", false},              {"[1 0 R 3 /Fit]", false},
        {"[1 0 R (Fit)]", false},              {"[1 0 R /FitBV 70 0 R]", false},
    };
    for (const Case& c : cases) {
        auto array = ParseAs<CPDFArray>(c.text, CPDFObject::kArray, &doc);
        ASSERT_TRUE(array) << c.text;
        EXPECT_EQ(CPDFDestination::IsDestination(&doc, *array), c.expected) << c.text;
    }
}

TEST(CPDFDestination, ANamedDestinationTypesItsDAndNeedsIt)
{
    CreatedDoc doc;
    auto parsed = ParseAs<CPDFDict>("<< /D [1 0 R /Fit] /X 1 >>", CPDFObject::kDictionary, &doc);
    CPDFNamedDest named;
    ASSERT_TRUE(named.Load(&doc, *parsed));
    // [1 0 R /Fit] passes the destination test, so Get_D finds a typed value.
    EXPECT_TRUE(named.Get_D());
    auto keptAsRead = ParseAs<CPDFDict>("<< /D [1 0 R /FitH null] >>", CPDFObject::kDictionary, &doc);
    CPDFNamedDest loose;
    ASSERT_TRUE(loose.Load(&doc, *keptAsRead));
    // /FitH with null is no valid destination. The load still succeeds and leaves D untyped, so
    // callers must expect null from Get_D even after a successful load.
    EXPECT_FALSE(loose.Get_D());
    auto noD = ParseAs<CPDFDict>("<< /S /GoTo >>", CPDFObject::kDictionary, &doc);
    EXPECT_FALSE(CPDFNamedDest::IsNamedDest(&doc, *noD));
    CPDFNamedDest missing;
    EXPECT_FALSE(missing.Load(&doc, *noD));
    // The refused dictionary must still write as it was read, since the caller keeps using it.
    EXPECT_EQ(Write(*noD), "<<\r\n/S /GoTo\r\n>>");
}

TEST(CPDFDestination, ACopyNamesThePageByReferenceOrByItsCopyInsideAPageCopy)
{
    CreatedDoc source;
    CreatedDoc target;
    struct Case
    {
        const char* text;
        bool pageCopy;
        const char* expected;
    };
    // Object 1 of a new document is its page-tree root.
    const Case cases[] = {
        {"[1 0 R /Fit]", false, "[1 0 R /Fit]"},
        {"[3 /FitH 5]", false, "[3 /FitH 5]"},
        {"[1 0 R /XYZ 1 2 null]", true, "[9 0 R /XYZ 1 2 null]"},
        {"[2 0 R /Fit]", true, "[null /Fit]"},
        // A page the source does not define is the null object.
        {"[70 0 R /Fit]", false, "[null /Fit]"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseAs<CPDFArray>(c.text, CPDFObject::kArray, &source);
        CPDFDestination dest;
        ASSERT_TRUE(dest.Load(&source, *parsed));
        CPDFPageRefMap pages;
        // Page 1 maps to 9 while 2 has no entry. With the map set, [1 0 R ...] therefore names 9 0
        // R and [2 0 R /Fit] gets null in place of its page; without it the reference 1 0 R is
        // kept.
        pages.Set(CPDFObjRef(1, 0), CPDFObjRef(9, 0));
        source.SetPageRefMap(c.pageCopy ? &pages : nullptr);
        std::unique_ptr<CPDFObject> copy = dest.Duplicate(&target, &source);
        // The map is a local of this round, so source must let go of it before the round ends.
        source.SetPageRefMap(nullptr);
        ASSERT_TRUE(copy) << c.text;
        EXPECT_TRUE(TypedCast<CPDFDestination>(copy.get()));
        EXPECT_EQ(Write(*copy), c.expected) << c.text;
    }
    CPDFDestination empty;
    auto none = ParseAs<CPDFArray>("[]", CPDFObject::kArray, &source);
    // An empty array can be loaded, but it has no page to name, so Duplicate gives null and
    // callers have to check for it.
    ASSERT_TRUE(empty.Load(&source, *none));
    EXPECT_FALSE(empty.Duplicate(&target, &source));
}
