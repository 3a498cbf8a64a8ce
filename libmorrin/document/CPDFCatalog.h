// CPDFCatalog: the document catalog, root of the object graph that the trailer names.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/FoundObject.h"

class CPDFAcroForm;
class CPDFAddActDict;
class CPDFMetadataStream;
class CPDFArray;
class CPDFNameDict;
class CPDFNameTreeLookup;
class CPDFNumTreeNode;
class CPDFOutline;
class CPDFPages;
class CPDFURI;
class CPDFViewerPref;

// Load types Pages (required), AcroForm, OpenAction (an explicit
// destination, or an action), URI, ViewerPreferences, Metadata and AA;
// Dests, Threads, PageLabels (the number tree and its labels), Outlines and
// Names are typed when their getters first ask for them; every other key
// stays as read. The AcroForm entry is typed and reached in the
// interactive layer (interactive/CPDFCatalogAcroForm.cpp), as are the
// actions (interactive/CPDFCatalogActions.cpp).
class CPDFCatalog : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 0;

    CPDFCatalog();
    ~CPDFCatalog() override;

    // Type /Catalog and Pages a dictionary, each resolved.
    static bool IsCatalog(CPDFDoc* doc, const CPDFDict& dict);

    // A new document's catalog: Type and a new empty page-tree root
    // registered as the indirect Pages.
    bool Create(CPDFDoc* doc);
    // Takes over a catalog as read; false without Pages or when the tree's
    // root cannot be loaded (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // Getters resolve references and write the reference of an indirect
    // value to reference; Get_Pages returns null for a Pages value that is
    // no page-tree node.
    CPDFPages* Get_Pages(CPDFObjRef* reference = nullptr) const;
    bool Set_Pages(std::unique_ptr<CPDFPages> pages, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFAcroForm* Get_AcroForm(CPDFObjRef* reference = nullptr) const;
    bool Set_AcroForm(std::unique_ptr<CPDFAcroForm> form, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_Dests() const;
    CPDFObject* Get_Threads() const;
    // The explicit destination (an array) that a named destination stands for:
    // a name is looked up in Dests, a string in the Names dictionary's Dests
    // tree and then in Dests; a value that is a dictionary gives its D. Null
    // when there is none.
    // Types nothing: a look-up reads a few nodes of the tree (see
    // CPDFNameTreeLookup), or the one value of an indirect Dests that the
    // document's index of its keys points at (see DictKeyIndex), and the
    // document keeps what it needs for the next. A destination read apart
    // from the document lives as long as the result.
    FoundObject<CPDFArray> FindNamedDest(const CPDFObject& name) const;
    // A CPDFDestination, an action dictionary, or the value as read.
    CPDFObject* Get_OpenAction(CPDFObjRef* reference = nullptr) const;
    bool Set_OpenAction(std::unique_ptr<CPDFObject> action, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFOutline* Get_Outlines(CPDFObjRef* reference = nullptr) const;
    bool Set_Outlines(std::unique_ptr<CPDFOutline> outline, bool indirect = false, CPDFObjRef* reference = nullptr);
    // Whether object, found under reference, is the outline dictionary or one
    // of its items (typed or still as read): a page copy takes none of them along.
    bool IsOutlinePart(const CPDFObjRef& reference, const CPDFObject& object) const;
    CPDFNameDict* Get_Names(CPDFObjRef* reference = nullptr) const;
    bool Set_Names(std::unique_ptr<CPDFNameDict> names, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFURI* Get_URI(CPDFObjRef* reference = nullptr) const;
    bool Set_URI(std::unique_ptr<CPDFURI> uri, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFViewerPref* Get_ViewerPreferences(CPDFObjRef* reference = nullptr) const;
    bool Set_ViewerPreferences(std::unique_ptr<CPDFViewerPref> preferences, bool indirect = false,
                               CPDFObjRef* reference = nullptr);
    CPDFNumTreeNode* Get_PageLabels(CPDFObjRef* reference = nullptr) const;
    bool Set_PageLabels(std::unique_ptr<CPDFNumTreeNode> labels, bool indirect = false,
                        CPDFObjRef* reference = nullptr);
    VESK_KEY_ACCESSORS(CPDFAddActDict, AA);
    CPDFMetadataStream* Get_Metadata(CPDFObjRef* reference = nullptr) const;
    bool Set_Metadata(std::unique_ptr<CPDFMetadataStream> metadata, bool indirect = false,
                      CPDFObjRef* reference = nullptr);
    bool Set_Type();

private:
    enum LazyEntry : unsigned { kDestsEntry = 1, kThreadsEntry = 2, kPageLabelsEntry = 4 };
    void TypeOnRequest(LazyEntry entry) const;
    template <class Child>
    Child* TypedOnRequest(const char* key, CPDFObjRef* reference) const;
    // The make step of AcroForm: an interactive form dictionary becomes a CPDFAcroForm.
    static std::unique_ptr<CPDFObject> TypeAcroForm(CPDFDoc* doc, CPDFObject& parsed);
    // Make steps of OpenAction (a dictionary becomes an action) and AA.
    static std::unique_ptr<CPDFObject> TypeAction(CPDFDoc* doc, CPDFObject& parsed);
    static std::unique_ptr<CPDFObject> TypeAddActions(CPDFDoc* doc, CPDFObject& parsed);

    // The references of the outline's items, listed when first needed.
    mutable std::unique_ptr<std::set<CPDFObjRef>> outlineParts_;
    FoundObject<CPDFObject> FindInDests(const std::string& key) const;
    // The look-ups in the Names dictionary's Dests tree.
    mutable std::unique_ptr<CPDFNameTreeLookup> destLookup_;
    // The LazyEntry bits of the entries typed already.
    mutable unsigned typedEntries_ = 0;
};
