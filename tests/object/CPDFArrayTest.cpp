// Arrays: line layout, reader errors, accessors and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ObjectTestUtil.h"
#include "base/ScopeGuard.h"
#include "pdfdoc/CPDFDoc.h"

using namespace objtest;

TEST(CPDFArray, WrapsLinesOnceTheyReachSixtyThreeBytes)
{
    CPDFArray array;
    for (int i = 0; i < 20; ++i)
        array.PushObj(nullptr, std::make_unique<CPDFNumber>(int32_t(1000)));
    std::string line1, line2;
    for (int i = 0; i < 13; ++i)
        line1 += (i ? " " : "") + std::string("1000");
    for (int i = 0; i < 7; ++i)
        line2 += (i ? " " : "") + std::string("1000");
    EXPECT_EQ(Write(array), "[" + line1 + "\r\n" + line2 + "]");

    // A line that the last element ends puts "]" at the start of the next one.
    CPDFArray full;
    for (int i = 0; i < 13; ++i)
        full.PushObj(nullptr, std::make_unique<CPDFNumber>(int32_t(1000)));
    EXPECT_EQ(Write(full), "[" + line1 + "\r\n]");
    EXPECT_EQ(Write(CPDFArray()), "[]");
}

TEST(CPDFArray, ReferencesEndALineWhereOtherElementsWould)
{
    // An element of the array: a reference, or a number (written by its value).
    struct Item
    {
        CPDFObjRef ref;
        int number;
    };
    const CPDFObjRef longest(2147483647, 65535);
    const std::string longText = "2147483647 65535 R";
    const struct
    {
        std::vector<Item> items;
        std::string written;
    } cases[] = {
        // 63 bytes end the line, 62 do not.
        {{{longest, 0}, {longest, 0}, {longest, 0}, {CPDFObjRef(12, 0), 0}, {CPDFObjRef(1, 0), 0}},
         "[" + longText + " " + longText + " " + longText + " 12 0 R\r\n1 0 R]"},
        {{{longest, 0}, {longest, 0}, {longest, 0}, {CPDFObjRef(1, 0), 0}, {CPDFObjRef(1, 0), 0}},
         "[" + longText + " " + longText + " " + longText + " 1 0 R 1 0 R\r\n]"},
        // A number among references counts its own bytes.
        {{{longest, 0}, {longest, 0}, {longest, 0}, {CPDFObjRef(), 1234567}, {CPDFObjRef(3, 1), 0}},
         "[" + longText + " " + longText + " " + longText + " 1234567\r\n3 1 R]"},
        {{{CPDFObjRef(), 123456}, {longest, 0}, {longest, 0}, {longest, 0}, {longest, 0}},
         "[123456 " + longText + " " + longText + " " + longText + "\r\n" + longText + "]"},
    };
    for (const auto& c : cases) {
        // References packed into the array's words, and the same references as atoms.
        CPDFArray packed, atoms;
        for (const Item& item : c.items) {
            if (!item.ref.IsValid()) {
                ASSERT_TRUE(packed.PushObj(nullptr, std::make_unique<CPDFInt>(item.number)));
                ASSERT_TRUE(atoms.PushObj(nullptr, std::make_unique<CPDFInt>(item.number)));
                continue;
            }
            ASSERT_TRUE(packed.PushRef(item.ref));
            ASSERT_TRUE(atoms.PushAtom(std::make_unique<CPDFObjRef>(item.ref)));
        }
        EXPECT_EQ(Write(packed), c.written);
        EXPECT_EQ(Write(atoms), c.written);
    }
}

TEST(CPDFArray, WritesReferencesAndNestedValues)
{
    auto array = ParseAs<CPDFArray>("[1 2 R/N(s)[true null]<</K 0>>]", CPDFObject::kArray);
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->IsRaw());
    EXPECT_EQ(array->GetCount(), 5);
    EXPECT_EQ(Write(*array), "[1 2 R /N (s) [true null] <<\r\n/K 0\r\n>>]");
}

