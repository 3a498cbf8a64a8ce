// The standard security handler against files that qpdf encrypted: document
// keys, O and U, password checks, refusals, Encrypt dictionaries and the
// per-object RC4 engine.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFEncrypt.h"
#include "file/CPDFSecurityEndec.h"
#include "file/CPDFStdEncrypter.h"
#include "base/MD5.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFString.h"

namespace {

// The tests rebuild O from this password and compare it with the stored entry, so it must stay the
// owner password the fixtures were made with. A changed letter shows up first as O mismatches, not
// as a failure to read the files.
const char kOwnerPassword[] = "owner-secret";
const char kUserPassword[] = "user-secret";

// A fixture that cannot be opened yields an empty string rather than an error, so the failure
// surfaces in the caller's first check. Binary mode keeps line ends and encrypted bytes as they
// are on disk.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(VESK_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes two lowercase digits per byte, high half first: the byte 0xAF becomes "af". Keys are
// compared as text with encrypted-keys.txt, so the case matters, and a count of bytes doubles when
// it is used as a count of digits.
std::string Hex(const void* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Takes the stored length instead of looking for a terminator, because O, U and file identifiers
// are binary and may hold zero bytes.
std::string Hex(const TempString& string)
{
    return Hex(string.GetText(), static_cast<size_t>(string.GetLength()));
}

std::unique_ptr<CPDFDict> ParseDict(const std::string& text, CPDFDoc* doc)
{
    return objtest::ParseAs<CPDFDict>(text, CPDFObject::kDictionary, doc);
}

// Returns null both when the text does not parse and when Load refuses the dictionary; callers
// therefore assert the result before they dereference it.
std::unique_ptr<CPDFEncrypt> LoadEncrypt(const std::string& text, CPDFDoc* doc)
{
    std::unique_ptr<CPDFDict> parsed = ParseDict(text, doc);
    auto encrypt = std::make_unique<CPDFEncrypt>();
    if (!parsed || !encrypt->Load(doc, *parsed))
        return nullptr;
    return encrypt;
}

// Where "N 0 obj" starts a line of bytes; npos when it does not.
size_t FindObject(const std::string& bytes, int objNum)
{
    // The leading newline makes the number match as a whole: a search for object 1 must not stop
    // inside "11 0 obj". The added 1 then steps over that newline, so the result points at the
    // number itself.
    size_t at = bytes.find("\n" + std::to_string(objNum) + " 0 obj");
    return at == std::string::npos ? at : at + 1;
}

// The text of one direct dictionary "<<...>>" without nested streams, from at.
std::string DictTextAt(const std::string& bytes, size_t at)
{
    size_t start = bytes.find("<<", at);
    int depth = 0;
    // Depth counts the open dictionaries. For "<< /CF << /StdCF << >> >> >>" it climbs to 3, and
    // the text ends where the third ">>" brings it back to 0.
    for (size_t i = start; i + 1 < bytes.size(); ++i) {
        if (bytes.compare(i, 2, "<<") == 0) {
            ++depth;
            ++i;
        } else if (bytes.compare(i, 2, ">>") == 0) {
            // Steps over the second character of the pair. Without this, ">>>>" would match at
            // three positions and count as three ends instead of two.
            ++i;
            if (--depth == 0)
                return bytes.substr(start, i + 1 - start);
        }
    }
    return "";
}

// What a file reader would hand the handler: the Encrypt dictionary as
// parsed text and the first string of the trailer's ID.
struct EncryptedFixture
{
    std::string bytes;
    // Stays empty, as firstID stays null, when the reader does not find its part; LoadFixture
    // turns that into a test failure.
    std::string encryptText;
    std::unique_ptr<CPDFString> firstID;
};

// Works back from the trailer: its ID array gives the first identifier, and its Encrypt reference
// gives the number of the object whose dictionary text is cut out. Each missing piece leaves its
// field unset instead of stopping the test here.
EncryptedFixture ReadEncryptedFixture(const std::string& name)
{
    EncryptedFixture fixture;
    fixture.bytes = ReadFixture(name);
    // Takes the last occurrence, so the same word in earlier bytes of the file is not mistaken for
    // the trailer.
    size_t trailerAt = fixture.bytes.rfind("trailer");
    if (trailerAt == std::string::npos)
        return fixture;
    std::unique_ptr<CPDFDict> trailer = ParseDict(DictTextAt(fixture.bytes, trailerAt), nullptr);
    if (!trailer)
        return fixture;
    auto* id = ObjectCast<CPDFArray>(trailer->GetAtom("ID"), CPDFObject::kArray);
    CPDFAtom* first = id ? id->GetAtom(0) : nullptr;
    // The parsed trailer is destroyed when this function returns, so the identifier has to be an
    // object of its own and not a pointer into the array.
    if (auto* string = ObjectCast<CPDFString>(first, CPDFObject::kString))
        fixture.firstID = CPDFString::CreateFromString(*string);
    CPDFAtom* encryptRef = trailer->GetAtom("Encrypt");
    // Handles an Encrypt entry given as a reference. A direct dictionary in the trailer leaves
    // encryptText empty.
    if (encryptRef && encryptRef->IsRef()) {
        size_t at = FindObject(fixture.bytes, static_cast<CPDFObjRef*>(encryptRef)->objNum);
        if (at != std::string::npos)
            fixture.encryptText = DictTextAt(fixture.bytes, at);
    }
    return fixture;
}

// A fixture's Encrypt dictionary loaded into a document of its own.
struct LoadedFixture
{
    // The order of these members matters twice. The tests unpack them by position as fixture, doc
    // and encrypt, and encrypt, which is loaded with a pointer to doc, is destroyed before doc
    // because it is declared after it.
    EncryptedFixture fixture;
    CPDFDoc doc;
    std::unique_ptr<CPDFEncrypt> encrypt;
};

// Returns the structure on the heap so that the address of doc, handed to Load, stays the same for
// the caller. The check here is an EXPECT, which does not end the test, so callers still assert
// encrypt before using it.
std::unique_ptr<LoadedFixture> LoadFixture(const std::string& name)
{
    auto loaded = std::make_unique<LoadedFixture>();
    loaded->fixture = ReadEncryptedFixture(name);
    loaded->encrypt = LoadEncrypt(loaded->fixture.encryptText, &loaded->doc);
    EXPECT_TRUE(loaded->encrypt && loaded->fixture.firstID) << name;
    return loaded;
}

// One line of encrypted-keys.txt.
struct KeyedFixture
{
    std::string file;
    std::string password;
    // Lowercase hexadecimal: 10 digits for a 40-bit key, 32 digits for a 128-bit key.
    std::string key;
};

std::vector<KeyedFixture> ReadKeyedFixtures()
{
    std::istringstream lines(ReadFixture("encrypted-keys.txt"));
    std::vector<KeyedFixture> fixtures;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        KeyedFixture fixture;
        // Fields are split at white space, so a password in the list cannot contain a space. An
        // empty one could not be read as a field either, which is why "-" stands for it.
        fields >> fixture.file >> fixture.password >> fixture.key;
        if (fixture.password == "-")
            fixture.password.clear();
        fixtures.push_back(fixture);
    }
    return fixtures;
}

// The key that qpdf computed for file.
std::string KeyOf(const std::string& file)
{
    for (const KeyedFixture& keyed : ReadKeyedFixtures()) {
        if (keyed.file == file)
            return keyed.key;
    }
    // This text can never equal a hexadecimal key, so a missing entry makes the caller's
    // comparison fail and names the file in the output.
    return "no key for " + file;
}

// What one attempt to open left behind, copied out so that tests can compare plain strings and
// numbers. The key is filled in only after success; the error fields are read after success as
// well.
struct OpenResult
{
    bool opened = false;
    std::string key;
    int keyBits = 0;
    bool mayChangeSecurity = false;
    std::string className;
    std::string method;
    int code = 0;
    std::string message;
};

// ParseEncryptDict as opening gives it; password null gives the handler none.
OpenResult Open(CPDFDoc& doc, CPDFEncrypt& encrypt, const CPDFString* firstID, const char* password)
{
    CPDFStdEncrypter handler;
    // A null password and an empty one are different requests: with a file that needs a user
    // password, null ends in "encrypted document" while "" is tried and ends in "incorrect
    // password".
    handler.SetPassword(password);
    uint8_t key[CPDFSecurityEndec::kMaxKeyBytes] = {};
    OpenResult result;
    // Clears what an earlier call may have left in the document, so the error read below belongs
    // to this attempt.
    doc.ClearErrorCode();
    result.opened = handler.ParseEncryptDict(&doc, encrypt, firstID, key, result.keyBits, result.mayChangeSecurity);
    // Rounds the bits up to whole bytes: 40 bits give 5 bytes and 128 give 16. The rest of the
    // buffer is not part of the key.
    if (result.opened)
        result.key = Hex(key, static_cast<size_t>((result.keyBits + 7) / 8));
    const CPDFException& error = doc.GetError();
    result.className = error.className.ToString();
    result.method = error.methodName.ToString();
    result.code = error.code;
    result.message = error.message.ToString();
    // The handler and the document must report the same code, on success as well as on refusal.
    EXPECT_EQ(handler.GetError().code, error.code);
    return result;
}

}  // namespace

