// Error records, the log and the element-stack checker.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/XMLFile.h"
#include "TestSupport.h"

using testsupport::ReadFile;

namespace {

// An unset or empty TMPDIR falls back to /tmp; the null test must come first, since *dir reads the
// string. The names are fixed, so a file left by an earlier run is found again.
std::string TempPath(const char* name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

}  // namespace

TEST(Exception, TypeNames)
{
    // Indexed by error code: 1 to 5 have a name, while 0 and 6, just outside that range, give
    // empty text.
    const char* names[] = {"", "Runtime Library Error", "System Error", "User Error", "Invalid Format",
                           "Internal Error", ""};
    for (int code = 0; code <= 6; ++code)
        EXPECT_STREQ(Exception("C", "M", code, "").GetTypeName(), names[code]);
}

TEST(Exception, SystemErrorWithoutMessageTakesErrnoText)
{
    // Set right before the constructor, which takes its text from errno when a system error comes
    // without a message; a library call in between could change it. errno still holds ENOENT for
    // the user error below, whose message stays empty.
    errno = ENOENT;
    Exception e("FileMap", "DoMap", kSystemError);
    EXPECT_STREQ(e.message.GetText(), "No such file or directory");
    Exception user("A", "B", kUserError);
    EXPECT_STREQ(user.message.GetText(), "");
    Exception copy = Exception::CreateCopy(e);
    EXPECT_STREQ(copy.className.GetText(), "FileMap");
    EXPECT_EQ(copy.code, kSystemError);
}

TEST(Log, WritesAtOrAboveThresholdOneLineEach)
{
    std::string path = TempPath("log-threshold.txt");
    // The log appends, so lines left from an earlier run would break the exact comparison below.
    remove(path.c_str());
    {
        Log log;
        ASSERT_TRUE(log.OpenFile(path.c_str()));
        log.Debug("debug %d", 1);
        log.Info("info %d", 2);
        log.Error("error %s", "three");
        // From here Info is dropped and Warn still gets through; before it, the default threshold
        // already held back Debug.
        log.SetThreshold(30000);
        log.Info("hidden");
        log.Warn("warn");
    }
    EXPECT_EQ(ReadFile(path), "info 2\nerror three\nwarn\n");
    remove(path.c_str());
}

TEST(Log, TwoLogsAppendToOneFile)
{
    std::string path = TempPath("log-append.txt");
    remove(path.c_str());
    Log first, second;
    ASSERT_TRUE(first.OpenFile(path.c_str()));
    ASSERT_TRUE(second.OpenFile(path.c_str()));
    first.Info("one");
    second.Info("two");
    // Must land after the other log's line. Writing at an offset remembered from "one\n" (4) would
    // overwrite "two\n". Both logs are still open when the file is read, so lines have to reach it
    // without a close.
    first.Info("three");
    EXPECT_EQ(ReadFile(path), "one\ntwo\nthree\n");
    remove(path.c_str());
}

TEST(Log, ErrorLinesKeepPercentSignsAndDumpRecords)
{
    std::string path = TempPath("log-error.txt");
    remove(path.c_str());
    {
        Log log;
        ASSERT_TRUE(log.OpenFile(path.c_str()));
        ErrorHandler handler;
        // The percent sign arrives as an argument, so the finished message must not be used as a
        // format again, or %d would read an argument that isn't there.
        handler.SetError(&log, "%s", "bad %d value");
        EXPECT_STREQ(handler.GetLastError().GetText(), "bad %d value");
        Log::WriteException(&log, Exception("CPDFPage", "GetContents", 7, "m"));
        // A default record adds no lines to the file, whereas code 7 above still prints its Type
        // line, with an empty name.
        Log::WriteException(&log, Exception());
        // Starts with text so that the call with null arguments can be seen to clear it; that call
        // logs nothing either.
        TempString out = TempString::CreateFromCStr("stale");
        LogErrorV(&log, &out, nullptr, nullptr);
        EXPECT_STREQ(out.GetText(), "");
    }
    EXPECT_EQ(ReadFile(path),
              "%%[ error: bad %d value ]%%\n"
              "Module: CPDFPage\nMethod: GetContents\nType  : \nFactor: m\n");
    remove(path.c_str());
}

TEST(Log, WithoutStoreWritesNothing)
{
    Log log;
    log.Error("nothing %d", 1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.OpenFile("/nonexistent-dir/x.log"));
}

namespace {

// Returns the message of the failure that the call throws, or "no failure". Being a plain function
// pointer, the call takes only lambdas without captures, hence the handler parameter. Failures
// from CheckEndTag carry the method name CheckBeginTag too.
std::string FailureOf(void (*call)(XMLFile::ContentHandler&), XMLFile::ContentHandler& handler)
{
    try {
        call(handler);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.className.GetText(), "XMLFile");
        EXPECT_STREQ(e.methodName.GetText(), "CheckBeginTag");
        EXPECT_EQ(e.code, kInvalidFormat);
        return e.message.GetText();
    }
    return "no failure";
}

// Outermost element first, each followed by a slash, so an empty stack gives an empty string.
std::string Stack(const XMLFile::ContentHandler& handler)
{
    std::string names;
    for (const char* name : handler.GetElementStack())
        names += std::string(name) + "/";
    return names;
}

}  // namespace