TEST(CPDFArray, ReaderErrorsNameTheTokenFound)
{
    const struct { const char* text; const char* message; } cases[] = {
        {"[-1 2 R]", "invalidtoken: R: the word R where a value belongs"},
        {"[1 2", "ioerror: the data ends where an element or ] that ends the array belongs"},
        {"[", "ioerror: the data ends where an element or ] that ends the array belongs"},
        {"[1 }", "invalidtoken: }: the word } where a value belongs"},
    };
    for (const auto& c : cases) {
        ErrorFields error = ParseError(c.text);
        EXPECT_EQ(error.className, "CPDFArray") << c.text;
        EXPECT_EQ(error.method, "Serialize") << c.text;
        EXPECT_EQ(error.code, 4) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

TEST(CPDFArray, AccessorsKeepIndexesInRange)
{
    CPDFArray array;
    for (int i = 0; i < 3; ++i)
        array.PushObj(nullptr, std::make_unique<CPDFInt>(i));
    EXPECT_FALSE(array.SetObj(nullptr, 3, std::make_unique<CPDFInt>(9)));
    EXPECT_FALSE(array.SetObj(nullptr, -1, std::make_unique<CPDFInt>(9)));
    EXPECT_EQ(array.GetObj(nullptr, 3), nullptr);
    EXPECT_TRUE(array.SetObj(nullptr, 2, std::make_unique<CPDFInt>(7)));
    EXPECT_TRUE(array.PushObj(nullptr, std::make_unique<CPDFInt>(-1), false, nullptr, false));
    EXPECT_EQ(Write(array), "[-1 0 1 7]");
    array.RemoveObj(nullptr, 1);
    array.RemoveObj(nullptr, 10);
    EXPECT_EQ(Write(array), "[-1 1 7]");

    CreatedDoc doc;
    CPDFObjRef reference;
    ASSERT_TRUE(array.PushObj(&doc, std::make_unique<CPDFInt>(5), true, &reference));
    ASSERT_TRUE(reference.IsValid());
    EXPECT_EQ(Write(array), "[-1 1 7 " + RefText(reference) + "]");
    CPDFObjRef out;
    EXPECT_TRUE(array.GetObj(&doc, 3, &out)->IsA(CPDFObject::kInteger));
    EXPECT_EQ(out, reference);
    array.RemoveObj(&doc, 3);
    EXPECT_FALSE(doc.HasObj(reference));
}

TEST(CPDFArray, CopyWithoutAllPositionsKeepsTargetElements)
{
    auto source = ParseAs<CPDFArray>("[1 2 3 4]", CPDFObject::kArray);
    auto target = ParseAs<CPDFArray>("[9 8]", CPDFObject::kArray);
    ASSERT_TRUE(source->DuplicateTo(*target, nullptr, nullptr, false));
    EXPECT_EQ(Write(*target), "[9 8 3 4]");
    ASSERT_TRUE(source->DuplicateTo(*target, nullptr, nullptr, true));
    EXPECT_EQ(Write(*target), "[1 2 3 4]");
}

TEST(CPDFArray, CopiesReferencedObjectsIntoTheTarget)
{
    CreatedDoc source, target;
    CPDFObjRef reference;
    ASSERT_TRUE(source.RegistObj(std::make_unique<CPDFString>(), &reference));
    auto array = ParseAs<CPDFArray>("[" + RefText(reference) + " " + RefText(reference) + "]", CPDFObject::kArray);
    ASSERT_TRUE(array);
    const int32_t next = NextNumber(target);
    ASSERT_GT(next, 0);
    auto copy = array->Duplicate(&target, &source);
    ASSERT_TRUE(copy);
    // Both elements name one copy: the map of the copy spans the whole array.
    const CPDFObjRef copied(next, 0);
    EXPECT_EQ(Write(*copy), "[" + RefText(copied) + " " + RefText(copied) + "]");
    CPDFObject* copiedObject = target.GetObj(copied);
    ASSERT_TRUE(copiedObject);
    EXPECT_TRUE(copiedObject->IsA(CPDFObject::kString));
    EXPECT_FALSE(target.HasObj(CPDFObjRef(next + 1, 0)));
}

namespace {

// One element of a test array: a reference to object ref of a document, or a number.
struct Element
{
    bool isRef = false;
    CPDFObjRef ref;
    int value = 0;
};

// The objects that test arrays point to, registered once per document.
std::vector<CPDFObjRef> RegisterTargets(CPDFDoc& doc, int count)
{
    std::vector<CPDFObjRef> targets;
    for (int i = 0; i < count; ++i) {
        CPDFObjRef reference;
        EXPECT_TRUE(doc.RegistObj(std::make_unique<CPDFInt>(1000 + i), &reference));
        targets.push_back(reference);
    }
    return targets;
}

// count elements: every third a reference pushed as a reference, every third
// one handed over as an atom, the others numbers; a reference whose generation
// does not fit a packed word comes last.
std::vector<Element> MakeElements(int count, const std::vector<CPDFObjRef>& targets)
{
    std::vector<Element> elements(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Element& element = elements[static_cast<size_t>(i)];
        element.isRef = i % 3 != 1;
        element.ref = targets[static_cast<size_t>(i) % targets.size()];
        element.value = i;
    }
    if (count > 0) {
        elements.back().isRef = true;
        elements.back().ref = CPDFObjRef(7, 70000);
    }
    return elements;
}

// Pushes element: a reference by PushRef (packable) unless asAtom, which
// hands every reference over as a heap atom.
bool Push(CPDFArray& array, const Element& element, int index, bool asAtom, bool atEnd = true)
{
    if (!element.isRef)
        return array.PushObj(nullptr, std::make_unique<CPDFInt>(element.value), false, nullptr, atEnd);
    if (asAtom || index % 3 == 2)
        return array.PushAtom(std::make_unique<CPDFObjRef>(element.ref), atEnd);
    return array.PushRef(element.ref, atEnd);
}

void Fill(CPDFArray& array, const std::vector<Element>& elements, bool asAtom)
{
    for (size_t i = 0; i < elements.size(); ++i)
        ASSERT_TRUE(Push(array, elements[i], static_cast<int>(i), asAtom)) << i;
}

// Every element of array reads back as elements says, by GetRef and GetObj
// (resolved through doc when given).
void ExpectElements(const CPDFArray& array, const std::vector<Element>& elements, CPDFDoc* doc, const char* what)
{
    ASSERT_EQ(array.GetCount(), static_cast<int>(elements.size())) << what;
    for (int i = 0; i < array.GetCount(); ++i) {
        const Element& element = elements[static_cast<size_t>(i)];
        CPDFObjRef reference;
        ASSERT_EQ(array.GetRef(i, &reference), element.isRef) << what << " " << i;
        CPDFObjRef resolved;
        CPDFObject* object = array.GetObj(doc, i, &resolved);
        if (!element.isRef) {
            auto* number = ObjectCast<CPDFNumber>(object, CPDFObject::kInteger);
            ASSERT_TRUE(number) << what << " " << i;
            ASSERT_EQ(number->GetInt(), element.value) << what << " " << i;
            ASSERT_FALSE(resolved.IsValid()) << what << " " << i;
            continue;
        }
        ASSERT_EQ(reference, element.ref) << what << " " << i;
        ASSERT_EQ(resolved, element.ref) << what << " " << i;
        if (doc && element.ref.genNum == 0) {
            ASSERT_TRUE(object && object->IsA(CPDFObject::kInteger)) << what << " " << i;
        }
    }
}

// Small arrays, arrays at either side of the spill and well past it.
const int kSizes[] = {10, CPDFArray::kSpillCount, CPDFArray::kSpillCount + 1, 200000};

} // namespace

TEST(CPDFArray, PackedAndSpilledElementsReadAndWriteAsHeapOnes)
{
    for (int size : kSizes) {
        // Each size has its own document: Release lets go of the objects.
        CreatedDoc doc;
        const std::vector<CPDFObjRef> targets = RegisterTargets(doc, 7);
        const std::string what = std::to_string(size);
        const std::vector<Element> elements = MakeElements(size, targets);
        CPDFArray packed, heap;
        Fill(packed, elements, false);
        Fill(heap, elements, true);
        ExpectElements(packed, elements, &doc, what.c_str());
        const std::string written = Write(heap);
        EXPECT_EQ(Write(packed), written) << what;

        // An element asked for as an atom stays the same atom, and changes nothing written.
        for (int index : {0, size / 6 * 3, size - 1}) {
            CPDFAtom* atom = packed.GetAtom(index);
            ASSERT_TRUE(atom && atom->IsRef()) << what << " " << index;
            EXPECT_EQ(*static_cast<CPDFObjRef*>(atom), elements[static_cast<size_t>(index)].ref) << what;
            EXPECT_EQ(packed.GetAtom(index), atom) << what << " " << index;
        }
        EXPECT_EQ(Write(packed), written) << what;
        ExpectElements(packed, elements, nullptr, what.c_str());
        EXPECT_EQ(packed.GetAtom(size), nullptr);
        EXPECT_FALSE(packed.GetRef(-1, nullptr));

        // Release hands every reference to the document, which it needs.
        EXPECT_FALSE(packed.Release(nullptr)) << what;
        EXPECT_TRUE(packed.Release(&doc)) << what;
        EXPECT_TRUE(heap.Release(&doc)) << what;
    }
}

TEST(CPDFArray, TakesRemovesAndPrependsAtEitherEndAndInTheMiddle)
{
    CreatedDoc doc;
    const std::vector<CPDFObjRef> targets = RegisterTargets(doc, 7);
    for (int size : {10, 200000}) {
        const std::string what = std::to_string(size);
        std::vector<Element> elements = MakeElements(size, targets);
        CPDFArray packed, heap;
        Fill(packed, elements, false);
        Fill(heap, elements, true);

        // The middle, the end, the start.
        for (int pick = 0; pick < 3; ++pick) {
            const int count = packed.GetCount();
            const int index = pick == 0 ? count / 2 : pick == 1 ? count - 1 : 0;
            std::unique_ptr<CPDFAtom> taken = packed.TakeAtom(index);
            std::unique_ptr<CPDFAtom> takenHeap = heap.TakeAtom(index);
            const Element& element = elements[static_cast<size_t>(index)];
            ASSERT_TRUE(taken && takenHeap) << what << " " << index;
            ASSERT_EQ(taken->IsRef(), element.isRef) << what << " " << index;
            if (element.isRef) {
                EXPECT_EQ(*static_cast<CPDFObjRef*>(taken.get()), element.ref) << what;
            }
            elements.erase(elements.begin() + index);
        }
        ExpectElements(packed, elements, &doc, what.c_str());

        // Removing a reference deletes the object it names (here one stored by SetObj).
        const int middle = static_cast<int>(elements.size()) / 2;
        CPDFObjRef doomed;
        ASSERT_TRUE(packed.SetObj(&doc, middle, std::make_unique<CPDFInt>(-5), true, &doomed)) << what;
        ASSERT_TRUE(heap.SetAtom(middle, std::make_unique<CPDFObjRef>(doomed))) << what;
        CPDFObjRef stored;
        ASSERT_TRUE(packed.GetRef(middle, &stored));
        EXPECT_EQ(stored, doomed);
        packed.RemoveObj(&doc, middle);
        heap.RemoveObj(nullptr, middle);
        EXPECT_FALSE(doc.HasObj(doomed)) << what;
        elements.erase(elements.begin() + middle);
        for (int index : {static_cast<int>(elements.size()) - 1, 0}) {
            packed.RemoveObj(nullptr, index);
            heap.RemoveObj(nullptr, index);
            elements.erase(elements.begin() + index);
        }

        // Prepends of each kind.
        const Element front[] = {{true, targets[1], 0}, {false, CPDFObjRef(), -3}, {true, targets[2], 0}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Push(packed, front[i], i, false, false)) << what << " " << i;
            ASSERT_TRUE(Push(heap, front[i], i, true, false)) << what << " " << i;
            elements.insert(elements.begin(), front[i]);
        }
        ExpectElements(packed, elements, &doc, what.c_str());
        EXPECT_EQ(Write(packed), Write(heap)) << what;

        packed.RemoveAll();
        EXPECT_TRUE(packed.IsEmpty());
        EXPECT_EQ(Write(packed), "[]");
        ASSERT_TRUE(packed.PushRef(targets[0]));
        EXPECT_EQ(Write(packed), "[" + RefText(targets[0]) + "]");
    }
}

TEST(CPDFArray, PackedAndSpilledArraysCopyBetweenDocumentsAsHeapOnes)
{
    for (int size : {10, 200000}) {
        const std::string what = std::to_string(size);
        CreatedDoc source;
        const std::vector<CPDFObjRef> targets = RegisterTargets(source, 7);
        const std::vector<Element> elements = MakeElements(size, targets);
        CPDFArray packed, heap;
        Fill(packed, elements, false);
        Fill(heap, elements, true);

        // Two targets in one state number their copies alike.
        CreatedDoc target, heapTarget;
        std::unique_ptr<CPDFObject> copy = packed.Duplicate(&target, &source);
        std::unique_ptr<CPDFObject> heapCopy = heap.Duplicate(&heapTarget, &source);
        ASSERT_TRUE(copy && heapCopy) << what;
        EXPECT_EQ(Write(*copy), Write(*heapCopy)) << what;
        auto& copied = static_cast<CPDFArray&>(*copy);
        ASSERT_EQ(copied.GetCount(), size);
        // The last element names an object the source lacks: it became null.
        for (int i = 0; i + 1 < size; ++i) {
            auto* number = ObjectCast<CPDFNumber>(copied.GetObj(&target, i), CPDFObject::kInteger);
            ASSERT_TRUE(number) << what << " " << i;
            ASSERT_EQ(number->GetInt(), elements[static_cast<size_t>(i)].isRef ? 1000 + i % 7 : i) << what;
            ASSERT_EQ(copied.GetRef(i, nullptr), elements[static_cast<size_t>(i)].isRef) << what << " " << i;
        }

        // Without all positions the target keeps the elements it has.
        CPDFArray into, heapInto;
        for (CPDFArray* array : {&into, &heapInto}) {
            ASSERT_TRUE(array->PushObj(nullptr, std::make_unique<CPDFInt>(-1)));
            ASSERT_TRUE(array->PushRef(targets[3]));
        }
        ASSERT_TRUE(packed.DuplicateTo(into, &target, &source, false)) << what;
        ASSERT_TRUE(heap.DuplicateTo(heapInto, &heapTarget, &source, false)) << what;
        EXPECT_EQ(Write(into), Write(heapInto)) << what;
        ASSERT_EQ(into.GetCount(), size);
        CPDFObjRef kept;
        EXPECT_TRUE(into.GetRef(1, &kept) && kept == targets[3]) << what;
    }
}

TEST(CPDFArray, AFailingSpillFileFailsThePushThatMeetsIt)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string savedDir = saved ? saved : "";
    ScopeGuard restore([&] {
        if (saved)
            setenv("TMPDIR", savedDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    });
    setenv("TMPDIR", "/nonexistent/tmp", 1);

    CPDFArray array;
    const int kTried = 400000;
    int pushed = 0;
    while (pushed < kTried && array.PushObj(nullptr, std::make_unique<CPDFInt>(pushed)))
        ++pushed;
    ASSERT_GT(pushed, CPDFArray::kSpillCount);
    ASSERT_LT(pushed, kTried);
    EXPECT_EQ(array.GetCount(), pushed);
    EXPECT_FALSE(array.PushRef(CPDFObjRef(1, 0)));
    EXPECT_FALSE(array.PushRef(CPDFObjRef(1, 0), false));
    EXPECT_EQ(array.GetCount(), pushed);
    auto* last = ObjectCast<CPDFNumber>(array.GetObj(nullptr, pushed - 1), CPDFObject::kInteger);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetInt(), pushed - 1);
}