// ---- opening the files that qpdf encrypted

TEST(StandardSecurityHandler, OpensEachRC4FileWithTheKeyQpdfComputes)
{
    std::vector<KeyedFixture> fixtures = ReadKeyedFixtures();
    // Pins the number of listed files. With an empty or shortened list the loop below would
    // otherwise pass without checking anything.
    ASSERT_EQ(fixtures.size(), 6u);
    for (const KeyedFixture& keyed : fixtures) {
        SCOPED_TRACE(keyed.file);
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(keyed.file);
        ASSERT_TRUE(loaded->encrypt);
        // Binds references to the members of the loaded structure in the order of their
        // declaration, so doc here is the document that encrypt was loaded into.
        auto& [fixture, doc, encrypt] = *loaded;
        OpenResult result = Open(doc, *encrypt, fixture.firstID.get(), keyed.password.c_str());
        ASSERT_TRUE(result.opened) << result.message;
        EXPECT_EQ(result.key, keyed.key);
        // Ten hexadecimal digits are five bytes, hence 40 bits; the other listed keys have 128.
        EXPECT_EQ(result.keyBits, keyed.key.size() == 10 ? 40 : 128);
        // Only the file whose owner password is empty lets its opener change security.
        EXPECT_EQ(result.mayChangeSecurity, keyed.file == "encrypted-rc4-r3-no-owner.pdf");
    }
}

// A wrong password still opens a file whose user password is empty, but without the right to
// change security. The file with a real user password refuses the same wrong password, which is
// what the two "owner-secreT" rows tell apart.
TEST(StandardSecurityHandler, OwnerPasswordLetsTheOpenerChangeSecurity)
{
    struct Case
    {
        const char* file;
        const char* password;
        bool opened;
        bool mayChangeSecurity;
    };
    const Case cases[] = {
        {"encrypted-rc4-r2.pdf", kOwnerPassword, true, true},
        {"encrypted-rc4-r2.pdf", "owner-secreT", true, false},
        {"encrypted-rc4-r3.pdf", kOwnerPassword, true, true},
        {"encrypted-rc4-r4.pdf", kOwnerPassword, true, true},
        {"encrypted-rc4-r4-cleartext-metadata.pdf", kOwnerPassword, true, true},
        {"encrypted-rc4-r4.pdf", "", true, false},
        {"encrypted-rc4-user-password.pdf", kOwnerPassword, true, true},
        {"encrypted-rc4-user-password.pdf", kUserPassword, true, false},
        {"encrypted-rc4-user-password.pdf", "owner-secreT", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + c.password);
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(c.file);
        ASSERT_TRUE(loaded->encrypt);
        auto& [fixture, doc, encrypt] = *loaded;
        OpenResult result = Open(doc, *encrypt, fixture.firstID.get(), c.password);
        EXPECT_EQ(result.opened, c.opened);
        // After a refusal the key is empty and the permission flag means nothing, so there is
        // nothing more to compare.
        if (!c.opened)
            continue;
        EXPECT_EQ(result.mayChangeSecurity, c.mayChangeSecurity);
        // The owner password and the user password of a file must lead to the same document key;
        // they differ only in the rights they give.
        EXPECT_EQ(result.key, KeyOf(c.file));
    }
}

