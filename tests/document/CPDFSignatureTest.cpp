// Signature dictionaries: the recogniser, the typing loader, copies and accessors.
#include <gtest/gtest.h>

#include "document/CPDFDate.h"

#include <string>

#include "../object/ObjectTestUtil.h"
#include "PageTreeTestSupport.h"
#include "pdfdoc/CPDFDoc.h"
#include "document/CPDFSignature.h"

using namespace objtest;

namespace {

// A new document that can register objects.
std::unique_ptr<CPDFDoc> NewDoc()
{
    // A failed Create is reported together with the document's own error text. EXPECT_TRUE does
    // not stop the test, so the document is returned in either case.
    auto doc = std::make_unique<CPDFDoc>();
    EXPECT_TRUE(doc->Create(nullptr, 1, 7)) << doc->GetError().message.GetText();
    return doc;
}

// The document may be left out when the text is parsed without one. A result that is no dictionary
// gives null, so callers check it with ASSERT_TRUE before they use it.
std::unique_ptr<CPDFDict> ParseDict(const std::string& text, CPDFDoc* doc = nullptr)
{
    auto dict = ParseAs<CPDFDict>(text, CPDFObject::kDictionary, doc);
    EXPECT_TRUE(dict) << text;
    return dict;
}

// Registers the object read from text in doc and returns its reference.
CPDFObjRef Register(CPDFDoc& doc, const std::string& text)
{
    CPDFObjRef reference;
    EXPECT_TRUE(doc.RegistObj(Parse(text), &reference));
    return reference;
}

using pagetest::Ref;

// Checks the type as well as the value: a number that Load left as a CPDFNumber fails here. The -1
// merely lets the test go on after that failure. A document is needed when the element is a
// reference.
int32_t IntAt(const CPDFArray& array, int index, CPDFDoc* doc = nullptr)
{
    auto* value = ObjectCast<CPDFInt>(array.GetObj(doc, index), CPDFObject::kInteger);
    EXPECT_TRUE(value) << "element " << index << " is no CPDFInt";
    return value ? value->GetInt() : -1;
}

} // namespace

