// The image filters' helpers over colour spaces and fax parameters: the
// colour family of a typed or parsed space, K and Columns read and written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "content/CPDFColorSpace.h"
#include "object/CPDFCCITTFaxFilter.h"
#include "object/CPDFDCTFilter.h"
#include "object/CPDFStream.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;

namespace {

TEST(FilterHelpers, ColorFamilyFollowsICCBasedAlternatesOfTypedAndParsedSpaces)
{
    CreatedDoc doc;
    // Registers an empty profile stream with the given Alternate entry and returns the text of a
    // reference to it, ready to be put into a colour space array.
    auto profile = [&](const std::string& alternate) {
        CPDFObjRef reference;
        EXPECT_TRUE(doc.RegistObj(Parse("<< /N 3 " + alternate + " /Length 0 >>\nstream\n\nendstream\n", &doc),
                                  &reference));
        return std::to_string(reference.objNum) + " 0 R";
    };
    std::string rgb = profile("/Alternate /DeviceRGB");
    // Two levels deep: the profile's alternate is itself an ICCBased array, whose own profile
    // names DeviceCMYK. The lookup has to follow both to arrive at 4.
    std::string nested = profile("/Alternate [/ICCBased " + profile("/Alternate /DeviceCMYK") + "]");
    std::string bare = profile("");
    struct Case
    {
        std::string space;
        int family;
    };
    // Family 0 stands for no device family. The bare profile gets it although its N is 3, so the
    // number of components is not used as a substitute for a missing Alternate.
    const std::vector<Case> cases = {
        {"/DeviceGray", 1}, {"/DeviceRGB", 2}, {"/DeviceCMYK", 4}, {"/Pattern", 0}, {"[/DeviceRGB]", 2},
        {"[/ICCBased " + rgb + "]", 2}, {"[/ICCBased " + nested + "]", 4}, {"[/ICCBased " + bare + "]", 0},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", 0}, {"[/CalRGB << /WhitePoint [1 1 1] >>]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        auto parsed = Parse(c.space + " ", &doc);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(CPDFDCTFilter::GetColorFamily(parsed.get(), &doc), c.family);
        // CreateColorSpace takes an array, so the plain names are checked in their parsed form
        // only.
        if (parsed->GetType() != CPDFObject::kArray)
            continue;
        // With every bit of the mask set, no kind of space is refused for its kind.
        std::unique_ptr<CPDFColorSpace> typed =
            CPDFColorSpace::CreateColorSpace(&doc, static_cast<CPDFArray&>(*parsed), 0xFFFFFFFFu);
        ASSERT_TRUE(typed);
        EXPECT_EQ(CPDFDCTFilter::GetColorFamily(typed.get(), &doc), c.family) << "typed";
    }
}

TEST(FilterHelpers, FaxParametersReadAndWrittenAsIntegers)
{
    struct Case
    {
        const char* params;
        int k;
        int columns;
    };
    // K comes back as its sign alone: -4 gives -1 and 7 gives 1. Missing entries give 0 and 1728,
    // and the real number 8.0 is read as the integer 8.
    const Case cases[] = {
        {"<< >>", 0, 1728}, {"<< /K -4 /Columns 100 >>", -1, 100}, {"<< /K 7 /Columns 8.0 >>", 1, 8},
        {"<< /K 0 >>", 0, 1728},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto params = ParseAs<CPDFDict>(std::string(c.params) + " ", CPDFObject::kDictionary);
        // Neither 99 is an expected result, so a value the call leaves untouched shows up as a
        // failure.
        int k = 99, columns = 99;
        EXPECT_TRUE(CPDFCCITTFaxFilter::GetDecodeParms(params.get(), nullptr, &k, &columns));
        EXPECT_EQ(k, c.k);
        EXPECT_EQ(columns, c.columns);
    }
    CPDFStream image;
    CPDFDict made;
    // A K of 2 is refused and must leave the dictionary empty, because the same dictionary is
    // filled by the accepted call below.
    EXPECT_FALSE(CPDFCCITTFaxFilter::MakeDecodeParms(image, made, 2, 10));
    EXPECT_EQ(made.GetCount(), 0);
    ASSERT_TRUE(CPDFCCITTFaxFilter::MakeDecodeParms(image, made, -1, 10));
    EXPECT_EQ(Write(made).find("/Columns 10") != std::string::npos && Write(made).find("/K -1") != std::string::npos,
              true)
        << Write(made);
}

} // namespace
