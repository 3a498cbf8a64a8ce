// CPDFXRefStream: a cross-reference section stored as a stream of fixed-width
// binary entries, read into a CPDFXRef.
#include "CPDFXRefStream.h"

#include <climits>
#include <new>

#include "base/BigEndian.h"
#include "file/CPDFEncrypt.h"
#include "file/RawNumbers.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"

namespace {

// Reads one cross-reference section from the stream object loaded at its offset. ReadSection
// drives the steps in a fixed order: take over the stream's entries and data, undo its filters,
// decode the entries into the target table, then hand the remaining dictionary entries to the
// trailer. ReadLayout turns Size, Index and W into subsections and field widths; it serves first
// to limit the decoded size and again to check the data before DecodeEntries walks them. Failures
// travel as exceptions, and PlaceFailure adds the stream's reference and offset to them.
const char kClass[] = "CPDFXRefStream";

[[noreturn]] void FailParse(const char* failedCall)
{
    ThrowInternal(kClass, "Parse", failedCall);
}

[[noreturn]] void FailData(const char* message)
{
    throw CPDFException(kClass, "Parse", kInvalidFormat, message);
}

// A field value that becomes an object number, a generation or the head of
// the free chain, all of which are 32-bit.
int32_t Narrow(uint32_t value)
{
    // The value is unsigned, so 0x7FFFFFFF passes and 0x80000000 is refused; a plain cast would
    // turn the latter into a negative number.
    if (value > static_cast<uint32_t>(INT32_MAX))
        ThrowReadFault(kClass, "Parse", ReadFault::kFieldBeyond32Bits);
    return static_cast<int32_t>(value);
}

} // namespace

CPDFXRefStream::CPDFXRefStream() : CPDFFileStruct(kXRefStream) {}

CPDFXRefStream::~CPDFXRefStream() = default;

bool CPDFXRefStream::IsXRefStream(const CPDFStream& stream)
{
    CPDFDoc* doc = stream.GetDoc();
    auto* type = ObjectCast<CPDFName>(stream.GetObj(doc, "Type"), kName);
    // Size must be kNumber or kInteger here, while Get_Size also accepts kReal.
    return type && type->Is("XRef") && ObjectCast<CPDFNumber>(stream.GetObj(doc, "Size"), kNumber | kInteger) &&
           ObjectCast<CPDFArray>(stream.GetObj(doc, "W"), kArray);
}

// ---- reading a section

void CPDFXRefStream::ReadSection(CPDFDoc* doc, std::unique_ptr<CPDFObject> loaded, CPDFXRef& target,
                                 CPDFDict* trailerDict, const CPDFObjRef& reference, int64_t offset)
{
    auto* stream = ObjectCast<CPDFStream>(loaded.get(), kStream);
    if (!stream || !stream->IsRaw() || !IsXRefStream(*stream))
        ThrowInternalBecause("CPDFDoc", "Open", "CPDFXRefStream::IsXRefStream()",
                             "the object at the offset of a cross-reference section is no cross-reference stream "
                             "(a stream whose Type is XRef, with a Size and a W)");
    auto xref = std::make_unique<CPDFXRefStream>();
    xref->reference_ = reference;
    xref->offset_ = offset;
    // Swaps the entries and data out of the loaded stream, which is why loaded can be destroyed
    // before the decoding starts.
    if (!xref->Realize(doc, *stream))
        ThrowInternal("CPDFDoc", "Open", "");
    loaded.reset();
    CPDFException error;
    // Decoding runs outside Parse, so its failure is given its place here; Parse does the same for
    // layout and entry failures.
    if (!xref->DecodeFilters(&error, xref->GetDecodeBound())) {
        xref->PlaceFailure(error);
        throw error;
    }
    if (!xref->Parse(target))
        ThrowInternal("CPDFDoc", "Open", "CPDFXRefStream::Parse()");
    // Has to follow Parse: it moves Size out of this dictionary, and ReadSubsections fails without
    // a Size.
    if (trailerDict && !xref->GetTrailerDict(*trailerDict))
        ThrowInternal("CPDFDoc", "Open", "CPDFXRefStream::GetTrailerDict()");
}

