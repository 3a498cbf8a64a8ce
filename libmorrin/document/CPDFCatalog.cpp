// The document catalog: creation, loading and accessors (those of the
// AcroForm entry are in interactive/CPDFCatalogAcroForm.cpp, the make steps
// and accessors of actions in interactive/CPDFCatalogActions.cpp).
#include "CPDFCatalog.h"

#include "document/CPDFDestination.h"
#include "document/CPDFMetadataStream.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFOutline.h"
#include "document/CPDFPageLabel.h"
#include "document/CPDFPages.h"
#include "document/CPDFPlainDicts.h"
#include "document/CPDFThread.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

CPDFCatalog::CPDFCatalog() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, false);
}

CPDFCatalog::~CPDFCatalog() = default;

bool CPDFCatalog::IsCatalog(CPDFDoc* doc, const CPDFDict& dict)
{
    auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
    if (!type || !type->Is("Catalog"))
        return false;
    return ObjectCast<CPDFDict>(dict.GetObj(doc, "Pages"), kDictionary) != nullptr;
}

bool CPDFCatalog::Create(CPDFDoc* doc)
{
    return CPDFTyping::Guard([&] {
        SetOwner(doc);
        if (!Set_Type())
            CPDFTyping::ThrowFailed("CPDFCatalog", "Create");
        auto pages = std::make_unique<CPDFPages>();
        if (!pages->Create(doc, CPDFObjRef()) || !Set_Pages(std::move(pages), true))
            CPDFTyping::ThrowEmpty();
        return true;
    });
}

bool CPDFCatalog::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Pages", kDictionary, CPDFTyping::Loaded<CPDFPages>(CPDFPages::IsPages), true);
        CPDFTyping::TypeKey(*this, doc, "AcroForm", kDictionary, TypeAcroForm);
        CPDFTyping::TypeKey(*this, doc, "OpenAction", kArray,
                            CPDFTyping::Loaded<CPDFDestination, CPDFArray>(CPDFDestination::IsDestination));
        CPDFTyping::TypeKey(*this, doc, "OpenAction", kDictionary, TypeAction);
        CPDFTyping::TypeKey(*this, doc, "URI", kDictionary, CPDFTyping::Loaded<CPDFURI>(CPDFURI::IsURI));
        CPDFTyping::TypeKey(*this, doc, "ViewerPreferences", kDictionary, CPDFTyping::Loaded<CPDFViewerPref>());
        CPDFTyping::TypeKey(*this, doc, "Metadata", kStream,
                            CPDFTyping::Loaded<CPDFMetadataStream, CPDFStream>(CPDFMetadataStream::IsMetadataStream));
        CPDFTyping::TypeKey(*this, doc, "AA", kDictionary, TypeAddActions);
    });
}

// Dests, Threads and PageLabels may hold millions of entries that a page copy
// never reads: each is typed when it is first asked for, once. One that cannot
// be typed stays as read, in part or in whole.
void CPDFCatalog::TypeOnRequest(LazyEntry entry) const
{
    if (typedEntries_ & entry)
        return;
    typedEntries_ |= entry;
    auto& self = const_cast<CPDFCatalog&>(*this);
    CPDFDoc* doc = GetOwner();
    CPDFTyping::Guard([&] {
        switch (entry) {
        case kDestsEntry:
            CPDFTyping::TypeEntries(self, doc, "Dests", kArray | kDictionary, CPDFNamedDest::TypeDestOrNamed,
                                    CPDFTyping::kSkipUnresolved);
            break;
        case kThreadsEntry:
            CPDFTyping::TypeElements(self, doc, "Threads", kDictionary,
                                     CPDFTyping::Loaded<CPDFThread>(CPDFThread::IsThread));
            break;
        case kPageLabelsEntry:
            CPDFTyping::TypeKey(self, doc, "PageLabels", kDictionary, TypeTreeRoot<CPDFNumTreeNode>);
            if (CPDFNumTreeNode* labels = TypedCast<CPDFNumTreeNode>(GetObj(doc, "PageLabels")))
                labels->EnumerateNodes(CPDFPageLabel::TypeLabels, doc);
            break;
        }
        return true;
    });
}

