// A page's thumbnail, transition, piece information, date and separation
// information, file specifications and embedded files, and what a page copy
// makes of references to structures that stay in the template.
#include <gtest/gtest.h>

#include "PageTreeTestSupport.h"
#include "document/CPDFDate.h"
#include "document/CPDFFileSpec.h"
#include "document/CPDFPieceInfo.h"
#include "document/CPDFThread.h"
#include "document/CPDFThumbnail.h"
#include "document/CPDFTransition.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;
using pagetest::OpenedDoc;
using pagetest::PdfOf;

namespace {

using pagetest::Stream;

// A one-page document whose page carries entries and the further objects.
std::string PageWith(const std::string& entries, std::map<int, std::string> objects = {})
{
    // Objects 1 to 3 are assigned after the caller's map, so bodies passed under these numbers are
    // overwritten. Callers number their own objects from 4, and entries refers to them as "4 0 R"
    // and up.
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    // The tree node carries a Box transition of its own. A page with /Trans << /S /Wipe >> must
    // still report kWipe, so a value taken from the parent would show up in the tests.
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /Trans << /S /Box >> >>";
    objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + entries + " >>";
    return PdfOf(objects);
}

} // namespace

// Feeds parsed dictionaries to the factory and expects one of three outcomes: a known style,
// kNoTransition, or no object at all. Each transition that is made is then copied into a second
// document to show that class, kind and entries survive.
TEST(PagePeriphery, TheFactoryTellsTransitionStyles)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        uint32_t kind;
        // A null subtype means the factory must return nothing; kind is not looked at then.
        const char* subtype;
    };
    // /S picks the style and has to be a name: the string (Box), a missing /S and the unknown
    // names Fade and Replace all end as kNoTransition, while /R is the name that gives kReplace.
    // /Type may be missing, but when present it must be the name Trans, otherwise there is no
    // transition at all, even with a good /S.
    const Case cases[] = {
        {"<< /S /Split /Dm /V >>", CPDFTransition::kSplit, "Split"},
        {"<< /Type /Trans /S /Blinds >>", CPDFTransition::kBlinds, "Blinds"},
        {"<< /S /Box >>", CPDFTransition::kBox, "Box"},
        {"<< /S /Wipe /Di 90 >>", CPDFTransition::kWipe, "Wipe"},
        {"<< /S /Dissolve >>", CPDFTransition::kDissolve, "Dissolve"},
        {"<< /S /Glitter >>", CPDFTransition::kGlitter, "Glitter"},
        {"<< /S /R >>", CPDFTransition::kReplace, "Replace"},
        {"<< /S /Replace >>", CPDFTransition::kNoTransition, "NoTransition"},
        {"<< /Type /Trans /S /Fade >>", CPDFTransition::kNoTransition, "NoTransition"},
        {"<< /D 1 >>", CPDFTransition::kNoTransition, "NoTransition"},
        {"<< /S (Box) >>", CPDFTransition::kNoTransition, "NoTransition"},
        {"<< /Type /Transition /S /Box >>", 0, nullptr},
        {"<< /Type (Trans) >>", 0, nullptr},
    };
    CreatedDoc other;
    for (const Case& c : cases) {
        auto dict = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        std::unique_ptr<CPDFTransition> transition = CPDFTransition::CreateTransition(&doc, *dict);
        if (!c.subtype) {
            EXPECT_FALSE(transition) << c.text;
            continue;
        }
        ASSERT_TRUE(transition) << c.text;
        EXPECT_EQ(transition->GetKind(), c.kind) << c.text;
        EXPECT_STREQ(transition->GetSubtypeName(), c.subtype);
        // Duplicate returns the base type, so the dynamic_cast is what proves that the copy is
        // still a transition and not a plain dictionary. Comparing the written text then covers
        // the entries that GetKind does not show.
        std::unique_ptr<CPDFObject> copy = transition->Duplicate(&other, &doc);
        auto* copied = dynamic_cast<CPDFTransition*>(copy.get());
        ASSERT_TRUE(copied) << c.text;
        EXPECT_EQ(copied->GetKind(), c.kind);
        EXPECT_EQ(Write(*copied), Write(*transition));
    }
}

