// The graphics resources a template brings: each family typed through the
// resource dictionary as read, written back with its values, given back
// whole when a load fails at any depth, and bounded against loops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFExtGState.h"
#include "content/CPDFFunction.h"
#include "content/CPDFHalftone.h"
#include "content/CPDFPattern.h"
#include "content/CPDFShading.h"
#include "content/CPDFXObject.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;

namespace {

// "Family/Subtype" of a typed graphics resource; "plain" for a value as read.
std::string KindOf(const CPDFObject* value)
{
    if (!value)
        return "absent";
    // The casts ask for the object's class and not for its keys, so a dictionary that has the
    // entries of a shading but was never typed still comes out as plain.
    if (auto* space = dynamic_cast<const CPDFColorSpace*>(value))
        return std::string("ColorSpace/") + space->GetSubtypeName();
    if (auto* function = dynamic_cast<const CPDFFunction*>(value))
        return std::string("Function/") + function->GetSubtypeName();
    if (auto* shading = dynamic_cast<const CPDFShading*>(value))
        return std::string("Shading/") + shading->GetSubtypeName();
    if (auto* pattern = dynamic_cast<const CPDFPattern*>(value))
        return std::string("Pattern/") + pattern->GetSubtypeName();
    if (auto* halftone = dynamic_cast<const CPDFHalftone*>(value))
        return std::string("Halftone/") + halftone->GetSubtypeName();
    if (auto* xobject = dynamic_cast<const CPDFXObject*>(value))
        return std::string("XObject/") + xobject->GetSubtypeName();
    if (dynamic_cast<const CPDFExtGState*>(value))
        return "ExtGState";
    if (dynamic_cast<const CPDFColorDict*>(value))
        return "ColorDict";
    return "plain";
}

// Holds one document, one resource dictionary and the parsed source of the last load. A test
// writes a resource as PDF text, loads it through LoadResource, walks into it with At and names
// what it finds with KindOf. GoogleTest builds a new fixture for each test, so nothing carries
// over between tests.
class GraphicsResources : public ::testing::Test
{
protected:
    // Gives the parsed text an object number in doc, so that other objects can refer to it.
    // Streams need this, since PDF allows them only as indirect objects.
    CPDFObjRef Register(const std::string& text)
    {
        CPDFObjRef reference;
        EXPECT_TRUE(doc.RegistObj(Parse(text + "\n", &doc), &reference));
        return reference;
    }

    // The reference as it stands in PDF text: object 12 of generation 0 gives 12 0 R.
    static std::string Ref(const CPDFObjRef& reference)
    {
        return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
    }

    // Loads a resource dictionary holding value under /R in category.
    CPDFObject* LoadResource(const std::string& category, const std::string& value)
    {
        // Kept in a member so that the parsed dictionary outlasts this call. The next call
        // replaces it, so a pointer taken from one load should not be used after another.
        parsed = ParseAs<CPDFDict>("<< /" + category + " << /R " + value + " >> >>", CPDFObject::kDictionary, &doc);
        EXPECT_TRUE(parsed);
        EXPECT_TRUE(resources.Load(&doc, *parsed));
        // Fetched from the loaded resources and not from the parsed text, so the caller sees what
        // the load made of the value. A missing category gives null, which KindOf reports as
        // absent.
        auto* entries = ObjectCast<CPDFDict>(resources.GetObj(&doc, category.c_str()), CPDFObject::kDictionary);
        return entries ? entries->GetObj(&doc, "R") : nullptr;
    }

