// CAddAct: the AA element while it is open. It would gather the page's open
// and close actions; the element stores none, so it stays empty from Begin AA
// to End AA and the page keeps an empty additional-actions dictionary.
#pragma once

#include <memory>

#include "base/TempString.h"

class CPDFAction;

class CAddAct
{
public:
    CAddAct();
    ~CAddAct();

private:
    std::unique_ptr<CPDFAction> pageOpen_;
    std::unique_ptr<CPDFAction> pageClose_;
    TempString error_;
    std::unique_ptr<CPDFAction> collecting_;
};
