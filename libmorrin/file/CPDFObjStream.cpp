// CPDFObjStream: a stream that packs indirect objects, with the table of
// their numbers and positions in its decoded data.
#include "CPDFObjStream.h"

#include <climits>
#include <new>

#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "file/RawNumbers.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"

namespace {

// Turns a loaded stream into a container from which single objects are read by position. Realize
// takes over the loaded stream's entries and data and types its numbers, DecodeFilters has to
// unpack the data next, and Parse then turns the header into offsets_. GetObj looks up an index in
// that table and hands the position to LoadObj, which parses one object there. Parse and LoadObj
// add the place of a failure to the error before it is recorded in the document.
const char kClass[] = "CPDFObjStream";

// The next token as a value from 0 to INT32_MAX; throws "ioerror" when the
// data ends and "invalidtoken: %s" for anything else.
int32_t ReadHeaderNumber(PSLoadFacade& header)
{
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(header, token, ReadFault::kObjStmPair, kClass, "Parse");
    int64_t value = -1;
    // The token is scanned into 64 bits, so 2147483648 is refused here instead of changing its
    // value in the cast below.
    if (!NumberText::ScanInteger(token, value) || value < 0 || value > INT32_MAX)
        ThrowReadFault(kClass, "Parse", ReadFault::kObjStmNumber, token);
    return static_cast<int32_t>(value);
}

} // namespace

CPDFObjStream::CPDFObjStream() : CPDFFileStruct(kObjStream)
{
}

CPDFObjStream::~CPDFObjStream() = default;

bool CPDFObjStream::IsObjStream(const CPDFStream& stream)
{
    CPDFDoc* doc = stream.GetDoc();
    auto* type = ObjectCast<CPDFName>(stream.GetObj(doc, "Type"), kName);
    // Values of kind kReal are left out, so this test is narrower than Get_Number and Get_First,
    // which accept them.
    const uint32_t number = kNumber | kInteger;
    return type && type->Is("ObjStm") && ObjectCast<CPDFNumber>(stream.GetObj(doc, "N"), number) &&
           ObjectCast<CPDFNumber>(stream.GetObj(doc, "First"), number);
}

// ---- typing

bool CPDFObjStream::Realize(CPDFDoc* doc, CPDFStream& loaded)
{
    return FailSoft([&]() -> bool {
        SetDocument(doc);
        Swap(loaded, doc);
        // By now the swap has emptied loaded; a caller that wants it intact after a failure must
        // swap back, as TypeExtends does.
        if (!HasKey("N") || !HasKey("First"))
            return false;
        if (!TypeRawNumber(*this, doc, "N") || !TypeRawNumber(*this, doc, "First"))
            return false;
        return TypeExtends();
    });
}

// Extends is only typed: objects are always found through the stream that
// their cross-reference entry names. Loading it goes through the document,
// whose guard against loads inside themselves ends a chain that loops.
bool CPDFObjStream::TypeExtends()
{
    CPDFAtom* atom = GetAtom("Extends");
    CPDFDoc* doc = GetDoc();
    if (!atom || !atom->IsRef() || !doc)
        return true;
    // Copied, because Set_Extends below may replace the value that atom points to while the
    // reference is still needed.
    CPDFObjRef reference = *static_cast<CPDFObjRef*>(atom);
    CPDFObject* target = HostOf(doc)->GetObj(reference);
    // No target and no error code means a reference to nothing, which is tolerated; with an error
    // code the load failed and so does the typing.
    if (!target)
        return HostOf(doc)->GetError().code == 0;
    // Loaded from the file, the document has typed and parsed it already.
    if (dynamic_cast<CPDFObjStream*>(target))
        return true;
    auto* stream = ObjectCast<CPDFStream>(target, kStream);
    if (!stream || !IsObjStream(*stream))
        return true;
    auto typed = std::make_unique<CPDFObjStream>();
    CPDFException error;
    // The order is fixed: Realize moves the data into typed, DecodeFilters unpacks it and Parse
    // reads the unpacked header. A failure skips the later steps.
    if (typed->Realize(doc, *stream) && typed->DecodeFilters(&error) && typed->Parse())
        return Set_Extends(std::move(typed), true, &reference);
    // Only DecodeFilters reports through error; Parse records its own failure.
    if (error.code != 0)
        HostOf(doc)->RecordError(error);
    // The registry keeps the stream as it was.
    stream->Swap(*typed, doc);
    return false;
}

// ---- the offset table

bool CPDFObjStream::Parse()
{
    return RecordingFailure(GetDoc(), kClass, "Parse", [&]() -> bool {
        // A repeated Parse must not keep entries of the earlier table.
        offsets_.clear();
        CPDFNumber* number = Get_Number();
        if (!number || number->GetInt() < 0)
            ThrowInternal(kClass, "Parse", "CPDFObjStream::Get_Number()");
        CPDFNumber* first = Get_First();
        if (!first)
            ThrowInternal(kClass, "Parse", "CPDFObjStream::Get_First()");
        const char* data = GetData();
        StrLoad header;
        if (!data || !header.Open(data, GetDataLength()))
            throw CPDFException(kClass, "Parse", kRuntimeLibraryError);
        // Every pair takes two tokens and a blank after each but the last, so
        // at least four bytes: a larger N cannot be what the data holds.
        int64_t count = number->GetInt();
        try {
            // With N 3 the shortest header has 11 bytes, such as "1 0 2 5 3 9", and 3 * 4 - 1 = 11
            // passes; N 4 needs 15 and is refused before resize allocates anything. N 0 gives -1
            // and an empty table.
            if (count * 4 - 1 > header.GetSize())
                ThrowIOError(kClass, "Parse", "the data are too short for the pairs of numbers that N counts");
            offsets_.resize(static_cast<size_t>(count));
            ReadOffsets(header, first->GetInt(), static_cast<int32_t>(count));
        } catch (ErrorRecord& error) {
            // The record is caught by reference, so the place added here travels on with the
            // rethrow; -1 means that no single object is concerned.
            PlaceFailure(error, -1, header.Tell());
            throw;
        }
        return true;
    });
}

