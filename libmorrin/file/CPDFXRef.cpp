// Cross-reference sections: the classic "xref" table read, rebuilt and
// written, and the chain of free entries.
#include <cinttypes>
#include <cstring>

#include "CPDFFileStruct.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "file/CPDFFileHost.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"

namespace {

const char kCannotGoBackToTrailer[] = "ioerror: the input cannot go back to the keyword trailer";

// The fewest bytes an entry line of a table can take: ten digits, five
// digits and a letter, each followed by one blank.
const int64_t kMinEntryBytes = 19;

[[noreturn]] void ThrowXRef(int code, const char* message)
{
    throw CPDFException("CPDFXRef", "Serialize", code, message);
}

[[noreturn]] void ThrowToken(const char* token, ReadFault fault)
{
    ThrowReadFault("CPDFXRef", "Serialize", fault, token);
}

} // namespace

bool CPDFXRef::Create(CPDFDoc* doc, const CPDFXRef* previous, int64_t size)
{
    document_ = doc;
    if (doc)
        table_.SetTempDir(HostOf(doc)->GetTempDir());
    table_.SetCount(0);
    firstFree_ = 0;
    if (!previous)
        return true;
    if (!table_.SetCount(size))
        return false;
    firstFree_ = previous->firstFree_;
    previous->table_.ForEach([this](int32_t objNum, const CPDFXRefEntry& entry) {
        if (!entry.inUse)
            table_.Put(objNum, entry);
    });
    return true;
}

// ---- reading

void CPDFXRef::Serialize_Load(CPDFDoc* doc, Load& in)
{
    document_ = doc;
    if (doc)
        table_.SetTempDir(HostOf(doc)->GetTempDir());
    if (doc && !FileHostOf(doc)->HasXRef())
        RebuildTable(doc, in);
    else
        ReadTable(doc, in);
}

void CPDFXRef::ReadTable(CPDFDoc*, Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kXRefKeyword, "CPDFXRef");
    if (strcmp(token, "xref") != 0)
        ThrowToken(token, ReadFault::kXRefKeyword);
    for (;;) {
        int64_t before = in.Tell();
        CPDFObject::NextToken(in, token, ReadFault::kSubsectionOrTrailer, "CPDFXRef");
        if (strcmp(token, "trailer") == 0) {
            if (in.Seek(before) != 0)
                ThrowXRef(kInvalidFormat, kCannotGoBackToTrailer);
            return;
        }
        int64_t first = NumberText::IntegerValue<int64_t>(token);
        if (first < 0 || first > kMaxObjNum)
            ThrowToken(token, ReadFault::kSubsectionStart);
        CPDFObject::NextToken(in, token, ReadFault::kSubsectionCount, "CPDFXRef");
        int64_t count = NumberText::IntegerValue<int64_t>(token);
        if (count < 0)
            ThrowToken(token, ReadFault::kSubsectionCount);
        if (count == 0)
            continue;
        // Both checks come before the table grows: a count the rest of the
        // input cannot hold, or numbers beyond the limit, are refused outright.
        int64_t left = in.GetSize() - in.Tell();
        if (count > left / kMinEntryBytes || first + count - 1 > kMaxObjNum)
            ThrowToken(token, ReadFault::kSubsectionCount);
        if (first + count - 1 > table_.GetCount())
            table_.SetCount(first + count - 1);
        for (int64_t objNum = first; objNum < first + count; ++objNum)
            ReadEntryLine(in, static_cast<int32_t>(objNum));
    }
}

