// CPDFDestination and CPDFNamedDest: explicit destinations and the named-destination dictionaries around them.
#pragma once

#include <memory>

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

// An explicit destination: the page, the fit name, the fit's operands.
class CPDFDestination : public CPDFDataStruct, public CPDFArray
{
public:
    static constexpr int kStructId = 3;

    CPDFDestination();
    ~CPDFDestination() override;

    // Element 1 a fit name whose operands are there and of their types;
    // element 0 is not looked at.
    static bool IsDestination(CPDFDoc* doc, const CPDFArray& array);

    // Takes over the elements of parsed; never fails.
    bool Load(CPDFDoc* doc, CPDFArray& parsed);
    // A copy naming the page by reference: while a page copy maps the
    // source's pages, the mapped page or null; otherwise the source's numbers.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool DuplicateTo(CPDFDestination& copy, CPDFDoc* target, CPDFDoc* source, bool) const;
};

// A dictionary whose D holds an explicit destination.
class CPDFNamedDest : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 4;

    CPDFNamedDest();
    ~CPDFNamedDest() override;

    // D an array.
    static bool IsNamedDest(CPDFDoc* doc, const CPDFDict& dict);

    // Types D as a destination; false without D.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFDestination* Get_D(CPDFObjRef* reference = nullptr) const;
    bool Set_D(std::unique_ptr<CPDFDestination> dest, bool indirect = false, CPDFObjRef* reference = nullptr);

    // The make step of the loaders that accept either kind: an array passing
    // IsDestination, else a dictionary passing IsNamedDest; null otherwise.
    static std::unique_ptr<CPDFObject> TypeDestOrNamed(CPDFDoc* doc, CPDFObject& parsed);
};
