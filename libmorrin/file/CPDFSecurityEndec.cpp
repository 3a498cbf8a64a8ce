// Password padding, the document key, O and U, the password checks, the file
// identifier, and the per-object RC4 engine of strings and streams.
#include "CPDFSecurityEndec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string>

#include "base/MD5.h"
#include "file/CPDFEncrypt.h"
#include "object/CPDFObject.h"
#include "object/CPDFString.h"

namespace {

// Derives the document key from a password, produces O and U, and tests passwords against the
// stored values. ComputeKey hashes the padded password with O, P and the file identifier;
// ComputeUValue encrypts known bytes with that key, and MatchUserPassword compares the result with
// the stored U. CheckOwnerPassword decrypts O to regain a user password and passes it to the same
// match. O has to be in the dictionary before U is computed, because the key depends on it. No
// state is kept between calls; results go into the caller's buffers.
constexpr uint8_t kPadding[CPDFSecurityEndec::kPasswordBytes] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

constexpr int kMinKeyBytes = CPDFSecurityEndec::kMinKeyBits / 8;
constexpr int kExtraRounds = 50;
constexpr int kRC4Passes = 20;
constexpr int kDigestBytes = 16;

bool IsKeyBytesInRange(int keyBytes)
{
    return keyBytes >= kMinKeyBytes && keyBytes <= CPDFSecurityEndec::kMaxKeyBytes;
}

// R as an integer; 0 when it is missing.
int RevisionOf(const CPDFEncrypt& encrypt)
{
    CPDFNumber* revision = encrypt.Get_R();
    return revision ? revision->GetInt() : 0;
}

// ComputeKey itself only asks for a nonzero R, so the methods that produce O and U make this test.
bool IsKnownRevision(int revision)
{
    return revision >= 2 && revision <= 4;
}

// The dictionary's key length in bytes; 0 when it is not one the algorithms handle.
int KeyBytesOf(const CPDFEncrypt& encrypt)
{
    int keyBits = encrypt.GetKeyLength();
    // 128 bits give 16 bytes; 44 bits are no multiple of 8 and give 0, which ComputeKey and
    // ComputeO refuse.
    return CPDFSecurityEndec::IsValidKeyBits(keyBits) ? (keyBits + 7) / 8 : 0;
}

// Null or empty text adds nothing to the digest, as if it were not among the inputs.
void HashBytes(MD5Context& context, const char* bytes, long length)
{
    if (bytes && length > 0)
        MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
}

// RC4 passes with the key XORed byte by byte with the pass number, counting
// up when encrypting and down when decrypting.
void RC4Passes(const uint8_t* key, int keyBytes, uint8_t* data, size_t length, bool encrypting)
{
    uint8_t passKey[CPDFSecurityEndec::kMaxKeyBytes];
    // RC4 XORs the data with a keystream that depends on passKey alone, so going through the same
    // twenty keys again restores the data. Round 0 uses the key unchanged.
    for (int pass = 0; pass < kRC4Passes; ++pass) {
        int round = encrypting ? pass : kRC4Passes - 1 - pass;
        for (int i = 0; i < keyBytes; ++i)
            passKey[i] = uint8_t(key[i] ^ round);
        CPDFSecurityEndec::RC4InPlace(passKey, static_cast<size_t>(keyBytes), data, length);
    }
}

// The RC4 key that O is encrypted with, derived from the owner password.
bool DeriveOwnerKey(int revision, const char* ownerPassword, uint8_t* rc4Key, int keyBytes)
{
    uint8_t digest[CPDFSecurityEndec::kPasswordBytes];
    if (!CPDFSecurityEndec::PadPassword(ownerPassword, -1, digest))
        return false;
    // The first hash covers all 32 padded bytes, the extra rounds only the 16 digest bytes now at
    // the front. keyBytes is at most 16, so the copy below never reaches the rest of the padded
    // password.
    CPDFSecurityEndec::HashInPlace(digest, CPDFSecurityEndec::kPasswordBytes);
    if (revision >= 3) {
        for (int round = 0; round < kExtraRounds; ++round)
            CPDFSecurityEndec::HashInPlace(digest, kDigestBytes);
    }
    memcpy(rc4Key, digest, static_cast<size_t>(keyBytes));
    return true;
}

void AppendNumber(std::string& text, int value, int width)
{
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    if (ec != std::errc())
        return;
    // The value 7 with width 2 becomes "07"; a value longer than width gets no zeros and is
    // appended whole.
    text.append(static_cast<size_t>(std::max<long>(0, width - (end - digits))), '0');
    text.append(digits, end);
}

}  // namespace