TEST(CPDFArray, ReadArraysKeepEveryElementInOrderAcrossTheSpillAndInsideEachOther)
{
    // Element i is a reference, an array holding a dictionary, or a number,
    // by i modulo 3; nested values are read while the outer array gathers.
    for (int size : {0, 1, 7, CPDFArray::kSpillCount, CPDFArray::kSpillCount + 1, 2 * CPDFArray::kSpillCount + 5}) {
        std::string text = "[";
        for (int i = 0; i < size; ++i) {
            const std::string n = std::to_string(i);
            text += i % 3 == 0 ? n + " 0 R " : i % 3 == 1 ? "[" + n + " << /K [" + n + " 1 R] >>] " : n + " ";
        }
        text += "]";
        auto array = ParseAs<CPDFArray>(text, CPDFObject::kArray);
        ASSERT_TRUE(array) << size;
        ASSERT_EQ(array->GetCount(), size);
        for (int i : {0, 1, 2, size / 2, CPDFArray::kSpillCount - 1, CPDFArray::kSpillCount, size - 2, size - 1}) {
            if (i < 0 || i >= size)
                continue;
            const std::string what = std::to_string(size) + "[" + std::to_string(i) + "]";
            CPDFObjRef reference;
            if (i % 3 == 0) {
                ASSERT_TRUE(array->GetRef(i, &reference)) << what;
                EXPECT_EQ(reference, CPDFObjRef(i, 0)) << what;
            } else if (i % 3 == 1) {
                auto* inner = ObjectCast<CPDFArray>(array->GetObj(nullptr, i), CPDFObject::kArray);
                ASSERT_TRUE(inner && inner->GetCount() == 2) << what;
                auto* number = ObjectCast<CPDFNumber>(inner->GetObj(nullptr, 0), CPDFObject::kNumber);
                ASSERT_TRUE(number) << what;
                EXPECT_EQ(number->GetInt(), i) << what;
                auto* dict = ObjectCast<CPDFDict>(inner->GetObj(nullptr, 1), CPDFObject::kDictionary);
                ASSERT_TRUE(dict && dict->GetCount() == 1) << what;
                auto* keyed = ObjectCast<CPDFArray>(dict->GetObj(nullptr, "K"), CPDFObject::kArray);
                ASSERT_TRUE(keyed && keyed->GetRef(0, &reference)) << what;
                EXPECT_EQ(reference, CPDFObjRef(i, 1)) << what;
            } else {
                auto* number = ObjectCast<CPDFNumber>(array->GetObj(nullptr, i), CPDFObject::kNumber);
                ASSERT_TRUE(number) << what;
                EXPECT_EQ(number->GetInt(), i) << what;
            }
        }
    }
}