    // The value reached from holder by a path of keys (names) and indexes (digits).
    CPDFObject* At(CPDFObject* holder, const std::vector<std::string>& path)
    {
        // Each step replaces holder by the value found there, and a step of the wrong type or a
        // missing entry ends the walk with null. An empty path returns the holder itself; TR then
        // 0 takes the first element of the array under TR.
        for (const std::string& step : path) {
            if (!holder)
                return nullptr;
            // The first character alone decides, so a key that starts with a digit cannot be
            // reached. The cast is needed because isdigit is undefined for negative char values.
            if (!step.empty() && isdigit(static_cast<unsigned char>(step[0]))) {
                auto* array = ObjectCast<CPDFArray>(holder, CPDFObject::kArray);
                holder = array ? array->GetObj(&doc, std::stoi(step)) : nullptr;
            } else {
                auto* dict = dynamic_cast<CPDFDict*>(holder);
                holder = dict ? dict->GetObj(&doc, step.c_str()) : nullptr;
            }
        }
        return holder;
    }

    // Declared first and so destroyed last: the parsed values and the resources, which were loaded
    // with this document, go before it.
    CreatedDoc doc;
    CPDFResDict resources;
    std::unique_ptr<CPDFDict> parsed;
};

// A function of type 2 interpolates between C0 and C1 with exponent N. Here N is 1, so the input
// 0.5 gives 0.5. The fraction in Domain also serves the tests that look at how numbers are written
// back.
const char kRamp[] = "<< /FunctionType 2 /Domain [0 0.5] /C0 [0] /C1 [1] /N 1 >>";

TEST_F(GraphicsResources, EachFamilyIsTypedAsTheRecognisersSay)
{
    struct Case
    {
        const char* category;
        std::string value;
        // Where to look below the loaded resource, in the steps At understands; empty for the
        // resource itself.
        std::vector<std::string> path;
        const char* kind;
    };
    // A std::string, since the table joins it to literals with +, which two character arrays do
    // not allow.
    const std::string ramp = kRamp;
    // Many rows differ from a neighbour in one detail that decides the outcome. CalRGB without a
    // WhitePoint stays plain, and so does a shading without a ColorSpace. A ShadingType of 2.9 is
    // not cut down to 2, while a HalftoneType of 10.0 counts as 10. Other rows show a typed holder
    // around an untyped part: an Indexed space may not be the base of another Indexed space, so
    // the inner one stays plain while the outer one is typed.
    const std::vector<Case> cases = {
        {"ColorSpace", "[/DeviceRGB]", {}, "ColorSpace/DeviceRGB"},
        {"ColorSpace", "[/CalRGB << /Gamma [2.2 2.2 2.2] >>]", {}, "plain"},
        {"ColorSpace", "[/CalGray << /WhitePoint [0.95 1 1.09] >>]", {}, "ColorSpace/CalGray"},
        {"ColorSpace", "[/Separation /Spot /DeviceCMYK " + ramp + "]", {"3"}, "Function/Type2"},
        {"ColorSpace", "[/Separation /Spot /DeviceCMYK " + ramp + "]", {"2"}, "plain"},
        {"ColorSpace", "[/Separation /Spot [/Indexed /DeviceRGB 1 <000000FFFFFF>] " + ramp + "]", {}, "ColorSpace/Separation"},
        {"ColorSpace", "[/Separation /Spot [/Indexed /DeviceRGB 1 <000000FFFFFF>] " + ramp + "]", {"2"}, "plain"},
        {"ColorSpace", "[/Separation /Spot [/CalGray << /WhitePoint [1 1 1] >>] " + ramp + "]", {"2"}, "ColorSpace/CalGray"},
        {"ColorSpace", "[/DeviceN [/A /B] /DeviceCMYK " + ramp + " << /Subtype /NChannel >>]", {}, "ColorSpace/DeviceN"},
        {"ColorSpace", "[/DeviceN [/A /B] /DeviceCMYK " + ramp + " << /Subtype /NChannel >>]", {"4"}, "plain"},
        {"ColorSpace", "[/DeviceN [/A] /DeviceCMYK " + ramp + " << /Colorants << /A [/Separation /A /DeviceGray " + ramp + "] >> >>]", {"4", "Colorants", "A"}, "ColorSpace/Separation"},
        {"ColorSpace", "[/Indexed [/Indexed /DeviceRGB 1 <000000FFFFFF>] 1 <0001>]", {}, "ColorSpace/Indexed"},
        {"ColorSpace", "[/Indexed [/Indexed /DeviceRGB 1 <000000FFFFFF>] 1 <0001>]", {"1"}, "plain"},
        {"ColorSpace", "[/Pattern /DeviceRGB]", {}, "ColorSpace/Pattern"},
        {"ColorSpace", "[/Pattern [/CalRGB << /WhitePoint [0.95 1 1.09] >>]]", {"1"}, "ColorSpace/CalRGB"},
        {"ColorSpace", "[/Pattern [/Pattern]]", {"1"}, "plain"},
        {"ExtGState", "<< /Type /ExtGState /TR [" + ramp + " /Identity] >>", {"TR", "0"}, "Function/Type2"},
        {"ExtGState", "<< /Type /Pattern >>", {}, "plain"},
        {"ExtGState", "<< /HT << /HalftoneType 1 /Frequency 60 /Angle 45 /SpotFunction /Round >> >>", {"HT"}, "Halftone/Type1"},
        {"ExtGState", "<< /HT << /HalftoneType 1 /HalftoneName (x) /Frequency 60 /Angle 45 /SpotFunction /Round >> >>", {"HT"}, "Halftone/NamedHalftone"},
        {"ExtGState", "<< /HT << /HalftoneType 5 /Default << /HalftoneType 6 /Width 2 /Height 2 >> /Cyan << /HalftoneType 5 /Default << >> >> >> >>", {"HT", "Cyan"}, "Halftone/NamedHalftone"},
        {"ExtGState", "<< /HT << /HalftoneType 5 /Default << /HalftoneType 6 /Width 2 /Height 2 >> >> >>", {"HT", "Default"}, "Halftone/Type6"},
        {"ExtGState", "<< /HT << /HalftoneType 10.0 /Xsquare 2 /Ysquare 3 >> >>", {"HT"}, "Halftone/Type10"},
        {"ExtGState", "<< /HT << /Type /ExtGState /HalftoneType 1 >> >>", {"HT"}, "plain"},
        {"Shading", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function [" + ramp + " /Name] >>", {"Function", "0"}, "Function/Type2"},
        {"Shading", "<< /ShadingType 2 /Coords [0 0 1 0] /Function " + ramp + " >>", {}, "plain"},
        {"Shading", "<< /ShadingType 2.9 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + ramp + " >>", {}, "plain"},
        {"Shading", "<< /ShadingType 3 /ColorSpace [/Pattern] /Coords [0 0 0 0 0 1] /Function " + ramp + " >>", {}, "Shading/Type3"},
        {"Shading", "<< /ShadingType 1 /ColorSpace [/CalGray << /WhitePoint [1 1 1] >>] /Function " + ramp + " >>", {"ColorSpace"}, "ColorSpace/CalGray"},
        {"Shading", "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 1 0 1 0 1 0 1 0 1] >>", {}, "plain"},
        {"Pattern", "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function " + ramp + " >> /ExtGState << /Type /Font >> >>", {"Shading"}, "Shading/Type2"},
        {"Pattern", "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function " + ramp + " >> /ExtGState << /Type /Font >> >>", {"ExtGState"}, "plain"},
        {"Pattern", "<< /PatternType 2 /Shading /Name >>", {}, "plain"},
        {"Pattern", "<< /PatternType 2 /Shading << /ColorSpace /DeviceGray >> /Matrix [1 0 0 1 0] >>", {}, "Pattern/Type2"},
        {"Pattern", "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /Resources << >> >>", {}, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.value);
        // LoadResource itself expects the load to succeed. A value that does not qualify for a
        // type is therefore no error: it is kept as it was parsed.
        CPDFObject* resource = LoadResource(c.category, c.value);
        // A path that leads nowhere gives absent, which no row expects, so a mistake in a path
        // cannot pass for plain.
        EXPECT_EQ(KindOf(At(resource, c.path)), c.kind);
    }
}

TEST_F(GraphicsResources, StreamsAreTypedAsXObjectsFunctionsShadingsAndPatterns)
{
    struct Case
    {
        const char* category;
        std::string stream;
        const char* kind;
    };
    // The first form has all it needs. The four plain ones after it each change one thing: no
    // FormType, no Matrix, a FormType of 2, no Resources. The PS row shows that an XObject of that
    // subtype needs none of these.
    const std::vector<Case> cases = {
        {"XObject", "<< /Subtype /Form /FormType 1 /BBox [0 0 10 10] /Matrix [1 0 0 1 0 0] /Resources << >> /Length 3 >>", "XObject/Form"},
        {"XObject", "<< /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 0 0] /Resources << >> /Length 3 >>", "plain"},
        {"XObject", "<< /Subtype /Form /FormType 1 /BBox [0 0 10 10] /Resources << >> /Length 3 >>", "plain"},
        {"XObject", "<< /Subtype /Form /FormType 2 /BBox [0 0 10 10] /Matrix [1 0 0 1 0 0] /Resources << >> /Length 3 >>", "plain"},
        {"XObject", "<< /Subtype /Form /FormType 1 /BBox [0 0 10 10] /Matrix [1 0 0 1 0 0] /Length 3 >>", "plain"},
        {"XObject", "<< /Subtype /PS /Length 3 >>", "XObject/PS"},
        {"Shading", "<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1] /Length 3 >>", "Shading/Type6"},
        {"Shading", "<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 2 /Decode [0 1 0 1 0 1 0 1 0 1] /Length 3 >>", "Shading/Type5"},
        {"Pattern", "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >> /Length 3 >>", "Pattern/Type1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        // The data is registered first and the category then holds only a reference, so the load
        // has to follow the reference and work on the numbered object.
        CPDFObjRef stream = Register(c.stream + "\nstream\nabc\nendstream");
        CPDFObject* resource = LoadResource(c.category, Ref(stream));
        EXPECT_EQ(KindOf(resource), c.kind);
        // Typed or not, the stream keeps its object number and its data.
        EXPECT_EQ(doc.GetObj(stream), resource);
        // Write below dereferences the pointer, so a missing resource has to end the test here.
        ASSERT_NE(resource, nullptr);
        // The source has a bare newline after the stream keyword, while the writer puts a carriage
        // return and a newline there. The search text follows the writer.
        EXPECT_NE(Write(*resource).find("stream\r\nabc"), std::string::npos) << Write(*resource);
    }
}

TEST_F(GraphicsResources, RetypedNumbersKeepTheirValues)
{
    struct Case
    {
        const char* category;
        std::string value;
        std::vector<std::string> path;
        // Pieces that have to occur somewhere in the written value; their order is not checked.
        std::vector<std::string> written;
    };
    // Whole numbers given as reals are written as integers, so OPM 1.0 becomes 1 and Width2 4.0
    // becomes 4. Real fractions survive even where an integer would be usual: LC stays 1.5 and
    // Order stays 1.5 instead of being cut to 1.
    const std::vector<Case> cases = {
        {"ExtGState", "<< /Type /ExtGState /LW 2 /OPM 1.0 /CA 0.5 /LC 1.5 /HTP [1.5 2.0] >>", {},
         {"/OPM 1", "/CA 0.5", "/LW 2", "/LC 1.5", "[1.5 2]"}},
        {"Shading", "<< /ShadingType 2.0 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " + std::string(kRamp) + " >>", {},
         {"/ShadingType 2", "/Domain [0 0.5]"}},
        {"ExtGState", "<< /BG << /FunctionType 0.0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8.0 /Order 1.5 >> >>", {"BG"},
         {"/FunctionType 0", "/BitsPerSample 8", "/Order 1.5"}},
        {"ExtGState", "<< /HT << /HalftoneType 16 /Width 2.5 /Height 3 /Width2 4.0 >> >>", {"HT"},
         {"/Width 2.5", "/Height 3", "/Width2 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CPDFObject* value = At(LoadResource(c.category, c.value), c.path);
        ASSERT_NE(value, nullptr);
        // Only a typed value proves anything here, since a plain one would never have gone through
        // the retyping.
        EXPECT_NE(KindOf(value), "plain");
        std::string text = Write(*value);
        for (const std::string& part : c.written)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        // Catches a whole number still written as a real in front of a space. One right before a
        // closing bracket would slip past this search, which is why the first case asks for [1.5
        // 2] in full.
        EXPECT_EQ(text.find(".0 "), std::string::npos) << text;
    }
}

TEST_F(GraphicsResources, DictionaryClassesAreWrittenAsDictionariesAndMeshesKeepTheirData)
{
    // An axial shading is a dictionary in PDF, yet this one comes as a stream with three bytes of
    // data. Once typed it has to be written without them.
    CPDFObjRef axial = Register("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function " +
                                std::string(kRamp) + " /Length 3 >>\nstream\nabc\nendstream");
    CPDFObject* shading = LoadResource("Shading", Ref(axial));
    ASSERT_EQ(KindOf(shading), "Shading/Type2");
    EXPECT_EQ(Write(*shading).find("stream"), std::string::npos);

    // A calculator function keeps its program in the stream data, so here the bytes have to
    // survive the typing.
    CPDFObjRef calculator = Register("<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 5 >>\nstream\n{ 1 }\nendstream");
    CPDFObject* state = LoadResource("ExtGState", "<< /BG " + Ref(calculator) + " >>");
    EXPECT_EQ(KindOf(At(state, {"BG"})), "Function/Type4");
    // Written from the numbered object and not from the state, so this also shows that the
    // document's own copy kept its program.
    EXPECT_NE(Write(*doc.GetObj(calculator)).find("stream\r\n{ 1 }"), std::string::npos);

    // A calculator function stored as a plain dictionary is written as a stream without data.
    state = LoadResource("ExtGState", "<< /BG << /FunctionType 4 /Domain [0 1] /Range [0 1] >> >>");
    CPDFObject* function = At(state, {"BG"});
    ASSERT_EQ(KindOf(function), "Function/Type4");
    // The class is one that is written as a stream. With no data to give, it still needs a Length,
    // and that is 0.
    EXPECT_NE(Write(*function).find("/Length 0"), std::string::npos);
}

// A load that fails deep inside gives back every value it typed on the way:
// the shading pattern below types its Shading (and the Separation space and
// tint transform inside it) before its ExtGState fails on a TR element that
// cannot be loaded.
TEST(GraphicsResourcesInFiles, ALoadFailingAtAnyDepthGivesTheParsedValuesBack)
{
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/graphics-deep-failure.pdf";
    // Objects are numbered by their place in this list, so 8 0 R is the last entry, whose array
    // and dictionary are never closed. Object 6 is a function stored as a stream on purpose: its
    // four bytes show later whether the data came back too.
    testsupport::WritePdf(path, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Pattern << /P1 4 0 R >> >> >>",
        "<< /PatternType 2 /Shading 5 0 R /ExtGState << /TR [" + std::string(kRamp) + " 8 0 R] >> >>",
        "<< /ShadingType 2 /ColorSpace [/Separation /Spot /DeviceRGB 6 0 R] /Coords [0 0 1 0] /Function 7 0 R >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 /Length 4 >>\nstream\ntint\nendstream",
        "<< /FunctionType 2.0 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>",
        "<< /Broken [",
    });
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
    // Getting the page sets off the typing of its resources. The failure inside the pattern must
    // not cost the page itself, so a non-null result is expected.
    CPDFPage* page = doc.GetPage(0);
    ASSERT_NE(page, nullptr) << testsupport::ErrorOf(doc);
    // These are fetched after the page, so they show what the document holds once the failed load
    // has been undone.
    CPDFObject* pattern = doc.GetObj(CPDFObjRef(4, 0));
    CPDFObject* shading = doc.GetObj(CPDFObjRef(5, 0));
    CPDFObject* tint = doc.GetObj(CPDFObjRef(6, 0));
    CPDFObject* function = doc.GetObj(CPDFObjRef(7, 0));
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(KindOf(pattern), "plain");
    EXPECT_EQ(KindOf(shading), "plain");
    EXPECT_EQ(KindOf(tint), "plain");
    EXPECT_EQ(KindOf(function), "plain");
    // Being plain again is not enough for this object: its stream data has to be there as well as
    // its entries.
    EXPECT_NE(Write(*tint).find("stream\r\ntint"), std::string::npos) << Write(*tint);
    // The space sits directly inside the shading and has no number of its own, so it is reached
    // through the restored dictionary.
    auto* colorSpace = ObjectCast<CPDFArray>(static_cast<CPDFDict*>(shading)->GetObj(&doc, "ColorSpace"), CPDFObject::kArray);
    ASSERT_NE(colorSpace, nullptr);
    EXPECT_EQ(KindOf(colorSpace), "plain");
    EXPECT_EQ(KindOf(static_cast<CPDFDict*>(pattern)->GetObj(&doc, "ExtGState")), "plain");
    EXPECT_TRUE(pattern->IsRaw() && shading->IsRaw() && tint->IsRaw()) << "they can be typed again";
}

// Loops through references end with the parsed copy; chains end at the
// nesting limits; neither runs the stack over.
TEST(GraphicsResourcesInFiles, LoopsAndDeepChainsEndWithTheParsedCopy)
{
    // Well above the nesting limit, so the last links must lie beyond the depth the typing
    // reaches. Object 10 starts the chain, objects 10 to 409 are stitching functions, and object
    // 410 is the plain ramp that ends it.
    const int chain = 400;
    // Three loops of different kind: form 5 and resources 4 name each other, function 9 lists
    // itself, and Indexed space 7 is its own base. Shading 8 is the way into the chain. The
    // positions in the list are the object numbers, so an object inserted here would shift all
    // references after it.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources 4 0 R >>",
        // Resources naming a form whose Resources are these again, a shading
        // whose stitching function holds itself, and the head of a chain.
        "<< /XObject << /X 5 0 R >> /Shading << /S 6 0 R /C 8 0 R >> /ColorSpace << /CS 7 0 R >> >>",
        "<< /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /Resources 4 0 R /Length 0 >>\nstream\n\nendstream",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 9 0 R >>",
        "[/Indexed 7 0 R 1 <00>]",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 10 0 R >>",
        "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [9 0 R] >>",
    };
    for (int i = 0; i < chain; ++i) {
        // The list holds nine objects before the loop, so step i adds object 10 + i, and the
        // function it refers to is the one after it. Step 0 writes object 10 pointing to 11.
        int next = 11 + i;
        objects.push_back("<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" +
                          std::to_string(next) + " 0 R] >>");
    }
    // Becomes object 410, the target of the last link.
    objects.push_back(kRamp);
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/graphics-loops.pdf";
    testsupport::WritePdf(path, objects);
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
    // One call loads the page and follows all the loops and the chain; a typing without a bound
    // would not come back from here.
    ASSERT_NE(doc.GetPage(0), nullptr) << testsupport::ErrorOf(doc);
    // In each loop the object that is entered first is typed, even though the reference leading
    // back to it cannot be typed a second time on the way.
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(5, 0))), "XObject/Form");
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(6, 0))), "Shading/Type2");
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(9, 0))), "Function/Type3");
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(7, 0))), "ColorSpace/Indexed");
    // The chain is typed as deep as the limit allows and stays whole below it.
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(8, 0))), "Shading/Type2");
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(10, 0))), "Function/Type3");
    // Object 409 is the last stitching function. Its being plain shows that the limit stopped the
    // typing before the end of the chain.
    EXPECT_EQ(KindOf(doc.GetObj(CPDFObjRef(9 + chain, 0))), "plain");
    EXPECT_NE(doc.GetObj(CPDFObjRef(10 + chain, 0)), nullptr);
}