void CPDFXRef::ReadEntryLine(Load& in, int32_t objNum)
{
    char offsetToken[PSLoadFacade::kTokenSize];
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, offsetToken, ReadFault::kEntryOffset, "CPDFXRef");
    // "trailer" inside a subsection is refused like any short field.
    if (strlen(offsetToken) != 10 || NumberText::IntegerValue<int64_t>(offsetToken) < 0)
        ThrowToken(offsetToken, ReadFault::kEntryOffset);
    int64_t offset = NumberText::IntegerValue<int64_t>(offsetToken);
    CPDFObject::NextToken(in, token, ReadFault::kEntryGen, "CPDFXRef");
    if (strlen(token) != 5 || NumberText::IntegerValue<int64_t>(token) < 0)
        ThrowToken(token, ReadFault::kEntryGen);
    int32_t genNum = static_cast<int32_t>(NumberText::IntegerValue<int64_t>(token));
    CPDFObject::NextToken(in, token, ReadFault::kEntryKind, "CPDFXRef");
    bool inUse = strcmp(token, "n") == 0;
    if (!inUse && strcmp(token, "f") != 0)
        ThrowToken(token, ReadFault::kEntryKind);
    if (objNum == 0) {
        firstFree_ = offset > kMaxObjNum ? -1 : static_cast<int32_t>(offset);
        return;
    }
    table_.Put(objNum, CPDFXRefEntry(CPDFXRefEntry::kClassic, objNum, genNum, offset, inUse));
}

void CPDFXRef::RebuildTable(CPDFDoc* doc, Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    // A rebuilt table has a slot for every number up to the highest one, so
    // numbers beyond the size of the input are refused.
    int64_t highest = in.GetSize() < kMaxObjNum ? in.GetSize() : kMaxObjNum;
    for (;;) {
        // Blanks and comments are passed first, so that the position is that of the frame's number.
        PSLoadFacade facade(&in);
        do
            facade.SkipWhiteSpace();
        while (facade.SkipComment() > 0);
        int64_t position = in.Tell();
        CPDFObject::NextToken(in, token, ReadFault::kObjectOrTrailer, "CPDFXRef");
        if (strcmp(token, "trailer") == 0) {
            if (in.Seek(position) != 0)
                ThrowXRef(kInvalidFormat, kCannotGoBackToTrailer);
            break;
        }
        int64_t objNum = NumberText::IntegerValue<int64_t>(token);
        if (objNum < 0 || objNum > highest)
            ThrowToken(token, ReadFault::kObjNum);
        CPDFObject::NextToken(in, token, ReadFault::kGenNum, "CPDFXRef");
        int64_t genNum = NumberText::IntegerValue<int64_t>(token);
        if (genNum < 0 || genNum > INT32_MAX)
            ThrowToken(token, ReadFault::kGenNum);
        CPDFObject::NextToken(in, token, ReadFault::kObjKeyword, "CPDFXRef");
        if (strcmp(token, "obj") != 0)
            ThrowToken(token, ReadFault::kObjKeyword);
        CPDFObjRef reference(static_cast<int32_t>(objNum), static_cast<int32_t>(genNum));
        int64_t offset = position - FileHostOf(doc)->GetHeaderOffset();
        if (!FileHostOf(doc)->LoadObj(reference, offset)) {
            PSLoadFacade facade(&in);
            if (facade.GetToken(token))
                ThrowToken(token, ReadFault::kValue);
            ThrowXRef(kInvalidFormat, "ioerror: the data ends inside an object that the table is rebuilt from");
        }
        // Each object is read where its number stands; one whose header is taken from
        // elsewhere in the file (this one is malformed) leaves the reading where it was.
        if (in.Tell() <= position)
            ThrowXRef(kInvalidFormat, "ioerror: the object at this place has no header of its own");
        if (objNum == 0)
            continue;
        if (objNum > table_.GetCount())
            table_.SetCount(objNum);
        table_.Put(objNum, CPDFXRefEntry(CPDFXRefEntry::kClassic, reference.objNum, reference.genNum, offset, true));
    }
    FreeGaps();
}

void CPDFXRef::FreeGaps()
{
    firstFree_ = 0;
    int32_t last = 0;
    for (int32_t objNum = 1; objNum <= table_.GetCount(); ++objNum) {
        if (table_.Get(objNum))
            continue;
        table_.Put(objNum, CPDFXRefEntry(CPDFXRefEntry::kClassic, objNum, 1, 0, false));
        if (last)
            table_.Put(last, CPDFXRefEntry(CPDFXRefEntry::kClassic, last, 1, objNum, false));
        else
            firstFree_ = objNum;
        last = objNum;
    }
}

// ---- writing

