// Image XObjects, OPI dictionaries and alternate images as a template brings
// them: typed through the resource dictionary, written back with their
// values, given back whole when a load fails, bounded against loops; and the
// thumbnail's entries of the same kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFOPIDict.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "document/CPDFThumbnail.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;

namespace {

// "Class" of a typed value; "plain" for a value as read, "absent" for none.
std::string ImageKindOf(const CPDFObject* value)
{
    // Null goes first because the GetType calls at the end need a value to be called on.
    if (!value)
        return "absent";
    if (dynamic_cast<const CPDFImageXObj*>(value))
        return "Image";
    // The version name is joined on, so a test can tell which of two version dictionaries was
    // taken: "OPI1.3" against "OPI2.0".
    if (auto* opi = dynamic_cast<const CPDFOPIDict*>(value))
        return std::string("OPI") + opi->GetVersionName();
    if (dynamic_cast<const CPDFAltImage*>(value))
        return "AltImage";
    if (dynamic_cast<const CPDFFileSpec*>(value))
        return "FileSpec";
    if (auto* space = dynamic_cast<const CPDFColorSpace*>(value))
        return std::string("ColorSpace/") + space->GetSubtypeName();
    // A number as parsed answers none of these three types and falls through to "plain". That is
    // how the Position cases tell an untyped number from the typed ones in Size.
    if (value->GetType() == CPDFObject::kInteger)
        return "Integer";
    if (value->GetType() == CPDFObject::kReal)
        return "Real";
    if (value->GetType() == CPDFObject::kText)
        return "Text";
    return "plain";
}

// Builds the text of a stream object around the given entries. Length is counted from the data, so
// the default "abc" gives /Length 3; the newline before endstream is not part of it. Callers
// therefore leave Length out of their entries.
std::string Stream(const std::string& dict, const std::string& data = "abc")
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Entries only, without brackets or Length, so that Stream can wrap them and tests can append
// more. An appended /ColorSpace is then the second one in the dictionary, and the Indexed case
// relies on the later one being the one kept.
const char kImage[] = "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB";

// Gives each test a fresh document and resource dictionary. The document is declared first and so
// destroyed last, after the resources and the parsed dictionary that were built against it.
class ImageTyping : public ::testing::Test
{
protected:
    // Parses the text, hands the object to the document and returns the reference it was given,
    // ready to be spliced into other text by Ref. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    CPDFObjRef Register(const std::string& text)
    {
        CPDFObjRef reference;
        EXPECT_TRUE(doc.RegistObj(Parse(text + "\n", &doc), &reference));
        return reference;
    }

    static std::string Ref(const CPDFObjRef& reference)
    {
        return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
    }

    // Loads a resource dictionary whose XObject /R is the stream text; the
    // value under /R afterwards.
    CPDFObject* LoadImage(const std::string& stream)
    {
        // A stream can only be an indirect object in PDF, so it is registered first and the
        // dictionary names it by reference.
        CPDFObjRef reference = Register(stream);
        // Held in a member and not in a local, so the parsed dictionary is still alive while the
        // caller follows the returned pointer.
        parsed = ParseAs<CPDFDict>("<< /XObject << /R " + Ref(reference) + " >> >>", CPDFObject::kDictionary, &doc);
        EXPECT_TRUE(parsed);
        // The table tests call this many times on the same resources. Each round registers a new
        // stream and loads again, and the expectations hold only if the new /R takes the place of
        // the earlier one.
        EXPECT_TRUE(resources.Load(&doc, *parsed));
        auto* entries = ObjectCast<CPDFDict>(resources.GetObj(&doc, "XObject"), CPDFObject::kDictionary);
        return entries ? entries->GetObj(&doc, "R") : nullptr;
    }

