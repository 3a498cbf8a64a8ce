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
// Renames a partial name for the page pageNumber ("%s-%d" of its host text), stored into
// the name object itself: plain bytes when ASCII, else FE FF and UTF-16BE. False when the
// name cannot be converted.
bool Rename(CPDFString& partialName, int32_t pageNumber);
// Rename in two steps, for a name renamed again and again: the host text of a partial
// name (false when it cannot be converted), and the new name from that text.
bool HostNameOf(const CPDFString& partialName, std::string* host);
bool RenameFrom(CPDFString& partialName, const std::string& host, int32_t pageNumber);

}  // namespace FieldValues
