// The typed-structure convention: typing keys, elements and entries in place,
// Load's adoption and give-back, Duplicate, and the failure signals.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "PageTreeTestSupport.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFRect.h"

using objtest::CreatedDoc;
using objtest::Parse;
using objtest::ParseAs;
using objtest::Write;
using pagetest::Ref;

namespace {

// A structure without keys to type; recognised by Type /Leaf.
class Leaf : public CPDFDataStruct, public CPDFDict
{
public:
    Leaf() : CPDFDataStruct(40) {}

    static bool IsLeaf(CPDFDoc* doc, const CPDFDict& dict)
    {
        // The type is looked up through the document, and a missing Type or one that is not a name
        // yields null, which counts as not a leaf.
        auto* type = ObjectCast<CPDFName>(dict.GetObj(doc, "Type"), kName);
        return type && type->Is("Leaf");
    }
    // A leaf with /Broken true fails to load.
    bool Load(CPDFDoc* doc, CPDFDict& parsed)
    {
        // The test comes before CPDFTyping::Load takes the entries over, so a refusal leaves
        // parsed whole. The mere presence of the key decides, whatever its value.
        if (parsed.HasKey("Broken"))
            return false;
        // No typing step is passed, so the entries are taken over and stay as they were read.
        return CPDFTyping::Load(*this, doc, parsed);
    }
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override
    {
        return CPDFTyping::Duplicate(*this, target, source);
    }
};

// A structure whose Child (required) is a loaded Holder-less Leaf, Opt a
// Leaf when recognised, Items an array of leaves, Map a dictionary of
// leaves, Box a rectangle and Num an integer.
class Holder : public CPDFDocStruct, public CPDFDict
{
public:
    Holder() : CPDFDocStruct(41) {}

    bool Load(CPDFDoc* doc, CPDFDict& parsed)
    {
        // By the time the lambda runs, the entries have moved from parsed into this object, which
        // is why the calls type *this. A failure signalled inside ends the load with false and
        // moves the entries back.
        return CPDFTyping::Load(*this, doc, parsed, [&] {
            // The final true makes the key required: a missing or unresolvable Child, or one that
            // Leaf::Load refuses, fails the whole load. As it comes first, nothing else has been
            // typed by then.
            CPDFTyping::TypeKey(*this, doc, "Child", kDictionary, CPDFTyping::Loaded<Leaf>(), true);
            // Passing IsLeaf as recogniser makes this key selective, whereas Child, Items and Map
            // take any dictionary as a leaf whatever its Type says.
            CPDFTyping::TypeKey(*this, doc, "Opt", kDictionary, CPDFTyping::Loaded<Leaf>(Leaf::IsLeaf));
            CPDFTyping::TypeElements(*this, doc, "Items", kDictionary, CPDFTyping::Loaded<Leaf>());
            // kSkipUnresolved keeps an entry whose reference leads nowhere and goes on with the
            // next; kFailUnresolved would signal a failure instead.
            CPDFTyping::TypeEntries(*this, doc, "Map", kDictionary, CPDFTyping::Loaded<Leaf>(),
                                    CPDFTyping::kSkipUnresolved);
            CPDFTyping::TypeKey(*this, doc, "Box", kArray, CPDFTyping::RectFromArray);
            CPDFTyping::TypeKey(*this, doc, "Num", kNumber, CPDFTyping::IntFromNumber);
        });
    }
};

class TypingTest : public ::testing::Test
{
protected:
    // Stores the text as an indirect object of doc and returns its reference, which Ref turns into
    // text for use inside other objects.
    CPDFObjRef Register(const std::string& text) { return pagetest::Register(doc, text); }

    // The parsed dictionary is kept in the fixture so that a test can look at what Load left in
    // it. A text that does not parse fails the expectation and returns false before anything is
    // dereferenced.
    bool LoadFrom(const std::string& text)
    {
        parsed = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, &doc);
        EXPECT_TRUE(parsed) << text;
        return parsed && holder.Load(&doc, *parsed);
    }

