// Dictionaries: layout, reader errors, nesting bound, accessors and copies between documents.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ObjectTestUtil.h"
#include "object/PDFLexical.h"
#include "pdfdoc/CPDFDoc.h"

using namespace objtest;
using namespace std::string_literals;

// Type is stored before Count but written after it, so the order comes from comparing keys and not
// from the order of the stores. A nested dictionary follows its key on the same line, without
// indentation, and puts its own >> on a line before the outer one goes on. With no entries the
// opening line break still stands, which gives <<, a line break and >>.
TEST(CPDFDict, WritesOneEntryPerLineInKeyOrder)
{
    CPDFDict dict;
    dict.SetObj(nullptr, "Type", CPDFName::CreateFromText("Page"));
    dict.SetObj(nullptr, "Count", std::make_unique<CPDFNumber>(int32_t(3)));
    EXPECT_EQ(Write(dict), "<<\r\n/Count 3\r\n/Type /Page\r\n>>");

    auto inner = std::make_unique<CPDFDict>();
    inner->SetRef("R", CPDFObjRef(4, 0));
    dict.SetObj(nullptr, "Inner", std::move(inner));
    EXPECT_EQ(Write(dict), "<<\r\n/Count 3\r\n/Inner <<\r\n/R 4 0 R\r\n>>\r\n/Type /Page\r\n>>");
    EXPECT_EQ(Write(CPDFDict()), "<<\r\n>>");
}

TEST(CPDFDict, WritesLongAndEscapedKeysAndManyReferencesWhole)
{
    // Keys of every length up to more than a store's buffer holds in their escaped
    // form, with bytes that take escapes, each before a reference, a number, a name
    // or a string.
    CPDFDict dict;
    // The expected lines are sorted by the map, not by the dictionary. std::string compares char
    // values as unsigned bytes, so a key with \x80 in it sorts after one with k in the same place,
    // and a key that is the beginning of another comes first. The dictionary has to agree with
    // this order for the final comparison to hold.
    std::map<std::string, std::string> lines;
    // The lengths run 1, 14, 27 and so on up to 1587. Since 13 shares no factor with 3, 4 or 7,
    // the remainders used below keep changing and the four kinds of value take turns. The first
    // letter comes out as B or O alternately, so many keys agree over a long run of k and differ
    // just in their length or middle byte.
    for (int length = 1; length < 1600; length += 13) {
        std::string key(static_cast<size_t>(length), 'k');
        key[0] = static_cast<char>('A' + length % 26);
        // Length 27 gets a space at index 13 and length 66 gets \x80 at index 33. The smallest
        // length divisible by 3 is 27, so the middle byte does not overwrite the letter set at
        // index 0.
        if (length % 3 == 0)
            key[key.size() / 2] = length % 2 ? ' ' : '\x80';
        std::string value;
        switch (length % 4) {
        // Length 40 is the first to land here and gives the value 40000 5 R, as 40 % 7 is 5.
        case 0:
            dict.SetRef(key.c_str(), CPDFObjRef(length * 1000, length % 7));
            value = std::to_string(length * 1000) + " " + std::to_string(length % 7) + " R";
            break;
        case 1:
            dict.SetObj(nullptr, key.c_str(), std::make_unique<CPDFNumber>(int32_t(-length)));
            value = std::to_string(-length);
            break;
        case 2:
            dict.SetObj(nullptr, key.c_str(), std::make_unique<CPDFName>(key.c_str()));
            value = EncodePDFName(key.data(), static_cast<long>(key.size()));
            break;
        default:
            dict.SetObj(nullptr, key.c_str(), CPDFString::CreateFromText(key.c_str()));
            value = EncodePDFOctalLiteral(key.data(), static_cast<long>(key.size()));
        }
        // The expected line is put together from the encoders alone, so it does not depend on how
        // the dictionary splits its output into buffers. Length 1, for example, gives /B -1 and a
        // line break.
        lines[key] = EncodePDFName(key.data(), static_cast<long>(key.size())) + " " + value + "\r\n";
    }
    std::string expected = "<<\r\n";
    for (const auto& line : lines)
        expected += line.second;
    EXPECT_EQ(Write(dict), expected + ">>");
}