TEST(StandardSecurityHandler, RefusesAESAndUserPasswordFilesWithTheirMessages)
{
    struct Case
    {
        const char* file;
        const char* password;
        const char* message;
    };
    // The AES file is refused with the same message for an empty password and for the owner
    // password, so the message about the filter does not depend on the password. The last two rows
    // differ only in "" against null.
    const Case cases[] = {
        {"encrypted-aes.pdf", "", "invalid encrypt filter: AESV2 (AES encryption) is not supported; only RC4 is"},
        {"encrypted-aes.pdf", kOwnerPassword, "invalid encrypt filter: AESV2 (AES encryption) is not supported; only RC4 is"},
        {"encrypted-rc4-user-password.pdf", "", "incorrect password"},
        {"encrypted-rc4-user-password.pdf", nullptr, "encrypted document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.password ? " with a password" : " without a password"));
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(c.file);
        ASSERT_TRUE(loaded->encrypt);
        auto& [fixture, doc, encrypt] = *loaded;
        OpenResult result = Open(doc, *encrypt, fixture.firstID.get(), c.password);
        EXPECT_FALSE(result.opened);
        // The expected class name is CPDFStdDecrypter although the handler object is a
        // CPDFStdEncrypter. Code that matches on the error's class name has to use this text.
        EXPECT_EQ(result.className, "CPDFStdDecrypter");
        EXPECT_EQ(result.method, "ParseEncryptDict");
        EXPECT_EQ(result.code, 3);
        EXPECT_EQ(result.message, c.message);
    }
}

// Each case edits one entry in the text of a working Encrypt dictionary and loads the result
// afresh. The refusals are tried without a password, which a valid dictionary answers with
// "encrypted document"; a different message therefore shows that the dictionary was judged first.
TEST(StandardSecurityHandler, ChecksTheDictionaryBeforeAnyPassword)
{
    EncryptedFixture fixture = ReadEncryptedFixture("encrypted-rc4-r3.pdf");
    const std::string& base = fixture.encryptText;
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;  // null: opens
    };
    // Rows that add StmF, StrF, EFF or CF repeat "/Length 128" at their end, because the
    // replacement takes that entry away. An empty replacement removes an entry, and a row with a
    // null message must open with the empty user password.
    const Case cases[] = {
        {"/Filter /Standard", "/Filter /Other", "invalid security handler: the security handler Other is not supported"},
        {"/V 2", "/V 3", "invalid security handler: version 3 with revision 3 is not supported"},
        {"/V 2", "/V 4", "invalid security handler: version 4 with revision 3 is not supported"},
        {"/R 3", "/R 5",
         "invalid security handler: revision 5 of the standard security handler (AES-256) is not supported; only 2, "
         "3 and 4 are"},
        {"/V 2", "", "invalid security handler: the Encrypt dictionary lacks an entry it needs or holds one of the wrong kind"},
        {"/P -2092", "/P (x)", "invalid security handler: the Encrypt dictionary lacks an entry it needs or holds one of the wrong kind"},
        // Key lengths the algorithms cannot handle are refused, not clamped.
        {"/Length 128", "/Length 136", "invalid security handler: a key of 136 bits is not supported"},
        {"/Length 128", "/Length 32", "invalid security handler: a key of 32 bits is not supported"},
        {"/Length 128", "/Length 100", "invalid security handler: a key of 100 bits is not supported"},
        {"/Length 128", "/Length -8", "invalid security handler: a key of -8 bits is not supported"},
        {"/Length 128", "/StmF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> /Length 128", "invalid encrypt filter: AESV2 (AES encryption) is not supported; only RC4 is"},
        {"/Length 128", "/StrF /Other /CF << /Other << /CFM /AESV3 >> >> /Length 128", "invalid encrypt filter: AESV3 (AES encryption) is not supported; only RC4 is"},
        {"/Length 128", "/EFF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> /Length 128", "invalid encrypt filter: AESV2 (AES encryption) is not supported; only RC4 is"},
        {"/Length 128", "/StmF /Identity /StrF /StdCF /CF << /StdCF << /CFM /V2 >> >> /Length 128", nullptr},
        {"/Length 128", "/StmF /Missing /StrF /StdCF /CF << /StdCF << /CFM /None >> >> /Length 128", nullptr},
        // A 40-bit key under R 3 is still a valid handler.
        {"/Length 128", "/Length 40", "encrypted document"},
    };
    for (const Case& c : cases) {
        std::string text = base;
        size_t at = text.find(c.from);
        // The edits depend on the exact spelling and spacing of the fixture's dictionary. This
        // stops the test when a pattern is absent, as an unedited dictionary would check nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, strlen(c.from), c.to);
        SCOPED_TRACE(text);
        CPDFDoc doc;
        std::unique_ptr<CPDFEncrypt> encrypt = LoadEncrypt(text, &doc);
        ASSERT_TRUE(encrypt);
        // The cases that should open need a password to try, so they get the empty one, which is
        // this fixture's user password.
        OpenResult result = Open(doc, *encrypt, fixture.firstID.get(), c.message ? nullptr : "");
        if (!c.message) {
            EXPECT_TRUE(result.opened) << result.message;
            continue;
        }
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.message, c.message);
    }
}

// ---- the password and key operations