TEST(CPDFArray, AnArrayOrDictionaryReadInPartFailsAndTheNextReadIsWhole)
{
    // A failed read inside nested containers leaves nothing gathered behind.
    for (const char* broken : {"[1 [2 << /A [3 4", "<< /A [1 << /B 2 /C", "[1 << /A 2 >> /x ) ]", "<< /A [1 2] /B )"}) {
        EXPECT_NE(ParseError(broken).code, 0) << broken;
        auto dict = ParseAs<CPDFDict>("<< /Z [5 6] /A << /B 7 >> >>", CPDFObject::kDictionary);
        ASSERT_TRUE(dict) << broken;
        EXPECT_EQ(Write(*dict), Write(*ParseAs<CPDFDict>("<</A<</B 7>>/Z[5 6]>>", CPDFObject::kDictionary)))
            << broken;
        EXPECT_EQ(dict->GetCount(), 2) << broken;
    }
}

namespace {

// A number read as the only element of an array: its text, the text written
// for it, and whether the array keeps it in its word (a plain integer, or a
// plain real whose decimal digits fit the word).
struct ReadNumber
{
    const char* read;
    const char* written;
    bool packed;
};

// True when the element at index is a packed number: GetNumber unpacks it
// into the caller's number instead of handing out one the array holds.
bool HoldsPacked(const CPDFArray& array, int index)
{
    CPDFNumber unpacked;
    return array.GetNumber(index, unpacked) == &unpacked;
}

std::string Bracketed(const std::string& text)
{
    return "[" + text + "]";
}

} // namespace

