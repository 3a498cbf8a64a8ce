// Pages: creation, loading, inherited attributes and the derived boxes (the
// annotations' typing is in interactive/CPDFPageAnnots.cpp, the additional
// actions' in interactive/CPDFPageActions.cpp).
#include "CPDFPage.h"

#include <algorithm>
#include <vector>

#include "base/Limits.h"
#include "base/ScopeGuard.h"
#include "document/CPDFDate.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFPages.h"
#include "document/CPDFPieceInfo.h"
#include "document/CPDFResDict.h"
#include "document/CPDFThumbnail.h"
#include "document/CPDFTransition.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"

namespace {

// Builds a page from nothing, or takes over one as read and types its entries, then answers
// questions about it. Getters for attributes that pages inherit look at the page first and then
// climb the Parent chain, while the others read the page alone. The effective box, placement box
// and rotation are worked out from those getters on each call and are not stored. Setters write to
// the page itself through SetEntry or SetRef, using the owning document, so the owner has to be
// set before them. ReleaseAnnots lets the annotations go once the page is done with them.
constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// Puts the lower-left corner of llx lly urx ury below and left of the other.
void Normalize(float box[4])
{
    // Each axis is put in order separately: 612 792 0 0 becomes 0 0 612 792, and 612 0 0 792 needs
    // just the first swap.
    if (box[2] < box[0])
        std::swap(box[0], box[2]);
    if (box[3] < box[1])
        std::swap(box[1], box[3]);
}

} // namespace

CPDFPage::CPDFPage() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CPDFPage::~CPDFPage() = default;

// A template passes on its Type alone. A page must also have a Parent dictionary, and its B entry
// must be absent or an array; a missing or different Type is refused.
bool CPDFPage::IsPage(CPDFDoc* doc, const CPDFDict& dict)
{
    auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
    if (!type)
        return false;
    if (!type->Is("Page"))
        return type->Is("Template");
    if (!ObjectCast<CPDFDict>(dict.GetObj(doc, "Parent"), kDictionary))
        return false;
    CPDFObject* beads = dict.GetObj(doc, "B");
    return !beads || beads->IsA(kArray);
}

bool CPDFPage::IsTemplate() const
{
    CPDFName* type = Get_Type();
    return type && type->Is("Template");
}

bool CPDFPage::Create(const CPDFObjRef& parent, CPDFDoc* doc)
{
    return CPDFTyping::Guard([&] {
        // Comes first because the setters below store through GetOwner().
        SetOwner(doc);
        if (!Set_Type())
            CPDFTyping::ThrowFailed("CPDFPage", "Create");
        // An unset parent is allowed and leaves the page without a Parent entry; a valid one that
        // cannot be stored fails the whole call.
        if (parent.IsValid() && !Set_Parent(parent))
            CPDFTyping::ThrowFailed("CPDFPage", "Create");
        // The page gets a resource dictionary of its own, so Get_Resources finds this one and does
        // not climb to the parent's.
        auto resources = std::make_unique<CPDFResDict>();
        resources->SetOwner(doc);
        if (!Set_Resources(std::move(resources)))
            CPDFTyping::ThrowEmpty();
        return true;
    });
}

