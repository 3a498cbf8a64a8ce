// The colour-space factory, the eleven families and the DeviceN attributes.
#include "CPDFColorSpace.h"

#include "base/Limits.h"
#include "content/CPDFFunction.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

using namespace graphicstyping;

// Turns parsed arrays into typed colour-space objects. CreateColorSpace walks kFamilies, asks each
// family allowed by the mask whether it accepts the array, and hands the array to the first that
// does. That family's Load adopts the elements and then types its nested parts, which come back to
// the factory through MakeColorSpace with a mask of their own, so loading recurses under a
// per-thread depth limit. The accept tests only look, and therefore must run before the load that
// empties the array. Getters and setters later resolve through the owner document recorded in the
// object.
const char kDeviceGrayName[] = "DeviceGray";
const char kDeviceRGBName[] = "DeviceRGB";
const char kDeviceCMYKName[] = "DeviceCMYK";
const char kCalGrayName[] = "CalGray";
const char kCalRGBName[] = "CalRGB";
const char kLabName[] = "Lab";

namespace {

// How deep colour-space loads are inside one another on this thread.
thread_local int colorSpaceDepth = 0;

// types is a set of type bits, so kName | kArray accepts either. An index past the end or a null
// element gives false, which means an optional element needs its own test for absence, as
// IsDeviceNCS makes for element 4.
bool ElementIs(CPDFDoc* doc, const CPDFArray& array, int index, uint32_t types)
{
    CPDFObject* value = index < array.GetCount() ? array.GetObj(doc, index) : nullptr;
    return value && value->IsA(types);
}

// An empty array, or one whose element 0 is not a name, belongs to no family.
bool FamilyIs(CPDFDoc* doc, const CPDFArray& array, const char* family)
{
    auto* name = ObjectCast<CPDFName>(array.GetCount() > 0 ? array.GetObj(doc, 0) : nullptr, CPDFObject::kName);
    return name && name->Is(family);
}

// Element 1 a dictionary whose WhitePoint is an array.
bool IsCIEBased(CPDFDoc* doc, const CPDFArray& array, const char* family)
{
    if (!FamilyIs(doc, array, family))
        return false;
    auto* dict = ObjectCast<CPDFDict>(array.GetCount() > 1 ? array.GetObj(doc, 1) : nullptr, CPDFObject::kDictionary);
    return dict && Has(*dict, doc, "WhitePoint", CPDFObject::kArray);
}

// The name arrays can be template arguments because the header declares them extern, which gives
// them linkage; a string literal in the table would not compile here.
template <const char* Family>
bool IsDeviceFamily(CPDFDoc* doc, const CPDFArray& array)
{
    return FamilyIs(doc, array, Family);
}

// Only the family name is tested: [/Pattern] alone is complete, since the underlying space is
// optional.
bool IsPatternFamily(CPDFDoc* doc, const CPDFArray& array)
{
    return FamilyIs(doc, array, "Pattern");
}

// Load is not virtual and each family has its own, so the concrete class must be known here. The
// template gives all of them one signature that fits Family::load.
template <class Space>
std::unique_ptr<CPDFColorSpace> LoadAs(CPDFDoc* doc, CPDFArray& parsed)
{
    auto space = std::make_unique<Space>();
    if (!space->Load(doc, parsed))
        return nullptr;
    return space;
}

// One row of the factory's table. accepts takes the array as const and may be asked in vain; load
// takes it to be emptied, so it is called only after accepts has said yes.
struct Family
{
    uint32_t bit;
    bool (*accepts)(CPDFDoc*, const CPDFArray&);
    std::unique_ptr<CPDFColorSpace> (*load)(CPDFDoc*, CPDFArray&);
};

// In the order the factory tries them.
const Family kFamilies[] = {
    {CPDFColorSpace::kDeviceGray, IsDeviceFamily<kDeviceGrayName>, LoadAs<CPDFDevGrayCS>},
    {CPDFColorSpace::kDeviceRGB, IsDeviceFamily<kDeviceRGBName>, LoadAs<CPDFDevRGBCS>},
    {CPDFColorSpace::kDeviceCMYK, IsDeviceFamily<kDeviceCMYKName>, LoadAs<CPDFDevCMYKCS>},
    {CPDFColorSpace::kCalGray, CPDFCalGrayCS::IsCalGrayCS, LoadAs<CPDFCalGrayCS>},
    {CPDFColorSpace::kCalRGB, CPDFCalRGBCS::IsCalRGBCS, LoadAs<CPDFCalRGBCS>},
    {CPDFColorSpace::kLab, CPDFLabCS::IsLabCS, LoadAs<CPDFLabCS>},
    {CPDFColorSpace::kICCBased, CPDFICCBasedCS::IsICCBasedCS, LoadAs<CPDFICCBasedCS>},
    {CPDFColorSpace::kSeparation, CPDFSeparationCS::IsSeparationCS, LoadAs<CPDFSeparationCS>},
    {CPDFColorSpace::kDeviceN, CPDFDeviceNCS::IsDeviceNCS, LoadAs<CPDFDeviceNCS>},
    {CPDFColorSpace::kIndexed, CPDFIndexedCS::IsIndexedCS, LoadAs<CPDFIndexedCS>},
    {CPDFColorSpace::kPattern, IsPatternFamily, LoadAs<CPDFPatternCS>},
};

// A make step: a parsed array becomes a colour space of the families in Mask.
template <uint32_t Mask>
std::unique_ptr<CPDFObject> MakeColorSpace(CPDFDoc* doc, CPDFObject& parsed)
{
    // A space given by name gets null here and so never meets the mask; Mask judges only spaces
    // given as arrays.
    if (parsed.GetType() != CPDFObject::kArray)
        return nullptr;
    return CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), Mask);
}