TEST(ColorSpaceKinds, NamesAndTypedSpacesGiveTheirFamily)
{
    struct Case
    {
        std::string value;
        uint32_t bit;
        // Null where the value has no family, which goes with a bit of 0.
        const char* name;
    };
    // Names are matched with their case, so devicergb has no family. An array that was only parsed
    // has none either, even [/DeviceRGB]. The name Indexed alone gives 0, while the typed Indexed
    // space further down gives 512.
    const std::vector<Case> cases = {
        {"/DeviceGray", 1, "DeviceGray"}, {"/DeviceRGB", 2, "DeviceRGB"}, {"/DeviceCMYK", 4, "DeviceCMYK"},
        {"/", 512, ""}, {"/Pattern", 1024, "Pattern"}, {"/Indexed", 0, nullptr}, {"/devicergb", 0, nullptr},
        {"[/DeviceRGB]", 0, nullptr}, {"3", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::unique_ptr<CPDFObject> value = Parse(c.value + " ");
        ASSERT_TRUE(value);
        EXPECT_EQ(CPDFColorSpace::GetKindBit(value.get()), c.bit);
        const char* name = CPDFColorSpace::GetKindName(value.get());
        // A std::string cannot be built from a null pointer, so null is turned into a word that no
        // row uses as a name.
        EXPECT_EQ(name ? std::string(name) : "null", c.name ? std::string(c.name) : "null");
    }
    CreatedDoc doc;
    auto parsed = ParseAs<CPDFArray>("[/Indexed /DeviceRGB 1 <000000FFFFFF>] ", CPDFObject::kArray, &doc);
    std::unique_ptr<CPDFColorSpace> indexed = CPDFColorSpace::CreateColorSpace(&doc, *parsed, 0xFFFFFFFFu);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(CPDFColorSpace::GetKindBit(indexed.get()), 512u);
    EXPECT_STREQ(CPDFColorSpace::GetKindName(indexed.get()), "Indexed");
    // The array has four elements: the family name, the list of colorants, the alternate space and
    // the tint function.
    auto deviceN = ParseAs<CPDFArray>("[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>] ",
                                      CPDFObject::kArray, &doc);
    // The mask admits Separation only, so a DeviceN array is refused for its kind, although its
    // parts are in order.
    EXPECT_FALSE(CPDFColorSpace::CreateColorSpace(&doc, *deviceN, CPDFColorSpace::kSeparation));
    // Creating a space may take elements out of the array it is given, so a refusal has to leave
    // all four in place.
    EXPECT_EQ(deviceN->GetCount(), 4) << "a refused array keeps its elements";
}

TEST(ExtGStateCreate, PlacedPageOpacityIsWrittenInKeyOrder)
{
    CreatedDoc doc;
    CPDFExtGState state;
    // The state has to be created in the document before its entries are set.
    ASSERT_TRUE(state.Create(&doc));
    ASSERT_TRUE(state.Set_CA(0.5f));
    ASSERT_TRUE(state.Set_ca(0.5f));
    ASSERT_TRUE(state.Set_SA(false));
    std::string text = Write(state);
    // Keys are ordered by byte value and not alphabetically without case: C is 67, T is 84 and c
    // is 99, so CA comes before Type and ca after it.
    size_t ca = text.find("/CA 0.5"), type = text.find("/Type /ExtGState"), lower = text.find("/ca 0.5");
    ASSERT_NE(ca, std::string::npos) << text;
    EXPECT_LT(ca, type);
    EXPECT_LT(type, lower);
    EXPECT_NE(text.find("/SA false"), std::string::npos) << text;
}

} // namespace
