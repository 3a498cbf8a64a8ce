// CPreparedPage: the filled copies of one template page written as bytes. The page
// and widget objects of a copy are serialized once, with the parts that a copy
// changes left open (its object numbers, the widgets' values, states and names);
// every later copy fills those in and is written without building its objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/TempString.h"
#include "object/CPDFArray.h"
#include "object/CPDFObject.h"

class CField;
class CPreparedDrawing;
class CPDFAcroForm;
class CPDFDict;
class CPDFDoc;
class CPDFPage;
class CPDFString;
class FieldCache;
class Store;

class CPreparedPage
{
public:
    // What the document held before the merge that made the copy a page is prepared from.
    struct Before
    {
        // The count of object numbers and the first free number of the table.
        int32_t count = 0;
        int32_t firstFree = 0;
        // The count of the form's Fields (-1: no form).
        int fields = -1;
    };

    // Prepares from page, the copy (reference pageRef) of the page at templatePosition
    // of templateDoc that a merge just added to doc, before anything filled it. The page
    // qualifies when that merge made no object but the page and its widgets (all else
    // it names was copied before and is shared), every annotation is a form field of its
    // own (no parent, no kids, a partial name no other has, its value, state and options
    // held in the widget itself), and the page hangs directly below the page tree's root.
    // Null when it does not qualify: its copies are then merged as objects; later is set
    // when a later copy may qualify (this merge made more objects than the copy: the
    // first copy makes what all copies share, and free numbers are taken first).
    static std::unique_ptr<CPreparedPage> Prepare(CPDFDoc& doc, CPDFPage& page, const CPDFObjRef& pageRef,
                                                  const Before& before, CPDFDoc& templateDoc, int32_t templatePosition,
                                                  bool* later);

    ~CPreparedPage();

    enum Result
    {
        // The copy is the document's last page.
        kWritten,
        // Nothing was written: the copy needs the object path (a value that cannot be
        // worked out here, a page tree or form that changed shape).
        kNotWritten,
        // Writing failed; the document's record says why.
        kFailed,
    };
    // Writes the next copy, filled from fields as the field walk fills a copy that no
    // FATTR element changed, as the last page of doc. With drawing, the copy's Contents
    // and Resources entries are the drawing's.
    Result Write(CPDFDoc& doc, const FieldCache& fields, const CPreparedDrawing* drawing);

    // The copy's own entry under key ("Contents" or "Resources") as the copy held it
    // before filling (references to shared objects stay references); null when it has
    // none or it cannot be kept (a direct stream).
    const CPDFAtom* GetPageEntry(const char* key) const;

private:
    // An open part of an object's text.
    enum SlotKind
    {
        kAnnots,
        kContents,
        kResources,
        kPage,
        kName,
        kValue,
        kState,
        kSelection,
    };
    struct Slot
    {
        SlotKind kind;
        // The entry's text before its value ("/V ") and the template's whole entry
        // line (empty when the template has none).
        std::string key;
        std::string original;
    };
    // Fixed text, then the slot at index slot (none at -1).
    struct Piece
    {
        std::string text;
        int slot = -1;
    };
    struct Skeleton
    {
        std::vector<Piece> pieces;
        std::vector<Slot> slots;
    };
    struct Widget
    {
        Skeleton skeleton;
        uint32_t kind = 0;
        // The name in host text, which titles are looked up by, and its text, which
        // tells fields apart.
        TempString fullName;
        std::string fullText;
        // The template's widget, which gives the values and states.
        CPDFObjRef templateRef;
        // The bytes of the partial name as copied, and the object renamed for each copy.
        std::string originalName;
        std::unique_ptr<CPDFString> renamed;
    };
    // What one copy writes into the open parts of a widget.
    struct Fill
    {
        const CField* field = nullptr;
        std::unique_ptr<CPDFObject> value;
        std::string state;
    };

    CPreparedPage() = default;
    // Cuts text, a skeleton serialized with the sentinel names of slots (entry key,
    // kind), into fixed pieces and slots; false unless each sentinel stands alone once.
    static bool Split(const std::string& text, const std::vector<std::pair<std::string, SlotKind>>& slots,
                      Skeleton& skeleton);
    bool PrepareWidget(CPDFDoc& doc, CPDFDict& copy, const CPDFObjRef& pageRef, CPDFDict& source,
                       const CPDFObjRef& sourceRef, int32_t firstNew);
    // Works out what the copy writes; false when the object path must make it.
    bool FillWidgets(const FieldCache& fields, int32_t pageNumber, std::vector<Fill>& fills);
    void WritePageSlot(Store& out, const Slot& slot, const CPreparedDrawing* drawing);
    void WriteWidget(Store& out, const Widget& widget, const Fill& fill, const CPDFObjRef& pageRef);
    void WriteSlotValue(Store& out, const Slot& slot, const CPDFAtom& value);

    CPDFDoc* templateDoc_ = nullptr;
    CPDFObjRef rootRef_;
    Skeleton page_;
    // The copy's Contents and Resources entries (GetPageEntry).
    std::unique_ptr<CPDFAtom> contents_;
    std::unique_ptr<CPDFAtom> resources_;
    std::vector<Widget> widgets_;
    // The page's Annots, refilled for each copy.
    CPDFArray annots_;
};