// A dictionary writes its strings in the store's buffer behind their keys: each
// value in the form the string writes by itself, and with key material each
// encrypted as the string encrypts itself.
TEST(CPDFDict, WritesStringValuesInTheFormOfTheString)
{
    // The bytes of Hex are 48 65 78 and the control byte is 01. With the literal flag cleared the
    // string writes them as hex digits, <48657801>, instead of in parentheses.
    auto hex = CPDFString::CreateFromText("Hex\x01");
    hex->SetLiteral(false);
    // The closing 0 ends the text and is not part of it. The written form starts with the byte
    // order mark FEFF, followed by two bytes for each unit, high byte first: 0041 and 3042.
    const uint16_t unicode[] = {'A', 0x3042, 0};
    struct Case
    {
        std::unique_ptr<CPDFObject> value;
        const char* form;
    };
    Case cases[] = {
        {CPDFString::CreateFromText("plain words"), "(plain words)"},
        {CPDFString::CreateFromText(""), "()"},
        {CPDFString::CreateFromText("a(b)\\\n\x80 tail of words"), "(a\\(b\\)\\\\\\n\\200 tail of words)"},
        {std::move(hex), "<48657801>"},
        {CPDFText::CreateFromText("host (text)"), "(host \\(text\\))"},
        {CPDFText::CreateFromUnicode(unicode), "<FEFF00413042>"},
    };
    const uint8_t material[] = {1, 2, 3, 4, 5, 7, 0, 0, 0, 0};
    CPDFObjKey key;
    key.material = material;
    key.bits = 40;
    // The loop takes the cases by reference because the value is moved out of the case into the
    // dictionary further down. Both reference forms must be written before that move, since
    // c.value is null after it.
    for (Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(Write(*c.value), c.form);
        // The encrypted bytes are compared with what the string itself produces under the same
        // key, not with a fixed text. This works as long as encrypting one string twice with one
        // key gives the same bytes.
        const std::string encrypted = Write(*c.value, key);
        CPDFDict dict;
        dict.SetObj(nullptr, "V", std::move(c.value));
        // A second entry follows the tested value so that the line break after it and the next key
        // are checked too. A wrong length counted for the string in the buffer would show up here.
        dict.SetObj(nullptr, "W", std::make_unique<CPDFNumber>(int32_t(1)));
        EXPECT_EQ(Write(dict), "<<\r\n/V "s + c.form + "\r\n/W 1\r\n>>");
        EXPECT_EQ(Write(dict, key), "<<\r\n/V " + encrypted + "\r\n/W 1\r\n>>");
    }
}

// A dictionary writes a short array of references and numbers in the store's buffer
// behind its key, and any other array lets write itself: either way as the array
// writes by itself, with or without key material.
TEST(CPDFDict, WritesArrayValuesAsTheArrayWritesItself)
{
    // The list mixes references, integers, fractions, an empty array, long numbers and twelve
    // against thirteen elements, so that both short and long output is covered. The last three
    // hold a name, a string and an inner array, which are neither references nor numbers.
    const char* arrays[] = {
        "[1 0 R 22 3 R]",
        "[0.1 0.843 1 -150.05 7]",
        "[]",
        "[0.12345678901234567 2]",
        "[1 2 3 4 5 6 7 8 9 10 11 12]",
        "[123456.789 123456.789 123456.789 123456.789 123456.789 123456.789 123456.789 "
        "123456.789 123456.789 123456.789 123456.789 123456.789]",
        "[1 2 3 4 5 6 7 8 9 10 11 12 13]",
        "[1 2 /N]",
        "[0.5 (text)]",
        "[[1] 2]",
    };
    const uint8_t material[] = {1, 2, 3, 4, 5, 7, 0, 0, 0, 0};
    CPDFObjKey key;
    key.material = material;
    key.bits = 40;
    for (const char* text : arrays) {
        SCOPED_TRACE(text);
        // The text is parsed twice because SetObj takes over the array it is given: one copy goes
        // into the dictionary, the other stays outside to write the reference form. Comparing with
        // that form rather than with the text leaves the array free to choose how it writes a
        // number.
        auto alone = ParseAs<CPDFArray>(text, CPDFObject::kArray);
        auto held = ParseAs<CPDFArray>(text, CPDFObject::kArray);
        ASSERT_TRUE(alone && held);
        const std::string form = Write(*alone);
        const std::string encrypted = Write(*alone, key);
        CPDFDict dict;
        dict.SetObj(nullptr, "A", std::move(held));
        dict.SetObj(nullptr, "B", std::make_unique<CPDFNumber>(int32_t(1)));
        EXPECT_EQ(Write(dict), "<<\r\n/A " + form + "\r\n/B 1\r\n>>");
        EXPECT_EQ(Write(dict, key), "<<\r\n/A " + encrypted + "\r\n/B 1\r\n>>");
    }
}

TEST(CPDFDict, ReadsKeysValuesAndReferences)
{
    // The text packs in what is easy to misread: names with no space between them, a reference
    // that is recognised only at its R, a comment that ends at the carriage return, and a hex
    // string whose closing > stands right before the >> of the dictionary.
    auto dict = ParseAs<CPDFDict>("<</A/B/K 1 0 R/S(x)%c\r/Z<414243>>>", CPDFObject::kDictionary);
    ASSERT_TRUE(dict);
    EXPECT_TRUE(dict->IsRaw());
    auto* a = ObjectCast<CPDFName>(dict->GetAtom("A"), CPDFObject::kName);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Is("B"));
    // GetAtom returns the entry as it is stored, so K yields the reference itself and not the
    // object it names. The cast below is valid only because IsRef has been checked first.
    CPDFAtom* k = dict->GetAtom("K");
    ASSERT_TRUE(k && k->IsRef());
    EXPECT_EQ(*static_cast<CPDFObjRef*>(k), CPDFObjRef(1, 0));
    auto* z = ObjectCast<CPDFString>(dict->GetAtom("Z"), CPDFObject::kString);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->ToString(), "ABC");
    EXPECT_FALSE(dict->HasKey("N"));
}