bool CPDFPage::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Each call names the type it expects and works on the page's own entry. Values held by
        // ancestors are not typed here, though the inheriting getters can return them.
        CPDFTyping::TypeKey(*this, doc, "MediaBox", kArray, CPDFTyping::RectFromArray);
        CPDFTyping::TypeKey(*this, doc, "Resources", kDictionary, CPDFTyping::Loaded<CPDFResDict>());
        CPDFTyping::TypeKey(*this, doc, "CropBox", kArray, CPDFTyping::RectFromArray);
        CPDFTyping::TypeKey(*this, doc, "Rotate", kNumber, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(*this, doc, "Thumb", kStream,
                            CPDFTyping::Loaded<CPDFThumbnail, CPDFStream>(CPDFThumbnail::IsThumbnail));
        CPDFTyping::TypeElements(*this, doc, "Annots", kDictionary, TypeAnnotation);
        CPDFTyping::TypeKey(*this, doc, "Dur", kNumber, CPDFTyping::RealFromNumber);
        // The kDictionary filter is what makes the cast to CPDFDict valid.
        CPDFTyping::TypeKey(*this, doc, "Trans", kDictionary, [](CPDFDoc* owner, CPDFObject& value) {
            return std::unique_ptr<CPDFObject>(
                CPDFTransition::CreateTransition(owner, static_cast<CPDFDict&>(value)));
        });
        CPDFTyping::TypeKey(*this, doc, "PieceInfo", kDictionary, CPDFTyping::Loaded<CPDFPieceInfoDict>());
        CPDFTyping::TypeKey(*this, doc, "LastModified", kString, CPDFDate::FromString);
        CPDFTyping::TypeKey(*this, doc, "SeparationInfo", kDictionary,
                            CPDFTyping::Loaded<CPDFSepInfo>(CPDFSepInfo::IsSepInfo));
        for (const char* box : {"ArtBox", "TrimBox", "BleedBox"})
            CPDFTyping::TypeKey(*this, doc, box, kArray, CPDFTyping::RectFromArray);
        CPDFTyping::TypeKey(*this, doc, "AA", kDictionary, TypeAddActions);
    });
}

// ---- inherited attributes and derived values

CPDFObject* CPDFPage::FindAttr(const char* key, bool inherited, CPDFObjRef* reference) const
{
    // Resolves through the document's host, so a page without one has no attributes to find. With
    // inherited false the search ends at the page itself; otherwise the nearest ancestor holding
    // the key wins.
    CPDFDocHost* host = HostOf(GetOwner());
    if (!host)
        return nullptr;
    if (CPDFObject* own = host->ResolveEntry(*this, key, reference); own || !inherited)
        return own;
    // The nodes are met by address, under a hold of the document.
    TableHold hold(GetOwner());
    // Starting with the page itself lets a Parent chain that leads back to it be noticed as a
    // loop.
    std::vector<const CPDFDict*> met{this};
    auto* node = ObjectCast<CPDFDict>(host->ResolveEntry(*this, "Parent"), kDictionary);
    // The list already holds the page, so this allows exactly kParentChain ancestors: with a limit
    // of 3 the body runs at sizes 1, 2 and 3, then stops.
    while (node && met.size() <= static_cast<size_t>(Limits::kParentChain)) {
        // Meeting a node twice means the chain loops. Every node on it has been asked by then, so
        // the key is not there.
        if (std::find(met.begin(), met.end(), node) != met.end())
            return nullptr;
        met.push_back(node);
        if (CPDFObject* value = host->ResolveEntry(*node, key, reference))
            return value;
        node = ObjectCast<CPDFDict>(host->ResolveEntry(*node, "Parent"), kDictionary);
    }
    return nullptr;
}

// Leaves out the page's own entry and starts at its Parent. The climb has the same loop check and
// length limit as FindAttr, but reads with GetObj instead of the host's ResolveEntry.
CPDFObject* CPDFPage::GetInheritedObj(const char* key, CPDFObjRef* reference) const
{
    CPDFDoc* doc = GetOwner();
    TableHold hold(doc);
    std::vector<const CPDFDict*> met{this};
    auto* node = ObjectCast<CPDFDict>(GetObj(doc, "Parent"), kDictionary);
    while (node && met.size() <= static_cast<size_t>(Limits::kParentChain)) {
        if (std::find(met.begin(), met.end(), node) != met.end())
            return nullptr;
        met.push_back(node);
        if (CPDFObject* value = node->GetObj(doc, key, reference))
            return value;
        node = ObjectCast<CPDFDict>(node->GetObj(doc, "Parent"), kDictionary);
    }
    return nullptr;
}

// An own value hides the inherited one whatever its type. If a page's MediaBox is not a rectangle,
// Get_MediaBox gives null and does not fall back to the parent's.
CPDFObject* CPDFPage::GetOwnOrInherited(const char* key, CPDFObjRef* reference) const
{
    if (CPDFObject* own = GetObj(GetOwner(), key, reference))
        return own;
    return GetInheritedObj(key, reference);
}

