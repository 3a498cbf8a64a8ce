// The content operations of a page: merging another document's page into a
// fresh page, adding a content stream, and the decoded content as one stream.
#include <memory>
#include <new>
#include <vector>

#include "content/CPDFGraphObj.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"
#include "object/CPDFStream.h"

namespace {

// The page's resource dictionary, own or inherited. A node of the page tree
// that was reached before it was typed holds its Resources as read, so the
// plain dictionary is taken when there is no typed one.
CPDFDict* FindResources(const CPDFPage& page, CPDFObjRef* reference)
{
    if (CPDFResDict* typed = page.Get_Resources(reference))
        return typed;
    CPDFObject* own = page.GetObj(page.GetOwner(), "Resources", reference);
    if (!own)
        own = page.GetInheritedObj("Resources", reference);
    return ObjectCast<CPDFDict>(own, CPDFObject::kDictionary);
}

// The content streams of page in order: its single stream or the elements
// of its array. A null, or an object the file does not define, holds no
// content; a value that cannot be loaded, or is no stream, throws.
std::vector<CPDFObject*> SourceContents(const CPDFPage& page)
{
    std::vector<CPDFObject*> streams;
    CPDFObject* contents = page.FindAttr("Contents", false);
    if (!contents)
        return streams;
    auto* array = ObjectCast<CPDFArray>(contents, CPDFObject::kArray);
    if (!array) {
        streams.push_back(contents);
    } else {
        for (int i = 0; i < array->GetCount(); ++i) {
            if (CPDFObject* element = HostOf(page.GetOwner())->ResolveElement(*array, i))
                streams.push_back(element);
        }
    }
    for (CPDFObject* stream : streams) {
        if (!stream->IsA(CPDFObject::kStream))
            CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
    }
    return streams;
}

// A new stream of doc holding the single operator q (or Q), pushed behind
// the array's elements as a new indirect object.
void PushBracket(CPDFDoc* doc, CPDFArray& contents, bool save)
{
    CPDFGraphObjs list;
    if (save)
        list.Add_q();
    else
        list.Add_Q();
    auto stream = std::make_unique<CPDFStream>();
    if (!stream->SetDoc(doc) || !list.UpdateContents(nullptr, *stream))
        ThrowInternal("CPDFPage", "Concatenate", "CPDFGraphObjs::UpdateContents()");
    if (!contents.PushObj(doc, std::move(stream), true))
        CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
}

// Copies one content stream of source into doc as a new indirect element of contents.
void PushCopy(CPDFDoc* doc, CPDFDoc* sourceDoc, const CPDFObject& stream, CPDFArray& contents)
{
    std::unique_ptr<CPDFObject> copy = stream.Duplicate(doc, sourceDoc);
    if (!copy || !contents.PushObj(doc, std::move(copy), true))
        CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
}

// A copy of stream bound to doc: every entry and the data.
std::unique_ptr<CPDFStream> CopyStream(const CPDFStream& stream, CPDFDoc* doc)
{
    auto copy = std::make_unique<CPDFStream>();
    if (!copy->SetDoc(doc) || !stream.DuplicateTo(*copy, doc, stream.GetDoc(), true) ||
        !copy->DuplicateData(stream, doc, stream.GetDoc()))
        return nullptr;
    return copy;
}

// The decoded data of stream, appended to output (with a space behind when
// spaced). False with error filled when decoding fails.
bool AppendDecoded(const CPDFStream& stream, CPDFStream& output, bool spaced, CPDFException& error)
{
    std::unique_ptr<CPDFStream> scratch = CopyStream(stream, stream.GetDoc());
    if (!scratch)
        throw CPDFException("CPDFPage", "GetContents", kInternalError, "");
    if (!scratch->DecodeFilters(&error))
        return false;
    if (!output.AppendData(scratch->GetData(), scratch->GetDataLength()))
        throw CPDFException("CPDFPage", "GetContents", kInternalError, "");
    if (spaced && !output.AppendData(" ", 1))
        throw CPDFException("CPDFPage", "GetContents", kInternalError, "");
    return true;
}

} // namespace

