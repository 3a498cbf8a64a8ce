// Actions in a file that ghostscript wrote with pdfmark: each is typed by
// its class where the library loads it, and a copy of the page that
// carries them is sound and holds the same actions.
#include <gtest/gtest.h>

#include <string>

#include "../TestSupport.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFPage.h"
#include "document/CPDFPlainDicts.h"
#include "interactive/CPDF3DStream.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAddActDict.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFRendition.h"
#include "interactive/CPDFSound.h"
#include "pdfdoc/CPDFDoc.h"

using testsupport::Fixture;
using testsupport::HasTool;
using testsupport::RunCommand;

namespace {

using testsupport::Quoted;

} // namespace

// TypedCast gives null when the object is of another class, so each check proves that the loader
// typed the entry. ASSERT is used where the pointer is followed next, EXPECT where the walk ends.
TEST(ActionFiles, GhostscriptActionsAreTypedByTheirClasses)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, Fixture("actions-pdfmark.pdf").c_str()));
    auto* catalog = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root());
    ASSERT_TRUE(catalog);

    // The open action is a chain through Next: a script, another script, then a named action. Each
    // link must be typed, not just the head.
    auto* open = TypedCast<CPDFJavaScriptAct>(catalog->Get_OpenAction());
    ASSERT_TRUE(open);
    auto* next = TypedCast<CPDFJavaScriptAct>(open->Get_Next());
    ASSERT_TRUE(next);
    EXPECT_TRUE(TypedCast<CPDFNamedAct>(next->Get_Next()));
    ASSERT_TRUE(catalog->Get_AA());
    EXPECT_TRUE(TypedCast<CPDFJavaScriptAct>(catalog->Get_AA()->Get_WS()));
    EXPECT_TRUE(TypedCast<CPDFJavaScriptAct>(catalog->Get_AA()->Get_DP()));

    CPDFNameTreeNode* scripts = catalog->Get_Names() ? catalog->Get_Names()->Get_JavaScript() : nullptr;
    ASSERT_TRUE(scripts && scripts->GetPairs());
    // The pairs array alternates names and values, so index 1 is the value of the first name.
    EXPECT_TRUE(TypedCast<CPDFJavaScriptAct>(scripts->GetPairs()->GetObj(&doc, 1)));

    CPDFPage* page = doc.GetPage(0);
    ASSERT_TRUE(page);
    // The page's dictionary collects one action of many kinds under different trigger keys, so a
    // single page covers most of the action classes.
    CPDFAddActDict* actions = page->Get_AA();
    ASSERT_TRUE(actions);
    auto* goTo = TypedCast<CPDFGoToAct>(actions->Get_O());
    ASSERT_TRUE(goTo);
    EXPECT_TRUE(TypedCast<CPDFDestination>(goTo->Get_D()));
    EXPECT_TRUE(TypedCast<CPDFGoToRAct>(actions->Get_C()));
    auto* launch = TypedCast<CPDFLaunchAct>(actions->Get_E());
    ASSERT_TRUE(launch);
    EXPECT_TRUE(launch->Get_Win());
    EXPECT_TRUE(TypedCast<CPDFURIAct>(actions->Get_X()));
    EXPECT_TRUE(TypedCast<CPDFNamedAct>(actions->Get_D()));
    auto* submit = TypedCast<CPDFSubmitFormAct>(actions->Get_U());
    ASSERT_TRUE(submit);
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(submit->Get_F()));
    EXPECT_EQ(submit->Get_Flags()->GetType(), CPDFObject::kInteger);
    EXPECT_TRUE(TypedCast<CPDFResetFormAct>(actions->Get_Fo()));
    EXPECT_TRUE(TypedCast<CPDFHideAct>(actions->Get_Bl()));
    EXPECT_TRUE(TypedCast<CPDFSetStateAct>(actions->Get_PO()));
    EXPECT_TRUE(TypedCast<CPDFImportDataAct>(actions->Get_PC()));
    auto* play = TypedCast<CPDFRenditionAct>(actions->Get_PV());
    ASSERT_TRUE(play);
    // The rendition is followed down to its file: action, media rendition, clip data, file
    // specification. A level left untyped stops the test there.
    auto* rendition = TypedCast<CPDFMediaRend>(play->Get_R());
    ASSERT_TRUE(rendition);
    auto* clip = TypedCast<CPDFMediaClipData>(rendition->Get_C());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(clip->Get_D()));
    EXPECT_TRUE(clip->Get_P());
    auto* sound = TypedCast<CPDFSoundAct>(actions->Get_PI());
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->Get_Sound());
    EXPECT_TRUE(TypedCast<CPDFMovieAct>(actions->Get_DC()));

    auto* field = TypedCast<CPDFField>(page->Get_Annots()->GetObj(&doc, 0));
    ASSERT_TRUE(field);
    // Read through the general GetObj, so this shows that the stored entry itself was replaced by
    // the typed dictionary.
    auto* fieldActions = TypedCast<CPDFAddActDict>(field->GetObj(&doc, "AA"));
    ASSERT_TRUE(fieldActions);
    EXPECT_TRUE(TypedCast<CPDFJavaScriptAct>(fieldActions->Get_K()));
    EXPECT_TRUE(TypedCast<CPDFJavaScriptAct>(fieldActions->Get_F()));

    // The stream under this key is read as a plain stream. Is3DStream recognises it by its
    // entries, and a separate typed object is then loaded from it.
    auto* model = ObjectCast<CPDFStream>(page->GetObj(&doc, "3D"), CPDFObject::kStream);
    ASSERT_TRUE(model && CPDF3DStream::Is3DStream(&doc, *model));
    CPDF3DStream typed;
    ASSERT_TRUE(typed.Load(&doc, *model));
    auto* views = ObjectCast<CPDFArray>(typed.Get_VA(), CPDFObject::kArray);
    ASSERT_TRUE(views);
    auto* view = TypedCast<CPDF3DView>(views->GetObj(&doc, 0));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->Get_BG() && view->Get_RM());
}

