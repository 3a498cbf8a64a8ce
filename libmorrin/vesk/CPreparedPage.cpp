// CPreparedPage: a template page's filled copies written from serialized text, row by row.
#include "vesk/CPreparedPage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPages.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFField.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CField.h"
#include "vesk/CPreparedDrawing.h"
#include "vesk/CPreparedPageBuilder.h"
#include "vesk/FieldLooks.h"
#include "vesk/FieldValues.h"

using namespace PreparedText;

namespace {

// The text value's code unit that a yen sign replaces, and the sign.
constexpr uint16_t kBackslash = 0x5C;
constexpr uint16_t kYen = 0xA5;
// The quadding of left-aligned text.
constexpr int kLeftQuadding = 0;
// The distinct values of a button or choice kept worked out.
constexpr size_t kMadeValues = 16;
// The bytes of a block of kept text; a longer text takes a block of its own.
constexpr size_t kTextBlock = 64 * 1024;
// A text place's low bits, the offset in its block; the high ones are the block's.
constexpr uint32_t kTextBlockBits = 16;
// The high 16 bits of a place number the block, which allows 65536 blocks: place 0x00020010 is
// byte 16 of block 2.
constexpr size_t kTextBlocks = size_t(1) << (32 - kTextBlockBits);
static_assert(kTextBlock == size_t(1) << kTextBlockBits, "a text block is as long as a place's offset reaches");

}  // namespace

CPreparedPage::~CPreparedPage() = default;

// Hands out length unfilled bytes and their place, or null when the text is too long or the block
// numbers are used up. free_, freePlace_ and room_ describe the same spot and have to move
// together.
char* CPreparedPage::TextBlocks::Room(size_t length, uint32_t* place)
{
    if (free_ && length <= room_) {
        char* room = free_;
        *place = freePlace_;
        free_ += length;
        // When a block is filled to its last byte, this sum runs into the next block's number.
        // room_ is then 0, so no text of one byte or more is given that place.
        freePlace_ += static_cast<uint32_t>(length);
        room_ -= length;
        return room;
    }
    // A text as long as a block has one of its own, found at its start; the last block
    // goes on filling.
    const size_t size = std::max(length, kTextBlock);
    // Tested before anything changes, so a refused text leaves the blocks as they were. The limit
    // on blocks also keeps the shifted number below within 32 bits.
    if (length > kMaxPieces || blocks_.size() >= kTextBlocks)
        return nullptr;
    *place = static_cast<uint32_t>(blocks_.size() << kTextBlockBits);
    // Plain new leaves the bytes unset, where make_unique would first fill them with zeros.
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    char* block = blocks_.back().get();
    if (size == length)
        return block;
    // What was left of the block filled until now is given up.
    free_ = block + length;
    freePlace_ = *place + static_cast<uint32_t>(length);
    room_ = size - length;
    return block;
}

// An empty text takes no room and is told apart from a failure, which is nullopt.
std::optional<CPreparedPage::KeptText> CPreparedPage::TextBlocks::Keep(std::string_view text)
{
    KeptText kept;
    kept.length = static_cast<uint32_t>(text.size());
    if (text.empty())
        return kept;
    char* room = Room(text.size(), &kept.place);
    if (!room)
        return std::nullopt;
    std::memcpy(room, text.data(), text.size());
    return kept;
}

// Place 0x00030100 gives blocks_[3] and offset 256. A view stays good while blocks are added: the
// vector moves its pointers, not the bytes they own.
std::string_view CPreparedPage::TextBlocks::View(const KeptText& text) const
{
    if (text.length == 0)
        return std::string_view();
    const char* block = blocks_[text.place >> kTextBlockBits].get();
    return std::string_view(block + (text.place & (kTextBlock - 1)), text.length);
}

