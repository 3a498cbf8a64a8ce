// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include <string>

#include "base/Load.h"
#include "base/Store.h"
#include "base/TempDict.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFPageDescOp.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDocStruct.h"
#include "file/CPDFDoc.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/FormFieldStandIns.h"

using namespace FormFieldStandIns;

namespace {

// The operator category of colour operators.
constexpr uint32_t kColorCategory = 4;
// Length of the dash that a DASHED border gets.
constexpr int32_t kDashLength = 3;
// S of the border style by border type, and W by border width.
constexpr const char* kBorderStyleNames[] = {"S", "D", "B", "I", "U"};
constexpr int32_t kBorderWidths[] = {1, 2, 3};
constexpr int kDashedBorder = 1;
constexpr int kLeftQuadding = 0;
constexpr const char* kOffState = "Off";

template <class T>
T* As(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
}

// The dictionary under key of holder; a new empty one is stored when there is none.
CPDFDict* OwnDict(CPDFDoc* doc, CPDFDict& holder, const char* key)
{
    if (auto* existing = As<CPDFDict>(holder.GetObj(doc, key)))
        return existing;
    if (!holder.SetObj(doc, key, std::make_unique<CPDFDict>()))
        return nullptr;
    return As<CPDFDict>(holder.GetObj(doc, key));
}

// The array under key of holder, emptied; a new one when there is none.
CPDFArray* EmptiedArray(CPDFDoc* doc, CPDFDict& holder, const char* key)
{
    if (auto* existing = As<CPDFArray>(holder.GetObj(doc, key))) {
        existing->RemoveAll();
        return existing;
    }
    if (!holder.SetObj(doc, key, std::make_unique<CPDFArray>()))
        return nullptr;
    return As<CPDFArray>(holder.GetObj(doc, key));
}

bool PushColor(CPDFDoc* doc, CPDFArray& array, const CFieldColor& color)
{
    for (float component : {color.red, color.green, color.blue}) {
        if (!array.PushObj(doc, std::make_unique<CPDFNumber>(static_cast<double>(component))))
            return false;
    }
    return true;
}

// BC or BG of MK: the colour, or the entry removed for a transparent one.
bool ApplyColor(CPDFDoc* doc, CPDFDict& widget, const char* key, const CFieldColor* color, bool transparent)
{
    if (color) {
        CPDFDict* characteristics = OwnDict(doc, widget, "MK");
        CPDFArray* array = characteristics ? EmptiedArray(doc, *characteristics, key) : nullptr;
        return array && PushColor(doc, *array, *color);
    }
    if (!transparent)
        return true;
    auto* characteristics = As<CPDFDict>(widget.GetObj(doc, "MK"));
    if (characteristics && characteristics->HasKey(key))
        characteristics->RemoveObj(doc, key);
    return true;
}

bool ApplyBorderStyle(CPDFDoc* doc, CPDFDict& widget, const CField& field)
{
    if (field.borderType != CField::kNotGiven) {
        CPDFDict* style = OwnDict(doc, widget, "BS");
        if (!style || !style->SetObj(doc, "S", CPDFName::CreateFromText(kBorderStyleNames[field.borderType])))
            return false;
        if (field.borderType == kDashedBorder) {
            CPDFArray* dash = EmptiedArray(doc, *style, "D");
            if (!dash || !dash->PushObj(doc, std::make_unique<CPDFInt>(kDashLength)))
                return false;
        }
    }
    if (field.borderWidth != CField::kNotGiven) {
        CPDFDict* style = OwnDict(doc, widget, "BS");
        if (!style || !style->SetObj(doc, "W", std::make_unique<CPDFInt>(kBorderWidths[field.borderWidth])))
            return false;
    }
    return true;
}

// The DA text with its last colour operator set to the colour; false when it cannot be parsed.
bool RecolorDA(CPDFDoc* doc, CPDFString& da, const CFieldColor& color)
{
    CPDFGraphObjs operators;
    StrLoad input;
    if (!input.Open(da.GetText(), da.GetLength()))
        return false;
    if (!CPDFTyping::Guard([&] { return operators.Parse(input, doc); }))
        return false;
    CPDFGraphObj* lastColor = nullptr;
    for (auto* node = operators.GetHead(); node; node = node->GetNext()) {
        CPDFGraphObj* element = node->GetValue();
        if (element->GetCategory() == kColorCategory && element->GetKind() == CPDFGraphObj::kPageDescOp)
            lastColor = element;
    }
    if (auto* op = static_cast<CPDFPageDescOp*>(lastColor)) {
        if (color.red == 0 && color.green == 0 && color.blue == 0)
            op->Set_g(0);
        else
            op->Set_rg(color.red, color.green, color.blue);
    }
    StrStore output;
    if (!output.Open())
        return false;
    operators.Serialize(output);
    const char* text = output.GetBuffer();
    if (!text || output.HasError())
        return false;
    da.Assign(text, static_cast<long>(output.GetSize()));
    return true;
}

bool ApplyTextColor(CPDFDoc* doc, CPDFDict& widget, const CFieldColor& color, CPDFDict* acroForm)
{
    auto* da = As<CPDFString>(widget.GetObj(doc, "DA"));
    if (!da) {
        CPDFString* found = FindDA(doc, widget, acroForm);
        if (!found)
            return true;
        if (!widget.SetObj(doc, "DA", CPDFString::CreateFromString(*found)))
            return false;
        da = As<CPDFString>(widget.GetObj(doc, "DA"));
        if (!da)
            return false;
    }
    // A DA that cannot be parsed stays as it was.
    RecolorDA(doc, *da, color);
    return true;
}

// AS of one button widget: value when its normal appearance has that state, else Off.
bool SetAppearanceState(CPDFDoc* doc, CPDFDict& widget, const CPDFName* value)
{
    const char* state = kOffState;
    auto* appearance = As<CPDFDict>(widget.GetObj(doc, "AP"));
    auto* normal = appearance ? As<CPDFDict>(appearance->GetObj(doc, "N")) : nullptr;
    if (value && normal && normal->HasKey(value->GetText()))
        state = value->GetText();
    return widget.SetObj(doc, "AS", CPDFName::CreateFromText(state));
}

bool ApplyButtonStates(CPDFDoc* doc, CPDFDict& widget)
{
    auto* value = As<CPDFName>(GetInherited(doc, widget, "V"));
    CPDFDict* parent = GetParent(doc, widget);
    if (!parent)
        return SetAppearanceState(doc, widget, value);
    auto* kids = As<CPDFArray>(parent->GetObj(doc, "Kids"));
    if (!kids)
        return false;
    for (int index = 0; index < kids->GetCount(); ++index) {
        auto* kid = As<CPDFDict>(kids->GetObj(doc, index));
        if (kid && !SetAppearanceState(doc, *kid, value))
            return false;
    }
    return true;
}

bool ApplyQuadding(CPDFDoc* doc, CPDFDict& widget, int quadding)
{
    if (quadding == CField::kNotGiven)
        return true;
    CPDFDict* holder = FindInherited(doc, widget, "Q");
    if (quadding == kLeftQuadding && !holder)
        return true;
    return (holder ? holder : &widget)->SetObj(doc, "Q", std::make_unique<CPDFInt>(quadding));
}

// The new partial name stored into the name object itself: plain bytes when
// ASCII, else FE FF and UTF-16BE.
bool Rename(CPDFString& partialName, int32_t pageNumber)
{
    TempString oldName;
    if (!GetHostText(partialName, &oldName))
        return false;
    TempString newName = FormatText("%s-%d", oldName.GetText(), static_cast<int>(pageNumber));
    bool ascii = true;
    for (long i = 0; i < newName.GetLength(); ++i)
        ascii = ascii && static_cast<unsigned char>(newName.GetText()[i]) < 0x80;
    if (ascii) {
        partialName.Assign(newName.GetText(), newName.GetLength());
        return true;
    }
    CPDFText text;
    text.SetHostString(newName.GetText());
    if (text.IsEmpty())
        return false;
    partialName.Assign(text.GetText(), text.GetLength());
    return true;
}

}  // namespace