    // The value reached from holder by a path of keys (names) and indexes (digits).
    CPDFObject* At(CPDFObject* holder, const std::vector<std::string>& path)
    {
        // An empty path returns the holder itself, which is how a case asks for the kind of the
        // image. A step that leads nowhere gives null, which ImageKindOf reports as "absent".
        for (const std::string& step : path) {
            if (!holder)
                return nullptr;
            // A step of digits alone is an index, anything else a key. In {"OPI", "1.3", "Size",
            // "1"} the dot makes "1.3" a key, while "1" picks the second element of the array. A
            // key made only of digits cannot be reached this way, and an empty step would make
            // std::stoi throw.
            if (step.find_first_not_of("0123456789") == std::string::npos) {
                auto* array = ObjectCast<CPDFArray>(holder, CPDFObject::kArray);
                holder = array ? array->GetObj(&doc, std::stoi(step)) : nullptr;
            } else {
                // The cast goes by class and not by a kind constant, so a stream such as the image
                // itself can be stepped into as well as a plain dictionary.
                auto* dict = dynamic_cast<CPDFDict*>(holder);
                holder = dict ? dict->GetObj(&doc, step.c_str()) : nullptr;
            }
        }
        return holder;
    }

    CreatedDoc doc;
    CPDFResDict resources;
    std::unique_ptr<CPDFDict> parsed;
};

// Mixes number forms on purpose of the cases below: 200.0 in Size and 271.0 in Tags are whole
// numbers written as reals, 0.5 in CropFixed is not whole, and Position holds numbers that are
// expected to stay untyped.
const std::string kOPI13 = "<< /1.3 << /Type /OPI /Version 1.3 /F (pic.tif) /Size [100 200.0] /CropRect [0 0 100 200]"
                           " /Position [0 0 0 200 100 200 100 0] /CropFixed [0 0.5 100 200] /Comments (note)"
                           " /Tags [270 (text) 271.0 (more)] >> >>";

} // namespace

TEST_F(ImageTyping, EntriesAreTypedAsTheRecognisersSay)
{
    struct Case
    {
        // Text appended to kImage; the path then starts at the loaded image.
        std::string entries;
        std::vector<std::string> path;
        const char* kind;
    };
    const std::string mask = "<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 1 /ImageMask true /Length 1 >>";
    // Several rows share one dictionary and look at different depths of it. With kOPI13, Size
    // element 1 (200.0) becomes an Integer, CropFixed element 1 (0.5) a Real, Tags element 2
    // (271.0) an Integer, and the tag text next to it stays as read. A refused OPI is expected to
    // be "plain" while the image around it still loads, since the path is walked through that
    // image.
    const std::vector<Case> cases = {
        {"", {}, "Image"},
        {"", {"Width"}, "Integer"},
        {"", {"ColorSpace"}, "plain"},
        {"/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]", {"ColorSpace"}, "ColorSpace/Indexed"},
        {"/ColorSpace [/Pattern /DeviceRGB]", {"ColorSpace"}, "plain"},
        {"/Mask [0 10 0 10 0 10]", {"Mask"}, "plain"},
        {"/OPI " + kOPI13, {"OPI"}, "OPI1.3"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "Size", "1"}, "Integer"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "CropRect", "3"}, "Integer"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "Position", "1"}, "plain"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "CropFixed", "1"}, "Real"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "Comments"}, "Text"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "Tags", "2"}, "Integer"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "Tags", "1"}, "plain"},
        {"/OPI " + kOPI13, {"OPI", "1.3", "F"}, "plain"},
        {"/OPI << /1.3 << /Type /OPI /Version 1.30 /F << /Type /Filespec /F (pic.tif) >> /Size [1 1] /CropRect [0 0 1 1] /Position [0 0 0 1 1 1 1 0] >> >>",
         {"OPI", "1.3", "F"}, "FileSpec"},
        // Without Position, or of another version, 1.3 does not recognise it.
        {"/OPI << /1.3 << /Version 1.3 /F (pic.tif) /Size [1 1] /CropRect [0 0 1 1] >> >>", {"OPI"}, "plain"},
        {"/OPI << /1.3 << /Version 1.31 /F (pic.tif) /Size [1 1] /CropRect [0 0 1 1] /Position [] >> >>", {"OPI"}, "plain"},
        {"/OPI << /2.0 << /Version 2 /F (pic.tif) /Inks [/monochrome /Cyan 0.5] >> >>", {"OPI"}, "OPI2.0"},
        {"/OPI << /2.0 << /Version 2 /F (pic.tif) /Inks [/monochrome /Cyan 0.5] >> >>", {"OPI", "2.0", "Inks", "2"}, "Real"},
        {"/OPI << /2.0 << /Version 2 /F (pic.tif) /Inks /full_color >> >>", {"OPI"}, "OPI2.0"},
        // An ink without its tint fails the load: the OPI value stays as read.
        {"/OPI << /2.0 << /Version 2 /F (pic.tif) /Inks [/monochrome /Cyan 0.5 /Magenta] >> >>", {"OPI"}, "plain"},
        {"/OPI << /2.0 << /Version 2 /F (pic.tif) /Inks [/monochrome /Cyan 0.5 /Magenta] >> >>", {"OPI", "2.0", "Inks", "2"}, "plain"},
        // Both versions: 1.3 wins and 2.0 stays as read.
        {"/OPI << /1.3 << /Version 1.3 /F (a) /Size [1 1] /CropRect [0 0 1 1] /Position [] >> /2.0 << /Version 2 /F (b) >> >>", {"OPI"}, "OPI1.3"},
        {"/Alternates [<< /Image << /Width 1 >> >> 7]", {"Alternates", "0"}, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        CPDFObject* image = LoadImage(Stream(std::string(kImage) + " " + c.entries));
        EXPECT_EQ(ImageKindOf(At(image, c.path)), c.kind);
    }
}

