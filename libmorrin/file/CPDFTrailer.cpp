// Trailers: the dictionary of a revision read, typed, made and written.
// A new trailer's Root is made in document/CPDFTrailerRoot.cpp.
#include <cinttypes>
#include <climits>
#include <cstring>

#include "CPDFFileStruct.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "file/CPDFEncrypt.h"
#include "file/CPDFFileHost.h"
#include "file/RawNumbers.h"
#include "object/CPDFArray.h"
#include "object/CPDFException.h"

namespace {

// Moves a trailer between its text form and the dictionary in dict_, with the offset that follows
// startxref kept apart in startXRef_. A trailer starts either from one of the Create overloads or
// from Serialize_Load, with Realize then turning the raw entries of a loaded one into typed
// objects. Each of these first stores the document in document_, which the getters, the setters
// and Serialize_Store depend on afterwards. Documents that are FDF or have no cross-reference
// table take shorter paths through loading, typing and writing.
[[noreturn]] void ThrowTrailer(int code, const char* message)
{
    throw CPDFException("CPDFTrailer", "Serialize", code, message);
}

} // namespace

// ---- making

bool CPDFTrailer::Create(CPDFDoc* doc, const CPDFTrailer* previous)
{
    document_ = doc;
    // Running out of memory becomes a false return here, while other exceptions pass through.
    // After a failure the entries set so far stay in dict_, so the trailer must not be used.
    try {
        if (!previous) {
            if (!Set_Size(std::make_unique<CPDFInt>(1)))
                return false;
            // With no document the catalog is made as for a plain PDF. A null catalog ends in
            // false before Set_Root, which otherwise stores it as an indirect object.
            std::unique_ptr<CPDFDict> catalog = CreateRoot(doc, doc && FileHostOf(doc)->IsFDF());
            return catalog && Set_Root(std::move(catalog), true);
        }
        for (const auto& entry : previous->dict_.GetEntries()) {
            if (!entry.second)
                continue;
            // A reference is copied as a reference, so the new revision keeps pointing at the same
            // object number. A direct object is duplicated, so that the two trailers never share
            // one.
            std::unique_ptr<CPDFAtom> copy;
            if (entry.second->IsRef())
                copy = std::make_unique<CPDFObjRef>(*static_cast<CPDFObjRef*>(entry.second));
            else
                copy = static_cast<CPDFObject*>(entry.second)->Duplicate(doc, previous->document_);
            if (!copy || !dict_.SetAtom(entry.first, std::move(copy)))
                return false;
        }
        // CPDFInt is built from 32 bits, so an offset such as 3000000000 is refused instead of
        // being cut to a wrong one.
        if (previous->startXRef_ < INT32_MIN || previous->startXRef_ > INT32_MAX)
            return false;
        // This comes after the copying because it must replace the Prev copied from the older
        // trailer, which names the revision before that one.
        return Set_Prev(std::make_unique<CPDFInt>(static_cast<int32_t>(previous->startXRef_)));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Copies the entries of a dictionary that already belongs to doc, which is why Duplicate gets doc
// as both target and source. Unlike the other overload it adds no Prev, and it throws when an
// entry cannot be copied or stored; it never returns false.
bool CPDFTrailer::Create(CPDFDoc* doc, const CPDFDict& source)
{
    document_ = doc;
    for (const auto& entry : source.GetEntries()) {
        if (!entry.second)
            continue;
        std::unique_ptr<CPDFAtom> copy;
        if (entry.second->IsRef())
            copy = std::make_unique<CPDFObjRef>(*static_cast<CPDFObjRef*>(entry.second));
        else
            copy = static_cast<CPDFObject*>(entry.second)->Duplicate(doc, doc);
        if (!copy || !dict_.SetAtom(entry.first, std::move(copy)))
            throw CPDFException("CPDFTrailer", "Create", kInternalError);
    }
    return true;
}

// ---- typing

bool CPDFTrailer::Realize(CPDFDoc* doc)
{
    document_ = doc;
    // An FDF trailer passes without a Size and keeps its entries as they were read.
    if (doc && FileHostOf(doc)->IsFDF())
        return true;
    if (!GetValue("Size", nullptr))
        return false;
    // The chain stops at the first entry that fails, leaving the later ones untyped.
    return TypeRawNumber(dict_, doc, "Size") && TypeRawNumber(dict_, doc, "Prev") &&
           TypeRawNumber(dict_, doc, "XRefStm") && CPDFEncrypt::TypeEntry(dict_, doc);
}

// ---- reading

void CPDFTrailer::LoadDict(CPDFDoc* doc, Load& in)
{
    document_ = doc;
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kTrailerKeyword, "CPDFTrailer");
    if (strcmp(token, "trailer") != 0)
        ThrowReadFault("CPDFTrailer", "Serialize", ReadFault::kTrailerKeyword, token);
    // The token read here is the "<" of "<<": the dictionary reader wants it back.
    CPDFObject::NextToken(in, token, ReadFault::kDictionary, "CPDFTrailer");
    if (in.Seek(in.Tell() - 1) != 0)
        ThrowTrailer(kInvalidFormat, "ioerror: the input cannot go back to the start of the trailer's dictionary");
    dict_.Parse(doc, in);
}

// Leaves startXRef_ untouched for an FDF document, and also when the next keyword is xref.
void CPDFTrailer::Serialize_Load(CPDFDoc* doc, Load& in)
{
    LoadDict(doc, in);
    if (doc && FileHostOf(doc)->IsFDF())
        return;
    char token[PSLoadFacade::kTokenSize];
    CPDFObject::NextToken(in, token, ReadFault::kStartXRef, "CPDFTrailer");
    // Another table follows at once, so this trailer has no offset of its own. The keyword is
    // already consumed and is not given back.
    if (strcmp(token, "xref") == 0)
        return;
    if (strcmp(token, "startxref") != 0)
        ThrowReadFault("CPDFTrailer", "Serialize", ReadFault::kStartXRef, token);
    CPDFObject::NextToken(in, token, ReadFault::kStartXRefOffset, "CPDFTrailer");
    startXRef_ = NumberText::IntegerValue<int64_t>(token);
    PSLoadFacade(&in).SkipWhiteSpace();
    // The marker is read as raw bytes because a percent sign starts a comment in PDF syntax. The
    // sixth byte stays zero to end the string, and input that stops early leaves a shorter string,
    // which fails the comparison.
    char eof[6] = {};
    in.Read(eof, 5);
    if (strcmp(eof, "%%EOF") != 0)
        ThrowReadFault("CPDFTrailer", "Serialize", ReadFault::kEndOfFile, eof);
}

// ---- writing

void CPDFTrailer::Serialize_Store(Store& out)
{
    out.InsertString("trailer\r\n");
    if (out.HasError())
        ThrowTrailer(kRuntimeLibraryError, out.GetErrorText());
    // A trailer without a document is written as if it had a table.
    bool hasXRef = !document_ || FileHostOf(document_)->HasXRef();
    if (hasXRef) {
        dict_.Serialize(out);
    } else {
        // Without a table Size means nothing: it is left out of the file only.
        std::unique_ptr<CPDFAtom> size = dict_.TakeAtom("Size");
        try {
            dict_.Serialize(out);
        } catch (...) {
            // Size goes back before the exception travels on, so a failed write leaves the
            // dictionary in memory with all its entries.
            if (size)
                dict_.SetAtom(CPDFName("Size"), std::move(size));
            throw;
        }
        if (size)
            dict_.SetAtom(CPDFName("Size"), std::move(size));
    }
    out.InsertString("\r\n");
    // The offset is printed as it stands, so startXRef_ must be set before the trailer is written.
    if (hasXRef)
        out.Printf("startxref\r\n%" PRId64 "\r\n", startXRef_);
    out.InsertString("%%EOF\r\n");
    if (out.HasError())
        ThrowTrailer(kRuntimeLibraryError, out.GetErrorText());
}

// ---- entries

CPDFObject* CPDFTrailer::GetValue(const char* key, CPDFObjRef* reference) const
{
    return dict_.GetObj(document_, key, reference);
}

bool CPDFTrailer::SetValue(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return dict_.SetObj(document_, key, std::move(value), indirect, reference);
}

// An entry may be stored as any of these number types, so the getters below accept all three.
static constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

CPDFNumber* CPDFTrailer::Get_Size(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetValue("Size", reference), kNumberTypes);
}

