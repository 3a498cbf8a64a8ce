// CPDFSecurityEndec: the password and key algorithms of the standard security
// handler, over the per-object RC4 engine of strings and streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "object/CPDFObjCipher.h"

class CPDFEncrypt;
class CPDFObjRef;
class CPDFString;

class CPDFSecurityEndec : public CPDFObjCipher
{
public:
    // A padded password, O and U all have this many bytes.
    static constexpr int kPasswordBytes = 32;

    CPDFSecurityEndec() = default;
    CPDFSecurityEndec(const CPDFSecurityEndec&) = delete;
    CPDFSecurityEndec& operator=(const CPDFSecurityEndec&) = delete;
    ~CPDFSecurityEndec() override = default;

    // ---- password and key operations; every key buffer holds at least
    // kMaxKeyBytes bytes, every O and U buffer kPasswordBytes.

    // True for a key length that the algorithms handle: 40 to 128 bits in steps of 8.
    static bool IsValidKeyBits(int keyBits);
    // The first 32 bytes of the password, then the padding string; length -1
    // takes the password up to its NUL. Null for a null password or out.
    static uint8_t* PadPassword(const char* password, long length, uint8_t* out);
    // The document key of keyBytes bytes for a user password; the key is
    // zeroed first and stays zero (false) when R, O or P is missing or keyBytes
    // lies outside 5 to 16.
    static bool ComputeKey(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                           const CPDFString* firstID, uint8_t* key, int keyBytes);
    // U for a password, computing the key on the way; uLength receives the
    // number of significant bytes (32 for R 2, 16 for R 3 and 4). Null when R
    // is missing or not 2 to 4, or the key cannot be computed.
    static uint8_t* ComputeUValue(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                                  const CPDFString* firstID, uint8_t* key, int keyBytes, uint8_t* u, int& uLength);
    // The writer's U: keyBits from the dictionary, the user password up to its NUL.
    static uint8_t* ComputeU(const CPDFEncrypt& encrypt, const CPDFString* firstID, const char* userPassword,
                             uint8_t* key, int& keyBits, uint8_t* u);
    // O for the two passwords; null when R or the key length is unusable.
    static uint8_t* ComputeO(const CPDFEncrypt& encrypt, const char* ownerPassword, const char* userPassword,
                             uint8_t* o);
    // Whether the password is the user password; on success key holds the document key.
    static bool MatchUserPassword(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                                  const CPDFString* firstID, uint8_t* key, int keyBytes);
    // MatchUserPassword with the password up to its NUL and the dictionary's key length.
    static bool CheckUserPassword(const CPDFEncrypt& encrypt, const char* password, const CPDFString* firstID,
                                  uint8_t* key, int& keyBits);
    // Whether the password is the owner password; on success key holds the document key.
    static bool CheckOwnerPassword(const CPDFEncrypt& encrypt, const char* password, const CPDFString* firstID,
                                   uint8_t* key, int& keyBits);

    // A new 16-byte file identifier: the MD5 of the local time as
    // "D:YYYYMMDDHHmmSS" followed by text (null counts as empty).
    static void CreateID(CPDFString& string, const char* text);

    // ---- per-object encryption

    // Writes the document key, three low bytes of the object number and two of
    // the generation (least significant first) to out; null for bad arguments.
    static uint8_t* MakeObjectKey(const uint8_t* key, int keyBits, const CPDFObjRef& reference, uint8_t* out);

    // The first 16 bytes of buffer become the MD5 digest of its first length bytes.
    static void HashInPlace(uint8_t* buffer, size_t length);
    static void RC4InPlace(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length);
};
