// Helpers shared by the test programs: fixture paths, outside tools and judges, error records.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/Limits.h"
#include "base/Load.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "object/CPDFStream.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"

namespace testsupport {

inline std::string Fixture(const std::string& name)
{
    return std::string(VESK_TEST_FIXTURES) + "/" + name;
}

// Runs command through the shell; its standard output, its exit status in status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// "Class/Method/code/message" of an error record; empty when it holds none.
inline std::string ErrorText(const ErrorRecord& error)
{
    if (error.code == 0)
        return "";
    return error.className.ToString() + "/" + error.methodName.ToString() + "/" + std::to_string(error.code) + "/" +
           error.message.ToString();
}

// The document's error record as ErrorText has it.
inline std::string ErrorOf(const CPDFDoc& doc)
{
    return ErrorText(doc.GetError());
}

// "Method/code/message" of the document's error record; empty when it holds none.
inline std::string MethodErrorOf(const CPDFDoc& doc)
{
    const CPDFException& error = doc.GetError();
    if (error.code == 0)
        return "";
    return error.methodName.ToString() + "/" + std::to_string(error.code) + "/" + error.message.ToString();
}

// The run is under CI (CI set and not empty), which installs every judge with tools/install-deps.
inline bool UnderCI()
{
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

// A judge the test needs (an outside tool, a font, a Python module) is missing. Under CI
// that fails the test, since it means a broken install step; elsewhere the test is marked
// skipped with the judge's name.
inline void ReportMissingJudge(const std::string& what)
{
    if (UnderCI())
        ADD_FAILURE() << what << " is missing: CI installs every judge (tools/install-deps)";
    else
        GTEST_SKIP() << what << " is missing";
}

// Whether a judge is there; a missing one is reported, and the caller leaves out what needs it.
inline bool JudgeFound(bool found, const std::string& what)
{
    if (!found)
        ReportMissingJudge(what);
    return found;
}

// Every named outside tool is on the PATH; the first missing one is reported as JudgeFound does.
inline bool HaveTools(std::initializer_list<std::string> names)
{
    for (const std::string& name : names) {
        if (std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) != 0)
            return JudgeFound(false, name);
    }
    return true;
}

inline bool HasTool(const std::string& name)
{
    return HaveTools({name});
}

// Debian's Python (/usr/bin/python3) imports module; reported as JudgeFound does when not.
inline bool HasPythonModule(const std::string& module, const std::string& package)
{
    const std::string command = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return JudgeFound(std::system(command.c_str()) == 0, module + " (" + package + ")");
}

// text in single quotes, as a word of a shell command (paths of the tests hold no quote).
inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A library context for the output documents of a test program, made once:
// a new form's fonts come from its metrics.
inline CPDFLib* SharedLib()
{
    static std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    return lib.get();
}

// Writes a PDF of the given objects (object i + 1 is objects[i], "null" for
// a gap) with the cross-reference offsets computed, catalog 1; returns path.
inline std::string WritePdf(const std::string& path, const std::vector<std::string>& objects)
{
    std::string data = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(data.size());
        data += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = data.size();
    data += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        data += line;
    }
    data += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

// The classic table's entry of number points by bytes further.
inline std::string EntryMoved(std::string pdf, int number, long by)
{
    const size_t at = pdf.find("0000000000 65535 f", pdf.rfind("\nxref\n")) + 20 * static_cast<size_t>(number);
    char offset[11];
    snprintf(offset, sizeof offset, "%010ld", std::stol(pdf.substr(at, 10)) + by);
    pdf.replace(at, 10, offset);
    return pdf;
}

// Every in-use entry of the classic table and startxref put where the objects
// now stand ("N 0 obj" at the start of a line), after a change of their size.
inline std::string OffsetsRenewed(std::string pdf)
{
    const size_t table = pdf.rfind("\nxref\n") + 1;
    const size_t first = pdf.find("0000000000 65535 f", table);
    for (size_t at = first + 20; pdf.compare(at + 17, 1, "n") == 0; at += 20) {
        const std::string header = "\n" + std::to_string((at - first) / 20) + " 0 obj";
        char offset[11];
        snprintf(offset, sizeof offset, "%010zu", pdf.find(header) + 1);
        pdf.replace(at, 10, offset);
    }
    const size_t value = pdf.rfind("startxref\n") + 10;
    return pdf.replace(value, pdf.find('\n', value) - value, std::to_string(table));
}

// A form whose field amount runs a script action by A and whose field group.total runs
// one by AA, each Next listing so many empty actions (none: no Next) that the walks of
// action chains cut them, and the failure text that names the field cut.
struct LongChainForm
{
    const char* what;
    long amountChain;
    long totalChain;
    std::string told;

