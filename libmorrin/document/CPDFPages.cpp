// Page-tree nodes: creation, loading, and the walks that insert and find pages.
#include "CPDFPages.h"

#include <climits>
#include <vector>

#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"

// Walks the page tree by position to insert or find a page. Insert and Find follow the same path:
// Enter records the node on a WalkPath chained through the recursive calls, Classify reads a kid,
// Locate turns a position into a Place, and TypeKid converts a node read from file before the walk
// descends into it. Insertion ends in InsertHere, and the Counts then grow from the lowest node
// upwards as the calls return. Malformed input throws inside the walk, and the public entry points
// catch that with Guard. Loading can replace objects, so Kids is fetched again after typing.
struct CPDFPages::WalkPath
{
    const CPDFPages* node = nullptr;
    const WalkPath* up = nullptr;
    int depth = 0;
};

// Filled by Classify. After TypeKid has typed the kid, use the object it returns and not dict,
// which still points at the dictionary as read; reference and count stay usable.
struct CPDFPages::Kid
{
    CPDFObjRef reference;
    CPDFDict* dict = nullptr;
    bool isNode = false;
    // The pages below a node kid.
    int64_t count = 0;
};

// The valid fields depend on kind. below is set for kNode alone, and with another kind node may
// still point at a node kid that the walk has passed. For kEnd, index equals the number of kids,
// so it serves directly as an insertion index.
struct CPDFPages::Place
{
    enum Kind {
        kEnd,        // behind the last kid
        kUnresolved, // at a kid that resolves to nothing
        kPage,       // at the page kid at index
        kNode,       // below the node kid at index, at position below there
    };
    Kind kind = kEnd;
    int index = 0;
    Kid kid;
    CPDFPages* node = nullptr;
    int64_t below = 0;
};

namespace {

// A Count as read is a kNumber, but Load turns it into an integer. Lookups that may meet a typed
// node need the wider mask, while IsPages, which judges nodes as read, asks for kNumber.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

[[noreturn]] void ThrowNode(const char* method)
{
    CPDFTyping::ThrowFailed("CPDFPages", method);
}

// The kid at index of node's Kids as a Typed, typed in place (under its own
// reference) when it is still as read and accepted.
template <class Typed>
Typed& TypeKid(CPDFPages& node, int index, CPDFObjRef reference, CPDFDict& kid,
               bool (*accepts)(CPDFDoc*, const CPDFDict&))
{
    // A kid typed by an earlier walk is returned at once, so repeated walks do not load it again.
    if (auto* typed = TypedCast<Typed>(&kid))
        return *typed;
    CPDFDoc* doc = node.GetOwner();
    if (!kid.IsRaw() || !accepts(doc, kid))
        ThrowNode("TypeKid");
    auto child = std::make_unique<Typed>();
    Typed& typed = *child;
    if (!child->Load(doc, kid))
        CPDFTyping::ThrowEmpty();
    // Looked up anew: loading the kid may have replaced the array.
    CPDFArray* kids = node.Get_Kids();
    // Passing the kid's own reference keeps its object number, so other references to that number
    // lead to the typed object.
    if (!kids || !kids->SetObj(doc, index, std::move(child), true, &reference))
        CPDFTyping::ThrowEmpty();
    return typed;
}

// Puts a reference before the element at index, or at the end when index is the count.
bool InsertRef(CPDFArray& array, int index, const CPDFObjRef& reference)
{
    if (index >= array.GetCount())
        return array.PushRef(reference);
    // Elements are taken and added at the end only, so the tail is lifted off and put back. With
    // [A B C] and index 1, tail becomes C, B; the new reference follows A, and the reverse loop
    // restores B and C behind it.
    std::vector<std::unique_ptr<CPDFAtom>> tail;
    while (array.GetCount() > index)
        tail.push_back(array.TakeAtom(array.GetCount() - 1));
    bool inserted = array.PushRef(reference);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        inserted = array.PushAtom(std::move(*it)) && inserted;
    return inserted;
}

} // namespace

CPDFPages::CPDFPages() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CPDFPages::~CPDFPages() = default;

bool CPDFPages::IsPages(CPDFDoc* doc, const CPDFDict& dict)
{
    auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
    if (!type || !type->Is("Pages"))
        return false;
    if (!ObjectCast<CPDFArray>(dict.GetObj(doc, "Kids"), kArray))
        return false;
    return ObjectCast<CPDFNumber>(dict.GetObj(doc, "Count"), kNumber) != nullptr;
}

