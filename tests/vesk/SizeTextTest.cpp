// WIDTH and HEIGHT texts of the elements that draw file contents and symbols:
// a number or a number and "%" gives its size, any other text is refused by name.
#include <gtest/gtest.h>

#include <string>

#include "base/TempString.h"
#include "content/CPDFMatrix.h"
#include "vesk/CBarcode.h"
#include "vesk/CImage.h"
#include "vesk/CPlace.h"

namespace {

constexpr float kNaturalWidth = 200;
constexpr float kNaturalHeight = 100;

struct SizeCase
{
    const char* width;
    // The width drawn for a natural width of 200 points; 0 when refused.
    float drawn;
    // What the refusal names after "KEY="; empty when accepted.
    const char* refusal;
};

const SizeCase kCases[] = {
    {"", 200, ""},
    {"50", 50, ""},
    {" +50", 50, ""},
    {"1e2", 100, ""},
    {"50%", 100, ""},
    {"12.5%", 25, ""},
    {"10mm", 0, "WIDTH=10mm: not a number, or a number and %"},
    {"1,5", 0, "WIDTH=1,5: not a number, or a number and %"},
    {"2in", 0, "WIDTH=2in: not a number, or a number and %"},
    {"150%abc", 0, "WIDTH=150%abc: not a number, or a number and %"},
    {"50%%", 0, "WIDTH=50%%: not a number, or a number and %"},
    {"50 ", 0, "WIDTH=50 : not a number, or a number and %"},
    {"%", 0, "WIDTH=%: not a number, or a number and %"},
    {"abc", 0, "WIDTH=abc: not a number, or a number and %"},
    {"0x10", 0, "WIDTH=0x10: not a number, or a number and %"},
    {"-5", 0, "WIDTH=-5"},
    {"0%", 0, "WIDTH=0%"},
    {"1e30", 0, "WIDTH=1e30: 1e+30 points, above 14400"},
};

float DrawnImageWidth(const CImage& image)
{
    CPDFMatrix matrix;
    image.GetMatrix(kNaturalWidth, kNaturalHeight, matrix);
    float values[6];
    matrix.GetValues(values);
    return values[0];
}

float DrawnPlaceWidth(const CPlace& place, const float box[4])
{
    CPDFMatrix matrix;
    place.GetMatrix(box, matrix);
    float values[6];
    matrix.GetValues(values);
    return values[0] * kNaturalWidth;
}

}  // namespace

TEST(SizeText, ImageAndPlaceDrawNumbersAndRefuseEverythingElseByName)
{
    const float box[4] = {0, 0, kNaturalWidth, kNaturalHeight};
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(std::string("WIDTH=") + c.width);
        CImage image(10, 10, c.width, "", 0);
        CPlace place(10, 10, c.width, "", 0);
        TempString imageFound, placeFound;
        const char* imageRefusal = image.FindInvalidArgument(kNaturalWidth, kNaturalHeight, imageFound);
        const char* placeRefusal = place.FindInvalidArgument(box, placeFound);
        EXPECT_EQ(std::string(imageRefusal ? imageRefusal : ""), c.refusal);
        EXPECT_EQ(std::string(placeRefusal ? placeRefusal : ""), c.refusal);
        if (*c.refusal)
            continue;
        EXPECT_FLOAT_EQ(DrawnImageWidth(image), c.drawn);
        EXPECT_FLOAT_EQ(DrawnPlaceWidth(place, box), c.drawn);
    }
}

// A barcode takes a plain number and leaves its size alone, but refuses the same
// texts that are no size.
TEST(SizeText, BarcodeRefusesTextsThatAreNoSize)
{
    for (const SizeCase& c : kCases) {
        bool malformed = std::string(c.refusal).find(": not a number") != std::string::npos;
        SCOPED_TRACE(std::string("HEIGHT=") + c.width);
        CBarcode barcode("CODE39", 10, 10, "", c.width, 0);
        TempString found;
        const char* refusal = barcode.FindInvalidArgument(found);
        if (malformed)
            EXPECT_EQ(std::string(refusal ? refusal : ""), "HEIGHT" + std::string(c.refusal).substr(5));
        else
            EXPECT_EQ(std::string(refusal ? refusal : "").find(": not a number"), std::string::npos);
    }
}