TEST(CPDFSignature, RecognisesDictionariesWithTheSignatureKeys)
{
    // Filter, ByteRange and Contents must be present as a name, an array and a string, the last in
    // hexadecimal or literal form. Type may be absent, but when present it must be the name Sig,
    // so the string (Sig) and the name DocTimeStamp are both refused.
    struct Case
    {
        const char* dict;
        bool recognised;
    };
    const Case cases[] = {
        {"<</Type/Sig/Filter/Adobe.PPKLite/ByteRange[0 10 20 30]/Contents<00FF>>>", true},
        {"<</Filter/Adobe.PPKLite/ByteRange[0 10 20 30]/Contents(abc)>>", true},
        {"<</Type/Sig/Filter/Adobe.PPKLite/ByteRange[0 10 20 30]>>", false},
        {"<</Type/DocTimeStamp/Filter/Adobe.PPKLite/ByteRange[0 10 20 30]/Contents<00>>>", false},
        {"<</Type(Sig)/Filter/Adobe.PPKLite/ByteRange[0 10 20 30]/Contents<00>>>", false},
        {"<</Filter(Adobe.PPKLite)/ByteRange[0 10 20 30]/Contents<00>>>", false},
        {"<</ByteRange[0 10 20 30]/Contents<00>>>", false},
        {"<</Filter/Adobe.PPKLite/ByteRange 5/Contents<00>>>", false},
        {"<</Filter/Adobe.PPKLite/ByteRange[0 10 20 30]/Contents 7>>", false},
        {"<<>>", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CPDFDict> dict = ParseDict(c.dict);
        ASSERT_TRUE(dict);
        EXPECT_EQ(CPDFSignature::IsSignature(*dict, nullptr), c.recognised) << c.dict;
    }
}

TEST(CPDFSignature, RecogniserResolvesReferencesThroughTheDocument)
{
    std::unique_ptr<CPDFDoc> doc = NewDoc();
    // ByteRange and Contents are indirect, so their types can be seen only by looking them up.
    // With a null document the same dictionary is not recognised, although its keys are complete.
    CPDFObjRef range = Register(*doc, "[0 10 20 30]");
    CPDFObjRef contents = Register(*doc, "<00FF>");
    std::unique_ptr<CPDFDict> dict =
        ParseDict("<</Filter/Adobe.PPKLite/ByteRange " + Ref(range) + "/Contents " + Ref(contents) + ">>");
    ASSERT_TRUE(dict);
    EXPECT_TRUE(CPDFSignature::IsSignature(*dict, doc.get()));
    EXPECT_FALSE(CPDFSignature::IsSignature(*dict, nullptr));
}

TEST(CPDFSignature, LoadTypesTheKnownKeysAndKeepsTheRest)
{
    // The text has eleven keys, and the count of 11 below shows that none is lost on the way,
    // including SubFilter, which has no check of its own here.
    std::unique_ptr<CPDFDict> parsed = ParseDict(
        "<</Type/Sig/Filter/Adobe.PPKLite/SubFilter/adbe.pkcs7.detached/ByteRange[0 840 960 240]"
        "/Contents<0A0B0C>/Name(Jane Doe)/Location(Tokyo)/Reason(approval)/M(D:20240101120000Z)/V 2/R 65541>>");
    ASSERT_TRUE(parsed);
    CPDFSignature signature;
    ASSERT_TRUE(signature.Load(nullptr, *parsed));
    // Load takes the entries over and does not copy them, so the parsed dictionary cannot be used
    // as a source again.
    EXPECT_TRUE(parsed->IsEmpty());
    EXPECT_EQ(signature.GetCount(), 11);

    CPDFArray* range = signature.Get_ByteRange();
    ASSERT_TRUE(range);
    ASSERT_EQ(range->GetCount(), 4);
    EXPECT_EQ(IntAt(*range, 0), 0);
    EXPECT_EQ(IntAt(*range, 1), 840);
    EXPECT_EQ(IntAt(*range, 2), 960);
    EXPECT_EQ(IntAt(*range, 3), 240);

    struct Text
    {
        // Pairs each accessor's result with the expected text, so one loop can check the three. A
        // null value means that Load did not type the entry as text.
        CPDFText* value;
        const char* expected;
    };
    for (const Text& text : {Text{signature.Get_Name(), "Jane Doe"}, Text{signature.Get_Location(), "Tokyo"},
                             Text{signature.Get_Reason(), "approval"}}) {
        ASSERT_TRUE(text.value) << text.expected;
        EXPECT_EQ(text.value->ToString(), text.expected);
    }
    ASSERT_TRUE(signature.Get_M());
    EXPECT_EQ(signature.Get_M()->ToString(), "D:20240101120000Z");
    ASSERT_TRUE(signature.Get_V());
    EXPECT_EQ(signature.Get_V()->GetInt(), 2);
    ASSERT_TRUE(signature.Get_R());
    EXPECT_EQ(signature.Get_R()->GetInt(), 65541);

    // The signature value stays a byte string; Type and Filter stay names.
    auto* contents = ObjectCast<CPDFString>(signature.GetAtom("Contents"), CPDFObject::kString);
    // Contents holds raw bytes. Typing it as text like Name or Reason could change how they are
    // read, so it must still be a CPDFString with the bytes 0A 0B 0C.
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->ToString(), "\x0A\x0B\x0C");
    EXPECT_TRUE(ObjectCast<CPDFName>(signature.GetAtom("Filter"), CPDFObject::kName));
}