    // The form's objects, for WritePdf.
    std::vector<std::string> Objects() const
    {
        auto script = [](const char* text, long chain) {
            std::string next;
            for (long i = 0; i < chain; ++i)
                next += "<<>>";
            return std::string("<< /S /JavaScript /JS (") + text + ")" + (chain > 0 ? " /Next [" + next + "]" : "") +
                   " >>";
        };
        const std::string widget = "/Type /Annot /Subtype /Widget /FT /Tx /P 3 0 R /DA (/Helv 12 Tf 0 g)";
        return {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 7 0 R] /DA (/Helv 0 Tf 0 g)"
            " /DR << /Font << /Helv 9 0 R >> >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 6 0 R] >>",
            "<< " + widget + " /T (amount) /Rect [20 240 120 260] /A 5 0 R >>",
            script("a", amountChain),
            "<< " + widget + " /T (total) /Parent 7 0 R /Rect [20 200 120 220] /AA << /K 8 0 R >> >>",
            "<< /T (group) /Kids [6 0 R] >>",
            script("b", totalChain),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        };
    }
};

// Lowers the budget of action chains to a few dozen actions while it lives, through the
// library's test-only variable (which the merge program a test runs inherits), so that a
// test reaches the budget without walking a million actions.
class SmallChainBudget
{
public:
    SmallChainBudget()
    {
        if (const char* saved = std::getenv(Limits::kActionChainActionsVariable))
            saved_ = saved;
        setenv(Limits::kActionChainActionsVariable, "64", 1);
    }
    SmallChainBudget(const SmallChainBudget&) = delete;
    SmallChainBudget& operator=(const SmallChainBudget&) = delete;
    ~SmallChainBudget()
    {
        if (saved_.empty())
            unsetenv(Limits::kActionChainActionsVariable);
        else
            setenv(Limits::kActionChainActionsVariable, saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

// The chains beyond the budget as the walks see it now: one field's alone, and two
// fields' together on one page.
inline std::vector<LongChainForm> LongChainForms()
{
    const long budget = Limits::ActionChainActions();
    const std::string beyond = "holds more than " + std::to_string(budget) + " actions";
    return {
        {"one field's chain", budget + 1, 0, "the action chain of field amount " + beyond},
        {"two fields' chains together", budget / 2 + 1, budget / 2 + 1,
         "the action chain of field group.total, with those of the page walked before it, " + beyond},
    };
}

// Counts its live objects, so that a test sees each one deleted, through the base too.
struct Counted
{
    static inline int live = 0;
    Counted() { ++live; }
    virtual ~Counted() { --live; }
};

struct CountedLeaf : Counted
{
    std::string payload = std::string(64, 'x');
};

// The values a container's release function was called with, in order.
inline std::vector<int> released;

inline void RecordReleased(int* value)
{
    released.push_back(*value);
}

// A content list's text as this library writes it.
inline std::string Text(const CPDFGraphObjList& list)
{
    StrStore store;
    EXPECT_TRUE(store.Open());
    list.Serialize(store);
    return std::string(store.GetBuffer(), static_cast<size_t>(store.GetSize()));
}

// The bytes a stream holds.
inline std::string DataOf(const CPDFStream& stream)
{
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetDataLength()));
}

// An object's text as this library writes it.
inline std::string Written(const CPDFObject& object)
{
    StrStore out;
    out.Open();
    object.Serialize(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

// The value of an integer object; -999 for any other object or none.
inline int IntOf(CPDFObject* object)
{
    auto* number = ObjectCast<CPDFNumber>(object, CPDFObject::kNumber | CPDFObject::kInteger);
    return number ? number->GetInt() : -999;
}

// The first bits of bytes in lowercase hexadecimal, whole bytes.
inline std::string Hex(const uint8_t* bytes, int bits)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < (bits + 7) / 8; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// An object's text as this library writes it, after reading it with this library: a
// judge's text of an object, made comparable with Written.
inline std::string Canonical(const std::string& text)
{
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    std::unique_ptr<CPDFObject> object = CPDFObject::SerializeObject(nullptr, in);
    if (!object)
        return "(unreadable) " + text;
    return Written(*object);
}

// text with the first from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Each run of a test program works in a folder of its own below TMPDIR, named in TMPDIR
// while its tests run: ctest starts every test as its own run and runs them at once, so
// files that two tests name alike never meet. The folder is removed when every test
// passed, and kept to be looked at when one failed.
class OwnTempFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* outer = std::getenv("TMPDIR");
        std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/run-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        setenv("TMPDIR", folder_.c_str(), 1);
    }

    void TearDown() override
    {
        if (folder_.empty() || !::testing::UnitTest::GetInstance()->Passed())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

inline ::testing::Environment* const ownTempFolder = ::testing::AddGlobalTestEnvironment(new OwnTempFolder);

}  // namespace testsupport
