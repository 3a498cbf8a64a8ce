// xrefcheck: the cross-reference check. Reads each PDF's own bytes (mapped, so
// large outputs cost no memory), walks its cross-reference sections from
// startxref along Prev (classic tables, cross-reference streams and the XRefStm
// of hybrid files) and checks that every in-use entry points at the header of
// its own object and generation inside the file, and that each section's
// trailer Size covers its entries. Prints "ok FILE" or "error FILE: message"
// per file and exits non-zero when any failed.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "ReaderCheck.h"
#include "base/Limits.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

namespace {

// A classic table entry: ten digits of offset, five of generation, the type
// and a two-byte line end.
constexpr int64_t kEntryBytes = 20;
constexpr int kOffsetDigits = 10;
constexpr int kGenerationDigits = 5;
// Fields are gathered into an int64_t one byte at a time, so a field wider than eight bytes would
// push its leading bytes out.
constexpr int kMaxStreamFieldWidth = 8;
// More digits could overflow 64 bits.
constexpr int kMaxOffsetDigits = 18;
// Declared as an array, not a pointer, so that sizeof yields the length of the text.
constexpr const char kStartXRef[] = "startxref";

using Failure = std::runtime_error;

// The whole file mapped read-only.
class MappedFile
{
public:
    explicit MappedFile(const char* path)
    {
        file_ = open(path, O_RDONLY);
        if (file_ < 0)
            throw Failure(std::string("cannot open: ") + strerror(errno));
        struct stat status;
        if (fstat(file_, &status) != 0)
            throw Failure(std::string("cannot read: ") + strerror(errno));
        size_ = status.st_size;
        // mmap refuses a length of zero, so an empty file is caught first and gets a message of
        // its own.
        if (size_ == 0)
            throw Failure("the file is empty");
        void* view = mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_PRIVATE, file_, 0);
        // mmap reports failure with MAP_FAILED, which is not null, so data_ is set only after this
        // test; the destructor takes any non-null data_ for a live mapping.
        if (view == MAP_FAILED)
            throw Failure(std::string("cannot map: ") + strerror(errno));
        data_ = static_cast<const uint8_t*>(view);
    }
    ~MappedFile()
    {
        if (data_)
            munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
        if (file_ >= 0)
            close(file_);
    }
    // A copy would unmap the same view and close the same descriptor a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* Data() const { return data_; }
    int64_t Size() const { return size_; }

private:
    int file_ = -1;
    int64_t size_ = 0;
    const uint8_t* data_ = nullptr;
};

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// What one section's trailer (or cross-reference stream) says.
struct Trailer
{
    // In all three fields -1 stands for "not given". ReadSection insists on a size; the other two
    // may stay at -1, and a prev of -1 ends the walk.
    int64_t size = -1;
    int64_t prev = -1;
    int64_t xrefStream = -1;
};

// The walk over one file's sections; every check throws a Failure with its message.
class XRefWalk
{
public:
    // Keeps pointers into the mapping and copies nothing here, so the MappedFile has to outlive
    // the walk.
    explicit XRefWalk(const MappedFile& file) : data_(file.Data()), size_(file.Size())
    {
        load_.Open(data_, size_);
    }