bool CPDFXRefStream::Realize(CPDFDoc* doc, CPDFStream& loaded)
{
    return CPDFTyping::Guard([&]() -> bool {
        SetDocument(doc);
        // The swap comes before the typing, so that the typed values replace entries of this
        // object and not of the loaded stream.
        Swap(loaded, doc);
        if (!HasKey("Size") || !HasKey("W"))
            return false;
        if (!TypeRawNumber(*this, doc, "Size") || !TypeRawNumber(*this, doc, "Prev") ||
            !CPDFEncrypt::TypeEntry(*this, doc))
            return false;
        // An Index that is no array gives null and passes here; ReadSubsections refuses it later,
        // because HasKey still finds the key.
        CPDFArray* index = Get_Index();
        if (index && !TypeRawNumbers(*index, doc))
            return false;
        CPDFArray* widths = Get_Width();
        return widths && TypeRawNumbers(*widths, doc);
    });
}

// ---- decoding the entries

int64_t CPDFXRefStream::GetDecodeBound() const
{
    Layout layout;
    try {
        // With the largest possible length the comparison with the data gives way, since nothing
        // is decoded yet; the checks of widths and object numbers still apply.
        layout = ReadLayout(INT64_MAX);
    } catch (const ErrorRecord&) {
        // An unusable declaration is reported by Parse, with the data at hand.
        return 0;
    }
    int64_t entries = 0;
    for (const auto& subsection : layout.subsections)
        entries += subsection.second;
    // For example, widths 1, 2 and 1 with a Size of 100 and no Index give 100 * 4 + 65536 = 65936
    // bytes.
    return entries * layout.entryWidth + kDecodeSlack;
}

bool CPDFXRefStream::Parse(CPDFXRef& target)
{
    return RecordingFailure(GetDoc(), kClass, "Parse", [&]() -> bool {
        const char* data = GetData();
        if (!data)
            throw CPDFException(kClass, "Parse", kRuntimeLibraryError);
        try {
            Layout layout = ReadLayout(GetDataLength());
            DecodeEntries(layout, reinterpret_cast<const uint8_t*>(data), target);
        } catch (ErrorRecord& error) {
            // The record is caught by reference and rethrown with a bare throw, so
            // RecordingFailure receives the same object with its place filled in.
            PlaceFailure(error);
            throw;
        }
        return true;
    });
}

void CPDFXRefStream::PlaceFailure(ErrorRecord& error) const
{
    // Both members still have their defaults when ReadSection was given no place; the error is
    // then left as it is.
    if (!reference_.IsValid() && offset_ < 0)
        return;
    CPDFDoc* doc = GetDoc();
    const char* file = doc ? HostOf(doc)->GetSourcePath().GetText() : "";
    error.PlaceCause(file, reference_.IsValid() ? reference_.objNum : -1, reference_.genNum, offset_);
}

// Everything a hostile file could make too large is checked here, before the
// section's table grows: every subsection must lie within the numbers a
// section may cover and every entry must be present in the data.
CPDFXRefStream::Layout CPDFXRefStream::ReadLayout(int64_t dataLength) const
{
    Layout layout;
    layout.subsections = ReadSubsections();
    ReadWidths(layout);
    int64_t entries = 0;
    for (const auto& subsection : layout.subsections) {
        // An empty subsection is skipped before the width check, so a section of no entries is
        // accepted even when the widths add up to 0.
        if (subsection.second == 0)
            continue;
        // Entries of no bytes at all would let a few bytes of dictionary
        // announce any number of them.
        if (layout.entryWidth == 0)
            ThrowInternalBecause(kClass, "Parse", "CPDFXRefStream::Get_Width()", "the widths in W add up to 0");
        entries += subsection.second;
        // The total runs over all subsections so far. With 4-byte entries, an Index of 0 1 10 3
        // needs 4 * 4 = 16 bytes: 15 are refused, and surplus bytes are accepted.
        if (entries * layout.entryWidth > dataLength)
            FailData("ioerror: the stream's data hold fewer entries than its Index names");
        // The last number covered is first + count - 1, so 10 3 ends at 12.
        if (subsection.first + subsection.second - 1 > CPDFXRef::kMaxObjNum)
            FailParse("CPDFXRefStream::Get_Index()");
    }
    return layout;
}