// Works out the row's value, state and looks for each group, with fills_[i] belonging to
// groups_[i]. It runs before Write takes object numbers, so on false no copy has been begun in the
// document.
bool CPreparedPage::FillGroups(const FieldCache& fields)
{
    // Made by the first copy written from text: the copy the page is prepared from is
    // filled as objects.
    fills_.resize(groups_.size());
    return CPDFTyping::Guard([&] {
        for (size_t i = 0; i < groups_.size(); ++i) {
            const Group& group = groups_[i];
            Fill& fill = fills_[i];
            fill.field = fields.FindField(text_.View(group.fullName), &fill.found);
            fill.looks.reset();
            // The value and state of an earlier row may remain in fill; WriteSlot tests fill.field
            // before it reads them.
            if (!fill.field)
                continue;
            const CField& field = *fill.field;
            if (FieldLooks::Given(field)) {
                fill.looks = MakeLooks(group, field);
                if (!fill.looks)
                    return false;
            }
            const uint16_t* units = field.GetUnicodeValue();
            const size_t length = field.GetUnicodeLength();
            if (group.kind == CPDFField::kTextField) {
                // A text value is UTF-16 behind FE FF, a backslash written as a yen sign.
                if (length == 0) {
                    // An empty value makes WriteSlot leave the value entry out altogether.
                    fill.value.clear();
                    continue;
                }
                // Written over whatever the buffer held: resizing fills only what it adds.
                fill.value.resize(length * 4 + 6);
                // The length is 5 for "<FEFF", 4 digits for each unit and 1 for ">". The units of
                // "A\" are 0041 and 005C, which give <FEFF004100A5>, 14 characters.
                char* text = fill.value.data();
                std::memcpy(text, "<FEFF", 5);
                text += 5;
                for (size_t unit = 0; unit < length; ++unit) {
                    const uint16_t code = units[unit] == kBackslash ? kYen : units[unit];
                    *text++ = kHexDigits[code >> 12];
                    *text++ = kHexDigits[(code >> 8) & 0xF];
                    *text++ = kHexDigits[(code >> 4) & 0xF];
                    *text++ = kHexDigits[code & 0xF];
                }
                *text = '>';
                continue;
            }
            // Buttons and choices repeat few values: each is worked out once.
            const Made* made = FindMade(fill, field);
            if (!made) {
                // Only a value that is not among the kept ones needs the template document, where
                // the group's field is found again by its object number.
                CPDFDoc* templateDoc = openTemplate_ ? openTemplate_() : nullptr;
                CPDFField* source = templateDoc ? TemplateField(*templateDoc, templatePage_,
                                                                CPDFObjRef(group.templateNumber, group.templateGeneration))
                                                : nullptr;
                if (!source)
                    return false;
                // The object from ValueFor lives only until the end of this statement; Remember
                // keeps its text and not the pointer.
                made = &Remember(fill, field, FieldValues::ValueFor(*source, field).get());
            }
            fill.value = made->value;
            fill.state = made->state;
        }
        return true;
    });
}

// Both forms of the value have to match, the Unicode and the host text. The search covers this
// fill's own values only, since another field can turn the same input into a different value.
const CPreparedPage::Made* CPreparedPage::FindMade(const Fill& fill, const CField& field)
{
    const TempString& host = field.GetHostValue();
    const std::string_view hostText(host.GetText(), static_cast<size_t>(host.GetLength()));
    const std::u16string_view unicode(reinterpret_cast<const char16_t*>(field.GetUnicodeValue()),
                                      field.GetUnicodeLength());
    for (const Made& made : fill.made) {
        if (made.fromUnicode == unicode && made.fromHost == hostText)
            return &made;
    }
    return nullptr;
}

// Up to 16 values are added; after that the places are reused in turn, the 17th value replacing
// the first. The reference returned holds until the next call for the same fill, which may move or
// overwrite the entry.
const CPreparedPage::Made& CPreparedPage::Remember(Fill& fill, const CField& field, CPDFObject* value)
{
    Made* made = nullptr;
    if (fill.made.size() < kMadeValues) {
        made = &fill.made.emplace_back();
    } else {
        made = &fill.made[fill.replaced];
        fill.replaced = (fill.replaced + 1) % kMadeValues;
    }
    const TempString& host = field.GetHostValue();
    made->fromHost.assign(host.GetText(), static_cast<size_t>(host.GetLength()));
    made->fromUnicode.assign(reinterpret_cast<const char16_t*>(field.GetUnicodeValue()), field.GetUnicodeLength());
    // A null value is kept as empty texts, so the same input does not open the template again.
    // WriteSlot then writes no value and the Off state.
    made->value = value ? TextOf(*value) : std::string();
    auto* name = As<CPDFName>(value);
    // Only a name can select an appearance state; other values leave it empty.
    made->state = name ? name->ToString() : std::string();
    return *made;
}

