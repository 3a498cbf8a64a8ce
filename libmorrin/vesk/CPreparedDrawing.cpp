// CPreparedDrawing: a row's drawing on a prepared copy, its streams written at once and
// its Contents and Resources entries written with the copy's text.
#include "vesk/CPreparedDrawing.h"

#include "base/Store.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFDict.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

constexpr char kContentsLine[] = "/Contents ";
constexpr char kResourcesLine[] = "/Resources ";
constexpr char kLineEnd[] = "\r\n";

void WriteText(Store& out, const char* text, size_t length)
{
    out.Write(text, static_cast<int64_t>(length));
}

// The direct object atom is, of class T; null for a reference, none or another class.
template <class T>
const T* DirectAs(const CPDFAtom* atom)
{
    // IsObject comes before the static_cast because an atom can also be a reference, which is no
    // CPDFObject.
    return atom && atom->IsObject() ? dynamic_cast<const T*>(static_cast<const CPDFObject*>(atom)) : nullptr;
}

}  // namespace

// Recurses through dictionaries and arrays, with depth counting the containers above value. A null
// from any level is passed up at once, so the result is a whole copy or none.
std::unique_ptr<CPDFAtom> CopyMappingReferences(const CPDFAtom& value, const ReferenceMap& map, int depth)
{
    if (depth > CPDFObject::kMaxNesting)
        return nullptr;
    // References end the recursion here, so what follows can treat value as an object.
    if (value.IsRef())
        return map(static_cast<const CPDFObjRef&>(value));
    const auto& object = static_cast<const CPDFObject&>(value);
    if (auto* dict = ObjectCast<CPDFDict>(const_cast<CPDFObject*>(&object), CPDFObject::kDictionary)) {
        auto copy = std::make_unique<CPDFDict>();
        for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
            std::unique_ptr<CPDFAtom> element =
                entry.second ? CopyMappingReferences(*entry.second, map, depth + 1) : nullptr;
            if (!element || !copy->SetAtom(entry.first, std::move(element)))
                return nullptr;
        }
        return copy;
    }
    // Numbers and references in an array are copied without a recursive call, which would
    // otherwise test the depth, so the limit is tested here for all elements together. An empty
    // array at the limit still passes.
    if (auto* array = ObjectCast<CPDFArray>(const_cast<CPDFObject*>(&object), CPDFObject::kArray)) {
        auto copy = std::make_unique<CPDFArray>();
        // Its elements would lie deeper than anything may nest.
        if (depth + 1 > CPDFObject::kMaxNesting && array->GetCount() > 0)
            return nullptr;
        for (int i = 0; i < array->GetCount(); ++i) {
            // References and numbers are read as the array stores them, packed or not.
            CPDFObjRef reference;
            CPDFNumber unpacked;
            std::unique_ptr<CPDFAtom> element;
            if (array->GetRef(i, &reference)) {
                element = map(reference);
            } else if (const CPDFNumber* number = array->GetNumber(i, unpacked)) {
                // A number leaves element empty, hence the continue past the test for a failed
                // copy.
                if (!copy->PushNumber(*number))
                    return nullptr;
                continue;
            } else if (CPDFAtom* atom = array->GetAtom(i)) {
                element = CopyMappingReferences(*atom, map, depth + 1);
            }
            if (!element || !copy->PushAtom(std::move(element)))
                return nullptr;
        }
        return copy;
    }
    // A PDF stream has to be an indirect object, so it cannot be copied as a value inside another
    // one.
    if (object.IsA(CPDFObject::kStream))
        return nullptr;
    return object.Duplicate(nullptr, nullptr);
}

std::unique_ptr<CPDFAtom> CopyKeepingReferences(const CPDFAtom& value, int depth)
{
    return CopyMappingReferences(
        value, [](const CPDFObjRef& reference) { return std::make_unique<CPDFObjRef>(reference); }, depth);
}

// The entries are copied one at a time, each starting again at depth 0.
std::unique_ptr<CPDFResDict> CopyResourcesKeepingReferences(CPDFDoc& doc, const CPDFDict& resources)
{
    auto copy = std::make_unique<CPDFResDict>();
    copy->SetOwner(&doc);
    for (const CPDFDict::Entries::Entry& entry : resources.GetEntries()) {
        std::unique_ptr<CPDFAtom> value = entry.second ? CopyKeepingReferences(*entry.second) : nullptr;
        if (!value || !copy->SetAtom(entry.first, std::move(value)))
            return nullptr;
    }
    return copy;
}

CPreparedDrawing::CPreparedDrawing() = default;
CPreparedDrawing::~CPreparedDrawing() = default;