    // Declared first and so destroyed last: holder and parsed hold objects owned by this document
    // and must be gone before it.
    CreatedDoc doc;
    Holder holder;
    std::unique_ptr<CPDFDict> parsed;
};

} // namespace

TEST_F(TypingTest, LoadTypesTheKeysItKnowsAndKeepsTheRestAsRead)
{
    const std::string source = "<< /Child << /A 1 >> /Opt << /Type /Other >> /Box [1 2 3 4] /Num 7"
                               " /Items [<< /Type /Leaf >> 3] /Map << /X << /Y 2 >> /Z /Name >> /Other (text) >>";
    // The expected text comes from a second parse of the same source, because Write uses its own
    // layout and would not reproduce the string literal.
    const std::string original = Write(*Parse(source, &doc));
    ASSERT_TRUE(LoadFrom(source));
    // Load moves the entries rather than copying them, so the input ends up empty and no longer
    // counts as read.
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_FALSE(parsed->IsRaw());
    EXPECT_EQ(holder.GetOwner(), &doc);
    // Typing changes nothing that is written.
    EXPECT_EQ(Write(holder), original);

    // This child has no Type at all and still becomes a Leaf, as its key has no recogniser.
    Leaf* child = TypedCast<Leaf>(holder.GetObj(&doc, "Child"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetOwner(), &doc);
    EXPECT_FALSE(child->IsRaw());
    // A recogniser that refuses leaves the value as read.
    EXPECT_FALSE(TypedCast<Leaf>(holder.GetObj(&doc, "Opt")));
    EXPECT_TRUE(holder.GetObj(&doc, "Opt")->IsRaw());
    auto* box = TypedCast<CPDFRect>(holder.GetObj(&doc, "Box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetOwner(), &doc);
    // The corners 1 2 and 3 4 give a width of 3 - 1 = 2.
    EXPECT_FLOAT_EQ(box->GetWidth(), 2);
    // The parsed 7 was a kNumber; IntFromNumber replaced it with an integer object, yet it is
    // written the same.
    EXPECT_EQ(holder.GetObj(&doc, "Num")->GetType(), CPDFObject::kInteger);

    auto* items = ObjectCast<CPDFArray>(holder.GetObj(&doc, "Items"), CPDFObject::kArray);
    ASSERT_TRUE(items);
    EXPECT_TRUE(TypedCast<Leaf>(items->GetObj(&doc, 0)));
    // The element 3 is not a dictionary, so the walk passes over it and leaves it in its slot; /Z
    // in the map below is treated alike.
    EXPECT_EQ(items->GetObj(&doc, 1)->GetType(), CPDFObject::kNumber);
    auto* map = ObjectCast<CPDFDict>(holder.GetObj(&doc, "Map"), CPDFObject::kDictionary);
    ASSERT_TRUE(map);
    EXPECT_TRUE(TypedCast<Leaf>(map->GetObj(&doc, "X")));
    EXPECT_EQ(map->GetObj(&doc, "Z")->GetType(), CPDFObject::kName);
}

TEST_F(TypingTest, ValuesOfOtherTypesOrNotAsReadStayAsTheyAre)
{
    // Box with three elements, Num as a text, Child built in memory.
    ASSERT_TRUE(LoadFrom("<< /Child << >> /Box [1 2 3] /Num (7) >>"));
    // A rectangle needs four numbers. With three, the array stays an array and the load still
    // succeeds, since Box is not required.
    EXPECT_FALSE(TypedCast<CPDFRect>(holder.GetObj(&doc, "Box")));
    EXPECT_EQ(holder.GetObj(&doc, "Num")->GetType(), CPDFObject::kString);

    Holder second;
    auto built = std::make_unique<CPDFDict>();
    // The address is remembered before ownership moves into input, so that the check below can
    // tell whether the object was replaced.
    CPDFDict* inMemory = built.get();
    CPDFDict input;
    ASSERT_TRUE(input.SetObj(&doc, "Child", std::move(built)));
    ASSERT_TRUE(second.Load(&doc, input));
    // A dictionary built in memory is not raw, so typing leaves it alone. It still satisfies the
    // required key, and the holder has the very same object.
    EXPECT_EQ(second.GetObj(&doc, "Child"), inMemory);
}

TEST_F(TypingTest, IndirectChildrenKeepTheirObjectNumbers)
{
    CPDFObjRef child = Register("<< /Type /Leaf >>");
    CPDFObjRef item = Register("<< /Type /Leaf >>");
    CPDFObjRef box = Register("[0 0 612 792]");
    ASSERT_TRUE(LoadFrom("<< /Child " + Ref(child) + " /Items [" + Ref(item) + "] /Box " + Ref(box) + " >>"));

    CPDFObjRef found;
    // The third argument receives the reference the value was reached through, which shows that
    // the key still holds a reference and not a direct object.
    Leaf* typed = TypedCast<Leaf>(holder.GetObj(&doc, "Child", &found));
    ASSERT_TRUE(typed);
    EXPECT_EQ(found, child);
    // The typed leaf has taken the place of the parsed one under the same number, so other
    // references to it reach the typed object as well.
    EXPECT_EQ(doc.GetObj(child), static_cast<CPDFObject*>(typed));
    EXPECT_TRUE(TypedCast<Leaf>(doc.GetObj(item)));
    EXPECT_TRUE(TypedCast<CPDFRect>(doc.GetObj(box)));
    // The children are written as references, not inline. The keys come out as Box, Child, Items
    // although the source has Child first.
    EXPECT_EQ(Write(holder), "<<\r\n/Box " + Ref(box) + "\r\n/Child " + Ref(child) + "\r\n/Items [" + Ref(item) +
                                 "]\r\n>>");

    // A second structure reaching the same objects builds nothing new.
    Holder other;
    auto again = ParseAs<CPDFDict>("<< /Child " + Ref(child) + " >>", CPDFObject::kDictionary, &doc);
    ASSERT_TRUE(other.Load(&doc, *again));
    // The leaf was typed by the first load and is no longer raw, so the second load takes it as it
    // is. Replacing it would leave typed pointing at a freed object.
    EXPECT_EQ(other.GetObj(&doc, "Child"), static_cast<CPDFObject*>(typed));
}

TEST_F(TypingTest, AFailedLoadGivesTheParsedEntriesBack)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // No object 90 is registered, so the reference resolves to nothing usable.
    CPDFObjRef missing(90, 0);
    const Case cases[] = {
        {"required key missing", "<< /Opt << /Type /Leaf >> /Keep 1 >>"},
        {"required key unresolvable", "<< /Child " + Ref(missing) + " /Keep 1 >>"},
        {"child fails to load", "<< /Child << /Broken true >> /Keep 1 >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Holder fresh;
        auto input = ParseAs<CPDFDict>(c.text, CPDFObject::kDictionary, &doc);
        ASSERT_TRUE(input);
        // Taken before the load, which empties the input while it runs; the text has to match
        // again once the entries have been given back.
        const std::string original = Write(*input);
        EXPECT_FALSE(fresh.Load(&doc, *input));
        EXPECT_EQ(Write(*input), original);
        // Being raw again matters as much as the entries: typing skips a dictionary that is not
        // raw, so without it a later attempt would pass this one by.
        EXPECT_TRUE(input->IsRaw());
        EXPECT_TRUE(fresh.IsEmpty());
    }
}

TEST_F(TypingTest, UnresolvableEntriesAreSkippedOrFailAsAsked)
{
    CPDFObjRef missing(90, 0);
    // An object the file does not define is the null object: skipped, never a failure.
    ASSERT_TRUE(LoadFrom("<< /Child << >> /Map << /Gone " + Ref(missing) + " /Here << >> >> /Items [" +
                         Ref(missing) + " << >>] >>"));
    auto* items = ObjectCast<CPDFArray>(holder.GetObj(&doc, "Items"), CPDFObject::kArray);
    ASSERT_TRUE(items);
    // Skipping does not remove: the unresolved element keeps slot 0, and the leaf stays at index
    // 1.
    EXPECT_EQ(items->GetCount(), 2);
    EXPECT_TRUE(TypedCast<Leaf>(items->GetObj(&doc, 1)));
    auto* map = ObjectCast<CPDFDict>(holder.GetObj(&doc, "Map"), CPDFObject::kDictionary);
    ASSERT_TRUE(map);
    EXPECT_TRUE(TypedCast<Leaf>(map->GetObj(&doc, "Here")));
    EXPECT_TRUE(map->HasKey("Gone"));

    // The same unresolved reference as above, now with kFailUnresolved: the walk signals, Guard
    // catches it and returns false, and the return true in the lambda is not reached.
    CPDFDict strict;
    strict.SetObj(&doc, "Map", Parse("<< /Gone " + Ref(missing) + " >>", &doc));
    EXPECT_FALSE(CPDFTyping::Guard([&] {
        CPDFTyping::TypeEntries(strict, &doc, "Map", CPDFObject::kDictionary, CPDFTyping::Loaded<Leaf>(),
                                CPDFTyping::kFailUnresolved);
        return true;
    }));
}

TEST_F(TypingTest, ALinkBackToTheObjectBeingLoadedIsLeftAlone)
{
    // Object n: << /Child n 0 R >>: while n is loaded its entries are taken
    // over, so the link finds an empty object that is no longer as read.
    CPDFObjRef self = Register("<< >>");
    // The empty dictionary registered above just provides a number. Registering again with that
    // reference puts the real content, which can now name itself, under it.
    ASSERT_TRUE(doc.RegistObj(Parse("<< /Child " + Ref(self) + " /Items [" + Ref(self) + "] >>\n", &doc), &self));
    auto* loop = ObjectCast<CPDFDict>(doc.GetObj(self), CPDFObject::kDictionary);
    ASSERT_TRUE(loop);
    auto typed = std::make_unique<Holder>();
    // The required Child is met here, because the link still resolves to a dictionary, even though
    // it has been emptied and is not typed.
    ASSERT_TRUE(typed->Load(&doc, *loop));
    // Nothing was typed in the place of the object being loaded.
    EXPECT_EQ(doc.GetObj(self), static_cast<CPDFObject*>(loop));
    EXPECT_EQ(Write(*typed), "<<\r\n/Child " + Ref(self) + "\r\n/Items [" + Ref(self) + "]\r\n>>");
    CPDFObjRef reference = self;
    // Placing the structure under the same number displaces the dictionary it was loaded from, so
    // loop must not be used from here on.
    ASSERT_TRUE(doc.RegistObj(std::move(typed), &reference));
    EXPECT_TRUE(TypedCast<Holder>(doc.GetObj(self)));
}

// A walk that types what an object as read leads to holds that object: a link back to it
// met on the way (to the holder, or to the array whose elements are typed) leaves it as read
// and in its place, for typing it would free it under the walk.
TEST_F(TypingTest, AnObjectAWalkHoldsStaysAsReadWhenWhatItTypesNamesIt)
{
    enum Walk { kKey, kElements, kEntries };
    struct Case
    {
        const char* what;
        Walk walk;
        const char* holder;  // %L: the structure typed, %A: the array
        const char* typed;   // %H: the holder, %A: the array
        const char* array;
    };
    const Case cases[] = {
        {"a key", kKey, "<< /K %L >>", "<< /Child %H /Opt %H >>", "[]"},
        {"elements", kElements, "<< /Items [1 %L] >>", "<< /Child %H /Items [%H] >>", "[]"},
        {"elements of an array that the structure names", kElements, "<< /Items %A >>",
         "<< /Child << >> /Box %A >>", "[%L 0 0 0]"},
        {"entries", kEntries, "<< /Map << /a %L /b %H >> >>", "<< /Child %H /Map << /h %H >> >>", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three objects refer to each other, so their numbers are needed before any text can
        // be filled in; these placeholders are replaced below.
        CPDFObjRef holderRef = Register("<< >>");
        CPDFObjRef typedRef = Register("<< >>");
        CPDFObjRef arrayRef = Register("[]");
        // Replaces the marks with real references. The inserted text contains no mark itself, so
        // the search for each mark comes to an end.
        const auto fill = [&](std::string text) {
            const std::pair<const char*, CPDFObjRef> marks[] = {{"%H", holderRef}, {"%L", typedRef}, {"%A", arrayRef}};
            for (const auto& [mark, reference] : marks) {
                for (size_t at; (at = text.find(mark)) != std::string::npos;)
                    text.replace(at, 2, Ref(reference));
            }
            return Parse(text + "\n", &doc);
        };
        ASSERT_TRUE(doc.RegistObj(fill(c.holder), &holderRef));
        ASSERT_TRUE(doc.RegistObj(fill(c.typed), &typedRef));
        ASSERT_TRUE(doc.RegistObj(fill(c.array), &arrayRef));
        // These pointers are taken after the final registration, as they are the objects that must
        // still be in place once the walk is over.
        auto* held = ObjectCast<CPDFDict>(doc.GetObj(holderRef), CPDFObject::kDictionary);
        CPDFObject* array = doc.GetObj(arrayRef);
        ASSERT_TRUE(held && array);
        // There is no recogniser, so any raw dictionary the walk reaches could become a Holder,
        // including the one that is being walked.
        const auto make = CPDFTyping::Loaded<Holder>();
        ASSERT_TRUE(CPDFTyping::Guard([&] {
            // In the first case, typing K loads %L as a Holder, whose Child and Opt lead back to
            // held. Typing those would replace held while TypeKey is still working on it.
            if (c.walk == kKey)
                CPDFTyping::TypeKey(*held, &doc, "K", CPDFObject::kDictionary, make);
            else if (c.walk == kElements)
                CPDFTyping::TypeElements(*held, &doc, "Items", CPDFObject::kDictionary, make);
            else
                CPDFTyping::TypeEntries(*held, &doc, "Map", CPDFObject::kDictionary, make, CPDFTyping::kSkipUnresolved);
            return true;
        }));
        EXPECT_EQ(doc.GetObj(holderRef), static_cast<CPDFObject*>(held));
        EXPECT_TRUE(held->IsRaw());
        // In the third case the array has four elements and the structure names it as Box, so it
        // would otherwise become a rectangle while its elements are being walked.
        EXPECT_EQ(doc.GetObj(arrayRef), array);
        EXPECT_TRUE(array->IsRaw());
        auto* typed = TypedCast<Holder>(doc.GetObj(typedRef));
        ASSERT_TRUE(typed);
        // The third case is the one with a Box; in the others the key is absent and the lookup
        // finds no rectangle either.
        EXPECT_FALSE(TypedCast<CPDFRect>(typed->GetObj(&doc, "Box")));
        // The third case has a direct Child of its own, so just the cases whose Child names the
        // holder can be compared with held.
        if (std::string(c.typed).find("/Child %H") != std::string::npos) {
            EXPECT_EQ(typed->GetObj(&doc, "Child"), static_cast<CPDFObject*>(held));
        }
    }
}

// An object as read that holds a typed child and is typed itself later in the same load:
// when the load fails, both go back as read.
TEST_F(TypingTest, AFailedLoadGivesBackWhatWasTypedInAnObjectTypedAfterIt)
{
    CPDFObjRef leafRef = Register("<< /Type /Leaf >>");
    CPDFObjRef innerRef = Register("<< /Child " + Ref(leafRef) + " >>");
    auto* inner = ObjectCast<CPDFDict>(doc.GetObj(innerRef), CPDFObject::kDictionary);
    auto outer = ParseAs<CPDFDict>("<< /K " + Ref(innerRef) + " >>", CPDFObject::kDictionary, &doc);
    ASSERT_TRUE(inner && outer);
    {
        // Records what is typed during its lifetime and undoes it when the block ends, which
        // stands in for a load that fails after both steps.
        CPDFTyping::Rollback rollback;
        ASSERT_TRUE(CPDFTyping::Guard([&] {
            // The order is the point: the leaf is typed inside inner first, then inner itself
            // becomes a Holder and takes the typed leaf over. Undoing has to restore the leaf as
            // well as the dictionary that held it.
            CPDFTyping::TypeKey(*inner, &doc, "Child", CPDFObject::kDictionary, CPDFTyping::Loaded<Leaf>());
            CPDFTyping::TypeKey(*outer, &doc, "K", CPDFObject::kDictionary, CPDFTyping::Loaded<Holder>());
            return true;
        }));
        ASSERT_TRUE(TypedCast<Holder>(doc.GetObj(innerRef)));
        ASSERT_TRUE(TypedCast<Leaf>(doc.GetObj(leafRef)));
    }
    // Both objects are looked up again, because the typed ones seen inside the block are no longer
    // in place.
    CPDFObject* innerBack = doc.GetObj(innerRef);
    CPDFObject* leafBack = doc.GetObj(leafRef);
    ASSERT_TRUE(innerBack && leafBack);
    EXPECT_FALSE(TypedCast<Holder>(innerBack));
    EXPECT_TRUE(innerBack->IsRaw());
    EXPECT_FALSE(TypedCast<Leaf>(leafBack));
    EXPECT_TRUE(leafBack->IsRaw());
    // The entry that had moved into the Holder is back in the dictionary, still as a reference.
    EXPECT_EQ(Write(*innerBack), "<<\r\n/Child " + Ref(leafRef) + "\r\n>>");
}

TEST(CPDFTyping, DuplicateMakesTheSameClassOwnedByTheTarget)
{
    CreatedDoc source;
    CreatedDoc target;
    Leaf leaf;
    leaf.SetOwner(&source);
    ASSERT_TRUE(leaf.SetObj(&source, "Type", CPDFName::CreateFromText("Leaf")));
    ASSERT_TRUE(leaf.SetObj(&source, "N", std::make_unique<CPDFInt>(3), true));
    std::unique_ptr<CPDFObject> copy = leaf.Duplicate(&target, &source);
    // The cast shows that the copy is a Leaf again and not just a plain dictionary with the same
    // entries.
    auto* typed = TypedCast<Leaf>(copy.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetOwner(), &target);
    EXPECT_EQ(Write(*typed), Write(leaf));
}

TEST(CPDFTyping, DuplicateThatCannotCopyAnEntryGivesNull)
{
    // A value whose own copy fails.
    class Uncopyable : public CPDFDict
    {
    public:
        // Stands for an entry that cannot be copied, so the caller's handling of a null copy can
        // be tested.
        std::unique_ptr<CPDFObject> Duplicate(CPDFDoc*, CPDFDoc*) const override { return nullptr; }
    };
    CreatedDoc source;
    CreatedDoc target;
    Leaf leaf;
    leaf.SetOwner(&source);
    ASSERT_TRUE(leaf.SetObj(&source, "Bad", std::make_unique<Uncopyable>()));
    // One failed entry fails the whole copy: the result is null, not a dictionary with that entry
    // left out.
    EXPECT_EQ(leaf.Duplicate(&target, &source), nullptr);
}

TEST(CPDFTyping, GuardTurnsEverySignalIntoFalseButAllocationFailures)
{
    EXPECT_TRUE(CPDFTyping::Guard([] { return true; }));
    // The lambdas that throw declare bool themselves, since without a return statement their type
    // would be void.
    EXPECT_FALSE(CPDFTyping::Guard([]() -> bool { CPDFTyping::ThrowEmpty(); }));
    EXPECT_FALSE(CPDFTyping::Guard([]() -> bool { CPDFTyping::ThrowFailed("CPDFPage", "Create"); }));
    EXPECT_FALSE(CPDFTyping::Guard([]() -> bool {
        ThrowInternal("CPDFPage", "Concatenate", "CPDFPage::GetContents()");
    }));
    // Running out of memory is no sign of a malformed structure, so it must pass through Guard to
    // the caller and not be reported as false.
    EXPECT_THROW(CPDFTyping::Guard([]() -> bool { throw std::bad_alloc(); }), std::bad_alloc);
}