TEST(CPDFDict, ARepeatedKeyReplacesTheEarlierValue)
{
    // The two values differ in type, so the check on the string proves that the later one won, and
    // the count of 1 that the earlier one is gone.
    auto dict = ParseAs<CPDFDict>("<< /K 1 /K (two) >>", CPDFObject::kDictionary);
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetCount(), 1);
    EXPECT_TRUE(ObjectCast<CPDFString>(dict->GetAtom("K"), CPDFObject::kString));
}

TEST(CPDFDict, ReaderErrorsNameTheTokenFound)
{
    // The position decides the message. In << /K 1 0 >> no R follows, so 1 becomes the value of K
    // and 0 is found where the next key belongs. A single < at the end of the data cannot yet be
    // told apart as dictionary or hex string, so that error comes from SerializeObject and not
    // from Serialize.
    const struct { std::string text; const char* method; const char* message; } cases[] = {
        {"<< /K 1 0 >>", "Serialize", "typecheck: Number: a number where the name of a key belongs"},
        {"<< (k) 1 >>", "Serialize", "typecheck: String: a string where the name of a key belongs"},
        {"<< /K 1 > >", "Serialize", "invalidtoken: >: the end of a dictionary where a value belongs"},
        {"<< /K >>", "Serialize", "invalidtoken: >: the end of a dictionary where a value belongs"},
        {"<< /K 1", "Serialize", "ioerror: the data ends where a key or >> that ends the dictionary belongs"},
        {"<< /K ", "Serialize", "ioerror: the data ends where a value belongs"},
        {"<", "SerializeObject", "ioerror: the data ends at <, where a dictionary or a hex string begins"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, "CPDFDict") << c.text;
        EXPECT_EQ(error.method, c.method) << c.text;
        EXPECT_EQ(error.code, 4) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(CPDFDict, NestingBeyondTheLimitFailsWithLimitcheck)
{
    const int limit = CPDFObject::kMaxNesting;
    // Builds text of a given depth: depth 2 with the brackets of an array and nothing inside gives
    // [[]].
    auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // A depth equal to the limit must still parse; the failing cases below start one level deeper.
    EXPECT_TRUE(Parse(nested(limit, "<< /K ", "1", " >>")));
    EXPECT_TRUE(Parse(nested(limit, "[", "", "]")));

    // Arrays and dictionaries count towards one common depth: limit / 2 pairs make limit levels
    // and the innermost dictionary adds one. This needs an even kMaxNesting, as an odd one would
    // lose a level in the division and the text would parse. The class named is that of the
    // container which goes past the limit. The run of 200000 open brackets has no end, so the
    // limit must be reported before the missing data is.
    const struct { std::string text; const char* className; } cases[] = {
        {nested(limit + 1, "[", "", "]"), "CPDFArray"},
        {nested(limit + 1, "<< /K ", "1", " >>"), "CPDFDict"},
        {nested(limit / 2, "[<</K ", "<</K 1>>", ">>]"), "CPDFDict"},
        {std::string(200000, '['), "CPDFArray"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, c.className);
        EXPECT_EQ(error.method, "Serialize");
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "limitcheck: arrays and dictionaries stand more than " + std::to_string(limit) +
                                     " levels deep inside one object");
    }
}

TEST(CPDFDict, GetObjResolvesReferencesOnlyThroughADocument)
{
    CreatedDoc doc;
    CPDFObjRef registered;
    ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(9), &registered));
    CPDFDict dict;
    dict.SetRef("K", registered);

    // The reference starts with a value that neither call should leave in place. Without a
    // document GetObj returns null but still reports the stored reference, while for a missing key
    // it makes the reference invalid. A caller can thus tell an unresolved entry from an absent
    // one.
    CPDFObjRef out(3, 3);
    EXPECT_EQ(dict.GetObj(nullptr, "K", &out), nullptr);
    EXPECT_EQ(out, registered);
    CPDFObject* value = dict.GetObj(&doc, "K", &out);
    ASSERT_TRUE(value && value->IsA(CPDFObject::kInteger));
    EXPECT_EQ(dict.GetObj(&doc, "Missing", &out), nullptr);
    EXPECT_FALSE(out.IsValid());
}

