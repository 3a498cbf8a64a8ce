// MD5 as RFC 1321 gives it, and RC4.
#include "MD5.h"

#include <cstring>
#include <utility>

namespace {

// Computes MD5 digests piece by piece and applies the RC4 keystream, with all running state in
// structs the caller owns. A digest needs MD5Init, then MD5Update for each piece, then MD5Final;
// the context carries the bit count, the chaining state and the unfinished block between calls.
// RC4 needs RC4Init once before RC4Crypt, and the same call encrypts and decrypts when both start
// from the same key.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One row for each sixteen-step round of Transform. RotateLeft needs counts from 1 to 31, because
// a count of 0 would shift right by 32, which is undefined.
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

void Transform(uint32_t state[4], const uint8_t block[64])
{
    // Words are built low byte first whatever the host's byte order or the block's alignment:
    // bytes 01 02 03 04 give 0x04030201.
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
                   uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each later round visits the sixteen words in another order: i = 16, 17, 18 picks
            // words 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t rotated = RotateLeft(a + f + kSine[i] + words[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const uint8_t* data, size_t length)
{
    if (length == 0)
        return;
    // Bytes waiting in the buffer: after 70 bytes the count is 560 bits, 560 >> 3 is 70, and the
    // mask leaves 6.
    size_t index = (context->count[0] >> 3) & 0x3F;
    uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);
    size_t room = 64 - index;
    size_t taken = 0;
    // With 6 bytes waiting and 130 arriving, 58 complete the buffer, 64 are transformed straight
    // from data and 8 are kept. A full buffer is transformed at once, so fewer than 64 bytes ever
    // wait.
    if (length >= room) {
        memcpy(context->buffer + index, data, room);
        Transform(context->state, context->buffer);
        for (taken = room; taken + 63 < length; taken += 64)
            Transform(context->state, data + taken);
        index = 0;
    }
    memcpy(context->buffer + index, data + taken, length - taken);
}

void MD5Final(uint8_t digest[16], MD5Context* context)
{
    // The length is saved before padding, because MD5Update counts the padding bytes too.
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = uint8_t(context->count[0] >> (8 * i));
        bits[i + 4] = uint8_t(context->count[1] >> (8 * i));
    }
    static const uint8_t padding[64] = {0x80};
    size_t index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, so the 8 length bytes finish a block: index 55 takes 1 byte,
    // index 56 takes 64 and spills into another block.
    size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, padding, padLength);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            digest[i * 4 + k] = uint8_t(context->state[i] >> (8 * k));
    memset(context, 0, sizeof *context);
}

void RC4Init(const uint8_t* key, size_t keyLength, RC4State* state)
{
    for (int i = 0; i < 256; ++i)
        state->permutation[i] = uint8_t(i);
    state->i = state->j = 0;
    // An empty key leaves the identity permutation and must not reach the modulo below.
    if (keyLength == 0)
        return;
    uint8_t j = 0;
    // A short key repeats; of a long one, only the first 256 bytes count.
    for (int i = 0; i < 256; ++i) {
        j = uint8_t(j + state->permutation[i] + key[i % keyLength]);
        std::swap(state->permutation[i], state->permutation[j]);
    }
}

void RC4Crypt(uint8_t* data, size_t length, RC4State* state)
{
    uint8_t i = state->i, j = state->j;
    uint8_t* s = state->permutation;
    for (size_t n = 0; n < length; ++n) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        data[n] ^= s[uint8_t(s[i] + s[j])];
    }
    // Storing the indexes lets the next call continue the keystream where this one stopped.
    state->i = i;
    state->j = j;
}
