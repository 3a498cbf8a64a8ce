// Actions and the dictionaries they hold: the factory's choices, Next chains
// (loops and deep chains), additional actions, renditions, sound, movie and
// 3D dictionaries, and the copy of a page that carries them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "content/CPDFImageXObj.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDestination.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFPlainDicts.h"
#include "interactive/CPDF3DStream.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAddActDict.h"
#include "interactive/CPDFExData.h"
#include "interactive/CPDFRendition.h"
#include "interactive/CPDFSound.h"
#include "object/CPDFName.h"

using formtest::TempPath;
using testsupport::HasTool;
using testsupport::RunCommand;

namespace {

// A document whose objects 1 to 3 are a catalog, its page tree and a page,
// followed by the given objects (4, 5 ...).
struct Objects
{
    CPDFDoc doc;

    // The name becomes a file in the temporary directory, so each use needs its own. pageExtra is
    // inserted into the page dictionary, which is how tests give the page its AA entry.
    Objects(const std::string& name, std::vector<std::string> rest, const std::string& pageExtra = "")
    {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> " + pageExtra + " >>",
        };
        // The element at index i of rest gets object number i + 4, and references written inside
        // the bodies have to count the same way.
        objects.insert(objects.end(), rest.begin(), rest.end());
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(doc.Open("", nullptr, testsupport::WritePdf(TempPath(name), objects).c_str()));
    }

    // Gives the dictionary as the document holds it, so a test can also see what a loader took out
    // of it.
    CPDFDict& Dict(int number)
    {
        auto* dict = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(number, 0)), CPDFObject::kDictionary);
        EXPECT_NE(dict, nullptr) << number;
        // Lets the test go on after the failure is recorded, since a function that returns a
        // reference cannot use ASSERT. It is shared by all calls.
        static CPDFDict empty;
        return dict ? *dict : empty;
    }
};

using testsupport::Quoted;

} // namespace

TEST(CPDFAction, TheFactoryChoosesTheClassOfTheFirstRecogniserThatAccepts)
{
    struct Case
    {
        const char* dict;
        uint32_t kind; // 0: no class, the dictionary stays plain
    };
    // The pairs show what each recogniser insists on. S must be a name, a Type other than Action
    // refuses the dictionary, and a GoTo needs an explicit destination, so a named one stays
    // plain. GoToR also needs a usable F. Launch, ResetForm, Rendition and NOP pass with no
    // further key.
    const Case cases[] = {
        {"<< /S /GoTo /D [3 0 R /XYZ 0 792 null] >>", CPDFGoToAct::kKind},
        {"<< /Type /Annot /S /GoTo /D [3 0 R /Fit] >>", 0},
        {"<< /S (GoTo) /D [3 0 R /Fit] >>", 0},
        {"<< /S /GoTo /D (named) >>", 0},
        {"<< /S /GoTo /D /named >>", 0},
        {"<< /S /Foo >>", 0},
        {"<< /S /GoToR /D [0 /Fit] /F (other.pdf) >>", CPDFGoToRAct::kKind},
        {"<< /S /GoToR /D [0 /Fit] >>", 0},
        {"<< /S /GoToR /D [0 /Fit] /F /name >>", 0},
        {"<< /Type /Action /S /Launch >>", CPDFLaunchAct::kKind},
        {"<< /S /Thread /D 0 >>", CPDFThreadAct::kKind},
        {"<< /S /Thread /D /name >>", 0},
        {"<< /S /URI /URI (http://example.com/) >>", CPDFURIAct::kKind},
        {"<< /S /URI /URI /name >>", 0},
        {"<< /S /Named /N /NextPage >>", CPDFNamedAct::kKind},
        {"<< /S /Named /N (NextPage) >>", 0},
        {"<< /S /JavaScript /JS (app.alert(1)) >>", CPDFJavaScriptAct::kKind},
        {"<< /S /JavaScript >>", 0},
        {"<< /S /SubmitForm /F (http://x/) /Flags 4 >>", CPDFSubmitFormAct::kKind},
        {"<< /S /SubmitForm >>", 0},
        {"<< /S /ResetForm >>", CPDFResetFormAct::kKind},
        {"<< /S /ImportData >>", 0},
        {"<< /S /ImportData /F (data.fdf) >>", CPDFImportDataAct::kKind},
        {"<< /S /Hide /T (a) >>", CPDFHideAct::kKind},
        {"<< /S /Hide /T [(a)] >>", 0},
        {"<< /S /SetState /T (a) >>", CPDFSetStateAct::kKind},
        {"<< /S /SetState >>", 0},
        {"<< /S /Sound /Sound << /R 8000 >> >>", 0},
        {"<< /S /Movie /T (film) >>", CPDFMovieAct::kKind},
        {"<< /S /Rendition >>", CPDFRenditionAct::kKind},
        {"<< /S /NOP >>", CPDFNOPAct::kKind},
    };
    std::vector<std::string> objects;
    for (const Case& c : cases)
        objects.push_back(c.dict);
    Objects file("action-kinds.pdf", objects);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index plus 4 is the object number, because the first three objects are the catalog,
        // the page tree and the page.
        std::unique_ptr<CPDFAction> action = CPDFAction::CreateAction(&file.doc, file.Dict(int(i) + 4));
        EXPECT_EQ(action ? action->GetKind() : 0u, cases[i].kind) << cases[i].dict;
        // The entries move all or not at all: success empties the parsed dictionary, while a null
        // result leaves it whole for the caller to use as a plain one.
        if (action) {
            EXPECT_EQ(action->GetStructId(), CPDFAction::kStructId);
            EXPECT_EQ(file.Dict(int(i) + 4).GetCount(), 0) << "the action took the entries over";
        } else {
            EXPECT_GT(file.Dict(int(i) + 4).GetCount(), 0) << "a refused dictionary keeps its entries";
        }
    }
}