// Builds a temporary widget from the kept entries and lets FieldLooks change it; WriteSlot reads
// single entries out of it. Null when the group has no kept entries or a step fails. Uses doc_, so
// Write has to set that before it calls FillGroups.
std::unique_ptr<CPDFField> CPreparedPage::MakeLooks(const Group& group, const CField& field)
{
    if (group.looks < 0)
        return nullptr;
    // A copy, because the shared entries serve the following rows too.
    auto entries = OwnerAs<CPDFDict>(shared_[static_cast<size_t>(group.looks)]->Duplicate(nullptr, nullptr));
    // A text colour is set on a DA of the widget's own, made from the one it inherits.
    auto* inherited = group.inheritedDA < 0
                          ? nullptr
                          : dynamic_cast<const CPDFString*>(shared_[static_cast<size_t>(group.inheritedDA)].get());
    if (entries && field.textColor && inherited && !entries->HasKey("DA") &&
        !entries->SetAtom(CPDFName("DA"), CPDFString::CreateFromString(*inherited)))
        return nullptr;
    std::unique_ptr<CPDFField> widget = entries ? CPDFField::CreateField(doc_, *entries) : nullptr;
    if (!widget || !FieldLooks::Apply(doc_, *widget, field))
        return nullptr;
    return widget;
}

// Gives the two entries that CPreparedDrawing::Start takes, and null for any other key.
const CPDFAtom* CPreparedPage::GetPageEntry(const char* key) const
{
    if (std::strcmp(key, "Contents") == 0)
        return contents_.get();
    return std::strcmp(key, "Resources") == 0 ? resources_.get() : nullptr;
}

// kNotWritten is returned only before object numbers are reserved; from then on a failure is
// kFailed. The objects are written first and then linked into the page tree, the form's fields and
// the calculation order.
CPreparedPage::Result CPreparedPage::Write(CPDFDoc& doc, const FieldCache& fields, const CPreparedDrawing* drawing)
{
    // Both are kept in members for the helpers below; a null drawing means that the page's own
    // Contents and Resources are written.
    doc_ = &doc;
    drawing_ = drawing;
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFObjRef rootRef;
    CPDFPages* root = catalog ? catalog->Get_Pages(&rootRef) : nullptr;
    CPDFAcroForm* form = catalog ? catalog->Get_AcroForm() : nullptr;
    CPDFObjRef fieldsRef;
    CPDFArray* formFields = form ? form->Get_Fields(&fieldsRef) : nullptr;
    CPDFNumber* count = root ? root->Get_Count() : nullptr;
    const int32_t pageCount = count ? count->GetInt() : -1;
    // The page tree's root has to be the object the page was prepared for, and a form is needed
    // only when the copy adds fields to it. An encrypted document is refused because the kept text
    // goes out as it stands. FillGroups comes last, so its work is done only when the cheaper
    // tests pass.
    if (!root || rootRef != rootRef_ || (!formFields && (!tops_.empty() || !calculated_.empty())) || pageCount < 0 || doc.GetEncryptKey() || !FillGroups(fields))
        return kNotWritten;

    // The objects in the order the merge numbers them.
    CPDFObjRef first;
    // The numbers are consecutive, so object i of the copy is first.objNum + i. With a first
    // number of 120, a slot for object 3 is written as 123.
    if (!doc.ReserveObjs(static_cast<int32_t>(objects_.size()), &first))
        return kFailed;
    // The new page comes after the present ones: with 4 pages the copy is page 5. The count was
    // read before the page is appended, hence the + 1.
    if (!doc.WriteEarly(first, static_cast<int32_t>(objects_.size()), [&](Store& out, int32_t i) {
            WriteObject(out, objects_[static_cast<size_t>(i)], first.objNum, pageCount + 1);
        }))
        return kFailed;
    if (!root->AppendWrittenPage(rootRef_, CPDFObjRef(first.objNum + page_, 0))) {
        doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFPages::InsertPage()"));
        return kFailed;
    }
    // Only a Fields array that is an object of its own has a reference to pass on; a direct one
    // leaves fieldsRef invalid.
    if (!tops_.empty() && fieldsRef.IsValid() && !doc.UpdateObj(fieldsRef))
        return kFailed;
    for (int top : tops_) {
        if (!formFields->PushRef(CPDFObjRef(first.objNum + top, 0))) {
            doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFArray::PushObj()"));
            return kFailed;
        }
    }
    // form cannot be null here: the test at the top refuses a document without form fields when
    // calculated_ has entries.
    CPDFArray* calculated = calculated_.empty() ? nullptr : form->CalculationOrder();
    for (int field : calculated_) {
        if (!calculated || !calculated->PushRef(CPDFObjRef(first.objNum + field, 0))) {
            doc.RecordError(CPDFException("CPDFDoc", "MergePage", kInternalError, "CPDFArray::Push_Back()"));
            return kFailed;
        }
    }
    return kWritten;
}

