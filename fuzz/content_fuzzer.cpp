// Fuzzes the content-stream parser and writer: the input is parsed as
// content; what parses is written, and the written text must read back into
// elements of the same kinds and codes (unless an in-line image's data
// disagrees with the length its dictionary describes).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Load.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFILImage.h"
#include "content/CPDFILImageOp.h"
#include "object/CPDFException.h"

namespace {

// Parses text; false when the parser refuses it.
bool ParseText(const uint8_t* data, size_t size, CPDFGraphObjs& list)
{
    StrLoad in;
    if (!in.Open(data, static_cast<int64_t>(size)))
        return false;
    try {
        return list.Parse(in, nullptr);
    } catch (const ErrorRecord&) {
        return false;
    }
}

std::string Written(const CPDFGraphObjs& list)
{
    StrStore out;
    out.Open();
    list.Serialize(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

// Kind and code of every element, flattened.
std::vector<int64_t> Shape(const CPDFGraphObjs& list)
{
    std::vector<int64_t> shape;
    for (const CPDFGraphObj* element : list) {
        const auto* op = dynamic_cast<const CPDFGraphOp*>(element);
        shape.push_back(static_cast<int64_t>(element->GetKind()) << 32 | (op ? uint32_t(op->GetCode()) : 0u));
    }
    return shape;
}

// True when an in-line image holds fewer or more bytes than its dictionary
// describes: read back, the described length may then reach a later EI.
bool HasAmbiguousImage(const CPDFGraphObjs& list)
{
    for (const CPDFGraphObj* element : list) {
        const auto* op = dynamic_cast<const CPDFILImageOp*>(element);
        const CPDFILImage* image = op ? op->GetImage() : nullptr;
        if (!image)
            continue;
        int64_t expected = image->GetExpectedLength(INT64_MAX);
        if (expected >= 0 && expected != image->GetDataLength())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPDFGraphObjs list;
    if (!ParseText(data, size, list))
        return 0;
    std::string text = Written(list);
    CPDFGraphObjs back;
    if (!ParseText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), back))
        abort();
    if (Shape(back) != Shape(list) && !HasAmbiguousImage(list))
        abort();
    return 0;
}