TEST(CPDFDict, SetObjIndirectRegistersWithTheDocument)
{
    CPDFDict dict;
    // An indirect store needs a document to register the object with. Without one it fails and
    // must leave no entry behind.
    EXPECT_FALSE(dict.SetObj(nullptr, "K", std::make_unique<CPDFNull>(), true));
    EXPECT_FALSE(dict.HasKey("K"));

    CreatedDoc doc;
    CPDFObjRef first, seven;
    for (int i = 0; i < 7; ++i) {
        // The reference is reset before each call because RegistObj takes a valid one as the
        // number to use. Without the reset the second round would replace the first null instead
        // of taking a new number, and the check for first + 6 would fail.
        ASSERT_TRUE(doc.RegistObj(std::make_unique<CPDFNull>(), &(seven = CPDFObjRef())));
        if (i == 0)
            first = seven;
    }
    ASSERT_TRUE(first.IsValid());
    ASSERT_EQ(seven, CPDFObjRef(first.objNum + 6, 0));
    // A valid reference passed in asks for that very number: the integer replaces the null
    // registered there, and the dictionary holds just the reference. An invalid one, as with fresh
    // below, receives the next new number.
    CPDFObjRef reference = seven;
    ASSERT_TRUE(dict.SetObj(&doc, "K", std::make_unique<CPDFInt>(5), true, &reference));
    EXPECT_EQ(reference, seven);
    EXPECT_EQ(Write(dict), "<<\r\n/K " + RefText(seven) + "\r\n>>");
    CPDFObject* replaced = doc.GetObj(seven);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->IsA(CPDFObject::kInteger));

    CPDFObjRef fresh;
    ASSERT_TRUE(dict.SetObj(&doc, "New", std::make_unique<CPDFInt>(6), true, &fresh));
    EXPECT_EQ(fresh, CPDFObjRef(seven.objNum + 1, 0));

    // Given the document, RemoveObj deletes the registered object along with the entry. Any other
    // reference to the same number would then name nothing.
    dict.RemoveObj(&doc, "K");
    EXPECT_FALSE(dict.HasKey("K"));
    EXPECT_FALSE(doc.HasObj(seven));
}

TEST(CPDFDict, KeysWithZeroBytesStayDistinct)
{
    CPDFDict dict;
    // The length is passed because a C string would end at the zero byte and make both names a. In
    // the output the plain a comes first, as the beginning of the others, and the zero byte is
    // written as #00.
    dict.SetObj(nullptr, CPDFName("a\0b", 3), std::make_unique<CPDFInt>(1));
    dict.SetObj(nullptr, CPDFName("a\0c", 3), std::make_unique<CPDFInt>(2));
    dict.SetObj(nullptr, CPDFName("a"), std::make_unique<CPDFInt>(3));
    EXPECT_EQ(dict.GetCount(), 3);
    EXPECT_EQ(Write(dict), "<<\r\n/a 3\r\n/a#00b 1\r\n/a#00c 2\r\n>>");

    // Text keys run into the same problem: their bytes are FE FF 00 41 and FE FF 00 42, so a
    // comparison that stopped at the first zero byte would take them for one key and count 1.
    TempDict<CPDFText, int> texts;
    const uint16_t first[] = {0x0041, 0};
    const uint16_t second[] = {0x0042, 0};
    texts.Insert(*CPDFText::CreateFromUnicode(first), 1);
    texts.Insert(*CPDFText::CreateFromUnicode(second), 2);
    EXPECT_EQ(texts.GetCount(), 2);
}

// A new number of doc, held by a null until Register replaces it; invalid on failure.
static CPDFObjRef Reserve(CPDFDoc& doc)
{
    CPDFObjRef reference;
    // EXPECT is used because gtest allows the fatal ASSERT macros only in functions that return
    // void.
    EXPECT_TRUE(doc.RegistObj(std::make_unique<CPDFNull>(), &reference));
    EXPECT_TRUE(reference.IsValid());
    return reference;
}

// Registers object under the number reserved before (objects may name each other).
static void Register(CPDFDoc& doc, std::unique_ptr<CPDFObject> object, const CPDFObjRef& reserved)
{
    CPDFObjRef reference = reserved;
    // Catches a text that did not parse before the null is moved on. A failing ASSERT here leaves
    // just this helper, and the calling test goes on.
    ASSERT_TRUE(object);
    ASSERT_TRUE(doc.RegistObj(std::move(object), &reference));
    ASSERT_EQ(reference, reserved);
}

static std::unique_ptr<CPDFDict> DictOf(const std::string& text)
{
    return ParseAs<CPDFDict>(text, CPDFObject::kDictionary);
}

