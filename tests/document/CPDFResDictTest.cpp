// The typed Resources dictionary: typing by category, lookup, fresh names,
// additions and copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../object/ObjectTestUtil.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFResource.h"
#include "document/CPDFResDict.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;

namespace {

// A font class with the prefix it is given, standing for the font family.
class TestFont : public CPDFResource, public CPDFDict
{
public:
    // The kFont type and the "Font" category go to CPDFResource, so AddResource and GetUniqueName
    // file the font under /Font. The prefix alone varies from test to test.
    explicit TestFont(const char* prefix = "F") : CPDFResource(kFont, "Font"), prefix_(prefix) {}

    // TestFont is both the resource and the dictionary that gets registered, so it returns itself,
    // converted to its CPDFObject base.
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc*, CPDFDoc*) const override { return nullptr; }
    const char* GetPrefix() const override { return prefix_; }

private:
    // The pointer is kept without copying the text, so the string must outlive the font. The tests
    // pass string literals.
    const char* prefix_;
};

// Members are destroyed in reverse order, so doc, declared first, outlives the resources and the
// parsed dictionary that refer to it. Keep it first.
class ResDictTest : public ::testing::Test
{
protected:
    // AddResource registers the resource in the owning document and fails when there is none, so
    // the owner is set before each test body runs.
    void SetUp() override { resources.SetOwner(&doc); }

    // Registers an object parsed from text; returns its reference.
    CPDFObjRef Register(const std::string& text)
    {
        CPDFObjRef reference;
        // As in a file, something follows the object.
        EXPECT_TRUE(doc.RegistObj(Parse(text + "\n", &doc), &reference));
        return reference;
    }

    // Loads resources from the text of a parsed dictionary.
    bool LoadFrom(const std::string& text)
    {
        // The parsed dictionary is kept in a member because Load takes its entries away, and a
        // test can then check that it was left empty.
        parsed = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, &doc);
        EXPECT_TRUE(parsed) << text;
        return parsed && resources.Load(&doc, *parsed);
    }

    // Names entries in category, each a reference to one new dictionary.
    void Fill(const char* category, const std::vector<std::string>& names)
    {
        // One shared target is enough, since the search for a fresh name looks at the keys and not
        // at what they refer to. A failed ASSERT_TRUE below leaves this helper but not the test
        // that called it.
        CPDFObjRef target = Register("<< >>");
        for (const std::string& name : names)
            ASSERT_TRUE(resources.AddResourceRef(CPDFName(category), CPDFName(name.c_str()), target));
    }

    // Returns the name even when the search is expected to fail, so that a test can see what was
    // left in it.
    std::string FreshName(const char* category, const char* prefix, bool expected = true)
    {
        CPDFName name;
        EXPECT_EQ(resources.GetUniqueNameWithPrefix(CPDFName(category), name, prefix), expected);
        return name.ToString();
    }

    static std::string Ref(const CPDFObjRef& reference)
    {
        return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
    }

    CreatedDoc doc;
    CPDFResDict resources;
    std::unique_ptr<CPDFDict> parsed;
};

} // namespace

// ---- fresh names