namespace {

// A word of FinishedLines: a free entry has this bit, the generation's 32
// bits above kFreeGenShift and the next free number below it; an object
// written at an offset is noted as offset + 1, which never has the bit; 0 is
// no line.
constexpr uint64_t kFreeWord = uint64_t(1) << 63;
constexpr int kFreeGenShift = 31;
constexpr uint64_t kNextFreeMask = (uint64_t(1) << kFreeGenShift) - 1;
static_assert(CPDFXRef::kMaxObjNum <= kNextFreeMask, "a free number fits below the generation");

using NumberText::kDigitPairs;

// The lines of a table, each "%010 %05 c\r\n", put together in blocks that
// are written whole: a finished document has a line for every object.
class TableLines
{
public:
    explicit TableLines(Store& out) : out_(out) {}

    void Put(int64_t position, int64_t generation, char kind)
    {
        constexpr int64_t kPositionLimit = 10000000000;
        constexpr int64_t kGenerationLimit = 100000;
        if (position < 0 || position >= kPositionLimit || generation < 0 || generation >= kGenerationLimit) {
            Flush();
            out_.Printf("%010" PRId64 " %05" PRId64 " %c\r\n", position, generation, kind);
            return;
        }
        if (used_ + kLineBytes > sizeof block_)
            Flush();
        // Five digits at a time: 32-bit arithmetic is the cheaper.
        constexpr int64_t kFiveDigits = 100000;
        char* line = block_ + used_;
        PutDigits(line, static_cast<uint32_t>(position / kFiveDigits));
        PutDigits(line + 5, static_cast<uint32_t>(position % kFiveDigits));
        line[10] = ' ';
        PutDigits(line + 11, static_cast<uint32_t>(generation));
        line[16] = ' ';
        line[17] = kind;
        line[18] = '\r';
        line[19] = '\n';
        used_ += kLineBytes;
    }

    void Flush()
    {
        out_.Write(block_, static_cast<int64_t>(used_));
        used_ = 0;
    }

private:
    static constexpr size_t kLineBytes = 20;

    // Writes value (below 100000) as five digits, zeros in front: two at a time,
    // as every line takes three of these.
    static void PutDigits(char* to, uint32_t value)
    {
        memcpy(to + 3, kDigitPairs.text + 2 * (value % 100), 2);
        value /= 100;
        memcpy(to + 1, kDigitPairs.text + 2 * (value % 100), 2);
        to[0] = static_cast<char>('0' + value / 100);
    }

    Store& out_;
    char block_[256 * kLineBytes];
    size_t used_ = 0;
};

} // namespace

CPDFXRef::FinishedLines::FinishedLines(const char* tempDir, int32_t count)
{
    words_.SetTempDir(tempDir);
    words_.Resize(static_cast<int64_t>(count) + 1);
}

void CPDFXRef::FinishedLines::AddFree(int32_t objNum, int32_t genNum)
{
    if (lastFree_)
        words_.Set(lastFree_, words_.Get(lastFree_) | static_cast<uint64_t>(objNum));
    else
        firstFree_ = objNum;
    words_.Set(objNum, kFreeWord | (static_cast<uint64_t>(static_cast<uint32_t>(genNum)) << kFreeGenShift));
    lastFree_ = objNum;
}

template <class PutLine>
void CPDFXRef::WriteTable(Store& out, PutLine put) const
{
    if (document_ && !FileHostOf(document_)->HasXRef())
        return;
    out.InsertString("xref\r\n");
    if (out.HasError())
        ThrowXRef(kRuntimeLibraryError, out.GetErrorText());
    // Object 0 always opens the first run; an empty slot closes a run.
    const int32_t count = table_.GetCount();
    int32_t first = 0;
    while (first <= count) {
        int32_t end = first + 1;
        while (end <= count && table_.Has(end))
            ++end;
        out.Printf("%ld %ld\r\n", static_cast<long>(first), static_cast<long>(end - first));
        TableLines lines(out);
        for (int32_t objNum = first; objNum < end; ++objNum) {
            if (objNum == 0)
                lines.Put(firstFree_, 65535, 'f');
            else
                put(lines, objNum, *table_.Get(objNum));
        }
        lines.Flush();
        if (out.HasError())
            ThrowXRef(kRuntimeLibraryError, out.GetErrorText());
        first = end + 1;
        while (first <= count && !table_.Has(first))
            ++first;
    }
}

