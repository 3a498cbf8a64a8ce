// CPDFObjCipher: the RC4 engine that encrypts and decrypts the strings and
// stream data of one indirect object, keyed from its key material.
#pragma once

#include <cstdint>
#include <memory>

struct RC4State;

class CPDFObjCipher
{
public:
    // The longest document key: an MD5 digest.
    static constexpr int kMaxKeyBytes = 16;
    static constexpr int kMinKeyBits = 40;
    static constexpr int kMaxKeyBits = 128;

    CPDFObjCipher();
    CPDFObjCipher(const CPDFObjCipher&) = delete;
    CPDFObjCipher& operator=(const CPDFObjCipher&) = delete;
    virtual ~CPDFObjCipher();

    // The number of bytes of per-object key material for a document key of keyBits.
    static int ObjectKeyLength(int keyBits) { return (keyBits + 7) / 8 + 5; }
    // Keys the engine for one object from its key material.
    bool SetKey(const uint8_t* material, int keyBits);
    // RC4 over data in place; the keystream continues across calls. Returns
    // length, or -1 without a key or with bad arguments.
    long Crypt(uint8_t* data, long length);

private:
    std::unique_ptr<RC4State> state_;
};
