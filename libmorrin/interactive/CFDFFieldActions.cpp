// The actions of FDF fields (A and AA): typed and reached here, in the layer that knows actions.
#include "document/CFDFField.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAddActDict.h"

void CFDFField::TypeActions(CPDFDoc* doc)
{
    CPDFTyping::TypeKey(*this, doc, "A", kDictionary, CPDFAction::FromParsed);
    CPDFTyping::TypeKey(*this, doc, "AA", kDictionary, CPDFAddActDict::FromParsed);
}

VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFAction, A)
VESK_DEFINE_KEY_ACCESSORS(CFDFField, CPDFAddActDict, AA)
