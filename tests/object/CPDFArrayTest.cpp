// Arrays: line layout, reader errors, accessors and copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ObjectTestUtil.h"
#include "base/ScopeGuard.h"
#include "pdfdoc/CPDFDoc.h"

using namespace objtest;

static std::string RefText(const CPDFObjRef& reference)
{
    return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
}

// The number the document gives its next new object while it has no free one.
static int32_t NextNumber(const CPDFDoc& doc)
{
    CPDFNumber* size = doc.GetTrailer() ? doc.GetTrailer()->Get_Size() : nullptr;
    return size ? size->GetInt() : -1;
}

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
        {"[-1 2 R]", "invalidtoken: R"},
        {"[1 2", "ioerror"},
        {"[", "ioerror"},
        {"[1 }", "invalidtoken: }"},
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
