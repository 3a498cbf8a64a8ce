// PDF streams: the framing of stream data in a file, deferred data, reading,
// writing, copying and the data setters.
#include "CPDFStream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "CPDFArray.h"
#include "CPDFException.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "base/TempHugeString.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFObjCipher.h"

namespace {

// Reads, holds, writes and copies a stream's dictionary together with its data. Parse finds where
// the data ends, by Length or by searching for the closing keyword, and ReadData then either
// brings the bytes into data_ or records only their place in the source file. LoadData resolves
// that deferred place, kept in fileOffset_ and fileLength_, before the bytes are handed out,
// appended to or encrypted, while WriteDeferred copies straight from the file. The data setters
// finish with UpdateLength, so the dictionary's Length follows the bytes.
const char kEndStream[] = "endstream";
// sizeof counts the terminating NUL, so one is taken off: 10 - 1 = 9 characters.
const long kEndStreamLength = sizeof kEndStream - 1;
// What stands between a stream's dictionary and its data when it is written.
const char kStreamStart[] = "\r\nstream\r\n";
// Reading, decrypting and copying work in pieces of this size.
const long kPieceSize = 4096;
// An object carries only the bit of its own class, so a test for kNumber alone would miss a Length
// that is already a CPDFInt.
const uint32_t kNumberMask = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// Shared by all streams. A negative value means that no limit is set and new buffers keep their
// own threshold.
std::atomic<long> memoryLimit{-1};

[[noreturn]] void ThrowStream(int code, const char* message)
{
    throw CPDFException("CPDFStream", "Serialize", code, message);
}

bool IsNamed(const CPDFObject* value, const char* text)
{
    return value && value->IsA(CPDFObject::kName) && static_cast<const CPDFName*>(value)->Is(text);
}

bool IsCrypt(const CPDFObject* filter)
{
    return IsNamed(filter, "Crypt");
}

// The number that frames the data; null when Length is missing or names no number.
const CPDFNumber* ResolvedLength(const CPDFStream& stream, CPDFDoc* doc)
{
    CPDFObject* length = stream.GetObj(doc, "Length");
    return length && length->IsA(kNumberMask) ? static_cast<const CPDFNumber*>(length) : nullptr;
}

// True when the next token is exactly text.
bool NextTokenIs(Load& in, const char* text)
{
    char token[PSLoadFacade::kTokenSize];
    PSLoadFacade facade(&in);
    // Comparing the whole token rejects a longer word that merely begins with text.
    return facade.GetToken(token) && strcmp(token, text) == 0;
}

// True when the input holds the keyword "endstream" right here, ended by
// white space, a delimiter or the end of the input; the input is left after it.
bool AtEndStream(Load& in)
{
    // Holds no terminating NUL, which is why the comparison below is by length.
    char keyword[kEndStreamLength];
    if (in.Read(keyword, kEndStreamLength) != kEndStreamLength || memcmp(keyword, kEndStream, kEndStreamLength) != 0)
        return false;
    // Only peeks, so the byte that ends the keyword stays in the input.
    int next = in.Peek();
    return next < 0 || !PSLoadFacade::IsRegular(next);
}

// Takes the keyword "stream".
void TakeStreamKeyword(Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kStreamKeyword, "CPDFStream");
    if (strcmp(token, "stream") != 0)
        ThrowReadFault("CPDFStream", "Serialize", ReadFault::kStreamKeyword, token);
}

// Takes the end of line after "stream": CR LF, LF or a lone CR. Blanks and
// tabs before it are passed over, as some producers write them.
void TakeStreamLineEnd(Load& in)
{
    int next = in.Peek();
    while (next == ' ' || next == '\t')
        next = in.SkipAndPeek();
    if (next < 0)
        ThrowEndOfData("CPDFStream", "Serialize", ReadFault::kStreamLineEnd);
    if (next == '\n') {
        in.Get();
        return;
    }
    if (next != '\r')
        ThrowReadFault("CPDFStream", "Serialize", ReadFault::kStreamLineEnd, std::string(1, static_cast<char>(next)));
    // After a CR the next byte is taken only if it is LF. With a lone CR that byte already belongs
    // to the data and must stay in the input.
    int after = in.SkipAndPeek();
    if (after < 0)
        ThrowIOError("CPDFStream", "Serialize", "the data ends at the CR after the keyword stream");
    if (after == '\n')
        in.Get();
}

