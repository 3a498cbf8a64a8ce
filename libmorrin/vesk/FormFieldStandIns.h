// FormFieldStandIns: what field filling needs of form fields and widgets,
// read and written on their dictionaries. Stands in for the typed field
// classes (CPDFField and its kinds, CPDFAnnotation) until pages carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/TempString.h"

class CPDFDict;
class CPDFDoc;
class CPDFObject;
class CPDFString;

namespace FormFieldStandIns {

// Field kinds by FT, own or inherited; 0 for none or another.
enum FieldKind { kUnknownField = 0, kButton = 1, kText = 2, kChoice = 4, kSignature = 8 };
// Ff bit of a push button.
constexpr int32_t kPushButton = 0x10000;

// An annotation dictionary whose Subtype is Widget.
bool IsWidget(CPDFDoc* doc, const CPDFDict& annot);
// The widget's Parent field, or null.
CPDFDict* GetParent(CPDFDoc* doc, const CPDFDict& widget);
// The widget, or its nearest ancestor, that holds key; null when none does
// (also past CPDFObject::kMaxNesting ancestors or at a loop of parents).
CPDFDict* FindInherited(CPDFDoc* doc, CPDFDict& widget, const char* key);
// The value of key, own or inherited; null when none.
CPDFObject* GetInherited(CPDFDoc* doc, CPDFDict& widget, const char* key);

int GetKind(CPDFDoc* doc, CPDFDict& widget);
// Ff, own or inherited; 0 when none.
int32_t GetFf(CPDFDoc* doc, CPDFDict& widget);

// The host text of a string object: its bytes, or UTF-16BE after FE FF
// converted to Shift-JIS; false when that conversion fails.
bool GetHostText(const CPDFString& text, TempString* out);
// The partial names (T) from the root field down to the widget, as host
// text joined by full stops; false when a name cannot be converted.
bool GetFullName(CPDFDoc* doc, CPDFDict& widget, TempString* out);

// Removes AP and every appearance stream it holds.
void RemoveAppearance(CPDFDoc* doc, CPDFDict& widget);

// The index of the button's Opt entry whose host text equals value; -1 when none.
int FindButtonOption(CPDFDoc* doc, CPDFDict& widget, const TempString& value);
// The choice option whose export value (the entry itself, or the first
// element of a pair) has value as host text; null when none.
CPDFString* FindChoiceOption(CPDFDoc* doc, CPDFDict& widget, const TempString& value);

// Every backslash of a UTF-16 text turned into the yen sign.
void ConvertYen(std::vector<uint16_t>& text);

// DA of the nearest ancestor that has one, else of the interactive form; null when none.
CPDFString* FindDA(CPDFDoc* doc, CPDFDict& widget, CPDFDict* acroForm);

}  // namespace FormFieldStandIns
