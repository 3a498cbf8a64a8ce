// The matrix of templates in which one entry of a page's objects (A, Next, AA, Parent, Kids,
// P, Popup, IRT, AP, MK, DR, Resources, Annots, Fields, CO, Dests, OpenAction) names one of the
// objects that a merge types (the page, its Annots, the catalog, the form, its Fields, the page
// tree, a widget, a field, an appearance, a resource dictionary, a Next array), made by
// tools/fixtures/make-naming-matrix.py: through the page copy, Ostrel's title check and the C
// interface each merges or is refused in words, and nothing a copy holds is freed under it
// (the sanitizer build runs this too).
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OstrelTestSupport.h"
#include "TemplateFields.h"
#include "document/CPDFDupObjHintCache.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"
#include "vesk/vesk.h"

namespace {

using ostreltest::Quote;
using ostreltest::ScratchFolder;

// The five shapes of an action whose Next names the page's own Annots, which once freed
// the copy's Annots array while the copy filled it: each must merge.
const std::set<std::string> kAnnotsNextShapes = {"A-Next--annots", "AA-Next--annots", "Next--annots",
                                                 "ImportData-Next--annots", "page-AA-Next--annots"};

// The matrix's templates (name without .pdf, path), written once by the generator.
const std::vector<std::pair<std::string, std::string>>& Matrix()
{
    static ScratchFolder folder;
    static std::vector<std::pair<std::string, std::string>> cases = [] {
        std::vector<std::pair<std::string, std::string>> made;
        const std::string generator = std::string(VESK_TEST_TOOLS_SOURCE) + "/../../tools/fixtures/make-naming-matrix.py";
        int status = -1;
        testsupport::RunCommand("/usr/bin/python3 " + Quote(generator) + " " + Quote(folder.Path()), &status);
        if (status != 0)
            return made;
        if (DIR* dir = opendir(folder.Path().c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                    made.emplace_back(name.substr(0, name.size() - 4), folder / name);
            }
            closedir(dir);
        }
        std::sort(made.begin(), made.end());
        return made;
    }();
    return cases;
}

// Two copies of the template's page 1 into output at path through the document layer, as
// the merge makes them: the first lets go of what it copied, the second reads it again
// through the same copy map; each page is released as a row's end releases it. Empty when
// it merged, else the failure's text (empty text: a failure without words).
std::string CopyTwice(const std::string& templatePath, const std::string& outputPath, bool* refused)
{
    *refused = false;
    CPDFDoc output;
    if (!output.Create(testsupport::SharedLib(), 1, 7) || !output.Save(outputPath.c_str()))
        return "no output: " + testsupport::ErrorOf(output);
    CPDFDupObjHintCache hints;
    CPDFDoc source;
    if (!source.Open("", nullptr, templatePath.c_str())) {
        *refused = true;
        return testsupport::ErrorOf(source);
    }
    for (int row = 0; row < 2; ++row) {
        source.SetDupMap(hints.GetMapForFile(templatePath.c_str()));
        const bool merged = output.MergePage(&source, 0, row == 0);
        source.SetDupMap(nullptr);
        if (!merged) {
            *refused = true;
            return testsupport::ErrorOf(output);
        }
        CPDFPage* page = output.GetPage(row);
        if (!page || !page->ReleaseAnnots() || !output.ReleasePage(row))
            return "release: " + testsupport::ErrorOf(output);
    }
    if (!output.Flush())
        return "flush: " + testsupport::ErrorOf(output);
    return "";
}

}  // namespace

TEST(NamingMatrix, IsGenerated)
{
    // 50 entries, each naming 11 objects.
    EXPECT_EQ(Matrix().size(), 50u * 11u);
}

TEST(NamingMatrix, PageCopyMergesOrRefusesInWords)
{
    ScratchFolder folder;
    for (const auto& [name, path] : Matrix()) {
        SCOPED_TRACE(name);
        bool refused = false;
        const std::string output = folder / "out.pdf";
        const std::string failure = CopyTwice(path, output, &refused);
        if (refused) {
            EXPECT_FALSE(failure.empty()) << "refused without words";
            EXPECT_EQ(kAnnotsNextShapes.count(name), 0u) << failure;
            continue;
        }
        ASSERT_EQ(failure, "");
    }
}

TEST(NamingMatrix, TitleCheckReadsEveryTemplate)
{
    for (const auto& [name, path] : Matrix()) {
        SCOPED_TRACE(name);
        std::set<std::string> names;
        ostrel::TemplateFieldValues values;
        // A template whose page 1 cannot be read is told by the merge; the check just reads.
        if (ostrel::ReadTemplateFieldNames(path, &names, &values) && kAnnotsNextShapes.count(name)) {
            EXPECT_EQ(names, std::set<std::string>{"name"});
        }
    }
}

TEST(NamingMatrix, CInterfaceMergesTwoRowsOrRefusesInWords)
{
    ScratchFolder folder;
    for (const auto& [name, path] : Matrix()) {
        SCOPED_TRACE(name);
        VeskHandle handle = VeskCreate(nullptr, folder.Path().c_str());
        ASSERT_NE(handle, nullptr);
        const std::string output = folder / "out.pdf";
        ASSERT_EQ(VeskBeginVesk(handle, output.c_str(), nullptr, 0, 0), 1);
        bool failed = false;
        for (int row = 0; row < 2 && !failed; ++row) {
            failed = VeskBeginPage(handle, path.c_str(), 1, 0, 0) != 1;
            if (failed)
                break;
            failed = VeskBeginField(handle, "name", row == 0 ? "Ann" : "Bob") != 1 || VeskEndField(handle) != 1 ||
                     VeskEndPage(handle) != 1;
        }
        failed = failed || VeskEndVesk(handle) != 1;
        char message[VESK_ERROR_SIZE] = "";
        VeskGetError(handle, message);
        if (failed) {
            EXPECT_STRNE(message, "") << "refused without words";
            EXPECT_EQ(kAnnotsNextShapes.count(name), 0u) << message;
        }
        VeskDelete(handle);
    }
}