bool CPDFPages::Create(CPDFDoc* doc, const CPDFObjRef& parent)
{
    return CPDFTyping::Guard([&] {
        // The owner comes first because the setters below pass GetOwner() on.
        SetOwner(doc);
        if (!Set_Type())
            ThrowNode("Create");
        if (parent.IsValid() && !Set_Parent(parent))
            ThrowNode("Create");
        if (!Set_Kids(std::make_unique<CPDFArray>()) || !Set_Count(std::make_unique<CPDFInt>(0)))
            CPDFTyping::ThrowEmpty();
        return true;
    });
}

bool CPDFPages::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The final true makes Count required, so a node without it fails to load; the entries
        // typed below are optional.
        CPDFTyping::TypeKey(*this, doc, "Count", kNumber, CPDFTyping::IntFromNumber, true);
        CPDFTyping::TypeKey(*this, doc, "MediaBox", kArray, CPDFTyping::RectFromArray);
        CPDFTyping::TypeKey(*this, doc, "Resources", kDictionary, CPDFTyping::Loaded<CPDFResDict>());
        for (const char* box : {"CropBox", "ArtBox", "TrimBox", "BleedBox"})
            CPDFTyping::TypeKey(*this, doc, box, kArray, CPDFTyping::RectFromArray);
    });
}

// ---- walks

bool CPDFPages::InsertPage(int32_t position, std::unique_ptr<CPDFPage> page, const CPDFObjRef& nodeRef,
                           CPDFObjRef* pageRef)
{
    if (!page)
        return false;
    // Insert takes page by reference and moves it out only on registration. Until then this
    // parameter owns it and frees it on failure.
    return CPDFTyping::Guard([&] { return Insert(position, page, nodeRef, pageRef, nullptr); });
}

bool CPDFPages::AppendWrittenPage(const CPDFObjRef& nodeRef, const CPDFObjRef& pageRef)
{
    return CPDFTyping::Guard([&] {
        CPDFArray* kids = Get_Kids();
        CPDFDoc* doc = GetOwner();
        if (!kids || !Get_Count() || !doc || !pageRef.IsValid())
            return false;
        const int last = kids->GetCount() - 1;
        Kid kid;
        // A last kid that resolves to nothing makes Classify return false, so the new reference
        // goes behind it just as behind a page.
        if (last >= 0 && Classify(last, kid) && kid.isNode)
            return false;
        // UpdateObj has to succeed before Kids is touched, so a refusal leaves the array as it
        // was.
        if (!HostOf(doc)->UpdateObj(nodeRef) || !kids->PushRef(pageRef))
            ThrowNode("InsertPage");
        IncrementCount();
        return true;
    });
}

CPDFPage* CPDFPages::GetPage(int32_t position, CPDFObjRef* pageRef)
{
    CPDFDict* page = nullptr;
    CPDFTyping::Guard([&] {
        // If Find throws, the assignment does not happen and page stays null. With typePage set, a
        // result that is not null comes from TypeKid<CPDFPage>, which is what makes the cast below
        // valid.
        page = Find(position, pageRef, nullptr, true);
        return true;
    });
    return static_cast<CPDFPage*>(page);
}

CPDFDict* CPDFPages::GetPageAsRead(int32_t position, CPDFObjRef* pageRef)
{
    CPDFDict* page = nullptr;
    CPDFTyping::Guard([&] {
        page = Find(position, pageRef, nullptr, false);
        return true;
    });
    return page;
}

bool CPDFPages::Insert(int64_t position, std::unique_ptr<CPDFPage>& page, const CPDFObjRef& nodeRef,
                       CPDFObjRef* pageRef, const WalkPath* up)
{
    WalkPath path;
    Enter(up, path);
    CPDFArray* kids = Get_Kids();
    CPDFNumber* count = Get_Count();
    if (!kids || !count)
        return false;
    // Held in 64 bits, like all positions inside the walks, so that adding up the Counts of many
    // kids does not overflow.
    int64_t total = count->GetInt();
    if (position == -1)
        position = total;
    if (position < 0 || position > total)
        return false;

    if (position == total) {
        // Appending looks at the last kid alone. One that resolves to nothing
        // (a page already written out and freed) counts as a page: the new
        // page goes behind it.
        int last = kids->GetCount() - 1;
        Kid kid;
        // Passing kid.count as the position makes the child append in turn, so the walk runs down
        // the last kids to the lowest level.
        if (last >= 0 && Classify(last, kid) && kid.isNode)
            InsertBelow(TypeKid<CPDFPages>(*this, last, kid.reference, *kid.dict, IsPages), kid, kid.count, page,
                        pageRef, path);
        else
            InsertHere(kids->GetCount(), page, nodeRef, pageRef);
        return true;
    }

    Place place = Locate(position, true);
    switch (place.kind) {
    case Place::kUnresolved:
        // There is no known page to insert in front of here. Below the top node, InsertBelow turns
        // this false into a throw.
        return false;
    case Place::kNode:
        InsertBelow(*place.node, place.kid, place.below, page, pageRef, path);
        return true;
    // kPage puts the new page before the one found. kEnd arises when Count promises more pages
    // than the kids hold, and the page then goes behind the last kid.
    default:
        InsertHere(place.index, page, nodeRef, pageRef);
        return true;
    }
}

