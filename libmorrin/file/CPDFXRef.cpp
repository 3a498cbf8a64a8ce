// Cross-reference sections: the classic "xref" table read, rebuilt and
// written, and the chain of free entries.
#include <cinttypes>
#include <cstring>

#include "CPDFFileStruct.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "file/CPDFDoc.h"
#include "object/CPDFException.h"

namespace {

// The fewest bytes an entry line of a table can take: ten digits, five
// digits and a letter, each followed by one blank.
const int64_t kMinEntryBytes = 19;

[[noreturn]] void ThrowXRef(int code, const char* message)
{
    throw CPDFException("CPDFXRef", "Serialize", code, message);
}

[[noreturn]] void ThrowToken(const char* token)
{
    ThrowFormat("CPDFXRef", "Serialize", "invalidtoken: %s", token);
}

} // namespace

bool CPDFXRef::Create(CPDFDoc* doc, const CPDFXRef* previous, int64_t size)
{
    document_ = doc;
    table_.SetCount(0);
    firstFree_ = 0;
    if (!previous)
        return true;
    if (!table_.SetCount(size))
        return false;
    firstFree_ = previous->firstFree_;
    previous->table_.ForEach([this](int32_t objNum, const CPDFXRefEntry& entry) {
        if (!entry.inUse)
            table_.Put(objNum, std::make_unique<CPDFXRefEntry>(entry));
    });
    return true;
}

// ---- reading

void CPDFXRef::Serialize_Load(CPDFDoc* doc, Load& in)
{
    document_ = doc;
    if (doc && !doc->HasXRef())
        RebuildTable(doc, in);
    else
        ReadTable(doc, in);
}

void CPDFXRef::ReadTable(CPDFDoc*, Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, "CPDFXRef");
    if (strcmp(token, "xref") != 0)
        ThrowToken(token);
    for (;;) {
        int64_t before = in.Tell();
        CPDFObject::NextToken(in, token, "CPDFXRef");
        if (strcmp(token, "trailer") == 0) {
            if (in.Seek(before) != 0)
                ThrowXRef(kInvalidFormat, "ioerror");
            return;
        }
        int64_t first = NumberText::IntegerValue<int64_t>(token);
        if (first < 0 || first > kMaxObjNum)
            ThrowToken(token);
        CPDFObject::NextToken(in, token, "CPDFXRef");
        int64_t count = NumberText::IntegerValue<int64_t>(token);
        if (count < 0)
            ThrowToken(token);
        if (count == 0)
            continue;
        // Both checks come before the table grows: a count the rest of the
        // input cannot hold, or numbers beyond the limit, are refused outright.
        int64_t left = in.GetSize() - in.Tell();
        if (count > left / kMinEntryBytes || first + count - 1 > kMaxObjNum)
            ThrowToken(token);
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
    CPDFObject::NextToken(in, offsetToken, "CPDFXRef");
    // "trailer" inside a subsection is refused like any short field.
    if (strlen(offsetToken) != 10 || NumberText::IntegerValue<int64_t>(offsetToken) < 0)
        ThrowToken(offsetToken);
    int64_t offset = NumberText::IntegerValue<int64_t>(offsetToken);
    CPDFObject::NextToken(in, token, "CPDFXRef");
    if (strlen(token) != 5 || NumberText::IntegerValue<int64_t>(token) < 0)
        ThrowToken(token);
    int32_t genNum = static_cast<int32_t>(NumberText::IntegerValue<int64_t>(token));
    CPDFObject::NextToken(in, token, "CPDFXRef");
    bool inUse = strcmp(token, "n") == 0;
    if (!inUse && strcmp(token, "f") != 0)
        ThrowToken(token);
    if (objNum == 0) {
        firstFree_ = offset > kMaxObjNum ? -1 : static_cast<int32_t>(offset);
        return;
    }
    table_.Put(objNum, std::make_unique<CPDFXRefEntry>(CPDFXRefEntry::kClassic, objNum, genNum, offset, inUse));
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
        CPDFObject::NextToken(in, token, "CPDFXRef");
        if (strcmp(token, "trailer") == 0) {
            if (in.Seek(position) != 0)
                ThrowXRef(kInvalidFormat, "ioerror");
            break;
        }
        int64_t objNum = NumberText::IntegerValue<int64_t>(token);
        if (objNum < 0 || objNum > highest)
            ThrowToken(token);
        CPDFObject::NextToken(in, token, "CPDFXRef");
        int64_t genNum = NumberText::IntegerValue<int64_t>(token);
        if (genNum < 0 || genNum > INT32_MAX)
            ThrowToken(token);
        CPDFObject::NextToken(in, token, "CPDFXRef");
        if (strcmp(token, "obj") != 0)
            ThrowToken(token);
        CPDFObjRef reference(static_cast<int32_t>(objNum), static_cast<int32_t>(genNum));
        int64_t offset = position - doc->GetHeaderOffset();
        if (!doc->LoadObj(reference, offset)) {
            PSLoadFacade facade(&in);
            if (facade.GetToken(token))
                ThrowToken(token);
            ThrowXRef(kInvalidFormat, "ioerror");
        }
        if (objNum == 0)
            continue;
        if (objNum > table_.GetCount())
            table_.SetCount(objNum);
        table_.Put(objNum, std::make_unique<CPDFXRefEntry>(CPDFXRefEntry::kClassic, reference.objNum,
                                                           reference.genNum, offset, true));
    }
    FreeGaps();
}