TEST(CPDFSecurityEndec, ComputesTheOAndUOfEveryFixture)
{
    struct Case
    {
        const char* file;
        const char* owner;
        const char* user;
        // Number of leading bytes of U that can be compared. Revision 2 defines all 32; from
        // revision 3 on only the first 16 are computed and the rest is arbitrary padding, which
        // another writer may fill differently.
        int significant;
    };
    const Case cases[] = {
        {"encrypted-rc4-r2.pdf", kOwnerPassword, "", 32},
        {"encrypted-rc4-r3.pdf", kOwnerPassword, "", 16},
        {"encrypted-rc4-r3-no-owner.pdf", "", "", 16},
        {"encrypted-rc4-r4.pdf", kOwnerPassword, "", 16},
        {"encrypted-rc4-r4-cleartext-metadata.pdf", kOwnerPassword, "", 16},
        {"encrypted-rc4-user-password.pdf", kOwnerPassword, kUserPassword, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(c.file);
        ASSERT_TRUE(loaded->encrypt);
        auto& [fixture, doc, encrypt] = *loaded;
        uint8_t o[32];
        // O depends on both passwords and not on the file identifier, so it can be checked before
        // any key is known.
        ASSERT_TRUE(CPDFSecurityEndec::ComputeO(*encrypt, c.owner, c.user, o));
        EXPECT_EQ(Hex(o, 32), Hex(*encrypt->Get_O()));
        uint8_t key[16];
        uint8_t u[32];
        int keyBits = 0;
        // Yields the document key and its length along with U, since U is made with that key. The
        // identifier has to be the file's own, or neither would match.
        ASSERT_TRUE(CPDFSecurityEndec::ComputeU(*encrypt, fixture.firstID.get(), c.user, key, keyBits, u));
        // Two digits stand for each byte, so 16 significant bytes are compared as the first 32
        // digits.
        EXPECT_EQ(Hex(u, size_t(c.significant)), Hex(*encrypt->Get_U()).substr(0, size_t(c.significant) * 2));
        EXPECT_EQ(keyBits, c.significant == 32 ? 40 : 128);
    }
}

TEST(CPDFSecurityEndec, PasswordsCountWithTheirFirst32Bytes)
{
    // Has 36 characters; the first 32 end at "v", so "WXYZ" must have no effect.
    const char* longPassword = "0123456789abcdefghijklmnopqrstuvWXYZ";
    uint8_t padded[32];
    uint8_t truncated[32];
    // A length of -1 lets the function measure the text up to its terminator, while 32 passes the
    // length explicitly. Both must give the same 32 bytes.
    ASSERT_TRUE(CPDFSecurityEndec::PadPassword(longPassword, -1, padded));
    ASSERT_TRUE(CPDFSecurityEndec::PadPassword(longPassword, 32, truncated));
    EXPECT_EQ(Hex(padded, 32), Hex(truncated, 32));
    ASSERT_TRUE(CPDFSecurityEndec::PadPassword("ab", -1, padded));
    // The two password bytes 61 62 come first, followed by the first 30 bytes of the standard
    // padding string, 32 in all.
    EXPECT_EQ(Hex(padded, 32), "616228bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453");
    EXPECT_EQ(CPDFSecurityEndec::PadPassword(nullptr, -1, padded), nullptr);

    CPDFDoc doc;
    CPDFEncrypt encrypt;
    ASSERT_TRUE(encrypt.Create(&doc, "Standard"));
    CPDFStdEncrypter handler;
    // The user password set here is exactly the first 32 characters of longPassword, so the longer
    // text has to match it.
    handler.SetParameters(2, "0123456789abcdefghijklmnopqrstuv", "owner", -4);
    uint8_t key[16];
    int keyBits = 0;
    ASSERT_TRUE(handler.CreateEncryptDict(&doc, encrypt, nullptr, key, keyBits));
    EXPECT_TRUE(CPDFSecurityEndec::CheckUserPassword(encrypt, longPassword, nullptr, key, keyBits));
    // With 31 characters the last byte comes from the padding instead of the password, so the
    // check must fail.
    EXPECT_FALSE(CPDFSecurityEndec::CheckUserPassword(encrypt, "0123456789abcdefghijklmnopqrstu", nullptr, key,
                                                      keyBits));
    // At 14 characters this password is below the limit of 32, so the words after "owner" count
    // and make it a different password.
    EXPECT_FALSE(CPDFSecurityEndec::CheckOwnerPassword(encrypt, "owner and more", nullptr, key, keyBits));
    EXPECT_TRUE(CPDFSecurityEndec::CheckOwnerPassword(encrypt, "owner", nullptr, key, keyBits));
}

// Rebuilds the key by hand to fix how many bytes the 50 extra hash rounds of revision 3 take in. A
// second digest hashes all 16 bytes in each round, and the final comparison shows that this choice
// leads to another key for a 40-bit length.
TEST(CPDFSecurityEndec, Revision3With40BitKeyHashesFiveBytesPerRound)
{
    const std::string o(32, '\x11');
    // O is 32 bytes of 0x11 and U is 32 zero bytes. U takes no part in deriving the key, so its
    // value does not matter here.
    std::string text = "<< /Filter /Standard /V 2 /R 3 /Length 40 /P -4 /O <" + Hex(o.data(), 32) + "> /U <" +
                       std::string(64, '0') + "> >>";
    CPDFDoc doc;
    std::unique_ptr<CPDFEncrypt> encrypt = LoadEncrypt(text, &doc);
    ASSERT_TRUE(encrypt);
    auto id = CPDFString::CreateFromText("0123456789abcdef");

    uint8_t digest[16];
    MD5Context context;
    MD5Init(&context);
    uint8_t padded[32];
    CPDFSecurityEndec::PadPassword("", -1, padded);
    // The order of the updates is part of the algorithm: padded password, O, permissions, then the
    // file identifier. Swapping two of them gives a different digest.
    MD5Update(&context, padded, 32);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(o.data()), 32);
    // The permissions -4 as a 32-bit value are 0xFFFFFFFC, fed in with the lowest byte first
    // whatever the byte order of the machine.
    const uint8_t p[4] = {0xFC, 0xFF, 0xFF, 0xFF};
    MD5Update(&context, p, 4);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(id->GetText()), 16);
    MD5Final(digest, &context);
    uint8_t overSixteen[16];
    memcpy(overSixteen, digest, 16);
    for (int round = 0; round < 50; ++round) {
        CPDFSecurityEndec::HashInPlace(digest, 5);
        CPDFSecurityEndec::HashInPlace(overSixteen, 16);
    }

    uint8_t key[16];
    ASSERT_TRUE(CPDFSecurityEndec::ComputeKey(*encrypt, "", 0, id.get(), key, 5));
    EXPECT_EQ(Hex(key, 5), Hex(digest, 5));
    // Guards the test itself: if both ways gave the same five bytes, the comparison above would
    // not tell which one ComputeKey uses.
    EXPECT_NE(Hex(key, 5), Hex(overSixteen, 5));
}

TEST(CPDFSecurityEndec, ComparesOnlyTheSignificantBytesOfAStoredU)
{
    struct Case
    {
        const char* file;
        int significant;
    };
    for (const Case& c : {Case{"encrypted-rc4-r2.pdf", 32}, Case{"encrypted-rc4-r3.pdf", 16},
                          Case{"encrypted-rc4-r4.pdf", 16}}) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(c.file);
        ASSERT_TRUE(loaded->encrypt);
        // Refers to the entry inside the loaded dictionary, so the edits below change what
        // CheckUserPassword reads on its next call.
        CPDFString& u = *loaded->encrypt->Get_U();
        uint8_t key[16];
        int keyBits = 0;
        auto matches = [&] {
            return CPDFSecurityEndec::CheckUserPassword(*loaded->encrypt, "", loaded->fixture.firstID.get(), key,
                                                        keyBits);
        };
        ASSERT_TRUE(matches());
        // Bytes past the significant ones may be anything, or missing.
        for (long i = c.significant; i < u.GetLength(); ++i)
            u.GetBuffer()[i] = 0;
        EXPECT_TRUE(matches());
        u.SetLength(c.significant);
        EXPECT_TRUE(matches());
        // One byte short of the significant length must fail instead of matching on the bytes that
        // are left.
        u.SetLength(c.significant - 1);
        EXPECT_FALSE(matches());
        u.SetLength(c.significant);
        u.GetBuffer()[c.significant - 1] ^= 1;
        EXPECT_FALSE(matches());
    }
}

