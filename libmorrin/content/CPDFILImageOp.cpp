// The in-line image operators: building the image at ID and writing the three operators.
#include "content/CPDFILImageOp.h"

#include "base/Store.h"
#include "content/CPDFILImage.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"

namespace {

const char kClassName[] = "CPDFILImageOp";
// Also named in failures raised while the image is built, so an error that mentions Serialize can
// come from CreateFromStack.
const char kMethodName[] = "Serialize";

// The failure of an image that cannot be built, saying why in words.
[[noreturn]] void ThrowRefused(const char* words)
{
    throw CPDFException(kClassName, kMethodName, kInvalidFormat, words);
}

// The operands on the stack, bottom first, as key and value pairs of dict.
void TakeDictionary(CPDFOpStack& stack, CPDFDict& dict)
{
    while (const CPDFObject* bottom = stack.Bottom()) {
        // The type is tested while the operand is still on the stack, so the error can refer to
        // it. The cast to CPDFName below relies on this test.
        if (bottom->GetType() != CPDFObject::kName)
            CPDFOpStack::ThrowTypecheck(kClassName, kMethodName, *bottom, ReadFault::kKey);
        std::unique_ptr<CPDFObject> key = stack.PopBottom();
        // An odd number of operands ends here: for /W 10 /H the key H has been popped and no value
        // is left.
        if (stack.IsEmpty())
            CPDFOpStack::ThrowUnderflow(kClassName, kMethodName);
        if (!dict.SetObj(nullptr, static_cast<const CPDFName&>(*key), stack.PopBottom()))
            ThrowRefused("an entry of the in-line image's dictionary cannot be stored");
    }
}

std::unique_ptr<CPDFILImage> BuildImage(CPDFOpStack& stack)
{
    CPDFStream parsed;
    TakeDictionary(stack, parsed);
    // Tested before Load so that a missing size gets its own message; Load would throw only an
    // empty record.
    if (!CPDFILImage::IsILImage(parsed))
        ThrowRefused("the in-line image's dictionary lacks W, H or BPC as a number");
    auto image = std::make_unique<CPDFILImage>();
    try {
        image->Load(parsed);
    } catch (const CPDFException&) {
        // Replaces the empty record thrown by Load with one that names the class and the reason.
        ThrowRefused("the in-line image's W, H or BPC cannot be taken as an integer");
    }
    return image;
}

} // namespace

CPDFILImageOp::CPDFILImageOp() : CPDFGraphOp(kILImageOp, "In-line Image Operator", kClassName) {}

std::unique_ptr<CPDFILImageOp> CPDFILImageOp::CreateFromStack(uint32_t packedCode, CPDFOpStack& stack)
{
    auto op = std::make_unique<CPDFILImageOp>();
    if (packedCode == PackOperatorCode("BI")) {
        op->SetOperator(kBI, "BI");
    } else if (packedCode == PackOperatorCode("EI")) {
        op->SetOperator(kEI, "EI");
    } else if (packedCode == PackOperatorCode("ID")) {
        op->SetOperator(kID, "ID");
        // BuildImage consumes the operands. If it throws, op is deleted and the operands already
        // popped are not put back.
        op->SetOperand(0, BuildImage(stack));
    } else {
        return nullptr;
    }
    return op;
}

CPDFILImage* CPDFILImageOp::GetImage() const
{
    // The cast rests on the state: CreateFromStack fills slot 0 only for ID, and with a
    // CPDFILImage.
    return GetState() == kID ? static_cast<CPDFILImage*>(GetOperand(0)) : nullptr;
}

uint32_t CPDFILImageOp::GetCategory() const
{
    // The unset state -1 lies below kBI and so gives 0.
    return GetState() >= kBI && GetState() <= kEI ? 32768 : 0;
}

void CPDFILImageOp::WriteImage(Store& out, const CPDFILImage& image) const
{
    for (const auto& entry : image.GetEntries()) {
        // Length is bookkeeping of the stream in memory, so it stays out of the content. An entry
        // without a value is dropped together with its key.
        if (!entry.second || entry.first.Is("Length"))
            continue;
        entry.first.Serialize(out);
        out.InsertChar(' ');
        if (entry.second->IsRef())
            static_cast<const CPDFObjRef*>(entry.second)->Serialize(out);
        else
            static_cast<const CPDFObject*>(entry.second)->Serialize(out);
        out.InsertChar(' ');
    }
    // The single space ends the operator; a reader takes the bytes after it as image data.
    out.InsertString("ID ");
    const char* data = image.GetData();
    long length = image.GetDataLength();
    // By now the entries and "ID " are in the store, so a failure here or in the write below
    // leaves partial output behind.
    if (!data)
        throw CPDFException(kClassName, kMethodName, kRuntimeLibraryError, out.GetErrorText());
    if (out.Write(data, length) != length)
        throw CPDFException(kClassName, kMethodName, kRuntimeLibraryError, out.GetErrorText());
}

void CPDFILImageOp::Serialize(Store& out) const
{
    // EI is written with a leading space because the data before it ends without a separator, and
    // the letters would otherwise run into its last byte.
    if (GetState() == kBI)
        out.InsertString("BI");
    else if (GetState() == kEI)
        out.InsertString(" EI");
    else if (const CPDFILImage* image = GetImage())
        WriteImage(out, *image);
    // The insert calls above are not checked one by one; this single check at the end covers them.
    CheckStore(out);
}
