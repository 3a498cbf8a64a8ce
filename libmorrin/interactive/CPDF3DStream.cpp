// 3D streams, views and their parts.
#include "CPDF3DStream.h"

#include "content/GraphicsTyping.h"
#include "interactive/InteractiveTyping.h"

namespace {

using graphicstyping::Has;
using graphicstyping::IsTypeAbsentOr;

// Masks of alternatives: a value of any one of the listed types satisfies them.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

// Absent, or present with one of the types.
bool AbsentOr(const CPDFDict& dict, CPDFDoc* doc, const char* key, uint32_t types)
{
    // The lookup comes first so that a missing key passes, while a key holding another type fails.
    // With kBool, for example, no V passes, V true passes and V 1 does not.
    return !dict.GetObj(doc, key) || Has(dict, doc, key, types);
}

} // namespace

// ---- 3D stream

CPDF3DStream::CPDF3DStream() : CPDFDocStruct(kStructId) {}

CPDF3DStream::~CPDF3DStream() = default;

bool CPDF3DStream::Is3DStream(CPDFDoc* doc, const CPDFStream& stream)
{
    // Subtype must be there and be a name, but which name is not compared, so a stream of an
    // unfamiliar 3D format is still accepted.
    return IsTypeAbsentOr(stream, doc, "3D") && Has(stream, doc, "Subtype", kName);
}

bool CPDF3DStream::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    // The callback looks its keys up in this object, not in parsed, so it counts on the entries
    // being here by the time the helper runs it. It captures by reference and must not outlive
    // this call.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The views are typed one by one inside VA, each tested by Is3DView, while VA itself gets
        // no class of its own. Get_VA therefore hands out a plain CPDFObject.
        CPDFTyping::TypeElements(*this, doc, "VA", kDictionary, CPDFTyping::Loaded<CPDF3DView>(CPDF3DView::Is3DView));
        CPDFTyping::TypeKey(*this, doc, "AN", kDictionary,
                            CPDFTyping::Loaded<CPDF3DAnimationStyle>(CPDF3DAnimationStyle::Is3DAnimationStyle));
    });
}

std::unique_ptr<CPDFObject> CPDF3DStream::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // Streams go through DuplicateStream; the dictionary classes below use CPDFTyping::Duplicate.
    return CPDFTyping::DuplicateStream(*this, target, source);
}

CPDFObject* CPDF3DStream::Get_VA(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "VA", reference);
}

VESK_DEFINE_KEY_ACCESSORS(CPDF3DStream, CPDF3DAnimationStyle, AN)

// ---- view

CPDF3DView::CPDF3DView() : CPDFDocStruct(kStructId) {}

CPDF3DView::~CPDF3DView() = default;

bool CPDF3DView::Is3DView(CPDFDoc* doc, const CPDFDict& dict)
{
    // The test on XN is for its type alone, so the text itself is not looked at.
    return IsTypeAbsentOr(dict, doc, "3DView") && Has(dict, doc, "XN", kStringTypes);
}

bool CPDF3DView::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // XN is the one entry here typed with the extra true argument, in keeping with its being
        // required; IN and the parts below are typed without it.
        CPDFTyping::TypeKey(*this, doc, "XN", kString, CPDFTyping::TextFromString, true);
        CPDFTyping::TypeKey(*this, doc, "IN", kString, CPDFTyping::TextFromString);
        // Each part is paired with the test of its own class, and these differ in strictness: an
        // empty dictionary passes as BG but not as P, RM or LS, which need a Subtype.
        CPDFTyping::TypeKey(*this, doc, "P", kDictionary,
                            CPDFTyping::Loaded<CPDF3DProjection>(CPDF3DProjection::Is3DProjection));
        CPDFTyping::TypeKey(*this, doc, "BG", kDictionary,
                            CPDFTyping::Loaded<CPDF3DBackground>(CPDF3DBackground::Is3DBackground));
        CPDFTyping::TypeKey(*this, doc, "RM", kDictionary,
                            CPDFTyping::Loaded<CPDF3DRenderMode>(CPDF3DRenderMode::Is3DRenderMode));
        CPDFTyping::TypeKey(*this, doc, "LS", kDictionary,
                            CPDFTyping::Loaded<CPDF3DLightingScheme>(CPDF3DLightingScheme::Is3DLightingScheme));
        // SA and NA are typed element by element like VA of the stream, so their getters return
        // the untyped container and a caller has to inspect the elements.
        CPDFTyping::TypeElements(*this, doc, "SA", kDictionary,
                                 CPDFTyping::Loaded<CPDF3DCrossSection>(CPDF3DCrossSection::Is3DCrossSection));
        CPDFTyping::TypeElements(*this, doc, "NA", kDictionary, CPDFTyping::Loaded<CPDF3DNode>(CPDF3DNode::Is3DNode));
    });
}