TEST_F(ResDictTest, FreshNamesTakeTheLowestFreeCounterOfTheirPrefix)
{
    // The counter starts at 1 and the first gap wins: with Im1 and Im3 present, Im1 is taken and
    // Im2 is free, so Im2 is the answer. Names are compared as whole strings, so Im0 and Im01 do
    // not block Im1. A null prefix works like an empty one and gives the bare number 1.
    struct Case
    {
        std::vector<std::string> present;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {{}, "Im", "Im1"},
        {{"Im1"}, "Im", "Im2"},
        {{"Im1", "Im3"}, "Im", "Im2"},
        {{"Im2", "Im3"}, "Im", "Im1"},
        {{"Im1", "Im2", "Fm1"}, "Fm", "Fm2"},
        {{"Fm1", "Fm2", "Im10"}, "Im", "Im1"},
        {{"Im0", "Im01"}, "Im", "Im1"},
        {{"1", "2"}, "", "3"},
        {{"Im1"}, nullptr, "1"},
    };
    // Each case gets its own dictionary, so names from an earlier case cannot take up counters in
    // a later one. The document is shared, which does no harm because names are looked up in the
    // dictionary.
    for (const Case& c : cases) {
        CPDFResDict fresh;
        fresh.SetOwner(&doc);
        CPDFObjRef target = Register("<< >>");
        for (const std::string& name : c.present)
            ASSERT_TRUE(fresh.AddResourceRef(CPDFName("XObject"), CPDFName(name.c_str()), target));
        CPDFName name;
        EXPECT_TRUE(fresh.GetUniqueNameWithPrefix(CPDFName("XObject"), name, c.prefix));
        EXPECT_EQ(name.ToString(), c.expected) << c.present.size() << " names present";
    }
}

TEST_F(ResDictTest, NamesInOtherCategoriesDoNotCount)
{
    // GS1 is taken under ExtGState, so the next name there is GS2, while XObject, which does not
    // exist yet, still starts at GS1.
    Fill("ExtGState", {"GS1"});
    EXPECT_EQ(FreshName("ExtGState", "GS"), "GS2");
    EXPECT_EQ(FreshName("XObject", "GS"), "GS1");
}

TEST_F(ResDictTest, UniqueNameUsesTheResourcePrefixAndCategory)
{
    // Of these two names only F1 has the form prefix plus counter for the prefix F, so the next is
    // F2. TT1 has another prefix and takes no counter away from it.
    Fill("Font", {"F1", "TT1"});
    CPDFName name;
    ASSERT_TRUE(resources.GetUniqueName(name, TestFont("F")));
    EXPECT_EQ(name.ToString(), "F2");
    ASSERT_TRUE(resources.GetUniqueName(name, TestFont("G")));
    EXPECT_EQ(name.ToString(), "G1");
    // A CID font has no prefix: its names are bare numbers.
    ASSERT_TRUE(resources.GetUniqueName(name, TestFont("")));
    EXPECT_EQ(name.ToString(), "1");
    Fill("Font", {"1"});
    ASSERT_TRUE(resources.GetUniqueName(name, TestFont("")));
    EXPECT_EQ(name.ToString(), "2");
    // The category comes from the resource as well as the prefix: the names filled in under Font
    // play no part, and the first property list is Pr1.
    ASSERT_TRUE(resources.GetUniqueName(name, CPDFProperties()));
    EXPECT_EQ(name.ToString(), "Pr1");
}

TEST_F(ResDictTest, CountersStopAt4095)
{
    std::vector<std::string> names;
    // Together with Im4096 this makes 4095 entries, yet Im4095 is still free. The search must
    // therefore test each name and not go by the number of entries.
    for (int counter = 1; counter <= 4094; ++counter)
        names.push_back("Im" + std::to_string(counter));
    names.push_back("Im4096");
    Fill("XObject", names);
    EXPECT_EQ(FreshName("XObject", "Im"), "Im4095");

    Fill("XObject", {"Im4095"});
    // After 4095 the search gives up even though Im4097 would be free. The name argument then
    // holds the last candidate, which is already taken, so a caller has to check the returned bool
    // before using the name.
    EXPECT_EQ(FreshName("XObject", "Im", false), "Im4095");
    EXPECT_EQ(FreshName("XObject", "Fm"), "Fm1");
}

TEST_F(ResDictTest, AllNamesTakenFailsForTheResourcesNameToo)
{
    std::vector<std::string> names;
    // GetUniqueName has the same limit as the search by prefix: it returns false and leaves the
    // last name it tried, F4095.
    for (int counter = 1; counter <= 4095; ++counter)
        names.push_back("F" + std::to_string(counter));
    Fill("Font", names);
    CPDFName name;
    EXPECT_FALSE(resources.GetUniqueName(name, TestFont("F")));
    EXPECT_EQ(name.ToString(), "F4095");
}