// Resources may be direct or a reference, which is looked up in doc; Contents has to be direct.
// resources_ is what IsStarted tests, so it is filled last, and each failure empties contents_
// again.
bool CPreparedDrawing::Start(CPDFDoc& doc, const CPDFAtom* contents, const CPDFAtom* resources)
{
    Clear();
    const auto* contentsArray = DirectAs<CPDFArray>(contents);
    const CPDFDict* resourcesDict = DirectAs<CPDFDict>(resources);
    if (resources && resources->IsRef())
        resourcesDict = dynamic_cast<const CPDFDict*>(doc.GetObj(*static_cast<const CPDFObjRef*>(resources)));
    if (!contentsArray || !resourcesDict)
        return false;
    for (int i = 0; i < contentsArray->GetCount(); ++i) {
        const CPDFAtom* element = contentsArray->GetAtom(i);
        std::unique_ptr<CPDFAtom> copy = element ? CopyKeepingReferences(*element) : nullptr;
        if (!copy || !contents_.PushAtom(std::move(copy))) {
            contents_.RemoveAll();
            return false;
        }
    }
    resources_ = CopyResourcesKeepingReferences(doc, *resourcesDict);
    if (!resources_) {
        contents_.RemoveAll();
        return false;
    }
    doc_ = &doc;
    return true;
}

// Resetting resourcesRef_ also makes IsFinished false, so the same object can serve the next row.
void CPreparedDrawing::Clear()
{
    doc_ = nullptr;
    resources_.reset();
    resourcesRef_ = CPDFObjRef();
    contents_.RemoveAll();
    added_.clear();
}

// Refused once finished. The stream gets its number and is written at once; only the reference is
// kept.
bool CPreparedDrawing::AddContents(const CPDFStream& stream, bool atEnd)
{
    if (!IsStarted() || IsFinished())
        return false;
    CPDFObjRef reference;
    if (!doc_->ReserveObjs(1, &reference) ||
        !doc_->WriteEarly(reference, [&](Store& out) { stream.Serialize(out, CPDFObjKey()); }))
        return false;
    // Remembered with its side so that MoveTo can repeat the same pushes on another array.
    added_.emplace_back(reference, atEnd);
    return contents_.PushRef(reference, atEnd);
}

// Shows the streams added so far, so it has to follow the last AddContents.
void CPreparedDrawing::WriteContents(Store& out) const
{
    // sizeof counts the terminating NUL, which must not reach the output.
    WriteText(out, kContentsLine, sizeof kContentsLine - 1);
    contents_.Serialize(out, CPDFObjKey());
    WriteText(out, kLineEnd, sizeof kLineEnd - 1);
}

// A second call writes nothing and returns true; a drawing that was not started gives false.
bool CPreparedDrawing::Finish()
{
    if (!IsStarted() || IsFinished())
        return IsFinished();
    CPDFObjRef reference;
    if (!doc_->ReserveObjs(1, &reference) ||
        !doc_->WriteEarly(reference, [&](Store& out) { resources_->Serialize(out, CPDFObjKey()); }))
        return false;
    // Set only after the write succeeded, because a valid reference is what IsFinished tests.
    resourcesRef_ = reference;
    return true;
}

// Writes nothing before Finish, as there is no object number to name yet.
void CPreparedDrawing::WriteResources(Store& out) const
{
    if (!IsFinished())
        return;
    WriteText(out, kResourcesLine, sizeof kResourcesLine - 1);
    resourcesRef_.Serialize(out);
    WriteText(out, kLineEnd, sizeof kLineEnd - 1);
}

// With no resources held there is nothing to hand over, which counts as success.
bool CPreparedDrawing::Release()
{
    return !resources_ || resources_->Release(doc_);
}

// Before Finish the dictionary itself moves into the page; after it the page only names the object
// already written. The drawing is cleared only when all steps succeed.
bool CPreparedDrawing::MoveTo(CPDFPage& page)
{
    auto* contents = const_cast<CPDFArray*>(DirectAs<CPDFArray>(page.GetAtom("Contents")));
    if (!IsStarted() || !contents)
        return false;
    // The order of the additions matters: streams A and then B put in front give B, A, and then
    // the page's own, here as in contents_.
    for (const auto& [reference, atEnd] : added_) {
        if (!contents->PushRef(reference, atEnd))
            return false;
    }
    if (IsFinished()) {
        if (!page.SetRef("Resources", resourcesRef_) || !Release())
            return false;
    } else if (!page.Set_Resources(std::move(resources_))) {
        return false;
    }
    Clear();
    return true;
}
