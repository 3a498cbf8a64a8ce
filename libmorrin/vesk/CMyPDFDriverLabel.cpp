// CMyPDFDriver: the LABEL element, which draws the text collected between its
// Begin and End with a font of the page's resources.
#include "content/CPDFGraphObj.h"
#include "font/CPDFFont.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

// Draws one text label per element, in two halves. The Begin half checks the arguments and parks a
// CLabel in label_, with characters_ emptied for the text to come. The End half takes both back,
// prepares the page, looks up the font and adds the drawn text as placed content. A failed Begin
// stores no label, and an End that finds none draws nothing and succeeds.
bool CMyPDFDriver::BeginLabel(const char* font, float size, float x, float y, const char* align,
                              const char* valign, float angle, const char* fillColor, const char* strokeColor,
                              const char* rendering)
{
    LogLine("Begin LABEL");
    LogLine("\tFONT=%s SIZE=%f X=%f Y=%f ALIGN=%s VALIGN=%s ANGLE=%f FLCOLOR=%s STCOLOR=%s RENDERING=%s",
            Text(font), size, x, y, Text(align), Text(valign), angle, Text(fillColor), Text(strokeColor),
            Text(rendering));
    if (RefuseMissing("LABEL", {{"FONT", font}}))
        return false;
    return RunBegin("PAGE", "LABEL", [&] {
        auto label = std::make_unique<CLabel>(font, size, x, y, align, valign, angle, fillColor, strokeColor,
                                              rendering);
        TempString invalid;
        // Checked before the move into label_, so a refused label leaves label_ and characters_ as
        // they were.
        if (label->FindInvalidNumber(invalid)) {
            Fail("invalid LABEL argument: %s", invalid.GetText());
            return false;
        }
        label_ = std::move(label);
        characters_.Clear();
        return true;
    });
}

bool CMyPDFDriver::EndLabel()
{
    LogEnd("End LABEL", true);
    return RunEnd("LABEL", [&] {
        // The element is closed: its label and text go, whether drawing succeeds or not.
        std::unique_ptr<CLabel> label = std::move(label_);
        const TempString text = characters_;
        characters_.Clear();
        if (!label)
            return true;
        if (!PreparePageForDrawing())
            return false;
        TempString resourceName;
        // Gives two results: the font object, and through resourceName the name that Draw takes
        // with it.
        CPDFFont* font = FindPageFont(label->GetFontName().GetText(), resourceName);
        if (!font) {
            Fail("font not found: %s", label->GetFontName().GetText());
            return false;
        }
        CPDFGraphObjs content;
        StartPlacedContent(content);
        label->Draw(content, *font, resourceName.GetText(), text);
        // True puts the text above the page's existing content.
        return AddPlacedContent(content, true);
    });
}
