// CPDFDoc: reading a damaged file as other readers read it. Where its
// cross-reference table cannot be read, or an entry misses its object, the
// table is rebuilt once from the file's own object headers (XRefRebuild).
#include <algorithm>
#include <optional>
#include <string>

#include "CPDFDoc.h"
#include "base/Load.h"
#include "base/ScopeGuard.h"
#include "file/CPDFXRefStream.h"
#include "object/CPDFName.h"

namespace {

const uint32_t kNumbers = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// A trailer dictionary whose Root names an object of the rebuilt table.
bool NamesListedRoot(const CPDFXRef& table, const CPDFDict& dict)
{
    CPDFAtom* root = dict.GetAtom("Root");
    if (!root || !root->IsRef())
        return false;
    const auto& reference = *static_cast<CPDFObjRef*>(root);
    std::optional<CPDFXRef::CPDFXRefEntry> entry = table.GetEntry(reference.objNum);
    if (!entry || !entry->inUse)
        return false;
    return entry->kind == CPDFXRef::CPDFXRefEntry::kCompressed ? reference.genNum == 0
                                                               : entry->genNum == reference.genNum;
}

} // namespace

const XRefRebuild& CPDFDoc::ScanOnce(Load& in)
{
    if (!rebuild_) {
        auto scan = std::make_unique<XRefRebuild>();
        scan->Scan(in, headerOffset_);
        rebuild_ = std::move(scan);
    }
    return *rebuild_;
}

int64_t CPDFDoc::RebuiltHeader(Load& in, const CPDFObjRef& expected, int64_t position)
{
    const XRefRebuild::Header* header = ScanOnce(in).Find(expected.objNum);
    if (header && header->genNum == expected.genNum) {
        tableRebuilt_ = true;
        return header->position;
    }
    // The failure is placed at the entry's offset.
    in.Seek(position);
    std::string message = "invalidobjref: " + std::to_string(expected.objNum) + " " + std::to_string(expected.genNum) +
                          ": the object is not at its offset, and the file holds no other header of it";
    throw CPDFException("CPDFDoc", "LoadObj", kInvalidFormat, message.c_str());
}

bool CPDFDoc::RebuildRevisions(Load& in)
{
    // What the rebuild tries and passes over is no cause of a later failure, and
    // where it fails, the failure to read the table is the one recorded.
    InnermostFailureKept kept;
    CPDFException failure;
    failure.Assign(error_);
    bool rebuilt = false;
    ScopeGuard keepFailure([&] {
        if (!rebuilt)
            error_.Assign(failure);
    });
    const XRefRebuild& scan = ScanOnce(in);
    if (scan.GetHeaders().empty())
        return false;
    bodies_.clear();
    xrefs_.clear();
    trailers_.clear();
    // The table goes in first, so that an indirect Length of a stream read
    // below is found through it.
    auto placeholder = std::make_unique<CPDFTrailer>();
    placeholder->SetDocument(this);
    CPDFDict streamTrailer;
    std::unique_ptr<CPDFXRef> xref = RebuiltXRef(scan);
    CPDFXRef& table = *xref;
    auto body = std::make_unique<CPDFBody>();
    body->SetDocument(this);
    body->SetCount(table.GetCount());
    AppendRevision(std::move(body), std::move(xref), std::move(placeholder));
    AddCompressedEntries(in, scan, table, streamTrailer);
    table.FreeGaps();
    bodies_.front()->SetCount(table.GetCount());
    std::unique_ptr<CPDFTrailer> trailer = RebuiltTrailer(in, scan, table, streamTrailer);
    if (!trailer)
        return false;
    CPDFDict& dict = trailer->GetDict();
    dict.RemoveObj(nullptr, "Prev");
    dict.RemoveObj(nullptr, "XRefStm");
    CPDFObject* size = dict.GetObj(this, "Size");
    int64_t atLeast = static_cast<int64_t>(table.GetCount()) + 1;
    if (!size || !size->IsA(kNumbers) || static_cast<CPDFNumber*>(size)->GetInt64() < atLeast)
        trailer->Set_Size(std::make_unique<CPDFInt>(static_cast<int32_t>(atLeast)));
    trailer->SetStartXRef(0);
    trailers_.front() = std::move(trailer);
    hasXRef_ = true;
    tableRebuilt_ = true;
    rebuilt = true;
    ClearErrorCode();
    return true;
}

