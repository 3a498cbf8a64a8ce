// FDF documents: the root, the FDF dictionary with its field trees, pages,
// templates and files, the Shift-JIS step, and field trees that loop.
#include <gtest/gtest.h>

#include "../TestSupport.h"
#include "PageTreeTestSupport.h"
#include "document/CFDFCatalog.h"
#include "document/CFDFField.h"
#include "document/CPDFFileSpec.h"
#include "interactive/CPDFAppearDict.h"
#include "object/CPDFString.h"

using objtest::CreatedDoc;
using objtest::Write;

namespace {

// An FDF file whose root (object 1) holds the FDF dictionary fdf.
std::string FdfOf(const std::string& fdf, const std::map<int, std::string>& more = {})
{
    // The bytes hold no cross-reference table, so opening has to find each object by its "N 0 obj"
    // header. Object 1 is taken by the root, which means the keys of more, used as object numbers,
    // start at 2.
    std::string bytes = "%FDF-1.2\n1 0 obj\n<< /FDF " + fdf + " >>\nendobj\n";
    for (const auto& object : more)
        bytes += std::to_string(object.first) + " 0 obj\n" + object.second + "\nendobj\n";
    return bytes + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

// The document must be open, since its trailer is used unchecked. A root that was not typed as an
// FDF catalog gives null, so a non-null result also shows that opening recognised the file as FDF.
CFDFDict* FdfDictOf(CPDFDoc& doc)
{
    auto* root = TypedCast<CFDFCatalog>(doc.GetTrailer()->Get_Root());
    return root ? root->Get_FDF() : nullptr;
}

// Null and values that are no string both give "(none)", because dynamic_cast passes null through.
// An empty string gives "", so a missing value and an empty one stay apart in the expectations.
std::string Hex(const CPDFObject* value)
{
    auto* text = dynamic_cast<const CPDFString*>(value);
    if (!text)
        return "(none)";
    std::string hex;
    // Two digits and the terminating zero.
    char digits[3];
    for (long i = 0; i < text->GetLength(); ++i) {
        // Without the cast, a byte such as 93 would be negative where char is signed, widen to
        // FFFFFF93 and be cut to "FF" by the buffer's size.
        snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(text->GetText()[i]));
        hex += digits;
    }
    return hex;
}

} // namespace

TEST(CFDFCatalog, ANewFDFRootHoldsAnEmptyFDFDictionary)
{
    CPDFDoc doc;
    CFDFCatalog root;
    // Create alone has to make the FDF dictionary; nothing is set on the root before it is
    // written.
    ASSERT_TRUE(root.Create(&doc));
    ASSERT_TRUE(root.Get_FDF());
    EXPECT_EQ(Write(root), "<<\r\n/FDF <<\r\n>>\r\n>>");
}

