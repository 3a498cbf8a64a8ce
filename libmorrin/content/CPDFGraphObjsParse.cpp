// Reading content text into a content list (operators, operands, in-line
// image data) and storing a list into a content stream.
#include "content/CPDFGraphObj.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "content/CPDFExtOp.h"
#include "content/CPDFILImage.h"
#include "content/CPDFILImageOp.h"
#include "content/CPDFOpStack.h"
#include "content/CPDFPageDescOp.h"
#include "content/CPDFPathOp.h"
#include "content/CPDFShOp.h"
#include "content/CPDFTextOp.h"
#include "object/CPDFException.h"
#include "object/CPDFStream.h"

namespace {

const char kClassName[] = "CPDFGraphObjs";
const char kParseMethod[] = "Serialize";
// In-line image data is copied in pieces of this size.
constexpr int64_t kCopyPiece = 4096;

// "ioerror" and what ran out.
[[noreturn]] void ThrowIOError(const char* what)
{
    ThrowFormat(kClassName, kParseMethod, "ioerror: %s", what);
}

// "limitcheck" and the limit, in words.
[[noreturn]] void ThrowLimit(const char* what, int limit)
{
    ThrowFormat(kClassName, kParseMethod, "limitcheck: %s %d", what, limit);
}

void MoveTo(Load& in, int64_t position)
{
    if (in.Seek(position) != 0)
        ThrowIOError("the content stream ends before a position its in-line image names");
}

// Moves back to position, inside the buffer when it still holds it.
void MoveBack(Load& in, int64_t position)
{
    if (in.Back(static_cast<long>(in.Tell() - position)) < 0)
        MoveTo(in, position);
}

void SkipBlanks(Load& in)
{
    PSLoadFacade facade(&in);
    while (facade.SkipWhiteSpace() > 0 || facade.SkipComment() > 0) {
    }
}

bool StartsOperator(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"';
}

// How deep the brackets of the content nest while it is read.
class BracketDepth
{
public:
    void Count(const CPDFGraphObj& element)
    {
        const auto* op = dynamic_cast<const CPDFGraphOp*>(&element);
        if (!op)
            return;
        int32_t code = op->GetCode();
        if (element.GetKind() == CPDFGraphObj::kPageDescOp) {
            if (code == CPDFPageDescOp::k_q)
                Open(save_);
            else if (code == CPDFPageDescOp::k_Q)
                Close(save_);
            else if (code == CPDFPageDescOp::k_BMC || code == CPDFPageDescOp::k_BDC)
                Open(marked_);
            else if (code == CPDFPageDescOp::k_EMC)
                Close(marked_);
        } else if (element.GetKind() == CPDFGraphObj::kTextOp) {
            if (code == CPDFTextOp::k_BT)
                Open(text_);
            else if (code == CPDFTextOp::k_ET)
                Close(text_);
        }
    }

private:
    static void Open(int& depth)
    {
        if (++depth > CPDFGraphObjs::kMaxBracketNesting)
            ThrowLimit("q, BT or marked content nests deeper than", CPDFGraphObjs::kMaxBracketNesting);
    }
    // A closing bracket without an opening one is left to the reader of the content.
    static void Close(int& depth) { depth = std::max(depth - 1, 0); }