bool CMyPDFDriver::ProcessFields(CPDFArray* annots)
{
    if (!annots)
        return true;
    CPDFDoc* doc = doc_.get();
    int32_t pageNumber = doc->GetPageCount();
    TempDict<TempString, void*> processed;
    int count = annots->GetCount();
    for (int index = 0; index < count; ++index) {
        auto* widget = As<CPDFDict>(annots->GetObj(doc, index));
        if (!widget || !IsWidget(doc, *widget))
            continue;
        CPDFDict* nameHolder = FindInherited(doc, *widget, "T");
        auto* partialName = nameHolder ? As<CPDFString>(nameHolder->GetObj(doc, "T")) : nullptr;
        if (!partialName)
            continue;
        TempString fullName;
        if (!GetFullName(doc, *widget, &fullName))
            return false;
        CField* field = fieldCache_.FindField(fullName);
        bool done = !processed.FindConst(fullName).IsEnd();
        DropFieldAppearance(*widget);
        if (field) {
            if (!done && !CPDFTyping::Guard([&] {
                    RemoveFieldValue(*widget);
                    return SetFieldValue(*field, *widget);
                }))
                continue;
            if (!CPDFTyping::Guard([&] { return ApplyFieldLooks(*field, *widget); }))
                continue;
        }
        if (done)
            continue;
        if (!Rename(*partialName, pageNumber) || !GetFullName(doc, *widget, &fullName))
            return false;
        processed.Insert(fullName, nullptr);
    }
    return true;
}