// qpdf judges whether the copy is sound. Whether it is faithful is decided by printing the actions
// of both files with the same script and comparing the text.
TEST(ActionFiles, ACopyOfTheGhostscriptPageIsSoundAndHoldsTheSameActions)
{
    if (!HasTool("qpdf"))
        return;
    const std::string source = Fixture("actions-pdfmark.pdf");
    const std::string output = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/actions-pdfmark-copy.pdf";
    {
        CPDFDoc template_;
        ASSERT_TRUE(template_.Open("", nullptr, source.c_str()));
        CPDFDoc target;
        ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
        // Saved while still without the template's page, which gives the document its file; the
        // merged page reaches that file through Flush.
        ASSERT_TRUE(target.Save(output.c_str()));
        ASSERT_TRUE(target.MergePage(&template_, 0)) << testsupport::ErrorText(target.GetError());
        ASSERT_TRUE(target.Flush()) << testsupport::ErrorText(target.GetError());
    }
    int status = -1;
    std::string check = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    const std::string view = "/usr/bin/python3 " + std::string(VESK_TEST_TOOLS_SOURCE) + "/actionview.py ";
    // The movie action names a title no movie annotation of the page has: the copy leaves it out.
    std::string expected = RunCommand(view + Quoted(source) + " AA --drop Movie: Hide:T");
    // Guards the comparison below: if the script failed on both files, two equal error texts would
    // otherwise pass.
    ASSERT_NE(expected.find("/SubmitForm"), std::string::npos) << expected;
    // Movie is dropped on the source side only, so a movie action left in the copy would show as a
    // difference. The target of Hide changes form in the copy, so it is left out on both sides and
    // checked on its own.
    EXPECT_EQ(RunCommand(view + Quoted(output) + " AA --drop Hide:T"), expected);
    // The hide action names the field of the page by its name: the copy names the field's copy.
    const std::string copied = RunCommand(view + Quoted(output) + " AA");
    // The brace after /T shows that the target is now a dictionary and no longer a name string.
    EXPECT_NE(copied.find("\"/S\": \"/Hide\", \"/T\": {"), std::string::npos) << copied;
    // The dictionary is the annotation itself, still carrying its field name.
    EXPECT_NE(copied.find("\"/T\": \"u:name\", \"/Type\": \"/Annot\""), std::string::npos) << copied;
}
