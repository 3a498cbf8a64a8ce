// The halftone factory and the halftone classes.
#include "CPDFHalftone.h"

#include "base/Limits.h"
#include "content/CPDFFunction.h"
#include "content/GraphicsTyping.h"

using namespace graphicstyping;

namespace {

// How deep halftone loads are inside one another on this thread.
thread_local int halftoneDepth = 0;

// Gives every halftone class a loader of one signature, so that kClasses can hold them as plain
// function pointers. When Load fails the new object is destroyed and the caller gets null.
template <class Halftone>
std::unique_ptr<CPDFHalftone> LoadAs(CPDFDoc* doc, CPDFDict& parsed)
{
    auto halftone = std::make_unique<Halftone>();
    if (!halftone->Load(doc, parsed))
        return nullptr;
    return halftone;
}

// One row of the factory's table: how callers select the class, how a dictionary is recognised,
// and how it is loaded.
struct HalftoneClass
{
    // Tested against the mask given to CreateHalftone; a class whose bit is missing there is never
    // tried.
    uint32_t bit;
    bool (*accepts)(CPDFDoc*, const CPDFDict&);
    std::unique_ptr<CPDFHalftone> (*load)(CPDFDoc*, CPDFDict&);
};

// In the order the factory tries them; the base class last.
const HalftoneClass kClasses[] = {
    {CPDFHalftone::kType1, CPDFType1Ht::IsType1Ht, LoadAs<CPDFType1Ht>},
    {CPDFHalftone::kType5, CPDFType5Ht::IsType5Ht, LoadAs<CPDFType5Ht>},
    {CPDFHalftone::kType6, CPDFType6Ht::IsType6Ht, LoadAs<CPDFType6Ht>},
    {CPDFHalftone::kType10, CPDFType10Ht::IsType10Ht, LoadAs<CPDFType10Ht>},
    {CPDFHalftone::kType16, CPDFType16Ht::IsType16Ht, LoadAs<CPDFType16Ht>},
    {CPDFHalftone::kNamed, CPDFHalftone::IsHalftone, LoadAs<CPDFHalftone>},
};

// Turns a colorant's dictionary inside a type 5 halftone into a halftone of its own. It goes back
// through CreateHalftone, so each level of nesting counts towards the depth limit, and
// kColorantKinds narrows the classes that may appear there.
std::unique_ptr<CPDFObject> MakeColorant(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kDictionary)
        return nullptr;
    return CPDFHalftone::CreateHalftone(doc, static_cast<CPDFDict&>(parsed), CPDFHalftone::kColorantKinds);
}

// Writes HalftoneType, then types the keys.
template <class Self, class TypeKeys>
bool LoadTyped(Self& self, CPDFDoc* doc, CPDFDict& parsed, int halftoneType, TypeKeys typeKeys)
{
    return CPDFTyping::Load(self, doc, parsed, [&] {
        SetTypeNumber(self, doc, "HalftoneType", halftoneType);
        typeKeys();
    });
}

// SpotFunction is loaded with a final true argument, this key without it, as no accept test asks
// for TransferFunction. The type mask covers dictionaries and streams, so a name such as Identity
// is not offered to MakeFunction.
void TypeTransferFunction(CPDFDict& halftone, CPDFDoc* doc)
{
    CPDFTyping::TypeKey(halftone, doc, "TransferFunction", kDictOrStream, CPDFFunction::MakeFunction);
}

} // namespace

// ---- CPDFHalftone

CPDFHalftone::~CPDFHalftone() = default;

std::unique_ptr<CPDFHalftone> CPDFHalftone::CreateHalftone(CPDFDoc* doc, CPDFDict& parsed, uint32_t mask)
{
    // Lives until the function returns, so a load started below, including the colorants of a type
    // 5 halftone, runs with this level counted. Without the limit, a halftone that contains itself
    // through references could recurse until the stack runs out.
    CPDFTyping::Depth depth(halftoneDepth, Limits::kHalftoneNesting);
    if (depth.Over())
        return nullptr;
    // The first class that accepts the dictionary settles the result: if its load fails, null is
    // returned and later rows are not tried. A dictionary with HalftoneType 6 but no Width is
    // refused by IsType6Ht and reaches the last row, where it becomes a plain CPDFHalftone if the
    // mask includes kNamed.
    for (const HalftoneClass& candidate : kClasses) {
        if ((mask & candidate.bit) && candidate.accepts(doc, parsed))
            return candidate.load(doc, parsed);
    }
    return nullptr;
}

bool CPDFHalftone::IsHalftone(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "Halftone");
}