// Leaves box untouched and returns false when neither the page nor an ancestor supplies a usable
// MediaBox.
bool CPDFPage::GetEffectiveBox(CPDFRect& box) const
{
    float coords[4];
    if (!EffectiveCorners(coords))
        return false;
    box.SetCoordsFromArray(coords);
    return true;
}

bool CPDFPage::GetEffectiveCoords(float coords[4]) const
{
    float corners[4];
    if (!EffectiveCorners(corners))
        return false;
    // A rectangle's element keeps a large value as its integer reading: read back the same way.
    for (int i = 0; i < 4; ++i)
        coords[i] = CPDFNumber(static_cast<double>(corners[i])).GetReal();
    return true;
}

// Gives the media box cut down to the crop box, or the media box alone when there is no crop box.
// Corners come out as left, bottom, right, top.
bool CPDFPage::EffectiveCorners(float coords[4]) const
{
    CPDFRect* media = Get_MediaBox();
    if (!media)
        return false;
    media->GetCoords(coords);
    // The max and min below take elements 0 and 1 as the lower-left corner, so both boxes must be
    // put in order first.
    Normalize(coords);
    if (CPDFRect* crop = Get_CropBox()) {
        float cut[4];
        crop->GetCoords(cut);
        Normalize(cut);
        // The overlap takes the larger lower-left and the smaller upper-right. Media 0 0 612 792
        // with crop 600 -10 700 400 gives 600 0 612 400.
        coords[0] = std::max(coords[0], cut[0]);
        coords[1] = std::max(coords[1], cut[1]);
        coords[2] = std::min(coords[2], cut[2]);
        coords[3] = std::min(coords[3], cut[3]);
    }
    return true;
}

// Takes the first box present, in the order art, crop, media. The art box must be the page's own,
// while the other two may be inherited. The stored rectangle is returned as it is, neither put in
// order nor cut to the media box, and the result may be null.
CPDFRect* CPDFPage::GetPlacementBox() const
{
    if (CPDFRect* art = Get_ArtBox())
        return art;
    if (CPDFRect* crop = Get_CropBox())
        return crop;
    return Get_MediaBox();
}

// The result is 0, 90, 180 or 270; a missing Rotate counts as 0.
int CPDFPage::GetNormalizedRotate() const
{
    CPDFNumber* rotate = Get_Rotate();
    int angle = rotate ? rotate->GetInt() % 360 : 0;
    // The remainder keeps the sign of the angle in C++, so -90 stays -90 and becomes 270 here,
    // while 450 is already 90.
    if (angle < 0)
        angle += 360;
    // An angle that is no quarter turn, such as 45, is treated as no rotation.
    return angle % 90 == 0 ? angle : 0;
}

bool CPDFPage::ReleaseAnnots()
{
    return CPDFTyping::Guard([&] {
        CPDFDoc* doc = GetOwner();
        auto* annots = ObjectCast<CPDFArray>(GetObj(doc, "Annots"), kArray);
        if (!annots)
            return true;
        // An indirect Annots may be reached again from the annotations it lists (a field's
        // Kids naming the same array): it stays with the page while they are let go, and goes
        // with the page.
        const bool releasable = annots->IsReleasable();
        annots->SetReleasable(false);
        // Puts the array's earlier setting back on every way out, including the throws below.
        ScopeGuard keepAnnots([&] { annots->SetReleasable(releasable); });
        for (int index = 0; index < annots->GetCount(); ++index) {
            CPDFObjRef reference;
            CPDFObject* annotation = annots->GetObj(doc, index, &reference);
            // One written to the output already is released.
            if (!annotation && doc && HostOf(doc)->IsWrittenOut(reference))
                continue;
            // A null element that was not written out counts as a failure; without a document that
            // holds for any null element.
            if (!annotation)
                CPDFTyping::ThrowFailed("CPDFPage", "ReleaseAnnots");
            // A popup stays until its parent annotation's page is finished.
            if (!IsPopup(doc, *annotation))
                annotation->SetReleasable(true);
        }
        // The loop merely marks the annotations. This call comes after it so that the marks are in
        // place when the array is released.
        if (!annots->Release(doc))
            CPDFTyping::ThrowFailed("CPDFPage", "ReleaseAnnots");
        return true;
    });
}

// ---- accessors

