// Tests of the DCT filter against cjpeg/djpeg: decoding their JPEG data,
// encoding data that djpeg decodes, and damaged data.
#include "object/CPDFDCTFilter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FilterTestSupport.h"
#include "TestSupport.h"

using namespace filtertest;

namespace {

// Checks the DCT filter in both directions: JPEG data is decoded to samples, and samples described
// by a DCTImage are encoded to JPEG. Results arrive in a TempHugeString, while a failure is a
// false return with the details in the CPDFException that the frame points to. The helpers come in
// pairs, one demanding success and returning the bytes, the other demanding failure with no output
// and returning the error. HeaderSegments and ScanStart take a JPEG stream apart, so that tests
// can cut or damage it at a known place and inspect its tables.
DCTImage JpegImage(int width, int height, int colorFamily, int bitsPerComponent = 8, const char* name = "")
{
    DCTImage image;
    image.width = width;
    image.height = height;
    image.colorFamily = colorFamily;
    image.bitsPerComponent = bitsPerComponent;
    image.colorSpaceName = name;
    return image;
}

// Uses EXPECT because an ASSERT cannot leave a function that returns a value; after a failure the
// caller compares whatever output there is.
std::string JpegDecoded(const std::string& jpeg)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_TRUE(CPDFDCTFilter::Decode(Bytes(jpeg), Length(jpeg), 8, out, ErrorFrame(&error)))
        << error.message.GetText();
    return Text(out);
}

// Output must be empty after a failure even if some rows were already decoded, so a caller cannot
// take part of an image for the whole.
CPDFException JpegDecodeFailure(const std::string& jpeg, int bitsPerComponent = 8)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_FALSE(CPDFDCTFilter::Decode(Bytes(jpeg), Length(jpeg), bitsPerComponent, out, ErrorFrame(&error)));
    EXPECT_EQ(out.GetLength(), 0);
    return error;
}

// Here quality scales the quantizers: 0 gives the finest tables, all ones, and larger values lose
// more.
std::string JpegEncoded(const std::string& samples, const DCTImage& image, int quality)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_TRUE(CPDFDCTFilter::Encode(Bytes(samples), Length(samples), image, quality, out, ErrorFrame(&error)))
        << error.message.GetText();
    return Text(out);
}

CPDFException EncodeFailure(const std::string& samples, const DCTImage& image)
{
    CPDFException error;
    TempHugeString out;
    EXPECT_FALSE(CPDFDCTFilter::Encode(Bytes(samples), Length(samples), image, 75, out, ErrorFrame(&error)));
    EXPECT_EQ(out.GetLength(), 0);
    return error;
}

// The body leaves out the two marker bytes and the two length bytes, so a segment takes 4 +
// body.size() bytes in the data.
struct Segment
{
    int marker;
    std::string body;
};

