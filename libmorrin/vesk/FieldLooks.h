// FieldLooks: the looks that a FATTR element gives a widget: the border and background
// colours of its MK, its border style BS and the colour of its DA text. The walk over a
// page's fields and the prepared pages both use them, so that the two write the same.
#pragma once

class CField;
class CPDFDoc;
class CPDFField;
class CPDFGraphObjs;
class CPDFString;

namespace FieldLooks {

// True when field was given any look by FATTR.
bool Given(const CField& field);
// Sets the colours, border style and text colour of field's looks on widget; false when
// storing them fails. A DA that cannot be parsed stays as it was.
bool Apply(CPDFDoc* doc, CPDFField& widget, const CField& field);
// The operators of a DA text; false when it cannot be parsed.
bool ParseDA(CPDFDoc* doc, const CPDFString& da, CPDFGraphObjs& operators);

}  // namespace FieldLooks