CPDFPages* CPDFCatalog::Get_Pages(CPDFObjRef* reference) const
{
    return TypedCast<CPDFPages>(GetObj(GetOwner(), "Pages", reference));
}

bool CPDFCatalog::Set_Pages(std::unique_ptr<CPDFPages> pages, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Pages", std::move(pages), indirect, reference);
}

CPDFObject* CPDFCatalog::Get_Dests() const
{
    TypeOnRequest(kDestsEntry);
    return GetObj(GetOwner(), "Dests");
}

CPDFObject* CPDFCatalog::Get_Threads() const
{
    TypeOnRequest(kThreadsEntry);
    return GetObj(GetOwner(), "Threads");
}

// The value under key of the catalog's Dests dictionary, or null.
FoundObject<CPDFObject> CPDFCatalog::FindInDests(const std::string& key) const
{
    CPDFDoc* doc = GetOwner();
    // A name holds no NUL byte: a string with one names nothing here.
    if (key.find('\0') != std::string::npos)
        return FoundObject<CPDFObject>();
    // An indirect Dests may hold a million names, which the document looks
    // up without reading them all.
    CPDFAtom* destsAtom = GetAtom("Dests");
    if (doc && destsAtom && destsAtom->IsRef())
        return HostOf(doc)->ResolveDictEntry(*static_cast<CPDFObjRef*>(destsAtom), key.c_str());
    auto* dests = ObjectCast<CPDFDict>(GetObj(doc, "Dests"), kDictionary);
    return FoundObject<CPDFObject>(dests ? dests->GetObj(doc, key.c_str()) : nullptr);
}

// A string is looked up as viewers look it up: in the Names dictionary's
// Dests tree, then as a key of the catalog's Dests (which PDF 1.1 files and
// some writers of today use for every name, strings included).
FoundObject<CPDFArray> CPDFCatalog::FindNamedDest(const CPDFObject& name) const
{
    CPDFDoc* doc = GetOwner();
    FoundObject<CPDFObject> named;
    if (auto* text = ObjectCast<CPDFName>(const_cast<CPDFObject*>(&name), kName)) {
        named = FindInDests(text->ToString());
    } else if (auto* key = ObjectCast<CPDFString>(const_cast<CPDFObject*>(&name), kString | kText)) {
        CPDFObjRef namesRef;
        CPDFObjRef treeRef;
        auto* names = ObjectCast<CPDFDict>(GetObj(doc, "Names", &namesRef), kDictionary);
        auto* tree = names ? ObjectCast<CPDFDict>(names->GetObj(doc, "Dests", &treeRef), kDictionary) : nullptr;
        if (tree) {
            if (!destLookup_)
                destLookup_ = std::make_unique<CPDFNameTreeLookup>();
            const CPDFObjRef& rootRef = treeRef.IsValid() ? treeRef : namesRef;
            named = FoundObject<CPDFObject>(destLookup_->Find(doc, *tree, rootRef, key->ToString()));
        }
        if (!named.get())
            named = FindInDests(key->ToString());
    }
    if (auto* dict = ObjectCast<CPDFDict>(named.get(), kDictionary))
        named = FoundObject<CPDFObject>(dict->GetObj(doc, "D"), std::move(named));
    return FoundObject<CPDFArray>(ObjectCast<CPDFArray>(named.get(), kArray), std::move(named));
}

CPDFObject* CPDFCatalog::Get_OpenAction(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "OpenAction", reference);
}

bool CPDFCatalog::Set_Type()
{
    return SetObj(GetOwner(), "Type", CPDFName::CreateFromText("Catalog"));
}

bool CPDFCatalog::Set_OpenAction(std::unique_ptr<CPDFObject> action, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "OpenAction", std::move(action), indirect, reference);
}

