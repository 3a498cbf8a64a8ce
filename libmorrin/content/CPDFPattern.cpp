// The pattern factory, the tiling and the shading pattern.
#include "CPDFPattern.h"

#include "base/Limits.h"
#include "content/CPDFExtGState.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFShading.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFRect.h"

using namespace graphicstyping;

namespace {

// How deep pattern loads are inside one another on this thread (a tiling
// pattern's Resources may hold patterns).
thread_local int patternDepth = 0;

std::unique_ptr<CPDFObject> MakeShading(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFShading::CreateShading(doc, parsed);
}

// Null means that the value is not an extended graphics state at all. Once the value has passed
// that test, a failed load is raised through ThrowEmpty instead of being returned as null.
std::unique_ptr<CPDFObject> MakeExtGState(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kDictionary)
        return nullptr;
    auto& dict = static_cast<CPDFDict&>(parsed);
    if (!CPDFExtGState::IsExtGState(doc, dict))
        return nullptr;
    auto state = std::make_unique<CPDFExtGState>();
    if (!state->Load(doc, dict))
        CPDFTyping::ThrowEmpty();
    return HandOver(std::move(state));
}

// Pattern is the concrete class, so its own Load runs. If that fails, the half-loaded pattern is
// destroyed here and the caller gets null.
template <class Pattern>
std::unique_ptr<CPDFPattern> LoadAs(CPDFDoc* doc, CPDFObject& parsed)
{
    auto pattern = std::make_unique<Pattern>();
    if (!pattern->Load(doc, parsed))
        return nullptr;
    return pattern;
}

} // namespace

// ---- CPDFPattern

CPDFPattern::~CPDFPattern() = default;

std::unique_ptr<CPDFPattern> CPDFPattern::CreatePattern(CPDFDoc* doc, CPDFObject& parsed)
{
    // This test has to come before the cast to CPDFDict below, which holds only for dictionaries
    // and streams.
    if (!parsed.IsA(kDictOrStream))
        return nullptr;
    // Loading a tiling pattern types its Resources, which can lead back here for another pattern.
    // The guard stays in scope during the load, so patterns nested too deeply, or containing
    // themselves, end in null instead of exhausting the call stack.
    CPDFTyping::Depth depth(patternDepth, Limits::kResourceNesting);
    if (depth.Over())
        return nullptr;
    const auto& dict = static_cast<const CPDFDict&>(parsed);
    // The two tests ask for different PatternType values, so at most one can match. They also
    // require the mandatory keys, so a tiling pattern without XStep, for example, gives null here.
    if (CPDFType1Pat::IsType1Pat(doc, dict))
        return LoadAs<CPDFType1Pat>(doc, parsed);
    if (CPDFType2Pat::IsType2Pat(doc, dict))
        return LoadAs<CPDFType2Pat>(doc, parsed);
    return nullptr;
}

// Type may be missing, so passing this test says little by itself. PatternType and the required
// keys do the real telling apart.
bool CPDFPattern::IsPattern(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "Pattern");
}

bool CPDFPattern::IsPatternOfType(CPDFDoc* doc, const CPDFDict& dict, int patternType)
{
    return IsPattern(doc, dict) && IsTypeNumber(dict, doc, "PatternType", patternType);
}

// This is the load shared by both pattern kinds. Self is the concrete class, and typeKeys adds the
// keys of that class after Matrix and PatternType have been dealt with, all inside LoadStreamPart.
template <class Self, class TypeKeys>
bool CPDFPattern::LoadPattern(Self& self, CPDFDoc* doc, CPDFObject& parsed, int patternType, TypeKeys typeKeys)
{
    // A shading pattern is written as a plain dictionary.
    bool writtenAsStream = patternType == 1;
    return LoadStreamPart(self, doc, parsed, writtenAsStream, [&] {
        CPDFTyping::TypeKey(self, doc, "Matrix", kArray, MakeMatrix);
        SetTypeNumber(self, doc, "PatternType", patternType);
        typeKeys();
    });
}

// The setters of both pattern classes end here, so values are stored with the pattern's own owner
// document in one place.
bool CPDFPattern::SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), key, std::move(value), indirect, reference);
}

CPDFMatrix* CPDFPattern::Get_Matrix(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFMatrix>(*this, GetOwner(), "Matrix", reference);
}