TEST(CPDFArray, PlainNumbersArePackedAndEveryNumberWritesAsItWasRead)
{
    const ReadNumber cases[] = {
        {"0", "0", true},
        {"17", "17", true},
        {"-42", "-42", true},
        {"+5", "5", true},
        {"007", "7", true},
        // Integral reals have the readings of the integer and write as it does.
        {"1.0", "1", true},
        {"4.", "4", true},
        {"-12.000", "-12", true},
        {"2147483647", "2147483647", true},
        {"-2147483648", "-2147483648", true},
        // Beyond 32 bits the integer reading saturates, as it does for a number made
        // of the real reading: a real held in the word.
        {"2147483648", "2147483648", true},
        {"-2147483649", "-2147483649", true},
        {"99999999999", "99999999999", true},
        {"2.5", "2.5", true},
        {"-0.25", "-0.25", true},
        {".5", "0.5", true},
        {"0.1", "0.1", true},
        {"0.843", "0.843", true},
        {"-150.05", "-150.05", true},
        {"0.00048828125", "0.00048828125", true},
        {"123456789.123456", "123456789.123456", true},
        {"0.000000000000001", "0.000000000000001", true},
        // Up to four decimals below 2^31 are written from the word's digits, the
        // others by the search for the shortest text: both give the text read.
        {"-0.05", "-0.05", true},
        {"0.0001", "0.0001", true},
        {"-0.0007", "-0.0007", true},
        {"12.3400", "12.34", true},
        {"99999.9999", "99999.9999", true},
        {"1000.0001", "1000.0001", true},
        {"214748364.7", "214748364.7", true},
        {"-214748364.7", "-214748364.7", true},
        {"214748364.8", "214748364.8", true},
        {"0.12345", "0.12345", true},
        {"9007199254740991", "9007199254740991", true},
        // Too many decimals, or a mantissa of 2^53 and more: an object of its own.
        {"0.0000000000000001", "0.0000000000000001", false},
        {"0.12345678901234567", "0.12345678901234566", false},
        {"9007199254740992", "9007199254740992", false},
        {"-12345678901234567", "-12345678901234568", false},
        {"100000000000000000000000000000000000000000", "340282346638528859811704183484516925440", false},
        // Negative zero keeps its sign only in an object.
        {"-0", "-0", false},
        {"-0.0", "-0", false},
    };
    for (const ReadNumber& c : cases) {
        const std::string written = Bracketed(c.written);
        auto read = ParseAs<CPDFArray>(Bracketed(c.read), CPDFObject::kArray);
        ASSERT_TRUE(read) << c.read;
        EXPECT_EQ(HoldsPacked(*read, 0), c.packed) << c.read;
        EXPECT_EQ(Write(*read), written) << c.read;
        // Its readings are those of the object read alone, bit for bit.
        auto alone = ParseAs<CPDFNumber>(c.read, CPDFObject::kNumber);
        ASSERT_TRUE(alone) << c.read;
        CPDFNumber unpacked;
        const CPDFNumber* held = read->GetNumber(0, unpacked);
        ASSERT_TRUE(held) << c.read;
        const double heldReal = held->GetRealReading(), aloneReal = alone->GetRealReading();
        EXPECT_EQ(std::memcmp(&heldReal, &aloneReal, sizeof(double)), 0) << c.read;
        EXPECT_EQ(held->GetInt(), alone->GetInt()) << c.read;
        EXPECT_TRUE(held->IsRaw() && held->IsAsRead() && held->GetType() == CPDFObject::kNumber) << c.read;

        // A copy keeps the word and the text.
        std::unique_ptr<CPDFObject> copy = read->Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.read;
        EXPECT_EQ(HoldsPacked(static_cast<CPDFArray&>(*copy), 0), c.packed) << c.read;
        EXPECT_EQ(Write(*copy), written) << c.read;

        // Asked for as an object, the number is the one read: raw, as read, of the plain class.
        auto* number = ObjectCast<CPDFNumber>(read->GetAtom(0), CPDFObject::kNumber);
        ASSERT_TRUE(number) << c.read;
        EXPECT_TRUE(number->IsRaw() && number->IsAsRead()) << c.read;
        EXPECT_EQ(read->GetAtom(0), number) << c.read;
        EXPECT_EQ(read->GetObj(nullptr, 0), number) << c.read;
        EXPECT_FALSE(HoldsPacked(*read, 0)) << c.read;
        EXPECT_EQ(Write(*read), written) << c.read;
        EXPECT_EQ(Write(*number), c.written) << c.read;
        // Its copy is packed again.
        copy = read->Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.read;
        EXPECT_EQ(HoldsPacked(static_cast<CPDFArray&>(*copy), 0), c.packed) << c.read;
        EXPECT_EQ(Write(*copy), written) << c.read;
        auto* copied = ObjectCast<CPDFNumber>(static_cast<CPDFArray&>(*copy).GetAtom(0), CPDFObject::kNumber);
        ASSERT_TRUE(copied) << c.read;
        EXPECT_TRUE(copied->IsRaw() && copied->IsAsRead()) << c.read;

        // Typed numbers of the same readings stay objects and keep their own writing.
        CPDFArray typed;
        ASSERT_TRUE(typed.PushAtom(std::make_unique<CPDFInt>(*number)));
        ASSERT_TRUE(typed.PushAtom(std::make_unique<CPDFReal>(*number)));
        const std::string typedText = Write(typed);
        copy = typed.Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.read;
        EXPECT_FALSE(HoldsPacked(static_cast<CPDFArray&>(*copy), 0) || HoldsPacked(static_cast<CPDFArray&>(*copy), 1))
            << c.read;
        EXPECT_EQ(Write(*copy), typedText) << c.read;
        EXPECT_TRUE(ObjectCast<CPDFInt>(static_cast<CPDFArray&>(*copy).GetAtom(0), CPDFObject::kInteger)) << c.read;
        EXPECT_TRUE(ObjectCast<CPDFReal>(static_cast<CPDFArray&>(*copy).GetAtom(1), CPDFObject::kReal)) << c.read;
    }
}

