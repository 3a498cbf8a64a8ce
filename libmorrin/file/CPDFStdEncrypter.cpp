// The standard security handler: filling a new Encrypt dictionary, and the
// checks and password tries when an encrypted file is opened.
#include "CPDFStdEncrypter.h"

#include <cstring>
#include <new>
#include <string>

#include "file/CPDFEncrypt.h"
#include "file/CPDFSecurityEndec.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFString.h"

namespace {

// Fills an Encrypt dictionary for a file to be written, and finds the document key of an encrypted
// file that is opened. For writing, SetParameters comes first and CreateEncryptDict then runs
// FillEncryptDict; for opening, SetPassword supplies a password if there is one and
// ParseEncryptDict runs CheckEncryptDict. Both go through Run, which turns exceptions into a false
// result and an error record. The Store* helpers write the entries that CPDFSecurityEndec reads
// back while it computes O, U and the key, so the order of storing matters.
const char* const kCreateClass = "CPDFStdEncrypter";
const char* const kCreateMethod = "CreateEncryptDict";
// Failures while opening are reported under this class name, although the code belongs to
// CPDFStdEncrypter.
const char* const kParseClass = "CPDFStdDecrypter";
const char* const kParseMethod = "ParseEncryptDict";

constexpr int kCryptFilterKeyBits = 128;

struct AlgorithmSettings
{
    int version;
    int revision;
    int keyBits;
};

// The caller chooses V alone, and R and the key length follow: V 2 gives R 3 with 128 bits. V 3
// has no row, so FindAlgorithm returns null and FillEncryptDict refuses it.
constexpr AlgorithmSettings kAlgorithms[] = {{1, 2, 40}, {2, 3, 128}, {4, 4, 128}};

const AlgorithmSettings* FindAlgorithm(int version)
{
    for (const AlgorithmSettings& settings : kAlgorithms) {
        if (settings.version == version)
            return &settings;
    }
    return nullptr;
}

// Which handler an Encrypt dictionary that is not a usable standard one asks for.
std::string UnsupportedHandler(const CPDFEncrypt& encrypt)
{
    // The tests go from general to specific, so that the message names the first obstacle: another
    // handler, then a missing entry, then a revision of 5 or more. What remains, such as V 3 with
    // R 3, is reported by its two numbers.
    CPDFName* filter = encrypt.Get_Filter();
    if (filter && !filter->Is("Standard"))
        return "the security handler " + filter->ToString() + " is not supported";
    CPDFNumber* version = encrypt.Get_V();
    CPDFNumber* revision = encrypt.Get_R();
    if (!filter || !version || !revision || !encrypt.Get_O() || !encrypt.Get_U() || !encrypt.Get_P())
        return "the Encrypt dictionary lacks an entry it needs or holds one of the wrong kind";
    if (revision->GetInt() >= 5) {
        return FormatText("revision %d of the standard security handler (AES-256) is not supported; "
                          "only 2, 3 and 4 are",
                          revision->GetInt())
            .GetText();
    }
    return FormatText("version %d with revision %d is not supported", version->GetInt(), revision->GetInt()).GetText();
}

[[noreturn]] void Refuse(const char* message)
{
    throw CPDFException(kParseClass, kParseMethod, kUserError, message);
}

// A value that could not be stored.
[[noreturn]] void FailToStore()
{
    throw CPDFException(kCreateClass, kCreateMethod, kInternalError,
                        "a value of the Encrypt dictionary could not be stored");
}

// Each Store* helper overwrites the value under key in place when it has the
// right kind (through a reference too), and else stores a new direct value.

void StoreInteger(CPDFDict& dict, CPDFDoc* doc, const char* key, int32_t value)
{
    CPDFObjRef reference;
    CPDFObject* present = dict.GetObj(doc, key, &reference);
    auto* number = ObjectCast<CPDFNumber>(present, CPDFObject::kInteger);
    // Behind a reference a number of another kind is changed in place too, so the reference stays;
    // a direct one falls through and is replaced by a CPDFInt.
    if (!number && reference.IsValid())
        number = ObjectCast<CPDFNumber>(present, CPDFObject::kNumber | CPDFObject::kReal);
    if (number) {
        // Both readings are set, so that the integer and the float value of the object agree.
        number->SetReadings(value, static_cast<float>(value));
        return;
    }
    if (!dict.SetObj(doc, key, std::make_unique<CPDFInt>(value)))
        FailToStore();
}

void StoreName(CPDFDict& dict, CPDFDoc* doc, const char* key, const char* value)
{
    if (auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, key), CPDFObject::kName)) {
        name->Assign(value, value ? static_cast<long>(strlen(value)) : 0);
        return;
    }
    if (!dict.SetObj(doc, key, CPDFName::CreateFromText(value)))
        FailToStore();
}

