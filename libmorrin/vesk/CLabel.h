// CLabel: one line of text that a LABEL element draws on the current page.
#pragma once

#include "base/TempString.h"

class CPDFFont;
class CPDFGraphObjs;
class CPDFMatrix;

class CLabel
{
public:
    // NULL texts count as empty.
    CLabel(const char* font, float size, float x, float y, const char* align, const char* valign, float angle,
           const char* fillColor, const char* strokeColor, const char* rendering);
    virtual ~CLabel();

    // The first number argument that cannot be drawn (SIZE not above 0, a position or
    // angle that is no finite number) as "KEY=value"; null when all can.
    const char* FindInvalidNumber(TempString& found) const;

    // Appends q, cm with the label matrix, the text object (colours, Tf with the
    // resource name, Tr, Tj with text) and Q to content.
    void Draw(CPDFGraphObjs& content, CPDFFont& font, const char* resourceName, const TempString& text) const;
    // Alignment offsets, then the rotation about the anchor, then the move to (x, y).
    void GetMatrix(CPDFFont& font, const TempString& text, CPDFMatrix& matrix) const;

    const TempString& GetFontName() const { return fontName_; }

    // The operands of a colour text: "#" and 2, 6 or 8 hex digits give 1, 3 or 4
    // components (c becomes 0 for 0, else (c + 1) / 256); 0 for any other text.
    static int ParseColor(const char* text, float components[4]);
    // The text rendering mode of a keyword (0 to 7); -1 for any other text.
    static int RenderingMode(const char* keyword);

private:
    TempString fontName_;
    float size_;
    float x_;
    float y_;
    TempString align_;
    TempString valign_;
    float angle_;
    TempString fillColor_;
    TempString strokeColor_;
    TempString rendering_;
};
