// CPDFTransition and its seven styles: a page's presentation transition Trans.
#pragma once

#include <cstdint>
#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

// The dictionary stays as read; the class tells the style. The base class
// takes every transition no subclass names (Fly, Push, Fade, no S ...).
class CPDFTransition : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 6;
    enum Kind : uint32_t {
        kSplit = 1,
        kBlinds = 2,
        kBox = 4,
        kWipe = 8,
        kDissolve = 16,
        kGlitter = 32,
        kReplace = 64,
        kNoTransition = 128,
    };

    CPDFTransition();
    ~CPDFTransition() override;

    // Type absent or the name Trans.
    static bool IsTransition(CPDFDoc* doc, const CPDFDict& dict);
    // The family's factory: the first style whose recogniser accepts dict,
    // else the base class; null when not even the base accepts.
    static std::unique_ptr<CPDFTransition> CreateTransition(CPDFDoc* doc, CPDFDict& dict);

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    uint32_t GetKind() const { return kind_; }
    const char* GetSubtypeName() const { return subtypeName_; }

protected:
    CPDFTransition(uint32_t kind, const char* subtypeName);
    // The style's recogniser: IsTransition and S the name style.
    static bool IsStyle(CPDFDoc* doc, const CPDFDict& dict, const char* style);
    // A new empty transition of this object's class.
    virtual std::unique_ptr<CPDFTransition> NewOfClass() const;

private:
    uint32_t kind_;
    const char* subtypeName_;
};

// One style: KindBit its bit, SubtypeName its subtype name, StyleName the S it requires.
template <uint32_t KindBit, const char* SubtypeName, const char* StyleName>
class CPDFTransitionStyle : public CPDFTransition
{
public:
    CPDFTransitionStyle() : CPDFTransition(KindBit, SubtypeName) {}
    static bool Accepts(CPDFDoc* doc, const CPDFDict& dict) { return IsStyle(doc, dict, StyleName); }

private:
    std::unique_ptr<CPDFTransition> NewOfClass() const override { return std::make_unique<CPDFTransitionStyle>(); }
};

namespace TransitionNames {
inline constexpr char kSplit[] = "Split";
inline constexpr char kBlinds[] = "Blinds";
inline constexpr char kBox[] = "Box";
inline constexpr char kWipe[] = "Wipe";
inline constexpr char kDissolve[] = "Dissolve";
inline constexpr char kGlitter[] = "Glitter";
inline constexpr char kReplace[] = "Replace";
inline constexpr char kReplaceStyle[] = "R";
} // namespace TransitionNames

using CPDFSplitTrans = CPDFTransitionStyle<CPDFTransition::kSplit, TransitionNames::kSplit, TransitionNames::kSplit>;
using CPDFBlindsTrans =
    CPDFTransitionStyle<CPDFTransition::kBlinds, TransitionNames::kBlinds, TransitionNames::kBlinds>;
using CPDFBoxTrans = CPDFTransitionStyle<CPDFTransition::kBox, TransitionNames::kBox, TransitionNames::kBox>;
using CPDFWipeTrans = CPDFTransitionStyle<CPDFTransition::kWipe, TransitionNames::kWipe, TransitionNames::kWipe>;
using CPDFDissolveTrans =
    CPDFTransitionStyle<CPDFTransition::kDissolve, TransitionNames::kDissolve, TransitionNames::kDissolve>;
using CPDFGlitterTrans =
    CPDFTransitionStyle<CPDFTransition::kGlitter, TransitionNames::kGlitter, TransitionNames::kGlitter>;
using CPDFReplaceTrans =
    CPDFTransitionStyle<CPDFTransition::kReplace, TransitionNames::kReplace, TransitionNames::kReplaceStyle>;