// A new string is written in hexadecimal form.
void StoreBytes(CPDFDict& dict, CPDFDoc* doc, const char* key, const uint8_t* bytes, long length)
{
    // The length is passed explicitly because O and U are binary and may contain zero bytes.
    const char* text = reinterpret_cast<const char*>(bytes);
    if (auto* string = ObjectCast<CPDFString>(dict.GetObj(doc, key), CPDFObject::kString | CPDFObject::kText)) {
        string->Assign(text, length);
        return;
    }
    std::unique_ptr<CPDFString> string = CPDFString::CreateFromTempString(text, length);
    string->SetLiteral(false);
    if (!dict.SetObj(doc, key, std::move(string)))
        FailToStore();
}

void StoreFalse(CPDFDict& dict, CPDFDoc* doc, const char* key)
{
    if (auto* flag = ObjectCast<CPDFBool>(dict.GetObj(doc, key), CPDFObject::kBool)) {
        flag->SetValue(false);
        return;
    }
    if (!dict.SetObj(doc, key, std::make_unique<CPDFBool>(false)))
        FailToStore();
}

// The dictionary under key, created direct (as made by create) when absent.
template <class Make>
CPDFDict& StoreDict(CPDFDict& dict, CPDFDoc* doc, const char* key, Make create)
{
    if (auto* present = ObjectCast<CPDFDict>(dict.GetObj(doc, key), CPDFObject::kDictionary))
        return *present;
    std::unique_ptr<CPDFDict> made = create();
    // The reference is taken before the move below leaves made empty.
    CPDFDict& stored = *made;
    if (!dict.SetObj(doc, key, std::move(made)))
        FailToStore();
    return stored;
}

// CF with the StdCF filter, StmF and StrF naming it, and EncryptMetadata.
void StoreCryptFilters(CPDFEncrypt& encrypt, CPDFDoc* doc, bool encryptMetadata)
{
    CPDFDict& filters = StoreDict(encrypt, doc, "CF", [] { return std::make_unique<CPDFDict>(); });
    CPDFDict& standard = StoreDict(filters, doc, "StdCF", [doc] {
        auto filter = std::make_unique<CPDFCryptFilter>();
        filter->SetOwner(doc);
        return filter;
    });
    // V2 is the name of the RC4 method, one of the two results that CheckEncryptDict accepts when
    // the file is opened again.
    StoreName(standard, doc, "CFM", "V2");
    StoreInteger(standard, doc, "Length", kCryptFilterKeyBits);
    StoreName(standard, doc, "AuthEvent", "DocOpen");
    StoreName(encrypt, doc, "StmF", "StdCF");
    StoreName(encrypt, doc, "StrF", "StdCF");
    // An absent entry means true, so true is expressed by removing a value left from before; only
    // false is written.
    if (encryptMetadata)
        encrypt.RemoveObj(doc, "EncryptMetadata");
    else
        StoreFalse(encrypt, doc, "EncryptMetadata");
}

void WipePassword(TempString& password)
{
    // The whole capacity is overwritten, not just the current text, because a longer earlier text
    // may have left bytes behind it. Unlike memset, explicit_bzero is not dropped by the optimizer
    // when the buffer is freed right after.
    if (password.GetBuffer())
        explicit_bzero(password.GetBuffer(), static_cast<size_t>(password.GetCapacity()));
    password.Free();
}

// Replaces password by a copy of text, overwriting the old bytes.
void AssignPassword(TempString& password, const char* text)
{
    WipePassword(password);
    password.AssignCStr(text ? text : "");
}

}  // namespace

