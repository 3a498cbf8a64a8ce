// Image files made into image XObjects: each importer's dictionaries, colour,
// encoding and natural size, judged by pdfimages on a saved page and by a
// pixel comparison with the source file; and the failures of each importer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <sstream>

#include <tiffio.h>
#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFMatrix.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "pdfdoc/CPDFDriver.h"

using objtest::CreatedDoc;
using objtest::Write;
using testsupport::ErrorText;
using testsupport::HasTool;
using testsupport::ReadFile;
using testsupport::RunCommand;

namespace {

// The name may carry an ImageMagick page selector, as "tiff-g4-3pages.tif[2]" does, so the result
// is for the command-line tools as well as for opening a file.
std::string Image(const std::string& name)
{
    return testsupport::Fixture("images/" + name);
}

// The process id keeps test processes that run side by side from writing over each other. Within
// one process the same name gives the same path again, so a caller removes its file when it is
// done with it.
std::string ImportPath(const std::string& name)
{
    const char* folder = getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/imageimport-" + std::to_string(getpid()) + "-" + name;
}

// Adds nothing to the base but its inherited constructors; Save needs a driver object only to call
// AddContents.
class PageDriver : public CPDFDriver
{
public:
    using CPDFDriver::CPDFDriver;
};

// One import: the image, its natural size and the document's error record.
struct Imported
{
    // Declared before the image because members are destroyed in reverse order: the image goes
    // first, while the document it was made for still exists.
    CreatedDoc doc;
    // Null after a failed import, and null again once Save has moved the image into the page's
    // resources.
    std::unique_ptr<CPDFImageXObj> image;
    // Filled in by the import through a reference. Save draws with it, and the natural size test
    // reads the width from value 0 and the height from value 3.
    CPDFMatrix matrix;

    // The import runs in the body, not in an initializer for image, because matrix is declared
    // after image and must be constructed before it is passed by reference. Positions count from
    // 0, so the default takes the first image.
    Imported(const std::string& path, long position = 0, bool mask = false)
    {
        image = CPDFImageXObj::CreateImageXObj(path.c_str(), &doc, position, matrix, mask);
    }
    // Gives an empty string after an import that recorded nothing, which is what the tests of good
    // files compare with.
    std::string Error() const { return ErrorText(doc.GetError()); }
    // The dictionary as written (without its data).
    std::string Dict() const { return image ? Write(static_cast<const CPDFDict&>(*image)) : ""; }

