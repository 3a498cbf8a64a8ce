// The dictionaries typed only by their class: the URI recogniser and the destructors.
#include "CPDFPlainDicts.h"

CPDFURI::~CPDFURI() = default;

bool CPDFURI::IsURI(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* base = dict.GetObj(doc, "Base");
    return !base || base->GetType() == kString;
}

CPDFViewerPref::~CPDFViewerPref() = default;

CPDFBorderEffect::~CPDFBorderEffect() = default;

CPDFWinLaunch::~CPDFWinLaunch() = default;