// Alternates fixed text and slots. The text of all pieces lies end to end, so each length both
// bounds the write and leads to the next piece; a piece without a slot is text only.
void CPreparedPage::WriteObject(Store& out, const Pieces& pieces, int32_t firstNumber, int32_t pageNumber)
{
    const char* text = pieces.text;
    auto piece = pieces_.begin() + pieces.first;
    for (uint32_t i = 0; i < pieces.count; ++i, ++piece) {
        out.Write(text, piece->length);
        text += piece->length;
        const Slot slot = piece->GetSlot();
        if (slot.kind != kNone)
            WriteSlot(out, slot, firstNumber, pageNumber);
    }
}

// For references, arrays and page numbers the index is used as it is; for all other kinds it leads
// to an entry, and through most entries to a group and its fill.
void CPreparedPage::WriteSlot(Store& out, const Slot& slot, int32_t firstNumber, int32_t pageNumber)
{
    if (slot.kind == kRef) {
        CPDFObjRef(firstNumber + slot.index, 0).Serialize(out);
        return;
    }
    if (slot.kind == kArray) {
        WriteRefArray(out, arrays_[static_cast<size_t>(slot.index)], firstNumber);
        return;
    }
    if (slot.kind == kPageNumber) {
        WritePageNumber(out, slot.index, pageNumber);
        return;
    }
    const Entry& entry = entries_[static_cast<size_t>(slot.index)];
    if (slot.kind == kContents || slot.kind == kResources) {
        if (!drawing_)
            WriteText(out, text_.View(entry.original));
        else if (slot.kind == kContents)
            drawing_->WriteContents(out);
        else
            drawing_->WriteResources(out);
        return;
    }
    const Group& group = groups_[static_cast<size_t>(entry.group)];
    const Fill& fill = fills_[static_cast<size_t>(entry.group)];
    // Comes before the test for row data: the name takes the page number even when the row has no
    // value for the field.
    if (slot.kind == kName) {
        WriteKey(out, EntryKey(entry.key));
        WriteName(out, group, pageNumber);
        out.Write(kLineEnd, 2);
        return;
    }
    // Without data for the field the entry keeps the text it had on the template page.
    if (!fill.field) {
        WriteText(out, text_.View(entry.original));
        return;
    }
    if (slot.kind == kLook) {
        // The entry as the row's looks made it, when it gave the field any.
        if (!fill.looks) {
            WriteText(out, text_.View(entry.original));
            return;
        }
        // An entry that the looks do not hold as a direct object gets no line at all.
        CPDFAtom* value = fill.looks->GetAtom(EntryKey(entry.key));
        if (value && value->IsObject())
            WriteLine(out, EntryKey(entry.key), TextOf(*static_cast<CPDFObject*>(value)));
        return;
    }
    if (slot.kind == kQuadding) {
        // Left quadding is written only where a node holds one already.
        const int quadding = fill.field->quadding;
        if (quadding == CField::kNotGiven || (quadding == kLeftQuadding && !group.quaddingHeld)) {
            WriteText(out, text_.View(entry.original));
            return;
        }
        char number[16];
        const char* end = std::to_chars(number, number + sizeof number, quadding).ptr;
        WriteLine(out, EntryKey(entry.key), std::string(number, static_cast<size_t>(end - number)));
        return;
    }
    // An empty value falls through both branches, and nothing is written for the entry.
    if (slot.kind == kValue && !fill.value.empty()) {
        WriteKey(out, EntryKey(entry.key));
        WriteText(out, fill.value);
        out.Write(kLineEnd, 2);
    } else if (slot.kind == kState) {
        // The value's state when the widget has an appearance of it, else Off.
        const std::vector<std::string>* states =
            entry.states > 0 ? &states_[static_cast<size_t>(entry.states) - 1] : nullptr;
        const bool has = !fill.state.empty() && states &&
                         std::find(states->begin(), states->end(), fill.state) != states->end();
        WriteKey(out, EntryKey(entry.key));
        CPDFName(has ? fill.state.c_str() : FieldValues::kOffState).Serialize(out);
        out.Write(kLineEnd, 2);
    }
}