    // Draws the image at its natural size on a new page and saves the
    // document; the path of the file.
    std::string Save(const std::string& name)
    {
        // Save can be called once per import, since it gives the image away. Anything asked of the
        // image, such as Dict, has to come before it.
        EXPECT_TRUE(doc.CreatePage());
        CPDFPage* page = doc.GetPage(0);
        CPDFResDict* resources = page ? page->Get_Resources() : nullptr;
        // The checks here are EXPECT, since ASSERT returns without a value and cannot stand in a
        // function that returns a string. The explicit return below is what keeps the null pointer
        // from being used.
        EXPECT_TRUE(resources);
        if (!resources)
            return "";
        // Ownership passes to the resources here and the image member becomes null. The name has
        // to be the one that AddExtObj draws below, or the page would refer to a resource it does
        // not have.
        EXPECT_TRUE(resources->AddResource(CPDFName("Im1"), std::move(image)));
        CPDFGraphObjs drawing;
        // PDF paints an image into the unit square, so the matrix must come before the image to
        // stretch that square to the natural size. The q and Q around it keep the change of
        // coordinates to this one drawing.
        drawing.Add_q().Add_cmFromMatrix(matrix);
        drawing.AddExtObj("Im1");
        drawing.Add_Q();
        PageDriver driver(nullptr);
        EXPECT_TRUE(driver.AddContents(&doc, page, drawing, true));
        std::string path = ImportPath(name + ".pdf");
        // The flush is tried only when the save succeeded. Both must be done before returning,
        // because the judging tools open the file by its path from other processes.
        EXPECT_TRUE(doc.Save(path.c_str()) && doc.Flush()) << testsupport::ErrorOf(doc);
        return path;
    }
};

// "type width height color comp bpc enc" of the first image pdfimages lists.
std::string ListImage(const std::string& pdf)
{
    // Error output is merged in so that a complaint of the tool turns up in the failed comparison
    // instead of being lost.
    std::string listing = RunCommand("pdfimages -list '" + pdf + "' 2>&1");
    // Skips the column titles and the line of dashes: the search finds the dashes, then the
    // newline that ends them, and starts one past it. Without dashes both searches give npos, and
    // npos + 1 wraps to 0, so the whole text is parsed and the comparison fails on its words.
    std::istringstream in(listing.substr(listing.find('\n', listing.find("-----")) + 1));
    // Reads the first nine columns of the row. A missing row leaves them empty, and the result is
    // then only spaces, which matches no expected text.
    std::string page, number, type, width, height, color, comp, bpc, enc;
    in >> page >> number >> type >> width >> height >> color >> comp >> bpc >> enc;
    // Page and number are read only to get past them. A row "1 0 image 37 23 gray 1 1 ccitt ..."
    // becomes "image 37 23 gray 1 1 ccitt".
    return type + " " + width + " " + height + " " + color + " " + comp + " " + bpc + " " + enc;
}

// The number of pixels that differ between the image pdfimages extracts as
// PNG and the reference file; -1 when a tool fails.
long DifferingPixels(const std::string& pdf, const std::string& reference)
{
    // The prefix is the same for every call, so the extracted file is removed after the
    // comparison; otherwise a failed extraction could be judged by the picture of an earlier case.
    std::string prefix = ImportPath("extracted");
    RunCommand("pdfimages -png '" + pdf + "' '" + prefix + "'");
    std::string extracted = prefix + "-000.png";
    // The AE metric counts the pixels that differ at all. compare prints the number on its error
    // output, hence the redirection, and "null:" throws away the difference picture it would
    // otherwise write.
    std::string count = RunCommand("compare -metric AE '" + reference + "' '" + extracted + "' null: 2>&1");
    std::remove(extracted.c_str());
    try {
        // Only the leading number is read. Text that does not start with one, such as an error
        // message, makes stol throw.
        return std::stol(count);
    } catch (...) {
        // The tool's own words become the failure message. The -1 then also fails the caller's
        // comparison with 0.
        ADD_FAILURE() << count;
        return -1;
    }
}

// The decoded data of the object that holds the first image (qpdf).
std::string ImageData(const std::string& pdf, std::string* dict = nullptr)
{
    // pdfimages knows which object holds the image and qpdf can show any object by number, so the
    // first tool's listing supplies the argument for the second.
    std::string listing = RunCommand("pdfimages -list '" + pdf + "'");
    std::istringstream in(listing.substr(listing.find('\n', listing.find("-----")) + 1));
    std::string field, object;
    // The object number is the eleventh column, after page, num, type, width, height, color, comp,
    // bpc, enc and interp. Each pass overwrites the last word, so the eleventh one remains; a
    // shorter row leaves its last word instead.
    for (int i = 0; i < 11 && in >> field; ++i)
        object = field;
    // For a stream, qpdf shows the dictionary here, not the data. IndexedRGB needs it to find the
    // palette.
    if (dict)
        *dict = RunCommand("qpdf --show-object=" + object + " '" + pdf + "'");
    // The filters are undone by qpdf, so what comes back are packed samples in the image's own bit
    // depth, with each row filled up to a whole byte.
    return RunCommand("qpdf --show-object=" + object + " --filtered-stream-data '" + pdf + "'");
}

// The samples of a reference file as ImageMagick reads them ("rgb" or "gray" at depth).
std::string Samples(const std::string& reference, const char* format, int depth)
{
    // The output is raw samples without a header, so it can be compared as a string with the
    // decoded image data. At a depth of 16 each sample takes two bytes, and PDF puts the high byte
    // first.
    return RunCommand("convert '" + reference + "' -depth " + std::to_string(depth) + " " + format + ":-");
}

// Red, green, blue per pixel of a 1-bit Indexed image, its indices looked up
// in its lookup stream.
std::string IndexedRGB(const std::string& pdf, int width)
{
    // One call fetches both the packed indices and the dictionary text that leads to the palette.
    std::string dict;
    std::string indices = ImageData(pdf, &dict);
    // The text from here on reads like "/Indexed /DeviceRGB 1 12 0 R", so the fourth word is the
    // object number of the lookup, 12 in this example. The lookup must be an indirect object for
    // this to work. Without an Indexed colour space, substr throws.
    size_t indexed = dict.find("/Indexed");
    std::istringstream in(dict.substr(indexed));
    std::string family, base, highest, lookupObject;
    in >> family >> base >> highest >> lookupObject;
    std::string lookup = RunCommand("qpdf --show-object=" + lookupObject + " --filtered-stream-data '" + pdf + "'");
    std::string rgb;
    // Rows start on a byte boundary. A width of 37 gives (37 + 7) / 8 = 5 bytes, of which the last
    // 3 bits are padding that the inner loop never reads.
    size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    // The height is not passed in but follows from the data: 23 rows of 5 bytes are 115 bytes, and
    // the loop ends when the row start reaches that.
    for (size_t row = 0; row * rowBytes < indices.size(); ++row) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit. For x = 10 this takes byte 1 of the row and
            // shifts by 7 - 2 = 5.
            int index = (static_cast<uint8_t>(indices[row * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
            // A palette entry is three bytes, so index 1 takes bytes 3 to 5 of the lookup.
            rgb += lookup.substr(static_cast<size_t>(index) * 3, 3);
        }
    }
    return rgb;
}

// These are the tools that ListImage, DifferingPixels and ImageData start.
bool HasJudges()
{
    return testsupport::HaveTools({"pdfimages", "compare", "qpdf"});
}

} // namespace

// Each kind of file as pdfimages sees the saved image; lossless kinds give
// back the source's pixels exactly.
TEST(ImageImport, EachKindOfFileGivesItsImage)
{
    // Leaves before any import when the tools are not there, since nothing here could then be
    // judged.
    if (!HasJudges())
        return;
    struct Case
    {
        const char* file;
        // Counted from 0, while the "[2]" in a reference is ImageMagick's count, also from 0; both
        // must name the same page.
        long position;
        // A request, not a promise: the 1-bit files asked for as masks are listed as stencils, but
        // the 8-bit grey JPEG stays an ordinary grey image.
        bool mask;
        // Compared word for word with ListImage. A stencil has no colour, which pdfimages shows as
        // "-".
        const char* listed;
        // The file whose pixels the extracted image must equal; null for lossy kinds.
        const char* reference;
        // How the pixels are judged: pdfimages -png, which gives 1-bit images
        // without their palette and 16-bit ones in eight bits; else the data as
        // qpdf decodes it against the reference's samples, or looked up
        // through the Indexed palette.
        enum Judge { kExtracted, kSamples16, kIndexed1 } judge = kExtracted;
    };
    // Rows that end early get the default judge. Several files share one reference on purpose: the
    // top-down, V5 header and 32-bit BMP files must give the pixels of the plain 24-bit one, and
    // the fax-coded TIFF files those of the uncompressed one, so a wrong row order, offset or bit
    // sense shows up as differing pixels.
    const Case cases[] = {
        {"bmp-1bit.bmp", 0, false, "image 37 23 gray 1 1 ccitt", "bmp-1bit.bmp"},
        {"bmp-1bit-white-black.bmp", 0, false, "image 37 23 gray 1 1 ccitt", "bmp-1bit-white-black.bmp"},
        {"bmp-1bit.bmp", 0, true, "stencil 37 23 - 1 1 ccitt", nullptr},
        {"bmp-1bit-red-blue.bmp", 0, false, "image 37 23 index 1 1 image", "bmp-1bit-red-blue.bmp", Case::kIndexed1},
        {"bmp-4bit.bmp", 0, false, "image 37 23 index 1 4 image", "bmp-4bit.bmp"},
        {"bmp-4bit-3colours.bmp", 0, false, "image 37 23 index 1 4 image", "bmp-4bit-3colours.bmp"},
        {"bmp-8bit.bmp", 0, false, "image 37 23 index 1 8 image", "bmp-8bit.bmp"},
        {"bmp-24bit-300dpi.bmp", 0, false, "image 37 23 rgb 3 8 image", "bmp-24bit-300dpi.bmp"},
        {"bmp-24bit-topdown.bmp", 0, false, "image 37 23 rgb 3 8 image", "bmp-24bit-300dpi.bmp"},
        {"bmp-24bit-v5-header.bmp", 0, false, "image 37 23 rgb 3 8 image", "bmp-24bit-300dpi.bmp"},
        {"bmp-32bit.bmp", 0, false, "image 37 23 rgb 3 8 image", "bmp-24bit-300dpi.bmp"},
        {"bmp-16bit.bmp", 0, false, "image 37 23 rgb 3 8 image", "bmp-16bit.bmp"},
        {"bmp-gap-before-pixels.bmp", 0, false, "image 37 23 gray 1 1 ccitt", "bmp-1bit.bmp"},
        {"png-rgb8.png", 0, false, "image 37 23 rgb 3 8 image", "png-rgb8.png"},
        {"png-rgb8-interlaced.png", 0, false, "image 37 23 rgb 3 8 image", "png-rgb8.png"},
        {"png-rgb16.png", 0, false, "image 37 23 rgb 3 16 image", "png-rgb16.png", Case::kSamples16},
        {"png-palette8.png", 0, false, "image 37 23 index 1 8 image", "png-palette8.png"},
        {"png-palette1.png", 0, false, "image 37 23 index 1 1 image", "png-palette1.png", Case::kIndexed1},
        {"png-gray8.png", 0, false, "image 37 23 gray 1 8 image", "png-gray8.png"},
        {"png-gray16.png", 0, false, "image 37 23 gray 1 16 image", "png-gray16.png", Case::kSamples16},
        {"png-gray2.png", 0, false, "image 37 23 gray 1 2 image", "png-gray2.png"},
        {"png-gray1.png", 0, false, "image 37 23 gray 1 1 ccitt", "png-gray1.png"},
        {"png-gray1.png", 0, true, "stencil 37 23 - 1 1 ccitt", nullptr},
        {"tiff-g4-3pages.tif", 2, false, "image 37 23 gray 1 1 ccitt", "tiff-g4-3pages.tif[2]"},
        {"tiff-g4-3pages.tif", 0, true, "stencil 37 23 - 1 1 ccitt", nullptr},
        {"tiff-g3-2d.tif", 0, false, "image 37 23 gray 1 1 ccitt", "tiff-bw-none.tif"},
        {"tiff-g3-1d.tif", 0, false, "image 37 23 gray 1 1 ccitt", "tiff-bw-none.tif"},
        {"tiff-bw-none.tif", 0, false, "image 37 23 gray 1 1 ccitt", "tiff-bw-none.tif"},
        {"tiff-rgb-deflate.tif", 0, false, "image 37 23 rgb 3 8 image", "tiff-rgb-deflate.tif"},
        {"tiff-gray-packbits.tif", 0, false, "image 37 23 gray 1 8 image", "tiff-gray-packbits.tif"},
        {"tiff-rgb-jpeg.tif", 0, false, "image 37 23 rgb 3 8 jpeg", nullptr},
        {"tiff-cmyk.tif", 0, false, "image 37 23 cmyk 4 8 image", nullptr},
        {"tiff-palette8.tif", 0, false, "image 37 23 index 1 8 image", "tiff-palette8.tif"},
        {"tiff-rgb16.tif", 0, false, "image 37 23 rgb 3 16 image", "tiff-rgb16.tif", Case::kSamples16},
        {"tiff-rgb-separate.tif", 0, false, "image 37 23 rgb 3 8 image", "tiff-rgb-deflate.tif"},
        {"jpeg-baseline.jpg", 0, false, "image 37 23 rgb 3 8 jpeg", nullptr},
        {"jpeg-progressive.jpg", 0, false, "image 37 23 rgb 3 8 jpeg", nullptr},
        {"jpeg-gray.jpg", 0, true, "image 37 23 gray 1 8 jpeg", nullptr},
        {"jpeg-ycck.jpg", 0, false, "image 37 23 cmyk 4 8 jpeg", nullptr},
        {"jpeg-cmyk-adobe.jpg", 0, false, "image 37 23 cmyk 4 8 jpeg", nullptr},
    };
    for (const Case& c : cases) {
        // The same file appears in more than one row, so mask and position are needed to tell
        // which row failed.
        SCOPED_TRACE(std::string(c.file) + (c.mask ? " mask" : "") + " at " + std::to_string(c.position));
        Imported imported(Image(c.file), c.position, c.mask);
        // Stops the whole test, not just this row, because Save would go on to move a null image.
        ASSERT_TRUE(imported.image) << imported.Error();
        EXPECT_EQ(imported.Error(), "");
        // The PDF is named after the source, as in "bmp-1bit.bmp.pdf". Rows with the same file
        // reuse the path, so it is removed at the end of each pass.
        std::string pdf = imported.Save(c.file);
        // Checks the structure of the whole file, which pdfimages might read past without a word.
        std::string qpdf = RunCommand("qpdf --check '" + pdf + "' 2>&1");
        EXPECT_EQ(qpdf.find("WARNING"), std::string::npos) << qpdf;
        EXPECT_EQ(ListImage(pdf), c.listed);
        if (c.judge == Case::kSamples16) {
            // The reference has to be read with as many channels as the image holds, and the
            // expected listing tells which: "image 37 23 gray 1 16 image" asks for one, the rgb
            // row for three. The strings are compared inside EXPECT_TRUE, so a mismatch does not
            // print thousands of binary bytes.
            bool gray = std::string(c.listed).find("gray") != std::string::npos;
            EXPECT_TRUE(ImageData(pdf) == Samples(Image(c.reference), gray ? "gray" : "rgb", 16));
        } else if (c.judge == Case::kIndexed1) {
            // The palette has been applied by now, so the order of its entries does not matter,
            // only the colour that each pixel ends up with. The width is that of the fixtures
            // listed above.
            EXPECT_TRUE(IndexedRGB(pdf, 37) == Samples(Image(c.reference), "rgb", 8));
        } else if (c.reference) {
            // Rows without a reference are judged by their listing and the qpdf check alone.
            EXPECT_EQ(DifferingPixels(pdf, Image(c.reference)), 0);
        }
        std::remove(pdf.c_str());
    }
}

// The entries each importer writes: colour, Decode, filter and its
// parameters (the fax coder keeps the samples' sense in Decode).
TEST(ImageImport, DictionariesCarryColourDecodeAndFilter)
{
    struct Case
    {
        const char* file;
        long position;
        bool mask;
        // Plain pieces of the written dictionary. The space that ends "/DeviceRGB 1 " matters:
        // without it a highest index of 15 or 255 would start the same way and match too.
        std::vector<std::string> present;
        // Also searched as plain pieces, so "/Decode" rules out "/DecodeParms" as well. It does
        // not hit "/DCTDecode" or "/FlateDecode", where no slash stands before the D of Decode.
        std::vector<std::string> absent;
    };
    // K tells the fax coding: -1 is Group 4, 0 is one-dimensional Group 3 and a positive value is
    // mixed Group 3. The Group 3 files keep their own coding, while a 1-bit BMP gets Group 4. The
    // number after /DeviceRGB is the highest index, not the count, so three colours give 2 even at
    // 4 bits per pixel.
    const Case cases[] = {
        {"bmp-1bit.bmp", 0, false, {"/ColorSpace /DeviceGray", "/Filter /CCITTFaxDecode", "/K -1", "/Columns 37"}, {"/ImageMask"}},
        {"bmp-1bit.bmp", 0, true, {"/ImageMask true", "/Filter /CCITTFaxDecode"}, {"/ColorSpace"}},
        {"bmp-1bit-red-blue.bmp", 0, false, {"/ColorSpace [/Indexed /DeviceRGB 1 ", "/BitsPerComponent 1", "/Filter /FlateDecode"}, {"/Decode"}},
        {"bmp-4bit-3colours.bmp", 0, false, {"/ColorSpace [/Indexed /DeviceRGB 2 ", "/BitsPerComponent 4"}, {}},
        {"bmp-16bit.bmp", 0, false, {"/ColorSpace /DeviceRGB", "/BitsPerComponent 8", "/Filter /FlateDecode"}, {}},
        {"png-palette1.png", 0, false, {"/ColorSpace [/Indexed /DeviceRGB 1 ", "/BitsPerComponent 1"}, {"/Filter"}},
        {"png-gray16.png", 0, false, {"/ColorSpace /DeviceGray", "/BitsPerComponent 16", "/Filter /FlateDecode"}, {}},
        {"png-gray1.png", 0, true, {"/ImageMask true", "/Filter /CCITTFaxDecode"}, {"/ColorSpace"}},
        {"tiff-g4-3pages.tif", 1, false, {"/ColorSpace /DeviceGray", "/K -1"}, {}},
        {"tiff-g4-3pages.tif", 2, true, {"/ImageMask true", "/K -1"}, {"/ColorSpace"}},
        {"tiff-g3-2d.tif", 0, false, {"/K 1", "/Filter /CCITTFaxDecode"}, {}},
        {"tiff-g3-1d.tif", 0, false, {"/K 0", "/Filter /CCITTFaxDecode"}, {}},
        {"tiff-gray-packbits.tif", 0, false, {"/Filter /RunLengthDecode", "/ColorSpace /DeviceGray"}, {"/DecodeParms"}},
        {"tiff-rgb-deflate.tif", 0, false, {"/Filter /FlateDecode", "/ColorSpace /DeviceRGB"}, {"/DecodeParms"}},
        {"tiff-rgb-jpeg.tif", 0, false, {"/Filter /DCTDecode", "/ColorSpace /DeviceRGB"}, {}},
        {"tiff-palette8.tif", 0, false, {"/ColorSpace [/Indexed /DeviceRGB 255 ", "/Filter /FlateDecode"}, {}},
        {"tiff-cmyk.tif", 0, false, {"/ColorSpace /DeviceCMYK"}, {"/Decode"}},
        {"jpeg-baseline.jpg", 0, false, {"/ColorSpace /DeviceRGB", "/Filter /DCTDecode", "/BitsPerComponent 8"}, {"/Decode", "/DecodeParms"}},
        {"jpeg-gray.jpg", 0, true, {"/ColorSpace /DeviceGray"}, {"/ImageMask"}},
        {"jpeg-ycck.jpg", 0, false, {"/ColorSpace /DeviceCMYK", "/Decode [1 0 1 0 1 0 1 0]"}, {}},
        // Stored inverted behind Adobe's segment as well: without Decode it shows as its negative.
        {"jpeg-cmyk-adobe.jpg", 0, false, {"/ColorSpace /DeviceCMYK", "/Decode [1 0 1 0 1 0 1 0]"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mask ? " mask" : ""));
        Imported imported(Image(c.file), c.position, c.mask);
        ASSERT_TRUE(imported.image) << imported.Error();
        // Taken while the image is still in place; this test never saves, so it needs none of the
        // outside tools.
        std::string dict = imported.Dict();
        for (const std::string& entry : c.present)
            EXPECT_NE(dict.find(entry), std::string::npos) << entry << " in " << dict;
        for (const std::string& entry : c.absent)
            EXPECT_EQ(dict.find(entry), std::string::npos) << entry << " in " << dict;
        // Every importer must write these two entries, so they are checked for each row instead of
        // being listed in it.
        EXPECT_NE(dict.find("/Type /XObject"), std::string::npos);
        EXPECT_NE(dict.find("/Subtype /Image"), std::string::npos);
    }
    // A palette's lookup is an indirect stream, Flate then ASCII85.
    Imported palette(Image("bmp-4bit-3colours.bmp"));
    // The array is [/Indexed base highest lookup], which puts the lookup at index 3.
    auto* space = ObjectCast<CPDFArray>(palette.image->Get_ColorSpace(), CPDFObject::kArray);
    ASSERT_TRUE(space);
    CPDFObjRef lookupRef;
    // Follows the reference to the stream and reports the reference itself in lookupRef. Its being
    // valid is the proof that the lookup is an indirect object and not written in place.
    auto* lookup = ObjectCast<CPDFStream>(space->GetObj(&palette.doc, 3, &lookupRef), CPDFObject::kStream);
    ASSERT_TRUE(lookup);
    EXPECT_TRUE(lookupRef.IsValid());
    // The array lists filters in the order of decoding, the reverse of how they were applied:
    // ASCII85 is undone first, then Flate.
    EXPECT_NE(Write(static_cast<const CPDFDict&>(*lookup)).find("/Filter [/ASCII85Decode /FlateDecode]"), std::string::npos);
    // DecodeFilters replaces the data in the object it is called on, so it works on a copy and the
    // document's own stream stays encoded.
    auto decoded = lookup->Duplicate(&palette.doc, &palette.doc);
    ASSERT_TRUE(static_cast<CPDFStream&>(*decoded).DecodeFilters());
    // The highest index is 2, so the lookup holds (2 + 1) * 3 = 9 bytes. The length is given
    // explicitly because the expected text begins with a zero byte and would otherwise be empty.
    EXPECT_EQ(std::string(static_cast<CPDFStream&>(*decoded).GetData(), 9), std::string("\0\0\0\x80\x80\0\0\xFF\xFF", 9));
}

// A DCTDecode stream may hold a complete JPEG file, so an import needs no decoding and loses no
// quality. The files cover different codings and one with a Photoshop segment: none of them may be
// rewritten or stripped, even where the importer reads a segment for its size or colours.
TEST(ImageImport, AJpegFileIsItsImageDataByteForByte)
{
    for (const char* file : {"jpeg-baseline.jpg", "jpeg-progressive.jpg", "jpeg-ycck.jpg", "jpeg-photoshop-300ppi.jpg"}) {
        SCOPED_TRACE(file);
        Imported imported(Image(file));
        ASSERT_TRUE(imported.image) << imported.Error();
        std::string bytes = ReadFile(Image(file));
        EXPECT_EQ(imported.image->GetDataLength(), static_cast<long>(bytes.size()));
        EXPECT_TRUE(std::string(imported.image->GetData(), bytes.size()) == bytes);
        // The dictionary's length has to agree with the data, since a reader of the PDF relies on
        // it to find the end of the stream.
        EXPECT_NE(imported.Dict().find("/Length " + std::to_string(bytes.size())), std::string::npos);
    }
}

// Natural sizes from resolutions and densities; a zero or negative one says nothing.
TEST(ImageImport, NaturalSizeComesFromTheResolution)
{
    // Sizes are in points, 72 to the inch, and a file without a usable resolution counts one point
    // per pixel.
    struct Case
    {
        const char* file;
        double width;
        double height;
    };
    // BMP and PNG store whole pixels per metre, so the expected size is derived from that number
    // and not from the round dpi in the name: 2835 * 0.0254 is 72.009 dpi, which makes 100 pixels
    // 99.9875 points, not 100. TIFF and JPEG may count per inch or per centimetre, hence the
    // factor 2.54. At 300 ppi, 1200 x 600 pixels give 288 x 144.
    const Case cases[] = {
        {"bmp-80x40-300dpi.bmp", 80 * 72 / (11811 * 0.0254), 40 * 72 / (11811 * 0.0254)},
        {"bmp-80x40-0dpi.bmp", 80, 40},
        {"bmp-80x40-negative-dpi.bmp", 80, 40},
        {"bmp-1bit.bmp", 37, 23},
        {"png-100x50-72dpi.png", 100 * 72 / (2835 * 0.0254), 50 * 72 / (2835 * 0.0254)},
        {"png-rgb8.png", 37, 23},
        {"tiff-100x50-200dpi.tif", 36, 18},
        {"tiff-100x50-200dpcm.tif", 100 * 72 / (200 * 2.54), 50 * 72 / (200 * 2.54)},
        {"tiff-100x50-nounit.tif", 100, 50},
        {"tiff-bw-none.tif", 37, 23},
        {"jpeg-300dpi.jpg", 37 * 72 / 300.0, 23 * 72 / 300.0},
        {"jpeg-118dpcm.jpg", 37 * 72 / (118 * 2.54), 23 * 72 / (118 * 2.54)},
        {"jpeg-baseline.jpg", 37, 23},
        {"jpeg-1200x600-72dpi.jpg", 1200, 600},
        // The Photoshop resolution wins over the JFIF density; a short segment says nothing.
        {"jpeg-photoshop-300ppi.jpg", 288, 144},
        {"jpeg-photoshop-300ppi-odd-name.jpg", 288, 144},
        {"jpeg-photoshop-short.jpg", 1200, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Imported imported(Image(c.file));
        ASSERT_TRUE(imported.image) << imported.Error();
        float values[6];
        imported.matrix.GetValues(values);
        // The matrix holds floats while the expected values are doubles, so the two sizes are
        // compared with a tolerance.
        EXPECT_NEAR(values[0], c.width, 0.001);
        EXPECT_NEAR(values[3], c.height, 0.001);
        // The other four values are skew and offset: the image stands upright at the origin, and
        // only its size comes from the file.
        EXPECT_EQ(values[1], 0);
        EXPECT_EQ(values[2], 0);
        EXPECT_EQ(values[4], 0);
        EXPECT_EQ(values[5], 0);
    }
}

// What a file of no format taken is refused with, after its name.
const std::string kTakenFormats = " (BMP, JPEG, PNG and TIFF images are taken)";

// Failures: the document's error record names the importer and the reason,
// and no image is made. Hostile headers fail before anything is allocated
// for them.
TEST(ImageImport, FailuresAreRecordedWithTheImportersMessages)
{
    // A directory exists but holds no image, so it must be refused as an unknown format and not as
    // a missing file.
    const std::string folder = testsupport::Fixture("images");
    struct Case
    {
        std::string path;
        // The messages quote this value and then the image number counted from 1: position 3 reads
        // "image 4 asked for, the file holds 3", and -1 reads "image 0 asked for".
        long position;
        // Class, method, number and message joined by slashes, in the order in which CPDFException
        // takes them. The text is compared whole, so a change of wording in an importer has to be
        // made here too.
        std::string error;
    };
    // The sizes in the messages show that the importer computes in more than 32 bits. A width of
    // 2147483647 at 24 bits is 6442450941 bytes, rounded up to a multiple of four as 6442450944;
    // times 2147483647 rows this no longer fits a signed 64-bit number, so it is refused as too
    // large. Products that do fit are refused by comparison with the bytes the file really has. A
    // height of -2147483648 has no positive counterpart in 32 bits and is refused as a size.
    const std::vector<Case> cases = {
        {"/no/such/file.png", 0, "CPDFImageXObj/CreateImageXObj/3/file not found: /no/such/file.png"},
        {folder, 0, "CPDFImageXObj/CreateImageXObj/3/unknown file format: " + folder + kTakenFormats},
        {testsupport::Fixture("annots-foreign-kid.pdf"), 0, "CPDFImageXObj/CreateImageXObj/3/unknown file format: " + testsupport::Fixture("annots-foreign-kid.pdf") + kTakenFormats},
        {Image("bmp-1bit.bmp"), 1, "CPDFBMPImageXObj/CreateFromBMP/3/Page position is out of range: 1: image 2 asked for, the file holds 1"},
        {Image("png-rgb8.png"), -1, "CPDFPNGImageXObj/CreateFromPNG/3/Page position is out of range: -1: image 0 asked for, images count from 1"},
        {Image("jpeg-baseline.jpg"), 1, "CPDFJPEGImageXObj/CreateFromJPEG/3/Page position is out of range: 1: image 2 asked for, the file holds 1"},
        {Image("tiff-g4-3pages.tif"), 3, "CPDFTIFFImageXObj/CreateFromTIFF/3/Page position is out of range: 3: image 4 asked for, the file holds 3"},
        {Image("tiff-g4-3pages.tif"), -1, "CPDFTIFFImageXObj/CreateFromTIFF/3/Page position is out of range: -1: image 0 asked for, images count from 1"},
        {Image("bad-bmp-header-only.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read header"},
        {Image("bad-bmp-palette-cut.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read color palette"},
        {Image("bad-bmp-rle8.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid type of compression: 1: compressed BMP is not taken; save the image as an uncompressed 24-bit BMP"},
        {Image("bad-bmp-32bit-bitfields-im.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid type of compression: 3: BMP bit-field masks (as 32-bit BMP files are often written) are not taken; save the image as a 24-bit BMP"},
        {Image("bad-bmp-2bit.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid number of bits per pixel: 2"},
        {Image("bad-bmp-core-header.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/unsupported header size 12 in " + Image("bad-bmp-core-header.bmp")},
        {Image("bad-bmp-truncated.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read image data: " + Image("bad-bmp-truncated.bmp") + " is cut short (144 of 181 bytes of pixels)"},
        {Image("bad-bmp-huge.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read image data: " + Image("bad-bmp-huge.bmp") + " is cut short (12 of 3458764513820540928 bytes of pixels)"},
        // The largest sizes a header holds: refused without overflowing what they multiply to.
        {Image("bad-bmp-max-24bit.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/image too large: 2147483647 rows of 6442450944 bytes in " + Image("bad-bmp-max-24bit.bmp")},
        {Image("bad-bmp-max-32bit-topdown.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid image size 2147483647 x -2147483648 in " + Image("bad-bmp-max-32bit-topdown.bmp")},
        {Image("bad-bmp-max-1bit.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read image data: " + Image("bad-bmp-max-1bit.bmp") + " is cut short (12 of 576460752034988032 bytes of pixels)"},
        {Image("bad-bmp-max-width-one-row.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/cannot read image data: " + Image("bad-bmp-max-width-one-row.bmp") + " is cut short (12 of 8589934588 bytes of pixels)"},
        {Image("bad-bmp-max-header-size.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid offset of pixel data: 54 in " + Image("bad-bmp-max-header-size.bmp")},
        {Image("bad-bmp-negative-width.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid image size -37 x 23 in " + Image("bad-bmp-negative-width.bmp")},
        {Image("bad-bmp-offset-in-palette.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid offset of pixel data: 60 in " + Image("bad-bmp-offset-in-palette.bmp")},
        {Image("bad-bmp-offset-past-end.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid offset of pixel data: 1048576 in " + Image("bad-bmp-offset-past-end.bmp")},
        {Image("bad-bmp-colours-used.bmp"), 0, "CPDFBMPImageXObj/CreateFromBMP/4/invalid number of colors used: 300 for 8 bits per pixel in " + Image("bad-bmp-colours-used.bmp")},
        {Image("bad-png-rgba.png"), 0, "CPDFPNGImageXObj/CreateFromPNG/4/invalid type of colorspace: 6: PNG transparency (an alpha channel) is not taken"},
        {Image("bad-png-cut.png"), 0, "CPDFPNGImageXObj/CreateFromPNG/4/Read Error"},
        {Image("bad-jpeg-cut.jpg"), 0, "CPDFJPEGImageXObj/CreateFromJPEG/4/JPEG datastream contains no image"},
        {Image("bad-tiff-cut.tif"), 0, "CPDFTIFFImageXObj/CreateFromTIFF/4/cannot open file: " + Image("bad-tiff-cut.tif") + ": its TIFF header is damaged"},
        {Image("bad-tiff-lzw.tif"), 0, "CPDFTIFFImageXObj/CreateFromTIFF/4/LZW-compressed TIFF is not taken; save the image uncompressed or with Deflate (ZIP) or PackBits compression (CCITT G3/G4 for black and white)"},
        {Image("bad-tiff-ycbcr-jpeg.tif"), 0, "CPDFTIFFImageXObj/CreateFromTIFF/5/unsupported photometric interpretation 6 (YCbCr) in " + Image("bad-tiff-ycbcr-jpeg.tif")},
        {Image("bad-tiff-rgba.tif"), 0, "CPDFTIFFImageXObj/CreateFromTIFF/5/unsupported image in " + Image("bad-tiff-rgba.tif") + ": 4 samples per pixel for photometric interpretation 2: extra samples (an alpha channel) are not taken; save the image as an RGB TIFF without alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Imported is not used here because it imports as soon as it is constructed, and the stale
        // error has to be in the document before that. A new document for each row keeps the
        // failures apart.
        CreatedDoc doc;
        CPDFMatrix matrix;
        // A stale error of an earlier call is not what this call reports.
        HostOf(&doc)->RecordError(CPDFException("Earlier", "Call", 5, "stale"));
        std::unique_ptr<CPDFImageXObj> image = CPDFImageXObj::CreateImageXObj(c.path.c_str(), &doc, c.position, matrix, false);
        EXPECT_FALSE(image);
        // Equality with the new text also proves that the stale record was replaced and not kept
        // or added to.
        EXPECT_EQ(ErrorText(doc.GetError()), c.error);
    }
}

// The leading bytes choose the importer, never the name.
TEST(ImageImport, TheLeadingBytesChooseTheImporter)
{
    // PNG bytes under a BMP name: a choice by extension would send them to the BMP importer and
    // fail.
    std::string disguised = ImportPath("png-named.bmp");
    testsupport::WriteFile(disguised, ReadFile(Image("png-gray8.png")));
    Imported imported(disguised);
    ASSERT_TRUE(imported.image) << imported.Error();
    EXPECT_NE(imported.Dict().find("/ColorSpace /DeviceGray"), std::string::npos);
    std::remove(disguised.c_str());

    // A file of no format taken, a GIF image among them, names the formats that are.
    const char gifBytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00"
                            "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    // The length is given because the bytes contain zeros; a string built from the pointer alone
    // would end after the seventh byte. The -1 leaves out the terminator that the compiler adds to
    // the literal.
    const std::string gif(gifBytes, sizeof gifBytes - 1);
    // The first file bears a PNG name with text inside, so this also shows that a taken extension
    // does not help a file whose bytes are of no taken format.
    for (const auto& [name, contents] : {std::pair<const char*, std::string>{"text.png", "not an image"},
                                         std::pair<const char*, std::string>{"image.gif", gif}}) {
        std::string unknown = ImportPath(name);
        testsupport::WriteFile(unknown, contents);
        Imported refused(unknown);
        EXPECT_FALSE(refused.image);
        // The message repeats the path exactly as it was passed in.
        EXPECT_EQ(refused.Error(), "CPDFImageXObj/CreateImageXObj/3/unknown file format: " + unknown + kTakenFormats);
        std::remove(unknown.c_str());
    }
}

// libtiff's process-wide handlers are silenced during a TIFF import and are
// the caller's again afterwards, whether the import succeeds or fails.
TEST(ImageImport, LibtiffHandlersAreTheCallersAgainAfterAnImport)
{
    // Static so that the lambda below can count without capturing it; only a lambda without
    // captures converts to the plain function pointer that libtiff takes.
    static int complaints = 0;
    TIFFErrorHandler own = [](const char*, const char*, va_list) { ++complaints; };
    // The setters return the handler they replace, which is kept so that the end of the test can
    // put it back for the tests that follow.
    TIFFErrorHandler previousError = TIFFSetErrorHandler(own);
    TIFFErrorHandler previousWarning = TIFFSetWarningHandler(own);
    // Three files that are refused for different reasons and one that is imported, so the handlers
    // have to be restored on the error paths as well as on success. Each import is over, and its
    // document gone, before the next begins.
    for (const char* file : {"bad-tiff-cut.tif", "bad-tiff-lzw.tif", "bad-tiff-rgba.tif", "tiff-g4-3pages.tif"})
        Imported imported(Image(file));
    // A fifth kind of exit: the file itself is good, but it holds three images and position 5 asks
    // for the sixth.
    Imported outOfRange(Image("tiff-g4-3pages.tif"), 5);
    EXPECT_FALSE(outOfRange.image);
    // One call does two things: it puts back the handler from before the test and returns the one
    // it replaces, which must still be this test's own.
    EXPECT_EQ(TIFFSetErrorHandler(previousError), own);
    EXPECT_EQ(TIFFSetWarningHandler(previousWarning), own);
    // The damaged file would make libtiff complain, so a count above zero means that a message
    // reached the caller's handler while an import was running.
    EXPECT_EQ(complaints, 0) << "libtiff's messages are never shown during an import";
}