CPDFName* CPDFPage::Get_Type() const
{
    return ObjectCast<CPDFName>(GetObj(GetOwner(), "Type"), kName);
}

// Writes the name Page directly into the dictionary; a template cannot be made through this
// setter.
bool CPDFPage::Set_Type()
{
    return SetEntry("Type", CPDFName::CreateFromText("Page"), false);
}

// The rectangle may belong to an ancestor node. Changing it in place would then affect other pages
// that inherit it, so use Set_MediaBox to give this page its own.
CPDFRect* CPDFPage::Get_MediaBox(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetOwnOrInherited("MediaBox", reference));
}

bool CPDFPage::Set_MediaBox(std::unique_ptr<CPDFRect> box, bool indirect)
{
    return SetEntry("MediaBox", std::move(box), indirect);
}

// Null when the parent is still a plain dictionary as read and not a typed CPDFPages.
CPDFPages* CPDFPage::Get_Parent() const
{
    return TypedCast<CPDFPages>(GetObj(GetOwner(), "Parent"));
}

bool CPDFPage::Set_Parent(const CPDFObjRef& parent)
{
    // A template takes no Parent, so the call fails and leaves the entry as it was.
    if (IsTemplate())
        return false;
    // Stores a reference and not the node, so the page does not own its parent.
    return SetRef("Parent", parent);
}

CPDFResDict* CPDFPage::Get_Resources(CPDFObjRef* reference) const
{
    return TypedCast<CPDFResDict>(GetOwnOrInherited("Resources", reference));
}

// Stored as an indirect object in all cases, as Set_Contents does; the caller has no choice here,
// unlike in the setters that take an indirect flag.
bool CPDFPage::Set_Resources(std::unique_ptr<CPDFResDict> resources)
{
    return SetEntry("Resources", std::move(resources), true);
}

// Returned without a cast because a page's contents may be one stream or an array of streams. This
// entry is not inherited.
CPDFObject* CPDFPage::Get_Contents(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Contents", reference);
}

bool CPDFPage::Set_Contents(std::unique_ptr<CPDFObject> contents)
{
    return SetEntry("Contents", std::move(contents), true);
}

CPDFRect* CPDFPage::Get_CropBox(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetOwnOrInherited("CropBox", reference));
}

bool CPDFPage::Set_CropBox(std::unique_ptr<CPDFRect> box, bool indirect)
{
    return SetEntry("CropBox", std::move(box), indirect);
}

CPDFNumber* CPDFPage::Get_Rotate(CPDFObjRef* reference) const
{
    // The mask takes a number as read as well as an integer or real one, so the getter works
    // before and after Load has typed the entry.
    return ObjectCast<CPDFNumber>(GetOwnOrInherited("Rotate", reference), kNumberTypes);
}

bool CPDFPage::Set_Rotate(std::unique_ptr<CPDFNumber> rotate, bool indirect)
{
    return SetEntry("Rotate", std::move(rotate), indirect);
}

CPDFArray* CPDFPage::Get_Annots(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Annots", reference), kArray);
}

bool CPDFPage::Set_Annots(std::unique_ptr<CPDFArray> annots, bool indirect)
{
    return SetEntry("Annots", std::move(annots), indirect);
}

CPDFNumber* CPDFPage::Get_Dur(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetOwnOrInherited("Dur", reference), kNumberTypes);
}

bool CPDFPage::Set_Dur(std::unique_ptr<CPDFNumber> duration, bool indirect)
{
    return SetEntry("Dur", std::move(duration), indirect);
}

// Load does not type this entry; it is returned as stored, from the page or an ancestor.
CPDFBool* CPDFPage::Get_Hid(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFBool>(GetOwnOrInherited("Hid", reference), kBool);
}

bool CPDFPage::Set_Hid(std::unique_ptr<CPDFBool> hidden, bool indirect)
{
    return SetEntry("Hid", std::move(hidden), indirect);
}

CPDFObject* CPDFPage::Get_PlateColor(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "PlateColor", reference);
}

bool CPDFPage::Set_PlateColor(std::unique_ptr<CPDFObject> plateColor, bool indirect)
{
    return SetEntry("PlateColor", std::move(plateColor), indirect);
}