// Name comparisons of GetKindBit and GetKindName, in their order.
struct NamedKind
{
    const char* name;
    uint32_t bit;
};
const NamedKind kNamedKinds[] = {
    {"DeviceGray", CPDFColorSpace::kDeviceGray}, {"DeviceRGB", CPDFColorSpace::kDeviceRGB},
    {"DeviceCMYK", CPDFColorSpace::kDeviceCMYK}, {"", CPDFColorSpace::kIndexed},
    {"Pattern", CPDFColorSpace::kPattern},
};

// Handles names only. An array gives null, which sends GetKindBit and GetKindName on to
// AsColorSpace.
const NamedKind* FindNamedKind(const CPDFObject* value)
{
    if (!value || value->GetType() != CPDFObject::kName)
        return nullptr;
    const auto& name = static_cast<const CPDFName&>(*value);
    for (const NamedKind& kind : kNamedKinds) {
        if (name.Is(kind.name))
            return &kind;
    }
    return nullptr;
}

const CPDFColorSpace* AsColorSpace(const CPDFObject* value)
{
    if (!value || value->GetType() != CPDFObject::kArray)
        return nullptr;
    // A plain parsed array also reports kArray, so the type value alone does not prove a typed
    // colour space; the dynamic_cast gives null for an array that was never loaded as one.
    return dynamic_cast<const CPDFColorSpace*>(value);
}

} // namespace

// ---- CPDFColorSpace

CPDFColorSpace::~CPDFColorSpace() = default;

std::unique_ptr<CPDFColorSpace> CPDFColorSpace::CreateColorSpace(CPDFDoc* doc, CPDFArray& parsed, uint32_t mask)
{
    // Alternates, bases, underlying spaces and colorants all re-enter this function, so deeply
    // nested input would otherwise use up the stack. The check stands before any load, which
    // leaves the refused array untouched.
    CPDFTyping::Depth depth(colorSpaceDepth, Limits::kColorSpaceNesting);
    if (depth.Over())
        return nullptr;
    for (const Family& family : kFamilies) {
        // The first family that accepts decides the result: when its load fails, null is returned
        // and no later family is tried. A family outside the mask is passed over without being
        // asked.
        if ((mask & family.bit) && family.accepts(doc, parsed))
            return family.load(doc, parsed);
    }
    return nullptr;
}

// Returns 0 for null, for a name not in the table and for an array that has not been typed. No
// family has bit 0, so the result can be tested against a mask directly.
uint32_t CPDFColorSpace::GetKindBit(const CPDFObject* value)
{
    if (const NamedKind* kind = FindNamedKind(value))
        return kind->bit;
    const CPDFColorSpace* space = AsColorSpace(value);
    return space ? space->GetSubtype() : 0;
}

// The text is a constant of the program and not part of value, so it stays valid after value is
// gone. Null where GetKindBit gives 0.
const char* CPDFColorSpace::GetKindName(const CPDFObject* value)
{
    if (const NamedKind* kind = FindNamedKind(value))
        return kind->name;
    const CPDFColorSpace* space = AsColorSpace(value);
    return space ? space->GetSubtypeName() : nullptr;
}

bool CPDFColorSpace::LoadArray(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed);
}

bool CPDFColorSpace::Create(CPDFDoc* doc)
{
    // The members that take no document, such as Profile and Get_Colorants, look their values up
    // through this owner, so it must be set before they are used.
    SetOwner(doc);
    return true;
}

// An array named CalGray without a WhitePoint array is refused here, and as no other family
// answers to that name the factory returns null for it.
bool CPDFCalGrayCS::IsCalGrayCS(CPDFDoc* doc, const CPDFArray& array)
{
    return IsCIEBased(doc, array, kCalGrayName);
}