CPDFNumber* CPDFTrailer::Get_Prev(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetValue("Prev", reference), kNumberTypes);
}

CPDFNumber* CPDFTrailer::Get_XRefStm(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFNumber>(GetValue("XRefStm", reference), kNumberTypes);
}

CPDFDict* CPDFTrailer::Get_Root(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFDict>(GetValue("Root", reference), CPDFObject::kDictionary | CPDFObject::kStream);
}

CPDFDict* CPDFTrailer::Get_Info(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFDict>(GetValue("Info", reference), CPDFObject::kDictionary | CPDFObject::kStream);
}

CPDFEncrypt* CPDFTrailer::Get_Encrypt(CPDFObjRef* reference) const
{
    // Gives null unless the stored object really is a CPDFEncrypt; a plain dictionary under this
    // key does not count.
    return dynamic_cast<CPDFEncrypt*>(GetValue("Encrypt", reference));
}

CPDFArray* CPDFTrailer::Get_ID(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetValue("ID", reference), CPDFObject::kArray);
}

// Like the setters below that take a CPDFObject, this accepts any kind of object; the type is
// looked at only when the matching getter reads it.
bool CPDFTrailer::Set_Size(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Size", std::move(value), indirect, reference);
}

bool CPDFTrailer::Set_Prev(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Prev", std::move(value), indirect, reference);
}

bool CPDFTrailer::Set_Root(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Root", std::move(value), indirect, reference);
}

bool CPDFTrailer::Set_Info(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Info", std::move(value), indirect, reference);
}

bool CPDFTrailer::Set_Encrypt(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("Encrypt", std::move(value), indirect, reference);
}

bool CPDFTrailer::Set_XRefStm(std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference)
{
    return SetValue("XRefStm", std::move(value), indirect, reference);
}

// The identifier array is always stored directly in the trailer, so the caller gets no choice of
// an indirect object.
bool CPDFTrailer::Set_ID(std::unique_ptr<CPDFArray> value)
{
    return SetValue("ID", std::move(value), false, nullptr);
}