// ---- password and key operations

bool CPDFSecurityEndec::IsValidKeyBits(int keyBits)
{
    return keyBits >= kMinKeyBits && keyBits <= kMaxKeyBits && keyBits % 8 == 0;
}

uint8_t* CPDFSecurityEndec::PadPassword(const char* password, long length, uint8_t* out)
{
    if (!password || !out)
        return nullptr;
    // strnlen looks at 32 bytes at most, so a longer password is cut there. An explicit length
    // allows zero bytes inside the password, which CheckOwnerPassword needs.
    size_t taken = length < 0 ? strnlen(password, kPasswordBytes)
                              : std::min<size_t>(static_cast<size_t>(length), kPasswordBytes);
    memcpy(out, password, taken);
    // A password of 5 bytes is followed by the first 27 bytes of kPadding; one of 32 bytes gets
    // none.
    memcpy(out + taken, kPadding, kPasswordBytes - taken);
    return out;
}

bool CPDFSecurityEndec::ComputeKey(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                                   const CPDFString* firstID, uint8_t* key, int keyBytes)
{
    if (!key || !IsKeyBytesInRange(keyBytes))
        return false;
    memset(key, 0, static_cast<size_t>(keyBytes));
    int revision = RevisionOf(encrypt);
    CPDFString* owner = encrypt.Get_O();
    CPDFNumber* permissions = encrypt.Get_P();
    uint8_t padded[kPasswordBytes];
    if (!revision || !owner || !permissions || !PadPassword(password, passwordLength, padded))
        return false;

    // The order of the inputs is part of the algorithm: password, O, P, identifier, then the
    // optional 0xFF bytes. Another order gives another key, and passwords of existing files would
    // no longer match.
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, padded, kPasswordBytes);
    HashBytes(context, owner->GetText(), owner->GetLength());
    uint32_t word = static_cast<uint32_t>(permissions->GetInt());
    // P goes in lowest byte first whatever the machine's byte order: -4 becomes FC FF FF FF.
    const uint8_t wordBytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    MD5Update(&context, wordBytes, sizeof wordBytes);
    if (firstID)
        HashBytes(context, firstID->GetText(), firstID->GetLength());
    CPDFBool* encryptMetadata = encrypt.Get_EncryptMetadata();
    // A missing EncryptMetadata counts as true; only an explicit false with R 4 changes the key.
    if (revision == 4 && encryptMetadata && !encryptMetadata->GetValue()) {
        static const uint8_t kAllOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        MD5Update(&context, kAllOnes, sizeof kAllOnes);
    }
    uint8_t digest[kDigestBytes];
    MD5Final(digest, &context);
    // These rounds hash only the first keyBytes bytes, 5 for a 40-bit key, where DeriveOwnerKey
    // hashes all 16. Each round still writes 16 bytes, which digest has room for.
    if (revision == 3 || revision == 4) {
        for (int round = 0; round < kExtraRounds; ++round)
            HashInPlace(digest, static_cast<size_t>(keyBytes));
    }
    memcpy(key, digest, static_cast<size_t>(keyBytes));
    return true;
}