// The indexes are relative to this copy: 7 with a first number of 120 is written as a reference to
// object 127.
void CPreparedPage::WriteRefArray(Store& out, const std::vector<int>& refs, int32_t firstNumber)
{
    // Errors show in the store's state, which the object's frame checks.
    CPDFArray::Layout layout(out, nullptr);
    for (int ref : refs)
        layout.Reference(CPDFObjRef(firstNumber + ref, 0));
    layout.Finish();
}

// Fields with the same full name count as one field in PDF and share a value, so each copy needs
// names of its own. For page 12 the addition is -12 in a literal name, 2D3132 in a hexadecimal one
// and 002D00310032 when that is Unicode.
void CPreparedPage::WriteName(Store& out, const Group& group, int32_t pageNumber)
{
    // The partial name with "-" and the page number, in the name's own encoding.
    char number[16];
    // 16 characters are enough for the "-" and the at most 10 digits of a positive 32-bit number.
    number[0] = '-';
    const char* end = std::to_chars(number + 1, number + sizeof number, pageNumber).ptr;
    // Each byte of the number takes at most four hexadecimal digits, then the delimiter.
    char text[4 * sizeof number + 1];
    char* put = text;
    for (const char* c = number; c < end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (!group.nameHex) {
            *put++ = *c;
            continue;
        }
        if (group.nameUnicode) {
            *put++ = '0';
            *put++ = '0';
        }
        *put++ = kHexDigits[byte >> 4];
        *put++ = kHexDigits[byte & 0xF];
    }
    *put++ = group.nameClose;
    // The kept text reaches up to the closing delimiter, which was put after the number above.
    WriteText(out, text_.View(group.nameOpen));
    out.Write(text, put - text);
}

// Writes only the digits, in one of four forms. Page 12 comes out as 12 in form 0, \0001\0002 in
// form 1, 3132 in form 2 and 00310032 in form 3.
void CPreparedPage::WritePageNumber(Store& out, int form, int32_t pageNumber)
{
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, pageNumber).ptr;
    // Each digit takes at most five bytes: "\000" and the digit.
    char text[5 * sizeof number];
    char* put = text;
    for (const char* c = number; c < end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // An octal escape takes at most three digits, so the page digit after "\000" is not read
        // as part of it.
        if (form == 1)
            put = std::copy_n("\\000", 4, put);
        if (form == 3)
            put = std::copy_n("00", 2, put);
        if (form < 2) {
            *put++ = *c;
            continue;
        }
        *put++ = kHexDigits[byte >> 4];
        *put++ = kHexDigits[byte & 0xF];
    }
    out.Write(text, put - text);
}