TEST(CPDFArray, NumbersTheLibraryMadeArePackedWhenCopiedAndWriteAsBefore)
{
    // A number not read from a file writes as the library formats it; a copy
    // of one keeps that, and is neither raw nor as read.
    const struct
    {
        int32_t value;
        const char* written;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-300, "-300"}, {32768, "32768"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) {
        CPDFArray made;
        ASSERT_TRUE(made.PushAtom(std::make_unique<CPDFNumber>(c.value)));
        EXPECT_FALSE(HoldsPacked(made, 0)) << c.value;
        EXPECT_EQ(Write(made), Bracketed(c.written)) << c.value;
        std::unique_ptr<CPDFObject> copy = made.Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.value;
        auto& copied = static_cast<CPDFArray&>(*copy);
        EXPECT_TRUE(HoldsPacked(copied, 0)) << c.value;
        EXPECT_EQ(Write(copied), Bracketed(c.written)) << c.value;
        auto* number = ObjectCast<CPDFNumber>(copied.GetAtom(0), CPDFObject::kNumber);
        ASSERT_TRUE(number) << c.value;
        EXPECT_FALSE(number->IsRaw() || number->IsAsRead()) << c.value;
        EXPECT_EQ(number->GetInt(), c.value);

        // A number that a copy would leave out stays an object the copy leaves out.
        auto* held = ObjectCast<CPDFNumber>(made.GetAtom(0), CPDFObject::kNumber);
        ASSERT_TRUE(held) << c.value;
        held->SetCopyable(false);
        copy = made.Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.value;
        EXPECT_EQ(Write(*copy), "[]") << c.value;
    }
}

// An array holding each of texts as an atom of its own, as arrays held them
// before integers were packed.
std::unique_ptr<CPDFArray> HeapArray(const std::vector<std::string>& texts)
{
    auto array = std::make_unique<CPDFArray>();
    for (const std::string& text : texts) {
        StrLoad in;
        in.Open(text.data(), static_cast<int64_t>(text.size()));
        std::unique_ptr<CPDFAtom> element = CPDFObjRef::Parse(in);
        if (!element)
            element = CPDFObject::SerializeObject(nullptr, in);
        if (!element || !array->PushAtom(std::move(element)))
            return nullptr;
    }
    return array;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + text;
    return Bracketed(joined);
}

TEST(CPDFArray, PackedReferencesPackedIntegersAndObjectsMixAndWriteAsRead)
{
    CreatedDoc doc;
    const std::vector<std::string> mixed = {"1 0 R", "5", "/N", "2.5", "2 0 R", "-4", "(s)", "[6 7 1.0]", "1.0",
                                            "<< /K 8 >>", "2147483648", "true", "null", "0"};
    const std::string written = "[1 0 R 5 /N 2.5 2 0 R -4 (s) [6 7 1] 1 <<\r\n/K 8\r\n>> 2147483648 true\r\nnull 0]";
    const bool packed[] = {false, true, false, true, false, true, false, false, true, false, true, false, false, true};
    // Twenty integers wrap where twenty number objects do.
    const std::vector<std::string> thousands(20, "1000");
    std::string wrapped;
    for (int i = 0; i < 20; ++i)
        wrapped += (i == 0 ? "" : i == 13 ? "\r\n" : " ") + std::string("1000");
    for (const auto& [texts, output] : {std::pair{mixed, written}, std::pair{thousands, Bracketed(wrapped)}}) {
        const std::string input = Joined(texts);
        auto heap = HeapArray(texts);
        ASSERT_TRUE(heap) << input;
        ASSERT_EQ(Write(*heap), output);
        auto read = ParseAs<CPDFArray>(input, CPDFObject::kArray, &doc);
        ASSERT_TRUE(read) << input;
        EXPECT_EQ(Write(*read), output);
        auto copy = OwnerAs<CPDFArray>(read->Duplicate(&doc, &doc));
        ASSERT_TRUE(copy) << input;
        EXPECT_EQ(Write(*copy), output);
        for (int i = 0; i < read->GetCount(); i += 2)
            ASSERT_TRUE(read->GetAtom(i)) << input << " " << i;
        EXPECT_EQ(Write(*read), output);
        EXPECT_EQ(Write(*read->Duplicate(&doc, &doc)), output);
        EXPECT_TRUE(read->Release(&doc));
        EXPECT_TRUE(copy->Release(&doc));
    }

    auto read = ParseAs<CPDFArray>(Joined(mixed), CPDFObject::kArray, &doc);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetCount(), static_cast<int>(std::size(packed)));
    for (int i = 0; i < read->GetCount(); ++i)
        EXPECT_EQ(HoldsPacked(*read, i), packed[i]) << i;
    CPDFObjRef reference;
    EXPECT_TRUE(read->GetRef(0, &reference) && reference == CPDFObjRef(1, 0));
    EXPECT_FALSE(read->GetRef(1, nullptr));
    CPDFNumber unpacked;
    const CPDFNumber* four = read->GetNumber(5, unpacked);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->GetInt(), -4);
    EXPECT_EQ(four->GetReal(), -4.0f);
    EXPECT_EQ(read->GetNumber(0, unpacked), nullptr);
    EXPECT_EQ(read->GetNumber(2, unpacked), nullptr);
    EXPECT_EQ(read->GetNumber(read->GetCount(), unpacked), nullptr);

    // Taken out, a packed integer becomes an object of its own; what stays writes as before.
    std::unique_ptr<CPDFAtom> taken = read->TakeAtom(1);
    auto* five = ObjectCast<CPDFNumber>(taken.get(), CPDFObject::kNumber);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->GetInt(), 5);
    EXPECT_EQ(Write(*five), "5");
    std::vector<std::string> rest = mixed;
    rest.erase(rest.begin() + 1);
    EXPECT_EQ(Write(*read), Write(*HeapArray(rest)));

    // PushNumber copies a number in, packed when plain.
    CPDFArray pushed;
    ASSERT_TRUE(pushed.PushNumber(*five));
    ASSERT_TRUE(pushed.PushNumber(CPDFReal(2.0)));
    ASSERT_TRUE(pushed.PushNumber(CPDFNumber(int32_t(3)), false));
    EXPECT_TRUE(HoldsPacked(pushed, 0) && HoldsPacked(pushed, 1) && !HoldsPacked(pushed, 2));
    EXPECT_EQ(Write(pushed), "[3 5 2]");

    // SetRef puts a reference in place of any element, and only of one that is there.
    ASSERT_TRUE(pushed.SetRef(1, CPDFObjRef(9, 0)));
    ASSERT_TRUE(pushed.SetRef(2, CPDFObjRef(7, 2)));
    EXPECT_FALSE(pushed.SetRef(3, CPDFObjRef(8, 0)));
    EXPECT_FALSE(pushed.SetRef(-1, CPDFObjRef(8, 0)));
    EXPECT_TRUE(pushed.GetRef(1, &reference) && reference == CPDFObjRef(9, 0));
    EXPECT_TRUE(pushed.GetRef(2, &reference) && reference == CPDFObjRef(7, 2));
    EXPECT_EQ(Write(pushed), "[3 9 0 R 7 2 R]");
}

