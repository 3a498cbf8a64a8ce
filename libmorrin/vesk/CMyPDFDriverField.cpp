// CMyPDFDriver: the FIELD and FATTR elements, which collect the values and
// looks of the current page's form fields in the field cache.
#include <cstring>

#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

// Values longer than kMaxLoggedValue bytes are logged as "..."; one of exactly that length is
// still shown whole. The null test comes first because strlen needs a string.
void CMyPDFDriver::LogFieldLine(const char* title, const char* value)
{
    bool tooLong = value && std::strlen(value) > static_cast<size_t>(kMaxLoggedValue);
    LogLine("\tTITLE=%s VALUE=%s", Text(title), tooLong ? "..." : Text(value));
}

bool CMyPDFDriver::BeginField(const char* title, const char* value)
{
    if (IsLogging()) {
        LogLine("Begin FIELD");
        LogFieldLine(title, value);
    }
    if (RefuseMissing("FIELD", {{"TITLE", title}, {"VALUE", value, true}}) ||
        RefuseNonShiftJIS("FIELD", {{"TITLE", title}, {"VALUE", value}}))
        return false;
    return BeginFieldCommon(title, [&](CField& field) {
        field.SetHostValue(value);
        field.SetUnicodeFromHost();
    });
}

bool CMyPDFDriver::BeginFieldW(const char* title, const uint16_t* value)
{
    // The check also saves converting the value to host text when nothing is logged.
    if (IsLogging()) {
        LogLine("Begin FIELD");
        LogFieldLine(title, value ? HostFromUnicode(value).GetText() : nullptr);
    }
    // Only the presence of the wide value is tested, so an empty string stands in for it. The
    // Shift JIS check covers the title alone.
    if (RefuseMissing("FIELD", {{"TITLE", title}, {"VALUE", value ? "" : nullptr, true}}) ||
        RefuseNonShiftJIS("FIELD", {{"TITLE", title}}))
        return false;
    // The Unicode form must be set first, since the host form is derived from it; BeginField does
    // the reverse.
    return BeginFieldCommon(title, [&](CField& field) {
        field.SetUnicodeValue(value);
        field.SetHostFromUnicode();
    });
}

template <class SetValue>
bool CMyPDFDriver::BeginFieldCommon(const char* title, SetValue setValue)
{
    return RunBegin("PAGE", "FIELD", [&] {
        // The field of title is reused from earlier pages; a value that cannot be
        // stored leaves the title out of this page.
        CField& field = fieldCache_.Keep(title);
        // Set to true only after setValue returns, so the guard also forgets the field when
        // setValue throws.
        bool stored = false;
        ScopeGuard forgetUnstored([&] {
            if (!stored)
                fieldCache_.Forget(title);
        });
        setValue(field);
        stored = true;
        // Points into fieldCache_ so that BeginFAttr can change the same field; assigned last, so
        // a field about to be forgotten is not made current.
        currentField_ = &field;
        return true;
    });
}

bool CMyPDFDriver::EndField()
{
    LogEnd("End FIELD", false);
    // Letting go of the field cannot fail: one attempt checks the element and does it.
    return Attempt([&] {
        // Checked before the pointer is cleared, so a mismatched end tag that throws leaves the
        // current field in place.
        CheckEndTag("FIELD");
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
        // With no current field the attributes are ignored and the element still succeeds.
        if (!currentField_)
            return true;
        CField& field = *currentField_;
        CField::ParseColor(borderColor, &field.borderColor, &field.borderTransparent);
        field.SetBorderType(borderType);
        field.SetBorderWidth(borderWidth);
        CField::ParseColor(background, &field.backgroundColor, &field.backgroundTransparent);
        // Border and background also record whether they are transparent; text color has no such
        // flag, hence the null.
        CField::ParseColor(textColor, &field.textColor, nullptr);
        field.SetQuadding(quadding);
        return true;
    });
}

bool CMyPDFDriver::EndFAttr()
{
    LogEnd("End FATTR", false);
    // The attributes were already stored in the field by BeginFAttr, so the end has no work of its
    // own.
    return RunEnd("FATTR", [] { return true; });
}
