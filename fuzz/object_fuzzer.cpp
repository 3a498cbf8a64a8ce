// Fuzzes the reader and writer of PDF object syntax: every object of the
// input is read and written; what it writes must read back, and from the
// second writing on, writing and reading must agree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"

namespace {

// The bytes the object writes.
std::string Written(const CPDFObject& object)
{
    StrStore out;
    out.Open();
    object.Serialize(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

std::unique_ptr<CPDFObject> ReadOne(Load& in)
{
    try {
        return CPDFObject::SerializeObject(nullptr, in);
    } catch (const CPDFException&) {
        return nullptr;
    }
}

// What the object writes after being read back from text; aborts when the
// text does not read. In a file an object is always followed by something,
// hence the line end.
std::string Rewritten(const std::string& text)
{
    std::string framed = text + "\r\n";
    StrLoad in;
    in.Open(framed.data(), static_cast<int64_t>(framed.size()));
    std::unique_ptr<CPDFObject> object = ReadOne(in);
    if (!object)
        abort();
    return Written(*object);
}

} // namespace

// A number outside the syntax (1e33) may change once on its first rewriting:
// its readings are taken from text the writer does not produce. From then on
// writing and reading agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StrLoad in;
    if (!in.Open(data, static_cast<int64_t>(size)))
        return 0;
    // A bounded number of objects: each read consumes at least one byte.
    for (int objects = 0; objects < 64; ++objects) {
        int64_t before = in.Tell();
        std::unique_ptr<CPDFObject> object = ReadOne(in);
        if (!object || in.Tell() <= before)
            break;
        std::string second = Rewritten(Written(*object));
        if (Rewritten(second) != second)
            abort();
    }
    return 0;
}
