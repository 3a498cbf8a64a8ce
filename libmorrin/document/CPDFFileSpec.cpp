// File specifications and embedded files: recognisers, loading, copying and
// accessors; also the typing of a stream's external file F as it is read.
#include "CPDFFileSpec.h"

#include "document/CPDFDate.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

namespace {

// Gives the dictionaries and streams that describe external and embedded files their own classes.
// Loading runs from the outside in: a file specification types its EF and RF dictionaries, these
// type the embedded streams they hold, and each stream types its Params with the dates and Mac
// information inside. Each Load passes its key steps as a lambda to CPDFTyping::Load, and the
// getters later cast to the classes those steps made. Failures inside the steps are raised by
// throwing. The four keys here are shared by the EF and RF dictionaries, which differ in what a
// key holds: one stream, or an array of pairs.
const char* const kFileKeys[] = {"F", "Mac", "DOS", "Unix"};

// The recogniser that both the EF and the RF loader hand to Loaded, so a stream is judged alike on
// either path.
bool IsEmbedFileStream(CPDFDoc* doc, const CPDFStream& stream)
{
    return CPDFEmbedFile::IsEmbedFile(doc, stream);
}

} // namespace

// ---- file specifications

CPDFFileSpec::CPDFFileSpec() : CPDFDataStruct(kStructId) {}

CPDFFileSpec::~CPDFFileSpec() = default;

// A missing Type is accepted, since the entry that led here already implies the kind. A Type that
// is present must be a name with one of three spellings; a Type of another kind, such as a string,
// refuses the dictionary.
bool CPDFFileSpec::IsFileSpec(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && (name->Is("Filespec") || name->Is("FileSpec") || name->Is("F"));
}

bool CPDFFileSpec::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // EF and RF have no recogniser: being a dictionary is enough. Their own Load runs within
        // this step and types the files below them.
        CPDFTyping::TypeKey(*this, doc, "EF", kDictionary, CPDFTyping::Loaded<CPDFEmbedFilesDict>());
        CPDFTyping::TypeKey(*this, doc, "RF", kDictionary, CPDFTyping::Loaded<CPDFRelateFilesDict>());
        CPDFTyping::TypeKey(*this, doc, "EncryptionRevision", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFFileSpec::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// The make step for a value that may be a file specification; CPDFStream::TypeFileSpec uses it for
// a stream's F.
std::unique_ptr<CPDFObject> CPDFFileSpec::TypeFileSpec(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFFileSpec>(IsFileSpec)(doc, parsed);
}

CPDFEmbedFilesDict* CPDFFileSpec::Get_EF(CPDFObjRef* reference) const
{
    // The look-up goes through the owner document, which is needed to resolve an indirect EF; the
    // cast relies on Load or Set_EF having put the typed class there.
    return TypedCast<CPDFEmbedFilesDict>(GetObj(GetOwner(), "EF", reference));
}

bool CPDFFileSpec::Set_EF(std::unique_ptr<CPDFEmbedFilesDict> files, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "EF", std::move(files), indirect, reference);
}

CPDFRelateFilesDict* CPDFFileSpec::Get_RF(CPDFObjRef* reference) const
{
    return TypedCast<CPDFRelateFilesDict>(GetObj(GetOwner(), "RF", reference));
}

bool CPDFFileSpec::Set_RF(std::unique_ptr<CPDFRelateFilesDict> files, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "RF", std::move(files), indirect, reference);
}

CPDFObject* CPDFFileSpec::Get_EncryptionRevision(CPDFObjRef* reference) const
{
    // Handed out uncast, so the caller has to check the kind of object before using it as a
    // number.
    return GetObj(GetOwner(), "EncryptionRevision", reference);
}

bool CPDFFileSpec::Set_EncryptionRevision(std::unique_ptr<CPDFObject> revision, bool indirect,
                                          CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "EncryptionRevision", std::move(revision), indirect, reference);
}

// ---- embedded and related files

CPDFEmbedFilesDict::CPDFEmbedFilesDict() : CPDFDataStruct(kStructId) {}

CPDFEmbedFilesDict::~CPDFEmbedFilesDict() = default;

bool CPDFEmbedFilesDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Each platform key is typed on its own, so a file given under F and Unix is handled once
        // for each key.
        for (const char* key : kFileKeys)
            CPDFTyping::TypeKey(*this, doc, key, kStream,
                                CPDFTyping::Loaded<CPDFEmbedFile, CPDFStream>(IsEmbedFileStream));
    });
}