TEST_F(ImageTyping, MasksAndAlternatesAreImagesUnderTheirOwnNumbers)
{
    // The parts are registered before the image, because its text needs their object numbers.
    CPDFObjRef mask = Register(Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray"));
    CPDFObjRef alternate = Register(Stream(kImage));
    // A whole number written as a real and stored as an object of its own, so the test can follow
    // both its typing and its number.
    CPDFObjRef width = Register("2.0");
    CPDFObject* image = LoadImage(Stream("/Type /XObject /Subtype /Image /Width " + Ref(width) +
                                         " /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask " + Ref(mask) +
                                         " /Alternates [<< /Image " + Ref(alternate) + " /DefaultForPrinting true >>]"));
    // Must stop the test here: the static_cast below is only valid if the value really is an
    // image.
    ASSERT_EQ(ImageKindOf(image), "Image");
    auto* typed = static_cast<CPDFImageXObj*>(image);
    EXPECT_EQ(ImageKindOf(doc.GetObj(mask)), "Image");
    // The same pointer from both sides shows that the typed mask took the place of the parsed one
    // under its number, and that the image does not hold a second copy.
    EXPECT_EQ(typed->Get_Mask(), doc.GetObj(mask));
    EXPECT_EQ(ImageKindOf(doc.GetObj(width)), "Integer") << "an indirect Width keeps its number";
    CPDFObjRef widthRef;
    // The getter returns the resolved object and reports through its argument the reference it was
    // reached by.
    EXPECT_EQ(typed->Get_Width(&widthRef), doc.GetObj(width));
    EXPECT_EQ(widthRef, width);
    auto* alternates = typed->Get_Alternates();
    ASSERT_TRUE(alternates);
    // The array element is a direct dictionary without a number, so it is typed in place inside
    // the array; only the image it names lives under its own number.
    auto* alt = dynamic_cast<CPDFAltImage*>(alternates->GetObj(&doc, 0));
    ASSERT_TRUE(alt);
    CPDFObjRef altRef;
    EXPECT_EQ(static_cast<CPDFObject*>(alt->Get_Image(&altRef)), doc.GetObj(alternate));
    EXPECT_EQ(altRef, alternate);
    std::string written = Write(*typed);
    // The reference has to survive writing. Were the value put inline, the text would read /Width
    // 2 and the link to the shared object would be lost.
    EXPECT_NE(written.find("/Width " + Ref(width)), std::string::npos) << written;
    EXPECT_NE(written.find("stream\r\nabc"), std::string::npos) << written;
    // The object was read as 2.0, so finding "2" but not "2.0" shows that the Integer took over
    // and not just the old text.
    EXPECT_NE(Write(*doc.GetObj(width)).find("2"), std::string::npos);
    EXPECT_EQ(Write(*doc.GetObj(width)).find("2.0"), std::string::npos) << "a whole number is written as one";

    // A copy carries entries and data.
    CreatedDoc other;
    // The copy gets the target document first and the source second, and has to belong to the
    // target.
    std::unique_ptr<CPDFObject> copy = typed->Duplicate(&other, &doc);
    auto* copied = dynamic_cast<CPDFImageXObj*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOwner(), &other);
    // Built from pointer and length, since stream data is bytes and need not end in a zero.
    EXPECT_EQ(std::string(copied->GetData(), static_cast<size_t>(copied->GetDataLength())), "abc");
}