TEST(CPDFDict, CopiesIntoADocumentOncePerObjectThroughTheCopyMap)
{
    CreatedDoc source, target;
    const CPDFObjRef font = Reserve(source);
    Register(source, DictOf("<< /Type /Font /Name /F1 >>"), font);
    CPDFObjRefMap map;
    source.SetDupMap(&map);
    auto page = DictOf("<< /Font " + RefText(font) + " /Size 12 >>");

    CPDFDict first, second;
    // The first copy registers the font in the target and notes its new number in the map; the
    // second finds it there and reuses it. Size is a direct value and needs no number, which is
    // why the map counts one entry.
    ASSERT_TRUE(page->DuplicateTo(first, &target, &source, true));
    ASSERT_TRUE(page->DuplicateTo(second, &target, &source, true));
    CPDFObjRef firstRef, secondRef;
    first.GetObj(nullptr, "Font", &firstRef);
    second.GetObj(nullptr, "Font", &secondRef);
    EXPECT_TRUE(firstRef.IsValid());
    EXPECT_EQ(firstRef, secondRef);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(Write(*target.GetObj(firstRef)), "<<\r\n/Name /F1\r\n/Type /Font\r\n>>");

    // Once the target lost the copy, the next copy makes a new one.
    target.DeleteObj(firstRef);
    CPDFDict third;
    ASSERT_TRUE(page->DuplicateTo(third, &target, &source, true));
    CPDFObjRef thirdRef;
    third.GetObj(nullptr, "Font", &thirdRef);
    // The map still names the deleted copy, so a copy has to check that the target really holds
    // the object before it reuses the reference. Otherwise the third dictionary would point to
    // nothing.
    EXPECT_NE(thirdRef, firstRef);
    EXPECT_TRUE(target.HasObj(thirdRef));
}

TEST(CPDFDict, CopiedNumbersKeepTheTextTheyWereReadWith)
{
    CreatedDoc source, target;
    const CPDFObjRef matrix = Reserve(source);
    // The values are picked to suffer from a detour through a number type: 0.00048828125 loses
    // digits when rounded to a few decimals, and 3000000000 is above the largest int32_t,
    // 2147483647.
    Register(source, Parse("[0.00048828125 0 0 0.00048828125 0 0]"), matrix);
    auto font = DictOf("<< /FontMatrix " + RefText(matrix) +
                       " /MediaBox [0 0 595.303937 841.889764] /Offset 3000000000 /Scale -.5 >>");
    CPDFDict copy;
    ASSERT_TRUE(font->DuplicateTo(copy, &target, &source, true));
    CPDFObjRef copiedMatrix;
    ASSERT_TRUE(copy.GetObj(&target, "FontMatrix", &copiedMatrix));
    EXPECT_EQ(Write(*target.GetObj(copiedMatrix)), "[0.00048828125 0 0 0.00048828125 0 0]");
    EXPECT_EQ(Write(*copy.GetObj(nullptr, "MediaBox")), "[0 0 595.303937 841.889764]");
    EXPECT_EQ(Write(*copy.GetObj(nullptr, "Offset")), "3000000000");
    // What is kept are the digits, not each character: -.5 gains a zero before the point.
    EXPECT_EQ(Write(*copy.GetObj(nullptr, "Scale")), "-0.5");
}

TEST(CPDFDict, CopyFlagClearKeepsTheSourceNumber)
{
    CreatedDoc source, target;
    const CPDFObjRef page = Reserve(source);
    Register(source, DictOf("<< /Type /Page >>"), page);
    source.GetObj(page)->SetCopyable(false);
    auto annotation = DictOf("<< /P " + RefText(page) + " /Direct << /X 1 >> >>");
    static_cast<CPDFObject*>(annotation->GetAtom("Direct"))->SetCopyable(false);

    // Read before the copy, this is the number the target would hand out next. Finding no object
    // there afterwards shows that the copy registered nothing, not even a placeholder.
    const int32_t next = NextNumber(target);
    ASSERT_GT(next, 0);
    CPDFDict copy;
    ASSERT_TRUE(annotation->DuplicateTo(copy, &target, &source, true));
    // The cleared flag acts differently on the two entries. The reference to the page is carried
    // over with its source number, although the target has no such object, and the direct
    // dictionary is left out.
    EXPECT_EQ(Write(copy), "<<\r\n/P " + RefText(page) + "\r\n>>");
    EXPECT_FALSE(target.HasObj(page));
    EXPECT_FALSE(target.HasObj(CPDFObjRef(next, 0)));
}

TEST(CPDFDict, CopyWithoutTargetDocumentStoresDirectCopies)
{
    CreatedDoc source;
    const CPDFObjRef value = Reserve(source);
    Register(source, DictOf("<< /V 5 >>"), value);
    CPDFObjRefMap map;
    source.SetDupMap(&map);
    auto dict = DictOf("<< /A " + RefText(value) + " /B [" + RefText(value) + "] >>");
    // The flag on the dictionary itself does not stop DuplicateTo from copying its entries; it is
    // passed on to the copy, as the last check shows.
    dict->SetCopyable(false);

    CPDFDict copy;
    ASSERT_TRUE(dict->DuplicateTo(copy, nullptr, &source, true));
    // With no document to register in, the object takes the place of its reference, both as an
    // entry and inside the array, so it appears twice. The map stays empty because there is no new
    // number to note.
    EXPECT_EQ(Write(copy), "<<\r\n/A <<\r\n/V 5\r\n>>\r\n/B [<<\r\n/V 5\r\n>>]\r\n>>");
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(copy.IsCopyable());
}