bool CPDFPage::Concatenate(const CPDFPage& source)
{
    CPDFDoc* doc = GetOwner();
    CPDFDoc* sourceDoc = source.GetOwner();
    if (!doc || !sourceDoc)
        return false;
    CPDFObjRef resourcesRef;
    CPDFDict* resources = FindResources(*this, &resourcesRef);
    if (!resources)
        return false;
    if (resourcesRef.IsValid() && !HostOf(doc)->UpdateObj(resourcesRef))
        return false;
    return CPDFTyping::Guard([&] {
        // Everything is looked up before anything is built: a value that is
        // there but cannot be loaded throws, and lost content is a failure,
        // never a blank page. A page without Resources anywhere has an empty
        // resource dictionary.
        auto* sourceResources = ObjectCast<CPDFDict>(source.FindAttr("Resources", true), kDictionary);
        std::vector<CPDFObject*> sourceStreams = SourceContents(source);
        if (!Get_Contents() && !Set_Contents(std::make_unique<CPDFArray>()))
            CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
        auto* contents = ObjectCast<CPDFArray>(Get_Contents(), kArray);
        if (!contents)
            CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
        PushBracket(doc, *contents, true);
        if (sourceResources && !sourceResources->DuplicateTo(*resources, doc, sourceDoc, true))
            CPDFTyping::ThrowFailed("CPDFPage", "Concatenate");
        for (CPDFObject* stream : sourceStreams)
            PushCopy(doc, sourceDoc, *stream, *contents);
        PushBracket(doc, *contents, false);
        return true;
    });
}

bool CPDFPage::AddContents(const CPDFStream* stream, bool append)
{
    CPDFDoc* doc = GetOwner();
    if (!doc)
        return false;
    return CPDFTyping::Guard([&] {
        CPDFObjRef reference;
        CPDFObject* contents = Get_Contents(&reference);
        if (!contents) {
            if (!stream)
                return true;
            std::unique_ptr<CPDFStream> copy = CopyStream(*stream, doc);
            return copy && Set_Contents(std::move(copy));
        }
        auto* array = ObjectCast<CPDFArray>(contents, kArray);
        if (array && reference.IsValid() && !HostOf(doc)->UpdateObj(reference))
            return false;
        if (!array) {
            if (!contents->IsA(kStream))
                return false;
            // The old entry moves into the new array as it is: a reference
            // keeps its number, a direct stream stays the same object.
            std::unique_ptr<CPDFAtom> old = TakeAtom("Contents");
            if (!Set_Contents(std::make_unique<CPDFArray>())) {
                SetAtom(CPDFName("Contents"), std::move(old));
                return false;
            }
            array = ObjectCast<CPDFArray>(Get_Contents(), kArray);
            if (!array || !array->PushAtom(std::move(old)))
                return false;
        }
        if (!stream)
            return true;
        std::unique_ptr<CPDFStream> copy = CopyStream(*stream, doc);
        return copy && array->PushObj(doc, std::move(copy), true, nullptr, append);
    });
}

bool CPDFPage::GetContents(CPDFStream& output)
{
    CPDFDoc* doc = GetOwner();
    CPDFException error;
    bool decoded = true;
    try {
        output.Clear();
        output.SetDoc(doc);
        CPDFObject* contents = Get_Contents();
        if (contents && contents->IsA(kStream)) {
            decoded = AppendDecoded(static_cast<const CPDFStream&>(*contents), output, false, error);
        } else if (auto* array = ObjectCast<CPDFArray>(contents, kArray)) {
            for (int i = 0; i < array->GetCount(); ++i) {
                auto* stream = ObjectCast<CPDFStream>(array->GetObj(doc, i), kStream);
                if (!stream)
                    throw CPDFException("CPDFPage", "GetContents", kInternalError, "");
                CPDFException failure;
                if (!AppendDecoded(*stream, output, true, failure) && decoded) {
                    decoded = false;
                    error = failure;
                }
            }
        } else if (contents) {
            throw CPDFException("CPDFPage", "GetContents", kInternalError, "");
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CPDFException& caught) {
        decoded = false;
        error = caught;
    } catch (...) {
        decoded = false;
        error = CPDFException("CPDFPage", "GetContents", kInternalError, "");
    }
    if (!decoded && doc)
        HostOf(doc)->RecordError(error);
    return decoded;
}
