// The typed Resources dictionary: typing resources by category, lookup by
// name, fresh names and additions.
#include "CPDFResDict.h"

#include <new>
#include <vector>

#include "base/ScopeGuard.h"
#include "content/CPDFResource.h"
#include "content/CPDFColorSpace.h"
#include "content/CPDFExtGState.h"
#include "content/CPDFPattern.h"
#include "content/CPDFShading.h"
#include "content/CPDFXObject.h"
#include "font/CPDFFont.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"
#include "object/CPDFStream.h"

namespace {

constexpr uint32_t kEveryKind = 0xFFFFFFFFu;

// Builds the typed resource for a parsed value of an accepted type; null
// leaves the value as read. Throws when the Resources load must fail.
using Typer = std::unique_ptr<CPDFResource> (*)(CPDFDoc* doc, CPDFObject& parsed);

[[noreturn]] void ThrowLoadFailure(const char* failedCall)
{
    ThrowInternal("CPDFResDict", "Load", failedCall);
}

std::unique_ptr<CPDFResource> TypeColorSpace(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFColorSpace::CreateColorSpace(doc, static_cast<CPDFArray&>(parsed), kEveryKind);
}

std::unique_ptr<CPDFResource> TypeXObject(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFXObject::CreateXObject(doc, static_cast<CPDFStream&>(parsed));
}

std::unique_ptr<CPDFResource> TypeExtGState(CPDFDoc* doc, CPDFObject& parsed)
{
    auto& dict = static_cast<CPDFDict&>(parsed);
    if (!CPDFExtGState::IsExtGState(doc, dict))
        return nullptr;
    // One graphics state that cannot be typed is kept as read, as every other
    // resource is, rather than failing every resource of the page with it.
    auto state = std::make_unique<CPDFExtGState>();
    if (!state->Load(doc, dict))
        return nullptr;
    return state;
}

std::unique_ptr<CPDFResource> TypeFont(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFFont::LoadFont(doc, static_cast<CPDFDict&>(parsed));
}

std::unique_ptr<CPDFResource> TypePattern(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFPattern::CreatePattern(doc, parsed);
}

std::unique_ptr<CPDFResource> TypeShading(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFShading::CreateShading(doc, parsed);
}

std::unique_ptr<CPDFResource> TypeProperties(CPDFDoc* doc, CPDFObject& parsed)
{
    auto properties = std::make_unique<CPDFProperties>();
    if (!properties->Load(doc, static_cast<CPDFDict&>(parsed)))
        ThrowLoadFailure("CPDFProperties::Load()");
    return properties;
}

std::unique_ptr<CPDFResource> TypeProcSet(CPDFDoc* doc, CPDFObject& parsed)
{
    auto procSet = std::make_unique<CPDFProcSet>();
    procSet->SetOwner(doc);
    const auto& name = static_cast<const CPDFName&>(parsed);
    procSet->Assign(name.GetText(), name.GetLength());
    return procSet;
}

struct Category
{
    const char* key;
    // What the category's value is: a dictionary of named resources, or (ProcSet) an array.
    uint32_t container;
    // The types of values that become resources.
    uint32_t accepted;
    Typer type;
};

// In the order in which a load types them.
constexpr Category kCategories[] = {
    {"ColorSpace", CPDFObject::kDictionary, CPDFObject::kArray, TypeColorSpace},
    {"XObject", CPDFObject::kDictionary, CPDFObject::kStream, TypeXObject},
    {"ExtGState", CPDFObject::kDictionary, CPDFObject::kDictionary, TypeExtGState},
    {"Font", CPDFObject::kDictionary, CPDFObject::kDictionary, TypeFont},
    {"Pattern", CPDFObject::kDictionary, CPDFObject::kDictionary | CPDFObject::kStream, TypePattern},
    {"ProcSet", CPDFObject::kArray, CPDFObject::kName, TypeProcSet},
    {"Properties", CPDFObject::kDictionary, CPDFObject::kDictionary, TypeProperties},
    {"Shading", CPDFObject::kDictionary, CPDFObject::kDictionary | CPDFObject::kStream, TypeShading},
};

bool IsNamedCategory(const CPDFName& key)
{
    for (const Category& category : kCategories) {
        if (category.container == CPDFObject::kDictionary && key.Is(category.key))
            return true;
    }
    return false;
}

bool IsAddableKind(uint32_t kind)
{
    switch (kind) {
    case CPDFResource::kColorSpace:
    case CPDFResource::kXObject:
    case CPDFResource::kExtGState:
    case CPDFResource::kFont:
    case CPDFResource::kPattern:
    case CPDFResource::kProperties:
    case CPDFResource::kShading:
        return true;
    default:
        return false;
    }
}

// Whether a value read under a category is to be typed: read from a file and
// of an accepted type. The container being walked is held, so that one a
// hostile file names in itself, or in what it leads to, stays as it stands.
bool IsTypable(const CPDFObject* value, const Category& category)
{
    return value && value->IsRaw() && value->IsA(category.accepted);
}

// Stores a typed resource back in place of the parsed value, under the same
// number when the value was indirect.
template <class Container, class Position>
void StoreTyped(CPDFDoc* doc, Container& container, const Position& position, const CPDFObject& original,
                std::unique_ptr<CPDFResource> typed, CPDFObjRef reference, CPDFTyping::Pending& pending)
{
    if (!typed->GetObject())
        ThrowLoadFailure("CPDFResource::GetObject()");
    std::unique_ptr<CPDFObject> object = HandOver(std::move(typed));
    CPDFTyping::Replace(container, doc, position, original, std::move(object), reference, pending);
}

void TypeEntries(CPDFDoc* doc, CPDFDict& container, const Category& category)
{
    CPDFTyping::Held held(container);
    // The keys are taken first: storing a typed value replaces entries.
    std::vector<CPDFName> keys;
    keys.reserve(static_cast<size_t>(container.GetCount()));
    for (const CPDFDict::Entries::Entry& entry : container.GetEntries())
        keys.push_back(entry.first);
    for (const CPDFName& key : keys) {
        CPDFObjRef reference;
        CPDFObject* value = container.GetObj(doc, key, &reference);
        if (!IsTypable(value, category))
            continue;
        CPDFTyping::Pending pending;
        std::unique_ptr<CPDFResource> typed = category.type(doc, *value);
        if (typed)
            StoreTyped(doc, container, key, *value, std::move(typed), reference, pending);
    }
}

void TypeElements(CPDFDoc* doc, CPDFArray& container, const Category& category)
{
    CPDFTyping::Held held(container);
    for (int index = 0; index < container.GetCount(); ++index) {
        CPDFObjRef reference;
        CPDFObject* value = container.GetObj(doc, index, &reference);
        if (!IsTypable(value, category))
            continue;
        CPDFTyping::Pending pending;
        std::unique_ptr<CPDFResource> typed = category.type(doc, *value);
        if (typed)
            StoreTyped(doc, container, index, *value, std::move(typed), reference, pending);
    }
}

} // namespace

