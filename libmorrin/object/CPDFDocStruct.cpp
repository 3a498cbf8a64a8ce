// The shared steps of typed structures: failure signals, contents exchange
// and the make steps for numbers and rectangles.
#include "CPDFDocStruct.h"

#include <string>

#include "object/CPDFRect.h"
#include "object/CPDFStream.h"

void CPDFTyping::ThrowFailed(const char* className, const char* method)
{
    std::string message = std::string(className) + "::" + method + "() failed";
    throw CPDFException(className, method, kInternalError, message.c_str());
}

// An error record without a code: whoever records it reports a plain failure of its own.
void CPDFTyping::ThrowEmpty()
{
    throw CPDFException();
}

std::unique_ptr<CPDFObject> CPDFTyping::IntFromNumber(CPDFDoc*, CPDFObject& parsed)
{
    auto* number = ObjectCast<CPDFNumber>(&parsed, CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
    if (!number)
        return nullptr;
    return std::make_unique<CPDFInt>(*number);
}

std::unique_ptr<CPDFObject> CPDFTyping::RealFromNumber(CPDFDoc*, CPDFObject& parsed)
{
    auto* number = ObjectCast<CPDFNumber>(&parsed, CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
    if (!number)
        return nullptr;
    return std::make_unique<CPDFReal>(*number);
}

std::unique_ptr<CPDFObject> CPDFTyping::RectFromArray(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* array = ObjectCast<CPDFArray>(&parsed, CPDFObject::kArray);
    if (!array || array->GetCount() != 4)
        return nullptr;
    auto rect = std::make_unique<CPDFRect>();
    rect->SetOwner(doc);
    rect->Swap(*array);
    return rect;
}

void CPDFTyping::Exchange(CPDFDict& self, CPDFDict& other, CPDFDoc*)
{
    self.Swap(other);
}

void CPDFTyping::Exchange(CPDFArray& self, CPDFArray& other, CPDFDoc*)
{
    self.SwapElements(other);
}

void CPDFTyping::Exchange(CPDFStream& self, CPDFStream& other, CPDFDoc* doc)
{
    self.Swap(other, doc);
}
