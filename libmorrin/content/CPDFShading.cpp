// The shading factory and the seven shading classes.
#include "CPDFShading.h"

#include "base/Limits.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFFunction.h"
#include "content/CPDFMatrix.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFRect.h"

using namespace graphicstyping;

namespace {

// How deep shading loads are inside one another on this thread.
thread_local int shadingDepth = 0;

// Gives the loaders of all seven classes one signature, so that they fit in kClasses. When Load
// fails, the new object is freed on return and the caller sees null.
template <class Shading>
std::unique_ptr<CPDFShading> LoadAs(CPDFDoc* doc, CPDFObject& parsed)
{
    auto shading = std::make_unique<Shading>();
    if (!shading->Load(doc, parsed))
        return nullptr;
    return shading;
}

// Pairs a recogniser with the loader of the same class. CreateShading calls load only after
// accepts has returned true for the same dictionary.
struct ShadingClass
{
    bool (*accepts)(CPDFDoc*, const CPDFDict&);
    std::unique_ptr<CPDFShading> (*load)(CPDFDoc*, CPDFObject&);
};

// In the order of ShadingType.
const ShadingClass kClasses[] = {
    {CPDFType1Sh::IsType1Sh, LoadAs<CPDFType1Sh>}, {CPDFType2Sh::IsType2Sh, LoadAs<CPDFType2Sh>},
    {CPDFType3Sh::IsType3Sh, LoadAs<CPDFType3Sh>}, {CPDFType4Sh::IsType4Sh, LoadAs<CPDFType4Sh>},
    {CPDFType5Sh::IsType5Sh, LoadAs<CPDFType5Sh>}, {CPDFType6Sh::IsType6Sh, LoadAs<CPDFType6Sh>},
    {CPDFType7Sh::IsType7Sh, LoadAs<CPDFType7Sh>},
};

// The null at the end stops the loops in IsMesh and LoadMesh, which take no length. Types 4, 6 and
// 7 share this list, so a key added here becomes required for all three.
const char* const kFlaggedCounts[] = {"BitsPerCoordinate", "BitsPerComponent", "BitsPerFlag", nullptr};
// Used by type 5 alone, which asks for VerticesPerRow where the other meshes ask for BitsPerFlag.
const char* const kLatticeCounts[] = {"BitsPerCoordinate", "BitsPerComponent", "VerticesPerRow", nullptr};

// The make step that LoadShading passes for ColorSpace. The type check must come first, because it
// is what makes the cast to CPDFArray valid. PDF does not allow a Pattern space in a shading,
// hence the mask.
std::unique_ptr<CPDFObject> MakeShadingColorSpace(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kArray)
        return nullptr;
    return CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), CPDFColorSpace::kAllButPattern);
}

// One function is a dictionary or a stream, and several stand in an array. Types 1 to 3 demand the
// key through this test; the mesh recogniser does not, since Function is optional there.
bool HasFunction(CPDFDoc* doc, const CPDFDict& dict)
{
    return Has(dict, doc, "Function", kDictOrStream | CPDFObject::kArray);
}

} // namespace

// ---- CPDFShading

CPDFShading::~CPDFShading() = default;

// Walks kClasses and commits to the first class that accepts: when its load fails the result is
// null, and no later class is tried. The recognisers differ at least in the ShadingType they
// demand, so a dictionary with ShadingType 5 is passed over by the first four entries and loaded
// by the fifth.
std::unique_ptr<CPDFShading> CPDFShading::CreateShading(CPDFDoc* doc, CPDFObject& parsed)
{
    if (!parsed.IsA(kDictOrStream))
        return nullptr;
    // The guard has to exist before the load below starts, as it counts shadings being loaded
    // inside one another on this thread. Past the limit the answer is null instead of deeper
    // recursion.
    CPDFTyping::Depth depth(shadingDepth, Limits::kHalftoneNesting);
    if (depth.Over())
        return nullptr;
    // A stream is a dictionary with data in this object model, so one cast serves both kinds
    // admitted above.
    const auto& dict = static_cast<const CPDFDict&>(parsed);
    for (const ShadingClass& candidate : kClasses) {
        if (candidate.accepts(doc, dict))
            return candidate.load(doc, parsed);
    }
    return nullptr;
}

bool CPDFShading::IsShading(CPDFDoc* doc, const CPDFDict& dict)
{
    return Has(dict, doc, "ColorSpace", kName | kArray);
}

// Shared first test of the seven recognisers: the general ColorSpace check, then the exact type
// number.
bool CPDFShading::IsShadingOfType(CPDFDoc* doc, const CPDFDict& dict, int shadingType)
{
    return IsShading(doc, dict) && IsTypeNumber(dict, doc, "ShadingType", shadingType);
}