// The dictionary has neither O nor P, and its U is a single byte, so no key can be derived and no
// password can match, not even the empty one.
TEST(CPDFSecurityEndec, MissingEntriesGiveNoKeyAndNoMatch)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFEncrypt> encrypt = LoadEncrypt("<< /Filter /Standard /V 1 /R 2 /U <00> >>", &doc);
    ASSERT_TRUE(encrypt);
    uint8_t key[16];
    // Fills the buffer with a marker to make writes visible. The expected "0000000000aa" says that
    // a failed call clears the five bytes asked for and leaves the sixth alone.
    memset(key, 0xAA, sizeof key);
    EXPECT_FALSE(CPDFSecurityEndec::ComputeKey(*encrypt, "", 0, nullptr, key, 5));
    EXPECT_EQ(Hex(key, 6), "0000000000aa");
    // Asks for 17 bytes, one more than the longest key of 16 that the buffer can hold.
    EXPECT_FALSE(CPDFSecurityEndec::ComputeKey(*encrypt, "", 0, nullptr, key, 17));
    int keyBits = 0;
    EXPECT_FALSE(CPDFSecurityEndec::CheckUserPassword(*encrypt, "", nullptr, key, keyBits));
    EXPECT_FALSE(CPDFSecurityEndec::CheckOwnerPassword(*encrypt, "", nullptr, key, keyBits));
    uint8_t o[32];
    EXPECT_EQ(CPDFSecurityEndec::ComputeO(*encrypt, nullptr, "", o), nullptr);
}

// ---- per-object encryption

TEST(CPDFSecurityEndec, PerObjectKeysHaveTenOrSixteenBytes)
{
    const uint8_t documentKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int keyBits : {40, 128}) {
        SCOPED_TRACE(keyBits);
        // Large enough for the longest case: 16 bytes of document key plus 5 bytes that name the
        // object.
        uint8_t material[21];
        ASSERT_TRUE(CPDFSecurityEndec::MakeObjectKey(documentKey, keyBits, CPDFObjRef(0x123456, 0x789A), material));
        int n = keyBits / 8;
        // After the document key come the low three bytes of the object number and the low two of
        // the generation, lowest first: 0x123456 gives 56 34 12 and 0x789A gives 9a 78.
        EXPECT_EQ(Hex(material + n, 5), "5634129a78");
        uint8_t digest[21];
        memcpy(digest, material, size_t(n) + 5);
        CPDFSecurityEndec::HashInPlace(digest, size_t(n) + 5);

        // Encrypting zeros returns the bare key stream, so comparing the outputs compares the keys
        // behind them.
        uint8_t data[24] = {};
        CPDFSecurityEndec endec;
        // SetKey receives the unhashed material together with the bits of the document key, not of
        // the object key; hashing and shortening are its own work, done by hand above for
        // comparison.
        ASSERT_TRUE(endec.SetKey(material, keyBits));
        EXPECT_EQ(endec.Crypt(data, sizeof data), long(sizeof data));
        uint8_t expected[24] = {};
        // The object key is five bytes longer than the document key but at most 16: 5 + 5 gives
        // 10, while 16 + 5 is cut to 16.
        CPDFSecurityEndec::RC4InPlace(digest, keyBits == 40 ? 10 : 16, expected, sizeof expected);
        EXPECT_EQ(Hex(data, sizeof data), Hex(expected, sizeof expected));
    }
}

TEST(CPDFSecurityEndec, ObjectNumbersEnterTheKeyWithTheirLowBytesOnly)
{
    const uint8_t documentKey[5] = {9, 8, 7, 6, 5};
    uint8_t low[10];
    uint8_t high[10];
    CPDFSecurityEndec::MakeObjectKey(documentKey, 40, CPDFObjRef(7, 1), low);
    // Adding 1 << 24 to the object number and 65536 to the generation changes only bits above the
    // three and two bytes that are used, so both materials must be equal.
    CPDFSecurityEndec::MakeObjectKey(documentKey, 40, CPDFObjRef(7 + (1 << 24), 1 + 65536), high);
    EXPECT_EQ(Hex(low, 10), Hex(high, 10));
    EXPECT_EQ(CPDFSecurityEndec::MakeObjectKey(nullptr, 40, CPDFObjRef(7, 1), low), nullptr);
    EXPECT_EQ(CPDFSecurityEndec::MakeObjectKey(documentKey, -1, CPDFObjRef(7, 1), low), nullptr);

    CPDFSecurityEndec unkeyed;
    uint8_t data[4] = {};
    // Without a key, Crypt reports -1 instead of a byte count.
    EXPECT_EQ(unkeyed.Crypt(data, 4), -1);
    EXPECT_FALSE(unkeyed.SetKey(nullptr, 40));
}