void CMyPDFDriver::DropFieldAppearance(CPDFDict& widget)
{
    int kind = GetKind(doc_.get(), widget);
    if (kind == kText || kind == kChoice || kind == kSignature)
        RemoveAppearance(doc_.get(), widget);
}

void CMyPDFDriver::RemoveFieldValue(CPDFDict& widget)
{
    CPDFDoc* doc = doc_.get();
    const bool choice = GetKind(doc, widget) == kChoice;
    for (const char* key : {"I", "V"}) {
        if (!choice && key[0] == 'I')
            continue;
        if (CPDFDict* holder = FindInherited(doc, widget, key))
            holder->RemoveObj(doc, key);
    }
}

bool CMyPDFDriver::SetFieldValue(const CField& field, CPDFDict& widget)
{
    if (field.GetUnicodeLength() == 0)
        return true;
    CPDFDoc* doc = doc_.get();
    std::vector<uint16_t> unicode(field.GetUnicodeValue(), field.GetUnicodeValue() + field.GetUnicodeLength() + 1);
    std::unique_ptr<CPDFObject> value;
    switch (GetKind(doc, widget)) {
    case kButton: {
        if (GetFf(doc, widget) & kPushButton)
            return true;
        int option = FindButtonOption(doc, widget, field.GetHostValue());
        std::string state = option >= 0 ? std::to_string(option) : field.GetHostValue().ToString();
        value = CPDFName::CreateFromText(state.c_str());
        break;
    }
    case kText:
        ConvertYen(unicode);
        value = CPDFText::CreateFromUnicode(unicode.data());
        break;
    case kChoice: {
        CPDFString* option = FindChoiceOption(doc, widget, field.GetHostValue());
        CPDFText optionText;
        if (option)
            optionText.AssignString(*option);
        if (option && !optionText.IsUnicode())
            value = CPDFText::CreateFromText(field.GetHostValue().GetText());
        else
            value = CPDFText::CreateFromUnicode(unicode.data());
        break;
    }
    default:
        return true;
    }
    CPDFDict* holder = FindInherited(doc, widget, "T");
    return holder && holder->SetObj(doc, "V", std::move(value));
}

bool CMyPDFDriver::ApplyFieldLooks(const CField& field, CPDFDict& widget)
{
    CPDFDoc* doc = doc_.get();
    if (!ApplyColor(doc, widget, "BC", field.borderColor.get(), field.borderTransparent))
        return false;
    if (!ApplyColor(doc, widget, "BG", field.backgroundColor.get(), field.backgroundTransparent))
        return false;
    if (!ApplyBorderStyle(doc, widget, field))
        return false;
    if (field.textColor) {
        auto* acroForm = catalog_ ? As<CPDFDict>(catalog_->GetObj(doc, "AcroForm")) : nullptr;
        if (!ApplyTextColor(doc, widget, *field.textColor, acroForm))
            return false;
    }
    switch (GetKind(doc, widget)) {
    case kButton:
        return ApplyButtonStates(doc, widget);
    case kText:
        return ApplyQuadding(doc, widget, field.quadding);
    default:
        return true;
    }
}
