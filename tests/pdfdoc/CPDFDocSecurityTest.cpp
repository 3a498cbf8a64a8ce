// Giving a document new security: the encrypted output as qpdf, pdfinfo and
// pdftotext read it back, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFEncrypt.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

namespace fs = std::filesystem;

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

using testsupport::Quoted;

// An output of one copy of the template's first page, given security first.
bool WriteSecured(const std::string& templatePath, const std::string& output, const char* user, const char* owner,
                  int version, int32_t permissions, std::string& error)
{
    // Nothing is destroyed before the error texts are read: both documents live to the end of the
    // function, so a failure in either can still be reported.
    CPDFDoc target;
    CPDFDoc source;
    // The order matters: security goes onto the still empty document, Save then names the output,
    // and the merged page is released and flushed after that. The && chain stops at the first step
    // that fails, so later steps never run on a half-prepared target.
    bool done = target.Create(nullptr, 1, 7) && target.SetSecurity(user, owner, version, permissions) &&
                target.Save(output.c_str()) && source.Open("", nullptr, templatePath.c_str()) &&
                target.MergePage(&source, 0) && target.ReleasePage(0) && target.Flush();
    // The two texts are joined by a blank whatever the outcome, so the result is never empty and
    // says nothing about success; callers must go by the return value.
    error = testsupport::MethodErrorOf(target) + " " + testsupport::MethodErrorOf(source);
    return done;
}

