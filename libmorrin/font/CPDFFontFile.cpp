// CPDFFontFile and CPDFCMap: loading and copying the two typed font streams.
#include "CPDFFontFile.h"

#include "CPDFCIDSysInfo.h"
#include "FontTyping.h"
#include "object/CPDFName.h"

using namespace fonttyping;

namespace {

// A copy of every entry and of the data; null when either cannot be made.
template <class Stream>
std::unique_ptr<CPDFObject> DuplicateStream(const Stream& self, CPDFDoc* target, CPDFDoc* source)
{
    // The owner is set before any entry is copied, so the copy belongs to the target document from
    // the start.
    auto copy = std::make_unique<Stream>();
    copy->SetOwner(target);
    // Entries come first and the data second; when the entries fail, the data is not tried and the
    // half-made copy is freed on return.
    bool copied = CPDFTyping::Guard([&] {
        return self.DuplicateTo(*copy, target, source, true) &&
               copy->DuplicateData(self, target, source);
    });
    if (!copied)
        return nullptr;
    return copy;
}

// Takes the document first, the order in which Loaded is given its test, while IsCMap takes it
// last. The stream is judged by its dictionary entries alone.
bool AcceptsCMap(CPDFDoc* doc, const CPDFStream& stream)
{
    return CPDFCMap::IsCMap(stream, doc);
}

bool AcceptsSysInfo(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFCIDSysInfo::IsCIDSysInfo(dict, doc);
}

} // namespace

// ---- CPDFFontFile

CPDFFontFile::CPDFFontFile() : CPDFDataStruct(kStructId) {}

CPDFFontFile::~CPDFFontFile() = default;

// The owner must be known early, because the getters and setters below look entries up through
// GetOwner().
bool CPDFFontFile::Create(CPDFDoc* doc)
{
    SetOwner(doc);
    return CPDFTyping::Guard([&] { return SetDoc(doc); });
}

bool CPDFFontFile::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    // The callback runs on this object, so the lengths are typed where they now live and not in
    // the parsed stream.
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeNumberKey(*this, doc, "Length1");
        TypeNumberKey(*this, doc, "Length2");
        TypeNumberKey(*this, doc, "Length3");
    });
}

std::unique_ptr<CPDFObject> CPDFFontFile::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFNumber* CPDFFontFile::Get_Length1(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "Length1", reference);
}

CPDFNumber* CPDFFontFile::Get_Length2(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "Length2", reference);
}

CPDFNumber* CPDFFontFile::Get_Length3(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "Length3", reference);
}

bool CPDFFontFile::Set_Length1(std::unique_ptr<CPDFNumber> value, bool indirect, CPDFObjRef* reference)
{
    // Ownership of the value moves in whatever the outcome, so a caller must not use it after a
    // false return.
    return Set(*this, GetOwner(), "Length1", std::move(value), indirect, reference);
}

bool CPDFFontFile::Set_Subtype(std::unique_ptr<CPDFName> value)
{
    // Stored as a direct entry, with no reference to hand back. EmbedCFF uses it to mark a bare
    // CFF program as Type1C.
    return Set(*this, GetOwner(), "Subtype", std::move(value));
}

// ---- CPDFCMap

CPDFCMap::CPDFCMap() : CPDFDataStruct(kStructId) {}

CPDFCMap::~CPDFCMap() = default;

bool CPDFCMap::IsCMap(const CPDFDict& dict, CPDFDoc* doc)
{
    auto* type = GetOf<CPDFName>(dict, doc, "Type", kName);
    const CPDFObject* sysInfo = Get(dict, doc, "CIDSystemInfo");
    // Each entry is looked up through the document, and a missing or wrongly typed one ends in
    // false. CIDSystemInfo passes with either of the two kinds in the mask.
    return type && type->Is("CMap") && GetOf<CPDFName>(dict, doc, "CMapName", kName) && sysInfo &&
           sysInfo->IsA(kDictionary | kArray);
}

bool CPDFCMap::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // The closing true makes this entry required, unlike WMode and UseCMap below.
        CPDFTyping::TypeKey(*this, doc, "CIDSystemInfo", kDictionary, CPDFTyping::Loaded<CPDFCIDSysInfo>(AcceptsSysInfo),
                            true);
        TypeNumberKey(*this, doc, "WMode");
        // The stream filter leaves a UseCMap that names a predefined CMap as it is; an embedded
        // one becomes a CPDFCMap as well.
        CPDFTyping::TypeKey(*this, doc, "UseCMap", kStream, CPDFTyping::Loaded<CPDFCMap, CPDFStream>(AcceptsCMap));
    });
}

std::unique_ptr<CPDFObject> CPDFCMap::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateStream(*this, target, source);
}

CPDFName* CPDFCMap::Get_CMapName() const
{
    return GetOf<CPDFName>(*this, GetOwner(), "CMapName", kName);
}

CPDFObject* CPDFCMap::Get_CIDSystemInfo(CPDFObjRef* reference) const
{
    // Returned as a plain object because IsCMap accepts an array here too, so callers check the
    // kind before casting.
    return Get(*this, GetOwner(), "CIDSystemInfo", reference);
}

CPDFNumber* CPDFCMap::Get_WMode(CPDFObjRef* reference) const
{
    return GetNumber(*this, GetOwner(), "WMode", reference);
}

CPDFObject* CPDFCMap::Get_UseCMap(CPDFObjRef* reference) const
{
    // May be a name or a stream in PDF, hence the untyped result.
    return Get(*this, GetOwner(), "UseCMap", reference);
}