bool CPDFCalRGBCS::IsCalRGBCS(CPDFDoc* doc, const CPDFArray& array)
{
    return IsCIEBased(doc, array, kCalRGBName);
}

bool CPDFLabCS::IsLabCS(CPDFDoc* doc, const CPDFArray& array)
{
    return IsCIEBased(doc, array, kLabName);
}

// ---- CPDFICCBasedCS

CPDFICCBasedCS::~CPDFICCBasedCS() = default;

bool CPDFICCBasedCS::IsICCBasedCS(CPDFDoc* doc, const CPDFArray& array)
{
    if (!FamilyIs(doc, array, "ICCBased"))
        return false;
    auto* profile = ObjectCast<CPDFStream>(array.GetCount() > 1 ? array.GetObj(doc, 1) : nullptr, kStream);
    return profile && Has(*profile, doc, "N", kNumberTypes);
}

bool CPDFICCBasedCS::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Profile reads this object's own elements and owner, not parsed, so this step depends on
        // the elements having been adopted first.
        CPDFStream* profile = Profile();
        if (!profile)
            CPDFTyping::ThrowEmpty();
        TypeWholeNumber(*profile, doc, "N", true);
        // The mask clears only bit 1024, so an Alternate array may be of any family but Pattern.
        CPDFTyping::TypeKey(*profile, doc, "Alternate", kArray, MakeColorSpace<kAllButPattern>);
    });
}

std::unique_ptr<CPDFObject> CPDFICCBasedCS::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // *this has the concrete class only inside that class, which is why every family repeats this
    // override instead of sharing one in the base.
    return CPDFTyping::Duplicate(*this, target, source);
}

// Null when element 1 is absent or is no stream. The accessors below work on the returned stream's
// dictionary, so a setter changes the profile itself and not this array.
CPDFStream* CPDFICCBasedCS::Profile() const
{
    if (GetCount() < 2)
        return nullptr;
    return ObjectCast<CPDFStream>(GetObj(GetOwner(), 1), kStream);
}

CPDFObject* CPDFICCBasedCS::Get_N(CPDFObjRef* reference) const
{
    CPDFStream* profile = Profile();
    return profile ? profile->GetObj(GetOwner(), "N", reference) : nullptr;
}

// value is owned by the call from the start: without a profile the result is false and the object
// is destroyed.
bool CPDFICCBasedCS::Set_N(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    CPDFStream* profile = Profile();
    return profile && CPDFTyping::Set(*profile, GetOwner(), "N", std::move(value), indirect, reference);
}

CPDFObject* CPDFICCBasedCS::Get_Alternate(CPDFObjRef* reference) const
{
    CPDFStream* profile = Profile();
    return profile ? profile->GetObj(GetOwner(), "Alternate", reference) : nullptr;
}

bool CPDFICCBasedCS::Set_Alternate(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    CPDFStream* profile = Profile();
    return profile && CPDFTyping::Set(*profile, GetOwner(), "Alternate", std::move(value), indirect, reference);
}

// ---- CPDFSeparationCS and CPDFDeviceNCS

namespace {

// Element 2 (the alternate space) and element 3 (the tint transform), both required.
void TypeAlternateAndTint(CPDFArray& space, CPDFDoc* doc)
{
    // The mask 0xfffff87f clears 0x780, that is 128 + 256 + 512 + 1024: Separation, DeviceN,
    // Indexed and Pattern. For an alternate [/Indexed ...] the test with bit 512 gives 0, so the
    // factory passes it over and returns null.
    TypeElement(space, doc, 2, CPDFObject::kArray, MakeColorSpace<CPDFColorSpace::kAlternateKinds>, true);
    TypeElement(space, doc, 3, kDictOrStream, CPDFFunction::MakeFunction, true);
}

std::unique_ptr<CPDFObject> MakeColorDict(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kDictionary)
        return nullptr;
    auto& dict = static_cast<CPDFDict&>(parsed);
    if (!CPDFColorDict::IsColorDict(doc, dict))
        return nullptr;
    auto attributes = std::make_unique<CPDFColorDict>();
    // Null above means the value is not an attributes dictionary; a dictionary that was recognised
    // but cannot be loaded throws instead.
    if (!attributes->Load(doc, dict))
        CPDFTyping::ThrowEmpty();
    return attributes;
}

} // namespace

CPDFSeparationCS::~CPDFSeparationCS() = default;

bool CPDFSeparationCS::IsSeparationCS(CPDFDoc* doc, const CPDFArray& array)
{
    return FamilyIs(doc, array, "Separation") && ElementIs(doc, array, 1, kName) &&
           ElementIs(doc, array, 2, kName | kArray) && ElementIs(doc, array, 3, kDictOrStream);
}

bool CPDFSeparationCS::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] { TypeAlternateAndTint(*this, doc); });
}

