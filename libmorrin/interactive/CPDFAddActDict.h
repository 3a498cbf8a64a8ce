// CPDFAddActDict: the additional-actions dictionary AA of a catalog, page,
// annotation, form field or FDF field, its triggers typed as actions.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFAction;

class CPDFAddActDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 17;

    CPDFAddActDict();
    ~CPDFAddActDict() override;

    // Takes over parsed's entries; every trigger key that holds an action
    // dictionary the factory accepts gets the typed action, the others stay
    // as read. False only when a typed action cannot be stored (parsed then
    // gets its entries back).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // The make step of AA: a dictionary becomes a loaded CPDFAddActDict.
    static std::unique_ptr<CPDFObject> FromParsed(CPDFDoc* doc, CPDFObject& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // One getter and setter per trigger; a getter gives null for a trigger
    // whose value is no typed action.
    VESK_KEY_ACCESSORS(CPDFAction, E);
    VESK_KEY_ACCESSORS(CPDFAction, X);
    VESK_KEY_ACCESSORS(CPDFAction, D);
    VESK_KEY_ACCESSORS(CPDFAction, U);
    VESK_KEY_ACCESSORS(CPDFAction, Fo);
    VESK_KEY_ACCESSORS(CPDFAction, Bl);
    VESK_KEY_ACCESSORS(CPDFAction, PO);
    VESK_KEY_ACCESSORS(CPDFAction, PC);
    VESK_KEY_ACCESSORS(CPDFAction, PV);
    VESK_KEY_ACCESSORS(CPDFAction, PI);
    VESK_KEY_ACCESSORS(CPDFAction, O);
    VESK_KEY_ACCESSORS(CPDFAction, C);
    VESK_KEY_ACCESSORS(CPDFAction, F);
    VESK_KEY_ACCESSORS(CPDFAction, V);
    VESK_KEY_ACCESSORS(CPDFAction, K);
    VESK_KEY_ACCESSORS(CPDFAction, DC);
    VESK_KEY_ACCESSORS(CPDFAction, WS);
    VESK_KEY_ACCESSORS(CPDFAction, DS);
    VESK_KEY_ACCESSORS(CPDFAction, WP);
    VESK_KEY_ACCESSORS(CPDFAction, DP);
    VESK_KEY_ACCESSORS(CPDFAction, FP);
    VESK_KEY_ACCESSORS(CPDFAction, PP);
    VESK_KEY_ACCESSORS(CPDFAction, NP);
    VESK_KEY_ACCESSORS(CPDFAction, LP);
};
