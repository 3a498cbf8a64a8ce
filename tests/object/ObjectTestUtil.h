// Helpers of the object tests: reading and writing PDF syntax through memory
// streams, checking error records, comparing objects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"

namespace objtest {

// A new document; its registry already holds the page tree (1 0) and the catalog (2 0).
class CreatedDoc : public CPDFDoc
{
public:
    CreatedDoc() { EXPECT_TRUE(Create(nullptr, 1, 7)); }
};

// Reads one object from text.
inline std::unique_ptr<CPDFObject> Parse(const std::string& text, CPDFDoc* doc = nullptr,
                                         const CPDFObjKey& key = CPDFObjKey())
{
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    return CPDFObject::SerializeObject(doc, in, key);
}

template <class T>
std::unique_ptr<T> ParseAs(const std::string& text, uint32_t mask, CPDFDoc* doc = nullptr)
{
    std::unique_ptr<CPDFObject> object = Parse(text, doc);
    if (!object || !object->IsA(mask))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

inline std::string Write(const CPDFObject& object, const CPDFObjKey& key = CPDFObjKey())
{
    StrStore out;
    out.Open();
    object.Serialize(out, key);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

struct ErrorFields
{
    std::string className;
    std::string method;
    int code = 0;
    std::string message;
};

// The error record that action throws; code 0 when it throws none.
inline ErrorFields Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CPDFException& error) {
        return {error.className.ToString(), error.methodName.ToString(), error.code, error.message.ToString()};
    }
    return {};
}

inline ErrorFields ParseError(const std::string& text)
{
    return Thrown([&] { Parse(text); });
}

// Empty when a and b have the same class and value (numbers at the precision
// they are written with: exact when both were read), entries and elements
// compared recursively; else where they differ.
inline std::string Difference(const CPDFAtom* a, const CPDFAtom* b, const std::string& path = "")
{
    if (!a || !b)
        return a == b ? "" : path + ": one side missing";
    if (a->GetKind() != b->GetKind())
        return path + ": reference against direct object";
    if (a->IsRef()) {
        auto& ra = static_cast<const CPDFObjRef&>(*a);
        auto& rb = static_cast<const CPDFObjRef&>(*b);
        return ra == rb ? "" : path + ": other reference";
    }
    auto& oa = static_cast<const CPDFObject&>(*a);
    auto& ob = static_cast<const CPDFObject&>(*b);
    if (oa.GetType() != ob.GetType())
        return path + ": " + oa.GetTypeName() + " against " + ob.GetTypeName();
    switch (oa.GetType()) {
    case CPDFObject::kBool:
        return static_cast<const CPDFBool&>(oa).GetValue() == static_cast<const CPDFBool&>(ob).GetValue()
                   ? ""
                   : path + ": other boolean";
    case CPDFObject::kNull:
        return "";
    case CPDFObject::kNumber:
    case CPDFObject::kInteger:
    case CPDFObject::kReal: {
        auto& na = static_cast<const CPDFNumber&>(oa);
        auto& nb = static_cast<const CPDFNumber&>(ob);
        // Numbers as read keep their value exactly; computed ones to four decimals.
        bool exact = na.IsAsRead() && nb.IsAsRead();
        bool same = na.GetInt() == nb.GetInt() &&
                    (exact ? na.GetRealReading() == nb.GetRealReading()
                           : FormatReal(na.GetRealReading()) == FormatReal(nb.GetRealReading()));
        return same ? "" : path + ": other number";
    }
    case CPDFObject::kName:
        return static_cast<const CPDFName&>(oa) == static_cast<const CPDFName&>(ob)
                   ? ""
                   : path + ": other name";
    case CPDFObject::kString:
    case CPDFObject::kText: {
        auto& sa = static_cast<const CPDFString&>(oa);
        auto& sb = static_cast<const CPDFString&>(ob);
        bool same = TempString::Equals(sa, sb) && sa.IsLiteral() == sb.IsLiteral();
        return same ? "" : path + ": other string";
    }
    case CPDFObject::kArray: {
        auto& aa = static_cast<const CPDFArray&>(oa);
        auto& ab = static_cast<const CPDFArray&>(ob);
        if (aa.GetCount() != ab.GetCount())
            return path + ": other element count";
        for (int i = 0; i < aa.GetCount(); ++i) {
            std::string difference = Difference(aa.GetAtom(i), ab.GetAtom(i), path + "[" + std::to_string(i) + "]");
            if (!difference.empty())
                return difference;
        }
        return "";
    }
    case CPDFObject::kDictionary:
    case CPDFObject::kStream: {
        auto& da = static_cast<const CPDFDict&>(oa);
        auto& db = static_cast<const CPDFDict&>(ob);
        if (da.GetCount() != db.GetCount())
            return path + ": other entry count";
        for (const auto& entry : da.GetEntries()) {
            std::string difference =
                Difference(entry.second, db.GetAtom(entry.first), path + "/" + entry.first.ToString());
            if (!difference.empty())
                return difference;
        }
        if (oa.GetType() != CPDFObject::kStream)
            return "";
        auto& sa = static_cast<const CPDFStream&>(oa);
        auto& sb = static_cast<const CPDFStream&>(ob);
        bool same = std::string(sa.GetData(), sa.GetDataLength()) == std::string(sb.GetData(), sb.GetDataLength());
        return same ? "" : path + ": other stream data";
    }
    default:
        return path + ": unknown class";
    }
}

// A reference's text, as "N G R".
inline std::string RefText(const CPDFObjRef& reference)
{
    return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
}

// The number the document gives its next new object while it has no free one.
inline int32_t NextNumber(const CPDFDoc& doc)
{
    CPDFNumber* size = doc.GetTrailer() ? doc.GetTrailer()->Get_Size() : nullptr;
    return size ? size->GetInt() : -1;
}

} // namespace objtest