// ---- additions and lookup

TEST_F(ResDictTest, AddResourceCreatesTheCategoryAndRegistersTheResource)
{
    CPDFName name;
    auto font = std::make_unique<TestFont>();
    ASSERT_TRUE(resources.GetUniqueName(name, *font));
    // The plain pointer is taken before the move, since font is null afterwards. It stays usable
    // because the document keeps this very object under the new reference, as the GetObj check
    // below shows.
    TestFont* added = font.get();
    CPDFObjRef reference;
    ASSERT_TRUE(resources.AddResource(name, std::move(font), &reference));
    ASSERT_TRUE(reference.IsValid());

    // The category is a direct dictionary; the font an indirect object.
    CPDFAtom* category = resources.GetAtom("Font");
    ASSERT_TRUE(category && category->IsObject());
    // The whole written text is compared, which proves at once that /Font was created as a direct
    // dictionary and that F1 holds a reference and not the font itself.
    EXPECT_EQ(Write(resources), "<<\r\n/Font <<\r\n/F1 " + Ref(reference) + "\r\n>>\r\n>>");
    EXPECT_EQ(doc.GetObj(reference), static_cast<CPDFObject*>(added));

    CPDFObjRef found;
    EXPECT_EQ(resources.FindResource(CPDFName("Font"), CPDFName("F1"), &found), added);
    EXPECT_EQ(found, reference);
    // A missing name and a missing category both give null without an error, and the reference
    // argument may be omitted.
    EXPECT_EQ(resources.FindResource(CPDFName("Font"), CPDFName("F2"), &found), nullptr);
    EXPECT_EQ(resources.FindResource(CPDFName("XObject"), CPDFName("F1")), nullptr);
}

