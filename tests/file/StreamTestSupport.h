// Helpers of the file-structure tests: streams as the object reader leaves them.
#pragma once

#include <memory>
#include <string>

#include "base/Load.h"
#include "object/CPDFStream.h"

namespace filetest {

// "<<dict /Length n>> stream data endstream" read through doc; null when the
// text is no stream.
inline std::unique_ptr<CPDFStream> ReadStream(CPDFDoc& doc, const std::string& dict, const std::string& data)
{
    std::string text = "<<" + dict + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data +
                       "\nendstream\nendobj";
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(&doc, in);
    if (!object || !object->IsA(CPDFObject::kStream))
        return nullptr;
    return std::unique_ptr<CPDFStream>(static_cast<CPDFStream*>(object.release()));
}

// A typed stream (CPDFXRefStream, CPDFObjStream) realized from ReadStream's
// result; null when either step fails.
template <class Typed>
std::unique_ptr<Typed> Realized(CPDFDoc& doc, const std::string& dict, const std::string& data)
{
    std::unique_ptr<CPDFStream> loaded = ReadStream(doc, dict, data);
    auto typed = std::make_unique<Typed>();
    if (!loaded || !typed->Realize(&doc, *loaded))
        return nullptr;
    return typed;
}

} // namespace filetest
