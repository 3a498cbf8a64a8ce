// CPDFOutline and CPDFOutlineEntry: the document outline and its items.
#pragma once

#include <memory>
#include <set>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFAction;
class CPDFText;

// Loading the outline types every item reachable through First and Next.
// The chains are walked without recursion, in the order nested loads would
// take (an item, its Next chain, then its First), so that a long outline
// never deepens the stack; an item met again is no longer as read and ends
// the walk there.
class CPDFOutline : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 15;

    CPDFOutline();
    ~CPDFOutline() override;

    // Types Count and the items; false when an item cannot be typed or the
    // outline holds more than Limits::kOutlineItems items.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFObject* Get_Count(CPDFObjRef* reference = nullptr) const;
    bool Set_Count(std::unique_ptr<CPDFObject> count, bool indirect = false, CPDFObjRef* reference = nullptr);
};

class CPDFOutlineEntry : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 16;

    CPDFOutlineEntry();
    ~CPDFOutlineEntry() override;

    // Title a string as read and Parent a dictionary.
    static bool IsOutlineEntry(CPDFDoc* doc, const CPDFDict& dict);

    // Types Title (required), Dest, A, Count and the items behind Next and First.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFText* Get_Title(CPDFObjRef* reference = nullptr) const;
    bool Set_Title(std::unique_ptr<CPDFText> title, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Dest(CPDFObjRef* reference = nullptr) const;
    bool Set_Dest(std::unique_ptr<CPDFObject> dest, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Defined in interactive/CPDFOutlineActions.cpp, with the make step of A.
    VESK_KEY_ACCESSORS(CPDFAction, A);
    CPDFObject* Get_Count(CPDFObjRef* reference = nullptr) const;
    bool Set_Count(std::unique_ptr<CPDFObject> count, bool indirect = false, CPDFObjRef* reference = nullptr);

    // Types the items under First of holder and every item reachable from
    // them (Next chains included), at most Limits::kOutlineItems; throws the failure.
    static void TypeItems(CPDFDict& holder, CPDFDoc* doc, const char* key);
    // The references of the items that the outline's Load types (or typed),
    // found by the same walk from root without typing or changing anything;
    // the walk ends after Limits::kOutlineItems items.
    static std::set<CPDFObjRef> ListItems(CPDFDoc* doc, CPDFDict& root);

private:
    // The item's own keys; Next and First are left to TypeItems.
    void TypeOwnKeys(CPDFDoc* doc);
    static std::unique_ptr<CPDFObject> TypeAction(CPDFDoc* doc, CPDFObject& parsed);
};