TEST(CPDFDict, CopyWithoutAllKeysKeepsTargetValues)
{
    auto source = DictOf("<< /Type /Annot /Rect [0 0 1 1] >>");
    CPDFDict target;
    target.SetObj(nullptr, "Type", CPDFName::CreateFromText("Widget"));
    // With allKeys false a key the target already has keeps its value, so Type stays Widget and
    // only Rect is added. The values are direct, so neither document is needed.
    ASSERT_TRUE(source->DuplicateTo(target, nullptr, nullptr, false));
    EXPECT_EQ(Write(target), "<<\r\n/Rect [0 0 1 1]\r\n/Type /Widget\r\n>>");
}

TEST(CPDFDict, CopyMergesIntoTheTargetLeavingOutTheKeysNamed)
{
    auto source = DictOf("<< /A 1 /C 3 /E 5 /G [7] >>");
    // Each call merges into a fresh target whose keys lie between, on and around those of the
    // source. Leaving out a key means not copying it: with allKeys set and C left out, the target
    // keeps its own 30. A name the source lacks, such as Z, has no effect.
    auto copyInto = [&](bool allKeys, std::initializer_list<const char*> leftOut) {
        auto target = DictOf("<< /B 20 /C 30 /F 60 >>");
        EXPECT_TRUE(source->DuplicateTo(*target, nullptr, nullptr, allKeys, leftOut));
        return Write(*target);
    };
    EXPECT_EQ(copyInto(false, {}), "<<\r\n/A 1\r\n/B 20\r\n/C 30\r\n/E 5\r\n/F 60\r\n/G [7]\r\n>>");
    EXPECT_EQ(copyInto(true, {}), "<<\r\n/A 1\r\n/B 20\r\n/C 3\r\n/E 5\r\n/F 60\r\n/G [7]\r\n>>");
    EXPECT_EQ(copyInto(false, {"A", "G"}), "<<\r\n/B 20\r\n/C 30\r\n/E 5\r\n/F 60\r\n>>");
    EXPECT_EQ(copyInto(true, {"C", "E", "Z"}), "<<\r\n/A 1\r\n/B 20\r\n/C 30\r\n/F 60\r\n/G [7]\r\n>>");
}

TEST(CPDFDict, CopyOfAReferenceWithoutSourceDocumentFails)
{
    auto source = DictOf("<< /A 1 0 R >>");
    CPDFDict target;
    // A reference can be copied only by looking up its object, so without a source document the
    // whole copy fails: DuplicateTo returns false and Duplicate returns null.
    EXPECT_FALSE(source->DuplicateTo(target, nullptr, nullptr, true));
    EXPECT_EQ(source->Duplicate(nullptr, nullptr), nullptr);
}

TEST(CPDFDict, CopyOfAReferenceCycleTerminates)
{
    for (bool withMap : {false, true}) {
        CreatedDoc source, target;
        CPDFObjRefMap map;
        if (withMap)
            source.SetDupMap(&map);
        // Both numbers are reserved before either object is built because the two dictionaries
        // name each other, and B also names itself.
        const CPDFObjRef first = Reserve(source);
        const CPDFObjRef second = Reserve(source);
        Register(source, DictOf("<< /Name /A /Next " + RefText(second) + " >>"), first);
        Register(source, DictOf("<< /Name /B /Next " + RefText(first) + " /Self " + RefText(second) + " >>"), second);
        auto root = DictOf("<< /First " + RefText(first) + " >>");

        CPDFDict copy;
        ASSERT_TRUE(root->DuplicateTo(copy, &target, &source, true)) << withMap;
        CPDFObjRef a, b, backToA, self;
        auto* copyA = static_cast<CPDFDict*>(copy.GetObj(&target, "First", &a));
        ASSERT_TRUE(copyA);
        auto* copyB = static_cast<CPDFDict*>(copyA->GetObj(&target, "Next", &b));
        ASSERT_TRUE(copyB && copyB->IsA(CPDFObject::kDictionary));
        copyB->GetObj(&target, "Next", &backToA);
        copyB->GetObj(&target, "Self", &self);
        // The way back from B must lead to the same copy of A. That works only if the number of a
        // copy is known before its entries are copied; otherwise the copying would go round
        // without end.
        EXPECT_EQ(backToA, a);
        EXPECT_EQ(self, b);
        EXPECT_TRUE(static_cast<CPDFName*>(copyB->GetObj(nullptr, "Name"))->Is("B"));
        // Any map used for the length of one copy must not stay attached to the source, and a map
        // set by the caller must still be there.
        EXPECT_EQ(source.GetDupMap(), withMap ? &map : nullptr);

        // Into no document a cycle has no finite copy and fails cleanly,
        // unless the document's map already names the copies.
        CPDFDict direct;
        EXPECT_EQ(root->DuplicateTo(direct, nullptr, &source, true), withMap);
    }
}

