// MD5 and RC4, the only cryptography of the library.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context
{
    uint32_t state[4];
    uint32_t count[2];
    uint8_t buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const uint8_t* data, size_t length);
// Writes the 16-byte digest and clears the context.
void MD5Final(uint8_t digest[16], MD5Context* context);

// The RC4 permutation followed by its two indexes.
struct RC4State
{
    uint8_t permutation[256];
    uint8_t i;
    uint8_t j;
};

void RC4Init(const uint8_t* key, size_t keyLength, RC4State* state);
// XORs the keystream over data in place, continuing from state.
void RC4Crypt(uint8_t* data, size_t length, RC4State* state);