    // Follows the chain from the newest section to the oldest. ReadSection checks the entries of a
    // section as it reads them, so returning without an exception means that every section reached
    // has passed.
    void Run()
    {
        std::set<int64_t> visited;
        for (int64_t offset = FindStartXRef(); offset >= 0;) {
            // Without this a Prev that points back to an earlier stop would loop for ever, as with
            // sections at 900 and 400 that name each other.
            if (!visited.insert(offset).second)
                throw Failure("the Prev chain comes back to the section at byte " + std::to_string(offset));
            Trailer trailer = ReadSection(offset);
            // The stream of a hybrid file is checked as a section of its own, but its Prev is
            // dropped: the chain goes on from the table's trailer, which is held in a local
            // because the nested call overwrites section_ and highest_.
            if (trailer.xrefStream >= 0)
                ReadSection(trailer.xrefStream);
            offset = trailer.prev;
        }
    }

private:
    // The offset after the last "startxref" near the end of the file.
    int64_t FindStartXRef() const
    {
        // The terminating zero is not part of the keyword: 10 - 1 = 9 bytes.
        const int64_t keyword = sizeof(kStartXRef) - 1;
        const int64_t first = size_ > Limits::kFileSearch ? size_ - Limits::kFileSearch : 0;
        // Searches backwards so that the last keyword wins, since updates are appended to a PDF.
        // In a file shorter than the keyword the start is negative, the loop does not run and the
        // failure below is thrown.
        for (int64_t at = size_ - keyword; at >= first; --at) {
            if (memcmp(data_ + at, kStartXRef, keyword) != 0)
                continue;
            int64_t pos = SkipWhiteSpace(at + keyword);
            int64_t offset = ReadDigits(pos, kMaxOffsetDigits);
            if (offset < 0)
                throw Failure("startxref is not followed by an offset");
            return CheckedOffset(offset, "startxref");
        }
        throw Failure("no startxref near the end of the file");
    }

    // Returns the offset unchanged when it lies inside the file, otherwise throws with what as the
    // start of the message. A file of 500 bytes accepts 0 to 499.
    int64_t CheckedOffset(int64_t offset, const std::string& what) const
    {
        if (offset < 0 || offset >= size_)
            throw Failure(what + " " + std::to_string(offset) + " lies past the end of the file (" +
                          std::to_string(size_) + " bytes)");
        return offset;
    }

    Trailer ReadSection(int64_t offset)
    {
        // Set before anything is read, because Where and SectionFailure take the position for
        // their messages from here.
        section_ = offset;
        Trailer trailer = HasKeyword(offset, "xref") ? ReadTable(offset + 4) : ReadStream(offset);
        if (trailer.size < 0)
            throw SectionFailure("the trailer has no Size");
        // Size must exceed the highest object number: entries for objects 0 to 5 need a Size of at
        // least 6. A section without entries leaves highest_ at -1 and passes.
        if (highest_ >= trailer.size)
            throw Failure("object " + std::to_string(highest_) + ": not below the trailer's Size " +
                          std::to_string(trailer.size) + Where());
        // Checked here, while section_ still names the section that holds the value, so Run
        // receives either -1 or an offset inside the file.
        if (trailer.prev >= 0)
            CheckedOffset(trailer.prev, "Prev");
        if (trailer.xrefStream >= 0)
            CheckedOffset(trailer.xrefStream, "XRefStm");
        return trailer;
    }

    // ---- classic tables

    Trailer ReadTable(int64_t pos)
    {
        // Reset per section, since ReadSection compares the highest number with the Size of this
        // section alone.
        highest_ = -1;
        // A digit begins another subsection; anything else ends the entries and has to be the
        // trailer keyword. The entries are thus checked before Size is known, which is why
        // ReadSection compares the two afterwards.
        for (pos = SkipWhiteSpace(pos); IsDigit(At(pos));)
            pos = SkipWhiteSpace(ReadSubsection(pos));
        if (!HasKeyword(pos, "trailer"))
            throw SectionFailure("no trailer after the entries, at byte " + std::to_string(pos));
        return ReadTrailerDict(pos + 7);
    }

    // "first count" and count entries; the position after them.
    int64_t ReadSubsection(int64_t pos)
    {
        int64_t first = ReadDigits(pos, kOffsetDigits);
        // ReadDigits does not move the position, so the digits are counted again to step over
        // them.
        pos = SkipBlanks(pos + Digits(pos));
        int64_t count = ReadDigits(pos, kOffsetDigits);
        if (first < 0 || count < 0)
            throw SectionFailure("malformed subsection header at byte " + std::to_string(pos));
        pos = SkipWhiteSpace(pos + Digits(pos));
        // Dividing the bytes that remain avoids multiplying a count taken from the file. It also
        // guarantees 20 readable bytes to ReadEntry, which indexes them without a bounds check:
        // with 100 bytes left, a count of 6 fails because 100 / 20 = 5.
        if (count > (size_ - pos) / kEntryBytes)
            throw SectionFailure("the subsection of object " + std::to_string(first) + " runs past the end of the file");
        for (int64_t i = 0; i < count; ++i, pos += kEntryBytes)
            ReadEntry(first + i, pos);
        return pos;
    }