void CPDFPages::InsertBelow(CPDFPages& node, const Kid& kid, int64_t position, std::unique_ptr<CPDFPage>& page,
                            CPDFObjRef* pageRef, const WalkPath& path)
{
    // The kid's reference becomes the child's nodeRef, which ends up as the Parent of the new
    // page.
    if (!node.Insert(position, page, kid.reference, pageRef, &path))
        ThrowNode("InsertPage");
    // Reached only after the child has succeeded. Appending below a child of Count 3 in a node of
    // Count 7 gives 4 in the child first, then 8 here.
    IncrementCount();
}

void CPDFPages::InsertHere(int index, std::unique_ptr<CPDFPage>& page, const CPDFObjRef& nodeRef,
                           CPDFObjRef* pageRef)
{
    CPDFDoc* doc = GetOwner();
    if (!doc || !HostOf(doc)->UpdateObj(nodeRef))
        ThrowNode("InsertPage");
    if (!page->Set_Parent(nodeRef))
        ThrowNode("InsertPage");
    // Goes in as the number wanted, or invalid to ask for a new one, and comes back as the number
    // given.
    CPDFObjRef registered = pageRef ? *pageRef : CPDFObjRef();
    // From here on page is empty and the document owns the object, so Parent has to be set before
    // this call.
    if (!HostOf(doc)->RegistObj(std::move(page), &registered))
        ThrowNode("InsertPage");
    CPDFArray* kids = Get_Kids();
    if (!kids || !InsertRef(*kids, index, registered))
        ThrowNode("InsertPage");
    IncrementCount();
    if (pageRef)
        *pageRef = registered;
}

CPDFDict* CPDFPages::Find(int64_t position, CPDFObjRef* pageRef, const WalkPath* up, bool typePage)
{
    WalkPath path;
    Enter(up, path);
    CPDFArray* kids = Get_Kids();
    CPDFNumber* count = Get_Count();
    if (!kids || !count)
        return nullptr;
    int64_t total = count->GetInt();
    if (position < 0 || position > total - 1)
        return nullptr;

    // The last page is reached through the last kid alone, without adding up Counts or typing the
    // kids before it.
    if (position == total - 1) {
        int last = kids->GetCount() - 1;
        Kid kid;
        if (last < 0 || !Classify(last, kid))
            return nullptr;
        if (!kid.isNode)
            return TakePage(last, kid, pageRef, typePage);
        CPDFPages& node = TypeKid<CPDFPages>(*this, last, kid.reference, *kid.dict, IsPages);
        // A node kid of Count 0 gives position -1, which the range check in the nested call
        // answers with null.
        return node.Find(kid.count - 1, pageRef, &path, typePage);
    }

    // A lookup needs an existing page, so a last node kid gets no positions beyond its Count.
    Place place = Locate(position, false);
    switch (place.kind) {
    case Place::kNode:
        return place.node->Find(place.below, pageRef, &path, typePage);
    case Place::kPage:
        return TakePage(place.index, place.kid, pageRef, typePage);
    default:
        return nullptr;
    }
}