// The marker segments before the first scan.
std::vector<Segment> HeaderSegments(const std::string& jpeg)
{
    std::vector<Segment> segments;
    // Skips the two-byte start-of-image marker, which has no length field.
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        int marker = static_cast<unsigned char>(jpeg[pos + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. A length of 67
        // means a body of 65 bytes and a next segment 69 bytes further on.
        size_t length = static_cast<unsigned char>(jpeg[pos + 2]) * 256u + static_cast<unsigned char>(jpeg[pos + 3]);
        segments.push_back({marker, jpeg.substr(pos + 4, length - 2)});
        // Marker DA starts a scan. Its header is kept as the last segment, but what follows is
        // entropy-coded data without lengths to step by.
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    return segments;
}

// The position of the first entropy-coded byte.
size_t ScanStart(const std::string& jpeg)
{
    size_t pos = 2;
    for (const Segment& segment : HeaderSegments(jpeg))
        pos += 4 + segment.body.size();
    return pos;
}

// Compares only as far as the shorter string reaches, so sizes need a check of their own. The
// casts make 0xFF and 0x00 differ by 255 instead of 1.
int MaxDifference(const std::string& a, const std::string& b)
{
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        most = std::max(most, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return most;
}

// The samples djpeg decodes from jpeg.
void RunDjpeg(const std::string& jpeg, std::string& samples)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::filesystem::path in = dir / "dcttest-encoded.jpg";
    std::filesystem::path out = dir / "dcttest-decoded.pnm";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before djpeg starts.
    std::ofstream(in, std::ios::binary).write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
    std::string command = "djpeg -pnm -outfile '" + out.string() + "' '" + in.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream file(out, std::ios::binary);
    samples = PNMSamples(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

} // namespace

TEST(CPDFDCTFilter, DecodesCjpegDataToDjpegsSamples)
{
    struct Case {
        const char* jpeg;
        const char* samples;
    } cases[] = {
        {"dct-rgb.jpg", "dct-rgb.djpeg.ppm"},
        {"dct-rgb-progressive.jpg", "dct-rgb-progressive.djpeg.ppm"},
        {"dct-gray.jpg", "dct-gray.djpeg.pgm"},
    };
    // No tolerance is given: the filter must reproduce djpeg's samples to the byte, for one scan
    // and for progressive data.
    for (const Case& c : cases)
        EXPECT_EQ(JpegDecoded(ReadFixture(c.jpeg)), PNMSamples(ReadFixture(c.samples))) << c.jpeg;
}

TEST(CPDFDCTFilter, SkipsSegmentsLargerThanItsInputBuffer)
{
    std::string jpeg = ReadFixture("dct-gray.jpg");
    // An APP15 segment whose length field 0x2712 is 10002, covering its own two bytes and 10000
    // bytes of noise. It goes in right after the start-of-image marker and must not change the
    // picture.
    std::string application = "\xFF\xEF\x27\x12" + NoiseBytes(0x2712 - 2);
    std::string padded = jpeg.substr(0, 2) + application + jpeg.substr(2);
    EXPECT_EQ(JpegDecoded(padded), PNMSamples(ReadFixture("dct-gray.djpeg.pgm")));
}

TEST(CPDFDCTFilter, RefusesJPEGDataThatEndsEarly)
{
    std::string jpeg = ReadFixture("dct-rgb.jpg");
    size_t scan = ScanStart(jpeg);
    ASSERT_LT(scan + 100, jpeg.size());
    // Three cuts: just the end marker missing, half of the scan missing, and no entropy-coded data
    // at all. libjpeg by itself would fill the gaps and go on, but the filter has to refuse all
    // three.
    for (size_t keep : {jpeg.size() - 2, scan + (jpeg.size() - scan) / 2, scan}) {
        CPDFException error = JpegDecodeFailure(jpeg.substr(0, keep));
        ExpectError(error, "CPDFDCTFilter", "Decode", 4, "cannot read image data");
    }
    // Cut inside the headers: libjpeg's own words.
    CPDFException error = JpegDecodeFailure(jpeg.substr(0, scan / 2));
    EXPECT_EQ(error.code, 4);
    EXPECT_FALSE(error.message.IsEmpty());
}

TEST(CPDFDCTFilter, RefusesCorruptJPEGData)
{
    std::string jpeg = ReadFixture("dct-rgb.jpg");
    // A marker in the middle of the scan cuts its entropy-coded data short.
    std::string cut = jpeg;
    size_t scan = ScanStart(jpeg);
    // FF D0 is a restart marker, written over two bytes a third of the way into the scan. libjpeg
    // merely warns about this, so the test shows that the filter treats the warning as an error.
    cut.replace(scan + (jpeg.size() - scan) / 3, 2, "\xFF\xD0");
    CPDFException error = JpegDecodeFailure(cut);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message.ToString().rfind("Corrupt JPEG data", 0), 0u) << error.message.GetText();

    error = JpegDecodeFailure("not a JPEG at all");
    ExpectError(error, "CPDFDCTFilter", "Decode", 4, "Not a JPEG file: starts with 0x6e 0x6f");
}

TEST(CPDFDCTFilter, RefusesAnImageLargerThanTheOutputBound)
{
    // 37 x 23 pixels of three components: 2553 bytes.
    std::string jpeg = ReadFixture("dct-rgb.jpg");
    for (int64_t bound : {int64_t(2553), int64_t(2552)}) {
        CPDFException error;
        TempHugeString out;
        FilterFrame frame = ErrorFrame(&error);
        // A bound equal to the output size is allowed; one byte less is refused with the image's
        // dimensions in the message.
        frame.maxOutput = bound;
        bool decoded = CPDFDCTFilter::Decode(Bytes(jpeg), Length(jpeg), 8, out, frame);
        EXPECT_EQ(decoded, bound == 2553);
        if (!decoded)
            ExpectError(error, "CPDFDCTFilter", "Decode", 4, "invalid image size: 37 x 23");
    }
}

TEST(CPDFDCTFilter, DecodesOnlyEightBitComponents)
{
    ExpectError(JpegDecodeFailure(ReadFixture("dct-rgb.jpg"), 1), "CPDFDCTFilter", "Decode", 4,
                "invalid BitsPerComponent: 1");
}

TEST(CPDFDCTFilter, EncodesABaselineJPEGWithAnAdobeMarkerAndNoJFIF)
{
    std::string samples = PNMSamples(ReadFixture("dct-rgb.ppm"));
    std::string jpeg = JpegEncoded(samples, JpegImage(37, 23, 2), 0);
    std::vector<Segment> segments = HeaderSegments(jpeg);
    bool adobe = false;
    bool baseline = false;
    int quantizers = 0;
    for (const Segment& segment : segments) {
        EXPECT_NE(segment.marker, 0xE0) << "no JFIF marker";
        // Marker EE with the text "Adobe" is the Adobe segment, C0 is a baseline frame and DB
        // holds quantization tables.
        adobe |= segment.marker == 0xEE && segment.body.compare(0, 5, "Adobe") == 0;
        baseline |= segment.marker == 0xC0;
        if (segment.marker != 0xDB)
            continue;
        // One DB segment may carry several tables of 65 bytes each: a byte with the precision in
        // its high half and the table number in its low half, then 64 values.
        for (size_t table = 0; table + 65 <= segment.body.size(); table += 65) {
            EXPECT_EQ(segment.body[table] >> 4, 0) << "8-bit quantizers";
            for (size_t i = 1; i <= 64; ++i, ++quantizers)
                EXPECT_EQ(segment.body[table + i], 1);
        }
    }
    EXPECT_TRUE(adobe);
    EXPECT_TRUE(baseline);
    // Two tables of 64 values, one for luminance and one for chrominance.
    EXPECT_EQ(quantizers, 128);
    // Every quantizer 1: only colour conversion and chroma subsampling change samples.
    EXPECT_LE(MaxDifference(JpegDecoded(jpeg), samples), 8);
}

TEST(CPDFDCTFilter, ClampsTheQualityScale)
{
    std::string samples = PNMSamples(ReadFixture("dct-rgb.ppm"));
    DCTImage image = JpegImage(37, 23, 2);
    // Scales above 5000 act as 5000 and negative ones as 0. The last check proves that the scale
    // has an effect at all between those ends.
    EXPECT_EQ(JpegEncoded(samples, image, 6000), JpegEncoded(samples, image, 5000));
    EXPECT_EQ(JpegEncoded(samples, image, -5), JpegEncoded(samples, image, 0));
    EXPECT_NE(JpegEncoded(samples, image, 100), JpegEncoded(samples, image, 0));
}

TEST(CPDFDCTFilter, EncodesDataThatDjpegDecodes)
{
    struct Case {
        const char* source;
        int colorFamily;
    } cases[] = {
        {"dct-rgb.ppm", 2},
        {"dct-gray.pgm", 1},
    };
    // Without the tool there is no independent judge, so the test ends early and passes.
    if (!testsupport::HasTool("djpeg"))
        return;
    for (const Case& c : cases) {
        std::string samples = PNMSamples(ReadFixture(c.source));
        std::string jpeg = JpegEncoded(samples, JpegImage(37, 23, c.colorFamily), 50);
        std::string judged;
        RunDjpeg(jpeg, judged);
        // Both decoders must agree exactly on the same data; the looser limit below allows for
        // what the encoding itself lost.
        EXPECT_EQ(JpegDecoded(jpeg), judged) << c.source;
        EXPECT_LE(MaxDifference(judged, samples), 40) << c.source;
    }
}

TEST(CPDFDCTFilter, EncodesCMYKWithFourComponents)
{
    std::string samples = NoiseBytes(16 * 8 * 4);
    // Each pixel steps by 16 per column and 8 per component: index 6 is column 1, component 2 and
    // gives 32. The cast keeps the low byte, so column 15, component 3 gives 264 and is stored as
    // 8.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<char>((i / 4 % 16) * 16 + i % 4 * 8);
    std::string decoded = JpegDecoded(JpegEncoded(samples, JpegImage(16, 8, 4), 0));
    EXPECT_EQ(decoded.size(), samples.size());
    EXPECT_LE(MaxDifference(decoded, samples), 2);
}

TEST(CPDFDCTFilter, RefusesImagesItCannotEncode)
{
    std::string samples(37 * 23 * 3, '\x80');
    ExpectError(EncodeFailure(samples, JpegImage(37, 23, 2, 16)), "CPDFDCTFilter", "Encode", 4,
                "invalid BitsPerComponent: 16");
    ExpectError(EncodeFailure(samples, JpegImage(37, 23, 0, 8, "Indexed")), "CPDFDCTFilter", "Encode", 4,
                "invalid ColorSpace: Indexed");
    // 24 rows need 2664 bytes but only 2553 are given, so the samples run out in the last row.
    ExpectError(EncodeFailure(samples, JpegImage(37, 24, 2)), "CPDFDCTFilter", "Encode", 4, "cannot read image data");
    EXPECT_EQ(EncodeFailure(samples, JpegImage(0, 23, 2)).code, 4);
    // A JPEG frame header stores the width in 16 bits, which cannot hold 70000.
    EXPECT_EQ(EncodeFailure(samples, JpegImage(70000, 1, 2)).code, 4);
}

TEST(CPDFDCTFilter, ReportsProgressPerScanLineAndStopsWhenCanceled)
{
    std::string samples(10 * 4, '\x40');
    Recorder recorder;
    CPDFException error;
    TempHugeString out;
    ASSERT_TRUE(CPDFDCTFilter::Encode(Bytes(samples), Length(samples), JpegImage(10, 4, 1), 75, out,
                                      recorder.Frame(&error, 0, 100)));
    // Four rows over a range of 0 to 100 give 25 for each row.
    EXPECT_EQ(recorder.progress, (std::vector<int32_t>{25, 50, 75, 100}));

    // The data is copied first because out receives the result of the decode below.
    std::string jpeg = Text(out);
    Recorder canceling;
    // Counting from 0, the third question is answered with yes. Two rows have been reported by
    // then, hence 25 and 50 only.
    canceling.cancelAfter = 2;
    EXPECT_FALSE(CPDFDCTFilter::Decode(Bytes(jpeg), Length(jpeg), 8, out, canceling.Frame(&error, 0, 100)));
    ExpectError(error, "CPDFDCTFilter", "Decode", 3, "canceled by user");
    EXPECT_EQ(canceling.progress, (std::vector<int32_t>{25, 50}));
}