std::unique_ptr<CPDFObject> CPDFSeparationCS::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFDeviceNCS::~CPDFDeviceNCS() = default;

bool CPDFDeviceNCS::IsDeviceNCS(CPDFDoc* doc, const CPDFArray& array)
{
    if (!FamilyIs(doc, array, "DeviceN") || !ElementIs(doc, array, 1, kArray) ||
        !ElementIs(doc, array, 2, kName | kArray) || !ElementIs(doc, array, 3, kDictOrStream))
        return false;
    // Attributes are optional: four elements, or a null fifth, are accepted, while a fifth element
    // of another type, such as a number, refuses the whole array.
    return array.GetCount() < 5 || !array.GetObj(doc, 4) || ElementIs(doc, array, 4, kDictionary);
}

bool CPDFDeviceNCS::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeAlternateAndTint(*this, doc);
        TypeElement(*this, doc, 4, kDictionary, MakeColorDict, false);
    });
}

std::unique_ptr<CPDFObject> CPDFDeviceNCS::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// ---- CPDFIndexedCS

CPDFIndexedCS::~CPDFIndexedCS() = default;

// The base may be a name or an array, and the lookup table a string or a stream. The base's family
// is not looked at until Load types it.
bool CPDFIndexedCS::IsIndexedCS(CPDFDoc* doc, const CPDFArray& array)
{
    return FamilyIs(doc, array, "Indexed") && ElementIs(doc, array, 1, kName | kArray) &&
           ElementIs(doc, array, 2, kNumberTypes) && ElementIs(doc, array, 3, kString | kText | kStream);
}

bool CPDFIndexedCS::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The mask clears 512 and 1024, so a base given as an array can be neither Indexed nor
        // Pattern.
        TypeElement(*this, doc, 1, kArray, MakeColorSpace<kIndexedBaseKinds>, true);
        if (GetCount() < 3 || !GetObj(doc, 2))
            CPDFTyping::ThrowEmpty();
    });
}

bool CPDFIndexedCS::Create(CPDFDoc* doc, const CPDFName& base, int highest, std::unique_ptr<CPDFStream> lookup)
{
    // The lookup is tested first, so a call without one leaves the object unchanged, its owner
    // included.
    if (!lookup || !CPDFColorSpace::Create(doc))
        return false;
    return CPDFTyping::Guard([&] {
        // The order of the pushes gives the element positions that IsIndexedCS and Load expect.
        // highest is the last valid index and not the count: a palette of 16 colours passes 15.
        // The lookup goes last and as an indirect object, as PDF requires of streams; if an
        // earlier push fails, && stops before it is registered.
        return PushObj(doc, std::make_unique<CPDFName>("Indexed")) && PushObj(doc, std::make_unique<CPDFName>(base)) &&
               PushObj(doc, std::make_unique<CPDFInt>(highest)) && PushObj(doc, std::move(lookup), true);
    });
}

std::unique_ptr<CPDFObject> CPDFIndexedCS::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// ---- CPDFPatternCS

CPDFPatternCS::~CPDFPatternCS() = default;

bool CPDFPatternCS::Load(CPDFDoc* doc, CPDFArray& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The underlying space is optional, and leaving Pattern out of the mask keeps one Pattern
        // array from being typed inside another.
        TypeElement(*this, doc, 1, kArray, MakeColorSpace<kAllButPattern>, false);
    });
}

std::unique_ptr<CPDFObject> CPDFPatternCS::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// ---- CPDFColorDict

CPDFColorDict::~CPDFColorDict() = default;

bool CPDFColorDict::IsColorDict(CPDFDoc* doc, const CPDFDict& dict)
{
    auto* colorants = ObjectCast<CPDFDict>(dict.GetObj(doc, "Colorants"), kDictionary);
    if (!colorants)
        return false;
    // An empty Colorants dictionary passes. Only the array type is tested here; whether an entry
    // really is a Separation space shows in Load.
    for (const auto& entry : colorants->GetEntries()) {
        CPDFObject* value = colorants->GetObj(doc, entry.first);
        if (!value || !value->IsA(kArray))
            return false;
    }
    return true;
}

bool CPDFColorDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        if (!Has(*this, doc, "Colorants", kDictionary))
            CPDFTyping::ThrowEmpty();
        // The mask holds the single bit 128, so the factory returns null for a colorant array of
        // any other family, for example [/ICCBased ...].
        CPDFTyping::TypeEntries(*this, doc, "Colorants", kArray, MakeColorSpace<CPDFColorSpace::kSeparation>,
                                CPDFTyping::kFailUnresolved);
    });
}

std::unique_ptr<CPDFObject> CPDFColorDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFObject* CPDFColorDict::Get_Colorants() const
{
    return GetObj(GetOwner(), "Colorants");
}