CPDFResDict::CPDFResDict() : CPDFDataStruct(kStructId) {}

CPDFResDict::~CPDFResDict() = default;

// ---- loading and copying

bool CPDFResDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    SetOwner(doc);
    Swap(parsed);
    // The emptied dictionary counts as typed, so that no entry leading back to it types it again.
    parsed.SetRaw(false);
    // Whatever stops the typing, the parsed dictionary gets its entries back.
    bool typed = false;
    ScopeGuard giveBack([&] {
        if (!typed)
            GiveBack(parsed);
    });
    // Ends before giveBack: the resources typed so far give their contents back first.
    CPDFTyping::Rollback rollback;
    typed = CPDFTyping::Guard([&] {
        for (const Category& category : kCategories) {
            CPDFObject* value = GetObj(doc, category.key);
            if (!value || value->GetType() != category.container)
                continue;
            if (category.container == kArray)
                TypeElements(doc, static_cast<CPDFArray&>(*value), category);
            else
                TypeEntries(doc, static_cast<CPDFDict&>(*value), category);
        }
        return true;
    });
    if (typed)
        rollback.Keep();
    return typed;
}

// The parsed dictionary gets its entries back, typed as far as the load came.
void CPDFResDict::GiveBack(CPDFDict& parsed)
{
    Swap(parsed);
    parsed.SetRaw(true);
}

std::unique_ptr<CPDFObject> CPDFResDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFResDict>();
    copy->SetOwner(target);
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

// ---- lookup

CPDFResource* CPDFResDict::FindResource(const CPDFName& category, const CPDFName& name, CPDFObjRef* reference) const
{
    if (reference)
        reference->Reset();
    if (!IsNamedCategory(category))
        return nullptr;
    CPDFDict* resources = ObjectCast<CPDFDict>(GetObj(GetOwner(), category), kDictionary);
    if (!resources)
        return nullptr;
    return TypedCast<CPDFResource>(resources->GetObj(GetOwner(), name, reference));
}

CPDFProcSet* CPDFResDict::FindProcSet(const CPDFName& procSet) const
{
    CPDFArray* procSets = ObjectCast<CPDFArray>(Get_ProcSet(), kArray);
    if (!procSets)
        return nullptr;
    for (int index = 0; index < procSets->GetCount(); ++index) {
        CPDFProcSet* element = TypedCast<CPDFProcSet>(procSets->GetObj(GetOwner(), index));
        if (element && *element == procSet)
            return element;
    }
    return nullptr;
}

