// MD5 against the test suite of its definition, RC4 against published vectors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/MD5.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // The high four bits go first: 0xd4 gives 13, or 'd', and then 4, so the byte reads "d4".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The digest of data fed in pieces of at most step bytes.
std::string Digest(const std::string& data, size_t step)
{
    MD5Context context;
    MD5Init(&context);
    // step must be above zero, or at would never advance. Empty data skips the loop, so MD5Final
    // directly follows MD5Init. The last piece is the rest: 80 bytes in steps of 63 go in as 63
    // and 17.
    for (size_t at = 0; at < data.size(); at += step) {
        size_t length = std::min(step, data.size() - at);
        MD5Update(&context, reinterpret_cast<const uint8_t*>(data.data()) + at, length);
    }
    uint8_t digest[16];
    MD5Final(digest, &context);
    return Hex(digest, sizeof digest);
}

std::string RC4(const std::string& key, const std::vector<uint8_t>& plain)
{
    RC4State state;
    RC4Init(reinterpret_cast<const uint8_t*>(key.data()), key.size(), &state);
    // RC4Crypt works in place, so the copy keeps plain unchanged. The state is set up anew in each
    // call, so the keystream starts from its beginning.
    std::vector<uint8_t> data = plain;
    RC4Crypt(data.data(), data.size(), &state);
    return Hex(data.data(), data.size());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(MD5, MatchesTheTestSuiteInAnyPieces)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // MD5 works on 64-byte blocks: for the 80-byte input, 63 leaves a block one byte short for
        // the next call to complete, 64 fills it exactly, and 1000 passes everything at once.
        for (size_t step : {size_t(1), size_t(3), size_t(63), size_t(64), size_t(1000)})
            EXPECT_EQ(Digest(c.input, step), c.digest) << '"' << c.input << "\" in pieces of " << step;
    }
}

TEST(MD5, CountsLengthsBeyondOneBlockAndFinalClearsTheContext)
{
    EXPECT_EQ(Digest(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
    // 55, 56 and 64 bytes put the length field in the same block, the next one, or a fresh one.
    EXPECT_EQ(Digest(std::string(55, 'x'), 55), "04364420e25c512fd958a70738aa8f72");
    // Padding adds a 0x80 byte and eight length bytes: 55 + 9 is exactly 64, while 56 + 9 is 65
    // and spills into a second block.
    EXPECT_EQ(Digest(std::string(56, 'x'), 56), "668a72d5ba17f08e62dabcafad6db14b");
    EXPECT_EQ(Digest(std::string(64, 'x'), 64), "c1bb4f81d892b2d57947682aeb252456");

    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t digest[16];
    MD5Final(digest, &context);
    MD5Context cleared;
    // memcmp also compares padding bytes, so the reference is filled with memset, which sets those
    // too.
    memset(&cleared, 0, sizeof cleared);
    EXPECT_EQ(memcmp(&context, &cleared, sizeof context), 0);
}

TEST(RC4, MatchesPublishedVectors)
{
    EXPECT_EQ(RC4("Key", Bytes("Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(RC4("Wiki", Bytes("pedia")), "1021bf0420");
    EXPECT_EQ(RC4("Secret", Bytes("Attack at dawn")), "4543cb48deea40ac797757fb1333");
    // Keystreams of a 40-bit and a 128-bit key over zero bytes.
    EXPECT_EQ(RC4(std::string("\x01\x02\x03\x04\x05"), std::vector<uint8_t>(32)),
              "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
    EXPECT_EQ(RC4("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", std::vector<uint8_t>(16)),
              "9ac7cc9a609d1ef7b2932899cde41b97");
}

TEST(RC4, KeystreamContinuesAcrossCallsAndDecryptsWhatItEncrypted)
{
    const std::string key = "Secret";
    std::vector<uint8_t> data = Bytes("Attack at dawn");
    RC4State state;
    RC4Init(reinterpret_cast<const uint8_t*>(key.data()), key.size(), &state);
    // The state carries the keystream position from one call to the next. If the second call began
    // again at the first keystream byte, the output from the sixth byte on would differ from the
    // vector.
    RC4Crypt(data.data(), 5, &state);
    RC4Crypt(data.data() + 5, data.size() - 5, &state);
    EXPECT_EQ(Hex(data.data(), data.size()), "4543cb48deea40ac797757fb1333");

    // Encrypting moved the state on by 14 bytes. Decrypting needs the same keystream from its
    // start, so the key is set up again.
    RC4Init(reinterpret_cast<const uint8_t*>(key.data()), key.size(), &state);
    RC4Crypt(data.data(), data.size(), &state);
    EXPECT_EQ(std::string(data.begin(), data.end()), "Attack at dawn");
}
