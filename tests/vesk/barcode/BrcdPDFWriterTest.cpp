// The barcode PDF writer: millimetres as points, and the content operators of
// a symbol's background, clip, bars and text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "font/CPDFFont.h"
#include "object/CPDFName.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/barcode/CBrcdPDFWriter.h"

namespace {

// Calls the PDF writer by hand in the order Begin, lines, text, End and compares the operators it
// adds with an exact text. The serialized content is the only thing looked at, so a change of
// operator order or of number format fails here. Begin opens a graphics state that is closed
// before the text or at End.
std::string Text(const CPDFGraphObjs& objects)
{
    StrStore out;
    out.Open();
    objects.Serialize(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

// One bar 1 mm wide from (2, 0) to (2, 4) on a symbol of 10 by 4 mm.
void DrawOneBar(CBrcdWriter& writer)
{
    writer.SetLineWidth(1);
    writer.NewPath();
    writer.MoveTo(2, 0);
    writer.LineTo(2, 4);
    writer.EndPath();
}

// The rectangle is the symbol's 10 by 4 mm. W n makes it the clip without painting it, and the q
// before it stays open for the Q that the tests append.
const char* const kClip = "q 1 i 0 0 28.347 11.339 re W n 0 G 0 J 0 j 10 M [] 0 d";
const char* const kBar = "2.835 w 5.669 0 m 5.669 11.339 l S";

} // namespace

TEST(CBrcdPDFWriter, MillimetresBecomePointsOfThreeDecimals)
{
    // The factor is 2.8347 and not 72/25.4: 38.175 mm gives 108.2147, rounded to 108.215, where
    // the exact ratio would give 108.213.
    struct Case
    {
        float mm;
        float points;
    } cases[] = {
        {10, 28.347f}, {1, 2.835f}, {0.33f, 0.935f}, {0, 0}, {-2, -5.669f}, {38.175f, 108.215f}, {0.0001f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBrcdPDFWriter::MMToPoint(c.mm), c.points) << c.mm;
}

TEST(CBrcdPDFWriter, AnOpaqueSymbolWithoutTextIsBackgroundClipBarsAndOneQ)
{
    CPDFGraphObjs objects;
    CBrcdPDFWriter writer(&objects, nullptr);
    writer.Begin({10, 4}, false);
    DrawOneBar(writer);
    writer.End();
    // The background has a q and Q of its own, so its white fill colour does not reach the bars.
    EXPECT_EQ(Text(objects), std::string("q 1 g 0 0 28.347 11.339 re f Q ") + kClip + " " + kBar + " Q");
}

TEST(CBrcdPDFWriter, ATransparentSymbolBeginsWithItsClip)
{
    CPDFGraphObjs objects;
    // The outer q and Q belong to the caller; the writer's own pair must balance between them.
    objects.Add_q();
    CBrcdPDFWriter writer(&objects, nullptr);
    writer.Begin({10, 4}, true);
    DrawOneBar(writer);
    writer.End();
    objects.Add_Q();
    EXPECT_EQ(Text(objects), std::string("q ") + kClip + " " + kBar + " Q Q");
}

TEST(CBrcdPDFWriter, TextIsShownOutsideTheClipCentredOnItsPlace)
{
    std::unique_ptr<CPDFDoc> doc = testsupport::SharedLib()->CreateDoc(1, 7, nullptr);
    ASSERT_TRUE(doc);
    std::unique_ptr<CPDFFont> courier = CPDFFont::CreateAFMFont(doc.get(), CPDFName("Courier"), CPDFName(""));
    ASSERT_TRUE(courier);
    CPDFGraphObjs objects;
    CBrcdPDFWriter writer(&objects, courier.get());
    writer.Begin({10, 4}, true);
    DrawOneBar(writer);
    writer.BeginText();
    writer.SetTextParam(0, 0);
    // The name goes into Tf as it is given, while the widths come from the font passed to the
    // constructor.
    writer.SetFont("OCRB", 2, 3);
    // Courier is 600 wide: "AB" is 1.2 em, half of it left of x.
    writer.ShowText(5, 1, "AB", 2);
    writer.ShowText(1, 0.5f, "C", 1);
    writer.EndText();
    writer.End();
    // The place is worked out in rounded points: 14.174 - 0.6 x 5.669 = 10.7726. The font size
    // stays 1 and the matrix carries both sizes, 2 mm as 5.669 and 3 mm as 8.504.
    EXPECT_EQ(Text(objects), std::string(kClip) + " " + kBar +
                                 " Q 0 g BT /OCRB 1 Tf 5.669 0 0 8.504 10.7726 2.835 Tm (AB) Tj"
                                 " 5.669 0 0 8.504 1.1343 1.417 Tm (C) Tj ET");
}

TEST(CBrcdPDFWriter, WithoutAFontTextStartsOnItsPlace)
{
    CPDFGraphObjs objects;
    CBrcdPDFWriter writer(&objects, nullptr);
    writer.Begin({10, 4}, true);
    writer.BeginText();
    writer.SetFont("F1", 2, 2);
    writer.ShowText(5, 1, "AB", 2);
    writer.EndText();
    writer.End();
    // Nothing can be measured without a font, so x is 5 mm as it stands, 14.174 points.
    EXPECT_EQ(Text(objects), std::string(kClip) + " Q 0 g BT /F1 1 Tf 5.669 0 0 5.669 14.174 2.835 Tm (AB) Tj ET");
}

TEST(CBrcdPDFWriter, ADrawingThatDoesNotEndLeavesTheContentAsItWas)
{
    CPDFGraphObjs objects;
    objects.Add_q();
    {
        // The inner scope destroys the writer without End, as happens when a symbol fails halfway.
        CBrcdPDFWriter writer(&objects, nullptr);
        writer.Begin({10, 4}, false);
        DrawOneBar(writer);
    }
    EXPECT_EQ(Text(objects), "q");
}