CPDFEncrypter::~CPDFEncrypter() = default;

CPDFStdEncrypter::CPDFStdEncrypter() = default;

CPDFStdEncrypter::~CPDFStdEncrypter()
{
    WipePassword(userPassword_);
    WipePassword(ownerPassword_);
    WipePassword(password_);
}

void CPDFStdEncrypter::SetParameters(int version, const char* userPassword, const char* ownerPassword,
                                     int32_t permissions)
{
    // The version is not checked until FillEncryptDict looks it up.
    version_ = version;
    AssignPassword(userPassword_, userPassword);
    AssignPassword(ownerPassword_, ownerPassword);
    permissions_ = permissions;
    // Every call resets this to true, so a different choice has to be made after it.
    encryptMetadata_ = true;
}

void CPDFStdEncrypter::SetPassword(const char* password)
{
    AssignPassword(password_, password);
    // An empty password and no password are different: without one, CheckEncryptDict answers
    // "encrypted document" rather than reporting a wrong password.
    hasPassword_ = password != nullptr;
}

bool CPDFStdEncrypter::Run(CPDFDoc* doc, const char* className, const char* methodName,
                           const std::function<void()>& operation)
{
    // Cleared first, so that an error of an earlier run does not outlive a successful one.
    error_.code = 0;
    try {
        operation();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const ErrorRecord& error) {
        error_.Assign(error);
    } catch (...) {
        error_.Set(className, methodName, kInternalError, "");
    }
    // error_ keeps the failure even when there is no document to record it in.
    if (doc)
        HostOf(doc)->RecordError(error_);
    return false;
}

// ---- creating

bool CPDFStdEncrypter::CreateEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID,
                                         uint8_t* key, int& keyBits)
{
    return Run(doc, kCreateClass, kCreateMethod, [&] { FillEncryptDict(doc, encrypt, firstID, key, keyBits); });
}

void CPDFStdEncrypter::FillEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID,
                                       uint8_t* key, int& keyBits) const
{
    const AlgorithmSettings* settings = FindAlgorithm(version_);
    if (!settings) {
        throw CPDFException(kCreateClass, kCreateMethod, kUserError,
                            FormatText("invalid Encrypt Algorithm Version: %d", version_).GetText());
    }
    if (!key)
        FailToStore();
    // R and the key length must be stored before ComputeO, which reads both from the dictionary. A
    // failure further down leaves the entries stored so far in place.
    StoreInteger(encrypt, doc, "V", settings->version);
    StoreInteger(encrypt, doc, "R", settings->revision);
    StoreInteger(encrypt, doc, "Length", settings->keyBits);
    if (settings->version == 4)
        StoreCryptFilters(encrypt, doc, encryptMetadata_);
    StoreInteger(encrypt, doc, "P", permissions_);

    // Without an owner password the user password serves as both, so opening the file with it also
    // passes the owner check.
    const TempString& owner = ownerPassword_.IsEmpty() ? userPassword_ : ownerPassword_;
    uint8_t o[CPDFSecurityEndec::kPasswordBytes];
    if (!CPDFSecurityEndec::ComputeO(encrypt, owner.GetText(), userPassword_.GetText(), o))
        FailToStore();
    // O, like P above, must be stored before ComputeU, because the key is hashed from both. Moving
    // this line down would produce a U that no password matches after reopening.
    StoreBytes(encrypt, doc, "O", o, sizeof o);

    uint8_t u[CPDFSecurityEndec::kPasswordBytes];
    // This call also delivers the document key and its length to the caller. The identifier enters
    // the hash, so the written file must carry the same firstID.
    if (!CPDFSecurityEndec::ComputeU(encrypt, firstID, userPassword_.GetText(), key, keyBits, u))
        FailToStore();
    StoreBytes(encrypt, doc, "U", u, sizeof u);
}

// ---- opening