// Mixes direct values with values behind references, because typing has to work through both. The
// page is fetched first; the checks then look at its getters and at the referenced objects
// themselves.
TEST(PagePeriphery, APageTypesItsThumbnailTransitionPiecesDateAndSeparation)
{
    OpenedDoc doc;
    // The thumbnail's data fits its entries: width 2 (object 6) times height 2 times 3 RGB
    // components of 8 bits makes the 12 bytes "abcdefghijkl". Under /PieceInfo, App has a
    // /LastModified behind 5 0 R, NoDate has none, and Other is not a dictionary.
    ASSERT_TRUE(doc.OpenBytes(PageWith(
        "/Thumb 4 0 R /Trans << /S /Wipe >> /LastModified (D:20240101) /PieceInfo << /App << /LastModified 5 0 R /Private 1 >>"
        " /NoDate << /Private 2 >> /Other 7 >> /SeparationInfo << /Pages [3 0 R] /DeviceColorant /Cyan"
        " /ColorSpace /DeviceCMYK >>",
        {{4, Stream("/Width 6 0 R /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "abcdefghijkl")},
         {5, "(D:20231231)"},
         {6, "2"}})));
    CPDFPage* page = doc.GetPage(0);
    ASSERT_TRUE(page) << pagetest::ErrorOf(doc);
    CPDFThumbnail* thumb = page->Get_Thumb();
    ASSERT_TRUE(thumb);
    // Looks at object 6 itself and not at the thumbnail's /Width, so the number must have been
    // typed in the place where the reference leads.
    EXPECT_EQ(doc.GetObj(CPDFObjRef(6, 0))->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(thumb->Get_Height()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(thumb->Get_ColorSpace()->GetType(), CPDFObject::kName);
    ASSERT_TRUE(page->Get_Trans());
    EXPECT_EQ(page->Get_Trans()->GetKind(), CPDFTransition::kWipe);
    EXPECT_TRUE(page->Get_LastModified());
    CPDFPieceInfoDict* pieces = page->Get_PieceInfo();
    ASSERT_TRUE(pieces);
    auto* app = TypedCast<CPDFAppData>(pieces->GetObj(&doc, "App"));
    ASSERT_TRUE(app);
    EXPECT_TRUE(TypedCast<CPDFDate>(doc.GetObj(CPDFObjRef(5, 0))));
    // Without /LastModified the entry does not count as application data. It stays untyped, and
    // neither it nor the number under /Other keeps the rest of /PieceInfo from being typed.
    EXPECT_FALSE(TypedCast<CPDFAppData>(pieces->GetObj(&doc, "NoDate")));
    CPDFSepInfo* separation = page->Get_SeparationInfo();
    ASSERT_TRUE(separation);
    CreatedDoc other;
    std::unique_ptr<CPDFObject> copy = separation->Duplicate(&other, &doc);
    ASSERT_TRUE(TypedCast<CPDFSepInfo>(copy.get()));
    // The copy has lost /Pages, whose reference 3 0 R names a page of the source document. The
    // other two entries remain, written in the order of their keys and not in that of the input.
    EXPECT_EQ(Write(*copy), "<<\r\n/ColorSpace /DeviceCMYK\r\n/DeviceColorant /Cyan\r\n>>");
}

// A value that does not fit its key must not cost the document its page: the page still loads, and
// the value is not turned into a typed structure.
TEST(PagePeriphery, ValuesOfTheWrongShapeStayAsRead)
{
    struct Case
    {
        const char* entries;
        const char* key;
    };
    // Besides the thumbnail, the misfits are a /DeviceColorant that is a number next to an empty
    // /Pages, a date without the "D:" prefix, and a transition with a wrong /Type. Object 4 is in
    // the file for all of them, though only the first case refers to it.
    const Case cases[] = {
        {"/Thumb 4 0 R", "Thumb"},  // no BitsPerComponent
        {"/SeparationInfo << /Pages [] /DeviceColorant 3 >>", "SeparationInfo"},
        {"/LastModified (20240101)", "LastModified"},
        {"/Trans << /Type /Transition >>", "Trans"},
    };
    for (const Case& c : cases) {
        OpenedDoc doc;
        ASSERT_TRUE(doc.OpenBytes(PageWith(c.entries, {{4, Stream("/Width 1 /Height 1", "x")}})));
        CPDFPage* page = doc.GetPage(0);
        ASSERT_TRUE(page) << c.entries;
        EXPECT_FALSE(dynamic_cast<CPDFTypedStruct*>(page->GetObj(&doc, c.key))) << c.entries;
    }
    // Object 70 is not in the file, which ends at object 3. A reference that leads nowhere inside
    // /PieceInfo must leave the page usable.
    OpenedDoc missing;
    ASSERT_TRUE(missing.OpenBytes(PageWith("/PieceInfo << /App 70 0 R >>")));
    EXPECT_TRUE(missing.GetPage(0));
}

TEST(PagePeriphery, FileSpecificationsTypeTheirEmbeddedFiles)
{
    CreatedDoc doc;
    struct Case
    {
        const char* text;
        bool typed;
    };
    // A dictionary counts as a file specification by its /Type, where the names Filespec, FileSpec
    // and F are accepted, or without a /Type by its /F entry. The name File and the string (F) are
    // refused.
    const Case cases[] = {
        {"<< /F (a.txt) >>", true},          {"<< /Type /Filespec >>", true}, {"<< /Type /FileSpec >>", true},
        {"<< /Type /F >>", true},            {"<< /Type /File >>", false},    {"<< /Type (F) >>", false},
    };
    for (const Case& c : cases) {
        auto dict = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        EXPECT_EQ(CPDFFileSpec::IsFileSpec(&doc, *dict), c.typed) << c.text;
    }

    OpenedDoc opened;
    // Object 4 is the specification, 5 its embedded file, 6 and 7 the related files listed in name
    // and stream pairs under /RF, and 8 a stream whose data is said to lie in an outside file.
    ASSERT_TRUE(opened.OpenBytes(PageWith("/Spec 4 0 R", {
        {4, "<< /Type /Filespec /F (a.txt) /EncryptionRevision 2 /EF << /F 5 0 R /DOS << /Type /EmbeddedFile >> >>"
            " /RF << /F [(a.txt) 6 0 R (b.txt) 7 0 R] >> >>"},
        {5, Stream("/Type /EmbeddedFile /Params << /Size 3 /CreationDate (D:2024) /ModDate (2024) /Mac << /Creator 1 >> >>"
                   " /DL 3", "abc")},
        {6, Stream("", "ab")},
        {7, Stream("/Type /Other", "cd")},
        {8, Stream("/F << /F (outside.bin) >> /Length2 0", "")},
    })));
    CPDFPage* page = opened.GetPage(0);
    ASSERT_TRUE(page);
    // Owners of file specifications type them with this make step.
    ASSERT_TRUE(CPDFTyping::Guard([&] {
        CPDFTyping::TypeKey(*page, &opened, "Spec", CPDFObject::kDictionary, CPDFFileSpec::TypeFileSpec);
        return true;
    }));
    ASSERT_TRUE(TypedCast<CPDFFileSpec>(page->GetObj(&opened, "Spec")));
    // /Spec holds the reference 4 0 R, so the typed object has to be found under its number too,
    // not just through the page's entry.
    auto* spec = TypedCast<CPDFFileSpec>(opened.GetObj(CPDFObjRef(4, 0)));
    EXPECT_EQ(spec->Get_EncryptionRevision()->GetType(), CPDFObject::kInteger);
    CPDFEmbedFilesDict* files = spec->Get_EF();
    ASSERT_TRUE(files);
    // /DOS is a plain dictionary where a stream is needed. Its /Type /EmbeddedFile does not help:
    // the getter finds nothing, while /F beside it is typed as usual.
    EXPECT_FALSE(files->Get_DOS());
    CPDFEmbedFile* file = files->Get_F();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Get_DL()->GetType(), CPDFObject::kInteger);
    CPDFEmbedFileParams* params = file->Get_Params();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->Get_Size()->GetType(), CPDFObject::kInteger);
    EXPECT_TRUE(params->Get_CreationDate());
    // "(2024)" lacks the "D:" prefix and is no date; "(D:2024)" above, with nothing but a year, is
    // one.
    EXPECT_FALSE(params->Get_ModDate());
    EXPECT_TRUE(params->Get_Mac());
    ASSERT_TRUE(spec->Get_RF());
    // Related files are typed one by one. Object 6 has no /Type and is accepted, object 7 has the
    // wrong one and is left alone, and /RF itself is typed in spite of that.
    EXPECT_TRUE(TypedCast<CPDFEmbedFile>(opened.GetObj(CPDFObjRef(6, 0))));
    EXPECT_FALSE(TypedCast<CPDFEmbedFile>(opened.GetObj(CPDFObjRef(7, 0))));
    // A stream's external file, typed as the stream is read.
    auto* external = ObjectCast<CPDFStream>(opened.GetObj(CPDFObjRef(8, 0)), CPDFObject::kStream);
    ASSERT_TRUE(external);
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(external->Get_F()));
    CreatedDoc other;
    std::unique_ptr<CPDFObject> copy = file->Duplicate(&other, &opened);
    auto* copied = TypedCast<CPDFEmbedFile>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(Write(*copied), Write(*file));

    // A related file without its file.
    auto odd = ParseAs<CPDFDict>("<< /F [(a) 4 0 R (b)] >>", CPDFObject::kDictionary, &opened);
    CPDFRelateFilesDict related;
    // The array has to consist of pairs. Here (b) comes third with nothing behind it, so Load
    // reports failure.
    EXPECT_FALSE(related.Load(&opened, *odd));
}

// References that leave a copied page name its copy or nothing, never an
// object of the template by its number.
TEST(PagePeriphery, ACopiedPageKeepsNoReferenceToTheTemplatesThreadsOrOutline)
{
    OpenedDoc source;
    // The objects point at each other in rings: thread 5 and bead 6, bead 6 and page 3, outline 7
    // and its entry 8, and back from 8 to the page. The link annotation refers to the thread, the
    // bead and both outline objects, so copying it meets every one of these.
    ASSERT_TRUE(source.OpenBytes(PdfOf({
        {1, "<< /Type /Catalog /Pages 2 0 R /Threads [5 0 R] /Outlines 7 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /B [6 0 R] /Annots [4 0 R] >>"},
        {4, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /Thread /D 5 0 R /B 6 0 R >>"
            " /Outline 8 0 R /OutlineRoot 7 0 R >>"},
        {5, "<< /Type /Thread /F 6 0 R >>"},
        {6, "<< /Type /Bead /T 5 0 R /N 6 0 R /V 6 0 R /P 3 0 R /R [0 0 50 50] >>"},
        {7, "<< /First 8 0 R /Last 8 0 R >>"},
        {8, "<< /Title (a) /Parent 7 0 R /Dest [3 0 R /Fit] >>"},
    })));
    // Makes sure that the threads are typed in the source before the page is copied; otherwise the
    // checks below would say nothing about how typed threads are handled.
    ASSERT_TRUE(source.Catalog()->Get_Threads());
    ASSERT_TRUE(TypedCast<CPDFThread>(source.GetObj(CPDFObjRef(5, 0))));
    CreatedDoc out;
    // Objects the output holds under the template's numbers.
    for (int i = 0; i < 8; ++i) {
        CPDFObjRef filler;
        ASSERT_TRUE(out.RegistObj(std::make_unique<CPDFDict>(), &filler));
    }
    ASSERT_TRUE(out.MergePage(&source, 0)) << pagetest::ErrorOf(out);
    CPDFPage* page = out.GetPage(0);
    ASSERT_TRUE(page);
    auto* annots = page->Get_Annots();
    ASSERT_TRUE(annots);
    auto* link = ObjectCast<CPDFDict>(annots->GetObj(&out, 0), CPDFObject::kDictionary);
    ASSERT_TRUE(link);
    // The thread action cannot name a thread of the output: the link is copied without it.
    EXPECT_FALSE(link->GetAtom("A")) << Write(*link);
    // A null is as good as no entry: the copy leaves them out.
    for (CPDFAtom* atom : {link->GetAtom("Outline"), link->GetAtom("OutlineRoot")})
        EXPECT_TRUE(!atom || !atom->IsRef()) << Write(*link);
    // The page's /B lists beads of the template's thread. That thread does not come along, so the
    // entry must be gone from the copy.
    EXPECT_FALSE(page->GetAtom("B"));
}