TEST(CPDFAction, TheMaskLimitsTheClassesAndTheKeysAreTypedByTheirClass)
{
    // The bodies are objects 4 to 11. The last is a bare destination array, which object 9 names
    // as its D.
    Objects file("action-keys.pdf",
                 {"<< /S /JavaScript /JS (x) >>", "<< /S /GoTo /D [3 0 R /Fit] >>",
                  "<< /S /SubmitForm /F << /Type /Filespec /F (s.cgi) >> /Flags 4.0 >>",
                  "<< /S /Launch /Win << /F (notepad.exe) /P (a.txt) >> >>",
                  "<< /S /GoToR /D [0 /Fit] /F (other.pdf) >>", "<< /S /GoTo /D 11 0 R >>",
                  "<< /S /Movie /T (film) /Annot 3 0 R >>", "[3 0 R /XYZ 0 0 null]"});
    // The mask admits the kinds whose bits are set, so 0 admits none. The two refused calls must
    // leave objects 4 and 5 untouched, because both are turned into actions afterwards.
    EXPECT_FALSE(CPDFAction::CreateAction(&file.doc, file.Dict(4), 0));
    EXPECT_FALSE(CPDFAction::CreateAction(&file.doc, file.Dict(5), CPDFJavaScriptAct::kKind));
    EXPECT_TRUE(CPDFAction::CreateAction(&file.doc, file.Dict(4), CPDFJavaScriptAct::kKind));

    auto goTo = CPDFAction::CreateAction(&file.doc, file.Dict(5));
    EXPECT_TRUE(TypedCast<CPDFDestination>(static_cast<CPDFGoToAct&>(*goTo).Get_D()));

    auto submit = CPDFAction::CreateAction(&file.doc, file.Dict(6));
    auto& form = static_cast<CPDFSubmitFormAct&>(*submit);
    // The F dictionary becomes a file specification, and the Flags written as 4.0 become an
    // integer.
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(form.Get_F()));
    ASSERT_TRUE(form.Get_Flags());
    EXPECT_EQ(form.Get_Flags()->GetType(), CPDFObject::kInteger);

    auto launch = CPDFAction::CreateAction(&file.doc, file.Dict(7));
    CPDFWinLaunch* win = static_cast<CPDFLaunchAct&>(*launch).Get_Win();
    ASSERT_TRUE(win);
    // Typing Win must carry over both of its entries, F and P.
    EXPECT_EQ(win->GetCount(), 2);

    auto remote = CPDFAction::CreateAction(&file.doc, file.Dict(8));
    auto& goToR = static_cast<CPDFGoToRAct&>(*remote);
    // A file given as a string remains a plain string; only the dictionary form, as in the submit
    // action above, becomes a CPDFFileSpec.
    EXPECT_EQ(goToR.Get_F()->GetType(), CPDFObject::kString);
    EXPECT_TRUE(goToR.Get_D()) << "a remote destination names its page by number";

    // An indirect D keeps its number once typed.
    auto indirect = CPDFAction::CreateAction(&file.doc, file.Dict(9));
    ASSERT_TRUE(indirect);
    CPDFObjRef destRef;
    EXPECT_TRUE(TypedCast<CPDFDestination>(static_cast<CPDFGoToAct&>(*indirect).Get_D(&destRef)));
    // The getter reports where the value lives. Typing must replace object 11 in place and not
    // turn the entry into a direct one.
    EXPECT_EQ(destRef, CPDFObjRef(11, 0));

    auto movie = CPDFAction::CreateAction(&file.doc, file.Dict(10));
    ASSERT_TRUE(movie);
    // The title was parsed as a string and becomes a text object once its class types the key.
    EXPECT_EQ(static_cast<CPDFMovieAct&>(*movie).Get_T()->GetType(), CPDFObject::kText);
}

