// CPDFEncrypter and CPDFStdEncrypter: security handlers, and the standard
// handler that fills an Encrypt dictionary or checks one when a file is opened.
#pragma once

#include <cstdint>
#include <functional>

#include "base/TempString.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"

class CPDFDoc;
class CPDFEncrypt;
class CPDFString;

class CPDFEncrypter
{
public:
    CPDFEncrypter(const CPDFEncrypter&) = delete;
    CPDFEncrypter& operator=(const CPDFEncrypter&) = delete;
    virtual ~CPDFEncrypter();

    virtual const char* GetFilterName() const = 0;
    // Fills encrypt for the handler's settings; on success key (16 bytes of
    // room) holds the document key and keyBits its length.
    virtual bool CreateEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                                   int& keyBits) = 0;
    // Checks encrypt and the password; on success key (16 bytes of room) and
    // keyBits hold the key that decrypts the file.
    virtual bool ParseEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                                  int& keyBits, bool& mayChangeSecurity) = 0;

protected:
    CPDFEncrypter() = default;
};

// Lives for one operation on its caller's stack. Both operations let no
// failure out: they return false with the failure in the document's error
// record (when that is still empty) and in GetError. Passwords never appear
// in an error record.
// The message of a refused password, which callers that cannot ask for another tell apart.
constexpr const char* kIncorrectPasswordMessage = "incorrect password";

class CPDFStdEncrypter : public CPDFEncrypter
{
public:
    CPDFStdEncrypter();
    // Overwrites the passwords before freeing them.
    ~CPDFStdEncrypter() override;

    // The settings of new security: algorithm version 1, 2 or 4, the two
    // passwords (null is empty) and the permission word that becomes P.
    void SetParameters(int version, const char* userPassword, const char* ownerPassword, int32_t permissions);
    // The password to try when opening; null keeps none.
    void SetPassword(const char* password);

    const char* GetFilterName() const override { return "Standard"; }
    bool CreateEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                           int& keyBits) override;
    // Besides the dictionary's own checks, refuses a Length outside 40 to 128
    // bits or not a multiple of 8 as an invalid handler.
    bool ParseEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                          int& keyBits, bool& mayChangeSecurity) override;

    // The CFM of the crypt filter that the entry key (StmF, StrF, EFF) names;
    // "None" when the entry is absent, "Identity", or names no filter with a CFM.
    static CPDFName GetCryptFilterMethod(const CPDFEncrypt& encrypt, const char* key);

    // The failure of the last CreateEncryptDict or ParseEncryptDict; code 0 after a success.
    const CPDFException& GetError() const { return error_; }

private:
    void FillEncryptDict(CPDFDoc* doc, CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key,
                         int& keyBits) const;
    void CheckEncryptDict(CPDFEncrypt& encrypt, const CPDFString* firstID, uint8_t* key, int& keyBits,
                          bool& mayChangeSecurity) const;
    // Runs operation; what it throws becomes the handler's failure and, when
    // its record is empty, the document's (anything without a record as code 5).
    bool Run(CPDFDoc* doc, const char* className, const char* methodName, const std::function<void()>& operation);

    int version_ = 0;
    TempString userPassword_;
    TempString ownerPassword_;
    int32_t permissions_ = 0;
    bool encryptMetadata_ = false;
    bool hasPassword_ = false;
    TempString password_;
    CPDFException error_;
};