void CPDFXRef::Serialize_Store(Store& out) const
{
    WriteTable(out, [](TableLines& lines, int32_t, const CPDFXRefEntry& entry) {
        lines.Put(entry.position, entry.genNum, entry.inUse ? 'n' : 'f');
    });
}

void CPDFXRef::Serialize_Store(Store& out, const FinishedLines& finished) const
{
    WriteTable(out, [&finished](TableLines& lines, int32_t objNum, const CPDFXRefEntry& entry) {
        const uint64_t word = finished.words_.Get(objNum);
        if (word & kFreeWord) {
            const auto genNum = static_cast<int32_t>(static_cast<uint32_t>((word & ~kFreeWord) >> kFreeGenShift));
            lines.Put(static_cast<int64_t>(word & kNextFreeMask), genNum, 'f');
        } else if (word) {
            lines.Put(static_cast<int64_t>(word) - 1, entry.genNum, 'n');
        } else {
            ThrowInternal("CPDFXRef", "Serialize", "CPDFXRef::FinishedLines::SetWritten()");
        }
    });
}

// ---- entries

bool CPDFXRef::AddEntries(int32_t count, int32_t* first)
{
    const int32_t added = table_.GetCount() + 1;
    // One new object at a time is the common case: its slot is appended.
    if (count == 1) {
        if (!table_.Append(CPDFXRefEntry(CPDFXRefEntry::kClassic, added, 0, 0, true)))
            return false;
        if (first)
            *first = added;
        return true;
    }
    if (count < 1 || !table_.SetCount(static_cast<int64_t>(added) + count - 1))
        return false;
    for (int32_t objNum = added; objNum < added + count; ++objNum)
        table_.Put(objNum, CPDFXRefEntry(CPDFXRefEntry::kClassic, objNum, 0, 0, true));
    if (first)
        *first = added;
    return true;
}

bool CPDFXRef::SetEntry(int64_t objNum, const CPDFXRefEntry& entry)
{
    return table_.Put(objNum, entry);
}

// The free chain is walked by number: 0 stands for the head (object 0's
// next-free field), any other number for that free entry's next field.
int64_t CPDFXRef::ChainNext(int32_t link) const
{
    if (link == 0)
        return firstFree_;
    std::optional<CPDFXRefEntry> entry = table_.Get(link);
    return entry ? entry->position : 0;
}

void CPDFXRef::SetChainNext(int32_t link, int64_t next)
{
    if (link == 0) {
        firstFree_ = static_cast<int32_t>(next);
        return;
    }
    std::optional<CPDFXRefEntry> entry = table_.Get(link);
    entry->position = next;
    table_.Put(link, *entry);
}

void CPDFXRef::DeleteEntry(int64_t objNum)
{
    std::optional<CPDFXRefEntry> deleted = GetEntry(objNum);
    if (!deleted || !deleted->inUse)
        return;
    int32_t link = 0;
    // A chain longer than the entries held loops; it counts as broken.
    for (int32_t steps = 0; ChainNext(link) != 0 && ChainNext(link) < objNum; ++steps) {
        int64_t next = ChainNext(link);
        if (!GetEntry(next) || steps > table_.GetPresentCount())
            return;
        link = static_cast<int32_t>(next);
    }
    if (deleted->genNum < INT32_MAX)
        ++deleted->genNum;
    deleted->position = ChainNext(link);
    deleted->inUse = false;
    table_.Put(objNum, *deleted);
    SetChainNext(link, objNum);
}

bool CPDFXRef::UpdateEntry(int64_t objNum)
{
    std::optional<CPDFXRefEntry> updated = GetEntry(objNum);
    if (!updated)
        return false;
    if (updated->inUse)
        return true;
    int32_t link = 0;
    for (int32_t steps = 0; ChainNext(link) != objNum && ChainNext(link) != 0; ++steps) {
        int64_t next = ChainNext(link);
        if (!GetEntry(next) || steps > table_.GetPresentCount())
            return false;
        link = static_cast<int32_t>(next);
    }
    SetChainNext(link, updated->position);
    updated->position = 0;
    updated->inUse = true;
    table_.Put(objNum, *updated);
    return true;
}
