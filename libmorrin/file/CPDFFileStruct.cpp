// The base of the file-structure parts, the header line and the body of a revision.
#include "CPDFFileStruct.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "base/Load.h"
#include "base/Store.h"
#include "file/CPDFFileHost.h"
#include "object/CPDFException.h"

// Reads and writes the version line of a PDF or FDF file and holds the indirect objects of one
// revision by number. Loading tries the line behind each "%" found near the start of the input
// until one scans as a version line, then hands the position of that "%" to the document as the
// base for its offsets. The body keeps objects in slots numbered from 1, each with a key of number
// and generation. Removing or replacing needs a matching generation, while SetObj gives the slot a
// new key.
CPDFFileStruct::~CPDFFileStruct() = default;

// ---- header

namespace {

const char kHeaderNotFound[] = "PDF Header not found: %PDF-n.m";
// Bytes of a header line kept, the line end dropped.
const long kHeaderLineSize = 256;

[[noreturn]] void ThrowHeader(int code, const char* message)
{
    throw CPDFException("CPDFHeader", "Serialize", code, message);
}

// Reads a decimal integer as "%ld" scans it: blanks, an optional sign, digits.
// Values beyond the 32-bit range are clamped.
bool ScanLong(const char*& text, int32_t& value)
{
    while (isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (!isdigit(static_cast<unsigned char>(*text)))
        return false;
    // Once past INT_MAX, further digits are skipped but not added, so the 64-bit product cannot
    // overflow: 99999999999 stops growing at 9999999999 and is clamped to 2147483647.
    int64_t magnitude = 0;
    for (; isdigit(static_cast<unsigned char>(*text)); ++text) {
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (*text - '0');
    }
    if (magnitude > INT_MAX)
        magnitude = INT_MAX;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// "%<kind>-major.minor" at the start of line; anything may follow.
bool ScanVersionLine(const char* line, const char* kind, int32_t& major, int32_t& minor)
{
    size_t kindLength = strlen(kind);
    if (line[0] != '%' || strncmp(line + 1, kind, kindLength) != 0 || line[1 + kindLength] != '-')
        return false;
    // For "%PDF-1.7" the kind has 3 characters, so the number starts at index 5, the "1".
    const char* text = line + 2 + kindLength;
    if (!ScanLong(text, major) || *text != '.')
        return false;
    ++text;
    return ScanLong(text, minor);
}

// The position of the next "%" at or after the input's position, consumed;
// -1 when none stands at a position up to limit.
int64_t FindPercent(Load& in, int64_t limit)
{
    for (;;) {
        // The limit is compared with the input's own position, so repeated calls during one load
        // share a single bound.
        int64_t position = in.Tell();
        if (position < 0 || position > limit)
            return -1;
        int c = in.Get();
        if (c < 0)
            return -1;
        if (c == '%')
            return position;
    }
}

} // namespace

void CPDFHeader::Serialize_Load(CPDFDoc* doc, Load& in)
{
    document_ = doc;
    for (;;) {
        int64_t percent = FindPercent(in, kSearchLimit);
        if (percent < 0)
            ThrowHeader(kInvalidFormat, kHeaderNotFound);
        char line[kHeaderLineSize];
        // FindPercent has consumed the "%", so the input goes back to it before the whole line is
        // read.
        if (in.Seek(percent) != 0 || in.GetLine(line, kHeaderLineSize, true, true) <= 0)
            ThrowHeader(kInvalidFormat, "ioerror: the line of the header cannot be read");
        int32_t major = 0;
        int32_t minor = 0;
        if (ScanVersionLine(line, "PDF", major, minor))
            fdf_ = false;
        else if (ScanVersionLine(line, "FDF", major, minor))
            fdf_ = true;
        else
            continue;
        SetVersion(major, minor);
        // Reached only after a line has matched, so a rejected "%" does not become the header
        // offset. Without a document the header is still read.
        if (doc)
            FileHostOf(doc)->SetHeaderOffset(percent);
        return;
    }
}

void CPDFHeader::Serialize_Store(Store& out) const
{
    out.Printf("%%%s-%ld.%ld\r\n", fdf_ ? "FDF" : "PDF", static_cast<long>(major_), static_cast<long>(minor_));
    // A comment of four bytes above 127 tells transfer tools that the file holds binary data.
    out.Printf("%%%s\r\n", "\xE2\xE3\xCF\xD3");
    if (out.HasError())
        ThrowHeader(kRuntimeLibraryError, out.GetErrorText());
}

// ---- body

bool CPDFBody::AddObj(std::unique_ptr<CPDFObject> object, CPDFObjRef* reference)
{
    if (!object)
        return false;
    // Numbering goes on from the count and does not reuse slots emptied by RemoveObj: with a count
    // of 5 the object becomes 6 0 even when slot 3 is empty.
    int64_t objNum = static_cast<int64_t>(table_.GetCount()) + 1;
    if (!table_.SetCount(objNum))
        return false;
    auto node = std::make_unique<Node>();
    node->key = CPDFObjRef(static_cast<int32_t>(objNum), 0);
    node->object = std::move(object);
    table_.Put(objNum, std::move(node));
    if (reference)
        *reference = CPDFObjRef(static_cast<int32_t>(objNum), 0);
    return true;
}

bool CPDFBody::SetObj(const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object)
{
    if (!reference.IsValid() || reference.objNum < 1 || reference.objNum > table_.GetCount() || !object)
        return false;
    Node* node = table_.Get(reference.objNum);
    if (!node) {
        auto fresh = std::make_unique<Node>();
        fresh->key = reference;
        fresh->object = std::move(object);
        return table_.Put(reference.objNum, std::move(fresh));
    }
    // The generation may change here: once 5 1 is stored over 5 0, GetObj finds nothing under 5 0.
    node->key = reference;
    // The object the node holds, handed in again: the node keeps owning it.
    if (node->object.get() == object.get())
        (void)object.release();
    else
        node->object = std::move(object);
    return true;
}

std::unique_ptr<CPDFObject> CPDFBody::RemoveObj(const CPDFObjRef& reference)
{
    if (!reference.IsValid())
        return nullptr;
    Node* node = table_.Get(reference.objNum);
    if (!node || node->key.genNum != reference.genNum)
        return nullptr;
    // Moved out before the node is taken from the table, so that the object does not go with its
    // node.
    std::unique_ptr<CPDFObject> object = std::move(node->object);
    table_.Take(reference.objNum);
    return object;
}

std::unique_ptr<CPDFObject> CPDFBody::ReplaceObj(const CPDFObjRef& reference, std::unique_ptr<CPDFObject> object)
{
    if (!GetObj(reference) || !object)
        return nullptr;
    Node* node = table_.Get(reference.objNum);
    // The key is untouched, so the new object answers to the same reference. After the swap the
    // parameter owns the old object, which is handed to the caller.
    std::swap(node->object, object);
    return object;
}