TEST(ContentHandler, ChecksNestingAndKeepsStackOnFailure)
{
    XMLFile::ContentHandler handler;
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckBeginTag("Vesk", "Page"); }, handler),
              "Parent Element not found: Vesk");
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckEndTag(nullptr); }, handler),
              "Element not found: (null)");
    // A null parent opens the root, which is accepted only while the stack is empty: the same call
    // fails below.
    handler.CheckBeginTag(nullptr, "Vesk");
    handler.CheckBeginTag("Vesk", "Page");
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckBeginTag(nullptr, "Vesk"); }, handler),
              "Root Element already exist");
    // The parent must be the innermost open element, not just any open one. The message gives that
    // element first, then the requested name in parentheses.
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckBeginTag("Vesk", "Field"); }, handler),
              "invalid Parent Element: Page (Vesk)");
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckEndTag("Vesk"); }, handler),
              "invalid Element: Page (Vesk)");
    EXPECT_EQ(Stack(handler), "Vesk/Page/");
    // Unlike CheckEndTag, PopTag ignores a name that isn't on top instead of throwing.
    handler.PopTag("Vesk");
    EXPECT_EQ(Stack(handler), "Vesk/Page/");
    handler.PopTag("Page");
    handler.CheckEndTag("Vesk");
    EXPECT_EQ(Stack(handler), "");
}

// Names compare by their bytes, wherever the caller keeps them.
TEST(ContentHandler, ComparesNamesByTheirBytes)
{
    XMLFile::ContentHandler handler;
    // These strings have their own storage, so comparing addresses with the literals used below
    // would find no match.
    const std::string root = "Vesk";
    const std::string page = "Page";
    const std::string shorter = "Pag";
    handler.CheckBeginTag(nullptr, root.c_str());
    handler.CheckBeginTag("Vesk", page.c_str());
    // "Pag" is a prefix of "Page" and must not pop it; the longer "Vesk " and "VeskX" below test
    // the other direction.
    handler.PopTag(shorter.c_str());
    EXPECT_EQ(Stack(handler), "Vesk/Page/");
    handler.CheckEndTag("Page");
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckBeginTag("Vesk ", "Page"); }, handler),
              "invalid Parent Element: Vesk (Vesk )");
    EXPECT_EQ(FailureOf([](XMLFile::ContentHandler& h) { h.CheckEndTag("VeskX"); }, handler),
              "invalid Element: Vesk (VeskX)");
    handler.CheckEndTag(root.c_str());
    EXPECT_EQ(Stack(handler), "");
}