// Tests which keys are present and of what kind, not their values: the length of Decode and the
// size of a count are not looked at. One missing count is enough to refuse the dictionary.
bool CPDFShading::IsMesh(CPDFDoc* doc, const CPDFDict& dict, int shadingType, const char* const* counts)
{
    if (!IsShadingOfType(doc, dict, shadingType) || !Has(dict, doc, "Decode", kArray))
        return false;
    for (; *counts; ++counts) {
        if (!Has(dict, doc, *counts, kNumberTypes))
            return false;
    }
    return true;
}

// Common path of the seven Load methods. LoadStreamPart takes over the parsed value and is given
// the key typing as a callback, in which the keys shared by all types come before those of the one
// type. ColorSpace is marked as required and BBox is not. A shadingType of 3 is written as a
// dictionary, 4 as a stream.
template <class Self, class TypeKeys>
bool CPDFShading::LoadShading(Self& self, CPDFDoc* doc, CPDFObject& parsed, int shadingType, TypeKeys typeKeys)
{
    // Types 1 to 3 are written as plain dictionaries.
    bool writtenAsStream = shadingType >= 4;
    return LoadStreamPart(self, doc, parsed, writtenAsStream, [&] {
        CPDFTyping::TypeKey(self, doc, "ColorSpace", kArray, MakeShadingColorSpace, true);
        CPDFTyping::TypeKey(self, doc, "BBox", kArray, CPDFTyping::RectFromArray);
        SetTypeNumber(self, doc, "ShadingType", shadingType);
        typeKeys();
    });
}

// Looks the key up with the owner document at hand, which a value stored as an indirect reference
// needs in order to be found.
CPDFObject* CPDFShading::GetKey(const char* key, CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), key, reference);
}

// The setters of all shading classes end here. Ownership of value passes on to the typing helper,
// and its result is returned unchanged.
bool CPDFShading::SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), key, std::move(value), indirect, reference);
}

// Returns the plain object because the recogniser admits a name as well as an array; the caller
// has to check which it got.
CPDFObject* CPDFShading::Get_ColorSpace(CPDFObjRef* reference) const
{
    return GetKey("ColorSpace", reference);
}

// A colour space is a resource whose object part is a second base, so HandOver is used to pass
// ownership across the two views. A null space arrives in SetKey as null.
bool CPDFShading::Set_ColorSpace(std::unique_ptr<CPDFColorSpace> space, bool indirect, CPDFObjRef* reference)
{
    return SetKey("ColorSpace", HandOver(std::move(space)), indirect, reference);
}

CPDFRect* CPDFShading::Get_BBox(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFRect>(*this, GetOwner(), "BBox", reference);
}

bool CPDFShading::Set_BBox(std::unique_ptr<CPDFRect> box, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BBox", OwnerAs<CPDFObject>(std::move(box)), indirect, reference);
}

// Untyped, as the entry may be one function or an array of them. Set_Function takes a single
// function only.
CPDFObject* CPDFShading::Get_Function(CPDFObjRef* reference) const
{
    return GetKey("Function", reference);
}

bool CPDFShading::Set_Function(std::unique_ptr<CPDFFunction> function, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Function", OwnerAs<CPDFObject>(std::move(function)), indirect, reference);
}

// Self is the concrete class deriving from this template, which makes the downcast valid and lets
// DuplicateStream work with the real type instead of the abstract base.
template <class Self, uint32_t Bit, int ShadingType>
std::unique_ptr<CPDFObject> CPDFDictShading<Self, Bit, ShadingType>::Duplicate(CPDFDoc* target,
                                                                               CPDFDoc* source) const
{
    return DuplicateStream(static_cast<const Self&>(*this), target, source);
}

// ---- types 1 to 3

CPDFType1Sh::~CPDFType1Sh() = default;

bool CPDFType1Sh::IsType1Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsShadingOfType(doc, dict, 1) && HasFunction(doc, dict);
}

// Matrix is typed for this class alone and is optional, while the last argument marks Function as
// required, matching the recogniser.
bool CPDFType1Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadShading(*this, doc, parsed, 1, [&] {
        CPDFTyping::TypeKey(*this, doc, "Matrix", kArray, MakeMatrix);
        TypeFunctions(*this, doc, "Function", true);
    });
}

CPDFMatrix* CPDFType1Sh::Get_Matrix(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFMatrix>(*this, GetOwner(), "Matrix", reference);
}

bool CPDFType1Sh::Set_Matrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Matrix", OwnerAs<CPDFObject>(std::move(matrix)), indirect, reference);
}

CPDFType2Sh::~CPDFType2Sh() = default;

// Asks for the same keys as type 3, so the type number alone tells the two apart. The number of
// entries in Coords is not checked.
bool CPDFType2Sh::IsType2Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsShadingOfType(doc, dict, 2) && Has(dict, doc, "Coords", kArray) && HasFunction(doc, dict);
}

bool CPDFType2Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadShading(*this, doc, parsed, 2, [&] { TypeFunctions(*this, doc, "Function", true); });
}

CPDFType3Sh::~CPDFType3Sh() = default;

bool CPDFType3Sh::IsType3Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsShadingOfType(doc, dict, 3) && Has(dict, doc, "Coords", kArray) && HasFunction(doc, dict);
}