bool CPDFPattern::Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Matrix", OwnerAs<CPDFObject>(std::move(matrix)), indirect, reference);
}

// ---- CPDFType1Pat

CPDFType1Pat::~CPDFType1Pat() = default;

// The keys are looked up through doc and only their types are tested. A PaintType of 7 would pass
// here.
bool CPDFType1Pat::IsType1Pat(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsPatternOfType(doc, dict, 1) && Has(dict, doc, "Resources", kDictionary) &&
           Has(dict, doc, "PaintType", kNumberTypes) && Has(dict, doc, "TilingType", kNumberTypes) &&
           Has(dict, doc, "BBox", kArray) && Has(dict, doc, "XStep", kNumberTypes) &&
           Has(dict, doc, "YStep", kNumberTypes);
}

bool CPDFType1Pat::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    // The keys passed with true are among those that IsType1Pat demands, while the optional Matrix
    // goes without it. XStep and YStep are tested there too but get no typing step here.
    return LoadPattern(*this, doc, parsed, 1, [&] {
        CPDFTyping::TypeKey(*this, doc, "Resources", kDictionary, TypeResources, true);
        TypeWholeNumber(*this, doc, "PaintType", true);
        TypeWholeNumber(*this, doc, "TilingType", true);
        CPDFTyping::TypeKey(*this, doc, "BBox", kArray, CPDFTyping::RectFromArray, true);
    });
}

std::unique_ptr<CPDFObject> CPDFType1Pat::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

// This returns the plain object, not a number class; TilingType is handled the same way.
CPDFObject* CPDFType1Pat::Get_PaintType(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "PaintType", reference);
}

bool CPDFType1Pat::Set_PaintType(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("PaintType", std::move(value), indirect, reference);
}

CPDFObject* CPDFType1Pat::Get_TilingType(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "TilingType", reference);
}

bool CPDFType1Pat::Set_TilingType(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("TilingType", std::move(value), indirect, reference);
}

CPDFRect* CPDFType1Pat::Get_BBox(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFRect>(*this, GetOwner(), "BBox", reference);
}

bool CPDFType1Pat::Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BBox", OwnerAs<CPDFObject>(std::move(box)), indirect, reference);
}

// ---- CPDFType2Pat

CPDFType2Pat::~CPDFType2Pat() = default;

bool CPDFType2Pat::IsType2Pat(CPDFDoc* doc, const CPDFDict& dict)
{
    // A stream is accepted as well as a dictionary because PDF's mesh shadings keep their vertex
    // data in a stream.
    return IsPatternOfType(doc, dict, 2) && Has(dict, doc, "Shading", kDictOrStream);
}

bool CPDFType2Pat::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadPattern(*this, doc, parsed, 2, [&] {
        // Shading is what IsType2Pat requires, so it is typed with true; ExtGState is optional and
        // is typed without it.
        CPDFTyping::TypeKey(*this, doc, "Shading", kDictOrStream, MakeShading, true);
        CPDFTyping::TypeKey(*this, doc, "ExtGState", kDictionary, MakeExtGState);
    });
}

std::unique_ptr<CPDFObject> CPDFType2Pat::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

// A shading pattern has no stream data, so the dictionary's writer is called by name. This matches
// LoadPattern, which marks only type 1 as written as a stream.
void CPDFType2Pat::Serialize(Store& out, const CPDFObjKey& key) const
{
    CPDFDict::Serialize(out, key);
}

CPDFShading* CPDFType2Pat::Get_Shading(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFShading>(*this, GetOwner(), "Shading", reference);
}

bool CPDFType2Pat::Set_Shading(std::unique_ptr<CPDFShading> shading, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Shading", HandOver(std::move(shading)), indirect, reference);
}

// ExtGState is optional, so a valid shading pattern may have none to return.
CPDFExtGState* CPDFType2Pat::Get_ExtGState(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFExtGState>(*this, GetOwner(), "ExtGState", reference);
}

bool CPDFType2Pat::Set_ExtGState(std::unique_ptr<CPDFExtGState> state, bool indirect, CPDFObjRef* reference)
{
    return SetKey("ExtGState", HandOver(std::move(state)), indirect, reference);
}