uint8_t* CPDFSecurityEndec::ComputeUValue(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                                          const CPDFString* firstID, uint8_t* key, int keyBytes, uint8_t* u,
                                          int& uLength)
{
    uLength = 0;
    if (!u)
        return nullptr;
    // With R 3 and 4 only the first 16 bytes are computed below; the other 16 stay zero, and
    // FillEncryptDict stores all 32.
    memset(u, 0, kPasswordBytes);
    int revision = RevisionOf(encrypt);
    if (!ComputeKey(encrypt, password, passwordLength, firstID, key, keyBytes) || !IsKnownRevision(revision))
        return nullptr;
    // For R 2 the identifier enters U only through the key; the later revisions also hash it into
    // the bytes to be encrypted.
    if (revision == 2) {
        memcpy(u, kPadding, kPasswordBytes);
        RC4InPlace(key, static_cast<size_t>(keyBytes), u, kPasswordBytes);
        uLength = kPasswordBytes;
        return u;
    }
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, kPadding, kPasswordBytes);
    if (firstID)
        HashBytes(context, firstID->GetText(), firstID->GetLength());
    MD5Final(u, &context);
    RC4Passes(key, keyBytes, u, kDigestBytes, true);
    uLength = kDigestBytes;
    return u;
}

uint8_t* CPDFSecurityEndec::ComputeU(const CPDFEncrypt& encrypt, const CPDFString* firstID, const char* userPassword,
                                     uint8_t* key, int& keyBits, uint8_t* u)
{
    // keyBits is reported even when the length is unusable; KeyBytesOf then gives 0 and the result
    // is null.
    keyBits = encrypt.GetKeyLength();
    int uLength = 0;
    return ComputeUValue(encrypt, userPassword, -1, firstID, key, KeyBytesOf(encrypt), u, uLength);
}

uint8_t* CPDFSecurityEndec::ComputeO(const CPDFEncrypt& encrypt, const char* ownerPassword, const char* userPassword,
                                     uint8_t* o)
{
    if (!o)
        return nullptr;
    memset(o, 0, kPasswordBytes);
    int revision = RevisionOf(encrypt);
    int keyBytes = KeyBytesOf(encrypt);
    uint8_t rc4Key[kMaxKeyBytes];
    if (!IsKnownRevision(revision) || !keyBytes || !DeriveOwnerKey(revision, ownerPassword, rc4Key, keyBytes) ||
        !PadPassword(userPassword, -1, o))
        return nullptr;
    // At this point o holds the padded user password. Encrypting it under the owner's key is what
    // lets CheckOwnerPassword get it back later.
    if (revision == 2)
        RC4InPlace(rc4Key, static_cast<size_t>(keyBytes), o, kPasswordBytes);
    else
        RC4Passes(rc4Key, keyBytes, o, kPasswordBytes, true);
    return o;
}

bool CPDFSecurityEndec::MatchUserPassword(const CPDFEncrypt& encrypt, const char* password, long passwordLength,
                                          const CPDFString* firstID, uint8_t* key, int keyBytes)
{
    // A missing U returns before ComputeKey can clear the key, so it is cleared here first.
    if (key && IsKeyBytesInRange(keyBytes))
        memset(key, 0, static_cast<size_t>(keyBytes));
    CPDFString* stored = encrypt.Get_U();
    uint8_t computed[kPasswordBytes];
    int significant = 0;
    if (!stored || !ComputeUValue(encrypt, password, passwordLength, firstID, key, keyBytes, computed, significant))
        return false;
    // The length test keeps memcmp inside the stored string. With R 3 and 4 the bytes after the
    // first 16 are ignored. After a mismatch key holds the key of the tried password, so callers
    // may use it only when the result is true.
    return stored->GetLength() >= significant && memcmp(stored->GetText(), computed, size_t(significant)) == 0;
}

bool CPDFSecurityEndec::CheckUserPassword(const CPDFEncrypt& encrypt, const char* password, const CPDFString* firstID,
                                          uint8_t* key, int& keyBits)
{
    keyBits = encrypt.GetKeyLength();
    return MatchUserPassword(encrypt, password, -1, firstID, key, KeyBytesOf(encrypt));
}