TEST_F(ImageTyping, AFormTypesItsOPI)
{
    // Here the version is written 2.0 where the image cases write 2, and both are expected to be
    // recognised. The tag number 1.0 ends as an Integer, as it does for an image.
    CPDFObject* form = LoadImage(Stream("/Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /Resources << >>"
                                        " /OPI << /2.0 << /Version 2.0 /F (pic.tif) /Tags [1.0 (a)] >> >>"));
    ASSERT_TRUE(dynamic_cast<CPDFFormXObj*>(form));
    EXPECT_EQ(ImageKindOf(static_cast<CPDFFormXObj*>(form)->Get_OPI()), "OPI2.0");
    EXPECT_EQ(ImageKindOf(At(form, {"OPI", "2.0", "Tags", "0"})), "Integer");
}

TEST_F(ImageTyping, StreamsThatAreNoImagesStayAsRead)
{
    // What sets these apart from kImage: the first has no BitsPerComponent, the second says /Type
    // /Image in place of /XObject, the third gives Width as a string. LoadImage still expects the
    // resource dictionary to load, so a stream that is not recognised is left alone and is no
    // failure.
    for (const std::string& entries : {std::string("/Subtype /Image /Width 1 /Height 1 /ImageMask true"),
                                       std::string("/Type /Image /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8"),
                                       std::string("/Subtype /Image /Width (1) /Height 1 /BitsPerComponent 8")}) {
        SCOPED_TRACE(entries);
        CPDFObject* value = LoadImage(Stream(entries));
        EXPECT_EQ(ImageKindOf(value), "plain");
        ASSERT_TRUE(value);
        EXPECT_NE(Write(*value).find("stream\r\nabc"), std::string::npos);
    }
}

