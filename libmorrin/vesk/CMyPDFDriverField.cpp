// CMyPDFDriver: the FIELD and FATTR elements, which collect the values and
// looks of the current page's form fields in the field cache.
#include <cstring>

#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

void CMyPDFDriver::LogFieldLine(const char* title, const char* value)
{
    bool tooLong = value && std::strlen(value) > static_cast<size_t>(kMaxLoggedValue);
    LogLine("\tTITLE=%s VALUE=%s", Text(title), tooLong ? "..." : Text(value));
}

bool CMyPDFDriver::BeginField(const char* title, const char* value)
{
    LogLine("Begin FIELD");
    LogFieldLine(title, value);
    if (!title || !*title || !value)
        return false;
    auto field = std::make_unique<CField>();
    field->SetHostValue(value);
    field->SetUnicodeFromHost();
    return BeginFieldCommon(title, std::move(field));
}

bool CMyPDFDriver::BeginFieldW(const char* title, const uint16_t* value)
{
    LogLine("Begin FIELD");
    LogFieldLine(title, value ? HostFromUnicode(value).GetText() : nullptr);
    if (!title || !*title || !value)
        return false;
    auto field = std::make_unique<CField>();
    field->SetUnicodeValue(value);
    field->SetHostFromUnicode();
    return BeginFieldCommon(title, std::move(field));
}

bool CMyPDFDriver::BeginFieldCommon(const char* title, std::unique_ptr<CField> field)
{
    return RunBegin("PAGE", "FIELD", [&] {
        CField* kept = field.get();
        fieldCache_.Keep(title, std::move(field));
        currentField_ = kept;
        return true;
    });
}

bool CMyPDFDriver::EndField()
{
    LogEnd("End FIELD", false);
    return RunEnd("FIELD", [&] {
        currentField_ = nullptr;
        return true;
    });
}

bool CMyPDFDriver::BeginFAttr(const char* borderColor, const char* borderType, const char* borderWidth,
                              const char* background, const char* textColor, const char* quadding)
{
    LogLine("Begin FATTR");
    LogLine("\tBORDERCOLOR=%s BORDERTYPE=%s BORDERWIDTH=%s BACKGROUND=%s TEXTCOLOR=%s QUADDING=%s",
            Text(borderColor), Text(borderType), Text(borderWidth), Text(background), Text(textColor),
            Text(quadding));
    return RunBegin("FIELD", "FATTR", [&] {
        if (!currentField_)
            return true;
        // Looks are set on the page's objects: a prepared copy cannot carry them.
        looksGiven_ = true;
        CField& field = *currentField_;
        CField::ParseColor(borderColor, &field.borderColor, &field.borderTransparent);
        field.SetBorderType(borderType);
        field.SetBorderWidth(borderWidth);
        CField::ParseColor(background, &field.backgroundColor, &field.backgroundTransparent);
        CField::ParseColor(textColor, &field.textColor, nullptr);
        field.SetQuadding(quadding);
        return true;
    });
}

bool CMyPDFDriver::EndFAttr()
{
    LogEnd("End FATTR", false);
    return RunEnd("FATTR", [] { return true; });
}
