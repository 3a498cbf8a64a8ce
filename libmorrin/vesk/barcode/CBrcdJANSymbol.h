// CBrcdJANSymbol and CBrcdUPCSymbol: the EAN-13 and EAN-8 forms of JAN, and
// UPC-A and UPC-E, with guard bars and the digits between them.
#pragma once

#include <string>

#include "CBrcdSymbol.h"

class CBrcdJANSymbol : public CBrcdSymbol
{
public:
    explicit CBrcdJANSymbol(const BrcdParamData& param) : CBrcdJANSymbol(kBrcdJAN, param, "CBrcdJANSymbol") {}

    void GetSize(BrcdSize& size, const char* data, long length) override;

    // The symbol forms, by the length of the data.
    enum Form { kEAN13, kEAN8, kUPCA, kUPCE };

protected:
    CBrcdJANSymbol(int kind, const BrcdParamData& param, const char* className)
        : CBrcdSymbol(kind, param, className) {}

    void IsValidData(const char* data, long length) const override;
    void DrawSymbol(CBrcdWriter& writer, const char* data, long length) override;

    // The form of data of length digits.
    virtual Form GetForm(long length) const { return length <= 8 ? kEAN8 : kEAN13; }
    // The check digit of the digits of the form, which data holds at least.
    virtual char GetCheckDigit(Form form, const char* data) const;

private:
    // The layout values shared by the size, the bars and the text.
    struct Layout
    {
        Form form;
        bool standardText;  // the digits in the standard places
        float leftExtra;    // room for the outside digits (scaled)
        float rightExtra;
        float guardExtension;
        float textZone;     // under the bars, unscaled
    };
    Layout GetLayout(long length);
    // The data digits followed by the computed check digit when they have none.
    std::string GetDigits(Form form, const char* data, long length) const;
    void DrawBars(CBrcdWriter& writer, const Layout& layout, const std::string& digits);
    // A pattern of modules ("1" dark), tall bars reaching down by the guard extension.
    void DrawModules(CBrcdWriter& writer, const char* modules, bool tall, const Layout& layout);
    void DrawText(CBrcdWriter& writer, const Layout& layout, float x0, const std::string& digits);
};

class CBrcdUPCSymbol : public CBrcdJANSymbol
{
public:
    explicit CBrcdUPCSymbol(const BrcdParamData& param) : CBrcdJANSymbol(kBrcdUPC, param, "CBrcdUPCSymbol") {}

protected:
    void IsValidData(const char* data, long length) const override;
    Form GetForm(long length) const override { return length <= 8 ? kUPCE : kUPCA; }
    char GetCheckDigit(Form form, const char* data) const override;
};