CPDFPages::Place CPDFPages::Locate(int64_t position, bool lastNodeTakesRest)
{
    Place place;
    // The position of the first page at or below the current kid. For a page, a node of Count 3
    // and a page, position 2 passes the first kid, then finds 2 < 1 + 3 and yields kNode with
    // below 1.
    int64_t first = 0;
    for (int index = 0;; ++index) {
        CPDFArray* kids = Get_Kids();
        if (!kids)
            ThrowNode("Walk");
        place.index = index;
        if (index >= kids->GetCount())
            return place;
        Kid& kid = place.kid;
        if (!Classify(index, kid)) {
            // A kid that resolves to nothing counts as one page, and cannot be its place.
            if (position == first) {
                place.kind = Place::kUnresolved;
                return place;
            }
            ++first;
            continue;
        }
        if (!kid.isNode) {
            if (position == first) {
                place.kind = Place::kPage;
                return place;
            }
            ++first;
            continue;
        }
        place.node = &TypeKid<CPDFPages>(*this, index, kid.reference, *kid.dict, IsPages);
        kids = Get_Kids();
        bool lastKid = !kids || index == kids->GetCount() - 1;
        // With lastNodeTakesRest, a sole node kid of Count 4 under a Count of 6 receives position
        // 4 as below 4, which the child treats as an append. Without the flag the walk would go on
        // to kEnd.
        if (position < first + kid.count || (lastNodeTakesRest && lastKid)) {
            place.kind = Place::kNode;
            place.below = position - first;
            return place;
        }
        first += kid.count;
    }
}

CPDFDict* CPDFPages::TakePage(int index, const Kid& kid, CPDFObjRef* pageRef, bool typePage)
{
    CPDFDict* page = kid.dict;
    if (typePage)
        page = &TypeKid<CPDFPage>(*this, index, kid.reference, *kid.dict, CPDFPage::IsPage);
    else if (!TypedCast<CPDFPage>(page) && !CPDFPage::IsPage(GetOwner(), *page))
        ThrowNode("TypeKid");
    if (pageRef)
        *pageRef = kid.reference;
    return page;
}

bool CPDFPages::Classify(int index, Kid& kid) const
{
    // Locate reuses one Kid for the whole loop. Without the reset, a page after a node would keep
    // isNode and the old count.
    kid = Kid();
    CPDFArray* kids = Get_Kids();
    CPDFObject* object = kids ? kids->GetObj(GetOwner(), index, &kid.reference) : nullptr;
    if (!object)
        return false;
    // Typing stores the kid back under its object number, so a kid held directly in the array
    // cannot be used.
    if (!kid.reference.IsValid())
        ThrowNode("Classify");
    kid.dict = ObjectCast<CPDFDict>(object, kDictionary);
    auto* type = kid.dict ? ObjectCast<CPDFName>(kid.dict->GetObj(GetOwner(), "Type"), kName) : nullptr;
    if (!type)
        ThrowNode("Classify");
    if (type->Is("Page"))
        return true;
    if (!type->Is("Pages"))
        ThrowNode("Classify");
    auto* count = ObjectCast<CPDFNumber>(kid.dict->GetObj(GetOwner(), "Count"), kNumberTypes);
    if (!count)
        ThrowNode("Classify");
    kid.isNode = true;
    kid.count = count->GetInt();
    return true;
}

void CPDFPages::IncrementCount()
{
    CPDFNumber* count = Get_Count();
    // Tested before the addition, since adding 1 to INT32_MAX would overflow a signed integer.
    if (!count || count->GetInt() == INT32_MAX)
        ThrowNode("InsertPage");
    int32_t value = count->GetInt() + 1;
    // The number is changed in place, with its integer and float readings kept in step.
    count->SetReadings(value, static_cast<float>(value));
}

void CPDFPages::Enter(const WalkPath* up, WalkPath& path) const
{
    path.node = this;
    path.up = up;
    path.depth = up ? up->depth + 1 : 0;
    CheckNesting("CPDFPages", path.depth);
    // Only the nodes above are compared, so a cycle is caught while a node that appears under two
    // separate branches is accepted.
    for (const WalkPath* step = up; step; step = step->up) {
        if (step->node == this)
            ThrowNode("Enter");
    }
}

// ---- accessors

CPDFArray* CPDFPages::Get_Kids() const
{
    // Null when Kids is absent or no array, which the walks treat as a malformed node.
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Kids"), kArray);
}

bool CPDFPages::Set_Kids(std::unique_ptr<CPDFArray> kids, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Kids", std::move(kids), indirect, reference);
}

CPDFNumber* CPDFPages::Get_Count(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetObj(GetOwner(), "Count", reference), kNumberTypes);
}

bool CPDFPages::Set_Count(std::unique_ptr<CPDFNumber> count, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Count", std::move(count), indirect, reference);
}

bool CPDFPages::Set_Parent(const CPDFObjRef& parent)
{
    return SetRef("Parent", parent);
}

bool CPDFPages::Set_Type()
{
    return SetObj(GetOwner(), "Type", CPDFName::CreateFromText("Pages"));
}
