// Fuzzes the resource factories: the input's objects are registered as a
// document's objects 3, 4, 5 ...; the first, a Resources dictionary, is
// typed, written out and copied into another document with all it reaches.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Load.h"
#include "base/Store.h"
#include "document/CPDFResDict.h"
#include "object/CPDFException.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

// As many objects as a seed needs, and few enough to stay fast.
constexpr int kMaxObjects = 48;

std::unique_ptr<CPDFObject> ReadOne(CPDFDoc& doc, Load& in)
{
    try {
        return CPDFObject::SerializeObject(&doc, in);
    } catch (const ErrorRecord&) {
        return nullptr;
    }
}

void Write(const CPDFObject& object)
{
    StrStore out;
    out.Open();
    try {
        object.Serialize(out);
    } catch (const ErrorRecord&) {
        // A stream whose data cannot be had is refused by the writer; that is no fault.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPDFDoc doc;
    if (!doc.Create(nullptr, 1, 7))
        abort();
    StrLoad in;
    if (!in.Open(data, static_cast<int64_t>(size)))
        return 0;
    std::vector<CPDFObjRef> references;
    for (int count = 0; count < kMaxObjects; ++count) {
        int64_t before = in.Tell();
        std::unique_ptr<CPDFObject> object = ReadOne(doc, in);
        if (!object || in.Tell() <= before)
            break;
        CPDFObjRef reference;
        if (!doc.RegistObj(std::move(object), &reference))
            abort();
        references.push_back(reference);
    }
    if (references.empty())
        return 0;
    auto* parsed = ObjectCast<CPDFDict>(doc.GetObj(references[0]), CPDFObject::kDictionary);
    if (!parsed)
        return 0;
    auto resources = std::make_unique<CPDFResDict>();
    if (!resources->Load(&doc, *parsed))
        return 0;
    Write(*resources);
    for (const CPDFObjRef& reference : references) {
        if (CPDFObject* object = doc.GetObj(reference))
            Write(*object);
    }
    CPDFDoc target;
    if (!target.Create(nullptr, 1, 7))
        abort();
    if (std::unique_ptr<CPDFObject> copy = resources->Duplicate(&target, &doc))
        Write(*copy);
    return 0;
}