std::unique_ptr<CPDFXRef> CPDFDoc::RebuiltXRef(const XRefRebuild& scan)
{
    auto xref = std::make_unique<CPDFXRef>();
    xref->SetDocument(this);
    if (!xref->Create(this, nullptr, 0) || !xref->SetCount(scan.GetHeaders().back().objNum))
        ThrowInternal("CPDFDoc", "Serialize", "CPDFXRef::SetCount()");
    for (const XRefRebuild::Header& header : scan.GetHeaders()) {
        CPDFXRefEntry entry(CPDFXRefEntry::kClassic, header.objNum, header.genNum, header.position - headerOffset_, true);
        xref->SetEntry(header.objNum, entry);
    }
    return xref;
}

// The objects stored in object streams, as the cross-reference streams that the
// scan found list them, in file order: an object's own header wins where it
// stands after the object stream that holds it, as the later one in the file.
void CPDFDoc::AddCompressedEntries(Load& in, const XRefRebuild& scan, CPDFXRef& table, CPDFDict& streamTrailer)
{
    std::vector<XRefRebuild::Header> streams = scan.GetMarked(XRefRebuild::kXRefStream);
    if (streams.size() > Limits::kRebuildXRefStreams)
        streams.erase(streams.begin(), streams.end() - static_cast<std::ptrdiff_t>(Limits::kRebuildXRefStreams));
    for (const XRefRebuild::Header& header : streams) {
        CPDFXRef listed;
        CPDFDict dict;
        try {
            CPDFObjRef reference;
            std::unique_ptr<CPDFObject> loaded = LoadObjAt(header.position - headerOffset_, &reference);
            if (!loaded)
                continue;
            listed.Create(this, nullptr, 0);
            CPDFXRefStream::ReadSection(this, std::move(loaded), listed, &dict, reference, header.position);
        } catch (const ErrorRecord&) {
            // A damaged cross-reference stream lists nothing.
            continue;
        }
        listed.ForEachEntry([&](int32_t objNum, const CPDFXRefEntry& entry) {
            if (entry.kind != CPDFXRefEntry::kCompressed || entry.objNum == objNum)
                return;
            const XRefRebuild::Header* holder = scan.Find(entry.objNum);
            const XRefRebuild::Header* own = scan.Find(objNum);
            if (!holder || (own && own->position > holder->position))
                return;
            if (objNum > table.GetCount() && !table.SetCount(objNum))
                return;
            table.SetEntry(objNum, entry);
        });
        if (NamesListedRoot(table, dict))
            streamTrailer.Swap(dict);
    }
    in.Seek(headerOffset_);
}

std::unique_ptr<CPDFTrailer> CPDFDoc::RebuiltTrailer(Load& in, const XRefRebuild& scan, const CPDFXRef& table,
                                                     CPDFDict& streamTrailer)
{
    auto trailer = std::make_unique<CPDFTrailer>();
    trailer->SetDocument(this);
    // The last trailer dictionary that names a catalog the file holds.
    const std::vector<int64_t>& found = scan.GetTrailers();
    size_t tries = std::min(found.size(), Limits::kRebuildTrailers);
    for (size_t i = 0; i < tries; ++i) {
        if (ReadTrailerAt(in, found[found.size() - 1 - i], *trailer) && NamesListedRoot(table, trailer->GetDict()))
            return trailer;
        trailer = std::make_unique<CPDFTrailer>();
        trailer->SetDocument(this);
    }
    // Else the dictionary of the last cross-reference stream, else the last catalog.
    if (streamTrailer.HasKey("Root")) {
        if (!trailer->Create(this, streamTrailer))
            return nullptr;
        return trailer;
    }
    std::vector<XRefRebuild::Header> catalogs = scan.GetMarked(XRefRebuild::kCatalog);
    if (catalogs.empty())
        return nullptr;
    const XRefRebuild::Header& catalog = catalogs.back();
    if (!trailer->GetDict().SetRef("Root", CPDFObjRef(catalog.objNum, catalog.genNum)))
        ThrowInternal("CPDFDoc", "Serialize", "CPDFDict::SetAtom()");
    return trailer;
}

bool CPDFDoc::ReadTrailerAt(Load& in, int64_t position, CPDFTrailer& trailer)
{
    try {
        if (in.Seek(position) != 0)
            return false;
        trailer.LoadDict(this, in);
        return true;
    } catch (const ErrorRecord&) {
        return false;
    }
}