TEST(CFDFCatalog, FieldsPagesTemplatesAndFilesAreTyped)
{
    CPDFDoc doc;
    // Several arrays pair an element that fits its class with one that does not, so the checks
    // below see both typing and refusal in one file. Objects 2 and 3 are a field and its kid, with
    // the kid reached only through the parent's Kids.
    ASSERT_TRUE(doc.OpenFrom("", nullptr, structtest::InputOf(FdfOf(
        "<< /Fields [2 0 R << /T /name >>] /F << /F (form.pdf) >> /UF (form.pdf) /JavaScript << /Before (x) >>"
        " /EmbeddedFDFs [<< /Type /Filespec /F (a.fdf) >> << /Type /Other >>]"
        " /Pages [<< /Templates [<< /TRef << /Name (p1) /F << /F (t.pdf) >> >> /Fields [<< /T (in) /V (v) >>] >>"
        " << /Fields [] >>] >> << /Templates [] /Info [] >>] >>",
        {{2, "<< /T (parent) /Kids [3 0 R] /Ff 4 /ClrF 3 /ClrFf 5 /Opt [(a) [(b) (c)] /n] /IF << /SW /A >>"
             " /APRef << /N << /Name (page) >> /D << /Name 7 >> >> >>"},
         {3, "<< /T (kid) /V (x) >>"}}))))
        << testsupport::ErrorOf(doc);
    CFDFDict* fdf = FdfDictOf(doc);
    ASSERT_TRUE(fdf);
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(fdf->Get_F()));
    EXPECT_EQ(fdf->Get_UF()->GetType(), CPDFObject::kText);
    EXPECT_TRUE(fdf->Get_JavaScript());
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(fdf->Get_EmbeddedFDFs()->GetObj(&doc, 0)));
    // Its Type is Other, so it stays untyped although it stands in EmbeddedFDFs.
    EXPECT_FALSE(TypedCast<CPDFFileSpec>(fdf->Get_EmbeddedFDFs()->GetObj(&doc, 1)));
    auto* parent = TypedCast<CFDFField>(doc.GetObj(CPDFObjRef(2, 0)));
    ASSERT_TRUE(parent);
    EXPECT_TRUE(TypedCast<CFDFField>(doc.GetObj(CPDFObjRef(3, 0))));
    // The T of this field is a name where the recogniser wants a string.
    EXPECT_FALSE(TypedCast<CFDFField>(fdf->Get_Fields()->GetObj(&doc, 1)));
    EXPECT_EQ(parent->Get_Ff()->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(parent->GetObj(&doc, "ClrF")->GetType(), CPDFObject::kInteger);
    EXPECT_EQ(parent->Get_ClrFf()->GetType(), CPDFObject::kInteger);
    CPDFArray* options = parent->Get_Opt();
    EXPECT_EQ(options->GetObj(&doc, 0)->GetType(), CPDFObject::kText);
    // An option may itself be a pair: element 1 is [(b) (c)], and its element 1 is the string c.
    EXPECT_EQ(static_cast<CPDFArray*>(options->GetObj(&doc, 1))->GetObj(&doc, 1)->GetType(), CPDFObject::kText);
    EXPECT_EQ(options->GetObj(&doc, 2)->GetType(), CPDFObject::kName);
    EXPECT_TRUE(parent->Get_IF());
    ASSERT_TRUE(parent->Get_APRef());
    EXPECT_TRUE(TypedCast<CFDFNamedPageRef>(parent->Get_APRef()->Get_N()));
    // Name is the number 7 here, while N above has a string.
    EXPECT_FALSE(TypedCast<CFDFNamedPageRef>(parent->Get_APRef()->Get_D()));

    auto* page = TypedCast<CFDFPagesObj>(fdf->Get_Pages()->GetObj(&doc, 0));
    ASSERT_TRUE(page);
    // This page has an empty Templates and an array as its Info.
    EXPECT_FALSE(TypedCast<CFDFPagesObj>(fdf->Get_Pages()->GetObj(&doc, 1)));
    auto* pageTemplate = TypedCast<CFDFTemplate>(page->Get_Templates()->GetObj(&doc, 0));
    ASSERT_TRUE(pageTemplate);
    // This one has Fields but no TRef.
    EXPECT_FALSE(TypedCast<CFDFTemplate>(page->Get_Templates()->GetObj(&doc, 1)));
    ASSERT_TRUE(pageTemplate->Get_TRef());
    EXPECT_TRUE(TypedCast<CPDFFileSpec>(pageTemplate->Get_TRef()->Get_F()));
    EXPECT_TRUE(TypedCast<CFDFField>(pageTemplate->Get_Fields()->GetObj(&doc, 0)));
}

TEST(CFDFCatalog, ShiftJISValuesOfTopLevelFieldsBecomeUTF16)
{
    struct Case
    {
        const char* what;
        std::string fdf;
        std::string value;    // of the first top-level field, hexadecimal
        std::string kid;      // of its first kid
        std::string option;   // of the first element of its first option pair
    };
    // 日本 in Shift-JIS: 93 FA 96 7B.
    const std::string field =
        "/Fields [<< /T (f) /V <93FA967B> /Kids [<< /T (k) /V <93FA> >>] /Opt [[<93FA> (b)]] >>]";
    // Each pair of bytes becomes one UTF-16 unit after the mark FEFF: 93FA gives 65E5 and 967B
    // gives 672C. The kid's 93FA stays as it is in every row, since only top-level fields are
    // converted. Encoding counts as a name or as a string, but only in this exact letter case, and
    // a value that already starts with FEFF is not converted again.
    const Case cases[] = {
        {"the name", "<< /Encoding /Shift-JIS " + field + " >>", "FEFF65E5672C", "93FA", "FEFF65E5"},
        {"a string", "<< /Encoding (Shift-JIS) " + field + " >>", "FEFF65E5672C", "93FA", "FEFF65E5"},
        {"other letter case", "<< /Encoding /shift-jis " + field + " >>", "93FA967B", "93FA", "93FA"},
        {"already UTF-16", "<< /Encoding /Shift-JIS /Fields [<< /T (f) /V <FEFF0041> >>] >>", "FEFF0041", "(none)",
         "(none)"},
    };
    for (const Case& c : cases) {
        CPDFDoc doc;
        ASSERT_TRUE(doc.OpenFrom("", nullptr, structtest::InputOf(FdfOf(c.fdf)))) << c.what;
        auto* top = TypedCast<CFDFField>(FdfDictOf(doc)->Get_Fields()->GetObj(&doc, 0));
        ASSERT_TRUE(top) << c.what;
        EXPECT_EQ(Hex(top->Get_V()), c.value) << c.what;
        // The UTF-16 row has neither Kids nor Opt, so both look-ups end in null and Hex gives the
        // "(none)" of its expectations.
        auto* kids = ObjectCast<CPDFArray>(top->GetObj(&doc, "Kids"), CPDFObject::kArray);
        EXPECT_EQ(Hex(kids ? TypedCast<CFDFField>(kids->GetObj(&doc, 0))->Get_V() : nullptr), c.kid) << c.what;
        CPDFArray* options = top->Get_Opt();
        auto* pair = options ? ObjectCast<CPDFArray>(options->GetObj(&doc, 0), CPDFObject::kArray) : nullptr;
        EXPECT_EQ(Hex(pair ? pair->GetObj(&doc, 0) : nullptr), c.option) << c.what;
    }
    // Bytes that are no Shift-JIS text are reported, never emptied.
    CPDFDoc broken;
    // The valid pair 93FA comes first and a zero byte follows it; the whole open fails instead of
    // keeping the part that converts.
    EXPECT_FALSE(broken.OpenFrom(
        "", nullptr, structtest::InputOf(FdfOf("<< /Encoding /Shift-JIS /Fields [<< /T (bad) /V <93FA0041> >>] >>"))));
}