// True when what follows the input's position ends an object: "endobj", the
// next object's header (an object whose "endobj" is missing) or the end of the input.
bool EndsObject(Load& in)
{
    // Kept because GetToken consumes the first token, which may be the object number of the next
    // header; ParseHeader has to start from before it.
    int64_t start = in.Tell();
    char token[PSLoadFacade::kTokenSize];
    PSLoadFacade facade(&in);
    if (!facade.GetToken(token) || strcmp(token, "endobj") == 0)
        return true;
    CPDFObjRef header;
    return in.Seek(start) == 0 && CPDFObjRef::ParseHeader(in, header);
}

// The position of the first "endstream" token at or after from that ends an
// object, the input left right after it; -1 when there is none. seen tells
// whether any "endstream" token stands there.
int64_t FindEndStream(Load& in, int64_t from, bool* seen)
{
    for (;;) {
        if (in.Seek(from) != 0)
            return -1;
        int64_t found = in.Find(kEndStream, kEndStreamLength);
        if (found < 0 || in.Seek(found) != 0)
            return -1;
        // The next search starts one byte past this hit, so a rejected hit is not found again and
        // the loop always advances.
        from = found + 1;
        // Find matches bytes anywhere, also within a longer word, so the hit must still prove to
        // be a whole token.
        if (!NextTokenIs(in, kEndStream))
            continue;
        *seen = true;
        // EndsObject reads past the keyword, so this position is kept to leave the input right
        // after it on success.
        int64_t afterKeyword = in.Tell();
        if (EndsObject(in)) {
            in.Seek(afterKeyword);
            return found;
        }
    }
}

// Without Length the data ends before the end of line that precedes
// "endstream": CR LF, else one CR or LF, else nothing.
int64_t DataEndBefore(Load& in, int64_t start, int64_t endStream)
{
    // Looks at no more bytes than the data has: with start 100 and endStream 101 only one byte is
    // read, and the CR LF case cannot apply.
    long before = static_cast<long>(std::min<int64_t>(2, endStream - start));
    char tail[2] = {0, 0};
    if (before <= 0 || in.Seek(endStream - before) != 0 || in.Read(tail, before) != before)
        return endStream;
    if (before == 2 && tail[0] == '\r' && tail[1] == '\n')
        return endStream - 2;
    // The byte directly before the keyword. Only one line end is dropped, so data ending in two
    // LFs keeps the first.
    char last = tail[before - 1];
    return last == '\r' || last == '\n' ? endStream - 1 : endStream;
}

} // namespace

// ---- construction and the document

void CPDFStream::SetMemoryLimit(long limit)
{
    // Affects only buffers made afterwards, since NewDataBuffer reads the limit once for each
    // buffer.
    memoryLimit = limit;
}

long CPDFStream::GetMemoryLimit()
{
    return memoryLimit;
}

std::unique_ptr<TempHugeString> CPDFStream::NewDataBuffer()
{
    auto buffer = std::make_unique<TempHugeString>();
    // Read once, so the test and the call below see the same value even if another thread changes
    // the limit. Zero is a limit too and is passed on.
    long limit = memoryLimit;
    if (limit >= 0)
        buffer->SetThreshold(limit);
    return buffer;
}

// data_ is made here and the other methods use it without a null test, so it must never become
// null.
CPDFStream::CPDFStream() : CPDFDict(kStream), data_(NewDataBuffer()) {}

CPDFStream::~CPDFStream() = default;