TEST(CPDFDict, CopyOfAnOverlongReferenceChainFailsAndLeavesNoPlaceholder)
{
    CreatedDoc source, target;
    // The chain is longer than the limit, but each object is a single dictionary and parses
    // without trouble. It is following the references from one object to the next that goes too
    // deep.
    const int length = CPDFObject::kMaxNesting + 10;
    std::vector<CPDFObjRef> chain;
    for (int i = 0; i < length; ++i)
        chain.push_back(Reserve(source));
    for (int i = 0; i < length; ++i) {
        std::string next = i + 1 < length ? RefText(chain[i + 1]) : "null";
        Register(source, DictOf("<< /Next " + next + " >>"), chain[i]);
    }
    auto root = DictOf("<< /First " + RefText(chain[0]) + " >>");
    const int32_t next = NextNumber(target);
    ASSERT_GT(next, 0);
    CPDFDict copy;
    EXPECT_FALSE(root->DuplicateTo(copy, &target, &source, true));
    // Covers one number per link from the first the target would have given out, so a placeholder
    // left at any depth of the failed copy would be found.
    for (int i = 0; i < length; ++i)
        EXPECT_FALSE(target.HasObj(CPDFObjRef(next + i, 0))) << next + i;
}

TEST(CPDFDict, ReleaseHandsReferencesToTheDocument)
{
    CreatedDoc doc;
    auto dict = DictOf("<< /A 1 0 R /B [2 0 R] >>");
    // One reference is a direct entry and the other sits inside an array. Without a document there
    // is nothing to hand them to, and Release returns false.
    EXPECT_TRUE(dict->Release(&doc));
    EXPECT_FALSE(dict->Release(nullptr));
}

// One step on a dictionary: store value under key, or take key out (value empty).
struct EntryStep
{
    const char* key;
    const char* value;
};