// RC4 keeps its position in the key stream between calls, so pieces of 10 bytes, 1 byte and the
// rest must equal one pass over the whole. The reader needs a fresh engine with the same material,
// because decryption has to start at the beginning of that stream.
TEST(CPDFSecurityEndec, EnginesKeyedAlikeUndoEachOtherAcrossPieces)
{
    const uint8_t material[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::string text = "A stream that is encrypted in three pieces.";
    std::string data = text;
    CPDFSecurityEndec writer;
    ASSERT_TRUE(writer.SetKey(material, 40));
    writer.Crypt(reinterpret_cast<uint8_t*>(&data[0]), 10);
    writer.Crypt(reinterpret_cast<uint8_t*>(&data[10]), 1);
    writer.Crypt(reinterpret_cast<uint8_t*>(&data[11]), long(data.size()) - 11);
    EXPECT_NE(data, text);
    CPDFSecurityEndec reader;
    ASSERT_TRUE(reader.SetKey(material, 40));
    reader.Crypt(reinterpret_cast<uint8_t*>(&data[0]), long(data.size()));
    EXPECT_EQ(data, text);
}

// Goes the whole way from a listed key to readable page content: object key, RC4, then inflating.
// A wrong key would already fail in uncompress, as the decrypted bytes would not form valid zlib
// data.
TEST(CPDFSecurityEndec, DecryptsTheContentStreamOfEachFixture)
{
    // Expects Filter before Length and a direct number as Length. The match includes the line end
    // after "stream", so the encrypted data begins right where the match ends.
    std::regex streamHead(R"((\d+) 0 obj\s*<< /Filter /FlateDecode /Length (\d+) >>\s*stream\r?\n)");
    for (const KeyedFixture& keyed : ReadKeyedFixtures()) {
        SCOPED_TRACE(keyed.file);
        std::string bytes = ReadFixture(keyed.file);
        std::smatch head;
        ASSERT_TRUE(std::regex_search(bytes, head, streamHead));
        int objNum = std::stoi(head[1]);
        size_t length = std::stoul(head[2]);
        std::string data = bytes.substr(size_t(head.position(0) + head.length(0)), length);

        uint8_t key[16];
        // Each hexadecimal digit carries four bits: 10 digits give 40 and 32 give 128.
        int keyBits = int(keyed.key.size()) * 4;
        for (size_t i = 0; i < keyed.key.size() / 2; ++i)
            key[i] = uint8_t(std::stoi(keyed.key.substr(i * 2, 2), nullptr, 16));
        uint8_t material[21];
        // The generation is 0 because the pattern above matches only objects of that generation.
        // Number and generation both enter the key, so they must be those of the object that holds
        // the stream.
        ASSERT_TRUE(CPDFSecurityEndec::MakeObjectKey(key, keyBits, CPDFObjRef(objNum, 0), material));
        CPDFSecurityEndec endec;
        ASSERT_TRUE(endec.SetKey(material, keyBits));
        endec.Crypt(reinterpret_cast<uint8_t*>(&data[0]), long(data.size()));

        std::vector<Bytef> plain(64 * 1024);
        // Goes in as the room available and comes out as the number of bytes written. Content
        // larger than the 64 KiB buffer would make uncompress return an error rather than Z_OK.
        uLongf plainLength = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &plainLength, reinterpret_cast<const Bytef*>(data.data()), data.size()),
                  Z_OK);
        std::string content(reinterpret_cast<char*>(plain.data()), plainLength);
        EXPECT_NE(content.find("Plain text with"), std::string::npos);
    }
}

TEST(CPDFSecurityEndec, CreateIDHashesTheLocalTimeAndText)
{
    // Rebuilds the identifier for a given second: the local date in PDF form, directly followed by
    // the text, hashed with MD5. The struct tm counts years from 1900 and months from 0, hence the
    // two additions.
    auto digestAt = [](time_t when, const std::string& text) {
        struct tm local = {};
        localtime_r(&when, &local);
        char date[64];
        snprintf(date, sizeof date, "D:%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        std::string source = date + text;
        uint8_t digest[16];
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, reinterpret_cast<const uint8_t*>(source.data()), source.size());
        MD5Final(digest, &context);
        return Hex(digest, 16);
    };
    // The cast gives both list elements the same type; a bare nullptr would keep the list from
    // being deduced. Null must count like an empty text.
    for (const char* text : {"/tmp/source.pdf", static_cast<const char*>(nullptr)}) {
        CPDFString id;
        time_t before = time(nullptr);
        CPDFSecurityEndec::CreateID(id, text);
        time_t after = time(nullptr);
        ASSERT_EQ(id.GetLength(), 16);
        std::string got = Hex(id);
        std::string source = text ? text : "";
        // The clock may move to the next second while CreateID runs, so the result may match the
        // time taken before the call or the one taken after it.
        EXPECT_TRUE(got == digestAt(before, source) || got == digestAt(after, source));
    }
}

// ---- creating an Encrypt dictionary

TEST(CPDFStdEncrypter, CreatesTheDictionaryQpdfWrites)
{
    struct Case
    {
        int version;
        const char* file;
        int32_t permissions;
    };
    // The permissions have to equal those of the fixture, since they enter the key and through it
    // U. Versions 1, 2 and 4 pair with revisions 2, 3 and 4.
    const Case cases[] = {
        {1, "encrypted-rc4-r2.pdf", -8},
        {2, "encrypted-rc4-r3.pdf", -2092},
        {4, "encrypted-rc4-r4.pdf", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<LoadedFixture> loaded = LoadFixture(c.file);
        ASSERT_TRUE(loaded->encrypt);
        // Here the fixture's own dictionary is bound as expected; the new one is created in the
        // same document beside it.
        auto& [fixture, doc, expected] = *loaded;

        CPDFEncrypt created;
        ASSERT_TRUE(created.Create(&doc, "Standard"));
        CPDFStdEncrypter handler;
        handler.SetParameters(c.version, "", kOwnerPassword, c.permissions);
        uint8_t key[16];
        int keyBits = 0;
        ASSERT_TRUE(handler.CreateEncryptDict(&doc, created, fixture.firstID.get(), key, keyBits));
        EXPECT_TRUE(created.IsValid());
        EXPECT_EQ(created.Get_V()->GetInt(), expected->Get_V()->GetInt());
        EXPECT_EQ(created.Get_R()->GetInt(), expected->Get_R()->GetInt());
        EXPECT_EQ(created.Get_Length()->GetInt(), expected->Get_Length()->GetInt());
        EXPECT_EQ(created.Get_P()->GetInt(), c.permissions);
        EXPECT_EQ(Hex(*created.Get_O()), Hex(*expected->Get_O()));
        // Counted in hexadecimal digits, not bytes: 64 digits are the full 32 bytes of U for
        // version 1, and 32 digits are its 16 significant bytes for the others.
        size_t significant = c.version == 1 ? 64 : 32;
        EXPECT_EQ(Hex(*created.Get_U()).substr(0, significant), Hex(*expected->Get_U()).substr(0, significant));
        EXPECT_EQ(Hex(key, size_t(keyBits / 8)), KeyOf(c.file));
        // O holds binary data and is to be written as a hexadecimal string, not as a literal in
        // parentheses.
        EXPECT_FALSE(created.Get_O()->IsLiteral());
        EXPECT_FALSE(created.HasKey("EncryptMetadata"));
        // Versions 1 and 2 use RC4 for the whole file and must not carry crypt filters; the checks
        // below apply to version 4 alone.
        if (c.version != 4) {
            EXPECT_FALSE(created.HasKey("CF"));
            continue;
        }
        EXPECT_TRUE(created.Get_StmF()->Is("StdCF"));
        EXPECT_TRUE(created.Get_StrF()->Is("StdCF"));
        // The cast checks the class as well as the presence: the filter must already be a
        // CPDFCryptFilter, not a plain dictionary with the same entries.
        auto* filter = dynamic_cast<CPDFCryptFilter*>(created.Get_CF()->GetObj(&doc, "StdCF"));
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->Get_CFM()->Is("V2"));
        EXPECT_TRUE(filter->Get_AuthEvent()->Is("DocOpen"));
        EXPECT_EQ(filter->Get_Length()->GetInt(), 128);
    }
}