// Reads the page alone, as do the trim and bleed getters. Null means the entry is absent or not
// typed; no other box is put in its place.
CPDFRect* CPDFPage::Get_ArtBox(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetObj(GetOwner(), "ArtBox", reference));
}

bool CPDFPage::Set_ArtBox(std::unique_ptr<CPDFRect> box, bool indirect)
{
    return SetEntry("ArtBox", std::move(box), indirect);
}

CPDFRect* CPDFPage::Get_TrimBox(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetObj(GetOwner(), "TrimBox", reference));
}

bool CPDFPage::Set_TrimBox(std::unique_ptr<CPDFRect> box, bool indirect)
{
    return SetEntry("TrimBox", std::move(box), indirect);
}

CPDFRect* CPDFPage::Get_BleedBox(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRect>(GetObj(GetOwner(), "BleedBox", reference));
}

bool CPDFPage::Set_BleedBox(std::unique_ptr<CPDFRect> box, bool indirect)
{
    return SetEntry("BleedBox", std::move(box), indirect);
}

CPDFThumbnail* CPDFPage::Get_Thumb(CPDFObjRef* reference) const
{
    return TypedCast<CPDFThumbnail>(GetObj(GetOwner(), "Thumb", reference));
}

bool CPDFPage::Set_Thumb(std::unique_ptr<CPDFThumbnail> thumbnail, bool indirect)
{
    return SetEntry("Thumb", std::move(thumbnail), indirect);
}

// May come from an ancestor, unlike the thumbnail, piece info and date, which are read from the
// page alone.
CPDFTransition* CPDFPage::Get_Trans(CPDFObjRef* reference) const
{
    return TypedCast<CPDFTransition>(GetOwnOrInherited("Trans", reference));
}

bool CPDFPage::Set_Trans(std::unique_ptr<CPDFTransition> transition, bool indirect)
{
    return SetEntry("Trans", std::move(transition), indirect);
}

CPDFPieceInfoDict* CPDFPage::Get_PieceInfo(CPDFObjRef* reference) const
{
    return TypedCast<CPDFPieceInfoDict>(GetObj(GetOwner(), "PieceInfo", reference));
}

bool CPDFPage::Set_PieceInfo(std::unique_ptr<CPDFPieceInfoDict> pieceInfo, bool indirect)
{
    return SetEntry("PieceInfo", std::move(pieceInfo), indirect);
}

// Null also for a date that is still a string as read.
CPDFDate* CPDFPage::Get_LastModified(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "LastModified", reference));
}

bool CPDFPage::Set_LastModified(std::unique_ptr<CPDFDate> date, bool indirect)
{
    return SetEntry("LastModified", std::move(date), indirect);
}

CPDFSepInfo* CPDFPage::Get_SeparationInfo(CPDFObjRef* reference) const
{
    return TypedCast<CPDFSepInfo>(GetObj(GetOwner(), "SeparationInfo", reference));
}

bool CPDFPage::Set_SeparationInfo(std::unique_ptr<CPDFSepInfo> sepInfo, bool indirect)
{
    return SetEntry("SeparationInfo", std::move(sepInfo), indirect);
}

CPDFObject* CPDFPage::Get_ID(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "ID", reference);
}

bool CPDFPage::Set_ID(std::unique_ptr<CPDFObject> id, bool indirect)
{
    return SetEntry("ID", std::move(id), indirect);
}

// Load leaves this entry as read, so the number mask is what lets a plain kNumber through.
CPDFNumber* CPDFPage::Get_PZ(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetObj(GetOwner(), "PZ", reference), kNumberTypes);
}

bool CPDFPage::Set_PZ(std::unique_ptr<CPDFNumber> zoom, bool indirect)
{
    return SetEntry("PZ", std::move(zoom), indirect);
}

// The shared end of the setters that store a value: ownership of it passes to SetObj. No reference
// is handed back, so a caller that stored an indirect value has to ask the matching getter for it.
bool CPDFPage::SetEntry(const char* key, std::unique_ptr<CPDFObject> value, bool indirect)
{
    return SetObj(GetOwner(), key, std::move(value), indirect, nullptr);
}