TEST(CPDFAction, NextChainsAreTypedAndLoopsEndAndLongChainsAreTypedWhole)
{
    std::vector<std::string> objects = {
        "<< /S /JavaScript /JS (a) /Next 5 0 R >>",                             // 4: A, Next B
        "<< /S /JavaScript /JS (b) /Next 4 0 R >>",                             // 5: B, Next A
        "<< /S /NOP /Next [7 0 R << /S /Named /N /FirstPage >> 5 << /X 1 >>] >>", // 6
        "<< /S /URI /URI (http://x/) >>",                                       // 7
        "<< /S /NOP /Next 99 0 R >>",                                           // 8: undefined: null
        "<< /S /NOP /Next [99 0 R] >>",                                         // 9
    };
    // 10 onwards: a chain far longer than actions may nest inside one another.
    const int deep = 3000;
    // Object 10 + i names object 11 + i, so the last one made here, 3009, points at 3010, the NOP
    // added after the loop. The chain has deep + 1 = 3001 actions.
    for (int i = 0; i < deep; ++i)
        objects.push_back("<< /S /JavaScript /JS (" + std::to_string(i) + ") /Next " + std::to_string(11 + i) + " 0 R >>");
    objects.push_back("<< /S /NOP >>");
    // Each trigger starts one case: O the loop, C the array, PO and PI the undefined references,
    // PV the long chain. Loading the page's additional actions types them all.
    Objects file("action-next.pdf", objects, "/AA << /O 4 0 R /C 6 0 R /PO 8 0 R /PI 9 0 R /PV 10 0 R >>");
    CPDFPage* page = file.doc.GetPage(0);
    ASSERT_TRUE(page);
    CPDFAddActDict* actions = page->Get_AA();
    ASSERT_TRUE(actions);

    CPDFObjRef aRef;
    CPDFAction* a = actions->Get_O(&aRef);
    ASSERT_TRUE(a);
    EXPECT_EQ(aRef, CPDFObjRef(4, 0));
    auto* b = TypedCast<CPDFJavaScriptAct>(a->Get_Next());
    ASSERT_TRUE(b);
    // Compares addresses: following the loop must lead back to the same object and not to a second
    // typed copy of A.
    EXPECT_EQ(b->Get_Next(), a) << "B's Next names A again, the typed A";

    CPDFAction* withArray = actions->Get_C();
    ASSERT_TRUE(withArray);
    // Elements are judged one by one. The reference to a URI action and the direct Named action
    // are typed, while the number and the dictionary without S stay as they are and do not spoil
    // the others.
    auto* next = ObjectCast<CPDFArray>(withArray->Get_Next(), CPDFObject::kArray);
    ASSERT_TRUE(next);
    EXPECT_TRUE(TypedCast<CPDFURIAct>(next->GetObj(&file.doc, 0)));
    EXPECT_TRUE(TypedCast<CPDFNamedAct>(next->GetObj(&file.doc, 1)));
    EXPECT_EQ(next->GetObj(&file.doc, 2)->GetType(), CPDFObject::kNumber);
    EXPECT_FALSE(TypedCast<CPDFTypedStruct>(next->GetObj(&file.doc, 3)));

    // Object 99 does not exist, and PDF treats a reference to an undefined object as null, so the
    // actions holding it must still be made, whether it stands alone or in an array.
    EXPECT_TRUE(actions->Get_PO()) << "an undefined Next is the null object";
    EXPECT_TRUE(actions->Get_PI());

    int typed = 0;
    // The bound ends the walk if the links ever form a loop. The count then stops at deep + 2 and
    // the comparison below fails, where an unbounded loop would hang.
    for (CPDFAction* link = actions->Get_PV(); link && typed <= deep + 1; link = TypedCast<CPDFAction>(link->Get_Next()))
        ++typed;
    EXPECT_EQ(typed, deep + 1) << "a chain of any length is typed whole";
}