TEST(CPDFStdEncrypter, CreatedDictionaryOpensAgain)
{
    struct Case
    {
        const char* user;
        const char* owner;
        const char* password;
        bool mayChangeSecurity;
    };
    // Without an owner password the user password takes its place, so whoever opens the file may
    // also change its security, as in the rows with an empty owner. Once "boss" is set, the user
    // password alone no longer gives that right.
    const Case cases[] = {
        {"", "", "", true},
        {"", "boss", "", false},
        {"", "boss", "boss", true},
        {"reader", "", "reader", true},
        {"reader", "boss", "reader", false},
    };
    for (int version : {1, 2, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(version) + " " + c.user + "/" + c.owner);
            CPDFDoc doc;
            CPDFEncrypt encrypt;
            ASSERT_TRUE(encrypt.Create(&doc, "Standard"));
            auto id = CPDFString::CreateFromText("an identifier...");
            CPDFStdEncrypter writer;
            writer.SetParameters(version, c.user, c.owner, -3904);
            uint8_t createdKey[16];
            int createdBits = 0;
            ASSERT_TRUE(writer.CreateEncryptDict(&doc, encrypt, id.get(), createdKey, createdBits));
            // Uses the same identifier as the writer; with another one the derived key and U would
            // not agree with the dictionary.
            OpenResult result = Open(doc, encrypt, id.get(), c.password);
            ASSERT_TRUE(result.opened) << result.message;
            EXPECT_EQ(result.key, Hex(createdKey, size_t(createdBits / 8)));
            EXPECT_EQ(result.mayChangeSecurity, c.mayChangeSecurity);
        }
    }
}

// Applies new parameters to a dictionary that already holds version 4 entries. V, R, Length and P
// are replaced, while version 1 leaves CF, StmF, StrF and the false EncryptMetadata in place.
TEST(CPDFStdEncrypter, OverwritesItsEntriesAndLeavesOthers)
{
    std::unique_ptr<LoadedFixture> loaded = LoadFixture("encrypted-rc4-r4-cleartext-metadata.pdf");
    ASSERT_TRUE(loaded->encrypt);
    auto& [fixture, doc, encrypt] = *loaded;
    CPDFStdEncrypter handler;
    handler.SetParameters(1, "", "", 0);
    uint8_t key[16];
    int keyBits = 0;
    ASSERT_TRUE(handler.CreateEncryptDict(&doc, *encrypt, nullptr, key, keyBits));
    EXPECT_EQ(keyBits, 40);
    EXPECT_EQ(encrypt->Get_V()->GetInt(), 1);
    EXPECT_EQ(encrypt->Get_R()->GetInt(), 2);
    EXPECT_EQ(encrypt->Get_Length()->GetInt(), 40);
    EXPECT_EQ(encrypt->Get_P()->GetInt(), 0);
    EXPECT_TRUE(encrypt->Get_CF() && encrypt->Get_StmF() && encrypt->Get_StrF());
    EXPECT_FALSE(encrypt->Get_EncryptMetadata()->GetValue());

    // Version 4 encrypts the metadata: the entry goes.
    handler.SetParameters(4, "", "", 0);
    ASSERT_TRUE(handler.CreateEncryptDict(&doc, *encrypt, nullptr, key, keyBits));
    EXPECT_FALSE(encrypt->HasKey("EncryptMetadata"));
    EXPECT_EQ(keyBits, 128);
}

TEST(CPDFStdEncrypter, RefusesAnUnknownVersion)
{
    // The value 3 lies between supported versions, so a plain range check would let it through.
    for (int version : {0, 3, 5}) {
        CPDFDoc doc;
        CPDFEncrypt encrypt;
        ASSERT_TRUE(encrypt.Create(&doc, "Standard"));
        CPDFStdEncrypter handler;
        handler.SetParameters(version, "", "", -4);
        uint8_t key[16];
        int keyBits = 0;
        doc.ClearErrorCode();
        EXPECT_FALSE(handler.CreateEncryptDict(&doc, encrypt, nullptr, key, keyBits));
        const CPDFException& error = doc.GetError();
        EXPECT_EQ(error.className.ToString(), "CPDFStdEncrypter");
        EXPECT_EQ(error.methodName.ToString(), "CreateEncryptDict");
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message.ToString(), "invalid Encrypt Algorithm Version: " + std::to_string(version));
        // The refusal has to come before anything is written, so the dictionary does not end up
        // half filled.
        EXPECT_FALSE(encrypt.HasKey("V"));
    }
}

// ---- the Encrypt dictionary

