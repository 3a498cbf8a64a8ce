// The resource base and its small classes: fresh names from prefixes,
// procedure sets, property lists and the answer of a lookup by name.
#include <gtest/gtest.h>

#include "../object/ObjectTestUtil.h"
#include "content/CPDFResource.h"

using objtest::CreatedDoc;
using objtest::ParseAs;
using objtest::Write;

namespace {

// A resource class of a family not built here, with the prefix it is given.
class PrefixedResource : public CPDFResource, public CPDFDict
{
public:
    // Only the pointer is kept, so the prefix text must outlive the resource; the string literals
    // in the tests do.
    explicit PrefixedResource(const char* prefix) : CPDFResource(kXObject, "XObject"), prefix_(prefix) {}

    // The resource base and the dictionary are two separate bases, and the object part is reached
    // through the dictionary.
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc*, CPDFDoc*) const override { return nullptr; }
    const char* GetPrefix() const override { return prefix_; }

private:
    const char* prefix_;
};

std::string NameOf(const CPDFResource& resource, int counter)
{
    // Starts with other text, so the result shows that MakeName replaces the name and does not
    // append to it: "Im1", not "oldIm1".
    CPDFName name("old");
    resource.MakeName(name, counter);
    return name.ToString();
}

} // namespace

TEST(CPDFResource, MakeNameIsThePrefixFollowedByTheCounter)
{
    struct Case
    {
        const char* prefix;
        int counter;
        const char* expected;
    } cases[] = {
        {"Im", 1, "Im1"}, {"GS", 12, "GS12"}, {"PAT", 4095, "PAT4095"}, {"", 1, "1"}, {"", 30, "30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(PrefixedResource(c.prefix), c.counter), c.expected);
    EXPECT_EQ(NameOf(CPDFProperties(), 1), "Pr1");
    EXPECT_EQ(NameOf(CPDFProcSet(), 1), "1");
}

TEST(CPDFResource, KindsCategoriesAndStructureIds)
{
    CPDFProcSet procSet;
    CPDFProperties properties;
    // Asked through base pointers, as code that handles any kind of resource would do.
    const CPDFResource* resources[] = {&procSet, &properties};
    for (const CPDFResource* resource : resources)
        EXPECT_EQ(resource->GetStructId(), 12);
    EXPECT_EQ(procSet.GetResourceKind(), CPDFResource::kProcSet);
    EXPECT_STREQ(procSet.GetCategory(), "ProcSet");
    EXPECT_STREQ(procSet.GetPrefix(), "");
    EXPECT_EQ(properties.GetResourceKind(), 64u);
    EXPECT_STREQ(properties.GetCategory(), "Properties");
    EXPECT_STREQ(properties.GetPrefix(), "Pr");
    // The object part is the object itself, as a container stores it.
    EXPECT_EQ(procSet.GetObject(), static_cast<CPDFObject*>(&procSet));
    // The way back: from the object part alone, the cast finds the resource it belongs to, at the
    // same address.
    EXPECT_EQ(TypedCast<CPDFResource>(properties.GetObject()), &properties);
}

TEST(CPDFProcSet, IsWrittenAsItsName)
{
    auto procSet = CPDFProcSet::CreateFromName("PDF");
    EXPECT_EQ(Write(*procSet->GetObject()), "/PDF");
    EXPECT_FALSE(procSet->IsRaw());
    // A procedure set without a name is still written as a name object, so the slash remains.
    EXPECT_EQ(Write(CPDFProcSet()), "/");
}

TEST(CPDFProcSet, DuplicateCarriesTheTextAndTheFourFlags)
{
    CreatedDoc target;
    auto procSet = CPDFProcSet::CreateFromName("ImageC");
    // A set made from a name starts out not raw, so the raw mark found on the copy can only have
    // come from this one.
    procSet->SetRaw(true);
    procSet->SetCopyable(false);
    procSet->SetReleasable(true);
    procSet->SetLinearizable(false);
    // No source document is given; the copy takes its owner from the target alone.
    std::unique_ptr<CPDFObject> copy = procSet->Duplicate(&target, nullptr);
    auto* typed = TypedCast<CPDFProcSet>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetOwner(), &target);
    EXPECT_EQ(typed->ToString(), "ImageC");
    EXPECT_TRUE(typed->IsRaw());
    EXPECT_FALSE(typed->IsCopyable());
    EXPECT_TRUE(typed->IsReleasable());
    EXPECT_FALSE(typed->IsLinearizable());
}

TEST(CPDFProperties, LoadAdoptsTheEntriesAsTheyAre)
{
    CreatedDoc doc;
    auto parsed = ParseAs<CPDFDict>("<< /MCID 3 /Lang (ja) /Nested << /A [1 2] >> >>", CPDFObject::kDictionary);
    ASSERT_TRUE(parsed);
    // Written out before Load, because the entries move to the property list and leave the parsed
    // dictionary empty. Equal text afterwards shows that order and nested values came through
    // unchanged.
    const std::string text = Write(*parsed);
    CPDFProperties properties;
    ASSERT_TRUE(properties.Load(&doc, *parsed));
    EXPECT_EQ(properties.GetOwner(), &doc);
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(Write(properties), text);
    // A typed property list does not carry the parsed mark.
    EXPECT_FALSE(properties.IsRaw());
}

TEST(CPDFProperties, DuplicateIsAPropertyListOfTheTargetDocument)
{
    CreatedDoc source, target;
    auto parsed = ParseAs<CPDFDict>("<< /MCID 3 /Name /Logo >>", CPDFObject::kDictionary);
    CPDFProperties properties;
    ASSERT_TRUE(properties.Load(&source, *parsed));
    // The entries live in the typed list by now, so the copy is compared with that list and not
    // with the parsed dictionary.
    std::unique_ptr<CPDFObject> copy = properties.Duplicate(&target, &source);
    auto* typed = TypedCast<CPDFProperties>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetOwner(), &target);
    EXPECT_EQ(Write(*typed), Write(properties));
}

TEST(CPDFResRef, CarriesTheNameTheResourceAndTheReference)
{
    // The answer of a lookup that found nothing: an empty name, no resource and a reference that
    // is not valid.
    CPDFResRef empty;
    EXPECT_EQ(empty.GetName().ToString(), "");
    EXPECT_EQ(empty.GetResource(), nullptr);
    EXPECT_FALSE(empty.GetRef().IsValid());

    CPDFProperties properties;
    auto name = std::make_unique<CPDFName>("P1");
    CPDFResRef found(*name, &properties, CPDFObjRef(7, 0));
    // The name is destroyed before it is read back, so the result must keep a copy of its own. The
    // resource is only pointed to and must stay alive as long as the result is used.
    name.reset();
    EXPECT_EQ(found.GetName().ToString(), "P1");
    EXPECT_EQ(found.GetResource(), &properties);
    EXPECT_EQ(found.GetRef(), CPDFObjRef(7, 0));
}
