// The per-object RC4 engine: MD5 of the object's key material keys RC4.
#include "CPDFObjCipher.h"

#include <algorithm>

#include "base/MD5.h"

namespace {

constexpr size_t kDigestBytes = 16;

} // namespace

CPDFObjCipher::CPDFObjCipher() = default;
// Defined here, where RC4State is complete, as deleting the state requires.
CPDFObjCipher::~CPDFObjCipher() = default;

bool CPDFObjCipher::SetKey(const uint8_t* material, int keyBits)
{
    // A refused call leaves the earlier key and its keystream position in place.
    if (!material || keyBits < 0 || keyBits > kMaxKeyBits)
        return false;
    // The caller's material must hold this many bytes: 10 for a 40-bit key, 21 for 128 bits.
    size_t length = static_cast<size_t>(ObjectKeyLength(keyBits));
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, material, length);
    uint8_t digest[kDigestBytes];
    MD5Final(digest, &context);
    state_ = std::make_unique<RC4State>();
    // RC4 takes as many digest bytes as there was material, capped at the digest: 10 for 40 bits,
    // 16 for 128.
    RC4Init(digest, std::min<size_t>(length, kDigestBytes), state_.get());
    return true;
}

long CPDFObjCipher::Crypt(uint8_t* data, long length)
{
    if (!data || length < 0 || !state_)
        return -1;
    // Advances the shared state, so the order and sizes of calls must follow the data.
    RC4Crypt(data, static_cast<size_t>(length), state_.get());
    return length;
}