    // Layout by byte: offset 0-9, space 10, generation 11-15, space 16, type 17, line end 18-19,
    // as in "0000000017 00000 n" and its line end. The caller has made sure that all 20 bytes are
    // in the file.
    void ReadEntry(int64_t objNum, int64_t pos)
    {
        const uint8_t* entry = data_ + pos;
        int64_t offset = ReadDigits(pos, kOffsetDigits);
        int64_t generation = ReadDigits(pos + kOffsetDigits + 1, kGenerationDigits);
        const int type = entry[17];
        const bool lineEnd = (entry[18] == ' ' && (entry[19] == '\r' || entry[19] == '\n')) ||
                             (entry[18] == '\r' && entry[19] == '\n');
        // ReadDigits accepts fewer digits than its limit, so the exact widths are tested
        // separately; a shorter number would shift the columns after it.
        if (offset < 0 || Digits(pos) != kOffsetDigits || entry[10] != ' ' || generation < 0 ||
            Digits(pos + kOffsetDigits + 1) != kGenerationDigits || entry[16] != ' ' || (type != 'n' && type != 'f') ||
            !lineEnd)
            throw Failure("object " + std::to_string(objNum) + ": malformed entry at byte " + std::to_string(pos) +
                          Where());
        // Free entries count towards the highest number too, though they have no object header to
        // check.
        highest_ = std::max(highest_, objNum);
        if (type == 'n')
            CheckObject(objNum, generation, offset);
    }

    // The dictionary alone: "startxref" follows it, which is no stream.
    Trailer ReadTrailerDict(int64_t pos)
    {
        load_.Seek(pos);
        PSLoadFacade tokens(&load_);
        // White space and comments may alternate, so both are skipped until a round consumes
        // nothing. The facade works on load_ itself, which leaves load_ at the first byte of the
        // dictionary.
        while (tokens.SkipWhiteSpace() + tokens.SkipComment() > 0) {
        }
        if (load_.Peek() != '<')
            throw SectionFailure("the trailer is no dictionary");
        CPDFDict dict;
        try {
            dict.Parse(nullptr, load_);
        } catch (const CPDFException& error) {
            throw SectionFailure("the trailer does not read: " + readercheck::Describe(error));
        }
        Trailer trailer;
        trailer.size = Integer(dict, "Size");
        trailer.prev = Integer(dict, "Prev");
        trailer.xrefStream = Integer(dict, "XRefStm");
        return trailer;
    }

    // ---- cross-reference streams

    Trailer ReadStream(int64_t offset)
    {
        highest_ = -1;
        CPDFObjRef header;
        load_.Seek(offset);
        // The digit test ties the header to this very byte, whatever ParseHeader may be willing to
        // skip before it.
        if (!IsDigit(At(offset)) || !CPDFObjRef::ParseHeader(load_, header))
            throw SectionFailure("neither a cross-reference table nor a stream starts there");
        // ParseHeader has moved load_ past the header, so Tell gives the start of the object's
        // value. The unique_ptr owns the stream that the casts below merely point into.
        std::unique_ptr<CPDFObject> object = ParseObject(load_.Tell(), "the cross-reference stream");
        auto* stream = ObjectCast<CPDFStream>(object.get(), CPDFObject::kStream);
        auto* type = stream ? ObjectCast<CPDFName>(stream->GetObj(nullptr, "Type"), CPDFObject::kName) : nullptr;
        if (!type || !type->Is("XRef"))
            throw SectionFailure("neither a cross-reference table nor a stream starts there");
        CPDFException error;
        // Must come before ReadStreamEntries, which takes the data and its length as decoded
        // entries.
        if (!stream->DecodeFilters(&error))
            throw SectionFailure("the stream does not decode: " + readercheck::Describe(error));
        Trailer trailer;
        trailer.size = Integer(*stream, "Size");
        trailer.prev = Integer(*stream, "Prev");
        // Tested here as well as in ReadSection, because without an Index the Size serves as the
        // entry count.
        if (trailer.size < 0)
            throw SectionFailure("the stream has no Size");
        ReadStreamEntries(*stream, trailer.size);
        return trailer;
    }