// A load that fails inside (an alternate image whose Mask cannot be loaded)
// gives every value back as read; loops and deep chains of masks end with
// the parsed copy.
TEST(ImageTypingInFiles, FailuresGiveTheParsedValuesBackAndChainsEnd)
{
    const int chain = 40;
    // The position in this list fixes the object number: the first entry is object 1. Object 4 is
    // the broken image, with mask 5 and alternate 6; the list in 6 reaches the unreadable 49, so
    // the failure starts two levels below 4. Object 7 is its own mask.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Broken 4 0 R /Loop 7 0 R /Chain 8 0 R >> >> >>",
        Stream(std::string(kImage) + " /Mask 5 0 R /Alternates [<< /Image 6 0 R >>]"),
        Stream(std::string(kImage) + " /ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]"),
        // 999 is no object of the file (a null); 49 is one that cannot be read.
        Stream(std::string(kImage) + " /Alternates [999 0 R 49 0 R]"),
        Stream(std::string(kImage) + " /Mask 7 0 R"),
    };
    // Object 8 + i gets mask 9 + i, so the chain runs from 8 to 47 and ends at 48, the image
    // without a mask pushed next. Object 49 is the text that breaks off inside an array.
    for (int i = 0; i < chain; ++i)
        objects.push_back(Stream(std::string(kImage) + " /Mask " + std::to_string(9 + i) + " 0 R"));
    objects.push_back(Stream(kImage));
    objects.push_back("<< /Broken [");
    // Pins the numbering. An object added or removed above would shift the numbers written out by
    // hand here, such as 49 in the alternates and 15 and 16 in the checks.
    ASSERT_EQ(objects.size(), 49u);
    std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/image-typing.pdf";
    testsupport::WritePdf(path, objects);
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, path.c_str())) << testsupport::ErrorOf(doc);
    // Between Open and the checks this is the step that brings in the page with its resources, so
    // the typing has to happen here.
    ASSERT_NE(doc.GetPage(0), nullptr) << testsupport::ErrorOf(doc);
    // Object 5 is a sound image by itself, yet it is expected back as parsed because the load of 4
    // that typed it failed. Being raw as well as plain shows that the parsed value is there again.
    for (int broken : {4, 5, 6}) {
        CPDFObject* value = doc.GetObj(CPDFObjRef(broken, 0));
        EXPECT_EQ(ImageKindOf(value), "plain") << broken;
        ASSERT_TRUE(value);
        EXPECT_TRUE(value->IsRaw()) << broken;
        EXPECT_NE(Write(*value).find("stream\r\nabc"), std::string::npos) << broken;
    }
    auto* indexed = static_cast<CPDFDict*>(doc.GetObj(CPDFObjRef(5, 0)))->GetObj(&doc, "ColorSpace");
    EXPECT_EQ(ImageKindOf(indexed), "plain") << "the colour space typed on the way is given back";
    // Its mask leads straight back to itself, so reaching this check at all shows that the load
    // ended.
    EXPECT_EQ(ImageKindOf(doc.GetObj(CPDFObjRef(7, 0))), "Image");
    EXPECT_EQ(ImageKindOf(doc.GetObj(CPDFObjRef(8, 0))), "Image");
    // Counting 8 as the first, 15 is the eighth image in the chain and the last one typed; 16
    // would be the ninth. Unlike the unreadable object, reaching the limit does not undo the
    // images above it, so 8 stays an Image.
    EXPECT_EQ(ImageKindOf(doc.GetObj(CPDFObjRef(15, 0))), "Image");
    EXPECT_EQ(ImageKindOf(doc.GetObj(CPDFObjRef(16, 0))), "plain") << "past the nesting limit";
    std::remove(path.c_str());
}

TEST(ImageTypingThumbnail, AThumbnailTypesItsOPIMaskAndAlternates)
{
    CreatedDoc doc;
    CPDFObjRef mask, alternate;
    // Both are registered ahead of the thumbnail so that their object numbers can go into its
    // text.
    ASSERT_TRUE(doc.RegistObj(Parse(Stream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray") + "\n", &doc), &mask));
    ASSERT_TRUE(doc.RegistObj(Parse(Stream(kImage) + "\n", &doc), &alternate));
    // The text has neither Type nor Subtype: the thumbnail is loaded directly by its own class and
    // not found through a resource dictionary.
    auto parsed = ParseAs<CPDFStream>(
        Stream("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /OPI " + kOPI13 + " /Mask " +
               std::to_string(mask.objNum) + " 0 R /Alternates [<< /Image " + std::to_string(alternate.objNum) +
               " 0 R >> (other)]") + "\n",
        CPDFObject::kStream, &doc);
    ASSERT_TRUE(parsed);
    CPDFThumbnail thumbnail;
    ASSERT_TRUE(thumbnail.Load(&doc, *parsed));
    ASSERT_TRUE(thumbnail.Get_OPI());
    EXPECT_EQ(thumbnail.Get_OPI()->GetVersion(), CPDFOPIDict::kOPI13);
    EXPECT_EQ(ImageKindOf(thumbnail.Get_Mask()), "Image");
    ASSERT_TRUE(thumbnail.Get_Alternates());
    EXPECT_EQ(ImageKindOf(thumbnail.Get_Alternates()->GetObj(&doc, 0)), "AltImage");
    EXPECT_EQ(ImageKindOf(doc.GetObj(alternate)), "Image");
    // The string "(other)" in the list is no alternate image; it stays as read and does not make
    // the load fail.
    EXPECT_EQ(ImageKindOf(thumbnail.Get_Alternates()->GetObj(&doc, 1)), "plain");
}
