// CPreparedPage: the filled copies of one template page written as bytes. The objects
// that the merge of one copy made (the page, its annotations, the field nodes that hold
// its widgets) are serialized once, with the parts that a copy changes left open (the
// numbers of the copy's own objects, the fields' values, states and names); every later
// copy fills those in and is written without building its objects.
// Deciding whether a copy can be prepared: CPreparedPageDecide.cpp; building the text and
// its open places: CPreparedPageBuild.cpp (CPreparedPageBuilder.h); writing a row:
// CPreparedPage.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TempString.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFObject.h"
#include "vesk/CField.h"

class CPreparedDrawing;
class CPDFDict;
class CPDFDoc;
class CPDFField;
class CPDFPage;
class CPDFString;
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
        // The count of the form's Fields (-1: no form) and of its calculation order.
        int fields = -1;
        int calculated = 0;
    };

    // The template page a copy was made from, as preparing and filling need it once the
    // copy exists: the page's reference, the references of the annotations the merge
    // copied, in order, and how to reach the template's document again. Text and
    // signature fields need nothing more of it, so that it need not stay in memory while
    // the page is prepared and written; open is called for buttons and choices, whose
    // values and states are worked out from the template's fields, and gives the document
    // (null when it cannot be read).
    struct Template
    {
        CPDFObjRef page;
        std::vector<CPDFObjRef> annots;
        std::function<CPDFDoc*()> open;
    };
    // The template page at position of templateDoc: its reference, and the annotations
    // a merge copies (all but a signed signature field and one that cannot be read).
    static Template ReadTemplate(CPDFDoc& templateDoc, int32_t position);

    // Prepares from page, the copy (reference pageRef) of the template page source that
    // a merge just added to doc, before anything filled it; copies is the copy map the
    // merge copied the template's objects through. The page qualifies when that merge
    // made new objects only: its own (the page, its annotations and the field nodes
    // above its widgets), and any others only once for all copies (what copies hands a
    // later merge back, the content bracket every copy shares, the form and what the
    // document names through it), none of which names an object of the copy. The form's
    // Fields must end with the copy's top nodes, the page hang directly below the page
    // tree's root, and filling change only the copy's own objects: each field's value
    // and options held by the node that holds its name or by its widget. Later copies
    // number the copy's own objects in their order, the page first.
    // Null when it does not qualify, with why set: its copies are then merged as objects;
    // later is set when a later copy may qualify (this merge made more than the copy and
    // what all copies share, or a shared object names the copy's; free numbers are taken
    // first).
    static std::unique_ptr<CPreparedPage> Prepare(CPDFDoc& doc, CPDFPage& page, const CPDFObjRef& pageRef,
                                                  const Before& before, Template source,
                                                  const CPDFObjRefMap& copies, bool* later, std::string* why);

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
    // Writes the next copy, filled from fields as the field walk fills a copy, as the
    // last page of doc. With drawing, the copy's Contents and Resources entries are the
    // drawing's.
    Result Write(CPDFDoc& doc, const FieldCache& fields, const CPreparedDrawing* drawing);

    // The copy's own entry under key ("Contents" or "Resources") as the copy held it
    // before filling (references to shared objects stay references); null when it has
    // none or it cannot be kept.
    const CPDFAtom* GetPageEntry(const char* key) const;

