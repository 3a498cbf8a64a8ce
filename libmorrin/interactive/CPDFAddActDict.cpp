// Additional-actions dictionaries: loading the triggers, copying, accessors.
#include "CPDFAddActDict.h"

#include "interactive/CPDFAction.h"

namespace {

// The trigger keys in the order the loader types them.
const char* const kTriggers[] = {"E",  "X",  "D",  "U",  "Fo", "Bl", "PO", "PC", "PV", "PI", "O",  "C",
                                 "F",  "V",  "K",  "DC", "WS", "DS", "WP", "DP", "FP", "PP", "NP", "LP"};

} // namespace

CPDFAddActDict::CPDFAddActDict() : CPDFDocStruct(kStructId) {}

CPDFAddActDict::~CPDFAddActDict() = default;

// The typing runs inside CPDFTyping::Load because TypeKey works on this object, which must have
// taken over parsed's entries by then.
bool CPDFAddActDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The table covers every kind of holder at once. The holder is not checked, so an
        // annotation's dictionary gets its WS typed too if it has one.
        for (const char* trigger : kTriggers)
            CPDFTyping::TypeKey(*this, doc, trigger, kDictionary, CPDFAction::FromParsed);
    });
}

// Has the signature TypeKey expects of a make step, so CPDFAnnotation can pass it directly for its
// AA entry.
std::unique_ptr<CPDFObject> CPDFAddActDict::FromParsed(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFAddActDict>()(doc, parsed);
}

// No trigger is filtered here. Whether an action goes nowhere in a page copy is decided in that
// action's own Duplicate, as in CPDFGoToAct.
std::unique_ptr<CPDFObject> CPDFAddActDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// These definitions match kTriggers and the declarations in the header. A new trigger needs all
// three: if it is missing from the table its value stays untyped, and the getter gives null.
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, E)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, X)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, D)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, U)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, Fo)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, Bl)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, PO)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, PC)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, PV)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, PI)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, O)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, C)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, F)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, V)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, K)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, DC)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, WS)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, DS)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, WP)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, DP)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, FP)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, PP)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, NP)
VESK_DEFINE_KEY_ACCESSORS(CPDFAddActDict, CPDFAction, LP)