namespace {

// The two readings and the two marks of a number, compared bit for bit.
std::string Readings(const CPDFNumber& number)
{
    const double real = number.GetRealReading();
    uint64_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    return std::to_string(bits) + " " + std::to_string(number.GetInt()) + (number.IsAsRead() ? " read" : "") +
           (number.IsRaw() ? " raw" : "") + " " + number.GetClassName();
}

// Every number of packed has the readings and marks of the same element of heap,
// which holds each as an object of its own; other elements are no numbers in either.
void ExpectSameNumbers(const CPDFArray& packed, const CPDFArray& heap, const std::string& what)
{
    ASSERT_EQ(packed.GetCount(), heap.GetCount()) << what;
    CPDFNumber unpacked, heapUnpacked;
    for (int i = 0; i < packed.GetCount(); ++i) {
        const CPDFNumber* number = packed.GetNumber(i, unpacked);
        const CPDFNumber* heapNumber = heap.GetNumber(i, heapUnpacked);
        ASSERT_EQ(number != nullptr, heapNumber != nullptr) << what << " " << i;
        if (number) {
            ASSERT_EQ(Readings(*number), Readings(*heapNumber)) << what << " " << i;
        }
    }
}

} // namespace

TEST(CPDFArray, PlainRealsHeldInTheirWordsCopyChangeAndWriteAsNumberObjects)
{
    // Reals read from a file and reals the library computed (written with four
    // decimals unless whole), with whether a copy holds each in its word.
    const struct
    {
        std::unique_ptr<CPDFNumber> (*make)();
        bool packed;
        const char* what;
    } cases[] = {
        {[] { return ParseAs<CPDFNumber>("0.843", CPDFObject::kNumber); }, true, "read 0.843"},
        {[] { return ParseAs<CPDFNumber>("-1234.5", CPDFObject::kNumber); }, true, "read -1234.5"},
        {[] { return std::make_unique<CPDFNumber>(0.25); }, true, "computed 0.25"},
        {[] { return std::make_unique<CPDFNumber>(1.23456); }, true, "computed 1.23456"},
        {[] { return std::make_unique<CPDFNumber>(-40000.5); }, true, "computed -40000.5"},
        {[] { return std::make_unique<CPDFNumber>(5e9); }, true, "computed 5e9"},
        // A float's value has too many decimals.
        {[] { return std::make_unique<CPDFNumber>(static_cast<double>(0.1f)); }, false, "computed 0.1f"},
        {[] { return std::make_unique<CPDFNumber>(1e-20); }, false, "computed 1e-20"},
        // Readings that a number made of its real reading would not have.
        {[] {
             auto number = std::make_unique<CPDFNumber>(0.5);
             number->SetReadings(7, 0.5);
             return number;
         },
         false, "integer reading 7 of 0.5"},
        {[] { return std::make_unique<CPDFNumber>(-0.0); }, false, "computed -0"},
        // Typed numbers and numbers with a policy flag of their own keep their objects.
        {[] { return std::unique_ptr<CPDFNumber>(new CPDFReal(0.5)); }, false, "CPDFReal 0.5"},
        {[] { return std::unique_ptr<CPDFNumber>(new CPDFInt(CPDFNumber(2.5))); }, false, "CPDFInt of 2.5"},
        {[] {
             auto number = std::make_unique<CPDFNumber>(0.5);
             number->SetLinearizable(false);
             return number;
         },
         false, "not linearizable 0.5"},
    };
    for (const auto& c : cases) {
        // The heap array holds the number as an object; a copy of it, and the pushed
        // array, hold it packed when it fits.
        CPDFArray heap, pushed;
        ASSERT_TRUE(heap.PushAtom(c.make())) << c.what;
        ASSERT_TRUE(heap.PushAtom(std::make_unique<CPDFNumber>(int32_t(3)))) << c.what;
        ASSERT_TRUE(pushed.PushNumber(*c.make())) << c.what;
        ASSERT_TRUE(pushed.PushNumber(CPDFNumber(int32_t(3)))) << c.what;
        EXPECT_FALSE(HoldsPacked(heap, 0)) << c.what;
        EXPECT_EQ(HoldsPacked(pushed, 0), c.packed) << c.what;
        ExpectSameNumbers(pushed, heap, c.what);
        const std::string written = Write(heap);
        EXPECT_EQ(Write(pushed), written) << c.what;
        std::unique_ptr<CPDFObject> copy = heap.Duplicate(nullptr, nullptr);
        ASSERT_TRUE(copy) << c.what;
        auto& copied = static_cast<CPDFArray&>(*copy);
        EXPECT_EQ(HoldsPacked(copied, 0), c.packed) << c.what;
        ExpectSameNumbers(copied, heap, c.what);
        EXPECT_EQ(Write(copied), written) << c.what;
        CPDFArray into;
        ASSERT_TRUE(copied.DuplicateTo(into, nullptr, nullptr, true)) << c.what;
        EXPECT_EQ(HoldsPacked(into, 0), c.packed) << c.what;
        EXPECT_EQ(Write(into), written) << c.what;

        // Written at the end of a line and among other elements, as the object is.
        for (int i = 0; i < 14; ++i) {
            ASSERT_TRUE(heap.PushAtom(c.make(), i % 2 == 0)) << c.what;
            ASSERT_TRUE(copied.PushNumber(*c.make(), i % 2 == 0)) << c.what;
        }
        ASSERT_TRUE(heap.PushAtom(std::make_unique<CPDFName>("N")));
        ASSERT_TRUE(copied.PushAtom(std::make_unique<CPDFName>("N")));
        EXPECT_EQ(Write(copied), Write(heap)) << c.what;
        ExpectSameNumbers(copied, heap, c.what);

        // Asked for as an object, the element becomes the number it stands for, kept
        // by the array; the copy of that object is packed again.
        auto* object = ObjectCast<CPDFNumber>(copied.GetObj(nullptr, 1), CPDFObject::kNumber | CPDFObject::kInteger |
                                                                                CPDFObject::kReal);
        ASSERT_TRUE(object) << c.what;
        EXPECT_EQ(copied.GetAtom(1), object) << c.what;
        EXPECT_FALSE(HoldsPacked(copied, 1)) << c.what;
        EXPECT_EQ(HoldsPacked(*OwnerAs<CPDFArray>(copied.Duplicate(nullptr, nullptr)), 1), c.packed) << c.what;
        // Changed through that object, it writes its new value.
        auto* heapObject = ObjectCast<CPDFNumber>(heap.GetObj(nullptr, 1), CPDFObject::kNumber |
                                                                                CPDFObject::kInteger | CPDFObject::kReal);
        ASSERT_TRUE(heapObject) << c.what;
        object->SetReadings(2, 2.5);
        heapObject->SetReadings(2, 2.5);
        EXPECT_EQ(Write(copied), Write(heap)) << c.what;

        // Taken out, removed or replaced, a packed element leaves the others as they were.
        std::unique_ptr<CPDFAtom> taken = copied.TakeAtom(0);
        std::unique_ptr<CPDFAtom> heapTaken = heap.TakeAtom(0);
        auto* takenNumber = ObjectCast<CPDFNumber>(taken.get(), CPDFObject::kNumber | CPDFObject::kInteger |
                                                                    CPDFObject::kReal);
        ASSERT_TRUE(takenNumber) << c.what;
        EXPECT_EQ(Readings(*takenNumber), Readings(static_cast<CPDFNumber&>(*heapTaken))) << c.what;
        copied.RemoveObj(nullptr, 3);
        heap.RemoveObj(nullptr, 3);
        ASSERT_TRUE(copied.SetObj(nullptr, 4, std::make_unique<CPDFName>("S")));
        ASSERT_TRUE(heap.SetObj(nullptr, 4, std::make_unique<CPDFName>("S")));
        EXPECT_EQ(Write(copied), Write(heap)) << c.what;
        EXPECT_TRUE(copied.Release(nullptr)) << c.what;
    }

    // A value that is not finite is never packed, and its writing is refused as before.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        CPDFArray array;
        ASSERT_TRUE(array.PushNumber(CPDFNumber(value)));
        EXPECT_FALSE(HoldsPacked(array, 0)) << value;
        EXPECT_EQ(Thrown([&] { Write(array); }).code, 4) << value;
        EXPECT_EQ(Thrown([&] { Write(*array.Duplicate(nullptr, nullptr)); }).code, 4) << value;
    }
}

