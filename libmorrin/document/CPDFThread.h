// CPDFThread and CPDFBead: article threads and the beads of their chains.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFInfo;
class CPDFRect;

// Load types the information dictionary I and walks the bead chain along N
// from the first bead F, typing each bead. The walk ends when N leads back
// to the first bead, to a bead it typed before, to no bead, or past
// Limits::kThreadBeads beads.
class CPDFThread : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 23;

    CPDFThread();
    ~CPDFThread() override;

    // F a dictionary.
    static bool IsThread(CPDFDoc* doc, const CPDFDict& dict);

    // False without F, for a bead without N, or when a bead or I cannot be typed.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFInfo* Get_I(CPDFObjRef* reference = nullptr) const;
    bool Set_I(std::unique_ptr<CPDFInfo> info, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    void TypeBeads(CPDFDoc* doc);
};

class CPDFBead : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 24;

    CPDFBead();
    ~CPDFBead() override;

    // V, N and P dictionaries and R an array.
    static bool IsBead(CPDFDoc* doc, const CPDFDict& dict);

    // Types R (an array of four) as a rectangle; false without R.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    CPDFRect* Get_R(CPDFObjRef* reference = nullptr) const;
    bool Set_R(std::unique_ptr<CPDFRect> rect, bool indirect = false, CPDFObjRef* reference = nullptr);
};