TEST(CPDFAction, AFailedLoadLeavesTheDictionaryAsItWasRead)
{
    // Object 5 cannot be read: the Next array's element cannot be fetched.
    Objects file("action-failed.pdf", {"<< /S /NOP /Next [6 0 R 5 0 R] >>", "<< /S /NOP", "<< /S /URI /URI (u) >>"});
    CPDFDict& parsed = file.Dict(4);
    EXPECT_FALSE(CPDFAction::CreateAction(&file.doc, parsed));
    // S and Next are both back in place, and the dictionary still counts as raw, so it is just as
    // it was before the attempt.
    ASSERT_EQ(parsed.GetCount(), 2);
    EXPECT_TRUE(parsed.IsRaw());
    auto* next = ObjectCast<CPDFArray>(parsed.GetObj(&file.doc, "Next"), CPDFObject::kArray);
    ASSERT_TRUE(next);
    EXPECT_FALSE(TypedCast<CPDFURIAct>(next->GetObj(&file.doc, 0))) << "the typed element went back to its parsed form";
    EXPECT_EQ(next->GetObj(&file.doc, 0)->GetType(), CPDFObject::kDictionary);
}

TEST(CPDFAddActDict, TriggersHoldingActionsAreTypedAndOthersStay)
{
    // O holds a direct action and D a reference. U, X and C hold an array, a name and an unknown
    // action, none of which can be typed.
    Objects file("addact.pdf",
                 {"<< /S /GoTo /D [3 0 R /Fit] >>"},
                 "/AA << /O << /S /GoTo /D [3 0 R /XYZ 0 792 null] >> /D 4 0 R /U [1 2] /X /name"
                 " /C << /S /Foo >> /WC << /S /NOP >> /DC << /S /NOP >> >>");
    CPDFAddActDict* actions = file.doc.GetPage(0)->Get_AA();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(TypedCast<CPDFGoToAct>(actions->Get_O()));
    CPDFObjRef reference;
    EXPECT_TRUE(TypedCast<CPDFGoToAct>(actions->Get_D(&reference)));
    EXPECT_EQ(reference, CPDFObjRef(4, 0));
    // The typed action takes the place of object 4 in the document, so fetching it by number and
    // asking for the trigger give the same object.
    EXPECT_EQ(TypedCast<CPDFGoToAct>(file.doc.GetObj(CPDFObjRef(4, 0))), actions->Get_D());
    // A value that is no action makes its getter return null without failing the whole dictionary.
    // For C the raw value can still be reached with GetObj.
    EXPECT_FALSE(actions->Get_U());
    EXPECT_FALSE(actions->Get_X());
    EXPECT_FALSE(actions->Get_C());
    EXPECT_TRUE(actions->GetObj(&file.doc, "C")->IsRaw());
    EXPECT_TRUE(actions->GetObj(&file.doc, "WC")->IsRaw()) << "WC is no trigger key";
    EXPECT_TRUE(TypedCast<CPDFNOPAct>(actions->Get_DC()));
}

TEST(CPDFRendition, AMediaRenditionTypesItsClipAndTheClipItsDataAndPermissions)
{
    // Object 4 is the full rendition and 5 its file. 6 has another S, 7 has a foreign Type, and 8
    // has a clip whose D is a string.
    Objects file("rendition.pdf",
                 {"<< /S /MR /N (clip one) /C << /Type /MediaClip /S /MCD /N /plain /D 5 0 R /P << /TF (TEMPACCESS) >> >> >>",
                  "<< /Type /Filespec /F (movie.mp4) >>",
                  "<< /S /SR /R [4 0 R] >>",
                  "<< /Type /Foo /S /MR >>",
                  "<< /S /MR /C << /S /MCD /D (movie.mp4) >> >>",
                  "<< /S /Rendition /OP 0 /R 4 0 R >>",
                  "<< /S /Rendition /R 6 0 R >>"});
    auto rendition = CPDFRendition::CreateRendition(&file.doc, file.Dict(4));
    ASSERT_TRUE(rendition);
    EXPECT_EQ(rendition->GetKind(), 1u);
    EXPECT_EQ(rendition->Get_N()->GetType(), CPDFObject::kText);
    CPDFMediaClip* clip = static_cast<CPDFMediaRend&>(*rendition).Get_C();
    ASSERT_TRUE(clip);
    // This N was written as a name and stays one, while the rendition's N above was a string and
    // became text.
    EXPECT_EQ(clip->Get_N()->GetType(), CPDFObject::kName);
    auto& data = static_cast<CPDFMediaClipData&>(*clip);
    CPDFObjRef dataRef;
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(data.Get_D(&dataRef)));
    // The clip's data is an indirect object and must keep its number 5 after it is typed.
    EXPECT_EQ(dataRef, CPDFObjRef(5, 0));
    EXPECT_TRUE(data.Get_P());

    EXPECT_FALSE(CPDFRendition::CreateRendition(&file.doc, file.Dict(6))) << "a selector rendition";
    // S is right here, but a Type that is present and not Rendition is enough to refuse the
    // dictionary.
    EXPECT_FALSE(CPDFRendition::CreateRendition(&file.doc, file.Dict(7)));
    auto plainClip = CPDFRendition::CreateRendition(&file.doc, file.Dict(8));
    ASSERT_TRUE(plainClip);
    EXPECT_FALSE(static_cast<CPDFMediaRend&>(*plainClip).Get_C()) << "a clip whose D is a string stays as read";

    // A second file, so the numbering starts again at 4: 4 and 5 are the renditions, 6 and 7 the
    // actions that name them. The clip's file specification is a direct dictionary without Type,
    // and the action must still get its rendition.
    Objects actions("rendition-actions.pdf",
                    {"<< /S /MR /C << /S /MCD /D << /F (a.mp4) >> >> >>", "<< /S /SR >>",
                     "<< /S /Rendition /OP 0 /R 4 0 R >>", "<< /S /Rendition /R 5 0 R >>"});
    auto play = CPDFAction::CreateAction(&actions.doc, actions.Dict(6));
    ASSERT_TRUE(play);
    EXPECT_TRUE(static_cast<CPDFRenditionAct&>(*play).Get_R());
    EXPECT_EQ(static_cast<CPDFRenditionAct&>(*play).Get_OP()->GetType(), CPDFObject::kInteger);
    auto refused = CPDFAction::CreateAction(&actions.doc, actions.Dict(7));
    // An action whose rendition is refused is made all the same; only its getter for R gives null.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(static_cast<CPDFRenditionAct&>(*refused).Get_R());
}