private:
    // An open part of an object's text. Entry slots stand for a whole entry line of a
    // dictionary ("/V ...\r\n"), which a copy writes anew, as it was, or not at all.
    enum SlotKind : uint8_t
    {
        // No open part.
        kNone,
        // A reference to the copy's own object index.
        kRef,
        // An array of references to the copy's objects (arrays_ at index), written as
        // the writer lays out an array: its lines depend on the numbers.
        kArray,
        // The partial name of group, renamed for the page.
        kName,
        // The value of group, on the node that holds its name.
        kValue,
        // A value or selection that filling group removes.
        kRemoved,
        // The appearance state of a button widget of group.
        kState,
        // An entry of the widget that FATTR looks change (MK, BS, DA), and the
        // quadding Q of a text field.
        kLook,
        kQuadding,
        // The page's Contents and Resources: the row's drawing gives them when it drew.
        kContents,
        kResources,
        // The page number that a script's renamed field name ends with, in the form at
        // index: as digits, in UTF-16 in a literal string, in hexadecimal, in UTF-16 in
        // hexadecimal.
        kPageNumber,
    };
    // A slot's kind, and a reference's object index, an array's place in arrays_ or an
    // entry slot's place in entries_.
    struct Slot
    {
        SlotKind kind = kNone;
        int32_t index = 0;
    };
    // Text kept in the page's text blocks: length bytes from its place.
    struct KeptText
    {
        uint32_t place = 0;
        uint32_t length = 0;
    };
    // What an entry slot writes besides its kind: its group (none for the page's
    // Contents and Resources) and text. 16 bytes, since a page may hold 100,000 fields
    // of several entry slots each.
    struct Entry
    {
        // The copy's whole entry line as it was (empty when it had none, and for a name,
        // which each copy writes anew).
        KeptText original;
        int32_t group = 0;
        // The entry's key, by its place among the keys slots fill (EntryKey).
        uint32_t key : 8;
        // A state slot's states (the widget's appearances, a button's alone): their
        // place in states_ and 1; 0 for none.
        uint32_t states : 24;

        Entry() : key(0), states(0) {}
    };
    // Fixed text (the next length bytes of its object's text), then a slot: its kind
    // in the top bits of slot, its index below. 8 bytes: a page may hold a million.
    struct Piece
    {
        uint32_t length = 0;
        uint32_t slot = 0;

        static Piece Make(uint32_t length, const Slot& slot);
        Slot GetSlot() const;
    };
    // The count pieces of pieces_ from first, their texts one after another from text.
    struct Pieces
    {
        const char* text = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // Text kept for the life of the prepared page, in blocks that never move, so that
    // the page's many small objects cost little more than their bytes. Text is found by
    // its place, 32 bits: the block's position in its high bits, the offset in its low
    // ones; a text as long as a block has one of its own and is found at its start.
    class TextBlocks
    {
    public:
        // Room for length bytes of text that stays as long as the prepared page, and
        // its place; null when the places run out.
        char* Room(size_t length, uint32_t* place);
        // A copy of text that stays as long as the prepared page; none when the places
        // run out.
        std::optional<KeptText> Keep(std::string_view text);
        std::string_view View(const KeptText& text) const;

    private:
        std::vector<std::unique_ptr<char[]>> blocks_;
        // The free end of the block being filled, and its place.
        char* free_ = nullptr;
        size_t room_ = 0;
        uint32_t freePlace_ = 0;
    };
    // The widgets that share one name holder: one field, filled once a copy.
    struct Group
    {
        // The name in host text, which titles are looked up by.
        KeptText fullName;
        // The partial name as written, cut before its closing delimiter.
        KeptText nameOpen;
        // The template's first widget of the field, which gives values and states.
        int32_t templateNumber = 0;
        int32_t templateGeneration = 0;
        // The entries of the copy's first widget that looks start from (FT, MK, BS and
        // DA, typed as a field when looks are given) and the DA it inherits, by their
        // place in shared_ (-1: none), and whether the quadding goes to a node that
        // holds one already. Without looks (an entry that is a reference) a row that
        // gives the field looks takes the object path. Fields that start from the same
        // looks share one copy of them in shared_.
        int32_t looks = -1;
        int32_t inheritedDA = -1;
        // The field's kind (CPDFField::FieldKind).
        uint8_t kind = 0;
        bool quaddingHeld = false;
        // The partial name's closing delimiter, and whether it is written as
        // hexadecimal and UTF-16.
        char nameClose = ')';
        bool nameHex = false;
        bool nameUnicode = false;
    };
    // A button's or choice's value worked out from the field's values.
    struct Made
    {
        std::string fromHost;
        std::u16string fromUnicode;
        std::string value;
        std::string state;
    };
    // What one copy writes for a group; kept from row to row with its buffers.
    struct Fill
    {
        const CField* field = nullptr;
        // Where the cache holds the group's field.
        FieldCache::Hint found;
        // The value's text (empty: no value) and the state it gives buttons.
        std::string value;
        std::string state;
        // The values of buttons and choices worked out so far (a few: they repeat), and
        // the one the next new value replaces once they are all taken.
        std::vector<Made> made;
        size_t replaced = 0;
        // The widget with the row's looks; null when the field has none.
        std::unique_ptr<CPDFField> looks;
    };

    class Builder;

    CPreparedPage() = default;
    // Renumbers the copy's objects so that the page comes first.
    void PutPageFirst();
    // Works out what the copy writes; false when the object path must make it.
    bool FillGroups(const FieldCache& fields);
    // The value worked out before from field's values; null when there is none.
    static const Made* FindMade(const Fill& fill, const CField& field);
    // Keeps value (null: none) as the one field's values give.
    static const Made& Remember(Fill& fill, const CField& field, CPDFObject* value);
    // The template's field under reference, a widget of the page templatePage, typed as
    // the page's load types its annotations; null when it is none.
    static CPDFField* TemplateField(CPDFDoc& templateDoc, const CPDFObjRef& templatePage,
                                    const CPDFObjRef& reference);
    // Writes pieces, and slot after a piece.
    void WriteObject(Store& out, const Pieces& pieces, int32_t firstNumber, int32_t pageNumber);
    void WriteSlot(Store& out, const Slot& slot, int32_t firstNumber, int32_t pageNumber);
    void WriteName(Store& out, const Group& group, int32_t pageNumber);
    // The page number in the form of a page-number slot.
    static void WritePageNumber(Store& out, int form, int32_t pageNumber);
    // An array of references to the copy's objects (indexes refs), laid out as the
    // writer lays out an array.
    void WriteRefArray(Store& out, const std::vector<int>& refs, int32_t firstNumber);
    // The widget of group with field's looks; null when they cannot be made here.
    std::unique_ptr<CPDFField> MakeLooks(const Group& group, const CField& field);
    CPDFDoc* doc_ = nullptr;
    const CPreparedDrawing* drawing_ = nullptr;
    // The copy's Contents and Resources entries (GetPageEntry).
    std::unique_ptr<CPDFAtom> contents_;
    std::unique_ptr<CPDFAtom> resources_;

    // The template page, and how to reach its document again.
    CPDFObjRef templatePage_;
    std::function<CPDFDoc*()> openTemplate_;
    CPDFObjRef rootRef_;
    // The copy's objects in number order, each its pieces; which of them is the page; the
    // ones that join the form's Fields.
    std::vector<Pieces> objects_;
    // A deque grows without moving what it holds: a page may have 100,000 annotations.
    std::deque<Piece> pieces_;
    TextBlocks text_;
    // Deques grow without copying what they hold: a page may have 100,000 fields.
    std::deque<Entry> entries_;
    // The states of the state slots, and the looks and DAs the fields share.
    std::deque<std::vector<std::string>> states_;
    std::vector<std::unique_ptr<const CPDFObject>> shared_;
    std::vector<std::vector<int>> arrays_;
    int page_ = -1;
    std::vector<int> tops_;
    // The copy's fields that the form's calculation order lists, in its order.
    std::vector<int> calculated_;
    std::deque<Group> groups_;
    // In blocks: made by the second row, they take room the first copy left.
    std::deque<Fill> fills_;
};