std::vector<std::pair<int64_t, int64_t>> CPDFXRefStream::ReadSubsections() const
{
    // Size is required even when Index is present and supplies the subsections.
    CPDFNumber* size = Get_Size();
    if (!size)
        FailParse("CPDFXRefStream::Get_Size()");
    std::vector<std::pair<int64_t, int64_t>> subsections;
    if (!HasKey("Index")) {
        if (size->GetInt() < 0)
            FailParse("CPDFXRefStream::Get_Size()");
        // Without Index there is one subsection from 0, so a Size of 50 covers the numbers 0 to
        // 49.
        subsections.emplace_back(0, size->GetInt());
    } else {
        CPDFArray* index = Get_Index();
        // Index is read as pairs of first number and count; an odd length would leave a first
        // number without its count.
        if (!index || index->GetCount() % 2 != 0)
            FailParse("CPDFXRefStream::Get_Index()");
        for (int i = 0; i < index->GetCount(); i += 2) {
            int64_t first = 0;
            int64_t count = 0;
            if (!GetIntegerValue(index->GetObj(GetDoc(), i), first) ||
                !GetIntegerValue(index->GetObj(GetDoc(), i + 1), count))
                FailParse("CPDFXRefStream::Get_Index()");
            subsections.emplace_back(first, count);
        }
    }
    for (const auto& subsection : subsections) {
        if (subsection.first < 0 || subsection.second < 0)
            FailParse("CPDFXRefStream::Get_Index()");
    }
    return subsections;
}

void CPDFXRefStream::ReadWidths(Layout& layout) const
{
    CPDFArray* widths = Get_Width();
    if (!widths || widths->GetCount() != 3)
        ThrowInternalBecause(kClass, "Parse", "CPDFXRefStream::Get_Width()", "W is not an array of three widths");
    for (int i = 0; i < 3; ++i) {
        int64_t width = 0;
        // Four bytes are the most that fit the uint32_t fields of DecodeEntries. A width of 0 is
        // valid and means that the field is absent and takes its default.
        if (!GetIntegerValue(widths->GetObj(GetDoc(), i), width) || width < 0 || width > 4)
            ThrowInternalBecause(kClass, "Parse", "CPDFXRefStream::Get_Width()", "a width in W is not 0 to 4 bytes");
        layout.widths[i] = static_cast<int>(width);
        layout.entryWidth += layout.widths[i];
    }
}

// The layout has been checked against the data, so every entry is present.
void CPDFXRefStream::DecodeEntries(const Layout& layout, const uint8_t* data, CPDFXRef& target)
{
    using Entry = CPDFXRef::CPDFXRefEntry;
    // In the order of W: with widths 0, 2 and 1 the entries carry no kind and count as kInUse.
    static const uint32_t defaults[3] = {Entry::kInUse, 0, 0};
    // The free entries are chained in the order in which the stream lists them.
    int32_t previousFree = 0;
    for (const auto& subsection : layout.subsections) {
        int64_t last = subsection.first + subsection.second - 1;
        // The table is only asked to grow, so a subsection of low numbers does not cut off higher
        // ones already present.
        if (subsection.second > 0 && last > target.GetCount() && !target.SetCount(last))
            FailParse("CPDFXRef::SetCount()");
        for (int64_t objNum = subsection.first; objNum <= last; ++objNum) {
            uint32_t fields[3];
            for (int i = 0; i < 3; ++i) {
                // With widths 1, 2 and 1 the bytes 01 0F A0 00 give the fields 1, 4000 and 0. The
                // data pointer carries on from one subsection to the next, and an absent field
                // does not move it.
                fields[i] = layout.widths[i] ? ReadBigEndian(data, layout.widths[i]) : defaults[i];
                data += layout.widths[i];
            }
            if (objNum == 0) {
                // Number 0 gets no entry, whatever its kind; its second field becomes the head of
                // the free chain. The first kFree entry listed after it replaces that head.
                target.SetFirstFree(Narrow(fields[1]));
                continue;
            }
            auto number = static_cast<int32_t>(objNum);
            Entry entry;
            switch (fields[0]) {
            case Entry::kFree:
                // The second field is ignored, because the chain is rebuilt below. Position 0
                // stays until a later free entry is linked in, so the last one ends the chain.
                entry = Entry(Entry::kFree, number, Narrow(fields[2]), 0, false);
                break;
            case Entry::kInUse:
                // The position is not narrowed, so offsets above INT32_MAX, up to the four bytes
                // of the field, are kept.
                entry = Entry(Entry::kInUse, number, Narrow(fields[2]), fields[1], true);
                break;
            case Entry::kCompressed:
                // Here the entry's number is that of the object stream holding the object, not
                // objNum, and its position is the index within that stream. The slot is still
                // chosen by objNum.
                entry = Entry(Entry::kCompressed, Narrow(fields[1]), 0, fields[2], true);
                break;
            default:
                // Unknown kinds count as free, outside the chain.
                entry = Entry(Entry::kFree, number, 0, 0, false);
                break;
            }
            if (!target.SetEntry(number, entry))
                FailParse("CPDFXRef::SetEntry()");
            if (fields[0] != Entry::kFree)
                continue;
            // Free entries 3, 7 and 9 make 3 the head, then link 3 to 7 and 7 to 9. The previous
            // entry is looked up again because a number listed twice may have become in use since;
            // the current number then becomes the head.
            std::optional<Entry> previous = previousFree ? target.GetEntry(previousFree) : std::nullopt;
            if (previous && previous->kind == Entry::kFree && !previous->inUse) {
                previous->position = number;
                // GetEntry returned a copy, so the new link has to be written back.
                target.SetEntry(previousFree, *previous);
            } else
                target.SetFirstFree(number);
            previousFree = number;
        }
    }
}

