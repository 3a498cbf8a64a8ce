// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include <string>

#include "base/Load.h"
#include "base/Store.h"
#include "base/TempDict.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFPageDescOp.h"
#include "content/CPDFTextOp.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "object/CPDFDocStruct.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFBorderStyle.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFTxField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"
#include "vesk/FieldValues.h"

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

template <class T>
T* As(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
}

// The field, or its nearest ancestor, that holds key; null when none does.
CPDFDict* HolderOf(CPDFField& field, const char* key)
{
    if (field.HasKey(key))
        return &field;
    CPDFDict* holder = nullptr;
    return field.FindInherited(key, nullptr, &holder) ? holder : nullptr;
}

TempString KeyOf(const std::string& name)
{
    return TempString::CreateFromChars(name.data(), static_cast<long>(name.size()));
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

// The operators of a DA text; false when it cannot be parsed.
bool ParseDA(CPDFDoc* doc, const CPDFString& da, CPDFGraphObjs& operators)
{
    StrLoad input;
    if (!input.Open(da.GetText(), da.GetLength()))
        return false;
    return CPDFTyping::Guard([&] { return operators.Parse(input, doc); });
}

// The DA text with its last colour operator set to the colour; false when it cannot be parsed.
bool RecolorDA(CPDFDoc* doc, CPDFString& da, const CFieldColor& color)
{
    CPDFGraphObjs operators;
    if (!ParseDA(doc, da, operators))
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

// The font name that the DA text sets with Tf; empty when it sets none or cannot be parsed.
std::string FontNameOf(CPDFDoc* doc, const CPDFString& da)
{
    CPDFGraphObjs operators;
    if (!ParseDA(doc, da, operators))
        return std::string();
    std::string name;
    for (auto* node = operators.GetHead(); node; node = node->GetNext()) {
        CPDFGraphObj* element = node->GetValue();
        if (element->GetKind() != CPDFGraphObj::kTextOp)
            continue;
        auto* op = static_cast<CPDFGraphOp*>(element);
        auto* font = As<CPDFName>(op->GetCode() == CPDFTextOp::k_Tf ? op->GetOperand(0) : nullptr);
        if (font)
            name = font->GetText();
    }
    return name;
}

// The font under name in the resources of the appearance stream.
CPDFAtom* FontOfStream(CPDFDoc* doc, CPDFStream* stream, const char* name)
{
    auto* resources = stream ? As<CPDFDict>(stream->GetObj(doc, "Resources")) : nullptr;
    auto* fonts = resources ? As<CPDFDict>(resources->GetObj(doc, "Font")) : nullptr;
    return fonts ? fonts->GetAtom(name) : nullptr;
}

// The font under name in the resources of a widget's appearance streams, normal first.
CPDFAtom* AppearanceFont(CPDFDoc* doc, CPDFDict& widget, const char* name)
{
    auto* appearance = As<CPDFDict>(widget.GetObj(doc, "AP"));
    for (const char* kind : {"N", "D", "R"}) {
        auto* entry = appearance ? As<CPDFDict>(appearance->GetObj(doc, kind)) : nullptr;
        if (!entry)
            continue;
        if (auto* stream = As<CPDFStream>(entry)) {
            if (CPDFAtom* font = FontOfStream(doc, stream, name))
                return font;
            continue;
        }
        for (const auto& state : entry->GetEntries()) {
            if (CPDFAtom* font = FontOfStream(doc, As<CPDFStream>(entry->GetObj(doc, state.first)), name))
                return font;
        }
    }
    return nullptr;
}

// Before a widget's appearance goes: the font its DA names, when only the appearance's
// resources hold it, joins the form's DR under that name, or viewers that draw the
// value anew find no font. False when storing it fails.
bool KeepAppearanceFont(CPDFDoc* doc, CPDFField& widget)
{
    auto* da = As<CPDFString>(widget.FindDA());
    const std::string name = da ? FontNameOf(doc, *da) : std::string();
    auto* catalog = name.empty() ? nullptr : As<CPDFCatalog>(doc->GetTrailer()->Get_Root());
    CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
    CPDFResDict* resources = form ? form->Get_DR() : nullptr;
    if (!resources)
        return true;
    CPDFObjRef fontsRef;
    auto* fonts = As<CPDFDict>(resources->GetObj(doc, "Font", &fontsRef));
    if (fonts && fonts->HasKey(name.c_str()))
        return true;
    CPDFAtom* font = AppearanceFont(doc, widget, name.c_str());
    if (!font)
        return true;
    if (!fonts) {
        if (!resources->SetObj(doc, "Font", std::make_unique<CPDFDict>()))
            return false;
        fonts = As<CPDFDict>(resources->GetObj(doc, "Font"));
    }
    bool stored = false;
    if (font->IsRef())
        stored = fonts && fonts->SetRef(name.c_str(), *static_cast<CPDFObjRef*>(font));
    else if (font->IsObject())
        stored = fonts && fonts->SetObj(doc, name.c_str(), static_cast<CPDFObject*>(font)->Duplicate(doc, doc));
    return stored && (!fontsRef.IsValid() || doc->UpdateObj(fontsRef));
}

// AS of one button widget for the value.
bool SetAppearanceState(CPDFDoc* doc, CPDFDict& widget, const CPDFName* value)
{
    return widget.SetObj(doc, "AS", CPDFName::CreateFromText(FieldValues::StateFor(doc, widget, value)));
}

// A widget with a name of its own is a field of its own, whatever node holds it: check
// boxes under one parent each keep their state. A kid without a name is a widget of its
// parent field, whose kids (the buttons of a radio group) all follow the field's value.
bool ApplyButtonStates(CPDFDoc* doc, CPDFBtnField& widget)
{
    auto* value = As<CPDFName>(widget.Get_V());
    CPDFDict* parent = widget.Get_Parent();
    if (!parent || widget.HasKey("T"))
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

bool ApplyQuadding(CPDFDoc* doc, CPDFField& widget, int quadding)
{
    if (quadding == CField::kNotGiven)
        return true;
    CPDFDict* holder = HolderOf(widget, "Q");
    if (quadding == kLeftQuadding && !holder)
        return true;
    return (holder ? holder : &widget)->SetObj(doc, "Q", std::make_unique<CPDFInt>(quadding));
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
        auto* widget = As<CPDFField>(annots->GetObj(doc, index));
        CPDFDict* nameHolder = widget ? HolderOf(*widget, "T") : nullptr;
        auto* partialName = nameHolder ? As<CPDFString>(nameHolder->GetObj(doc, "T")) : nullptr;
        if (!partialName)
            continue;
        // The caller's titles are host text; fields are told apart by their names' text.
        CField* field = fieldCache_.FindField(KeyOf(widget->GetFullName()));
        bool done = !processed.FindConst(KeyOf(widget->GetFullText())).IsEnd();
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
        FieldValues::Rename(*partialName, pageNumber);
        processed.Insert(KeyOf(widget->GetFullText()), nullptr);
    }
    return true;
}

void CMyPDFDriver::DropFieldAppearance(CPDFField& widget)
{
    uint32_t kind = widget.GetFieldKind();
    if (kind != CPDFField::kTextField && kind != CPDFField::kChoiceField && kind != CPDFField::kSignatureField)
        return;
    if (!CPDFTyping::Guard([&] { return KeepAppearanceFont(doc_.get(), widget); }))
        return;
    // The appearance of a kept template's widget is a copy every copy of the page names
    // through the hint map: the widget lets go of it, and the next page names it again
    // instead of copying it anew. Deleting it would make every page copy it again.
    if (pageFromKeptTemplate_)
        widget.TakeAtom("AP");
    else
        widget.RemoveAppearance();
}

void CMyPDFDriver::RemoveFieldValue(CPDFField& widget)
{
    if (widget.GetFieldKind() == CPDFField::kChoiceField) {
        if (CPDFDict* holder = HolderOf(widget, "I"))
            holder->RemoveObj(doc_.get(), "I");
    }
    if (CPDFDict* holder = HolderOf(widget, "V"))
        holder->RemoveObj(doc_.get(), "V");
}

bool CMyPDFDriver::SetFieldValue(const CField& field, CPDFField& widget)
{
    std::unique_ptr<CPDFObject> value = FieldValues::ValueFor(widget, field);
    if (!value)
        return true;
    CPDFDict* holder = HolderOf(widget, "T");
    return holder && holder->SetObj(doc_.get(), "V", std::move(value));
}

bool CMyPDFDriver::ApplyFieldLooks(const CField& field, CPDFField& widget)
{
    CPDFDoc* doc = doc_.get();
    if (!ApplyColor(doc, widget, "BC", field.borderColor.get(), field.borderTransparent))
        return false;
    if (!ApplyColor(doc, widget, "BG", field.backgroundColor.get(), field.backgroundTransparent))
        return false;
    if (!ApplyBorderStyle(doc, widget, field))
        return false;
    if (field.textColor && !ApplyTextColor(doc, widget, *field.textColor))
        return false;
    if (auto* button = As<CPDFBtnField>(&widget))
        return ApplyButtonStates(doc, *button);
    if (As<CPDFTxField>(&widget))
        return ApplyQuadding(doc, widget, field.quadding);
    return true;
}
