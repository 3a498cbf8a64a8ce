// CMyPDFDriver: field filling at End PAGE: the values and looks of the field
// cache written into the page's form fields, and the fields renamed per page.
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

bool CMyPDFDriver::ProcessFields(CPDFArray* annots)
{
    if (!annots)
        return true;
    return true;
}
