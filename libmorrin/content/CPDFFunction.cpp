// The function factory and the four function classes.
#include "CPDFFunction.h"

#include "base/Limits.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFArray.h"

using namespace graphicstyping;

namespace {

// How deep function loads are inside one another on this thread (stitching
// functions hold functions).
thread_local int functionDepth = 0;

// Each instance has the same signature, whatever the class, and so fits the load pointer of
// FunctionClass. When Load fails, the new function is destroyed here and the caller sees only
// null.
template <class Function>
std::unique_ptr<CPDFFunction> LoadAs(CPDFDoc* doc, CPDFObject& parsed)
{
    auto function = std::make_unique<Function>();
    if (!function->Load(doc, parsed))
        return nullptr;
    return function;
}

// One row of the factory's table: the mask bit, the test that only inspects the dictionary, and
// the loader that adopts it.
struct FunctionClass
{
    uint32_t bit;
    bool (*accepts)(CPDFDoc*, const CPDFDict&);
    std::unique_ptr<CPDFFunction> (*load)(CPDFDoc*, CPDFObject&);
};

// In the order the factory tries them.
const FunctionClass kClasses[] = {
    {CPDFFunction::kType0, CPDFType0Func::IsType0Func, LoadAs<CPDFType0Func>},
    {CPDFFunction::kType2, CPDFType2Func::IsType2Func, LoadAs<CPDFType2Func>},
    {CPDFFunction::kType3, CPDFType3Func::IsType3Func, LoadAs<CPDFType3Func>},
    {CPDFFunction::kType4, CPDFType4Func::IsType4Func, LoadAs<CPDFType4Func>},
};

} // namespace

// ---- CPDFFunction

CPDFFunction::~CPDFFunction() = default;

// A stitching function brings control back here: its Load hands each element of Functions to
// MakeFunction, which calls this method again. The depth test stands before any load, so a value
// refused for nesting has not been touched.
std::unique_ptr<CPDFFunction> CPDFFunction::CreateFunction(CPDFDoc* doc, CPDFObject& parsed, uint32_t mask)
{
    if (!parsed.IsA(kDictOrStream))
        return nullptr;
    // A named local, so that it lives through candidate.load below, where the nested calls happen.
    CPDFTyping::Depth depth(functionDepth, Limits::kFunctionNesting);
    if (depth.Over())
        return nullptr;
    const auto& dict = static_cast<const CPDFDict&>(parsed);
    for (const FunctionClass& candidate : kClasses) {
        // The first class that accepts decides; if its load fails, no later class is tried. With
        // mask kType0 | kType2 (1 | 2 = 3), a stitching dictionary is passed over, as 3 & 4 is 0,
        // and the result is null.
        if ((mask & candidate.bit) && candidate.accepts(doc, dict))
            return candidate.load(doc, parsed);
    }
    return nullptr;
}

std::unique_ptr<CPDFObject> CPDFFunction::MakeFunction(CPDFDoc* doc, CPDFObject& parsed)
{
    // With every class in the mask, a stitching function may hold any of the four, another
    // stitching function included.
    return CreateFunction(doc, parsed, kEveryKind);
}

bool CPDFFunction::IsFunction(CPDFDoc* doc, const CPDFDict& dict)
{
    return Has(dict, doc, "Domain", kArray);
}

bool CPDFFunction::IsFunctionOfType(CPDFDoc* doc, const CPDFDict& dict, int functionType)
{
    return IsFunction(doc, dict) && IsTypeNumber(dict, doc, "FunctionType", functionType);
}

// Self is the concrete class. The body stands in this source file, so only the classes below can
// use the template.
template <class Self, class TypeKeys>
bool CPDFFunction::LoadFunction(Self& self, CPDFDoc* doc, CPDFObject& parsed, int functionType, TypeKeys typeKeys)
{
    // Types 2 and 3 are written as plain dictionaries.
    bool writtenAsStream = functionType == 0 || functionType == 4;
    return LoadStreamPart(self, doc, parsed, writtenAsStream, [&] {
        // Stored before typeKeys runs. When the call comes from CreateFunction, the recogniser has
        // already matched this number, so the value stays the same.
        SetTypeNumber(self, doc, "FunctionType", functionType);
        typeKeys();
    });
}

