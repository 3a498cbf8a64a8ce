// CPDFCatalog: the document catalog, root of the object graph that the trailer names.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFAcroForm;
class CPDFPages;

// Load types the page-tree root under Pages (required) and the interactive
// form under AcroForm. The other keys of a catalog stay as read until the
// classes that type them exist. The AcroForm entry is typed and reached in
// the interactive layer (interactive/CPDFCatalogAcroForm.cpp).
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
    CPDFObject* Get_OpenAction(CPDFObjRef* reference = nullptr) const;
    bool Set_Type();

private:
    // The make step of AcroForm: an interactive form dictionary becomes a CPDFAcroForm.
    static std::unique_ptr<CPDFObject> TypeAcroForm(CPDFDoc* doc, CPDFObject& parsed);
};