    void ReadStreamEntries(const CPDFStream& stream, int64_t size)
    {
        int widths[3] = {0, 0, 0};
        auto* w = ObjectCast<CPDFArray>(stream.GetObj(nullptr, "W"), CPDFObject::kArray);
        for (int i = 0; w && i < 3 && i < w->GetCount(); ++i)
            widths[i] = static_cast<int>(ArrayInteger(*w, i));
        // The second width, that of the offset, must be at least 1, which also keeps entryWidth
        // above zero for the division below. ArrayInteger gives -1 for an unusable element, and
        // that fails here too.
        if (!w || w->GetCount() != 3 || widths[0] < 0 || widths[1] < 1 || widths[2] < 0 ||
            widths[0] > kMaxStreamFieldWidth || widths[1] > kMaxStreamFieldWidth || widths[2] > kMaxStreamFieldWidth)
            throw SectionFailure("the stream's W is unusable");
        const int64_t entryWidth = widths[0] + widths[1] + widths[2];
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
        const int64_t length = stream.GetDataLength();
        auto* index = ObjectCast<CPDFArray>(stream.GetObj(nullptr, "Index"), CPDFObject::kArray);
        // Index holds pairs of first object number and count; without it a single pair covers
        // objects 0 to Size - 1.
        const int pairs = index ? index->GetCount() / 2 : 1;
        // Runs on across the pairs, as the entries of all subsections lie one after another in the
        // data.
        int64_t pos = 0;
        for (int pair = 0; pair < pairs; ++pair) {
            int64_t first = index ? ArrayInteger(*index, 2 * pair) : 0;
            int64_t count = index ? ArrayInteger(*index, 2 * pair + 1) : size;
            // Division again instead of multiplication, so a huge count cannot overflow. pos stays
            // within length, as each accepted pair has been shown to fit.
            if (first < 0 || count < 0 || count > (length - pos) / entryWidth)
                throw SectionFailure("the stream holds fewer entries than its Index or Size declares");
            for (int64_t i = 0; i < count; ++i, pos += entryWidth) {
                // Values for fields of width 0: the type defaults to 1, an object in use, and the
                // others to 0. A field that has bytes is cleared first, or the default 1 would be
                // shifted into its value.
                int64_t fields[3] = {1, 0, 0};
                const uint8_t* entry = bytes + pos;
                for (int f = 0; f < 3; ++f) {
                    if (widths[f] > 0)
                        fields[f] = 0;
                    // Most significant byte first: with W [1 2 1] the bytes 01 01 F4 00 give type
                    // 1, offset 1 * 256 + 244 = 500 and generation 0.
                    for (int b = 0; b < widths[f]; ++b)
                        fields[f] = (fields[f] << 8) | *entry++;
                }
                highest_ = std::max(highest_, first + i);
                // Entries of other types, such as free objects and those inside object streams,
                // hold no file offset in the second field, so they count only towards highest_.
                if (fields[0] == 1)
                    CheckObject(first + i, fields[2], fields[1]);
            }
        }
    }

    // ---- objects

    // The entry of objNum says generation at offset: the file must hold that header there.
    void CheckObject(int64_t objNum, int64_t generation, int64_t offset)
    {
        const std::string entry = "object " + std::to_string(objNum) + ": ";
        if (offset >= size_)
            throw Failure(entry + "offset " + std::to_string(offset) + " lies past the end of the file (" +
                          std::to_string(size_) + " bytes)" + Where());
        CPDFObjRef header;
        load_.Seek(offset);
        if (!IsDigit(At(offset)) || !CPDFObjRef::ParseHeader(load_, header))
            throw Failure(entry + "offset " + std::to_string(offset) + " is not at an object header" + Where());
        // Catches offsets that land on some other header, or inside the right one: one byte late
        // at "12 0 obj" reads as object 2, not 12.
        if (header.objNum != objNum || header.genNum != generation)
            throw Failure(entry + "offset " + std::to_string(offset) + " holds object " + std::to_string(header.objNum) +
                          " " + std::to_string(header.genNum) + ", not " + std::to_string(objNum) + " " +
                          std::to_string(generation) + Where());
    }