bool CPDFStream::SetDoc(CPDFDoc* doc)
{
    doc_ = doc;
    // An existing Length is left as it is; only a stream without one gets a direct 0.
    if (HasKey("Length"))
        return true;
    return SetObj(nullptr, "Length", std::make_unique<CPDFInt>(0));
}

void CPDFStream::Swap(CPDFStream& other, CPDFDoc* doc)
{
    CPDFDict::Swap(other);
    // The buffer and the deferred place must move together, as either may hold the data. Deferred
    // data is read from the source file of doc, so doc must be the document that the place refers
    // to.
    data_.swap(other.data_);
    std::swap(fileOffset_, other.fileOffset_);
    std::swap(fileLength_, other.fileLength_);
    doc_ = doc;
}

void CPDFStream::Clear()
{
    RemoveAll();
    data_->Clear();
    // Without this, the next LoadData would bring the old bytes back from the file.
    ForgetDeferred();
}

// ---- reading

std::unique_ptr<CPDFStream> CPDFStream::SerializeObject(CPDFDoc* doc, CPDFDict& dict, Load& in, const CPDFObjKey& key)
{
    auto stream = std::make_unique<CPDFStream>();
    stream->Parse(doc, dict, in, key);
    return stream;
}

void CPDFStream::Parse(CPDFDoc* doc, CPDFDict& dict, Load& in, const CPDFObjKey& key)
{
    SetRaw(true);
    doc_ = doc;
    TakeStreamKeyword(in);
    TakeStreamLineEnd(in);
    // Every later step seeks relative to this position, so it is taken right after the line end,
    // before anything else moves the input.
    int64_t start = in.Tell();
    if (start < 0)
        ThrowIOError("CPDFStream", "Serialize", "the position of the stream's data cannot be told");
    // Takes over dict's entries before Length is looked up, since ResolvedLength asks this
    // stream's own dictionary.
    CPDFDict::Swap(dict);
    const CPDFNumber* length = ResolvedLength(*this, doc_);
    int64_t after = -1;
    int64_t end = -1;
    bool trusted = length && EndsByLength(in, start, length->GetInt64(), &end, &after);
    if (!trusted)
        end = EndBeforeEndStream(in, start, &after);
    ReadData(in, start, end, key);
    // ReadData may have deferred the data without moving the input, or stopped at the end of the
    // data, so the input is placed behind the keyword explicitly.
    if (in.Seek(after) != 0)
        ThrowIOError("CPDFStream", "Serialize", "the input cannot go to the end of the keyword endstream");
    if (!HasKey("Length"))
        ThrowInternalFound("CPDFStream", "Serialize", "the stream's dictionary has no Length");
    // A Length that framed the data correctly keeps its value and only gains its integer type. A
    // wrong one is replaced by a direct integer with the count that was found.
    if (trusted)
        TypeLength();
    else if (!SetObj(nullptr, "Length", std::make_unique<CPDFInt>(end - start)))
        ThrowStream(kInternalError, "");
    TypeFileSpec();
}

int64_t CPDFStream::EndBeforeEndStream(Load& in, int64_t start, int64_t* after)
{
    bool seen = false;
    int64_t endStream = FindEndStream(in, start, &seen);
    // seen separates two failures for the message: keywords that do not close an object, and no
    // keyword at all.
    if (endStream < 0 && seen)
        ThrowStream(kInvalidFormat, "ioerror: no endstream that ends the object follows the stream's data: each is "
                                    "followed by neither endobj nor the next object's header");
    if (endStream < 0)
        ThrowStream(kInvalidFormat, "ioerror: no endstream follows the stream's data");
    *after = endStream + kEndStreamLength;
    // The returned end may lie up to two bytes before the keyword, while after points behind the
    // keyword.
    return DataEndBefore(in, start, endStream);
}