TEST(CFDFCatalog, MalformedFDFFilesFailAndLoopingFieldTreesEnd)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool opens;
    };
    // Every file here opens: an entry that does not fit its class is no reason to refuse the file.
    // In the last row object 2 is its own kid and also the kid of its kid 3, so typing must end on
    // a direct loop and on one through another field.
    const Case cases[] = {
        {"a template without TRef", FdfOf("<< /Pages [<< /Templates [<< /Fields [] >>] >>] >>"), true},
        {"an APRef without N", FdfOf("<< /Fields [<< /T (a) /APRef << /D << /Name (x) >> >> >>] >>"), true},
        {"a field among its own kids", FdfOf("<< /Fields [2 0 R] >>", {{2, "<< /T (a) /Kids [2 0 R 3 0 R] >>"},
                                                                           {3, "<< /T (b) /Kids [2 0 R] >>"}}),
         true},
    };
    for (const Case& c : cases) {
        CPDFDoc doc;
        EXPECT_EQ(doc.OpenFrom("", nullptr, structtest::InputOf(c.bytes)), c.opens) << c.what;
    }
    // Loaded directly, what the recognisers would refuse fails.
    CreatedDoc created;
    // One dictionary serves both loads: it lacks the TRef a template needs and the Templates a
    // page needs.
    auto noTRef = objtest::ParseAs<CPDFDict>("<< /Fields [] >>", CPDFObject::kDictionary, &created);
    CFDFTemplate pageTemplate;
    EXPECT_FALSE(pageTemplate.Load(&created, *noTRef));
    CFDFPagesObj page;
    EXPECT_FALSE(page.Load(&created, *noTRef));
    std::string deep = "<< /T (leaf) >>";
    // The loop wraps the leaf kTreeDepth + 2 times; a limit of 10 would give 12 wraps and a chain
    // of 13 fields. Unlike the loops above, a chain this deep makes opening fail.
    for (int level = 0; level <= Limits::kTreeDepth + 1; ++level)
        deep = "<< /T (f) /Kids [" + deep + "] >>";
    CPDFDoc tooDeep;
    EXPECT_FALSE(tooDeep.OpenFrom("", nullptr, structtest::InputOf(FdfOf("<< /Fields [" + deep + "] >>"))));
}

TEST(CFDFCatalog, AnFDFOfPdftkIsTypedAndWrittenBack)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open(nullptr, nullptr, testsupport::Fixture("periphery-pdftk.fdf").c_str()))
        << testsupport::ErrorOf(doc);
    CFDFDict* fdf = FdfDictOf(doc);
    ASSERT_TRUE(fdf);
    CPDFArray* fields = fdf->Get_Fields();
    ASSERT_TRUE(fields);
    // Taken before saving, to compare with the file read back.
    const int count = fields->GetCount();
    std::vector<std::string> names;
    for (int i = 0; i < fields->GetCount(); ++i) {
        auto* field = TypedCast<CFDFField>(fields->GetObj(&doc, i));
        ASSERT_TRUE(field) << i;
        // The cast is unchecked and relies on T being a string; as tested above, a field whose T
        // is a name is not typed.
        names.push_back(static_cast<CPDFString*>(field->GetObj(&doc, "T"))->GetText());
    }
    EXPECT_EQ(names.front(), "single");
    const char* folder = std::getenv("TMPDIR");
    std::string output = std::string(folder ? folder : "/tmp") + "/periphery-written.fdf";
    ASSERT_TRUE(doc.Save(output.c_str())) << testsupport::ErrorOf(doc);
    // The written file is opened by a second document while this one still exists, so its bytes
    // must have reached the disk first.
    ASSERT_TRUE(doc.Flush()) << testsupport::ErrorOf(doc);
    CPDFDoc again;
    ASSERT_TRUE(again.Open(nullptr, nullptr, output.c_str())) << testsupport::ErrorOf(again);
    CFDFDict* written = FdfDictOf(again);
    ASSERT_TRUE(written && written->Get_Fields());
    EXPECT_EQ(written->Get_Fields()->GetCount(), count);
    // Index 7 needs at least eight fields, and their order must survive the writing.
    auto* multi = TypedCast<CFDFField>(written->Get_Fields()->GetObj(&again, 7));
    ASSERT_TRUE(multi);
    // These bytes are "two", a line feed (0A) and "lines": the line break comes back as that
    // single byte.
    EXPECT_EQ(Hex(multi->Get_V()), "74776F0A6C696E6573");
    std::remove(output.c_str());
}
