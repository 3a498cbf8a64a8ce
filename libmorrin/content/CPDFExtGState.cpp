// The extended graphics state.
#include "CPDFExtGState.h"

#include "content/CPDFFunction.h"
#include "content/CPDFHalftone.h"
#include "content/GraphicsTyping.h"
#include "object/CPDFName.h"

using namespace graphicstyping;

namespace {

// Turns a parsed graphics-state dictionary into a typed one, or builds a new one, and gives access
// to its entries by key. Load adopts the parsed entries, then replaces chosen ones in place with
// integers, functions or a halftone. Create starts from nothing and stores only Type. The getters
// go through GetKey and the setters through SetKey, and both hand on the owner document, so the
// owner has to be set first.
std::unique_ptr<CPDFObject> MakeHalftone(CPDFDoc* doc, CPDFObject& parsed)
{
    if (parsed.GetType() != CPDFObject::kDictionary)
        return nullptr;
    return CPDFHalftone::CreateHalftone(doc, static_cast<CPDFDict&>(parsed), kEveryKind);
}

// HTP: each whole number of the array becomes an integer.
void TypeHalftonePhase(CPDFDict& state, CPDFDoc* doc)
{
    if (Has(state, doc, "HTP", CPDFObject::kArray))
        CPDFTyping::TypeElements(state, doc, "HTP", CPDFObject::kNumber, CPDFTyping::IntFromWholeNumber);
}

} // namespace

CPDFExtGState::~CPDFExtGState() = default;

bool CPDFExtGState::IsExtGState(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "ExtGState");
}

bool CPDFExtGState::Create(CPDFDoc* doc)
{
    // The owner comes first because Set_Type ends in SetKey, which passes GetOwner() on.
    SetOwner(doc);
    return Set_Type();
}

bool CPDFExtGState::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // The steps look up keys in *this, not in parsed, so they depend on the entries having been
    // adopted before the callback runs.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeWholeNumber(*this, doc, "OPM", false);
        // Functions come in both forms: FunctionType 2 and 3 as dictionaries, 0 and 4 as streams.
        for (const char* key : {"BG", "BG2", "UCR", "UCR2"})
            CPDFTyping::TypeKey(*this, doc, key, kDictOrStream, CPDFFunction::MakeFunction);
        // A transfer function may be an array of one function per colorant.
        TypeFunctions(*this, doc, "TR", false);
        TypeFunctions(*this, doc, "TR2", false);
        CPDFTyping::TypeKey(*this, doc, "HT", kDictionary, MakeHalftone);
        TypeHalftonePhase(*this, doc);
        TypeWholeNumber(*this, doc, "LC", false);
        TypeWholeNumber(*this, doc, "LJ", false);
    });
}

std::unique_ptr<CPDFObject> CPDFExtGState::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

bool CPDFExtGState::Set_Type()
{
    return SetKey("Type", std::make_unique<CPDFName>("ExtGState"), false, nullptr);
}

bool CPDFExtGState::Set_SA(bool value)
{
    return SetKey("SA", std::make_unique<CPDFBool>(value), false, nullptr);
}

bool CPDFExtGState::Set_CA(float value)
{
    // Widening keeps the float's exact value: 0.1f is stored as about 0.10000000149, not as 0.1.
    return SetKey("CA", std::make_unique<CPDFNumber>(static_cast<double>(value)), false, nullptr);
}

bool CPDFExtGState::Set_ca(float value)
{
    return SetKey("ca", std::make_unique<CPDFNumber>(static_cast<double>(value)), false, nullptr);
}

CPDFObject* CPDFExtGState::GetKey(const char* key, CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), key, reference);
}

bool CPDFExtGState::SetKey(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    // The value is taken over by the call, so the caller no longer has it even when false comes
    // back.
    return CPDFTyping::Set(*this, GetOwner(), key, std::move(value), indirect, reference);
}

// The one token gives both the method names and the key: EXTGSTATE_KEY(BG2) makes Get_BG2 and
// Set_BG2 for "BG2". Renaming a method this way would also change the key stored.
#define EXTGSTATE_KEY(Key)                                                                                   \
    CPDFObject* CPDFExtGState::Get_##Key(CPDFObjRef* reference) const { return GetKey(#Key, reference); } \
    bool CPDFExtGState::Set_##Key(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)  \
    {                                                                                                        \
        return SetKey(#Key, std::move(value), indirect, reference);                                          \
    }
EXTGSTATE_KEY(OPM)
EXTGSTATE_KEY(BG)
EXTGSTATE_KEY(BG2)
EXTGSTATE_KEY(UCR)
EXTGSTATE_KEY(UCR2)
EXTGSTATE_KEY(TR)
EXTGSTATE_KEY(TR2)
EXTGSTATE_KEY(HT)
EXTGSTATE_KEY(LC)
EXTGSTATE_KEY(LJ)
#undef EXTGSTATE_KEY

CPDFObject* CPDFExtGState::Get_HTP() const
{
    return GetKey("HTP", nullptr);
}
