// The document outline and its items: recogniser, loading by an explicit walk, accessors.
#include "CPDFOutline.h"

#include <utility>
#include <vector>

#include "base/Limits.h"
#include "document/CPDFDestination.h"
#include "object/CPDFString.h"

namespace {

std::unique_ptr<CPDFObject> TextFromString(CPDFDoc*, CPDFObject& parsed)
{
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(static_cast<CPDFString&>(parsed)))
        CPDFTyping::ThrowEmpty();
    return text;
}

} // namespace

CPDFOutline::CPDFOutline() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFOutline::~CPDFOutline() = default;

bool CPDFOutline::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Count", kNumber, CPDFTyping::IntFromNumber);
        int budget = Limits::kOutlineItems;
        CPDFOutlineEntry::TypeItems(*this, doc, "First", budget);
    });
}

CPDFObject* CPDFOutline::Get_Count(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Count", reference);
}

bool CPDFOutline::Set_Count(std::unique_ptr<CPDFObject> count, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Count", std::move(count), indirect, reference);
}

// ---- items

CPDFOutlineEntry::CPDFOutlineEntry() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFOutlineEntry::~CPDFOutlineEntry() = default;

bool CPDFOutlineEntry::IsOutlineEntry(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* title = dict.GetObj(doc, "Title");
    if (!title || title->GetType() != kString)
        return false;
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "Parent"), kDictionary) != nullptr;
}

bool CPDFOutlineEntry::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeOwnKeys(doc);
        int budget = Limits::kOutlineItems;
        // Next before First: the order the items' own loads would take.
        TypeItems(*this, doc, "Next", budget);
        TypeItems(*this, doc, "First", budget);
    });
}

void CPDFOutlineEntry::TypeOwnKeys(CPDFDoc* doc)
{
    CPDFTyping::TypeKey(*this, doc, "Title", kString, TextFromString, true);
    CPDFTyping::TypeKey(*this, doc, "Dest", kArray,
                        CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination));
    CPDFTyping::TypeKey(*this, doc, "A", kDictionary, TypeAction);
    CPDFTyping::TypeKey(*this, doc, "Count", kNumber, CPDFTyping::IntFromNumber);
}

void CPDFOutlineEntry::TypeItems(CPDFDict& holder, CPDFDoc* doc, const char* key, int& budget)
{
    // Links still to follow; the last pushed is followed first.
    std::vector<std::pair<CPDFDict*, const char*>> pending{{&holder, key}};
    while (!pending.empty()) {
        auto [from, link] = pending.back();
        pending.pop_back();
        CPDFOutlineEntry* loaded = nullptr;
        CPDFTyping::TypeKey(*from, doc, link, kDictionary, [&](CPDFDoc* owner, CPDFObject& value) {
            auto& dict = static_cast<CPDFDict&>(value);
            if (!IsOutlineEntry(owner, dict))
                return std::unique_ptr<CPDFObject>();
            if (--budget < 0)
                CPDFTyping::ThrowFailed("CPDFOutline", "Load");
            auto item = std::make_unique<CPDFOutlineEntry>();
            if (!CPDFTyping::Load(*item, owner, dict, [&] { item->TypeOwnKeys(owner); }))
                CPDFTyping::ThrowEmpty();
            loaded = item.get();
            return std::unique_ptr<CPDFObject>(std::move(item));
        });
        if (!loaded)
            continue;
        pending.emplace_back(loaded, "First");
        pending.emplace_back(loaded, "Next");
    }
}

std::set<CPDFObjRef> CPDFOutlineEntry::ListItems(CPDFDoc* doc, CPDFDict& root)
{
    std::set<CPDFObjRef> items;
    std::vector<std::pair<CPDFDict*, const char*>> pending{{&root, "First"}};
    while (!pending.empty() && items.size() < static_cast<size_t>(Limits::kOutlineItems)) {
        auto [from, link] = pending.back();
        pending.pop_back();
        CPDFObjRef reference;
        auto* item = ObjectCast<CPDFDict>(from->GetObj(doc, link, &reference), kDictionary);
        if (!item)
            continue;
        // An item typed already, or one that its Load would type; the rest of a chain
        // behind a link that is no item stays untyped.
        bool typed = TypedCast<CPDFOutlineEntry>(item) != nullptr;
        if (!typed && !(item->IsRaw() && IsOutlineEntry(doc, *item)))
            continue;
        if (reference.IsValid() && !items.insert(reference).second)
            continue;
        pending.emplace_back(item, "First");
        pending.emplace_back(item, "Next");
    }
    return items;
}

CPDFText* CPDFOutlineEntry::Get_Title(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFText>(GetObj(GetOwner(), "Title", reference), kText);
}

bool CPDFOutlineEntry::Set_Title(std::unique_ptr<CPDFText> title, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Title", std::move(title), indirect, reference);
}

CPDFObject* CPDFOutlineEntry::Get_Dest(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Dest", reference);
}

bool CPDFOutlineEntry::Set_Dest(std::unique_ptr<CPDFObject> dest, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Dest", std::move(dest), indirect, reference);
}


CPDFObject* CPDFOutlineEntry::Get_Count(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Count", reference);
}

bool CPDFOutlineEntry::Set_Count(std::unique_ptr<CPDFObject> count, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Count", std::move(count), indirect, reference);
}