TEST_F(ResDictTest, AddResourceUnderATakenNameReplacesTheEntry)
{
    // The second add must register a new object under its own number and point F1 at it. The
    // differing references show that the first number is not reused.
    CPDFObjRef first, second;
    ASSERT_TRUE(resources.AddResource(CPDFName("F1"), std::make_unique<TestFont>(), &first));
    auto font = std::make_unique<TestFont>();
    TestFont* replacement = font.get();
    ASSERT_TRUE(resources.AddResource(CPDFName("F1"), std::move(font), &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(resources.FindResource(CPDFName("Font"), CPDFName("F1")), replacement);
}

TEST_F(ResDictTest, AddResourceRefusesProcedureSetsAndForeignCategoryValues)
{
    // 99 0 is a marker value: a refused add must leave the caller's reference as it was. It must
    // not leave an empty category behind either, which the IsEmpty check covers.
    CPDFObjRef reference(99, 0);
    EXPECT_FALSE(resources.AddResource(CPDFName("P1"), CPDFProcSet::CreateFromName("PDF"), &reference));
    EXPECT_TRUE(resources.IsEmpty());
    EXPECT_EQ(reference, CPDFObjRef(99, 0));
    EXPECT_FALSE(resources.AddResource(CPDFName("P1"), nullptr));

    // A category that is no dictionary is never treated as one.
    ASSERT_TRUE(resources.SetObj(&doc, "Font", CPDFName::CreateFromText("Oops")));
    // Both ways of adding refuse when /Font holds a name, and the value stays as it was.
    // Overwriting it would lose data that came with the file.
    EXPECT_FALSE(resources.AddResource(CPDFName("F1"), std::make_unique<TestFont>()));
    EXPECT_FALSE(resources.AddResourceRef(CPDFName("Font"), CPDFName("F1"), Register("<< >>")));
    EXPECT_EQ(Write(*resources.Get_Font()), "/Oops");

    // Without an owning document nothing can be registered.
    CPDFResDict orphan;
    EXPECT_FALSE(orphan.AddResource(CPDFName("F1"), std::make_unique<TestFont>()));
}

TEST_F(ResDictTest, AddToAnIndirectCategoryMarksItChanged)
{
    // The category is itself an indirect object here, so the new entry has to go into the
    // dictionary registered in the document. The resources must keep the plain reference and not
    // gain a direct copy of the category.
    CPDFObjRef category = Register("<< >>");
    ASSERT_TRUE(resources.SetRef("Font", category));
    CPDFObjRef font;
    ASSERT_TRUE(resources.AddResource(CPDFName("F1"), std::make_unique<TestFont>(), &font));
    auto* stored = ObjectCast<CPDFDict>(doc.GetObj(category), CPDFObject::kDictionary);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Write(*stored), "<<\r\n/F1 " + Ref(font) + "\r\n>>");
    EXPECT_EQ(Write(resources), "<<\r\n/Font " + Ref(category) + "\r\n>>");
}

TEST_F(ResDictTest, AddResourceRefStoresTheReferenceItIsGiven)
{
    // AddResourceRef stores the reference and does not type its target, unlike Load for property
    // lists. That is why FindResource, which returns typed resources, gives null for GS1 although
    // the entry exists.
    CPDFObjRef gs = Register("<< /Type /ExtGState /CA 0.5 >>");
    ASSERT_TRUE(resources.AddResourceRef(CPDFName("ExtGState"), CPDFName("GS1"), gs));
    EXPECT_EQ(Write(resources), "<<\r\n/ExtGState <<\r\n/GS1 " + Ref(gs) + "\r\n>>\r\n>>");
    // Stored as read, the graphics state is no typed resource.
    EXPECT_EQ(resources.FindResource(CPDFName("ExtGState"), CPDFName("GS1")), nullptr);
    EXPECT_FALSE(resources.AddResourceRef(CPDFName("ExtGState"), CPDFName("GS2"), CPDFObjRef()));
}

TEST_F(ResDictTest, FindResourceKnowsOnlyTheNamedCategories)
{
    // ProcSet is an array without names as keys, so FindResource does not serve it and FindProcSet
    // has to be used. An unknown category such as Fonts can be written to, but a lookup in it
    // gives null.
    ASSERT_TRUE(resources.AddProcSet(CPDFProcSet::CreateFromName("PDF")));
    EXPECT_EQ(resources.FindResource(CPDFName("ProcSet"), CPDFName("PDF")), nullptr);
    ASSERT_TRUE(resources.AddResource(CPDFName("F1"), std::make_unique<TestFont>()));
    ASSERT_TRUE(resources.AddResourceRef(CPDFName("Fonts"), CPDFName("F1"), Register("<< >>")));
    EXPECT_EQ(resources.FindResource(CPDFName("Fonts"), CPDFName("F1")), nullptr);
    EXPECT_NE(resources.FindResource(CPDFName("Font"), CPDFName("F1")), nullptr);
}

TEST_F(ResDictTest, ProcSetsAreAppendedWithoutDeduplication)
{
    // Asking for a procedure set before /ProcSet exists gives null. The array appears with the
    // first AddProcSet, and adding PDF again appends a second /PDF, so a caller who wants no
    // repeats must look first.
    EXPECT_EQ(resources.FindProcSet(CPDFName("PDF")), nullptr);
    ASSERT_TRUE(resources.AddProcSet(CPDFProcSet::CreateFromName("PDF")));
    ASSERT_TRUE(resources.AddProcSet(CPDFProcSet::CreateFromName("Text")));
    ASSERT_TRUE(resources.AddProcSet(CPDFProcSet::CreateFromName("PDF")));
    EXPECT_EQ(Write(*resources.Get_ProcSet()), "[/PDF /Text /PDF]");
    CPDFProcSet* text = resources.FindProcSet(CPDFName("Text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->ToString(), "Text");
    EXPECT_EQ(resources.FindProcSet(CPDFName("ImageB")), nullptr);
    EXPECT_FALSE(resources.AddProcSet(nullptr));
}

TEST_F(ResDictTest, FindProcSetPassesOverPlainNames)
{
    // Load turns the names of the array into CPDFProcSet objects. ImageC is pushed afterwards as a
    // plain CPDFName, so FindProcSet skips it while still finding ImageB.
    ASSERT_TRUE(LoadFrom("<< /ProcSet [/PDF /ImageB] >>"));
    auto* procSets = static_cast<CPDFArray*>(resources.Get_ProcSet());
    ASSERT_TRUE(procSets->PushObj(&doc, CPDFName::CreateFromText("ImageC")));
    EXPECT_NE(resources.FindProcSet(CPDFName("ImageB")), nullptr);
    EXPECT_EQ(resources.FindProcSet(CPDFName("ImageC")), nullptr);
}

// ---- loading

TEST_F(ResDictTest, LoadTypesProcSetsAndPropertyListsAndKeepsTheRestAsRead)
{
    CPDFObjRef image = Register("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                "/ColorSpace /DeviceGray /Length 1 >>\nstream\nA\nendstream");
    CPDFObjRef font = Register("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    CPDFObjRef marked = Register("<< /MCID 0 >>");
    CPDFObjRef text = Register("/Text");
    const std::string source =
        "<< /ColorSpace << /CS0 /DeviceRGB /CS1 [/ICCBased 9 0 R] >> /XObject << /Im7 " + Ref(image) +
        " >> /ExtGState << /GS0 << /Type /ExtGState /LW 2 >> >> /Font << /F1 " + Ref(font) +
        " >> /Pattern << /P0 << /PatternType 2 >> >> /Shading << /Sh0 << /ShadingType 2 >> >>"
        " /ProcSet [/PDF " + Ref(text) + " 12] /Properties << /MC0 " + Ref(marked) +
        " /MC1 << /Title (one) >> /MC2 /Named /MC3 4 >> /Other [1 2] >>";
    // The source is parsed a second time because Load empties the dictionary it is given. Both
    // texts come from the same writer, so spacing and key order in the source do not affect the
    // comparison.
    const std::string original = Write(*Parse(source, &doc));

    ASSERT_TRUE(LoadFrom(source));
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(resources.GetOwner(), &doc);
    // Typing changes no byte of what is written.
    EXPECT_EQ(Write(resources), original);

    CPDFObjRef found;
    // The typed list takes the place of the parsed dictionary under the same object number, so
    // references to that number elsewhere in the document now reach the typed object.
    auto* indirect = dynamic_cast<CPDFProperties*>(resources.FindResource(CPDFName("Properties"), CPDFName("MC0"), &found));
    ASSERT_TRUE(indirect);
    EXPECT_EQ(found, marked);
    EXPECT_EQ(doc.GetObj(marked), static_cast<CPDFObject*>(indirect));
    EXPECT_EQ(indirect->GetOwner(), &doc);
    // MC1 is a direct dictionary. The lookup also has to clear found, which still holds the number
    // of MC0 from the call before; otherwise a caller could take the old reference for that of
    // MC1.
    EXPECT_TRUE(dynamic_cast<CPDFProperties*>(resources.FindResource(CPDFName("Properties"), CPDFName("MC1"), &found)));
    EXPECT_FALSE(found.IsValid());
    // A property list is made from a dictionary. The name in MC2 and the number in MC3 stay as
    // parsed, so the lookup gives null for them.
    EXPECT_EQ(resources.FindResource(CPDFName("Properties"), CPDFName("MC2")), nullptr);
    EXPECT_EQ(resources.FindResource(CPDFName("Properties"), CPDFName("MC3")), nullptr);

    // Families without their classes stay as parsed.
    EXPECT_EQ(resources.FindResource(CPDFName("ColorSpace"), CPDFName("CS0")), nullptr);
    EXPECT_EQ(resources.FindResource(CPDFName("ColorSpace"), CPDFName("CS1")), nullptr);
    // An image is typed under its own number.
    auto* typedImage = dynamic_cast<CPDFImageXObj*>(resources.FindResource(CPDFName("XObject"), CPDFName("Im7"), &found));
    ASSERT_TRUE(typedImage);
    EXPECT_EQ(static_cast<CPDFObject*>(typedImage), doc.GetObj(image));
    EXPECT_EQ(found, image);
    // A standard Type 1 font is typed under its own number.
    CPDFResource* typedFont = resources.FindResource(CPDFName("Font"), CPDFName("F1"), &found);
    ASSERT_TRUE(typedFont);
    EXPECT_EQ(typedFont->GetObject(), doc.GetObj(font));
    EXPECT_EQ(found, font);

    // Every name of ProcSet becomes a procedure set, an indirect one under its number.
    auto* procSets = static_cast<CPDFArray*>(resources.Get_ProcSet());
    // The array holds a direct name, a reference to a name, and the number 12. The first two
    // become procedure sets, the second in place under its object number, and the number is left
    // alone.
    EXPECT_TRUE(TypedCast<CPDFProcSet>(procSets->GetObj(&doc, 0)));
    EXPECT_TRUE(TypedCast<CPDFProcSet>(doc.GetObj(text)));
    EXPECT_EQ(resources.FindProcSet(CPDFName("Text")), TypedCast<CPDFProcSet>(doc.GetObj(text)));
    EXPECT_FALSE(TypedCast<CPDFProcSet>(procSets->GetObj(&doc, 2)));

    // The keys come out in sorted order, LW before Type, although the source has them the other
    // way round.
    EXPECT_EQ(Write(*resources.Get_ExtGState()), "<<\r\n/GS0 <<\r\n/LW 2\r\n/Type /ExtGState\r\n>>\r\n>>");
    EXPECT_TRUE(resources.Get_ColorSpace() && resources.Get_XObject() && resources.Get_Font());
    EXPECT_TRUE(resources.Get_Pattern() && resources.Get_Shading() && resources.Get_Properties());
}

TEST_F(ResDictTest, LoadLeavesResourcesThatAnotherLoadTypedInPlace)
{
    // Two resource dictionaries share one indirect Properties dictionary. The second Load has to
    // recognise MC0 as already typed: a new object in its place would leave pointers obtained
    // through the first dictionary dangling.
    CPDFObjRef shared = Register("<< /MC0 << /A 1 >> >>");
    ASSERT_TRUE(LoadFrom("<< /Properties " + Ref(shared) + " >>"));
    CPDFResource* first = resources.FindResource(CPDFName("Properties"), CPDFName("MC0"));
    ASSERT_TRUE(first);

    CPDFResDict second;
    auto other = ParseAs<CPDFDict>("<< /Properties " + Ref(shared) + " >>", CPDFObject::kDictionary, &doc);
    ASSERT_TRUE(second.Load(&doc, *other));
    EXPECT_EQ(second.FindResource(CPDFName("Properties"), CPDFName("MC0")), first);
}

TEST_F(ResDictTest, LoadSurvivesEntriesThatLeadBackToTheDictionariesBeingWalked)
{
    // The Properties dictionary names itself, and a property list names itself.
    CPDFObjRef category = Register("<< >>");
    // The self references are set after registering, because an object's number is not known
    // before that.
    auto* categoryDict = static_cast<CPDFDict*>(doc.GetObj(category));
    ASSERT_TRUE(categoryDict->SetRef("Self", category));
    CPDFObjRef loop = Register("<< >>");
    ASSERT_TRUE(static_cast<CPDFDict*>(doc.GetObj(loop))->SetRef("Again", loop));
    ASSERT_TRUE(categoryDict->SetRef("Loop", loop));

    ASSERT_TRUE(LoadFrom("<< /Properties " + Ref(category) + " >>"));
    // Self leads to the category that is being walked. Turning it into a property list would
    // replace the dictionary in the middle of the walk, so it stays a plain dictionary and the
    // lookup gives null.
    EXPECT_EQ(resources.FindResource(CPDFName("Properties"), CPDFName("Self")), nullptr);
    auto* typed = dynamic_cast<CPDFProperties*>(resources.FindResource(CPDFName("Properties"), CPDFName("Loop")));
    ASSERT_TRUE(typed);
    // Loop is typed, but its own entry remains a reference and is not expanded, so both loading
    // and writing come to an end.
    EXPECT_EQ(Write(*typed), "<<\r\n/Again " + Ref(loop) + "\r\n>>");
}

TEST_F(ResDictTest, LoadDoesNotRetypeTheDictionaryItAdopted)
{
    // The Resources object names itself as a property list.
    CPDFObjRef self = Register("<< >>");
    // This is the registered object itself and not a copy, so Load is handed the very dictionary
    // that P0 refers to.
    auto* stored = static_cast<CPDFDict*>(doc.GetObj(self));
    auto properties = std::make_unique<CPDFDict>();
    ASSERT_TRUE(properties->SetRef("P0", self));
    ASSERT_TRUE(stored->SetObj(&doc, "Properties", std::move(properties)));
    stored->SetRaw(true);

    ASSERT_TRUE(resources.Load(&doc, *stored));
    // Load moves the entries out but the emptied dictionary must remain registered as the same
    // object. Typing P0 would have replaced it while the caller still holds a reference to it.
    EXPECT_EQ(doc.GetObj(self), static_cast<CPDFObject*>(stored));
    EXPECT_TRUE(stored->IsEmpty());
    EXPECT_EQ(resources.FindResource(CPDFName("Properties"), CPDFName("P0")), nullptr);
}

TEST_F(ResDictTest, CategoriesOfTheWrongTypeAreNotWalked)
{
    // Each category has a value of the wrong kind: an array for Properties, a dictionary for
    // ProcSet, a number for Font. Load still succeeds, types nothing inside them and writes them
    // back unchanged.
    ASSERT_TRUE(LoadFrom("<< /Properties [<< /A 1 >>] /ProcSet << /P /PDF >> /Font 12 >>"));
    EXPECT_EQ(resources.FindResource(CPDFName("Properties"), CPDFName("A")), nullptr);
    EXPECT_EQ(resources.FindProcSet(CPDFName("PDF")), nullptr);
    EXPECT_EQ(Write(resources), "<<\r\n/Font 12\r\n/ProcSet <<\r\n/P /PDF\r\n>>\r\n/Properties [<<\r\n/A 1\r\n>>]\r\n>>");
}

// ---- copying

TEST_F(ResDictTest, DuplicateIsAResourceDictionaryWithTypedCopies)
{
    CPDFObjRef marked = Register("<< /MCID 5 >>");
    ASSERT_TRUE(LoadFrom("<< /Properties << /MC0 " + Ref(marked) + " >> /ProcSet [/PDF /Text] /Font << /F1 "
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>"));
    // The target document is declared before the copy, so it is destroyed after the copy that
    // refers to it.
    CreatedDoc target;
    std::unique_ptr<CPDFObject> copy = resources.Duplicate(&target, &doc);
    auto* typed = TypedCast<CPDFResDict>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetOwner(), &target);

    CPDFObjRef copied;
    auto* properties = dynamic_cast<CPDFProperties*>(typed->FindResource(CPDFName("Properties"), CPDFName("MC0"), &copied));
    ASSERT_TRUE(properties);
    // The reference found in the copy is resolved in the target document, which shows that the
    // indirect property list was copied and registered there and that no number of the source
    // document was carried over.
    EXPECT_EQ(target.GetObj(copied), static_cast<CPDFObject*>(properties));
    EXPECT_EQ(Write(*properties), "<<\r\n/MCID 5\r\n>>");
    EXPECT_NE(typed->FindProcSet(CPDFName("Text")), nullptr);
    // The font is a direct entry, so its text contains no object numbers, which could differ
    // between the two documents, and can be compared as written.
    EXPECT_EQ(Write(*typed->Get_Font()), Write(*resources.Get_Font()));
}