TEST(CPDFSignature, LoadTypesIndirectValuesUnderTheirObjectNumbers)
{
    std::unique_ptr<CPDFDoc> doc = NewDoc();
    // The three objects are registered as plain parsed values. Load has to replace each one under
    // its number, since the dictionary and the array hold nothing but references to them.
    CPDFObjRef name = Register(*doc, "(Signer)");
    CPDFObjRef length = Register(*doc, "840");
    CPDFObjRef version = Register(*doc, "1");
    std::unique_ptr<CPDFDict> parsed = ParseDict("<</Filter/Adobe.PPKLite/ByteRange[0 " + Ref(length) +
                                                 " 960 240]/Contents<00>/Name " + Ref(name) + "/V " + Ref(version) +
                                                 ">>");
    ASSERT_TRUE(parsed);
    CPDFSignature signature;
    ASSERT_TRUE(signature.Load(doc.get(), *parsed));
    EXPECT_EQ(signature.GetOwner(), doc.get());

    // The entry itself is still the same reference after Load. What changed is the object behind
    // it, which is now a CPDFText.
    CPDFAtom* nameAtom = signature.GetAtom("Name");
    ASSERT_TRUE(nameAtom && nameAtom->IsRef());
    EXPECT_EQ(*static_cast<CPDFObjRef*>(nameAtom), name);
    auto* text = ObjectCast<CPDFText>(doc->GetObj(name), CPDFObject::kText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->ToString(), "Signer");
    CPDFObjRef got;
    EXPECT_EQ(signature.Get_Name(&got), text);
    EXPECT_EQ(got, name);

    CPDFArray* range = signature.Get_ByteRange();
    ASSERT_TRUE(range);
    // Typing reaches into the array too: element 1 stays a reference, while the number it leads to
    // becomes a CPDFInt in the document.
    ASSERT_TRUE(range->GetAtom(1)->IsRef());
    EXPECT_EQ(IntAt(*range, 1, doc.get()), 840);
    EXPECT_TRUE(ObjectCast<CPDFInt>(doc->GetObj(length), CPDFObject::kInteger));
    EXPECT_TRUE(ObjectCast<CPDFInt>(doc->GetObj(version), CPDFObject::kInteger));
}

TEST(CPDFSignature, ValuesOfAnotherTypeStayAsRead)
{
    // One value of the wrong type does not make Load fail. Name 5, V (two) and the /x in ByteRange
    // keep their parsed types, and the accessors for Name and V return null. The last element is
    // still typed after the /x, so a bad element does not end the walk of the array.
    std::unique_ptr<CPDFDict> parsed =
        ParseDict("<</Filter/Adobe.PPKLite/ByteRange[0 /x 20 30]/Contents<00>/Name 5/V(two)/M(20240101)>>");
    ASSERT_TRUE(parsed);
    CPDFSignature signature;
    ASSERT_TRUE(signature.Load(nullptr, *parsed));
    EXPECT_EQ(signature.Get_Name(), nullptr);
    EXPECT_TRUE(ObjectCast<CPDFNumber>(signature.GetAtom("Name"), CPDFObject::kNumber));
    EXPECT_EQ(signature.Get_V(), nullptr);
    EXPECT_TRUE(ObjectCast<CPDFString>(signature.GetAtom("V"), CPDFObject::kString));
    EXPECT_TRUE(ObjectCast<CPDFString>(signature.GetAtom("M"), CPDFObject::kString));
    EXPECT_EQ(signature.Get_M(), nullptr) << "a string without D: is no date";
    CPDFArray* range = signature.Get_ByteRange();
    ASSERT_TRUE(range);
    EXPECT_TRUE(ObjectCast<CPDFName>(range->GetAtom(1), CPDFObject::kName));
    EXPECT_EQ(IntAt(*range, 3), 30);
}