// ---- the trailer's entries

bool CPDFXRefStream::GetTrailerDict(CPDFDict& target)
{
    return CPDFTyping::Guard([&]() -> bool {
        // The keys are copied first, because TakeAtom removes entries from the collection that the
        // loop walks.
        std::vector<CPDFName> keys;
        for (const Entries::Entry& entry : GetEntries()) {
            const CPDFName& key = entry.first;
            if (!key.Is("Type") && !key.Is("Index") && !key.Is("W"))
                keys.push_back(key);
        }
        for (const CPDFName& key : keys) {
            std::unique_ptr<CPDFAtom> value = TakeAtom(key);
            // Ownership passes to target. On failure the entries already moved stay there and are
            // not returned to this dictionary.
            if (value && !target.SetAtom(key, std::move(value)))
                return false;
        }
        return true;
    });
}

// ---- entries

CPDFNumber* CPDFXRefStream::Get_Size(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetObj(GetDoc(), "Size", reference), kNumber | kInteger | kReal);
}

CPDFNumber* CPDFXRefStream::Get_Prev(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetObj(GetDoc(), "Prev", reference), kNumber | kInteger | kReal);
}

CPDFArray* CPDFXRefStream::Get_Index(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetDoc(), "Index", reference), kArray);
}

CPDFArray* CPDFXRefStream::Get_Width(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetDoc(), "W", reference), kArray);
}

CPDFEncrypt* CPDFXRefStream::Get_Encrypt(CPDFObjRef* reference) const
{
    // The test is for the C++ class, so an Encrypt value that is not a CPDFEncrypt object gives
    // null.
    return dynamic_cast<CPDFEncrypt*>(GetObj(GetDoc(), "Encrypt", reference));
}

bool CPDFXRefStream::Set_Size(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    // The kind of value is not checked here; one that Get_Size does not accept makes that getter
    // return null.
    return SetObj(GetDoc(), "Size", std::move(value), indirect, reference);
}

bool CPDFXRefStream::Set_Prev(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetDoc(), "Prev", std::move(value), indirect, reference);
}

// ---- copying

std::unique_ptr<CPDFObject> CPDFXRefStream::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFXRefStream>();
    copy->SetDocument(target);
    // The stream's reference and offset are not copied here, so the copy keeps the defaults and
    // PlaceFailure adds no place to its errors.
    if (!DuplicateTo(*copy, target, source, true) || !copy->DuplicateData(*this, target, source))
        throw CPDFException(kClass, "Duplicate", kInternalError, "");
    return copy;
}
