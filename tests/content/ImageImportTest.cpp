// Image files made into image XObjects: each importer's dictionaries, colour,
// encoding and natural size, judged by pdfimages on a saved page and by a
// pixel comparison with the source file; and the failures of each importer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <sstream>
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

std::string Image(const std::string& name)
{
    return testsupport::Fixture("images/" + name);
}

std::string TempPath(const std::string& name)
{
    const char* folder = getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/imageimport-" + std::to_string(getpid()) + "-" + name;
}

class PageDriver : public CPDFDriver
{
public:
    using CPDFDriver::CPDFDriver;
};

// One import: the image, its natural size and the document's error record.
struct Imported
{
    CreatedDoc doc;
    std::unique_ptr<CPDFImageXObj> image;
    CPDFMatrix matrix;

    Imported(const std::string& path, long position = 0, bool mask = false)
    {
        image = CPDFImageXObj::CreateImageXObj(path.c_str(), &doc, position, matrix, mask);
    }
    std::string Error() const { return ErrorText(doc.GetError()); }
    // The dictionary as written (without its data).
    std::string Dict() const { return image ? Write(static_cast<const CPDFDict&>(*image)) : ""; }

    // Draws the image at its natural size on a new page and saves the
    // document; the path of the file.
    std::string Save(const std::string& name)
    {
        EXPECT_TRUE(doc.CreatePage());
        CPDFPage* page = doc.GetPage(0);
        CPDFResDict* resources = page ? page->Get_Resources() : nullptr;
        EXPECT_TRUE(resources);
        if (!resources)
            return "";
        EXPECT_TRUE(resources->AddResource(CPDFName("Im1"), std::move(image)));
        CPDFGraphObjs drawing;
        drawing.Add_q().Add_cmFromMatrix(matrix);
        drawing.AddExtObj("Im1");
        drawing.Add_Q();
        PageDriver driver(nullptr);
        EXPECT_TRUE(driver.AddContents(&doc, page, drawing, true));
        std::string path = TempPath(name + ".pdf");
        EXPECT_TRUE(doc.Save(path.c_str()) && doc.Flush()) << testsupport::ErrorOf(doc);
        return path;
    }
};

// "type width height color comp bpc enc" of the first image pdfimages lists.
std::string ListImage(const std::string& pdf)
{
    std::string listing = RunCommand("pdfimages -list '" + pdf + "' 2>&1");
    std::istringstream in(listing.substr(listing.find('\n', listing.find("-----")) + 1));
    std::string page, number, type, width, height, color, comp, bpc, enc;
    in >> page >> number >> type >> width >> height >> color >> comp >> bpc >> enc;
    return type + " " + width + " " + height + " " + color + " " + comp + " " + bpc + " " + enc;
}

// The number of pixels that differ between the image pdfimages extracts as
// PNG and the reference file; -1 when a tool fails.
long DifferingPixels(const std::string& pdf, const std::string& reference)
{
    std::string prefix = TempPath("extracted");
    RunCommand("pdfimages -png '" + pdf + "' '" + prefix + "'");
    std::string extracted = prefix + "-000.png";
    std::string count = RunCommand("compare -metric AE '" + reference + "' '" + extracted + "' null: 2>&1");
    std::remove(extracted.c_str());
    try {
        return std::stol(count);
    } catch (...) {
        ADD_FAILURE() << count;
        return -1;
    }
}

// The decoded data of the object that holds the first image (qpdf).
std::string ImageData(const std::string& pdf, std::string* dict = nullptr)
{
    std::string listing = RunCommand("pdfimages -list '" + pdf + "'");
    std::istringstream in(listing.substr(listing.find('\n', listing.find("-----")) + 1));
    std::string field, object;
    for (int i = 0; i < 11 && in >> field; ++i)
        object = field;
    if (dict)
        *dict = RunCommand("qpdf --show-object=" + object + " '" + pdf + "'");
    return RunCommand("qpdf --show-object=" + object + " --filtered-stream-data '" + pdf + "'");
}

// The samples of a reference file as ImageMagick reads them ("rgb" or "gray" at depth).
std::string Samples(const std::string& reference, const char* format, int depth)
{
    return RunCommand("convert '" + reference + "' -depth " + std::to_string(depth) + " " + format + ":-");
}

// Red, green, blue per pixel of a 1-bit Indexed image, its indices looked up
// in its lookup stream.
std::string IndexedRGB(const std::string& pdf, int width)
{
    std::string dict;
    std::string indices = ImageData(pdf, &dict);
    size_t indexed = dict.find("/Indexed");
    std::istringstream in(dict.substr(indexed));
    std::string family, base, highest, lookupObject;
    in >> family >> base >> highest >> lookupObject;
    std::string lookup = RunCommand("qpdf --show-object=" + lookupObject + " --filtered-stream-data '" + pdf + "'");
    std::string rgb;
    size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    for (size_t row = 0; row * rowBytes < indices.size(); ++row) {
        for (int x = 0; x < width; ++x) {
            int index = (static_cast<uint8_t>(indices[row * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
            rgb += lookup.substr(static_cast<size_t>(index) * 3, 3);
        }
    }
    return rgb;
}

bool HasJudges()
{
    return HasTool("pdfimages") && HasTool("compare") && HasTool("qpdf");
}

} // namespace

// Each kind of file as pdfimages sees the saved image; lossless kinds give
// back the source's pixels exactly.
TEST(ImageImport, EachKindOfFileGivesItsImage)
{
    if (!HasJudges())
        GTEST_SKIP() << "pdfimages or compare missing";
    struct Case
    {
        const char* file;
        long position;
        bool mask;
        const char* listed;
        // The file whose pixels the extracted image must equal; null for lossy kinds.
        const char* reference;
        // How the pixels are judged: pdfimages -png, which gives 1-bit images
        // without their palette and 16-bit ones in eight bits; else the data as
        // qpdf decodes it against the reference's samples, or looked up
        // through the Indexed palette.
        enum Judge { kExtracted, kSamples16, kIndexed1 } judge = kExtracted;
    };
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
        SCOPED_TRACE(std::string(c.file) + (c.mask ? " mask" : "") + " at " + std::to_string(c.position));
        Imported imported(Image(c.file), c.position, c.mask);
        ASSERT_TRUE(imported.image) << imported.Error();
        EXPECT_EQ(imported.Error(), "");
        std::string pdf = imported.Save(c.file);
        std::string qpdf = RunCommand("qpdf --check '" + pdf + "' 2>&1");
        EXPECT_EQ(qpdf.find("WARNING"), std::string::npos) << qpdf;
        EXPECT_EQ(ListImage(pdf), c.listed);
        if (c.judge == Case::kSamples16) {
            bool gray = std::string(c.listed).find("gray") != std::string::npos;
            EXPECT_TRUE(ImageData(pdf) == Samples(Image(c.reference), gray ? "gray" : "rgb", 16));
        } else if (c.judge == Case::kIndexed1) {
            EXPECT_TRUE(IndexedRGB(pdf, 37) == Samples(Image(c.reference), "rgb", 8));
        } else if (c.reference) {
            EXPECT_EQ(DifferingPixels(pdf, Image(c.reference)), 0);
        }
        std::remove(pdf.c_str());
    }
}