// Accepts the count only if the keyword follows the counted bytes. The count is compared with what
// remains of the input, so start + count cannot overflow: with size 5000 and start 1000, a count
// of 4001 is refused. end and after are written only on success.
bool CPDFStream::EndsByLength(Load& in, int64_t start, int64_t count, int64_t* end, int64_t* after)
{
    // Length bytes, white space (the end of line), "endstream". Comments are
    // not passed: "%" right after the data would hide the rest of it.
    if (count < 0 || count > in.GetSize() - start || in.Seek(start + count) != 0)
        return false;
    PSLoadFacade(&in).SkipWhiteSpace();
    if (!AtEndStream(in))
        return false;
    *end = start + count;
    *after = in.Tell();
    return true;
}

bool CPDFStream::CanDefer(Load& in) const
{
    // Data can be deferred only if LoadData can find it again later: the input must be a file with
    // a known window start, and its path must be the document's source path, which is what
    // LoadData opens.
    auto* file = dynamic_cast<FileLoad*>(&in);
    return file && doc_ && file->GetWindowStart() >= 0 && !HostOf(doc_)->GetSourcePath().IsEmpty() &&
           file->GetPath() == HostOf(doc_)->GetSourcePath();
}

// Decides for both reading and writing, so the two agree on which streams stay clear: those
// without a key, those whose first filter is Crypt, and metadata in a document that keeps it
// clear.
bool CPDFStream::IsCiphered(const CPDFObjKey& key) const
{
    if (!key.IsSet() || IsCrypt(GetFirstFilter(doc_, *this)))
        return false;
    return !(IsNamed(GetObj(doc_, "Type"), "Metadata") && doc_ && HostOf(doc_)->KeepsMetadataClear());
}

void CPDFStream::ReadData(Load& in, int64_t start, int64_t end, const CPDFObjKey& key)
{
    data_->Clear();
    ForgetDeferred();
    int64_t count = end - start;
    if (count <= 0)
        return;
    bool decrypt = IsCiphered(key);
    // Encrypted data is not deferred, because LoadData and WriteDeferred take the file's bytes as
    // they are and do not decrypt.
    if (!decrypt && CanDefer(in)) {
        // Positions in the input count from its window, while the deferred offset counts from the
        // start of the file: a window at 2000 and a start of 150 give 2150.
        fileOffset_ = static_cast<FileLoad&>(in).GetWindowStart() + start;
        fileLength_ = count;
        return;
    }
    CPDFObjCipher cipher;
    if (decrypt && !cipher.SetKey(key.material, key.bits))
        throw CPDFException("CPDFStream", "Serialize", kInternalError, "CPDFSecurityEndec::SetKey()");
    if (!GrowData(static_cast<long>(count)))
        throw CPDFException("CPDFStream", "Serialize", kInternalError, "TempHugeString::Reserve()");
    if (in.Seek(start) != 0)
        ThrowIOError("CPDFStream", "Serialize", "the input cannot go back to the start of the stream's data");
    char* buffer = data_->GetBuffer();
    // One cipher object takes the pieces in order. For 10000 bytes they are 4096, 4096 and 1808
    // long; a short read is an error.
    for (int64_t done = 0; done < count;) {
        int64_t piece = std::min<int64_t>(kPieceSize, count - done);
        if (in.Read(buffer + done, piece) != piece)
            ThrowIOError("CPDFStream", "Serialize", "the data ends inside the stream's data");
        if (decrypt)
            cipher.Crypt(reinterpret_cast<uint8_t*>(buffer + done), static_cast<long>(piece));
        done += piece;
    }
    // GrowData reserved one byte more than count for this terminator. The length is set last, once
    // all pieces have arrived.
    buffer[count] = 0;
    data_->SetLength(static_cast<long>(count));
}