    int save_ = 0;
    int text_ = 0;
    int marked_ = 0;
};

// The byte at position, -1 beyond the data; the input is left behind it.
int ByteAt(Load& in, int64_t position)
{
    MoveTo(in, position);
    return in.Get();
}

// True when "EI" stands at position with white space before it and white
// space or the end of the data after it.
bool IsImageEnd(Load& in, int64_t position)
{
    if (position < 1 || !PSLoadFacade::IsWhiteSpace(ByteAt(in, position - 1)))
        return false;
    if (in.Get() != 'E' || in.Get() != 'I')
        return false;
    int after = in.Peek();
    return after < 0 || PSLoadFacade::IsWhiteSpace(after);
}

// Takes the white space that ends the ID keyword: CR (with a following LF), LF or space.
void TakeIDSeparator(Load& in)
{
    int c = in.Peek();
    if (c < 0)
        ThrowIOError("the content stream ends after ID, before its in-line image's data");
    if (c == '\r') {
        in.Get();
        int next = in.Peek();
        if (next < 0)
            ThrowIOError("the content stream ends after ID, before its in-line image's data");
        if (next == '\n')
            in.Get();
        return;
    }
    if (c != '\n' && c != ' ')
        ThrowReadFault(kClassName, kParseMethod, ReadFault::kImageDataSeparator, std::string(1, static_cast<char>(c)));
    in.Get();
}

// Where the data of a length the dictionary describes ends, when "EI"
// follows it (behind white space, which may be the data's own last byte);
// the position of that "EI" to eiPosition.
int64_t DescribedDataEnd(Load& in, const CPDFILImage& image, int64_t start, int64_t* eiPosition)
{
    int64_t length = image.GetExpectedLength(in.GetSize() - start);
    if (length < 0)
        return -1;
    MoveTo(in, start + length);
    PSLoadFacade(&in).SkipWhiteSpace();
    int64_t candidate = in.Tell();
    if (!IsImageEnd(in, candidate))
        return -1;
    *eiPosition = candidate;
    return start + length;
}

// The first "EI" from start on that ends the image: white space before
// it, white space or the end after it. Throws "ioerror" when none does.
int64_t FindImageEnd(Load& in, int64_t start)
{
    static const char kEI[] = "EI";
    for (int64_t from = start;;) {
        MoveTo(in, from);
        int64_t found = in.Find(kEI, 2);
        if (found < 0)
            ThrowIOError("the content stream ends inside an in-line image, with no EI after its data");
        if (IsImageEnd(in, found))
            return found;
        from = found + 2;
    }
}

// The data stops before a line end (CR LF, CR or LF) in front of "EI";
// any other white space there belongs to it.
int64_t SearchedDataEnd(Load& in, int64_t start, int64_t eiPosition)
{
    if (eiPosition == start)
        return start;
    int last = ByteAt(in, eiPosition - 1);
    if (last == '\n' && eiPosition - start >= 2 && ByteAt(in, eiPosition - 2) == '\r')
        return eiPosition - 2;
    return last == '\r' || last == '\n' ? eiPosition - 1 : eiPosition;
}

void CopyData(Load& in, int64_t start, int64_t end, CPDFILImage& image)
{
    MoveTo(in, start);
    char piece[kCopyPiece];
    for (int64_t left = end - start; left > 0;) {
        int64_t got = in.Read(piece, std::min(left, kCopyPiece));
        if (got <= 0)
            return;
        if (!image.AppendData(piece, static_cast<long>(got)))
            ThrowInternal(kClassName, kParseMethod, "CPDFStream::AppendData()");
        left -= got;
    }
}

// Reads the data behind ID into the image and leaves the input at "EI".
// The data runs for the length that the dictionary describes when "EI"
// follows it; otherwise up to the first "EI" between white space.
void ReadImageData(Load& in, CPDFILImage& image)
{
    TakeIDSeparator(in);
    int64_t start = in.Tell();
    int64_t eiPosition = -1;
    int64_t end = DescribedDataEnd(in, image, start, &eiPosition);
    if (end < 0) {
        eiPosition = FindImageEnd(in, start);
        end = SearchedDataEnd(in, start, eiPosition);
    }
    CopyData(in, start, end, image);
    MoveTo(in, eiPosition);
}

} // namespace

std::unique_ptr<CPDFGraphObj> CPDFGraphObjs::ParseOperator(Load& in, CPDFOpStack& stack)
{
    int64_t start = in.Tell();
    char token[PSLoadFacade::kTokenSize];
    if (!PSLoadFacade(&in).GetToken(token)) {
        MoveBack(in, start);
        return nullptr;
    }
    uint32_t code = strlen(token) > 4 ? 0 : PackOperatorCode(token);
    std::unique_ptr<CPDFGraphObj> element;
    if (code != 0) {
        if (!(element = CPDFPageDescOp::CreateFromStack(stack, code)) &&
            !(element = CPDFPathOp::CreateFromStack(code, stack)) &&
            !(element = CPDFTextOp::CreateFromStack(stack, code)) &&
            !(element = CPDFShOp::CreateFromStack(code, stack)) &&
            !(element = CPDFExtOp::CreateFromStack(code, stack)))
            element = CPDFILImageOp::CreateFromStack(code, stack);
    }
    if (!element)
        MoveBack(in, start);
    return element;
}

