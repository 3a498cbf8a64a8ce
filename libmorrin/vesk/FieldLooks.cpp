// FieldLooks: the FATTR looks of a widget.
#include "vesk/FieldLooks.h"

#include <memory>
#include <string>

#include "base/Load.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFPageDescOp.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFBorderStyle.h"
#include "interactive/CPDFField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "vesk/CField.h"

namespace {

// The operator category of colour operators.
constexpr uint32_t kColorCategory = 4;
// Length of the dash that a DASHED border gets.
constexpr int32_t kDashLength = 3;
// S of the border style by border type, and W by border width.
constexpr const char* kBorderStyleNames[] = {"S", "D", "B", "I", "U"};
constexpr int32_t kBorderWidths[] = {1, 2, 3};
constexpr int kDashedBorder = 1;

template <class T>
T* As(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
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

// MK of the widget; a new one is stored when it has none.
CPDFAppearChar* OwnAppearChar(CPDFField& widget)
{
    if (CPDFAppearChar* existing = widget.Get_MK())
        return existing;
    if (!widget.Set_MK(std::make_unique<CPDFAppearChar>()))
        return nullptr;
    return widget.Get_MK();
}

// BS of the widget; a new one is stored when it has none.
CPDFBorderStyle* OwnBorderStyle(CPDFField& widget)
{
    if (CPDFBorderStyle* existing = widget.Get_BS())
        return existing;
    if (!widget.Set_BS(std::make_unique<CPDFBorderStyle>()))
        return nullptr;
    return widget.Get_BS();
}

// BC or BG of MK: the colour, or the entry removed for a transparent one.
bool ApplyColor(CPDFDoc* doc, CPDFField& widget, const char* key, const CFieldColor* color, bool transparent)
{
    if (color) {
        CPDFAppearChar* characteristics = OwnAppearChar(widget);
        CPDFArray* array = characteristics ? EmptiedArray(doc, *characteristics, key) : nullptr;
        return array && PushColor(doc, *array, *color);
    }
    if (!transparent)
        return true;
    CPDFAppearChar* characteristics = widget.Get_MK();
    if (characteristics && characteristics->HasKey(key))
        characteristics->RemoveObj(doc, key);
    return true;
}

bool ApplyBorderStyle(CPDFDoc* doc, CPDFField& widget, const CField& field)
{
    if (field.borderType != CField::kNotGiven) {
        CPDFBorderStyle* style = OwnBorderStyle(widget);
        if (!style || !style->Set_S(CPDFName::CreateFromText(kBorderStyleNames[field.borderType])))
            return false;
        if (field.borderType == kDashedBorder) {
            CPDFArray* dash = EmptiedArray(doc, *style, "D");
            if (!dash || !dash->PushObj(doc, std::make_unique<CPDFInt>(kDashLength)))
                return false;
        }
    }
    if (field.borderWidth != CField::kNotGiven) {
        CPDFBorderStyle* style = OwnBorderStyle(widget);
        if (!style || !style->Set_W(std::make_unique<CPDFInt>(kBorderWidths[field.borderWidth])))
            return false;
    }
    return true;
}

// The DA text with its last colour operator set to the colour; false when it cannot be parsed.
bool RecolorDA(CPDFDoc* doc, CPDFString& da, const CFieldColor& color)
{
    CPDFGraphObjs operators;
    if (!FieldLooks::ParseDA(doc, da, operators))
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
    return CPDFField::StoreDA(operators, da);
}

bool ApplyTextColor(CPDFDoc* doc, CPDFField& widget, const CFieldColor& color)
{
    auto* da = As<CPDFString>(widget.GetObj(doc, "DA"));
    if (!da) {
        auto* found = As<CPDFString>(widget.FindDA());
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

}  // namespace

namespace FieldLooks {

bool Given(const CField& field)
{
    return field.borderColor || field.borderTransparent || field.backgroundColor || field.backgroundTransparent ||
           field.borderType != CField::kNotGiven || field.borderWidth != CField::kNotGiven || field.textColor ||
           field.quadding != CField::kNotGiven;
}

bool Apply(CPDFDoc* doc, CPDFField& widget, const CField& field)
{
    return ApplyColor(doc, widget, "BC", field.borderColor.get(), field.borderTransparent) &&
           ApplyColor(doc, widget, "BG", field.backgroundColor.get(), field.backgroundTransparent) &&
           ApplyBorderStyle(doc, widget, field) && (!field.textColor || ApplyTextColor(doc, widget, *field.textColor));
}

bool ParseDA(CPDFDoc* doc, const CPDFString& da, CPDFGraphObjs& operators)
{
    StrLoad input;
    if (!input.Open(da.GetText(), da.GetLength()))
        return false;
    return CPDFTyping::Guard([&] { return operators.Parse(input, doc); });
}

}  // namespace FieldLooks
