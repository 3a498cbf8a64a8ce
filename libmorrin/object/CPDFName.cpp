// PDF names: construction, escapes, reading and writing.
#include "CPDFName.h"

#include <cstring>

#include "CPDFException.h"
#include "PDFLexical.h"
#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"

CPDFName::CPDFName() : CPDFObject(kName, "Name") {}

CPDFName::CPDFName(const char* text) : CPDFObject(kName, "Name")
{
    if (text)
        AssignCStr(text);
}

CPDFName::CPDFName(const char* bytes, long length) : CPDFObject(kName, "Name")
{
    if (bytes && length > 0)
        Assign(bytes, length);
}

CPDFName::CPDFName(const CPDFName& other) : CPDFObject(kName, "Name"), TempString(other)
{
    CopyFlagsFrom(other);
}

CPDFName& CPDFName::operator=(const CPDFName& other)
{
    if (this == &other)
        return *this;
    CopyFlagsFrom(other);
    TempString::operator=(other);
    return *this;
}

CPDFName::CPDFName(CPDFName&& other) noexcept : CPDFObject(kName, "Name"), TempString(std::move(other))
{
    CopyFlagsFrom(other);
}

CPDFName& CPDFName::operator=(CPDFName&& other) noexcept
{
    if (this == &other)
        return *this;
    CopyFlagsFrom(other);
    // Without a buffer of its own this name takes a short one inline: nothing is allocated.
    if (other.IsInline())
        TempString::Free();
    TempString::operator=(std::move(other));
    return *this;
}

CPDFName::~CPDFName() = default;

std::unique_ptr<CPDFName> CPDFName::CreateFromText(const char* text)
{
    return std::make_unique<CPDFName>(text);
}

std::unique_ptr<CPDFName> CPDFName::CreateFromName(const CPDFName& name)
{
    return std::make_unique<CPDFName>(name.GetText(), name.GetLength());
}

bool CPDFName::Is(const char* text) const
{
    if (!text)
        return false;
    size_t length = strlen(text);
    return static_cast<size_t>(GetLength()) == length && memcmp(GetText(), text, length) == 0;
}

void CPDFName::Serialize(Store& out, const CPDFObjKey&) const
{
    std::string text = EncodePDFName(GetText(), GetLength());
    long length = static_cast<long>(text.size());
    CheckWritten(out, static_cast<long>(out.Write(text.data(), length)), length);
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
        throw CPDFException("CPDFName", "Serialize", kInvalidFormat, "ioerror");
    if (first != '/')
        ThrowFormat("CPDFName", "Serialize", "invalidtoken: %c", first);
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