// The part of the test that the numbered classes share. Any HalftoneName rules them out, even with
// a matching HalftoneType, which leaves the dictionary to the base class at the end of kClasses.
bool CPDFHalftone::IsHalftoneOfType(CPDFDoc* doc, const CPDFDict& dict, int halftoneType)
{
    return IsHalftone(doc, dict) && !dict.GetObj(doc, "HalftoneName") &&
           IsTypeNumber(dict, doc, "HalftoneType", halftoneType);
}

bool CPDFHalftone::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // No key callback is given, so a plain halftone's entries, TransferFunction among them, are
    // not turned into typed objects.
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFHalftone::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// The named getters of the halftone classes come through here, so references are looked up in the
// owner document for all of them.
CPDFObject* CPDFHalftone::GetKey(const char* key, CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), key, reference);
}

// The counterpart of GetKey for the setters. It takes ownership of value and does not check that
// key or the value's type suits the halftone.
bool CPDFHalftone::SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), key, std::move(value), indirect, reference);
}

CPDFObject* CPDFHalftone::Get_TransferFunction(CPDFObjRef* reference) const
{
    return GetKey("TransferFunction", reference);
}

bool CPDFHalftone::Set_TransferFunction(std::unique_ptr<CPDFObject> function, bool indirect, CPDFObjRef* reference)
{
    return SetKey("TransferFunction", std::move(function), indirect, reference);
}

// ---- CPDFType1Ht

CPDFType1Ht::~CPDFType1Ht() = default;

bool CPDFType1Ht::IsType1Ht(CPDFDoc* doc, const CPDFDict& dict)
{
    // SpotFunction may also be a name, since PDF has predefined spot functions; Load below builds
    // a function object just for the dictionary and stream forms.
    return IsHalftoneOfType(doc, dict, 1) && Has(dict, doc, "Frequency", kNumberTypes) &&
           Has(dict, doc, "Angle", kNumberTypes) && Has(dict, doc, "SpotFunction", kName | kDictOrStream);
}

bool CPDFType1Ht::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadTyped(*this, doc, parsed, 1, [&] {
        // The final true goes with keys that the class's accept test demands, here and in the type
        // 5 and threshold loads; optional keys are typed without it.
        CPDFTyping::TypeKey(*this, doc, "SpotFunction", kDictOrStream, CPDFFunction::MakeFunction, true);
        TypeTransferFunction(*this, doc);
    });
}

std::unique_ptr<CPDFObject> CPDFType1Ht::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // The body matches the base's, but *this has this class's static type here; the inherited
    // version would hand CPDFTyping::Duplicate a CPDFHalftone.
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFType1Ht::Get_SpotFunction(CPDFObjRef* reference) const
{
    return GetKey("SpotFunction", reference);
}

bool CPDFType1Ht::Set_SpotFunction(std::unique_ptr<CPDFObject> function, bool indirect, CPDFObjRef* reference)
{
    return SetKey("SpotFunction", std::move(function), indirect, reference);
}

// ---- CPDFType5Ht

CPDFType5Ht::~CPDFType5Ht() = default;

bool CPDFType5Ht::IsType5Ht(CPDFDoc* doc, const CPDFDict& dict)
{
    // Default is required because it serves every colorant that has no entry of its own.
    return IsHalftoneOfType(doc, dict, 5) && Has(dict, doc, "Default", kDictionary);
}

bool CPDFType5Ht::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadTyped(*this, doc, parsed, 5, [&] {
        // These four and Default are the keys typed as halftones; an entry under another colorant
        // name is not passed to MakeColorant.
        for (const char* colorant : {"Cyan", "Magenta", "Yellow", "Black"})
            CPDFTyping::TypeKey(*this, doc, colorant, kDictionary, MakeColorant);
        CPDFTyping::TypeKey(*this, doc, "Default", kDictionary, MakeColorant, true);
    });
}

std::unique_ptr<CPDFObject> CPDFType5Ht::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// key is the colorant's name, such as Cyan, or Default. It is stored as given, without a check
// against the names that Load knows.
bool CPDFType5Ht::SetColorant(const char* key, std::unique_ptr<CPDFHalftone> halftone, bool indirect,
                              CPDFObjRef* reference)
{
    return SetKey(key, OwnerAs<CPDFObject>(std::move(halftone)), indirect, reference);
}

// ---- the threshold halftones