TEST(CPDFSignature, LoadFailsOnAMissingByteRangeAndReadsAnUndefinedElementAsNull)
{
    // ByteRange is required: without it Load throws an error naming its class and method and does
    // not just return false. IsSignature gives false for such a dictionary, so it can be asked
    // first.
    std::unique_ptr<CPDFDict> noRange = ParseDict("<</Filter/Adobe.PPKLite/Contents<00>>>");
    ASSERT_TRUE(noRange);
    CPDFSignature first;
    ErrorFields error = Thrown([&] { first.Load(nullptr, *noRange); });
    EXPECT_EQ(error.className, "CPDFSignature");
    EXPECT_EQ(error.method, "Load");
    EXPECT_NE(error.code, 0);

    std::unique_ptr<CPDFDoc> doc = NewDoc();
    // Nothing is registered as object 9 in the new document. Load accepts this and leaves the
    // reference in the array, unlike the missing ByteRange above.
    std::unique_ptr<CPDFDict> dangling = ParseDict("<</Filter/Adobe.PPKLite/ByteRange[0 9 0 R]/Contents<00>>>");
    ASSERT_TRUE(dangling);
    CPDFSignature second;
    ASSERT_TRUE(second.Load(doc.get(), *dangling));
    CPDFArray* range = second.Get_ByteRange();
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->GetAtom(1)->IsRef()) << "an object the document does not define is left a null";
}

TEST(CPDFSignature, DuplicateCopiesEveryEntryIntoTheTargetDocument)
{
    std::unique_ptr<CPDFDoc> source = NewDoc();
    std::unique_ptr<CPDFDoc> target = NewDoc();
    // Reason is indirect so that the copy has to follow a reference. Its object number belongs to
    // the source document and would mean nothing in the target.
    CPDFObjRef reason = Register(*source, "(why)");
    std::unique_ptr<CPDFDict> parsed = ParseDict(
        "<</Type/Sig/Filter/Adobe.PPKLite/ByteRange[0 1 2 3]/Contents<00>/Reason " + Ref(reason) + ">>");
    ASSERT_TRUE(parsed);
    CPDFSignature signature;
    ASSERT_TRUE(signature.Load(source.get(), *parsed));

    std::unique_ptr<CPDFObject> copy = signature.Duplicate(target.get(), source.get());
    auto* copied = dynamic_cast<CPDFSignature*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetOwner(), target.get());
    EXPECT_EQ(copied->GetCount(), signature.GetCount());
    // Difference returns an empty string when both arrays have the same content.
    EXPECT_EQ(Difference(copied->Get_ByteRange(), signature.Get_ByteRange()), "");
    ASSERT_TRUE(copied->Get_Reason());
    EXPECT_EQ(copied->Get_Reason()->ToString(), "why");
    // Equal text in two separate objects shows that the copy does not share Reason with its
    // source.
    EXPECT_NE(copied->Get_Reason(), signature.Get_Reason());
}

TEST(CPDFSignature, SettersStoreDirectOrIndirectValues)
{
    std::unique_ptr<CPDFDoc> doc = NewDoc();
    std::unique_ptr<CPDFDict> parsed = ParseDict("<</Filter/Adobe.PPKLite/ByteRange[0 1 2 3]/Contents<00>>>");
    ASSERT_TRUE(parsed);
    CPDFSignature signature;
    // Loading with a document makes it the owner, which the indirect setter below needs in order
    // to register its value.
    ASSERT_TRUE(signature.Load(doc.get(), *parsed));

    // With true the text is registered as an object of its own and the entry becomes a reference,
    // which Get_Reason follows. With false, as for R below, the value is stored directly in the
    // dictionary.
    ASSERT_TRUE(signature.Set_Reason(CPDFText::CreateFromText("checked"), true));
    ASSERT_TRUE(signature.GetAtom("Reason")->IsRef());
    ASSERT_TRUE(signature.Get_Reason());
    EXPECT_EQ(signature.Get_Reason()->ToString(), "checked");

    ASSERT_TRUE(signature.Set_R(std::make_unique<CPDFInt>(131101), false));
    ASSERT_TRUE(signature.GetAtom("R")->IsObject());
    EXPECT_EQ(signature.Get_R()->GetInt(), 131101);
}
