// FieldValues: what filling writes into a form field for a FIELD element: the value by
// the field's kind, the appearance state of a button, the partial name of a page's copy.
// The walk over a page's fields and the prepared pages both use them, so that the two
// write the same objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CField;
class CPDFDict;
class CPDFDoc;
class CPDFField;
class CPDFName;
class CPDFObject;
class CPDFString;

namespace FieldValues {

// The appearance state of a button that nothing fills.
constexpr const char* kOffState = "Off";

// The new value V of widget for field, by the widget's kind; null when it gets none (an
// empty value, a push button, a signature or a field of another kind).
std::unique_ptr<CPDFObject> ValueFor(CPDFField& widget, const CField& field);
// The appearance state AS of a button widget whose value is value (null: none): value when
// the widget's normal appearance has that state, else Off.
const char* StateFor(CPDFDoc* doc, const CPDFDict& widget, const CPDFName* value);
// Renames a partial name for the page pageNumber: its text, "-" and the number, stored
// into the name object itself in the name's own encoding (UTF-16BE behind FE FF, else
// the bytes as they are), so that names the host text cannot spell stay apart.
void Rename(CPDFString& partialName, int32_t pageNumber);
// Rename of a name renamed again and again: original holds the bytes it is renamed from.
void RenameFrom(CPDFString& partialName, const std::string& original, int32_t pageNumber);

}  // namespace FieldValues