// The entries sit side by side in key order: every store or removal that moves
// them must keep each key with its own value object and the written order.
TEST(CPDFDict, EntriesKeepKeyOrderAndTheirValuesThroughStoresAndRemovals)
{
    // The written text uses a compact form made up by this test, not PDF syntax. In the case of
    // stores after removals, B and D go in, B comes out, then C and A go in, which leaves /A 4/C
    // 3/D 2. KeyPrefi is exactly eight bytes long, so the keys that extend it can be told apart
    // only by their later bytes or their length.
    const struct
    {
        const char* name;
        std::vector<EntryStep> steps;
        std::string written;
    } cases[] = {
        {"descending stores", {{"Z", "1"}, {"M", "2"}, {"B", "3"}, {"A", "4"}}, "/A 4/B 3/M 2/Z 1"},
        {"ascending stores", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}}, "/A 1/B 2/C 3/D 4/E 5"},
        {"replacement in the middle", {{"A", "1"}, {"C", "2"}, {"E", "3"}, {"C", "9"}}, "/A 1/C 9/E 3"},
        {"removals first middle last", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"A", nullptr},
                                        {"C", nullptr}, {"D", nullptr}}, "/B 2"},
        {"removal of an absent key", {{"B", "1"}, {"A", nullptr}, {"C", nullptr}}, "/B 1"},
        {"store after removals", {{"B", "1"}, {"D", "2"}, {"B", nullptr}, {"C", "3"}, {"A", "4"}}, "/A 4/C 3/D 2"},
        {"prefixes and long keys", {{"AnnotationsOfThePage", "1"}, {"Annot", "2"}, {"A", "3"}, {"Annots", "4"}},
         "/A 3/Annot 2/AnnotationsOfThePage 1/Annots 4"},
        {"long keys moved by the stores and removals before them",
         {{"AnnotationsOfThePage", "1"}, {"ZLongKeyAtTheEnd", "2"}, {"B", "3"}, {"AnnotationsOfThePage", nullptr},
          {"A", "4"}, {"AnAnnotationKey", "5"}, {"A", nullptr}},
         "/AnAnnotationKey 5/B 3/ZLongKeyAtTheEnd 2"},
        {"removals from more keys than one scan reads",
         {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}, {"F", "6"}, {"G", "7"}, {"H", "8"}, {"I", "9"},
          {"J", "10"}, {"K", "11"}, {"L", "12"}, {"B", nullptr}, {"K", nullptr}, {"G", nullptr}, {"Z", nullptr}},
         "/A 1/C 3/D 4/E 5/F 6/H 8/I 9/J 10/L 12"},
        {"short keys whose first eight bytes agree, more of them than one scan reads",
         {{"Z", "1"}, {"KeyPrefix9", "2"}, {"KeyPrefix1", "3"}, {"KeyPrefi", "4"}, {"KeyPrefix", "5"},
          {"KeyPrefix0", "6"}, {"KeyPrefix5", "7"}, {"KeyPrefix3", "8"}, {"KeyPrefix7", "9"}, {"KeyPrefix2", "10"},
          {"A", "11"}, {"KeyPrefix8", "12"}, {"KeyPrefix4", "13"}, {"KeyPrefix6", "14"}, {"KeyPrefiy", "15"},
          {"KeyPrefix5", nullptr}, {"KeyPrefiz", nullptr}, {"KeyPrefi", nullptr}, {"KeyPrefix9", nullptr}},
         "/A 11/KeyPrefix 5/KeyPrefix0 6/KeyPrefix1 3/KeyPrefix2 10/KeyPrefix3 8/KeyPrefix4 13/KeyPrefix6 14"
         "/KeyPrefix7 9/KeyPrefix8 12/KeyPrefiy 15/Z 1"},
    };
    // A key is taken out by its name, or by its bytes made ready for comparing (Wanted).
    for (const bool byBytes : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(byBytes ? "taken by bytes" : "taken by name");
            CPDFDict dict;
            // Holds the address of the value expected under each key. Comparing addresses rather
            // than numbers shows that the entries move without their values being copied or
            // exchanged.
            std::map<std::string, const CPDFAtom*> stored;
            for (const EntryStep& step : c.steps) {
                if (step.value) {
                    auto value = std::make_unique<CPDFInt>(std::stoi(step.value));
                    // The address is taken before the move, after which value is null. Storing a
                    // key again overwrites the old address, whose object the dictionary has
                    // replaced.
                    stored[step.key] = value.get();
                    ASSERT_TRUE(dict.SetObj(nullptr, step.key, std::move(value))) << c.name;
                } else {
                    std::unique_ptr<CPDFAtom> taken =
                        byBytes ? dict.TakeAtom(CPDFName::Wanted(step.key)) : dict.TakeAtom(step.key);
                    // The count is asked first because operator[] would insert a null for an
                    // absent key, and that key would then take part in the checks below.
                    EXPECT_EQ(taken.get(), stored.count(step.key) ? stored[step.key] : nullptr) << c.name;
                    stored.erase(step.key);
                    EXPECT_EQ(dict.GetAtom(step.key), nullptr) << c.name << " " << step.key;
                }
                // Checked after each step and not just at the end, so a mix-up that a later step
                // would hide is still caught, and the trace names the case.
                for (const auto& entry : stored)
                    EXPECT_EQ(dict.GetAtom(entry.first.c_str()), entry.second) << c.name << " " << entry.first;
            }
            std::string written;
            // Walks the entries directly, which checks their order apart from the lookups by key.
            // The cast is valid because the steps store nothing but direct integers.
            for (const CPDFDict::Entries::Entry& entry : dict.GetEntries())
                written += "/" + entry.first.ToString() + " " + Write(*static_cast<CPDFObject*>(entry.second));
            EXPECT_EQ(written, c.written) << c.name;
            EXPECT_EQ(dict.GetCount(), static_cast<int>(stored.size())) << c.name;
        }
    }
}

TEST(CPDFDict, ReadEntriesAreOrderedByKeyWithTheLastValueOfARepeatedKey)
{
    // A is repeated with other keys in between, so its values are not neighbours when read. The
    // inner dictionary is put in order in the same way as the outer one.
    auto dict = ParseAs<CPDFDict>("<< /Z 1 /A 2 /M [3] /A 4 /B << /Y 5 /X 6 >> >>", CPDFObject::kDictionary);
    ASSERT_TRUE(dict);
    EXPECT_EQ(Write(*dict), "<<\r\n/A 4\r\n/B <<\r\n/X 6\r\n/Y 5\r\n>>\r\n/M [3]\r\n/Z 1\r\n>>");
    // Stores after reading go in order too.
    dict->SetObj(nullptr, "N", std::make_unique<CPDFInt>(7));
    dict->RemoveObj(nullptr, "B");
    EXPECT_EQ(Write(*dict), "<<\r\n/A 4\r\n/M [3]\r\n/N 7\r\n/Z 1\r\n>>");
}

TEST(CPDFDict, SwapExchangesTheEntriesAndBothReleaseTheirOwn)
{
    auto first = ParseAs<CPDFDict>("<< /B 1 /A 2 >>", CPDFObject::kDictionary);
    auto second = ParseAs<CPDFDict>("<< /C (c) >>", CPDFObject::kDictionary);
    ASSERT_TRUE(first && second);
    first->Swap(*second);
    EXPECT_EQ(Write(*first), "<<\r\n/C (c)\r\n>>");
    EXPECT_EQ(Write(*second), "<<\r\n/A 2\r\n/B 1\r\n>>");
    // Second now owns the entries that were read into first. Emptying it must release those and
    // leave C alone, which first still owns until the test ends.
    second->RemoveAll();
    EXPECT_TRUE(second->IsEmpty());
    EXPECT_EQ(Write(*second), "<<\r\n>>");
}