// ---- additions

CPDFObject* CPDFResDict::GetContainer(const CPDFName& key, uint32_t type)
{
    CPDFObjRef reference;
    CPDFObject* value = GetObj(GetOwner(), key, &reference);
    if (!value) {
        // A reference that leads nowhere is not replaced.
        if (GetAtom(key))
            return nullptr;
        std::unique_ptr<CPDFObject> fresh;
        if (type == kArray)
            fresh = std::make_unique<CPDFArray>();
        else
            fresh = std::make_unique<CPDFDict>();
        CPDFObject* stored = fresh.get();
        if (!SetObj(GetOwner(), key, std::move(fresh)))
            ThrowInternal("CPDFResDict", "GetContainer", "CPDFDict::SetObj()");
        return stored;
    }
    if (value->GetType() != type)
        return nullptr;
    if (reference.IsValid() && !HostOf(GetOwner())->UpdateObj(reference))
        ThrowInternal("CPDFResDict", "GetContainer", "CPDFDoc::UpdateObj()");
    return value;
}

bool CPDFResDict::AddResource(const CPDFName& name, std::unique_ptr<CPDFResource> resource, CPDFObjRef* reference)
{
    if (!resource || !resource->GetObject() || !IsAddableKind(resource->GetResourceKind()))
        return false;
    return CPDFTyping::Guard([&]() -> bool {
        auto* resources = static_cast<CPDFDict*>(GetContainer(CPDFName(resource->GetCategory()), kDictionary));
        if (!resources)
            return false;
        CPDFObjRef registered;
        std::unique_ptr<CPDFObject> object = HandOver(std::move(resource));
        if (!resources->SetObj(GetOwner(), name, std::move(object), true, &registered))
            return false;
        if (reference)
            *reference = registered;
        return true;
    });
}

bool CPDFResDict::AddResourceRef(const CPDFName& category, const CPDFName& name, const CPDFObjRef& reference)
{
    if (!reference.IsValid())
        return false;
    return CPDFTyping::Guard([&]() -> bool {
        auto* resources = static_cast<CPDFDict*>(GetContainer(category, kDictionary));
        return resources && resources->SetAtom(name, std::make_unique<CPDFObjRef>(reference));
    });
}

bool CPDFResDict::AddProcSet(std::unique_ptr<CPDFProcSet> procSet)
{
    if (!procSet)
        return false;
    return CPDFTyping::Guard([&]() -> bool {
        auto* procSets = static_cast<CPDFArray*>(GetContainer(CPDFName("ProcSet"), kArray));
        return procSets && procSets->PushObj(GetOwner(), HandOver(std::move(procSet)));
    });
}

// ---- fresh names

template <class MakeName>
bool CPDFResDict::FindFreeName(const CPDFName& category, CPDFName& name, MakeName makeName) const
{
    const CPDFDict* resources = ObjectCast<CPDFDict>(GetObj(GetOwner(), category), kDictionary);
    for (int counter = 1; counter <= kMaxNameCounter; ++counter) {
        makeName(name, counter);
        if (!resources || !resources->GetAtom(name))
            return true;
    }
    return false;
}

bool CPDFResDict::GetUniqueName(CPDFName& name, const CPDFResource& resource) const
{
    return FindFreeName(CPDFName(resource.GetCategory()), name,
                        [&resource](CPDFName& candidate, int counter) { resource.MakeName(candidate, counter); });
}

bool CPDFResDict::GetUniqueNameWithPrefix(const CPDFName& category, CPDFName& name, const char* prefix) const
{
    const char* text = prefix ? prefix : "";
    return FindFreeName(category, name,
                        [text](CPDFName& candidate, int counter) { SetNumberedName(candidate, text, counter); });
}

// ---- categories as stored

CPDFObject* CPDFResDict::Get_ColorSpace() const
{
    return GetObj(GetOwner(), "ColorSpace");
}

CPDFObject* CPDFResDict::Get_XObject() const
{
    return GetObj(GetOwner(), "XObject");
}

CPDFObject* CPDFResDict::Get_ExtGState() const
{
    return GetObj(GetOwner(), "ExtGState");
}

CPDFObject* CPDFResDict::Get_Font() const
{
    return GetObj(GetOwner(), "Font");
}

CPDFObject* CPDFResDict::Get_Pattern() const
{
    return GetObj(GetOwner(), "Pattern");
}

CPDFObject* CPDFResDict::Get_ProcSet() const
{
    return GetObj(GetOwner(), "ProcSet");
}

CPDFObject* CPDFResDict::Get_Properties() const
{
    return GetObj(GetOwner(), "Properties");
}

CPDFObject* CPDFResDict::Get_Shading() const
{
    return GetObj(GetOwner(), "Shading");
}