bool CPDFGraphObjs::Parse(Load& in, CPDFDoc* doc)
{
    CPDFOpStack stack;
    BracketDepth depth;
    for (;;) {
        SkipBlanks(in);
        if (in.Peek() < 0)
            return true;
        if (StartsOperator(in.Peek())) {
            if (std::unique_ptr<CPDFGraphObj> element = ParseOperator(in, stack)) {
                CPDFGraphObj* appended = Append(std::move(element));
                depth.Count(*appended);
                auto* image = appended->GetKind() == CPDFGraphObj::kILImageOp
                                  ? static_cast<CPDFILImageOp*>(appended)->GetImage()
                                  : nullptr;
                if (image)
                    ReadImageData(in, *image);
                continue;
            }
        }
        std::unique_ptr<CPDFObject> operand = CPDFObject::SerializeObject(doc, in);
        if (operand) {
            if (stack.GetCount() >= kMaxStackedOperands)
                ThrowLimit("more operands wait for their operator than", kMaxStackedOperands);
            stack.Push(std::move(operand));
            continue;
        }
        char token[PSLoadFacade::kTokenSize];
        if (!PSLoadFacade(&in).GetToken(token))
            return true;
        ThrowReadFault(kClassName, kParseMethod, ReadFault::kContentToken, token);
    }
}

// ---- content streams

bool CPDFGraphObjs::ParseContents(const CPDFStream& stream)
{
    std::unique_ptr<CPDFStream> scratch = stream.ScratchCopy();
    if (!scratch)
        ThrowInternal(kClassName, "ParseContents", "CPDFStream::Duplicate()");
    CPDFException error;
    if (!scratch->DecodeFilters(&error))
        throw error;
    RemoveAll();
    const char* data = scratch->GetData();
    if (!data)
        throw CPDFException(kClassName, "ParseContents", kRuntimeLibraryError);
    StrLoad in;
    if (!in.Open(data, scratch->GetDataLength()))
        throw CPDFException(kClassName, "ParseContents", kRuntimeLibraryError);
    return Parse(in, stream.GetDoc());
}

namespace {

// Drops Filter and DecodeParms without touching what they may reference:
// on empty data that is all decoding every filter would do.
void DropFilters(CPDFStream& stream)
{
    stream.TakeAtom("Filter");
    stream.TakeAtom("DecodeParms");
}

} // namespace

bool CPDFGraphObjs::UpdateContents(CPDFException* error, CPDFStream& stream) const
{
    StrStore store;
    try {
        if (!stream.SetData(nullptr, 0))
            throw CPDFException(kClassName, "UpdateContents", kRuntimeLibraryError, "");
        DropFilters(stream);
        if (!store.Open())
            throw CPDFException(kClassName, "UpdateContents", kRuntimeLibraryError, "");
        Serialize(store);
        int64_t size = store.GetSize();
        const char* bytes = store.GetBuffer();
        if (store.HasError() || !bytes || size < 0 || size > INT32_MAX)
            throw CPDFException(kClassName, "UpdateContents", kRuntimeLibraryError, store.GetErrorText());
        if (!stream.SetData(bytes, static_cast<long>(size)))
            throw CPDFException(kClassName, "UpdateContents", kRuntimeLibraryError, "");
        store.Close();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CPDFException& caught) {
        if (error)
            error->Assign(caught);
    } catch (...) {
        if (error)
            error->Set(kClassName, "UpdateContents", kInternalError, "");
    }
    store.Close();
    stream.SetData(nullptr, 0);
    DropFilters(stream);
    return false;
}
