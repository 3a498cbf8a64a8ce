// Typing numbers that the readers of PDF syntax left raw, and reading integer values.
#pragma once

#include <cstdint>

class CPDFArray;
class CPDFDict;
class CPDFDoc;
class CPDFObject;

// Replaces a raw number under key (resolved through doc) by an integer object
// of the same value, registered under the same reference when it was
// indirect. True when there was nothing to type or the replacement was stored.
bool TypeRawNumber(CPDFDict& dict, CPDFDoc* doc, const char* key);
// The same for every element of array.
bool TypeRawNumbers(CPDFArray& array, CPDFDoc* doc);

// The integer reading of a number or integer object; false for null and for
// anything else, reals included.
bool GetIntegerValue(const CPDFObject* object, int64_t& value);