std::unique_ptr<CPDFObject> CPDFEmbedFilesDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

VESK_DEFINE_KEY_ACCESSORS(CPDFEmbedFilesDict, CPDFEmbedFile, F)
VESK_DEFINE_KEY_ACCESSORS(CPDFEmbedFilesDict, CPDFEmbedFile, Mac)
VESK_DEFINE_KEY_ACCESSORS(CPDFEmbedFilesDict, CPDFEmbedFile, DOS)
VESK_DEFINE_KEY_ACCESSORS(CPDFEmbedFilesDict, CPDFEmbedFile, Unix)

CPDFRelateFilesDict::CPDFRelateFilesDict() : CPDFDataStruct(kStructId) {}

CPDFRelateFilesDict::~CPDFRelateFilesDict() = default;

bool CPDFRelateFilesDict::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Here a key holds an array of pairs, with the file at the odd positions. The array stays
        // a plain CPDFArray and only the streams in it are replaced.
        for (const char* key : kFileKeys) {
            auto* pairs = ObjectCast<CPDFArray>(GetObj(doc, key), kArray);
            // An absent key, or one that holds no array, is passed over and stays as read.
            if (!pairs)
                continue;
            // With 4 elements index takes 0 and 2, and the files are elements 1 and 3. The even
            // elements are not looked at.
            for (int index = 0; index < pairs->GetCount(); index += 2) {
                CPDFObjRef reference;
                CPDFObject* file = pairs->GetObj(doc, index + 1, &reference);
                // A file that is not there or could not be loaded ends the whole load. This has to
                // come before the null test below, which would otherwise skip it silently.
                if (CPDFTyping::IsMissing(doc, file, reference))
                    CPDFTyping::ThrowEmpty();
                // A null that gets this far is a reference to an object the document does not
                // define, and is tolerated. Only raw streams go on, so a file typed earlier, for
                // instance through another pair that shares it, is not typed twice.
                if (!file || !file->IsRaw() || !file->IsA(kStream))
                    continue;
                std::unique_ptr<CPDFObject> typed =
                    CPDFTyping::Loaded<CPDFEmbedFile, CPDFStream>(IsEmbedFileStream)(doc, *file);
                // The typed stream goes back where the raw one was: an element that was a
                // reference is stored as indirect under that same reference, so other users of the
                // object see the typed one too, and a direct element stays direct. When typed is
                // null, the element is left as read.
                if (typed && !pairs->SetObj(doc, index + 1, std::move(typed), reference.IsValid(), &reference))
                    CPDFTyping::ThrowEmpty();
            }
        }
    });
}

std::unique_ptr<CPDFObject> CPDFRelateFilesDict::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// The array holds the pairs, not the files alone: the caller steps by two and takes the file from
// the second of each pair. This and the three getters below return null when the key holds no
// array.
CPDFArray* CPDFRelateFilesDict::Get_F() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "F"), kArray);
}

CPDFArray* CPDFRelateFilesDict::Get_Mac() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Mac"), kArray);
}

CPDFArray* CPDFRelateFilesDict::Get_DOS() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "DOS"), kArray);
}

CPDFArray* CPDFRelateFilesDict::Get_Unix() const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Unix"), kArray);
}

// ---- embedded file streams and their parameters

CPDFEmbedFile::CPDFEmbedFile() : CPDFDataStruct(kStructId) {}

CPDFEmbedFile::~CPDFEmbedFile() = default;

// As with file specifications, a missing Type passes and a wrong one does not; here only a single
// name is accepted.
bool CPDFEmbedFile::IsEmbedFile(CPDFDoc* doc, const CPDFStream& stream)
{
    CPDFObject* type = stream.GetObj(doc, "Type");
    if (!type)
        return true;
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("EmbeddedFile");
}