std::unique_ptr<CPDFObject> CPDF3DView::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDFObject, XN)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDFObject, IN)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDF3DProjection, P)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDF3DBackground, BG)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDF3DRenderMode, RM)
VESK_DEFINE_KEY_ACCESSORS(CPDF3DView, CPDF3DLightingScheme, LS)

CPDFObject* CPDF3DView::Get_SA(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "SA", reference);
}

CPDFObject* CPDF3DView::Get_NA(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "NA", reference);
}

// ---- animation style

CPDF3DAnimationStyle::CPDF3DAnimationStyle() : CPDFDocStruct(kStructId) {}

CPDF3DAnimationStyle::~CPDF3DAnimationStyle() = default;

bool CPDF3DAnimationStyle::Is3DAnimationStyle(CPDFDoc* doc, const CPDFDict& dict)
{
    // With no other condition, an empty dictionary counts as an animation style.
    return IsTypeAbsentOr(dict, doc, "3DAnimationStyle");
}

bool CPDF3DAnimationStyle::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Any number type is taken in and turned into an integer by IntFromNumber; the accessor
        // still returns it as a CPDFObject.
        CPDFTyping::TypeKey(*this, doc, "PC", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDF3DAnimationStyle::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDF3DAnimationStyle, CPDFObject, PC)

// ---- the parts without typed entries

CPDF3DActivation::~CPDF3DActivation() = default;

CPDF3DProjection::~CPDF3DProjection() = default;

bool CPDF3DProjection::Is3DProjection(CPDFDoc* doc, const CPDFDict& dict)
{
    // Type is not consulted here, unlike in the tests of the other parts, so Subtype alone
    // decides.
    return Has(dict, doc, "Subtype", kName);
}

CPDF3DBackground::~CPDF3DBackground() = default;

bool CPDF3DBackground::Is3DBackground(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "3DBG");
}

CPDF3DRenderMode::~CPDF3DRenderMode() = default;

bool CPDF3DRenderMode::Is3DRenderMode(CPDFDoc* doc, const CPDFDict& dict)
{
    // Both conditions must hold: a dictionary with the right Type but no Subtype is refused, and
    // so is one whose Subtype is a string.
    return IsTypeAbsentOr(dict, doc, "3DRenderMode") && Has(dict, doc, "Subtype", kName);
}

CPDF3DLightingScheme::~CPDF3DLightingScheme() = default;

bool CPDF3DLightingScheme::Is3DLightingScheme(CPDFDoc* doc, const CPDFDict& dict)
{
    return IsTypeAbsentOr(dict, doc, "3DLightingScheme") && Has(dict, doc, "Subtype", kName);
}

CPDF3DCrossSection::~CPDF3DCrossSection() = default;

bool CPDF3DCrossSection::Is3DCrossSection(CPDFDoc* doc, const CPDFDict& dict)
{
    // No entry besides Type is examined, so a cross section with malformed entries still passes
    // this test.
    return IsTypeAbsentOr(dict, doc, "3DCrossSection");
}

CPDF3DNode::~CPDF3DNode() = default;

bool CPDF3DNode::Is3DNode(CPDFDoc* doc, const CPDFDict& dict)
{
    // The three optional entries are checked by type and not by range. A node with O 0.5 and V
    // true passes, and so does one with O 5; a node with V 1 fails, since an integer is not a
    // boolean.
    return IsTypeAbsentOr(dict, doc, "3DNode") && AbsentOr(dict, doc, "O", kNumberTypes) &&
           AbsentOr(dict, doc, "V", kBool) && AbsentOr(dict, doc, "M", kArray);
}