void CPDFStream::TypeLength()
{
    CPDFObjRef reference;
    CPDFObject* length = GetObj(doc_, "Length", &reference);
    // Only an untyped number that came from a file is converted; one that is already a CPDFInt
    // stays.
    if (!length || !length->IsRaw() || length->GetType() != kNumber)
        return;
    auto typed = std::make_unique<CPDFInt>(*static_cast<CPDFNumber*>(length));
    bool indirect = reference.IsValid();
    // An indirect Length is replaced under its own reference through the document, a direct one in
    // the dictionary itself.
    if (!SetObj(indirect ? doc_ : nullptr, "Length", std::move(typed), indirect, &reference))
        ThrowStream(kInternalError, "");
}

// ---- deferred data

void CPDFStream::ForgetDeferred() const
{
    // Const, like LoadData, because loading changes where the bytes are kept and not what the
    // stream holds. A length of 0 is what makes LoadData return at once.
    fileOffset_ = -1;
    fileLength_ = 0;
}

bool CPDFStream::LoadData() const
{
    if (fileLength_ <= 0)
        return true;
    data_->Clear();
    FileLoad file;
    long count = static_cast<long>(fileLength_);
    // The order matters: doc_ is tested before its host is asked, and the buffer has room for
    // count bytes and the terminator before the read.
    bool loaded = doc_ && file.Open(HostOf(doc_)->GetSourcePath().GetText(), fileOffset_, fileLength_) &&
                  data_->Reserve(count + 1) && file.Read(data_->GetBuffer(), count) == count;
    file.Close();
    if (!loaded) {
        // Drops a partial read but keeps the deferred place, so a later call can try again.
        data_->Clear();
        return false;
    }
    data_->GetBuffer()[count] = 0;
    data_->SetLength(count);
    ForgetDeferred();
    return true;
}

// ---- writing

void CPDFStream::Serialize(Store& out, const CPDFObjKey& key) const
{
    // The dictionary goes out first, so Length must already match the data that follows.
    CPDFDict::Serialize(out, key);
    Put(out, kStreamStart, sizeof kStreamStart - 1);
    // Tested before the deferred case, since deferred bytes are unencrypted and must be loaded to
    // be encrypted.
    if (IsCiphered(key)) {
        WriteEncrypted(out, key);
    } else if (IsDeferred()) {
        WriteDeferred(out);
    } else if (data_->GetLength() > 0) {
        Put(out, data_->GetText(), data_->GetLength());
        // This line end is not counted in Length; EndsByLength passes it as white space. Empty
        // data gets none, because the line end after "stream" already precedes the closing
        // keyword.
        Put(out, "\r\n", 2);
    }
    Put(out, kEndStream, kEndStreamLength);
}

void CPDFStream::WriteEncrypted(Store& out, const CPDFObjKey& key) const
{
    // Writing fewer bytes than Length announces would break the file.
    if (!LoadData())
        ThrowStream(kInternalError, "CPDFStream::LoadData()");
    long count = data_->GetLength();
    if (count == 0)
        return;
    CPDFObjCipher cipher;
    if (!cipher.SetKey(key.material, key.bits))
        ThrowStream(kInternalError, "CPDFSecurityEndec::SetKey()");
    // Encryption works on a copy of each piece, so data_ stays unencrypted and the stream can be
    // used or written again.
    uint8_t piece[kPieceSize];
    for (long done = 0; done < count;) {
        long n = std::min(kPieceSize, count - done);
        memcpy(piece, data_->GetText() + done, static_cast<size_t>(n));
        cipher.Crypt(piece, n);
        Put(out, reinterpret_cast<const char*>(piece), n);
        done += n;
    }
    Put(out, "\r\n", 2);
}

void CPDFStream::WriteDeferred(Store& out) const
{
    // Copies through a small buffer and leaves data_ and the deferred place untouched, so writing
    // a large stream does not load it.
    FileLoad file;
    if (!doc_ || !file.Open(HostOf(doc_)->GetSourcePath().GetText(), fileOffset_, fileLength_))
        ThrowStream(kRuntimeLibraryError, doc_ ? file.GetErrorText() : "");
    char piece[kPieceSize];
    int64_t done = 0;
    while (done < fileLength_) {
        // A read may return fewer bytes than asked for; the loop goes on by what it got.
        int64_t got = file.Read(piece, std::min<int64_t>(kPieceSize, fileLength_ - done));
        // Running out early is an error, because the dictionary already written announces the full
        // length.
        if (got <= 0)
            ThrowStream(kRuntimeLibraryError, file.HasError() ? file.GetErrorText()
                                                              : "ioerror: the file ends inside the stream's data");
        Put(out, piece, static_cast<long>(got));
        done += got;
    }
    Put(out, "\r\n", 2);
}