    // Returns an object owned by the caller and never null: a read error and an empty result both
    // become a SectionFailure that begins with what.
    std::unique_ptr<CPDFObject> ParseObject(int64_t pos, const char* what)
    {
        load_.Seek(pos);
        try {
            std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(nullptr, load_);
            if (object)
                return object;
        } catch (const CPDFException& error) {
            throw SectionFailure(std::string(what) + " does not read: " + readercheck::Describe(error));
        }
        throw SectionFailure(std::string(what) + " is missing");
    }

    // A non-negative whole number under key, -1 when it is missing or anything else.
    static int64_t Integer(const CPDFDict& dict, const char* key)
    {
        return WholeNumber(dict.GetObj(nullptr, key));
    }
    static int64_t ArrayInteger(const CPDFArray& array, int index)
    {
        return WholeNumber(array.GetObj(nullptr, index));
    }
    static int64_t WholeNumber(CPDFObject* object)
    {
        auto* number = ObjectCast<CPDFNumber>(object, CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
        // Comparing both readings rejects fractions: 12.5 equals no whole number, while 12.0
        // passes as 12.
        if (!number || number->GetInt64() < 0 || number->GetRealReading() != static_cast<double>(number->GetInt64()))
            return -1;
        return number->GetInt64();
    }

    // ---- bytes

    int At(int64_t pos) const { return pos >= 0 && pos < size_ ? data_[pos] : -1; }

    bool HasKeyword(int64_t pos, const char* keyword) const
    {
        const int64_t length = static_cast<int64_t>(strlen(keyword));
        // The length test comes first so that memcmp stays inside the mapping. The byte after the
        // keyword must not be a regular character, so "xrefs" does not count as "xref".
        return pos + length <= size_ && memcmp(data_ + pos, keyword, length) == 0 &&
               !PSLoadFacade::IsRegular(At(pos + length));
    }

    int64_t SkipWhiteSpace(int64_t pos) const
    {
        while (pos < size_ && PSLoadFacade::IsWhiteSpace(data_[pos]))
            ++pos;
        return pos;
    }

    // Spaces within a line (a subsection header is one line).
    int64_t SkipBlanks(int64_t pos) const
    {
        while (At(pos) == ' ')
            ++pos;
        return pos;
    }

    // Stops at the end of the file without a test of its own, because At returns -1 there and that
    // is no digit.
    int Digits(int64_t pos) const
    {
        int count = 0;
        while (IsDigit(At(pos + count)))
            ++count;
        return count;
    }

    // The value of the digits at pos; -1 when there are none or more than maxDigits.
    int64_t ReadDigits(int64_t pos, int maxDigits) const
    {
        // The whole run of digits is counted, so a number that is too long is refused instead of
        // being cut to its first maxDigits digits.
        const int count = Digits(pos);
        if (count == 0 || count > maxDigits)
            return -1;
        int64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value * 10 + (data_[pos + i] - '0');
        return value;
    }

    std::string Where() const { return " (cross-reference section at byte " + std::to_string(section_) + ")"; }

    Failure SectionFailure(const std::string& message) const
    {
        return Failure("cross-reference section at byte " + std::to_string(section_) + ": " + message);
    }

    const uint8_t* data_;
    int64_t size_;
    // One read position shared by all parsing, so each reader seeks before it parses and none may
    // rely on where the last one stopped.
    StrLoad load_;
    int64_t section_ = -1;
    // Highest object number among the entries of the current section, -1 while there are none.
    int64_t highest_ = -1;
};

// The error message of the file, empty when its cross-reference is sound.
std::string Check(const char* path)
{
    // The exception becomes the returned text here. Failure is a runtime_error, so its message
    // arrives through the second handler; bad_alloc is caught before it because it is a
    // std::exception as well.
    try {
        // Declared before the walk that reads from it, and unmapped and closed on leaving the
        // block, also when the walk throws.
        MappedFile file(path);
        XRefWalk(file).Run();
        return "";
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return readercheck::CheckFiles(argc, argv, "xrefcheck", Check);
}