TEST(CPDFSound, SoundMovieAndActivationTypeTheirNumbers)
{
    // Objects 4 and 6 are actions on the sounds 5 and 7. 8 and 10 are movies, 9 is an activation,
    // and 11 is the image that serves as a poster.
    Objects file("sound.pdf",
                 {"<< /S /Sound /Sound 5 0 R >>",
                  "<< /R 22050 /C 2 /B 16 /Length 4 >>\nstream\nabcd\nendstream",
                  "<< /S /Sound /Sound 7 0 R >>",
                  "<< /C 2 /Length 4 >>\nstream\nabcd\nendstream",
                  "<< /F (film.mov) /Rotate 90 /Poster true >>",
                  "<< /Start [10 1] /Duration [20 1] /FWScale 3 >>",
                  "<< /F (film.mov) /Poster 11 0 R >>",
                  "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                  "/Length 1 >>\nstream\nA\nendstream"});
    auto action = CPDFAction::CreateAction(&file.doc, file.Dict(4));
    ASSERT_TRUE(action);
    CPDFSound* sound = static_cast<CPDFSoundAct&>(*action).Get_Sound();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Get_C()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(sound->Get_B()->GetType(), CPDFObject::kInteger);
    // The rate is deliberately compared with kNumber: unlike C and B it is not narrowed to an
    // integer.
    EXPECT_EQ(sound->GetObj(&file.doc, "R")->GetType(), CPDFObject::kNumber);

    auto withoutRate = CPDFAction::CreateAction(&file.doc, file.Dict(6));
    ASSERT_TRUE(withoutRate);
    EXPECT_FALSE(static_cast<CPDFSoundAct&>(*withoutRate).Get_Sound()) << "a sound without R stays as read";

    ASSERT_TRUE(CPDFMovie::IsMovie(&file.doc, file.Dict(8)));
    CPDFMovie movie;
    // Load fills an object made by the caller, where the actions above come from a factory. The
    // recogniser is asked first whether the dictionary is a movie at all.
    ASSERT_TRUE(movie.Load(&file.doc, file.Dict(8)));
    EXPECT_EQ(movie.Get_F()->GetType(), CPDFObject::kString);
    EXPECT_EQ(movie.Get_Rotate()->GetType(), CPDFObject::kInteger);
    // Poster may be a boolean or an image: true stays a boolean here, and the reference in object
    // 10 becomes an image object below.
    EXPECT_EQ(movie.Get_Poster()->GetType(), CPDFObject::kBool);
    CPDFMovie withPoster;
    ASSERT_TRUE(withPoster.Load(&file.doc, file.Dict(10)));
    EXPECT_TRUE(TypedCast<CPDFImageXObj>(withPoster.Get_Poster())) << "an image poster is typed";

    CPDFMovieActiv activation;
    ASSERT_TRUE(activation.Load(&file.doc, file.Dict(9)));
    for (CPDFObject* times : {activation.Get_Start(), activation.Get_Duration()}) {
        auto* array = ObjectCast<CPDFArray>(times, CPDFObject::kArray);
        ASSERT_TRUE(array);
        // The typing goes into the arrays: the first number of Start and of Duration becomes an
        // integer, while FWScale stays a number.
        EXPECT_EQ(array->GetObj(&file.doc, 0)->GetType(), CPDFObject::kInteger);
    }
    EXPECT_EQ(activation.Get_FWScale()->GetType(), CPDFObject::kNumber);
}

TEST(CPDF3DStream, StreamsViewsAndTheirPartsAreTypedByTheirRecognisers)
{
    // Object 4 is the stream and 5 its view, 6 lacks a Subtype, and 7 and 8 are external data with
    // and without a usable view. Object 5 mixes parts that can be typed with parts that cannot.
    Objects file("3d.pdf",
                 {"<< /Subtype /U3D /VA [5 0 R] /AN << /Subtype /Linear /PC 2 >> /Length 8 >>\n"
                  "stream\nU3D-PRC!\nendstream",
                  "<< /Type /3DView /XN (Front) /IN (Front view) /P << /Subtype /P >> /BG << /Type /3DBG >>"
                  " /RM << /Type /3DRenderMode /Subtype /Solid >> /LS << /Type /Lighting /Subtype /CAD >>"
                  " /SA [<< /Type /3DCrossSection >> 7 << >>] /NA [<< /O 0.5 /V false /M [1 0 0 0 1 0 0 0 1 0 0 0] >>"
                  " << /V 1 >>] >>",
                  "<< /Type /3D /Length 1 >>\nstream\nx\nendstream",
                  "<< /Type /ExData /Subtype /Markup3D /3DA (activation) /3DV << /XN (v) >> >>",
                  "<< /Subtype /Markup3D /3DA (a) /3DV << /IN (no XN) >> >>"});
    auto* parsed = ObjectCast<CPDFStream>(file.doc.GetObj(CPDFObjRef(4, 0)), CPDFObject::kStream);
    ASSERT_TRUE(parsed && CPDF3DStream::Is3DStream(&file.doc, *parsed));
    auto* noSubtype = ObjectCast<CPDFStream>(file.doc.GetObj(CPDFObjRef(6, 0)), CPDFObject::kStream);
    ASSERT_TRUE(noSubtype);
    // Type /3D alone is not enough; without a Subtype the stream is not recognised.
    EXPECT_FALSE(CPDF3DStream::Is3DStream(&file.doc, *noSubtype));
    CPDF3DStream stream;
    ASSERT_TRUE(stream.Load(&file.doc, *parsed));
    ASSERT_TRUE(stream.Get_AN());
    EXPECT_EQ(stream.Get_AN()->Get_PC()->GetType(), CPDFObject::kInteger);
    auto* views = ObjectCast<CPDFArray>(stream.Get_VA(), CPDFObject::kArray);
    ASSERT_TRUE(views);
    // The element of VA is a reference, and the object it leads to is typed as a view while the
    // stream loads.
    auto* view = TypedCast<CPDF3DView>(views->GetObj(&file.doc, 0));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Get_XN()->GetType(), CPDFObject::kText);
    EXPECT_TRUE(view->Get_P() && view->Get_BG() && view->Get_RM());
    EXPECT_FALSE(view->Get_LS()) << "a lighting scheme of another Type stays as read";
    auto* sections = ObjectCast<CPDFArray>(view->Get_SA(), CPDFObject::kArray);
    EXPECT_TRUE(TypedCast<CPDF3DCrossSection>(sections->GetObj(&file.doc, 0)));
    // The number between the dictionaries is left alone, so the array keeps its positions.
    EXPECT_EQ(sections->GetObj(&file.doc, 1)->GetType(), CPDFObject::kNumber);
    auto* nodes = ObjectCast<CPDFArray>(view->Get_NA(), CPDFObject::kArray);
    EXPECT_TRUE(TypedCast<CPDF3DNode>(nodes->GetObj(&file.doc, 0)));
    // Its V is a number where the first node has a boolean, so this dictionary stays plain.
    EXPECT_FALSE(TypedCast<CPDF3DNode>(nodes->GetObj(&file.doc, 1)));

    auto exData = CPDFExData::CreateExData(&file.doc, file.Dict(7));
    auto* markup = TypedCast<CPDFMarkup3DExData>(exData.get());
    ASSERT_TRUE(markup);
    EXPECT_EQ(markup->Get_3DA()->GetType(), CPDFObject::kText);
    EXPECT_TRUE(markup->Get_3DV());
    auto withoutName = CPDFExData::CreateExData(&file.doc, file.Dict(8));
    // The external data is still made, although its view cannot be typed and its own Type is
    // absent.
    ASSERT_TRUE(withoutName);
    EXPECT_FALSE(static_cast<CPDFMarkup3DExData&>(*withoutName).Get_3DV()) << "a view without XN stays as read";

    auto copy = stream.Duplicate(&file.doc, &file.doc);
    // The copy must keep its class: a duplicate that came back as a plain stream would fail the
    // cast.
    ASSERT_TRUE(TypedCast<CPDF3DStream>(copy.get()));
}

// A page whose actions point at fields, a thread, annotations and the page
// itself: the copy's field lists and movie name the copies of the page's
// annotations, a name of no field stays, the page is mapped, and the action
// on a thread of the template, which is not copied, leaves its chain.
TEST(CPDFAction, APageCopyCarriesItsActionsAndLeavesOutThoseItCannotCarry)
{
    // The file checks below need qpdf, so on a machine without it the test ends here and passes.
    if (!HasTool("qpdf"))
        return;
    // The bodies are objects 1 to 16. Widget 7 is on the page and so gets a copy; field 8 is on no
    // page, so the copy can name it only by its name. The submit action 9 has a Next array that
    // leads to the thread action 11, to a GoTo back to the page and to the number 5.
    std::string source = testsupport::WritePdf(TempPath("actions-template.pdf"), {
        "<< /Type /Catalog /Pages 2 0 R /Threads [4 0 R] /AcroForm << /Fields [7 0 R 8 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [7 0 R] /B [5 0 R]"
        " /AA << /O 9 0 R /C << /S /ResetForm /Fields [7 0 R 8 0 R] /Flags 1 >> /PC 13 0 R /PV 16 0 R"
        " /E << /S /URI /URI (http://example.com/) >> /X << /S /Named /N /NextPage >>"
        " /D << /S /Launch /Win << /F (notepad.exe) >> >> /Fo << /S /GoToR /D [0 /Fit] /F 14 0 R >>"
        " /Bl << /S /ImportData /F (data.fdf) >> /PO << /S /Hide /T (a) >> /PI << /S /SetState /T (a) >>"
        " /DC << /S /NOP >> /U << /S /Movie /T (film) /Annot 7 0 R >> >> >>",
        "<< /Type /Thread /F 5 0 R >>",
        "<< /Type /Bead /T 4 0 R /N 5 0 R /V 5 0 R /P 3 0 R /R [0 0 10 10] >>",
        "<< /S /JavaScript /JS (six) >>",
        "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /P 3 0 R"
        " /AA << /K << /S /JavaScript /JS (k) /Next 6 0 R >> >> >>",
        "<< /FT /Tx /T (elsewhere) >>",
        "<< /S /SubmitForm /F (http://x/) /Fields [7 0 R 8 0 R] /Flags 4 /Next [11 0 R 12 0 R 5] >>",
        "<< /S /JavaScript /JS (ten) >>",
        "<< /S /Thread /D 4 0 R /B 5 0 R >>",
        "<< /S /GoTo /D [3 0 R /XYZ 0 792 null] >>",
        "<< /S /Rendition /AN 7 0 R /OP 0 /R << /S /MR /N (clip) /C << /S /MCD /D 14 0 R /P << /TF (TEMPACCESS) >> >> >> >>",
        "<< /Type /Filespec /F (movie.mp4) >>",
        "<< /R 22050 /C 2 /B 16 /Length 4 >>\nstream\nabcd\nendstream",
        "<< /S /Sound /Sound 15 0 R >>",
    });
    // The inner block destroys both documents before the tools read the output.
    std::string output = TempPath("actions-copy.pdf");
    {
        CPDFDoc template_;
        ASSERT_TRUE(template_.Open("", nullptr, source.c_str()));
        CPDFAddActDict* actions = template_.GetPage(0)->Get_AA();
        ASSERT_TRUE(actions);
        // Each trigger must be typed in the template first; otherwise the merge would be tried on
        // plain dictionaries and not on the action classes.
        EXPECT_TRUE(TypedCast<CPDFSubmitFormAct>(actions->Get_O()));
        EXPECT_TRUE(TypedCast<CPDFResetFormAct>(actions->Get_C()));
        EXPECT_TRUE(TypedCast<CPDFRenditionAct>(actions->Get_PC()));
        EXPECT_TRUE(TypedCast<CPDFSoundAct>(actions->Get_PV()));
        EXPECT_TRUE(TypedCast<CPDFURIAct>(actions->Get_E()));
        EXPECT_TRUE(TypedCast<CPDFNamedAct>(actions->Get_X()));
        EXPECT_TRUE(TypedCast<CPDFLaunchAct>(actions->Get_D()));
        EXPECT_TRUE(TypedCast<CPDFGoToRAct>(actions->Get_Fo()));
        EXPECT_TRUE(TypedCast<CPDFImportDataAct>(actions->Get_Bl()));
        EXPECT_TRUE(TypedCast<CPDFHideAct>(actions->Get_PO()));
        EXPECT_TRUE(TypedCast<CPDFSetStateAct>(actions->Get_PI()));
        EXPECT_TRUE(TypedCast<CPDFNOPAct>(actions->Get_DC()));
        EXPECT_TRUE(TypedCast<CPDFMovieAct>(actions->Get_U()));

        CPDFDoc target;
        ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
        // The target gets its path before the page is merged, and Flush at the end of the block
        // has to succeed before the file is examined.
        ASSERT_TRUE(target.Save(output.c_str()));
        ASSERT_TRUE(target.MergePage(&template_, 0)) << testsupport::ErrorText(target.GetError());
        // The rendition names the page's widget: the copy names the widget's copy.
        CPDFObjRef widgetCopy;
        // Fetches the reference of the first annotation along with the object; the action entries
        // below are compared with that number.
        ASSERT_TRUE(target.GetPage(0)->Get_Annots()->GetObj(&target, 0, &widgetCopy));
        auto* play = TypedCast<CPDFRenditionAct>(target.GetPage(0)->Get_AA()->Get_PC());
        ASSERT_TRUE(play);
        // Reads the entry itself, since the question is which object it refers to, not what that
        // object contains.
        CPDFAtom* named = play->GetAtom("AN");
        ASSERT_TRUE(named && named->IsRef());
        EXPECT_EQ(*static_cast<CPDFObjRef*>(named), widgetCopy);
        // So does the hide action that names the widget's field by its name.
        auto* hide = TypedCast<CPDFHideAct>(target.GetPage(0)->Get_AA()->Get_PO());
        ASSERT_TRUE(hide);
        // The template wrote T as the string (a), so finding a reference here shows that the merge
        // replaced the name by the widget's copy.
        CPDFAtom* hidden = hide->GetAtom("T");
        ASSERT_TRUE(hidden && hidden->IsRef());
        EXPECT_EQ(*static_cast<CPDFObjRef*>(hidden), widgetCopy);
        ASSERT_TRUE(target.Flush()) << testsupport::ErrorText(target.GetError());
    }
    // Starts at -1, so a status that was never set cannot pass for success.
    int status = -1;
    // Error output is merged into the result, so that warnings written there reach the search
    // below.
    std::string check = RunCommand("qpdf --check " + Quoted(output) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;

    const std::string view = "/usr/bin/python3 " + std::string(VESK_TEST_TOOLS_SOURCE) + "/actionview.py ";
    // The thread action (threads are not copied) leaves the chain; the field lists and the
    // movie's annotation name the copies.
    const std::string drops = " --drop Rendition:AN Hide:T Thread:";
    // Both files are viewed with the same omissions. Rendition AN and Hide T were compared by
    // reference above, and Thread is left out because the copy drops that action on purpose.
    std::string expected = RunCommand(view + Quoted(source) + " AA" + drops);
    std::string copied = RunCommand(view + Quoted(output) + " AA" + drops);
    // Guards the comparison: if the viewer failed on both files, two empty strings would be equal.
    ASSERT_FALSE(expected.empty());
    // A field of no copied page is named by its name.
    const std::string elsewhere = "{\"/FT\": \"/Tx\", \"/T\": \"u:elsewhere\"}";
    // Rewrites the template's view to what the copy should show: field 8 as its name and not as a
    // dictionary. The replacement does not contain the text searched for, so looking again from
    // the same position comes to an end.
    for (size_t at = expected.find(elsewhere); at != std::string::npos; at = expected.find(elsewhere, at))
        expected.replace(at, elsewhere.size(), "\"u:elsewhere\"");
    // Makes sure that field 8 really appeared in the template's view and was rewritten; otherwise
    // the comparison would say nothing about it.
    ASSERT_NE(expected.find("\"u:elsewhere\""), std::string::npos) << expected;
    EXPECT_EQ(copied, expected);
    // The file is unpacked first, so that names inside compressed streams can be found. grep -c
    // prints the number of matching lines, and -a makes it read binary data as text. The printed
    // "0" is compared, as grep reports failure when nothing matches.
    for (const char* excluded : {"/Thread", "/Bead"})
        EXPECT_EQ(RunCommand("qpdf --qdf --stream-data=uncompress " + Quoted(output) + " - | grep -ac -- '" +
                             excluded + "'"),
                  "0\n")
            << excluded;
}