void CPDFXRef::FreeGaps()
{
    firstFree_ = 0;
    CPDFXRefEntry* last = nullptr;
    for (int32_t objNum = 1; objNum <= table_.GetCount(); ++objNum) {
        if (table_.Get(objNum))
            continue;
        auto entry = std::make_unique<CPDFXRefEntry>(CPDFXRefEntry::kClassic, objNum, 1, 0, false);
        CPDFXRefEntry* added = entry.get();
        table_.Put(objNum, std::move(entry));
        if (last)
            last->position = objNum;
        else
            firstFree_ = objNum;
        last = added;
    }
}

// ---- writing

void CPDFXRef::Serialize_Store(Store& out) const
{
    if (document_ && !document_->HasXRef())
        return;
    out.InsertString("xref\r\n");
    if (out.HasError())
        ThrowXRef(kRuntimeLibraryError, out.GetErrorText());
    // Object 0 always opens the first run; an empty slot closes a run.
    int32_t runFirst = 0;
    int32_t runLength = 1;
    table_.ForEach([&](int32_t objNum, const CPDFXRefEntry&) {
        if (objNum == runFirst + runLength) {
            ++runLength;
            return;
        }
        WriteRun(out, runFirst, runLength);
        runFirst = objNum;
        runLength = 1;
    });
    WriteRun(out, runFirst, runLength);
}

void CPDFXRef::WriteRun(Store& out, int32_t first, int32_t length) const
{
    out.Printf("%ld %ld\r\n", static_cast<long>(first), static_cast<long>(length));
    for (int32_t objNum = first; objNum < first + length; ++objNum) {
        if (objNum == 0) {
            out.Printf("%010d %05d %c\r\n", firstFree_, 65535, 'f');
            continue;
        }
        const CPDFXRefEntry* entry = table_.Get(objNum);
        out.Printf("%010" PRId64 " %05d %c\r\n", entry->position, entry->genNum, entry->inUse ? 'n' : 'f');
    }
    if (out.HasError())
        ThrowXRef(kRuntimeLibraryError, out.GetErrorText());
}

// ---- entries

CPDFXRef::CPDFXRefEntry* CPDFXRef::GetEntry(int64_t objNum) const
{
    return table_.Get(objNum);
}

bool CPDFXRef::AddEntry(int32_t* objNum)
{
    int64_t added = static_cast<int64_t>(table_.GetCount()) + 1;
    if (!table_.SetCount(added))
        return false;
    auto number = static_cast<int32_t>(added);
    table_.Put(added, std::make_unique<CPDFXRefEntry>(CPDFXRefEntry::kClassic, number, 0, 0, true));
    if (objNum)
        *objNum = number;
    return true;
}

bool CPDFXRef::SetEntry(int64_t objNum, const CPDFXRefEntry& entry)
{
    if (objNum < 1 || objNum > table_.GetCount())
        return false;
    CPDFXRefEntry* held = table_.Get(objNum);
    if (held) {
        *held = entry;
        return true;
    }
    return table_.Put(objNum, std::make_unique<CPDFXRefEntry>(entry));
}

namespace {

// One link of the free chain: the head or a free entry's next number.
struct ChainLink
{
    int64_t Get() const { return entry ? entry->position : *head; }
    void Set(int64_t value) const
    {
        if (entry)
            entry->position = value;
        else
            *head = static_cast<int32_t>(value);
    }

    int32_t* head;
    CPDFXRef::CPDFXRefEntry* entry;
};

} // namespace

void CPDFXRef::DeleteEntry(int64_t objNum)
{
    CPDFXRefEntry* deleted = GetEntry(objNum);
    if (!deleted || !deleted->inUse)
        return;
    ChainLink link{&firstFree_, nullptr};
    // A chain longer than the entries held loops; it counts as broken.
    for (int32_t steps = 0; link.Get() != 0 && link.Get() < objNum; ++steps) {
        CPDFXRefEntry* next = GetEntry(link.Get());
        if (!next || steps > table_.GetPresentCount())
            return;
        link.entry = next;
    }
    if (deleted->genNum < INT32_MAX)
        ++deleted->genNum;
    deleted->position = link.Get();
    deleted->inUse = false;
    link.Set(objNum);
}

bool CPDFXRef::UpdateEntry(int64_t objNum)
{
    CPDFXRefEntry* updated = GetEntry(objNum);
    if (!updated)
        return false;
    if (updated->inUse)
        return true;
    ChainLink link{&firstFree_, nullptr};
    for (int32_t steps = 0; link.Get() != objNum && link.Get() != 0; ++steps) {
        CPDFXRefEntry* next = GetEntry(link.Get());
        if (!next || steps > table_.GetPresentCount())
            return false;
        link.entry = next;
    }
    link.Set(updated->position);
    updated->position = 0;
    updated->inUse = true;
    return true;
}
