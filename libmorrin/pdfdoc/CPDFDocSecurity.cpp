// CPDFDoc, security: giving a document new security with the standard
// security handler, so that the objects it stores from then on are
// encrypted.
#include "CPDFDoc.h"

#include "file/CPDFEncrypt.h"
#include "file/CPDFSecurityEndec.h"
#include "file/CPDFStdEncrypter.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

const char kMethod[] = "SetSecurity";

} // namespace

bool CPDFDoc::SetSecurity(const char* userPassword, const char* ownerPassword, int version, int32_t permissions)
{
    ClearErrorCode();
    // The texts name a missing password only: no password is ever put in a message.
    if (!userPassword) {
        RecordError(CPDFException("CPDFDoc", kMethod, kUserError, "invalid User Password: (null)"));
        return false;
    }
    if (!ownerPassword) {
        RecordError(CPDFException("CPDFDoc", kMethod, kUserError, "invalid Owner Password: (null)"));
        return false;
    }
    CPDFStdEncrypter handler;
    handler.SetParameters(version, userPassword, ownerPassword, permissions);
    return ApplySecurity(handler);
}

bool CPDFDoc::ApplySecurity(CPDFStdEncrypter& handler)
{
    ClearErrorCode();
    return RunOperation(kMethod, false, [&]() -> bool {
        if (!securityMayChange_)
            throw CPDFException("CPDFDoc", kMethod, kUserError, "permission denied");
        CPDFTrailer* trailer = GetTrailer();
        if (!trailer)
            ThrowInternal("CPDFDoc", kMethod, "CPDFDoc::GetTrailer()");
        PrepareSecurityID(*trailer);
        CPDFEncrypt& encrypt = PrepareEncrypt(*trailer, handler);
        const CPDFString* firstID = nullptr;
        if (CPDFArray* id = trailer->Get_ID())
            firstID = ObjectCast<CPDFString>(id->GetObj(this, 0), CPDFObject::kString | CPDFObject::kText);
        uint8_t key[CPDFSecurityEndec::kMaxKeyBytes] = {};
        int keyBits = 0;
        // The handler records its own failure (for example an unknown version) first.
        if (!handler.CreateEncryptDict(this, encrypt, firstID, key, keyBits))
            ThrowInternal("CPDFDoc", kMethod, "CPDFStdEncrypter::CreateEncryptDict()");
        SetEncryptKey(key, keyBits);
        return true;
    });
}

// The identifier that the key is made from: a direct array in the trailer.
// A new one gets an empty second string, which the finishing step fills.
void CPDFDoc::PrepareSecurityID(CPDFTrailer& trailer)
{
    CPDFObjRef idReference;
    CPDFArray* id = trailer.Get_ID(&idReference);
    if (id && idReference.IsValid()) {
        std::unique_ptr<CPDFObject> copy = id->Duplicate(this, this);
        if (!ObjectCast<CPDFArray>(copy.get(), CPDFObject::kArray))
            ThrowInternal("CPDFDoc", kMethod, "CPDFArray::Duplicate()");
        std::unique_ptr<CPDFArray> array = OwnerAs<CPDFArray>(std::move(copy));
        trailer.GetDict().TakeAtom("ID");
        if (!trailer.Set_ID(std::move(array)))
            ThrowInternal("CPDFDoc", kMethod, "CPDFTrailer::Set_ID()");
        return;
    }
    if (id)
        return;
    if (!SetID())
        ThrowInternal("CPDFDoc", kMethod, "CPDFDoc::SetID()");
    id = trailer.Get_ID();
    auto* second = id ? ObjectCast<CPDFString>(id->GetObj(this, 1), CPDFObject::kString | CPDFObject::kText) : nullptr;
    if (second)
        second->AssignCStr("");
}

// The trailer's Encrypt dictionary, made (indirect) when there is none and
// marked changed when there is, with Filter set to the handler's name.
CPDFEncrypt& CPDFDoc::PrepareEncrypt(CPDFTrailer& trailer, const CPDFStdEncrypter& handler)
{
    CPDFObjRef reference;
    CPDFEncrypt* encrypt = trailer.Get_Encrypt(&reference);
    if (!encrypt) {
        auto fresh = std::make_unique<CPDFEncrypt>();
        if (!fresh->Create(this, handler.GetFilterName()))
            ThrowInternal("CPDFDoc", kMethod, "CPDFEncrypt::Create()");
        encrypt = fresh.get();
        if (!trailer.Set_Encrypt(std::move(fresh), true))
            ThrowInternal("CPDFDoc", kMethod, "CPDFTrailer::Set_Encrypt()");
        return *encrypt;
    }
    if (reference.IsValid() && !UpdateObj(reference))
        ThrowInternal("CPDFDoc", kMethod, "CPDFDoc::UpdateObj()");
    CPDFObjRef filterReference;
    if (encrypt->Get_Filter(&filterReference) && filterReference.IsValid() && !UpdateObj(filterReference))
        ThrowInternal("CPDFDoc", kMethod, "CPDFDoc::UpdateObj()");
    if (!encrypt->Set_Filter(std::make_unique<CPDFName>(handler.GetFilterName()), filterReference.IsValid(),
                             &filterReference))
        ThrowInternal("CPDFDoc", kMethod, "CPDFEncrypt::Set_Filter()");
    return *encrypt;
}