bool CPDFEmbedFile::Load(CPDFDoc* doc, CPDFStream& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        // Any dictionary is taken as Params; its Load then types the dates and the Mac entry.
        CPDFTyping::TypeKey(*this, doc, "Params", kDictionary, CPDFTyping::Loaded<CPDFEmbedFileParams>());
        CPDFTyping::TypeKey(*this, doc, "DL", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFEmbedFile::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // A stream has data besides its dictionary, hence DuplicateStream where the dictionary classes
    // here call Duplicate.
    return CPDFTyping::DuplicateStream(*this, target, source);
}

CPDFEmbedFileParams* CPDFEmbedFile::Get_Params(CPDFObjRef* reference) const
{
    return TypedCast<CPDFEmbedFileParams>(GetObj(GetOwner(), "Params", reference));
}

bool CPDFEmbedFile::Set_Params(std::unique_ptr<CPDFEmbedFileParams> params, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Params", std::move(params), indirect, reference);
}

CPDFObject* CPDFEmbedFile::Get_DL(CPDFObjRef* reference) const
{
    // Uncast like EncryptionRevision: check the kind before reading a number from it.
    return GetObj(GetOwner(), "DL", reference);
}

bool CPDFEmbedFile::Set_DL(std::unique_ptr<CPDFObject> length, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "DL", std::move(length), indirect, reference);
}

CPDFEmbedFileParams::CPDFEmbedFileParams() : CPDFDataStruct(kStructId) {}

CPDFEmbedFileParams::~CPDFEmbedFileParams() = default;

bool CPDFEmbedFileParams::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "Mac", kDictionary, CPDFTyping::Loaded<CPDFMacFileInfo>());
        // FromString returns null for a string that does not start with "D:", so such a date stays
        // an ordinary string in the file rather than failing the load. CreationDate follows the
        // same rule.
        CPDFTyping::TypeKey(*this, doc, "ModDate", kString, CPDFDate::FromString);
        CPDFTyping::TypeKey(*this, doc, "CreationDate", kString, CPDFDate::FromString);
        CPDFTyping::TypeKey(*this, doc, "Size", kNumber, CPDFTyping::IntFromNumber);
    });
}

std::unique_ptr<CPDFObject> CPDFEmbedFileParams::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

CPDFMacFileInfo* CPDFEmbedFileParams::Get_Mac(CPDFObjRef* reference) const
{
    return TypedCast<CPDFMacFileInfo>(GetObj(GetOwner(), "Mac", reference));
}

bool CPDFEmbedFileParams::Set_Mac(std::unique_ptr<CPDFMacFileInfo> info, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Mac", std::move(info), indirect, reference);
}

CPDFDate* CPDFEmbedFileParams::Get_ModDate(CPDFObjRef* reference) const
{
    // Only a value that became a CPDFDate fits this cast; a string that FromString refused has to
    // be read through the dictionary itself.
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "ModDate", reference));
}

bool CPDFEmbedFileParams::Set_ModDate(std::unique_ptr<CPDFDate> date, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "ModDate", std::move(date), indirect, reference);
}

CPDFDate* CPDFEmbedFileParams::Get_CreationDate(CPDFObjRef* reference) const
{
    return TypedCast<CPDFDate>(GetObj(GetOwner(), "CreationDate", reference));
}

bool CPDFEmbedFileParams::Set_CreationDate(std::unique_ptr<CPDFDate> date, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "CreationDate", std::move(date), indirect, reference);
}

CPDFObject* CPDFEmbedFileParams::Get_Size(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "Size", reference);
}

bool CPDFEmbedFileParams::Set_Size(std::unique_ptr<CPDFObject> size, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "Size", std::move(size), indirect, reference);
}

CPDFMacFileInfo::CPDFMacFileInfo() : CPDFDataStruct(kStructId) {}

CPDFMacFileInfo::~CPDFMacFileInfo() = default;

bool CPDFMacFileInfo::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    // No key steps are passed: the entries move over and stay as read.
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFMacFileInfo::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

// ---- a stream's external file, typed as the stream is read

void CPDFStream::TypeFileSpec()
{
    CPDFDoc* doc = doc_;
    // Guard turns a failure inside the lambda into false, which is then reported as a
    // CPDFException, so the reader of the stream sees one kind of error.
    if (!CPDFTyping::Guard([&] {
            // Only a dictionary is typed; an F that is a plain string stays as read.
            CPDFTyping::TypeKey(*this, doc, "F", kDictionary, CPDFFileSpec::TypeFileSpec);
            // TypeKey's failures arrive as exceptions, so getting this far counts as success, also
            // when there was nothing to type.
            return true;
        }))
        throw CPDFException("CPDFStream", "Serialize", kInternalError, "CPDFFileSpec::Load()");
}
