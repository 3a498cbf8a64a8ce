// CPDFExtObj: the content object with which the library paints one XObject.
#pragma once

#include "content/CPDFGraphObj.h"

class CPDFExtObj : public CPDFContentObj
{
public:
    CPDFExtObj();

    // Appends a Do operator for the XObject resource name; returns the object.
    CPDFExtObj* Add_Do(const char* name);
};