// ---- CPDFType0Func

CPDFType0Func::~CPDFType0Func() = default;

bool CPDFType0Func::IsType0Func(CPDFDoc* doc, const CPDFDict& dict)
{
    // Both are required entries of a sampled function. A FunctionType 0 dictionary without one of
    // them matches no other class either, so the factory returns null.
    return IsFunctionOfType(doc, dict, 0) && Has(dict, doc, "Size", kArray) &&
           Has(dict, doc, "BitsPerSample", kNumberTypes);
}

bool CPDFType0Func::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadFunction(*this, doc, parsed, 0, [&] {
        TypeWholeNumber(*this, doc, "BitsPerSample", true);
        TypeWholeNumber(*this, doc, "Order", false);
    });
}

std::unique_ptr<CPDFObject> CPDFType0Func::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFObject* CPDFType0Func::Get_BitsPerSample(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "BitsPerSample", reference);
}

bool CPDFType0Func::Set_BitsPerSample(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "BitsPerSample", std::move(value), indirect, reference);
}

CPDFObject* CPDFType0Func::Get_Order(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Order", reference);
}

bool CPDFType0Func::Set_Order(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Order", std::move(value), indirect, reference);
}

// ---- CPDFType2Func

CPDFType2Func::~CPDFType2Func() = default;

bool CPDFType2Func::IsType2Func(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsFunctionOfType(doc, dict, 2) && Has(dict, doc, "N", kNumberTypes);
}

bool CPDFType2Func::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    // No further key is typed; N and the optional C0 and C1 stay as they were parsed.
    return LoadFunction(*this, doc, parsed, 2, [] {});
}

std::unique_ptr<CPDFObject> CPDFType2Func::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

void CPDFType2Func::Serialize(Store& out, const CPDFObjKey& key) const
{
    // The object is a stream in memory, so the call names CPDFDict to get past the stream writer
    // and write the dictionary alone.
    CPDFDict::Serialize(out, key);
}

// ---- CPDFType3Func

CPDFType3Func::~CPDFType3Func() = default;

bool CPDFType3Func::IsType3Func(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsFunctionOfType(doc, dict, 3) && Has(dict, doc, "Functions", kArray) &&
           Has(dict, doc, "Bounds", kArray) && Has(dict, doc, "Encode", kArray);
}

bool CPDFType3Func::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadFunction(*this, doc, parsed, 3, [&] {
        // Load can be called without IsType3Func, so the array is tested again, now among the
        // adopted entries.
        if (!Has(*this, doc, "Functions", kArray))
            CPDFTyping::ThrowEmpty();
        // Each element is a full function load. A stitching function inside another, itself
        // holding an exponential one, has three CreateFunction calls active at once.
        CPDFTyping::TypeElements(*this, doc, "Functions", kDictOrStream, MakeFunction);
    });
}

std::unique_ptr<CPDFObject> CPDFType3Func::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

void CPDFType3Func::Serialize(Store& out, const CPDFObjKey& key) const
{
    CPDFDict::Serialize(out, key);
}

CPDFObject* CPDFType3Func::Get_Functions() const
{
    return GetObj(GetOwner(), "Functions");
}

// ---- CPDFType4Func

CPDFType4Func::~CPDFType4Func() = default;

bool CPDFType4Func::IsType4Func(CPDFDoc* doc, const CPDFDict& dict)
{
    // No other key is tested, since a calculator function keeps its program in the stream data.
    return IsFunctionOfType(doc, dict, 4);
}

bool CPDFType4Func::Load(CPDFDoc* doc, CPDFObject& parsed)
{
    return LoadFunction(*this, doc, parsed, 4, [] {});
}

std::unique_ptr<CPDFObject> CPDFType4Func::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}