// Each pair is an object number and an offset relative to first: with first 20, the pair 11 35
// becomes {11, 55}. The sum is made in 64 bits, so two values near INT32_MAX do not overflow.
// offsets_ must already have count elements.
void CPDFObjStream::ReadOffsets(Load& header, int64_t first, int32_t count)
{
    PSLoadFacade facade(&header);
    for (int32_t i = 0; i < count; ++i) {
        int32_t objNum = ReadHeaderNumber(facade);
        int32_t offset = ReadHeaderNumber(facade);
        offsets_[static_cast<size_t>(i)] = CPDFObjEntry{objNum, first + offset};
    }
}

// The pointer is good only until Parse rebuilds the table.
const CPDFObjStream::CPDFObjEntry* CPDFObjStream::GetEntry(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= offsets_.size())
        return nullptr;
    return &offsets_[static_cast<size_t>(index)];
}

// ---- fetching

std::unique_ptr<CPDFObject> CPDFObjStream::GetObj(int index)
{
    const CPDFObjEntry* entry = GetEntry(index);
    if (!entry)
        return nullptr;
    // Objects in an object stream have generation 0. The stored offset already includes First, so
    // nothing is added here.
    return LoadObj(CPDFObjRef(entry->objNum, 0), entry->offset);
}

// Each call opens its own StrLoad, so fetches share no read position. The reference serves only to
// name the object in an error.
std::unique_ptr<CPDFObject> CPDFObjStream::LoadObj(const CPDFObjRef& reference, int64_t offset)
{
    return RecordingFailure(GetDoc(), kClass, "LoadObj", [&]() -> std::unique_ptr<CPDFObject> {
        const char* data = GetData();
        StrLoad in;
        if (!data || !in.Open(data, GetDataLength()))
            throw CPDFException(kClass, "LoadObj", kRuntimeLibraryError);
        // Until the seek succeeds the position of the reader says nothing about the failure, so
        // the catch block reports the requested offset instead.
        bool reached = false;
        try {
            if (offset < 0 || in.Seek(offset) != 0)
                ThrowIOError(kClass, "LoadObj", "the object's offset lies outside the object stream's data");
            reached = true;
            // No key: the stream's data was decrypted as a whole when it was read.
            std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(GetDoc(), in);
            if (object)
                return object;
            // Nothing could be parsed, so the next token is read just to be quoted in the error.
            char token[PSLoadFacade::kTokenSize];
            CPDFObject::NextToken(in, token, ReadFault::kValue, kClass, "LoadObj");
            ThrowReadFault(kClass, "LoadObj", ReadFault::kValue, token);
        } catch (ErrorRecord& error) {
            PlaceFailure(error, reference.objNum, reached ? in.Tell() : offset);
            throw;
        }
    });
}

void CPDFObjStream::PlaceFailure(ErrorRecord& error, int64_t objNum, int64_t offset) const
{
    CPDFDoc* doc = GetDoc();
    const char* file = doc ? HostOf(doc)->GetSourcePath().GetText() : "";
    // number_ is -1 until SetNumber has been called.
    error.PlaceCause(file, objNum, 0, offset, number_);
}

// ---- entries

CPDFNumber* CPDFObjStream::Get_Number(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(CPDFStream::GetObj(GetDoc(), "N", reference), kNumber | kInteger | kReal);
}

CPDFNumber* CPDFObjStream::Get_First(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(CPDFStream::GetObj(GetDoc(), "First", reference), kNumber | kInteger | kReal);
}

CPDFObjStream* CPDFObjStream::Get_Extends(CPDFObjRef* reference) const
{
    // A target that is still a plain stream, because TypeExtends did not convert it, gives null.
    return dynamic_cast<CPDFObjStream*>(CPDFStream::GetObj(GetDoc(), "Extends", reference));
}

// The setters change the entry alone; offsets_ stays as the last Parse built it.
bool CPDFObjStream::Set_N(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetDoc(), "N", std::move(value), indirect, reference);
}

bool CPDFObjStream::Set_First(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetDoc(), "First", std::move(value), indirect, reference);
}

bool CPDFObjStream::Set_Extends(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetDoc(), "Extends", std::move(value), indirect, reference);
}

// ---- copying

std::unique_ptr<CPDFObject> CPDFObjStream::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // offsets_ and number_ are not carried over, so the copy starts with an empty table and number
    // -1.
    auto copy = std::make_unique<CPDFObjStream>();
    copy->SetDocument(target);
    if (!DuplicateTo(*copy, target, source, true) || !copy->DuplicateData(*this, target, source))
        throw CPDFException(kClass, "Duplicate", kInternalError, "");
    return copy;
}