bool CPDFType3Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadShading(*this, doc, parsed, 3, [&] { TypeFunctions(*this, doc, "Function", true); });
}

// Duplicate of the template is defined in this file, so these instantiations let other files that
// use the three classes link.
template class CPDFDictShading<CPDFType1Sh, CPDFShading::kType1, 1>;
template class CPDFDictShading<CPDFType2Sh, CPDFShading::kType2, 2>;
// The second argument is a bit and the third the PDF number: type 3 has bit 4 but number 3.
template class CPDFDictShading<CPDFType3Sh, CPDFShading::kType3, 3>;

// ---- the mesh types

template <class Self>
bool CPDFMeshShading::LoadMesh(Self& self, CPDFDoc* doc, CPDFObject& parsed, int shadingType,
                               const char* const* counts)
{
    // The list must be the one the recogniser of the same type used, because its keys are marked
    // as required here too. Function follows with false, so a mesh without one still loads.
    return LoadShading(self, doc, parsed, shadingType, [&] {
        for (const char* const* count = counts; *count; ++count)
            TypeWholeNumber(self, doc, *count, true);
        TypeFunctions(self, doc, "Function", false);
    });
}

CPDFObject* CPDFMeshShading::Get_BitsPerCoordinate(CPDFObjRef* reference) const
{
    return GetKey("BitsPerCoordinate", reference);
}

// Neither kind nor range is checked here, unlike in LoadMesh, which types the count as a whole
// number.
bool CPDFMeshShading::Set_BitsPerCoordinate(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BitsPerCoordinate", std::move(value), indirect, reference);
}

CPDFObject* CPDFMeshShading::Get_BitsPerComponent(CPDFObjRef* reference) const
{
    return GetKey("BitsPerComponent", reference);
}

bool CPDFMeshShading::Set_BitsPerComponent(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BitsPerComponent", std::move(value), indirect, reference);
}

// ---- CPDFType4Sh

CPDFType4Sh::~CPDFType4Sh() = default;

bool CPDFType4Sh::IsType4Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsMesh(doc, dict, 4, kFlaggedCounts);
}

bool CPDFType4Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadMesh(*this, doc, parsed, 4, kFlaggedCounts);
}

// The mesh base is no template, so each mesh class has its own Duplicate, which passes its
// concrete type to DuplicateStream.
std::unique_ptr<CPDFObject> CPDFType4Sh::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFObject* CPDFType4Sh::Get_BitsPerFlag(CPDFObjRef* reference) const
{
    return GetKey("BitsPerFlag", reference);
}

bool CPDFType4Sh::Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BitsPerFlag", std::move(value), indirect, reference);
}

// ---- CPDFType5Sh

CPDFType5Sh::~CPDFType5Sh() = default;

bool CPDFType5Sh::IsType5Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsMesh(doc, dict, 5, kLatticeCounts);
}

// Takes the same list as IsType5Sh; the two have to be changed together.
bool CPDFType5Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadMesh(*this, doc, parsed, 5, kLatticeCounts);
}

std::unique_ptr<CPDFObject> CPDFType5Sh::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFObject* CPDFType5Sh::Get_VerticesPerRow(CPDFObjRef* reference) const
{
    return GetKey("VerticesPerRow", reference);
}

bool CPDFType5Sh::Set_VerticesPerRow(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("VerticesPerRow", std::move(value), indirect, reference);
}

// ---- CPDFType6Sh

CPDFType6Sh::~CPDFType6Sh() = default;

// Types 4, 6 and 7 ask for identical keys and are told apart by ShadingType only.
bool CPDFType6Sh::IsType6Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsMesh(doc, dict, 6, kFlaggedCounts);
}

bool CPDFType6Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadMesh(*this, doc, parsed, 6, kFlaggedCounts);
}

std::unique_ptr<CPDFObject> CPDFType6Sh::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

// Declared separately in types 4, 6 and 7 rather than in the mesh base, because type 5 has no such
// key.
CPDFObject* CPDFType6Sh::Get_BitsPerFlag(CPDFObjRef* reference) const
{
    return GetKey("BitsPerFlag", reference);
}

bool CPDFType6Sh::Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BitsPerFlag", std::move(value), indirect, reference);
}

// ---- CPDFType7Sh

CPDFType7Sh::~CPDFType7Sh() = default;

bool CPDFType7Sh::IsType7Sh(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsMesh(doc, dict, 7, kFlaggedCounts);
}

// Only the keys are typed; the patch data itself stays as read.
bool CPDFType7Sh::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadMesh(*this, doc, parsed, 7, kFlaggedCounts);
}

std::unique_ptr<CPDFObject> CPDFType7Sh::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFObject* CPDFType7Sh::Get_BitsPerFlag(CPDFObjRef* reference) const
{
    return GetKey("BitsPerFlag", reference);
}

bool CPDFType7Sh::Set_BitsPerFlag(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("BitsPerFlag", std::move(value), indirect, reference);
}