TEST(CPDFEncrypt, RecognisesEncryptDictionaries)
{
    struct Case
    {
        const char* text;
        bool isEncrypt;
    };
    // The name of the handler decides what is required. A handler other than Standard is
    // recognised by its Filter alone, whereas Standard also needs R, O, U and P of the right
    // kinds. V is not asked for, as the first row shows, and Filter must be a name, not a string.
    const Case cases[] = {
        {"<< /Filter /Standard /R 2 /O <00> /U <00> /P -4 >>", true},
        {"<< /Filter /Other >>", true},
        {"<< /Filter (Standard) /R 2 /O <00> /U <00> /P -4 >>", false},
        {"<< /R 2 /O <00> /U <00> /P -4 >>", false},
        {"<< /Filter /Standard /R 2 /U <00> /P -4 >>", false},
        {"<< /Filter /Standard /R /Two /O <00> /U <00> /P -4 >>", false},
        {"<< /Filter /Standard /R 2 /O <00> /U 5 /P -4 >>", false},
        {"<< /Filter /Standard /R 2 /O <00> /U <00> >>", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPDFDict> dict = ParseDict(c.text, nullptr);
        ASSERT_TRUE(dict) << c.text;
        EXPECT_EQ(CPDFEncrypt::IsEncrypt(*dict, nullptr), c.isEncrypt) << c.text;
    }
}

TEST(CPDFEncrypt, LoadTypesNumbersAndCryptFilters)
{
    EncryptedFixture fixture = ReadEncryptedFixture("encrypted-aes.pdf");
    CPDFDoc doc;
    std::unique_ptr<CPDFDict> parsed = ParseDict(fixture.encryptText, &doc);
    ASSERT_TRUE(parsed);
    CPDFEncrypt encrypt;
    ASSERT_TRUE(encrypt.Load(&doc, *parsed));
    // Load takes the entries out of the parsed dictionary, so the source is empty afterwards and
    // must not be used as if it still described the file.
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_FALSE(encrypt.IsRaw());
    // P and Length become integers during Load, while V stays a general number. Code that tests
    // GetType has to allow for this difference.
    EXPECT_EQ(encrypt.Get_P()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(encrypt.Get_P()->GetInt(), -4);
    EXPECT_EQ(encrypt.Get_Length()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(encrypt.Get_V()->GetType(), CPDFObject::kNumber);
    auto* filter = dynamic_cast<CPDFCryptFilter*>(encrypt.Get_CF()->GetObj(&doc, "StdCF"));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Get_Length()->GetType(), CPDFObject::kInteger);
    EXPECT_TRUE(filter->Get_CFM()->Is("AESV2"));
    EXPECT_TRUE(encrypt.IsValid());
    EXPECT_EQ(encrypt.GetKeyLength(), 128);
    // Follows StmF to the crypt filter it names and returns that filter's CFM, so the answer is
    // "AESV2" and not "StdCF".
    EXPECT_STREQ(CPDFStdEncrypter::GetCryptFilterMethod(encrypt, "StmF").GetText(), "AESV2");
    EXPECT_STREQ(CPDFStdEncrypter::GetCryptFilterMethod(encrypt, "EFF").GetText(), "None");

    // A crypt filter that resolves to nothing fails the load.
    std::unique_ptr<CPDFDict> dangling = ParseDict("<< /Filter /Standard /CF << /StdCF 99 0 R >> >>", &doc);
    ASSERT_TRUE(dangling);
    CPDFEncrypt broken;
    EXPECT_FALSE(broken.Load(&doc, *dangling));
}

// When a value is stored as its own object, Load must put the typed version under the same number.
// Otherwise references elsewhere would reach the old untyped object, or none.
TEST(CPDFEncrypt, LoadKeepsTheObjectNumbersOfIndirectValues)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 4));
    auto text = [](const CPDFObjRef& reference) {
        return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
    };
    CPDFObjRef permissionsRef;
    CPDFObjRef filterRef;
    ASSERT_TRUE(doc.RegistObj(objtest::Parse("-3904", &doc), &permissionsRef));
    ASSERT_TRUE(doc.RegistObj(objtest::Parse("<< /CFM /V2 /Length 16 >>", &doc), &filterRef));
    std::unique_ptr<CPDFEncrypt> encrypt = LoadEncrypt("<< /Filter /Standard /V 4 /R 4 /O <00> /U <00> /P " +
                                                           text(permissionsRef) + " /CF << /StdCF " +
                                                           text(filterRef) + " >> /StmF /StdCF >>",
                                                       &doc);
    ASSERT_TRUE(encrypt);
    CPDFObjRef found;
    CPDFNumber* permissions = encrypt->Get_P(&found);
    ASSERT_NE(permissions, nullptr);
    EXPECT_EQ(found, permissionsRef);
    EXPECT_EQ(permissions->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(permissions->GetInt(), -3904);
    auto* filter = dynamic_cast<CPDFCryptFilter*>(encrypt->Get_CF()->GetObj(&doc, "StdCF", &found));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(found, filterRef);
    // The document and the dictionary must reach one and the same object; an equal copy would not
    // pass this check.
    EXPECT_EQ(doc.GetObj(filterRef), filter);
    EXPECT_STREQ(CPDFStdEncrypter::GetCryptFilterMethod(*encrypt, "StmF").GetText(), "V2");

    // A CF that names itself as a crypt filter is refused, not freed while typed.
    CPDFObjRef loopRef;
    // The dictionary is registered while still empty because its number is needed before the
    // reference to itself can be added.
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFDict>(), &loopRef));
    static_cast<CPDFDict*>(doc.GetObj(loopRef))->SetRef("StdCF", loopRef);
    EXPECT_FALSE(LoadEncrypt("<< /Filter /Standard /CF " + text(loopRef) + " >>", &doc));
}

// A getter returns null when the entry has another kind than expected, just as for a missing one:
// here Filter is a string, V a name, O a number and EncryptMetadata a number. Callers therefore
// need only one check for both cases.
TEST(CPDFEncrypt, GettersReadOnlyTheirKindAndLengthDefaultsTo40)
{
    CPDFDoc doc;
    std::unique_ptr<CPDFEncrypt> encrypt =
        LoadEncrypt("<< /Filter (Standard) /V /One /R 2 /O 5 /U <00> /P -4 /EncryptMetadata 0 >>", &doc);
    ASSERT_TRUE(encrypt);
    EXPECT_EQ(encrypt->Get_Filter(), nullptr);
    EXPECT_EQ(encrypt->Get_V(), nullptr);
    EXPECT_EQ(encrypt->Get_O(), nullptr);
    EXPECT_EQ(encrypt->Get_EncryptMetadata(), nullptr);
    EXPECT_NE(encrypt->Get_U(), nullptr);
    // The text has no Length entry, so the default applies.
    EXPECT_EQ(encrypt->GetKeyLength(), 40);
    EXPECT_FALSE(encrypt->IsValid());
}

TEST(CPDFEncrypt, IsWrittenUnencryptedAndCopiedAsItsOwnClass)
{
    std::unique_ptr<LoadedFixture> loaded = LoadFixture("encrypted-rc4-r4.pdf");
    ASSERT_TRUE(loaded->encrypt);
    auto& [fixture, doc, encrypt] = *loaded;
    // Ten bytes are the material for a 40-bit key: five of the document key and five naming the
    // object. The key structure only points at this array, so the array has to outlive the
    // writing.
    const uint8_t material[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CPDFObjKey key;
    key.material = material;
    key.bits = 40;
    std::string plain = objtest::Write(*encrypt);
    // Readers need O, U and P before they can derive a key, so the dictionary must come out the
    // same even when the writer is given one.
    EXPECT_EQ(objtest::Write(*encrypt, key), plain);
    std::string o = Hex(*encrypt->Get_O());
    // The writer uses uppercase digits and Hex lowercase ones, so the expected text is converted
    // before the search.
    std::transform(o.begin(), o.end(), o.begin(), [](char c) { return char(toupper(c)); });
    EXPECT_NE(plain.find("/O <" + o + ">"), std::string::npos);

    CPDFDoc target;
    std::unique_ptr<CPDFObject> copy = encrypt->Duplicate(&target, &doc);
    // The copy must keep its class; as a plain dictionary it would lose the typed getters and the
    // rule that it is written unencrypted.
    auto* copied = dynamic_cast<CPDFEncrypt*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetOwner(), &target);
    EXPECT_EQ(objtest::Write(*copied), plain);
}