bool CPDFSecurityEndec::CheckOwnerPassword(const CPDFEncrypt& encrypt, const char* password,
                                           const CPDFString* firstID, uint8_t* key, int& keyBits)
{
    int revision = RevisionOf(encrypt);
    CPDFString* owner = encrypt.Get_O();
    if (!revision || !owner || !encrypt.Get_U())
        return false;
    keyBits = encrypt.GetKeyLength();
    int keyBytes = KeyBytesOf(encrypt);
    uint8_t rc4Key[kMaxKeyBytes];
    if (!IsKnownRevision(revision) || !keyBytes || !DeriveOwnerKey(revision, password, rc4Key, keyBytes))
        return false;
    // Only the first 32 bytes of the decrypted O count as the user password,
    // and RC4 gives them the same whatever follows.
    uint8_t candidate[kPasswordBytes];
    size_t length = std::min<size_t>(static_cast<size_t>(owner->GetLength()), kPasswordBytes);
    memcpy(candidate, owner->GetText(), length);
    if (revision == 2)
        RC4InPlace(rc4Key, static_cast<size_t>(keyBytes), candidate, length);
    else
        RC4Passes(rc4Key, keyBytes, candidate, length, false);
    // The length goes along because the decrypted bytes can contain zeros. An O made for the user
    // password "abc" yields these 3 bytes and 29 of padding, already 32, so padding them again
    // changes nothing.
    return MatchUserPassword(encrypt, reinterpret_cast<const char*>(candidate), static_cast<long>(length), firstID,
                             key, keyBytes);
}

// The time counts whole seconds, so two calls within one second give the same identifier unless
// text differs.
void CPDFSecurityEndec::CreateID(CPDFString& string, const char* text)
{
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    std::string source = "D:";
    // tm_year counts from 1900 and tm_mon from 0.
    AppendNumber(source, local.tm_year + 1900, 4);
    AppendNumber(source, local.tm_mon + 1, 2);
    AppendNumber(source, local.tm_mday, 2);
    AppendNumber(source, local.tm_hour, 2);
    AppendNumber(source, local.tm_min, 2);
    AppendNumber(source, local.tm_sec, 2);
    if (text)
        source += text;
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(source.data()), source.size());
    uint8_t digest[kDigestBytes];
    MD5Final(digest, &context);
    string.Assign(reinterpret_cast<const char*>(digest), kDigestBytes);
}

// ---- per-object encryption

uint8_t* CPDFSecurityEndec::MakeObjectKey(const uint8_t* key, int keyBits, const CPDFObjRef& reference, uint8_t* out)
{
    if (!key || !out || keyBits < 0 || keyBits > kMaxKeyBits)
        return nullptr;
    // For 128 bits n is 16 and the result takes 21 bytes, so out needs room for n + 5. Object 300
    // of generation 0 appends 2C 01 00 00 00. The bytes are only joined here; hashing them is left
    // to the caller.
    int n = (keyBits + 7) / 8;
    std::copy(key, key + n, out);
    out[n] = uint8_t(reference.objNum);
    out[n + 1] = uint8_t(reference.objNum >> 8);
    out[n + 2] = uint8_t(reference.objNum >> 16);
    out[n + 3] = uint8_t(reference.genNum);
    out[n + 4] = uint8_t(reference.genNum >> 8);
    return out;
}

// buffer must hold 16 bytes even when length is smaller, as in ComputeKey with a 5-byte key. The
// input is fully absorbed before the digest overwrites it.
void CPDFSecurityEndec::HashInPlace(uint8_t* buffer, size_t length)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, buffer, length);
    MD5Final(buffer, &context);
}

// Each call starts the keystream anew, so the same call encrypts and decrypts, but data split over
// two calls would give a different result.
void CPDFSecurityEndec::RC4InPlace(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length)
{
    RC4State state;
    RC4Init(key, keyLength, &state);
    RC4Crypt(data, length, &state);
}