TEST(CPDFDocSecurity, EncryptedOutputReadsBackWithEveryRevision)
{
    // Without the three command line tools the test returns early and counts as passed, not as
    // skipped.
    if (!testsupport::HaveTools({"qpdf", "pdfinfo", "pdftotext"}))
        return;
    struct Case
    {
        int version;
        const char* user;
        const char* owner;
        // Matched as one substring, line breaks included, so qpdf must print revision, permissions
        // and user password in just this order.
        const char* shown; // what qpdf --show-encryption says of the revision and key
    };
    // Versions 1, 2 and 4 must come out as revisions 2, 3 and 4. The passwords vary as well: an
    // empty user password, both given, and an empty owner password.
    const Case cases[] = {
        {1, "", "owner-one", "R = 2\nP = -3904\nUser password = \n"},
        {2, "user-two", "owner-two", "R = 3\nP = -3904\nUser password = user-two\n"},
        {4, "user-four", "", "R = 4\nP = -3904\nUser password = user-four\n"},
    };
    // As 32 bits this is 0xFFFFF0C0. Bits 3 to 6 (print, change, copy, notes) are clear, which is
    // why pdfinfo is expected to say "no" four times.
    const int32_t permissions = -3904; // printing and copying refused
    std::string templatePath = Fixture("object-text.pdf");
    // The expected text comes from the first page alone, because WriteSecured merges page 0 alone.
    // It must not be empty, or two failed extractions would compare equal further down.
    std::string text = RunCommand("pdftotext -f 1 -l 1 " + Quoted(templatePath) + " - 2>/dev/null");
    ASSERT_FALSE(text.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string output = (fs::temp_directory_path() / ("secured-" + std::to_string(c.version) + ".pdf")).string();
        std::string error;
        ASSERT_TRUE(WriteSecured(templatePath, output, c.user, c.owner, c.version, permissions, error)) << error;
        // With an empty owner password the user password takes its place. In the version 4 case
        // "user-four" must therefore be reported as the owner password.
        const std::string owner = *c.owner ? c.owner : c.user;
        // Starts at a failing value, so a status that was never filled in cannot pass for success.
        int status = -1;
        std::string shown = RunCommand("qpdf --show-encryption --password=" + Quoted(owner) + " " + Quoted(output) +
                                           " 2>&1",
                                       &status);
        EXPECT_EQ(status, 0) << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
        // Version 4 names its cipher separately for streams and strings, so both are checked to be
        // RC4.
        if (c.version == 4) {
            EXPECT_NE(shown.find("stream encryption method: RC4\nstring encryption method: RC4"), std::string::npos)
                << shown;
        }
        // Error output is folded into the text with 2>&1; otherwise a warning printed there would
        // escape the search below.
        std::string said = RunCommand("qpdf --check --password=" + Quoted(c.user) + " " + Quoted(output) + " 2>&1",
                                      &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
        std::string plain = output + ".plain.pdf";
        // The content is compared twice: through a copy decrypted by qpdf, and then directly from
        // the encrypted file by pdftotext with the user password.
        said = RunCommand("qpdf --decrypt --password=" + Quoted(c.user) + " " + Quoted(output) + " " +
                              Quoted(plain) + " 2>&1",
                          &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(RunCommand("pdftotext " + Quoted(plain) + " - 2>/dev/null"), text);
        EXPECT_EQ(RunCommand("pdftotext -upw " + Quoted(c.user) + " " + Quoted(output) + " - 2>/dev/null"), text);
        std::string info = RunCommand("pdfinfo -upw " + Quoted(c.user) + " " + Quoted(output) + " 2>/dev/null");
        EXPECT_NE(info.find("Encrypted:       yes (print:no copy:no change:no addNotes:no algorithm:RC4)"),
                  std::string::npos)
            << info;
        // A file with an empty user password opens without asking, so the refusal can be expected
        // in the version 2 and 4 cases alone.
        if (*c.user) {
            said = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
            EXPECT_NE(status, 0) << "a user password is asked for: " << said;
        }
        // The library opens its own output again with the user password.
        CPDFDoc reopened;
        EXPECT_TRUE(reopened.Open(c.user, nullptr, output.c_str())) << testsupport::MethodErrorOf(reopened);
        EXPECT_EQ(reopened.GetPageCount(), 1);
    }
}

TEST(CPDFDocSecurity, RefusalsSayWhyAndNeverShowAPassword)
{
    struct Case
    {
        const char* user;
        const char* owner;
        int version;
        const char* error;
    };
    // The first two cases fail on a null password, which differs from an empty one; the third has
    // good passwords and fails on the version, one call deeper in CreateEncryptDict.
    const Case cases[] = {
        {nullptr, "secret-owner", 1, "SetSecurity/3/invalid User Password: (null)"},
        {"secret-user", nullptr, 1, "SetSecurity/3/invalid Owner Password: (null)"},
        {"secret-user", "secret-owner", 3, "CreateEncryptDict/3/invalid Encrypt Algorithm Version: 3"},
    };
    for (const Case& c : cases) {
        // A new document for each case, so that neither an error nor a key can be left over from
        // the case before.
        CPDFDoc doc;
        ASSERT_TRUE(doc.Create(nullptr, 1, 7));
        EXPECT_FALSE(doc.SetSecurity(c.user, c.owner, c.version, -4));
        // Comparing the whole text, not a part of it, is what proves that neither password appears
        // in the message.
        EXPECT_EQ(testsupport::MethodErrorOf(doc), c.error);
        // A refused call must leave the document without a key, as if it had not been made.
        EXPECT_EQ(doc.GetEncryptKey(), nullptr);
    }
    // An opened file whose owner password was not given may not change its security.
    CPDFDoc opened;
    // The empty user password opens this file, but the null owner password gives no owner rights.
    ASSERT_TRUE(opened.Open("", nullptr, Fixture("encrypted-rc4-r3.pdf").c_str())) << testsupport::MethodErrorOf(opened);
    ASSERT_FALSE(opened.SecurityMayChange());
    // These arguments are valid in themselves, as the next test shows for empty passwords, so the
    // refusal comes from the missing permission.
    EXPECT_FALSE(opened.SetSecurity("", "", 1, -4));
    EXPECT_EQ(testsupport::MethodErrorOf(opened), "SetSecurity/3/permission denied");
}

TEST(CPDFDocSecurity, ANewIdentifierHasAnEmptySecondStringUntilTheFileIsFinished)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    ASSERT_TRUE(doc.SetSecurity("", "", 4, -4)) << testsupport::MethodErrorOf(doc);
    CPDFArray* id = doc.GetTrailer()->Get_ID();
    ASSERT_NE(id, nullptr);
    // The mask accepts either kind of string object; ObjectCast gives null for another type, which
    // the assertion below catches before the lengths are read.
    auto* first = ObjectCast<CPDFString>(id->GetObj(&doc, 0), CPDFObject::kString | CPDFObject::kText);
    auto* second = ObjectCast<CPDFString>(id->GetObj(&doc, 1), CPDFObject::kString | CPDFObject::kText);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLength(), 16);
    EXPECT_EQ(second->GetLength(), 0);
    CPDFEncrypt* encrypt = doc.GetTrailer()->Get_Encrypt();
    ASSERT_NE(encrypt, nullptr);
    EXPECT_TRUE(encrypt->IsValid());
    // In PDF a missing EncryptMetadata entry means true, so its absence is the expected way of
    // saying that metadata is encrypted too.
    EXPECT_FALSE(encrypt->HasKey("EncryptMetadata")) << "the metadata is encrypted";
    // Version 4 was asked for without a key length, and 128 bits is what it has to give.
    EXPECT_EQ(doc.GetEncryptKeyBits(), 128);
}

} // namespace