TEST(CPDFArray, PackedRealsReadAndWriteAcrossTheSpill)
{
    // Reals read as a long array, and the same numbers each an object of its own.
    const int size = CPDFArray::kSpillCount + 100;
    std::string text = "[";
    CPDFArray heap;
    for (int i = 0; i < size; ++i) {
        const std::string number = std::to_string(i / 4) + "." + std::to_string(i % 4 * 25 + 1);
        text += number + " ";
        ASSERT_TRUE(heap.PushAtom(ParseAs<CPDFNumber>(number, CPDFObject::kNumber)));
    }
    text += "]";
    auto read = ParseAs<CPDFArray>(text, CPDFObject::kArray);
    ASSERT_TRUE(read);
    for (int i : {0, 1, CPDFArray::kSpillCount - 1, CPDFArray::kSpillCount, size - 1})
        EXPECT_TRUE(HoldsPacked(*read, i)) << i;
    ExpectSameNumbers(*read, heap, "read");
    const std::string written = Write(heap);
    EXPECT_EQ(Write(*read), written);
    std::unique_ptr<CPDFObject> copy = read->Duplicate(nullptr, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(HoldsPacked(static_cast<CPDFArray&>(*copy), size - 1));
    EXPECT_EQ(Write(*copy), written);

    // Prepended, taken and asked for as objects past the spill, as the heap array is.
    for (CPDFArray* array : {read.get(), &heap}) {
        ASSERT_TRUE(array->PushNumber(CPDFNumber(0.125), false));
        ASSERT_TRUE(array->TakeAtom(CPDFArray::kSpillCount + 7));
        ASSERT_TRUE(array->GetObj(nullptr, size - 2));
    }
    EXPECT_TRUE(HoldsPacked(*read, 0));
    ExpectSameNumbers(*read, heap, "changed");
    EXPECT_EQ(Write(*read), Write(heap));
}
