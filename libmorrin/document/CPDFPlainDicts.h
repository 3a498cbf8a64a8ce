// CPDFURI, CPDFViewerPref, CPDFBorderEffect, CPDFWinLaunch: dictionaries typed only by their class.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

// The shape of the four: Load adopts the entries and types nothing, Duplicate
// copies every entry into the same class.
template <class Self, int StructId>
class CPDFPlainDict : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = StructId;

    CPDFPlainDict() : CPDFDocStruct(StructId) {}

    bool Load(CPDFDoc* doc, CPDFDict& parsed) { return CPDFTyping::Load(static_cast<Self&>(*this), doc, parsed); }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override
    {
        return CPDFTyping::Duplicate(static_cast<const Self&>(*this), target, source);
    }
};

// The catalog's URI dictionary.
class CPDFURI : public CPDFPlainDict<CPDFURI, 20>
{
public:
    ~CPDFURI() override;
    // Base absent or a string.
    static bool IsURI(CPDFDoc* doc, const CPDFDict& dict);
};

// The catalog's ViewerPreferences.
class CPDFViewerPref : public CPDFPlainDict<CPDFViewerPref, 1>
{
public:
    ~CPDFViewerPref() override;
};

// An annotation's border effect BE.
class CPDFBorderEffect : public CPDFPlainDict<CPDFBorderEffect, 11>
{
public:
    ~CPDFBorderEffect() override;
};

// A launch action's Windows parameters Win.
class CPDFWinLaunch : public CPDFPlainDict<CPDFWinLaunch, 19>
{
public:
    ~CPDFWinLaunch() override;
};
