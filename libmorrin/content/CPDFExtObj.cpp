// The external object's builder.
#include "content/CPDFExtObj.h"

#include "content/CPDFExtOp.h"

// Builds a content object from Do operators, each completed before the list takes ownership of it.
CPDFExtObj::CPDFExtObj() : CPDFContentObj(kExtObj, "External Object") {}

CPDFExtObj* CPDFExtObj::Add_Do(const char* name)
{
    auto op = std::make_unique<CPDFExtOp>();
    op->SetDo(name);
    Append(std::move(op));
    return this;
}