// ---- copying

std::unique_ptr<CPDFObject> CPDFStream::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // The return type is spelled out because the lambda returns both nullptr and a CPDFStream
    // owner, from which no single type could be deduced.
    return FailSoft([&]() -> std::unique_ptr<CPDFObject> {
        auto copy = std::make_unique<CPDFStream>();
        // The dictionary is copied first, so that UpdateLength, reached through SetData, finds the
        // copied Length.
        if (!DuplicateTo(*copy, target, source, true) || !copy->DuplicateData(*this, target, source))
            return nullptr;
        return copy;
    });
}

std::unique_ptr<CPDFStream> CPDFStream::ScratchCopy() const
{
    auto copy = std::make_unique<CPDFStream>();
    // References are copied as references and still name the same objects, while direct values are
    // duplicated without a target document. One value that cannot be copied fails the whole copy.
    for (const CPDFDict::Entries::Entry& entry : GetEntries()) {
        const CPDFAtom* atom = entry.second;
        std::unique_ptr<CPDFAtom> value;
        if (atom && atom->IsRef())
            value = std::make_unique<CPDFObjRef>(*static_cast<const CPDFObjRef*>(atom));
        else if (atom && atom->IsObject())
            value = static_cast<const CPDFObject*>(atom)->Duplicate(nullptr, doc_);
        if (!value || !copy->SetAtom(entry.first, std::move(value)))
            return nullptr;
    }
    // SetDoc comes first and supplies a Length if the entries had none.
    if (!copy->SetDoc(doc_) || !copy->DuplicateData(*this, doc_, doc_))
        return nullptr;
    return copy;
}

bool CPDFStream::DuplicateData(const CPDFStream& source, CPDFDoc* target, CPDFDoc* sourceDoc)
{
    // Copying onto itself must stop here, since SetData clears the buffer before it reads the
    // source bytes.
    if (&source == this)
        return true;
    doc_ = target;
    // The deferred place can be shared only inside one document, because LoadData opens the source
    // file of the stream's own document. In any other case the source loads its bytes and they are
    // copied.
    if (source.IsDeferred() && target && target == sourceDoc && source.doc_ == target) {
        data_->Clear();
        fileOffset_ = source.fileOffset_;
        fileLength_ = source.fileLength_;
        return true;
    }
    if (!source.LoadData())
        return false;
    return SetData(source.data_->GetText(), source.data_->GetLength());
}

// ---- data

const char* CPDFStream::GetData() const
{
    // Null means that loading failed.
    if (!LoadData())
        return nullptr;
    return data_->GetText();
}

long CPDFStream::GetDataLength() const
{
    // A failed load also gives 0, so only GetData's null tells it from an empty stream.
    if (!LoadData())
        return 0;
    return data_->GetLength();
}

bool CPDFStream::GrowData(long n)
{
    long length = data_->GetLength();
    // Written as a subtraction so that length + n + 1 cannot overflow; the 1 is the room for a
    // terminator.
    if (n > LONG_MAX - length - 1)
        return false;
    if (data_->Reserve(length + n + 1))
        return true;
    // A buffer that could not move into its mapped file has lost its bytes.
    UpdateLength(data_->GetLength());
    return false;
}

bool CPDFStream::SetData(const void* bytes, long n)
{
    // Must precede AppendData, whose LoadData would otherwise read the old deferred bytes back in.
    // bytes must not point into this stream's own buffer, which is cleared before they are copied.
    ForgetDeferred();
    data_->Clear();
    return AppendData(bytes, n);
}

