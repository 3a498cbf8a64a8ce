// The document outline and its items: recogniser, loading by an explicit walk, accessors.
#include "CPDFOutline.h"

#include <utility>
#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "document/CPDFDestination.h"
#include "object/CPDFString.h"

namespace {

// Turns the outline's dictionaries, as read, into CPDFOutlineEntry objects in place, and can list
// the same items without changing them. Both Load methods type the plain keys first and then give
// First, and for an item also Next, to TypeItems. That walk moves over links, each a dictionary
// and the key to follow in it, and an item typed on the way adds its own two links. ListItems
// follows the same kind of links but just collects references.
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
        CPDFOutlineEntry::TypeItems(*this, doc, "First");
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
    // The type must match kString exactly, so a Title already replaced by a CPDFText no longer
    // passes.
    CPDFObject* title = dict.GetObj(doc, "Title");
    if (!title || title->GetType() != kString)
        return false;
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "Parent"), kDictionary) != nullptr;
}

bool CPDFOutlineEntry::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeOwnKeys(doc);
        // Next before First: the order the items' own loads would take.
        TypeItems(*this, doc, "Next");
        // Each TypeItems call starts a walk with a budget of its own. Items reached by the Next
        // walk are typed by now, so this one ends where it meets them.
        TypeItems(*this, doc, "First");
    });
}

void CPDFOutlineEntry::TypeOwnKeys(CPDFDoc* doc)
{
    // The last argument makes Title required. The other keys may be absent, and a Dest that is not
    // an array, such as a named destination, stays as read.
    CPDFTyping::TypeKey(*this, doc, "Title", kString, TextFromString, true);
    CPDFTyping::TypeKey(*this, doc, "Dest", kArray,
                        CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination));
    CPDFTyping::TypeKey(*this, doc, "A", kDictionary, TypeAction);
    CPDFTyping::TypeKey(*this, doc, "Count", kNumber, CPDFTyping::IntFromNumber);
}

namespace {

// A link to follow in the outline: the key of the dictionary that holds it.
using OutlineLink = std::pair<CPDFDict*, const char*>;

// Both halves are hashed by address. The key is a char pointer, so it is its address and not its
// text that tells Next from First on one dictionary.
struct OutlineLinkHash
{
    size_t operator()(const OutlineLink& link) const
    {
        return std::hash<const void*>()(link.first) ^ std::hash<const void*>()(link.second);
    }
};

using OutlineWalk = BoundedWalk<OutlineLink, OutlineLinkHash>;

// The items are chained by Next and First: the walk's depth is bounded by the item budget only.
WalkBounds OutlineBounds()
{
    // An item puts two links into the walk, so the link budget is twice the item limit: a limit of
    // 1000 items would give 2000 links.
    return {"the outline", Limits::kOutlineItems, static_cast<size_t>(Limits::kOutlineItems) * 2};
}

} // namespace

void CPDFOutlineEntry::TypeItems(CPDFDict& holder, CPDFDoc* doc, const char* key)
{
    OutlineWalk walk(OutlineBounds());
    walk.Preorder({&holder, key}, [&](const OutlineLink& link, int, OutlineWalk::Children& links) {
        // Stays null when nothing was typed here, for instance because the dictionary is no
        // outline entry; the walk then goes no further along this link.
        CPDFOutlineEntry* loaded = nullptr;
        CPDFTyping::TypeKey(*link.first, doc, link.second, kDictionary, [&](CPDFDoc* owner, CPDFObject& value) {
            auto& dict = static_cast<CPDFDict&>(value);
            if (!IsOutlineEntry(owner, dict))
                return std::unique_ptr<CPDFObject>();
            auto item = std::make_unique<CPDFOutlineEntry>();
            // Types the item's own keys without calling its Load, which would start a nested walk
            // through TypeItems for each item and deepen the stack.
            if (!CPDFTyping::Load(*item, owner, dict, [&] { item->TypeOwnKeys(owner); }))
                CPDFTyping::ThrowEmpty();
            // The plain pointer stays good after the move below, since moving a unique_ptr hands
            // over ownership and leaves the object at its address.
            loaded = item.get();
            return std::unique_ptr<CPDFObject>(std::move(item));
        });
        if (loaded) {
            // The order sets the typing order: for an item with Next B and First C, B and its
            // chain come before C.
            links.Add({loaded, "Next"});
            links.Add({loaded, "First"});
        }
        return true;
    });
}

std::set<CPDFObjRef> CPDFOutlineEntry::ListItems(CPDFDoc* doc, CPDFDict& root)
{
    std::set<CPDFObjRef> items;
    OutlineWalk walk(OutlineBounds());
    // The set lives outside the guarded call, so the items found before the walk gave up are still
    // returned.
    FailSoft([&] {
        return walk.Preorder({&root, "First"}, [&](const OutlineLink& link, int, OutlineWalk::Children& links) {
            CPDFObjRef reference;
            auto* item = ObjectCast<CPDFDict>(link.first->GetObj(doc, link.second, &reference), kDictionary);
            // An item typed already, or one that its Load would type; the rest of a chain
            // behind a link that is no item stays untyped.
            if (!item || (!TypedCast<CPDFOutlineEntry>(item) && !(item->IsRaw() && IsOutlineEntry(doc, *item))))
                return true;
            // A reference already in the set ends this branch, which stops loops. A direct item
            // has no reference: it is not listed, but its links are followed all the same.
            if (reference.IsValid() && !items.insert(reference).second)
                return true;
            links.Add({item, "First"});
            links.Add({item, "Next"});
            return true;
        });
    });
    return items;
}

// Null for a Title that is still a string as read, since the cast accepts kText alone.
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
