// PDF names: construction, escapes, reading and writing.
#include "CPDFName.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "CPDFException.h"
#include "PDFLexical.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"

// Every dictionary entry holds a name: the object header and a short name share 24 bytes.
static_assert(sizeof(CPDFName) == 24, "a dictionary entry stays 32 bytes");
static_assert(CPDFName::kInlineLength <= 0xFF, "an inline length fits its byte and differs from kOnHeap");

CPDFName& CPDFName::operator=(const CPDFName& other)
{
    if (this == &other)
        return *this;
    CopyFlagsFrom(other);
    if (other.IsInline()) {
        Free();
        packed_ = other.packed_;
        SetOwnBit(other.IsPlain());
        return *this;
    }
    Assign(other.GetText(), other.GetLength());
    return *this;
}

void CPDFName::FreeBlock()
{
    delete[] Block();
}

void CPDFName::Assign(const char* bytes, long length)
{
    if (!bytes || length < 0)
        length = 0;
    if (static_cast<unsigned long>(length) >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("CPDFName: name too long");
    if (length < kInlineLength) {
        // The bytes may be this name's own (a self-assignment of a long name).
        char copy[kInlineLength];
        memcpy(copy, bytes, static_cast<size_t>(length));
        Free();
        SetShort(copy, static_cast<size_t>(length));
        return;
    }
    const auto blockLength = static_cast<uint32_t>(length);
    char* block = new char[kBlockHeader + static_cast<size_t>(length) + 1];
    memcpy(block, &blockLength, sizeof blockLength);
    memcpy(block + kBlockHeader, bytes, static_cast<size_t>(length));
    block[kBlockHeader + static_cast<size_t>(length)] = 0;
    Free();
    memcpy(packed_.bytes + kBlockAt, &block, sizeof block);
    packed_.size = kOnHeap;
    SetOwnBit(IsPlainPDFName(block + kBlockHeader, static_cast<size_t>(length)));
}

std::unique_ptr<CPDFName> CPDFName::CreateFromText(const char* text)
{
    return std::make_unique<CPDFName>(text);
}

std::unique_ptr<CPDFName> CPDFName::CreateFromName(const CPDFName& name)
{
    return std::make_unique<CPDFName>(name.GetText(), name.GetLength());
}

void CPDFName::Serialize(Store& out, const CPDFObjKey&) const
{
    // Most names are encoded straight into the store's buffer.
    CheckStore(out);
    if (char* text = out.Reserve(static_cast<int64_t>(GetFormRoom()))) {
        out.Commit(PlaceForm(text));
        return;
    }
    const char* bytes;
    uint32_t length;
    View(bytes, length);
    std::string text = EncodePDFName(bytes, static_cast<long>(length));
    Put(out, text.data(), static_cast<long>(text.size()));
}

std::unique_ptr<CPDFObject> CPDFName::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFName>(*this);
}

void CPDFName::Encode()
{
    std::string text = EncodePDFName(GetText(), GetLength());
    Assign(text.data(), static_cast<long>(text.size()));
}

void CPDFName::Decode()
{
    std::string text = DecodePDFName(GetText(), GetLength());
    Assign(text.data(), static_cast<long>(text.size()));
}

// A byte that ends a name: white space or a delimiter.
static bool EndsName(int c)
{
    return c == 0 || !PSLoadFacade::IsRegular(c);
}

void CPDFName::Parse(Load& in)
{
    int first = in.Get();
    if (first < 0)
        ThrowEndOfData("CPDFName", "Serialize", ReadFault::kName);
    if (first != '/')
        ThrowReadFault("CPDFName", "Serialize", ReadFault::kName, std::string(1, static_cast<char>(first)));
    std::string fileForm("/");
    char piece[256];
    int filled = 0;
    for (;;) {
        // The end of the data ends a name as white space does (the last
        // value of an object stream may be a name).
        int c = in.Peek();
        if (c < 0 || EndsName(c))
            break;
        piece[filled++] = static_cast<char>(in.Get());
        if (filled == sizeof piece) {
            fileForm.append(piece, sizeof piece);
            filled = 0;
        }
    }
    fileForm.append(piece, static_cast<size_t>(filled));
    std::string name = DecodePDFName(fileForm.data(), static_cast<long>(fileForm.size()));
    Assign(name.data(), static_cast<long>(name.size()));
    SetRaw(true);
}

std::unique_ptr<CPDFName> CPDFName::SerializeObject(Load& in)
{
    auto name = std::make_unique<CPDFName>();
    name->Parse(in);
    return name;
}