CPDFName CPDFStdEncrypter::GetCryptFilterMethod(const CPDFEncrypt& encrypt, const char* key)
{
    // "None" stands for every case without a usable method: no name under key, Identity, no CF, no
    // such filter, or no CFM. With StmF StdCF the lookup goes through CF and StdCF to CFM, and may
    // end at V2.
    CPDFName none("None");
    CPDFDoc* doc = encrypt.GetOwner();
    auto* name = ObjectCast<CPDFName>(encrypt.GetObj(doc, key), CPDFObject::kName);
    if (!name || name->Is("Identity"))
        return none;
    CPDFDict* filters = encrypt.Get_CF();
    auto* filter = filters ? ObjectCast<CPDFDict>(filters->GetObj(doc, *name), CPDFObject::kDictionary) : nullptr;
    auto* method = filter ? ObjectCast<CPDFName>(filter->GetObj(doc, "CFM"), CPDFObject::kName) : nullptr;
    return method ? *method : none;
}

bool CPDFStdEncrypter::ParseEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID,
                                        uint8_t* key, int& keyBits, bool& mayChangeSecurity)
{
    return Run(doc, kParseClass, kParseMethod,
               [&] { CheckEncryptDict(encrypt, firstID, key, keyBits, mayChangeSecurity); });
}

void CPDFStdEncrypter::CheckEncryptDict(CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                                        int& keyBits, bool& mayChangeSecurity) const
{
    if (!encrypt.IsValid())
        Refuse(("invalid security handler: " + UnsupportedHandler(encrypt)).c_str());
    // A key length the algorithms cannot handle is refused rather than clamped.
    if (!CPDFSecurityEndec::IsValidKeyBits(encrypt.GetKeyLength())) {
        Refuse(FormatText("invalid security handler: a key of %d bits is not supported", encrypt.GetKeyLength())
                   .GetText());
    }
    // All three entries are checked before any password is tried, so an unsupported method is
    // reported even when the password is wrong. The AES names only add to the message; any method
    // other than None and V2 is refused.
    for (const char* entry : {"StmF", "StrF", "EFF"}) {
        CPDFName method = GetCryptFilterMethod(encrypt, entry);
        if (method.Is("None") || method.Is("V2"))
            continue;
        std::string what = method.Is("AESV2") || method.Is("AESV3") ? " (AES encryption)" : "";
        Refuse(("invalid encrypt filter: " + method.ToString() + what + " is not supported; only RC4 is").c_str());
    }
    if (!key)
        throw CPDFException(kParseClass, kParseMethod, kInternalError, "no key buffer");

    // Null when SetPassword was not called or was given null; ownerMatches then answers false
    // without trying anything.
    const char* given = hasPassword_ ? password_.GetText() : nullptr;
    // Two buffers are needed because a failed owner check overwrites the key it was given, and the
    // user key found earlier must survive that.
    uint8_t userKey[CPDFSecurityEndec::kMaxKeyBytes];
    uint8_t ownerKey[CPDFSecurityEndec::kMaxKeyBytes];
    int bits = 0;
    auto ownerMatches = [&](const char* password) {
        return password && CPDFSecurityEndec::CheckOwnerPassword(encrypt, password, firstID, ownerKey, bits);
    };
    bool ownerSatisfied = true;
    // The empty user password is tried first, as it opens the file for anyone. A given password
    // then decides only about owner rights, so a wrong one is not refused here.
    if (CPDFSecurityEndec::CheckUserPassword(encrypt, "", firstID, userKey, bits)) {
        ownerSatisfied = ownerMatches(given) || ownerMatches("");
    } else if (!given) {
        Refuse("encrypted document");
    } else if (!ownerMatches(given)) {
        // The given password is not the owner's, so it must be the user's. If it is, an empty
        // owner password can still grant owner rights.
        if (!CPDFSecurityEndec::CheckUserPassword(encrypt, given, firstID, userKey, bits))
            Refuse(kIncorrectPasswordMessage);
        ownerSatisfied = ownerMatches("");
    }
    // The outputs are written only here, so a refusal leaves key, keyBits and mayChangeSecurity
    // untouched. For 128 bits 16 bytes are copied from the buffer whose check succeeded.
    keyBits = encrypt.GetKeyLength();
    memcpy(key, ownerSatisfied ? ownerKey : userKey, static_cast<size_t>((keyBits + 7) / 8));
    mayChangeSecurity = ownerSatisfied;
}