bool CPDFStream::AppendData(const void* bytes, long n)
{
    // Deferred bytes are loaded first, so that the new ones go behind them.
    if (!LoadData())
        return false;
    if (bytes && n > 0) {
        if (!GrowData(n))
            return false;
        data_->Append(static_cast<const char*>(bytes), n);
    }
    // Runs even when nothing was appended, so SetData with a null pointer empties the stream and
    // sets Length to 0.
    return UpdateLength(data_->GetLength());
}

bool CPDFStream::FillData(char byte, long n)
{
    // Forgets the old place for the same reason as SetData: AppendRepeated loads deferred data
    // before it appends.
    ForgetDeferred();
    data_->Clear();
    return AppendRepeated(byte, n);
}

bool CPDFStream::AppendRepeated(char byte, long n)
{
    if (!LoadData())
        return false;
    if (n > 0) {
        if (!GrowData(n))
            return false;
        data_->AppendChars(n, byte);
    }
    return UpdateLength(data_->GetLength());
}

bool CPDFStream::TakeData(std::unique_ptr<TempHugeString> buffer)
{
    ForgetDeferred();
    // The old buffer is freed with the parameter on return. buffer must not be null, since data_
    // is used on the next line.
    data_.swap(buffer);
    return UpdateLength(data_->GetLength());
}

bool CPDFStream::UpdateLength(long n)
{
    // Length is kept as a 32-bit integer, so a larger count is refused before the entry is
    // touched.
    if (n < 0 || n > INT32_MAX)
        return false;
    CPDFObjRef reference;
    CPDFObject* length = GetObj(doc_, "Length", &reference);
    // A missing Length, or one that is no number, is replaced by a direct integer.
    if (!length || !length->IsA(kNumberMask))
        return SetObj(nullptr, "Length", std::make_unique<CPDFInt>(static_cast<int32_t>(n)));
    // An indirect Length is an object of the document, which is asked first; if it refuses, the
    // number stays unchanged.
    if (doc_ && reference.IsValid() && !HostOf(doc_)->UpdateObj(reference))
        return false;
    // Changes the number in place, so it keeps its class and an indirect Length keeps its
    // reference.
    static_cast<CPDFNumber*>(length)->SetReadings(static_cast<int32_t>(n), static_cast<float>(n));
    return true;
}

// ---- entries

CPDFObject* CPDFStream::Get_Length(CPDFObjRef* reference) const
{
    return GetObj(doc_, "Length", reference);
}

CPDFObject* CPDFStream::Get_F(CPDFObjRef* reference) const
{
    return GetObj(doc_, "F", reference);
}

bool CPDFStream::Set_Length(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(doc_, "Length", std::move(value), indirect, reference);
}

bool CPDFStream::Set_F(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetObj(doc_, "F", std::move(value), indirect, reference);
}

bool CPDFStream::Set_Filter(std::unique_ptr<CPDFObject> value)
{
    return SetObj(nullptr, "Filter", std::move(value));
}

long CPDFStream::GetLength() const
{
    // Reports what the Length entry says, without loading data; GetDataLength counts the bytes
    // held. A missing or non-numeric entry gives -1, and a value beyond 32 bits is saturated.
    CPDFObject* length = Get_Length();
    if (!length || !length->IsA(kNumberMask))
        return -1;
    return static_cast<CPDFNumber*>(length)->GetInt();
}

CPDFObject* CPDFStream::GetFirstFilter(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* filter = dict.GetObj(doc, "Filter");
    if (!filter)
        return nullptr;
    if (filter->IsA(kName))
        return filter;
    // Only the first element of a filter array is returned, so IsCiphered recognizes Crypt only in
    // that place.
    if (filter->IsA(kArray))
        return static_cast<CPDFArray*>(filter)->GetObj(doc, 0);
    return nullptr;
}