namespace {

// Shared by types 6, 10 and 16, which differ in the names of their two size keys and in whether a
// second size may follow. first and second must be the keys that the class's accept test requires,
// since both are typed with the final true.
template <class Self>
bool LoadThreshold(Self& self, CPDFDoc* doc, CPDFDict& parsed, int halftoneType, const char* first,
                   const char* second, bool withSecondSize)
{
    return LoadTyped(self, doc, parsed, halftoneType, [&] {
        TypeWholeNumber(self, doc, first, true);
        TypeWholeNumber(self, doc, second, true);
        if (withSecondSize) {
            // The second size is optional: PDF lets a type 16 threshold array cover one rectangle
            // or two, and IsType16Ht does not ask for these keys.
            TypeWholeNumber(self, doc, "Width2", false);
            TypeWholeNumber(self, doc, "Height2", false);
        }
        TypeTransferFunction(self, doc);
    });
}

} // namespace

CPDFType6Ht::~CPDFType6Ht() = default;

bool CPDFType6Ht::IsType6Ht(CPDFDoc* doc, const CPDFDict& dict)
{
    // Type 16 asks for the same Width and Height, so HalftoneType alone tells the two classes
    // apart.
    return IsHalftoneOfType(doc, dict, 6) && Has(dict, doc, "Width", kNumberTypes) &&
           Has(dict, doc, "Height", kNumberTypes);
}

bool CPDFType6Ht::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadThreshold(*this, doc, parsed, 6, "Width", "Height", false);
}

std::unique_ptr<CPDFObject> CPDFType6Ht::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFType6Ht::Get_Width(CPDFObjRef* reference) const { return GetKey("Width", reference); }
// Stores the value as it comes. The TypeWholeNumber step belongs to loading, so the caller has to
// supply a whole number; the other size setters below work the same way.
bool CPDFType6Ht::Set_Width(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Width", std::move(value), indirect, reference);
}
CPDFObject* CPDFType6Ht::Get_Height(CPDFObjRef* reference) const { return GetKey("Height", reference); }
bool CPDFType6Ht::Set_Height(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Height", std::move(value), indirect, reference);
}

CPDFType10Ht::~CPDFType10Ht() = default;

bool CPDFType10Ht::IsType10Ht(CPDFDoc* doc, const CPDFDict& dict)
{
    // A type 10 halftone is described by the sides of two squares, so these keys take the place of
    // Width and Height.
    return IsHalftoneOfType(doc, dict, 10) && Has(dict, doc, "Xsquare", kNumberTypes) &&
           Has(dict, doc, "Ysquare", kNumberTypes);
}

bool CPDFType10Ht::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return LoadThreshold(*this, doc, parsed, 10, "Xsquare", "Ysquare", false);
}

std::unique_ptr<CPDFObject> CPDFType10Ht::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFType10Ht::Get_Xsquare(CPDFObjRef* reference) const { return GetKey("Xsquare", reference); }
bool CPDFType10Ht::Set_Xsquare(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Xsquare", std::move(value), indirect, reference);
}
CPDFObject* CPDFType10Ht::Get_Ysquare(CPDFObjRef* reference) const { return GetKey("Ysquare", reference); }
bool CPDFType10Ht::Set_Ysquare(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Ysquare", std::move(value), indirect, reference);
}

CPDFType16Ht::~CPDFType16Ht() = default;

bool CPDFType16Ht::IsType16Ht(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsHalftoneOfType(doc, dict, 16) && Has(dict, doc, "Width", kNumberTypes) &&
           Has(dict, doc, "Height", kNumberTypes);
}

bool CPDFType16Ht::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The true lets Width2 and Height2 be typed as well, which types 6 and 10 do not have.
    return LoadThreshold(*this, doc, parsed, 16, "Width", "Height", true);
}

std::unique_ptr<CPDFObject> CPDFType16Ht::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFType16Ht::Get_Width(CPDFObjRef* reference) const { return GetKey("Width", reference); }
bool CPDFType16Ht::Set_Width(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Width", std::move(value), indirect, reference);
}
CPDFObject* CPDFType16Ht::Get_Height(CPDFObjRef* reference) const { return GetKey("Height", reference); }
bool CPDFType16Ht::Set_Height(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Height", std::move(value), indirect, reference);
}
// A type 16 halftone can be accepted without Width2 or Height2, so callers of these two getters
// must be ready to find no value.
CPDFObject* CPDFType16Ht::Get_Width2(CPDFObjRef* reference) const { return GetKey("Width2", reference); }
bool CPDFType16Ht::Set_Width2(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Width2", std::move(value), indirect, reference);
}
CPDFObject* CPDFType16Ht::Get_Height2(CPDFObjRef* reference) const { return GetKey("Height2", reference); }
// Width2 and Height2 describe one rectangle together, but each setter changes its own key alone;
// set both when adding a second rectangle.
bool CPDFType16Ht::Set_Height2(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetKey("Height2", std::move(value), indirect, reference);
}
