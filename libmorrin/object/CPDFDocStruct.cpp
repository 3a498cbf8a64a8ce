// The shared steps of typed structures: failure signals, contents exchange
// and the make steps for numbers and rectangles.
#include "CPDFDocStruct.h"

#include <deque>
#include <string>
#include <unordered_set>

#include "object/CPDFRect.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "base/Store.h"

void CPDFTyping::ThrowFailed(const char* className, const char* method)
{
    std::string message = std::string(className) + "::" + method + "() failed";
    throw CPDFException(className, method, kInternalError, message.c_str());
}

// An error record without a code: whoever records it reports a plain failure of its own.
void CPDFTyping::ThrowEmpty()
{
    throw CPDFException();
}

std::unique_ptr<CPDFObject> CPDFTyping::IntFromNumber(CPDFDoc*, CPDFObject& parsed)
{
    auto* number = ObjectCast<CPDFNumber>(&parsed, CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
    if (!number)
        return nullptr;
    return std::make_unique<CPDFInt>(*number);
}

std::unique_ptr<CPDFObject> CPDFTyping::RealFromNumber(CPDFDoc*, CPDFObject& parsed)
{
    auto* number = ObjectCast<CPDFNumber>(&parsed, CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
    if (!number)
        return nullptr;
    return std::make_unique<CPDFReal>(*number);
}

std::unique_ptr<CPDFObject> CPDFTyping::TextFromString(CPDFDoc*, CPDFObject& parsed)
{
    auto* string = ObjectCast<CPDFString>(&parsed, CPDFObject::kString);
    if (!string)
        return nullptr;
    auto text = std::make_unique<CPDFText>();
    if (!text->AssignString(*string))
        ThrowEmpty();
    text->SetLiteral(string->IsLiteral());
    return text;
}

std::unique_ptr<CPDFObject> CPDFTyping::RectFromArray(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* array = ObjectCast<CPDFArray>(&parsed, CPDFObject::kArray);
    if (!array || array->GetCount() != 4)
        return nullptr;
    auto rect = CPDFRect::CreateFromArray(*array);
    rect->SetOwner(doc);
    return rect;
}

void CPDFTyping::Exchange(CPDFDict& self, CPDFDict& other, CPDFDoc*)
{
    self.Swap(other);
}

void CPDFTyping::Exchange(CPDFArray& self, CPDFArray& other, CPDFDoc*)
{
    self.SwapElements(other);
}

void CPDFTyping::Exchange(CPDFStream& self, CPDFStream& other, CPDFDoc* doc)
{
    self.Swap(other, doc);
}

// ---- whole numbers

namespace {

// Whether the number is written as a whole number (an optional sign and
// digits), so that an integer object writes the same text.
bool IsWrittenWhole(const CPDFNumber& number)
{
    StrStore out;
    out.Open();
    number.Serialize(out);
    const char* text = out.GetBuffer();
    long length = static_cast<long>(out.GetSize());
    long start = length > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == length)
        return false;
    for (long i = start; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool IsWhole(const CPDFObject& value)
{
    if (value.GetType() != CPDFObject::kNumber)
        return false;
    const auto& number = static_cast<const CPDFNumber&>(value);
    return static_cast<double>(number.GetRealReading()) == static_cast<double>(number.GetInt()) &&
           IsWrittenWhole(number);
}

} // namespace

std::unique_ptr<CPDFObject> CPDFTyping::IntFromWholeNumber(CPDFDoc*, CPDFObject& parsed)
{
    if (!IsWhole(parsed))
        return nullptr;
    return std::make_unique<CPDFInt>(static_cast<const CPDFNumber&>(parsed));
}

bool CPDFTyping::IsWholeNumber(const CPDFObject* value, int expected)
{
    if (!value || !value->IsA(CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal))
        return false;
    const auto& number = static_cast<const CPDFNumber&>(*value);
    if (number.GetInt() != expected)
        return false;
    return value->GetType() == CPDFObject::kInteger || IsWhole(*value);
}

// ---- replacements and their rollback
//
// Every pointer kept below (a record's holder and child, holders, gone) names an object of
// a document under a hold: each typed load holds its document (Load), so nothing a record
// names is freed, nor its address reused, before the outermost load ends, and a pointer
// compared here is one object (see the ownership rule of CPDFDoc's registry).

namespace {

// Stores child in place of the direct value under key (at index) of holder as SetObj stores
// a direct value, giving the value it replaces to displaced instead of freeing it.
template <class Holder, class Key>
bool StoreDirect(Holder& holder, CPDFDoc* doc, const Key& key, std::unique_ptr<CPDFObject> child,
                 std::unique_ptr<CPDFAtom>& displaced)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    return holder.SetAtom(key, std::move(child), &displaced);
}

// Parks value in doc while a hold of doc is open when it is a container (a dictionary, an
// array, a stream: what walks meet, key and hold); a string or a number, which holds nothing
// and which no walk keys, is freed at once, so that typing the names and lines of many
// widgets costs no more memory than the widgets.
void ParkIn(CPDFDoc* doc, std::unique_ptr<CPDFAtom> value)
{
    constexpr uint32_t kContainers = CPDFObject::kDictionary | CPDFObject::kArray | CPDFObject::kStream;
    if (value && doc && value->IsObject() && static_cast<CPDFObject&>(*value).IsA(kContainers))
        HostOf(doc)->Park(std::move(value));
}

// One typed child stored in place of a parsed value.
struct Replacement
{
    CPDFDict* dict = nullptr;
    CPDFArray* array = nullptr;
    // The bytes of the holder's key: a whole name object would double the record.
    std::string key;
    int index = -1;
    CPDFDoc* doc = nullptr;
    CPDFObjRef reference;
    const CPDFObject* child = nullptr;
    // What goes back: an empty object of the kind read (it takes the child's
    // contents back), or a copy of a value that the child did not take over.
    std::unique_ptr<CPDFObject> restore;
    bool takesContents = false;
    // The child is an object the file gives again, typed on its own: it goes back by
    // being read again, and the record names no holder.
    bool readAgain = false;
};

// The replacements of the rollbacks open on this thread, oldest first. A load
// of a page with many annotations records several per annotation: a deque
// grows without moving the records and gives its blocks back as they go.
thread_local std::deque<Replacement> replacements;
thread_local int openRollbacks = 0;
// The holders of those records. An object as read can hold typed children
// and be typed itself later in the same load: its records then go on in the
// child that took its contents over.
thread_local std::unordered_set<const CPDFObject*> holders;

// The object that gives original back: empty for a container (whose
// contents the child took over), else a copy made now.
std::unique_ptr<CPDFObject> MakeRestore(const CPDFObject& original, CPDFDoc* doc, bool* takesContents)
{
    std::unique_ptr<CPDFObject> restore;
    *takesContents = true;
    switch (original.GetType()) {
    case CPDFObject::kDictionary:
        restore = std::make_unique<CPDFDict>();
        break;
    case CPDFObject::kArray:
        restore = std::make_unique<CPDFArray>();
        break;
    case CPDFObject::kStream:
        restore = std::make_unique<CPDFStream>();
        break;
    default:
        *takesContents = false;
        restore = original.Duplicate(doc, doc);
        break;
    }
    if (restore)
        restore->CopyFlagsFrom(original);
    return restore;
}

// Moves the contents of the typed child back into the plain object.
bool GiveContents(CPDFObject& restore, CPDFObject& child, CPDFDoc* doc)
{
    if (restore.GetType() == CPDFObject::kStream) {
        auto* stream = dynamic_cast<CPDFStream*>(&child);
        if (!stream)
            return false;
        static_cast<CPDFStream&>(restore).Swap(*stream, doc);
        return true;
    }
    if (restore.GetType() == CPDFObject::kArray) {
        auto* array = dynamic_cast<CPDFArray*>(&child);
        if (!array)
            return false;
        static_cast<CPDFArray&>(restore).SwapElements(*array);
        return true;
    }
    auto* dict = dynamic_cast<CPDFDict*>(&child);
    if (!dict)
        return false;
    static_cast<CPDFDict&>(restore).Swap(*dict);
    return true;
}

// Gives the value as read back in place of the typed child; true when it did
// (the typed child is then freed).
bool Undo(Replacement& record)
{
    // The child is compared with what the table holds now: under the load's hold it was
    // not freed, so an equal address is the child itself and not an object made since.
    if (record.readAgain)
        return HostOf(record.doc)->ForgetRead(record.reference, record.child);
    if (!record.dict && !record.array)
        return false;
    CPDFName key(record.key.data(), static_cast<long>(record.key.size()));
    CPDFObject* current = record.dict ? record.dict->GetObj(record.doc, key)
                                      : record.array->GetObj(record.doc, record.index);
    // Something else took the place since: nothing of ours to give back.
    if (current != record.child || !record.restore)
        return false;
    if (record.takesContents && !GiveContents(*record.restore, *current, record.doc))
        return false;
    record.restore->SetRaw(true);
    if (record.reference.IsValid()) {
        if (record.dict)
            return record.dict->SetObj(record.doc, key, std::move(record.restore), true, &record.reference);
        return record.array->SetObj(record.doc, record.index, std::move(record.restore), true, &record.reference);
    }
    // The typed child given back is parked like any value that leaves: a record after this
    // one may name it as its holder (see gone), and its address is not reused meanwhile.
    std::unique_ptr<CPDFAtom> displaced;
    const bool set = record.dict ? StoreDirect(*record.dict, record.doc, key, std::move(record.restore), displaced)
                                 : StoreDirect(*record.array, record.doc, record.index, std::move(record.restore),
                                               displaced);
    ParkIn(record.doc, std::move(displaced));
    return set;
}

// The object that holds the record's child.
const CPDFObject* HolderOf(const Replacement& record)
{
    return record.dict ? static_cast<const CPDFObject*>(record.dict) : record.array;
}

void Record(Replacement record)
{
    if (openRollbacks == 0)
        return;
    if (const CPDFObject* holder = HolderOf(record))
        holders.insert(holder);
    replacements.push_back(std::move(record));
}

// The records held in original, which the store of child has just taken out
// (parked, empty), are moved to child, which holds their children now; where
// child is no container of that kind, nothing is given back there.
void Reattach(const CPDFObject* original, CPDFObject* child)
{
    if (holders.erase(original) == 0)
        return;
    auto* dict = dynamic_cast<CPDFDict*>(child);
    auto* array = dynamic_cast<CPDFArray*>(child);
    for (Replacement& record : replacements) {
        if (HolderOf(record) != original)
            continue;
        record.dict = record.dict ? dict : nullptr;
        record.array = record.array ? array : nullptr;
        if (HolderOf(record))
            holders.insert(HolderOf(record));
    }
}

} // namespace

void CPDFTyping::Handover(const CPDFObject& holder, CPDFObject& heir)
{
    Reattach(&holder, &heir);
}

CPDFTyping::Pending::Pending() : mark_(replacements.size()) {}

CPDFTyping::Pending::Pending(CPDFDoc* doc, const CPDFObjRef& reference, bool unread) : mark_(replacements.size())
{
    if (!unread || openRollbacks == 0 || !HostOf(doc)->IsHeldAsRead(reference))
        return;
    // The child's own load is the outermost one while it is typed.
    onItsOwn_ = true;
    openRollbacks_ = openRollbacks;
    openRollbacks = 0;
    holders_.swap(holders);
}

bool CPDFTyping::Pending::Rejoin()
{
    if (!onItsOwn_)
        return false;
    onItsOwn_ = false;
    openRollbacks = openRollbacks_;
    holders.swap(holders_);
    holders_.clear();
    return true;
}

bool CPDFTyping::IsUnread(CPDFDoc* doc, const CPDFObjRef& reference)
{
    return doc && reference.IsValid() && !HostOf(doc)->IsHeld(reference);
}

bool CPDFTyping::IsUnread(CPDFDoc* doc, const CPDFAtom* atom)
{
    return atom && atom->IsRef() && IsUnread(doc, *static_cast<const CPDFObjRef*>(atom));
}

CPDFTyping::Pending::~Pending()
{
    Rejoin();
    if (!stored_ && mark_ < replacements.size())
        replacements.erase(replacements.begin() + static_cast<std::ptrdiff_t>(mark_), replacements.end());
}

void CPDFTyping::Replace(CPDFDict& holder, CPDFDoc* doc, const CPDFName& key, const CPDFObject& original,
                         std::unique_ptr<CPDFObject> child, CPDFObjRef reference, Pending& pending)
{
    Replacement record;
    record.readAgain = pending.Rejoin();
    if (openRollbacks > 0 && !record.readAgain)
        record.restore = MakeRestore(original, doc, &record.takesContents);
    CPDFObject* stored = child.get();
    // A direct value replaced is parked, not freed: a walk of the load may hold it.
    std::unique_ptr<CPDFAtom> displaced;
    const bool set = reference.IsValid() ? holder.SetObj(doc, key, std::move(child), true, &reference)
                                         : StoreDirect(holder, doc, key, std::move(child), displaced);
    if (!set)
        ThrowEmpty();
    ParkIn(doc, std::move(displaced));
    Reattach(&original, stored);
    if (!record.readAgain) {
        record.dict = &holder;
        record.key.assign(key.GetText(), static_cast<size_t>(key.GetLength()));
    }
    record.doc = doc;
    record.reference = reference;
    record.child = stored;
    Record(std::move(record));
    pending.Stored();
}

void CPDFTyping::Replace(CPDFArray& holder, CPDFDoc* doc, int index, const CPDFObject& original,
                         std::unique_ptr<CPDFObject> child, CPDFObjRef reference, Pending& pending)
{
    Replacement record;
    record.readAgain = pending.Rejoin();
    if (openRollbacks > 0 && !record.readAgain)
        record.restore = MakeRestore(original, doc, &record.takesContents);
    CPDFObject* stored = child.get();
    std::unique_ptr<CPDFAtom> displaced;
    const bool set = reference.IsValid() ? holder.SetObj(doc, index, std::move(child), true, &reference)
                                         : StoreDirect(holder, doc, index, std::move(child), displaced);
    if (!set)
        ThrowEmpty();
    ParkIn(doc, std::move(displaced));
    Reattach(&original, stored);
    if (!record.readAgain) {
        record.array = &holder;
        record.index = index;
    }
    record.doc = doc;
    record.reference = reference;
    record.child = stored;
    Record(std::move(record));
    pending.Stored();
}

CPDFTyping::Rollback::Rollback() : mark_(replacements.size()), root_(openRollbacks == 0)
{
    ++openRollbacks;
}

CPDFTyping::Rollback::~Rollback()
{
    --openRollbacks;
    if (!kept_) {
        // Oldest first: a child is stored after the children typed inside it,
        // so each holder still holds its typed children when they go back. A
        // chain typed link by link (beads) stores the holder first: once a
        // typed child is given back, what it held is freed or moved with it,
        // and the records held there (and below them) are passed over.
        std::unordered_set<const CPDFObject*> gone;
        for (size_t i = mark_; i < replacements.size(); ++i) {
            Replacement& record = replacements[i];
            if (gone.count(HolderOf(record))) {
                gone.insert(record.child);
                continue;
            }
            try {
                if (Undo(record))
                    gone.insert(record.child);
            } catch (...) {
                // Out of memory while giving back: the value keeps its typed form.
            }
        }
    }
    if (!kept_ || root_)
        replacements.erase(replacements.begin() + static_cast<std::ptrdiff_t>(mark_), replacements.end());
    if (root_)
        holders.clear();
}

// ---- accessors

bool CPDFTyping::Set(CPDFDict& dict, CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect,
                     CPDFObjRef* reference)
{
    if (!value)
        return false;
    return Guard([&] { return dict.SetObj(doc, key, std::move(value), indirect, reference); });
}