// The outline and the name dictionary may hold millions of objects that a
// page copy never reads: each is typed when it is first asked for, not when
// the document opens. One that cannot be typed stays as read (no value here).
template <class Child>
Child* CPDFCatalog::TypedOnRequest(const char* key, CPDFObjRef* reference) const
{
    CPDFObject* value = GetObj(GetOwner(), key, reference);
    if (value && value->IsRaw()) {
        CPDFTyping::Guard([&] {
            CPDFTyping::TypeKey(const_cast<CPDFCatalog&>(*this), GetOwner(), key, kDictionary,
                                CPDFTyping::Loaded<Child>());
            return true;
        });
        value = GetObj(GetOwner(), key, reference);
    }
    return TypedCast<Child>(value);
}

CPDFOutline* CPDFCatalog::Get_Outlines(CPDFObjRef* reference) const
{
    return TypedOnRequest<CPDFOutline>("Outlines", reference);
}

bool CPDFCatalog::Set_Outlines(std::unique_ptr<CPDFOutline> outline, bool indirect, CPDFObjRef* reference)
{
    outlineParts_.reset();
    return SetObj(GetOwner(), "Outlines", std::move(outline), indirect, reference);
}

// Only a dictionary that is the outline's or passes the item test can be a
// part, so the outline is walked (once) only when a copy meets one of those.
bool CPDFCatalog::IsOutlinePart(const CPDFObjRef& reference, const CPDFObject& object) const
{
    auto* dict = ObjectCast<CPDFDict>(const_cast<CPDFObject*>(&object), kDictionary);
    if (!dict || !reference.IsValid())
        return false;
    CPDFObjRef outlineRef;
    auto* outline = ObjectCast<CPDFDict>(GetObj(GetOwner(), "Outlines", &outlineRef), kDictionary);
    if (!outline)
        return false;
    if (reference == outlineRef)
        return true;
    if (TypedCast<CPDFOutlineEntry>(dict))
        return true;
    if (!CPDFOutlineEntry::IsOutlineEntry(GetOwner(), *dict))
        return false;
    if (!outlineParts_)
        outlineParts_ = std::make_unique<std::set<CPDFObjRef>>(CPDFOutlineEntry::ListItems(GetOwner(), *outline));
    return outlineParts_->count(reference) != 0;
}

CPDFNameDict* CPDFCatalog::Get_Names(CPDFObjRef* reference) const
{
    return TypedOnRequest<CPDFNameDict>("Names", reference);
}

bool CPDFCatalog::Set_Names(std::unique_ptr<CPDFNameDict> names, bool indirect, CPDFObjRef* reference)
{
    destLookup_.reset();
    return SetObj(GetOwner(), "Names", std::move(names), indirect, reference);
}

CPDFURI* CPDFCatalog::Get_URI(CPDFObjRef* reference) const
{
    return TypedCast<CPDFURI>(GetObj(GetOwner(), "URI", reference));
}

bool CPDFCatalog::Set_URI(std::unique_ptr<CPDFURI> uri, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "URI", std::move(uri), indirect, reference);
}

CPDFViewerPref* CPDFCatalog::Get_ViewerPreferences(CPDFObjRef* reference) const
{
    return TypedCast<CPDFViewerPref>(GetObj(GetOwner(), "ViewerPreferences", reference));
}

bool CPDFCatalog::Set_ViewerPreferences(std::unique_ptr<CPDFViewerPref> preferences, bool indirect,
                                        CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "ViewerPreferences", std::move(preferences), indirect, reference);
}

CPDFNumTreeNode* CPDFCatalog::Get_PageLabels(CPDFObjRef* reference) const
{
    TypeOnRequest(kPageLabelsEntry);
    return TypedCast<CPDFNumTreeNode>(GetObj(GetOwner(), "PageLabels", reference));
}

bool CPDFCatalog::Set_PageLabels(std::unique_ptr<CPDFNumTreeNode> labels, bool indirect, CPDFObjRef* reference)
{
    typedEntries_ |= kPageLabelsEntry;
    return SetObj(GetOwner(), "PageLabels", std::move(labels), indirect, reference);
}

CPDFMetadataStream* CPDFCatalog::Get_Metadata(CPDFObjRef* reference) const
{
    return TypedCast<CPDFMetadataStream>(GetObj(GetOwner(), "Metadata", reference));
}

bool CPDFCatalog::Set_Metadata(std::unique_ptr<CPDFMetadataStream> metadata, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Metadata", std::move(metadata), indirect, reference);
}
