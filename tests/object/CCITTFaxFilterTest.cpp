// Tests of the CCITTFax filter against tiffcp's Group 3 and Group 4 data,
// damaged data, the temporary file and libtiff's handlers.
#include "object/CPDFCCITTFaxFilter.h"

#include <filesystem>
#include <thread>
#include <tiffio.h>

#include "FilterTestSupport.h"

using namespace filtertest;

namespace {

// The width is deliberately no multiple of 8: a row takes (61 + 7) / 8 = 8 bytes with three
// padding bits at its end, and 29 rows take 232 bytes. Both numbers must match the ccitt fixtures.
constexpr int kWidth = 61;
constexpr int kHeight = 29;

// The defaults describe the fixture bitmap, so a test names just the values in which its image
// differs.
CCITTImage Image(int k, int width = kWidth, int height = kHeight, int bitsPerComponent = 1)
{
    CCITTImage image;
    image.k = k;
    image.width = width;
    image.height = height;
    image.bitsPerComponent = bitsPerComponent;
    return image;
}

// A temporary folder of its own, so that a test sees every file the filter leaves.
class TempFolder
{
public:
    // The name is fixed, so tests that may run at the same time need different names, or one would
    // delete the other's folder.
    explicit TempFolder(const char* name) : path_(std::filesystem::temp_directory_path() / name)
    {
        // Files left by an aborted earlier run would make IsEmpty fail for no fault of the filter.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }

    // Returns a new string, so a c_str() taken directly from the call is valid only until the end
    // of that full expression. The tests below use it within a single call.
    std::string Path() const { return path_.string(); }
    bool IsEmpty() const { return std::filesystem::is_empty(path_); }

private:
    std::filesystem::path path_;
};

// The result is copied into decoded after a failure too, so that a test can check that no partial
// image came out.
bool Decode(const std::string& data, const CCITTImage& image, std::string& decoded, CPDFException& error,
            const char* folder = nullptr)
{
    TempHugeString out;
    bool ok = CPDFCCITTFaxFilter::Decode(Bytes(data), Length(data), image, folder, out, ErrorFrame(&error));
    decoded = Text(out);
    return ok;
}

bool Encode(const std::string& data, const CCITTImage& image, std::string& encoded, CPDFException& error,
            const char* folder = nullptr)
{
    TempHugeString out;
    bool ok = CPDFCCITTFaxFilter::Encode(Bytes(data), Length(data), image, folder, out, ErrorFrame(&error));
    encoded = Text(out);
    return ok;
}

// Counts the libtiff messages that reach the test's own handlers; it stays at zero while the
// filter keeps libtiff quiet.
int gForeignMessages = 0;

void CountingHandler(const char*, const char*, va_list)
{
    ++gForeignMessages;
}

} // namespace

TEST(CPDFCCITTFaxFilter, DecodesTiffcpDataToTheBitmap)
{
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    ASSERT_EQ(bitmap.size(), static_cast<size_t>((kWidth + 7) / 8 * kHeight));
    // When decoding, the sign of K selects the scheme: negative for Group 4, zero for
    // one-dimensional and positive for two-dimensional Group 3. Thus -1 and -3 read the same data,
    // as do 1 and 5.
    struct Case {
        const char* data;
        int k;
    } cases[] = {
        {"ccitt.g4", -1},
        {"ccitt.g4", -3},
        {"ccitt-1d.g3", 0},
        {"ccitt-2d.g3", 1},
        {"ccitt-2d.g3", 5},
    };
    for (const Case& c : cases) {
        std::string decoded;
        CPDFException error;
        EXPECT_TRUE(Decode(ReadFixture(c.data), Image(c.k), decoded, error)) << error.message.GetText();
        EXPECT_EQ(decoded, bitmap) << c.data << " K " << c.k;
    }
}

TEST(CPDFCCITTFaxFilter, EncodesWhatTiffcpEncodes)
{
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    struct Case {
        int k;
        const char* expected;
    } cases[] = {
        {-1, "ccitt.g4"},
        {0, "ccitt-1d.g3"},
        {1, "ccitt-2d.g3"},
    };
    for (const Case& c : cases) {
        std::string encoded;
        CPDFException error;
        EXPECT_TRUE(Encode(bitmap, Image(c.k), encoded, error)) << error.message.GetText();
        // The comparison is byte for byte, so a change in how the encoder pads, aligns or ends its
        // data fails here even if the result still decodes.
        EXPECT_EQ(encoded, ReadFixture(c.expected)) << "K " << c.k;
    }
}

TEST(CPDFCCITTFaxFilter, RefusesDamagedData)
{
    std::string g4 = ReadFixture("ccitt.g4");
    std::string garbage = g4;
    // Overwrites 40 bytes in the middle and leaves the start intact, so the decoder meets the
    // damage after valid rows. The fixture must be at least 60 bytes long.
    for (size_t i = 20; i < 60; ++i)
        garbage[i] = static_cast<char>(0xFF);
    for (const std::string& data : {g4.substr(0, g4.size() / 2), garbage, std::string("\x00\x01", 2)}) {
        std::string decoded;
        CPDFException error;
        EXPECT_FALSE(Decode(data, Image(-1), decoded, error));
        ExpectError(error, "CPDFCCITTFaxFilter", "Decode", 4, "cannot read image data");
        EXPECT_TRUE(decoded.empty());
    }
}

TEST(CPDFCCITTFaxFilter, RefusesImagesItCannotCode)
{
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    // Encoding is stricter than decoding: K 2 is refused with code 5 and an empty message, though
    // a decoder takes any of the positive values tried above. The last case asks for 30 rows, 240
    // bytes, from a bitmap of 232.
    struct Case {
        CCITTImage image;
        int code;
        const char* message;
    } cases[] = {
        {Image(-1, kWidth, kHeight, 8), 4, "invalid BitsPerComponent: 8"},
        {Image(2), 5, ""},
        {Image(-1, 0, kHeight), 4, "invalid image size: 0 x 29"},
        {Image(-1, kWidth, kHeight + 1), 4, "cannot read image data"},
    };
    for (const Case& c : cases) {
        std::string encoded;
        CPDFException error;
        EXPECT_FALSE(Encode(bitmap, c.image, encoded, error)) << c.message;
        ExpectError(error, "CPDFCCITTFaxFilter", "Encode", c.code, c.message);
    }
    std::string decoded;
    CPDFException error;
    // Such an image would need 268435456 bytes per row and over two billion rows. The expected
    // message shows that the size itself is refused, not the reading of the data.
    EXPECT_FALSE(Decode(ReadFixture("ccitt.g4"), Image(-1, 0x7FFFFFFF, 0x7FFFFFFF), decoded, error));
    ExpectError(error, "CPDFCCITTFaxFilter", "Decode", 4, "invalid image size: 2147483647 x 2147483647");
}

TEST(CPDFCCITTFaxFilter, RemovesItsTemporaryFileOnEveryWayOut)
{
    TempFolder folder("ccitt-filter-test");
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    std::string g4 = ReadFixture("ccitt.g4");
    std::string result;
    CPDFException error;
    EXPECT_TRUE(Decode(g4, Image(-1), result, error, folder.Path().c_str()));
    EXPECT_TRUE(folder.IsEmpty());
    EXPECT_TRUE(Encode(bitmap, Image(-1), result, error, folder.Path().c_str()));
    EXPECT_TRUE(folder.IsEmpty());
    // The first 30 bytes are too few for the image, so this run fails while decoding and must
    // still clean up.
    EXPECT_FALSE(Decode(g4.substr(0, 30), Image(-1), result, error, folder.Path().c_str()));
    EXPECT_TRUE(folder.IsEmpty());

    // Two settings of the cancel point check that a stop at different stages of the run leaves no
    // file behind.
    for (int cancelAfter : {0, 1}) {
        Recorder recorder;
        recorder.cancelAfter = cancelAfter;
        TempHugeString out;
        FilterFrame frame = recorder.Frame(&error, 0, 100);
        EXPECT_FALSE(CPDFCCITTFaxFilter::Decode(Bytes(g4), Length(g4), Image(-1), folder.Path().c_str(), out, frame));
        ExpectError(error, "CPDFCCITTFaxFilter", "Decode", 3, "canceled by user");
        EXPECT_TRUE(folder.IsEmpty());
    }
}

TEST(CPDFCCITTFaxFilter, SaysWhyItCannotMakeItsTemporaryFile)
{
    TempFolder folder("ccitt-filter-no-temp-test");
    // A path below a folder that was just emptied is certain not to exist.
    std::string missing = folder.Path() + "/missing";
    std::string result;
    CPDFException error;
    EXPECT_FALSE(Decode(ReadFixture("ccitt.g4"), Image(-1), result, error, missing.c_str()));
    // The end of the message is the system's text for a missing path, so the test expects it in
    // English.
    ExpectError(error, "CPDFCCITTFaxFilter", "Decode", 2,
                "cannot make a temporary file in " + missing + ": No such file or directory");
    EXPECT_FALSE(Encode(PNMSamples(ReadFixture("ccitt.pbm")), Image(-1), result, error, missing.c_str()));
    ExpectError(error, "CPDFCCITTFaxFilter", "Encode", 2,
                "cannot make a temporary file in " + missing + ": No such file or directory");
}

TEST(CPDFCCITTFaxFilter, ReportsProgressAtItsTwoSteps)
{
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    CPDFException error;
    TempHugeString out;
    Recorder encoding;
    ASSERT_TRUE(CPDFCCITTFaxFilter::Encode(Bytes(bitmap), Length(bitmap), Image(-1), nullptr, out,
                                           encoding.Frame(&error, 10, 20)));
    // The two reports are scaled into the caller's range: 17 lies seven tenths of the way from 10
    // to 20, and the second report is the end of the range. Decoding makes its first report
    // earlier, at a quarter.
    EXPECT_EQ(encoding.progress, (std::vector<int32_t>{17, 20}));
    // The encoded data is copied out because the decode below writes its result into the same out.
    std::string g4 = Text(out);
    Recorder decoding;
    ASSERT_TRUE(CPDFCCITTFaxFilter::Decode(Bytes(g4), Length(g4), Image(-1), nullptr, out,
                                           decoding.Frame(&error, 0, 100)));
    EXPECT_EQ(decoding.progress, (std::vector<int32_t>{25, 100}));
}

TEST(CPDFCCITTFaxFilter, SilencesLibtiffAndPutsItsHandlersBack)
{
    // libtiff's handlers are global to the process, and each setter returns the one it replaces.
    // The old ones are kept here so that the end of the test can restore them.
    TIFFErrorHandler oldError = TIFFSetErrorHandler(CountingHandler);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(CountingHandler);
    gForeignMessages = 0;
    std::string decoded;
    CPDFException error;
    // Forty zero bytes are no valid image, so the decode fails and libtiff has cause to report
    // something.
    EXPECT_FALSE(Decode(std::string(40, '\0'), Image(-1), decoded, error));
    EXPECT_EQ(gForeignMessages, 0);
    // One call does two jobs: it puts the old handler back, and its return value shows that the
    // filter had reinstated the test's handler.
    EXPECT_EQ(TIFFSetErrorHandler(oldError), CountingHandler);
    EXPECT_EQ(TIFFSetWarningHandler(oldWarning), CountingHandler);
}

TEST(CPDFCCITTFaxFilter, RunsFromSeveralThreadsAtOnce)
{
    std::string bitmap = PNMSamples(ReadFixture("ccitt.pbm"));
    std::string g4 = ReadFixture("ccitt.g4");
    bool results[4] = {};
    std::vector<std::thread> threads;
    for (bool& result : results) {
        // The loop variable is a reference, so the capture refers to the array element and stays
        // valid after the iteration ends. Each thread writes its own element and merely reads the
        // shared g4 and bitmap.
        threads.emplace_back([&] {
            // The elements start as false, so a thread that did not run its body also fails the
            // test.
            result = true;
            for (int i = 0; i < 20; ++i) {
                std::string decoded;
                CPDFException error;
                // After a first failure the short circuit skips the remaining decodes, and the
                // result stays false.
                result = result && Decode(g4, Image(-1), decoded, error) && decoded == bitmap;
            }
        });
    }
    // All threads must be joined before the results are read; until then they may still write to
    // them and use the local strings.
    for (std::thread& thread : threads)
        thread.join();
    for (bool result : results)
        EXPECT_TRUE(result);
}
