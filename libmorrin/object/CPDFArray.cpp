// PDF arrays: element words, accessors, copying between documents, reading and writing.
#include "CPDFArray.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "CPDFCopyScope.h"
#include "CPDFException.h"
#include "base/Exception.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PagedWords.h"
#include "base/ScopeGuard.h"
#include "base/Store.h"
#include "object/CPDFDocHost.h"

// The words of a spilled array, and the atoms among them, kept apart so that
// destroying the array frees them without reading the file back.
struct CPDFArray::Spill
{
    PagedWords words;
    std::unordered_set<CPDFAtom*> atoms;
    // Set once words have begun to move; a file error that stops them half
    // way leaves it set, and the words (some now twice) are not used again.
    bool moving = false;
};

namespace {

// The low two bits of a word: 00 for an atom (0 itself is an empty slot), 01 for
// a packed reference, 11 for a packed integer, 10 for a packed real.
constexpr uint64_t kRefTag = 1;
constexpr uint64_t kRealTag = 2;
constexpr uint64_t kIntegerTag = kRefTag | kRealTag;
constexpr uint64_t kTagBits = kRefTag | kRealTag;
constexpr int kObjNumShift = 2;
constexpr int kGenNumShift = 33;
constexpr uint64_t kObjNumMask = 0x7FFFFFFF;
constexpr uint64_t kGenNumMask = 0xFFFF;
// A packed number: its two marks; an integer's value in the upper half.
constexpr uint64_t kAsReadBit = 4;
constexpr uint64_t kRawBit = 8;
constexpr int kValueShift = 32;
// A packed real is the quotient of a signed whole mantissa, in the bits from
// kMantissaShift up, by the power of ten of the exponent in the four bits below.
// Both are exact doubles, so the one rounding of that division gives the real
// reading back bit for bit (the mantissa is kept below 2^53 for that).
constexpr int kExponentShift = 4;
constexpr uint64_t kExponentMask = 0xF;
constexpr int kMantissaShift = 8;
constexpr double kMantissaBound = 9007199254740992.0; // 2^53
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
static_assert(std::size(kPowersOfTen) == kExponentMask + 1, "one power of ten per exponent");
// The plain buffer grows in steps of kGrowthStep words, and by half its size
// from kGeometricFrom on, so that appending to a long array costs the same for
// the last element as for the first.
constexpr int kGrowthStep = 10;
constexpr int kGeometricFrom = 100;

static_assert(alignof(CPDFAtom) > 3, "an atom's address leaves the two low bits of a word free");

// True for a word that holds its element itself, a reference or a number.
bool IsPacked(uint64_t word)
{
    return (word & kTagBits) != 0;
}

bool IsPackedRef(uint64_t word)
{
    return (word & kTagBits) == kRefTag;
}

bool IsPackedInteger(uint64_t word)
{
    return (word & kTagBits) == kIntegerTag;
}

bool IsPackedReal(uint64_t word)
{
    return (word & kTagBits) == kRealTag;
}

// True for a packed integer or real: its own copy, naming no other object.
bool IsPackedNumber(uint64_t word)
{
    return (word & kRealTag) != 0;
}

// The packed word of reference; false when its numbers do not fit.
bool Pack(const CPDFObjRef& reference, uint64_t& word)
{
    if (reference.objNum < 0 || reference.genNum < 0 || static_cast<uint64_t>(reference.genNum) > kGenNumMask)
        return false;
    word = kRefTag | static_cast<uint64_t>(reference.objNum) << kObjNumShift |
           static_cast<uint64_t>(reference.genNum) << kGenNumShift;
    return true;
}

CPDFObjRef Unpack(uint64_t word)
{
    return CPDFObjRef(static_cast<int32_t>(word >> kObjNumShift & kObjNumMask),
                      static_cast<int32_t>(word >> kGenNumShift & kGenNumMask));
}

uint64_t MarksOf(const CPDFNumber& number)
{
    return (number.IsAsRead() ? kAsReadBit : 0) | (number.IsRaw() ? kRawBit : 0);
}

// The packed word of a plain real whose reading is some whole mantissa over a power
// of ten the word holds (0.843, 150.5); false for any other.
bool PackReal(const CPDFNumber& number, uint64_t& word)
{
    if (!number.IsPlainReal())
        return false;
    const double real = number.GetRealReading();
    for (uint64_t exponent = 0; exponent <= kExponentMask; ++exponent) {
        const double scaled = real * kPowersOfTen[exponent];
        if (!(std::fabs(scaled) < kMantissaBound))
            return false;
        // The nearest whole number (scaled less its truncation is exact below 2^53);
        // the division below judges it.
        auto mantissa = static_cast<int64_t>(scaled);
        const double rest = scaled - static_cast<double>(mantissa);
        mantissa += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
        if (static_cast<double>(mantissa) / kPowersOfTen[exponent] != real)
            continue;
        word = kRealTag | MarksOf(number) | exponent << kExponentShift |
               static_cast<uint64_t>(mantissa) << kMantissaShift;
        return true;
    }
    return false;
}

// The packed word of number; false when it is neither a plain integer nor a plain real that fits.
bool PackNumber(const CPDFNumber& number, uint64_t& word)
{
    if (!number.IsPlainInteger())
        return PackReal(number, word);
    word = kIntegerTag | MarksOf(number) | static_cast<uint64_t>(static_cast<uint32_t>(number.GetInt())) << kValueShift;
    return true;
}

int32_t PackedValue(uint64_t word)
{
    return static_cast<int32_t>(static_cast<uint32_t>(word >> kValueShift));
}

// The real reading of a packed real.
double PackedReal(uint64_t word)
{
    const auto mantissa = static_cast<int64_t>(word) >> kMantissaShift;
    return static_cast<double>(mantissa) / kPowersOfTen[word >> kExponentShift & kExponentMask];
}

// The text of a packed real as read, for the reals of one to four decimals below 2^31
// that most of a file's are (0.843, 150.5): its mantissa's digits with the point set
// by its exponent. That is the shortest text reading back to it, which the real's
// writer finds by its search: the least exponent packs a mantissa without a trailing
// zero, and below 2^31 no shorter text reads back to the same double. text has room
// for CPDFNumber::kShortText bytes. Null for any other word, which takes the
// number's writer.
__attribute__((noinline)) char* FormatPackedDecimal(uint64_t word, char* text)
{
    static constexpr uint32_t kScales[] = {1, 10, 100, 1000, 10000};
    constexpr uint32_t kLastExponent = 4;
    constexpr uint64_t kMagnitudeLimit = uint64_t{1} << 31;
    const auto mantissa = static_cast<int64_t>(word) >> kMantissaShift;
    const auto exponent = static_cast<uint32_t>(word >> kExponentShift & kExponentMask);
    const uint64_t magnitude = mantissa < 0 ? 0 - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
    if ((word & kAsReadBit) == 0 || exponent - 1 >= kLastExponent || magnitude >= kMagnitudeLimit)
        return nullptr;
    const auto units = static_cast<uint32_t>(magnitude);
    const uint32_t fraction = units % kScales[exponent];
    // A mantissa with a trailing zero (zero itself among them) is not the least exponent's.
    if (fraction % 10 == 0)
        return nullptr;
    *text = '-';
    text += mantissa < 0 ? 1 : 0;
    text = NumberText::FormatDecimal(units / kScales[exponent], text);
    *text++ = '.';
    // The decimals as four digits, those past the exponent's in the room behind the end.
    const uint32_t digits = fraction * kScales[kLastExponent - exponent];
    memcpy(text, NumberText::kDigitPairs.text + 2 * (digits / 100), 2);
    memcpy(text + 2, NumberText::kDigitPairs.text + 2 * (digits % 100), 2);
    return text + exponent;
}

// The number of a packed integer or real.
CPDFNumber UnpackNumber(uint64_t word)
{
    const bool asRead = (word & kAsReadBit) != 0;
    const bool raw = (word & kRawBit) != 0;
    if (IsPackedInteger(word))
        return CPDFNumber::PlainInteger(PackedValue(word), asRead, raw);
    return CPDFNumber::PlainReal(PackedReal(word), asRead, raw);
}

// The packed word of atom when it is a reference or a plain number that fits one; false otherwise.
bool PackAtom(const CPDFAtom& atom, uint64_t& word)
{
    if (atom.IsRef())
        return Pack(static_cast<const CPDFObjRef&>(atom), word);
    if (!atom.IsObject() || static_cast<const CPDFObject&>(atom).GetType() != CPDFObject::kNumber)
        return false;
    return PackNumber(static_cast<const CPDFNumber&>(atom), word);
}

// The atom a packed word stands for.
std::unique_ptr<CPDFAtom> Unfold(uint64_t word)
{
    if (IsPackedNumber(word))
        return std::make_unique<CPDFNumber>(UnpackNumber(word));
    return std::make_unique<CPDFObjRef>(Unpack(word));
}

// The atom of a word; null for an empty slot or a packed element.
CPDFAtom* AtomOf(uint64_t word)
{
    return IsPacked(word) ? nullptr : reinterpret_cast<CPDFAtom*>(static_cast<uintptr_t>(word));
}

uint64_t WordOf(const CPDFAtom* atom)
{
    return reinterpret_cast<uintptr_t>(atom);
}

// True when word holds a reference, packed or as an atom; copied to reference when given.
bool RefOfWord(uint64_t word, CPDFObjRef* reference)
{
    if (IsPackedRef(word)) {
        if (reference)
            *reference = Unpack(word);
        return true;
    }
    CPDFAtom* atom = AtomOf(word);
    if (!atom || !atom->IsRef())
        return false;
    if (reference)
        *reference = *static_cast<CPDFObjRef*>(atom);
    return true;
}

// The capacity of a plain buffer that must hold needed words (at most kSpillCount).
int GrownCapacity(int capacity, int needed)
{
    int64_t linear = (static_cast<int64_t>(needed) + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    int64_t geometric = static_cast<int64_t>(capacity) + capacity / 2;
    int64_t grown = capacity < kGeometricFrom || geometric < needed ? linear : geometric;
    return static_cast<int>(std::min<int64_t>(grown, CPDFArray::kSpillCount));
}

} // namespace

CPDFArray::CPDFArray() : CPDFObject(kArray) {}

CPDFArray::~CPDFArray()
{
    DeleteAtoms();
}

// ---- element words

uint64_t CPDFArray::ReadWord(int index) const
{
    if (elements_.spill) {
        if (elements_.spill->moving)
            throw Exception("CPDFArray", "ReadWord", kSystemError, "the elements were left half moved");
        return elements_.spill->words.Get(index);
    }
    return elements_.words[static_cast<size_t>(index)];
}

void CPDFArray::WriteWord(int index, uint64_t word) const
{
    if (elements_.spill) {
        if (elements_.spill->moving)
            throw Exception("CPDFArray", "WriteWord", kSystemError, "the elements were left half moved");
        elements_.spill->words.Set(index, word);
        return;
    }
    elements_.words[static_cast<size_t>(index)] = word;
}

bool CPDFArray::FetchSpilledWord(int index, uint64_t& word) const
{
    return FailSoft([&] {
        word = ReadWord(index);
        return true;
    });
}

// Makes room for one more word: the plain buffer grows, or the words spill
// once there are kSpillCount of them.
void CPDFArray::MakeRoom()
{
    Elements& elements = elements_;
    if (elements.count == INT_MAX)
        throw Exception("CPDFArray", "MakeRoom", kInternalError, "too many elements");
    if (elements.spill || elements.count < elements.capacity)
        return;
    if (elements.count >= kSpillCount) {
        SpillWords();
        return;
    }
    int capacity = GrownCapacity(elements.capacity, elements.count + 1);
    auto words = MakeWords(static_cast<size_t>(capacity));
    if (elements.count > 0)
        std::memcpy(words.get(), elements.words.get(), static_cast<size_t>(elements.count) * sizeof(uint64_t));
    elements.words = std::move(words);
    elements.capacity = capacity;
}

CPDFArray::Words CPDFArray::MakeWords(size_t count)
{
    Words words = MakeUnfilledWords(count);
    std::memset(words.get(), 0, count * sizeof(uint64_t));
    return words;
}

CPDFArray::Words CPDFArray::MakeUnfilledWords(size_t count)
{
    if (count > SIZE_MAX / sizeof(uint64_t) - 1)
        throw std::bad_array_new_length();
    const size_t bytes = (count + 1) * sizeof(uint64_t);
    auto* block = static_cast<uint64_t*>(SmallBlocks::Allocate(bytes));
    block[0] = bytes;
    return Words(block + 1);
}

void CPDFArray::SpillWords()
{
    Elements& elements = elements_;
    auto spill = std::make_unique<Spill>();
    spill->words.Resize(elements.count);
    for (int index = 0; index < elements.count; ++index) {
        uint64_t word = elements.words[static_cast<size_t>(index)];
        if (word == 0)
            continue;
        spill->words.Set(index, word);
        if (!IsPacked(word))
            spill->atoms.insert(AtomOf(word));
    }
    elements.spill = std::move(spill);
    elements.words.reset();
    elements.capacity = 0;
}

// Puts word before index (MakeRoom first); the following words move up.
void CPDFArray::InsertWord(int index, uint64_t word)
{
    Elements& elements = elements_;
    if (elements.spill) {
        // The count grows last: a file error on the way leaves it as it was.
        Spill& spill = *elements.spill;
        if (spill.moving)
            throw Exception("CPDFArray", "InsertWord", kSystemError, "the elements were left half moved");
        spill.words.Resize(static_cast<int64_t>(elements.count) + 1);
        for (int64_t at = elements.count; at > index; --at) {
            spill.words.Set(at, spill.words.Get(at - 1));
            spill.moving = true;
        }
        spill.words.Set(index, word);
        ++elements.count;
        spill.moving = false;
        return;
    }
    uint64_t* words = elements.words.get();
    std::memmove(words + index + 1, words + index, static_cast<size_t>(elements.count - index) * sizeof(uint64_t));
    words[index] = word;
    ++elements.count;
}

// Takes the word at index out; the following words move down.
uint64_t CPDFArray::EraseWord(int index)
{
    Elements& elements = elements_;
    if (elements.spill) {
        Spill& spill = *elements.spill;
        uint64_t word = ReadWord(index);
        for (int64_t at = index; at + 1 < elements.count; ++at) {
            spill.words.Set(at, spill.words.Get(at + 1));
            spill.moving = true;
        }
        spill.words.Resize(elements.count - 1);
        --elements.count;
        spill.moving = false;
        return word;
    }
    uint64_t* words = elements.words.get();
    uint64_t word = words[index];
    std::memmove(words + index, words + index + 1, static_cast<size_t>(elements.count - index - 1) * sizeof(uint64_t));
    words[elements.count - 1] = 0;
    --elements.count;
    return word;
}

// A spilled array notes the atoms it owns.
void CPDFArray::Adopt(CPDFAtom* atom) const
{
    if (elements_.spill)
        elements_.spill->atoms.insert(atom);
}

// The atom of a word taken out of the array, handed to the caller; null for
// an empty slot or a packed element.
std::unique_ptr<CPDFAtom> CPDFArray::Disown(uint64_t word) const
{
    CPDFAtom* atom = AtomOf(word);
    if (atom && elements_.spill)
        elements_.spill->atoms.erase(atom);
    return std::unique_ptr<CPDFAtom>(atom);
}

// Puts value before index, owned by the array from then on.
bool CPDFArray::InsertAtom(int index, std::unique_ptr<CPDFAtom> value)
{
    return FailSoft([&] {
        MakeRoom();
        Adopt(value.get());
        ScopeGuard forget([&] {
            if (value && elements_.spill)
                elements_.spill->atoms.erase(value.get());
        });
        InsertWord(index, WordOf(value.get()));
        (void)value.release();
        return true;
    });
}

// Puts word (of value, or a packed reference without value) in place of the
// element at index, which is destroyed.
bool CPDFArray::ReplaceWord(int index, uint64_t word, std::unique_ptr<CPDFAtom> value,
                            std::unique_ptr<CPDFAtom>* displaced)
{
    return FailSoft([&] {
        uint64_t old = ReadWord(index);
        if (value)
            Adopt(value.get());
        ScopeGuard forget([&] {
            if (value && elements_.spill)
                elements_.spill->atoms.erase(value.get());
        });
        WriteWord(index, word);
        (void)value.release();
        std::unique_ptr<CPDFAtom> replaced = Disown(old);
        if (displaced)
            *displaced = std::move(replaced);
        return true;
    });
}

// Stores reference before index (insert) or in place of the element there;
// packed when its numbers fit.
bool CPDFArray::StoreRef(int index, bool insert, const CPDFObjRef& reference)
{
    uint64_t word = 0;
    if (!Pack(reference, word)) {
        auto atom = std::make_unique<CPDFObjRef>(reference);
        if (insert)
            return InsertAtom(index, std::move(atom));
        word = WordOf(atom.get());
        return ReplaceWord(index, word, std::move(atom));
    }
    return StorePacked(index, insert, word);
}

bool CPDFArray::StorePacked(int index, bool insert, uint64_t word)
{
    if (!insert)
        return ReplaceWord(index, word, nullptr);
    return FailSoft([&] {
        MakeRoom();
        InsertWord(index, word);
        return true;
    });
}

// Stores an atom that nobody else points to, packed when it fits a word.
bool CPDFArray::StoreOwn(int index, bool insert, std::unique_ptr<CPDFAtom> value)
{
    if (!value)
        return false;
    if (value->IsRef())
        return StoreRef(index, insert, *static_cast<CPDFObjRef*>(value.get()));
    uint64_t word = 0;
    if (PackAtom(*value, word))
        return StorePacked(index, insert, word);
    if (insert)
        return InsertAtom(index, std::move(value));
    word = WordOf(value.get());
    return ReplaceWord(index, word, std::move(value));
}

void CPDFArray::DestroyAll()
{
    DeleteAtoms();
    elements_ = Elements();
}

void CPDFArray::DeleteAtoms() noexcept
{
    const Elements& elements = elements_;
    if (elements.spill) {
        for (CPDFAtom* atom : elements.spill->atoms)
            delete atom;
        return;
    }
    // Freeing an atom leaves the words alone: they are read from one place, and a
    // row's arrays of packed numbers pass with no call.
    const uint64_t* words = elements.words.get();
    const int count = elements.count;
    for (int index = 0; index < count; ++index) {
        const uint64_t word = words[index];
        if (!IsPacked(word))
            delete AtomOf(word);
    }
}

// ---- accessors

CPDFAtom* CPDFArray::GetAtom(int index) const
{
    uint64_t word = 0;
    if (!FetchWord(index, word) || !IsPacked(word))
        return AtomOf(word);
    // Made once: later calls return the same atom.
    return FailSoft([&]() -> CPDFAtom* {
        std::unique_ptr<CPDFAtom> atom = Unfold(word);
        Adopt(atom.get());
        ScopeGuard forget([&] {
            if (atom && elements_.spill)
                elements_.spill->atoms.erase(atom.get());
        });
        WriteWord(index, WordOf(atom.get()));
        return atom.release();
    });
}

bool CPDFArray::GetRef(int index, CPDFObjRef* reference) const
{
    uint64_t word = 0;
    return FetchWord(index, word) && RefOfWord(word, reference);
}

const CPDFNumber* CPDFArray::GetNumber(int index, CPDFNumber& unpacked) const
{
    uint64_t word = 0;
    if (!FetchWord(index, word))
        return nullptr;
    if (IsPackedNumber(word)) {
        unpacked = UnpackNumber(word);
        return &unpacked;
    }
    return ObjectCast<CPDFNumber>(AtomOf(word), kNumber | kInteger | kReal);
}

CPDFObject* CPDFArray::GetObj(CPDFDoc* doc, int index, CPDFObjRef* reference) const
{
    uint64_t word = 0;
    const bool fetched = FetchWord(index, word);
    // A packed reference (most elements looked up are): the document's look-up clears
    // its error code itself, so that is not done twice.
    if (fetched && doc && IsPackedRef(word)) {
        const CPDFObjRef target = Unpack(word);
        if (reference)
            *reference = target;
        return HostOf(doc)->GetObj(target);
    }
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (reference)
        reference->Reset();
    if (!fetched)
        return nullptr;
    if (!IsPacked(word))
        return ResolveAtom(AtomOf(word), doc, reference);
    // A number is handed out as an object, which the array keeps from then on.
    if (IsPackedNumber(word))
        return ResolveAtom(GetAtom(index), doc, reference);
    CPDFObjRef target = Unpack(word);
    return ResolveAtom(&target, doc, reference);
}

bool CPDFArray::SetAtom(int index, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced)
{
    if (!value || index < 0 || index >= GetCount())
        return false;
    uint64_t word = WordOf(value.get());
    return ReplaceWord(index, word, std::move(value), displaced);
}

bool CPDFArray::PushAtom(std::unique_ptr<CPDFAtom> value, bool atEnd)
{
    if (!value)
        return false;
    return InsertAtom(atEnd ? GetCount() : 0, std::move(value));
}

bool CPDFArray::SetRef(int index, const CPDFObjRef& reference)
{
    if (index < 0 || index >= GetCount())
        return false;
    return StoreRef(index, false, reference);
}

bool CPDFArray::PushRef(const CPDFObjRef& reference, bool atEnd)
{
    return StoreRef(atEnd ? GetCount() : 0, true, reference);
}

bool CPDFArray::PushNumber(const CPDFNumber& number, bool atEnd)
{
    const int index = atEnd ? GetCount() : 0;
    uint64_t word = 0;
    if (PackNumber(number, word))
        return StorePacked(index, true, word);
    std::unique_ptr<CPDFObject> copy = number.Duplicate(nullptr, nullptr);
    return copy && InsertAtom(index, std::move(copy));
}

// Registers value with doc for the indirect forms of SetObj and PushObj; the
// reference it got goes to registered (and reference, when given).
static bool Register(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, CPDFObjRef* reference,
                     CPDFObjRef& registered)
{
    if (!doc)
        return false;
    registered = reference ? *reference : CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(value), &registered))
        return false;
    if (reference)
        *reference = registered;
    return true;
}

bool CPDFArray::SetObj(CPDFDoc* doc, int index, std::unique_ptr<CPDFObject> value, bool indirect,
                       CPDFObjRef* reference)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (!value || index < 0 || index >= GetCount())
        return false;
    if (!indirect)
        return SetAtom(index, std::move(value));
    CPDFObjRef registered;
    return Register(doc, std::move(value), reference, registered) && StoreRef(index, false, registered);
}

bool CPDFArray::PushObj(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference,
                        bool atEnd)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (!value)
        return false;
    if (!indirect)
        return PushAtom(std::move(value), atEnd);
    CPDFObjRef registered;
    return Register(doc, std::move(value), reference, registered) && StoreRef(atEnd ? GetCount() : 0, true, registered);
}

std::unique_ptr<CPDFAtom> CPDFArray::TakeAtom(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return FailSoft([&]() -> std::unique_ptr<CPDFAtom> {
        uint64_t word = EraseWord(index);
        if (IsPacked(word))
            return Unfold(word);
        return Disown(word);
    });
}

void CPDFArray::RemoveObj(CPDFDoc* doc, int index)
{
    if (doc)
        HostOf(doc)->ClearErrorCode();
    if (index < 0 || index >= GetCount())
        return;
    CPDFObjRef target;
    bool isRef = FailSoft([&] {
        uint64_t word = EraseWord(index);
        bool found = RefOfWord(word, &target);
        Disown(word);
        return found;
    });
    if (isRef && doc)
        HostOf(doc)->DeleteObj(target);
}

void CPDFArray::RemoveAll()
{
    DestroyAll();
}

void CPDFArray::SwapElements(CPDFArray& other)
{
    std::swap(elements_, other.elements_);
}

// ---- writing

// The most elements an array written in one piece may have: its room in the store's
// buffer is made for the longest text of each.
constexpr int kPlacedCount = 12;

// The room of one element written in one piece: a space, its longest text and a line end.
constexpr size_t kElementRoom = 1 + std::max(CPDFObjRef::kMaxText, CPDFNumber::kShortText) + 2;

// Writes an array of up to kPlacedCount references and numbers at text, which has
// room for 2 + count * kElementRoom bytes, laid out as Layout lays it out; returns
// the end, or null for any other array (another kind of element, a number without
// a short text), the bytes at text then counting for nothing.
static char* PlaceWords(const uint64_t* words, int count, char* text)
{
    *text++ = '[';
    // The bytes of the current line from its first element; -1 before one.
    int64_t lineBytes = -1;
    for (int index = 0; index < count; ++index) {
        const uint64_t word = words[index];
        if (word == 0)
            continue;
        char* at = lineBytes < 0 ? text : text + 1;
        char* end;
        if (IsPackedRef(word)) {
            end = Unpack(word).Format(at);
        } else if (IsPackedInteger(word)) {
            end = NumberText::FormatDecimal(PackedValue(word), at);
        } else if (IsPackedReal(word)) {
            // The text of the number the word stands for, without making that number.
            end = FormatPackedDecimal(word, at);
            if (!end) {
                const double real = PackedReal(word);
                end = CPDFNumber::FormatShortOf(CPDFNumber::IntegerReading(real), real, (word & kAsReadBit) != 0, at);
            }
            if (!end)
                return nullptr;
        } else {
            const CPDFAtom& atom = *AtomOf(word);
            if (!atom.IsObject() || !static_cast<const CPDFObject&>(atom).IsA(CPDFObject::kNumber | CPDFObject::kInteger |
                                                                               CPDFObject::kReal))
                return nullptr;
            end = static_cast<const CPDFNumber&>(atom).FormatShort(at);
            if (!end)
                return nullptr;
        }
        if (lineBytes < 0) {
            lineBytes = 0;
        } else {
            *text = ' ';
            ++lineBytes;
        }
        lineBytes += end - at;
        text = end;
        if (lineBytes >= CPDFArray::kLineLength) {
            *text++ = '\r';
            *text++ = '\n';
            lineBytes = -1;
        }
    }
    *text++ = ']';
    return text;
}

// PlaceWords straight into the store's buffer; false, with nothing written, for any
// other array or when the buffer cannot make the room.
static bool PlaceArray(Store& out, const uint64_t* words, int count)
{
    if (count > kPlacedCount)
        return false;
    char* text = out.Reserve(static_cast<int64_t>(2 + static_cast<size_t>(count) * kElementRoom));
    if (!text)
        return false;
    char* end = PlaceWords(words, count, text);
    if (!end)
        return false;
    out.Commit(end);
    return true;
}

size_t CPDFArray::GetFormRoom() const
{
    if (elements_.spill || GetCount() > kPlacedCount)
        return 0;
    return 2 + static_cast<size_t>(GetCount()) * kElementRoom;
}

char* CPDFArray::PlaceForm(char* text) const
{
    if (elements_.spill || GetCount() > kPlacedCount)
        return nullptr;
    return PlaceWords(elements_.words.get(), GetCount(), text);
}

void CPDFArray::Serialize(Store& out, const CPDFObjKey& key) const
{
    // Most arrays written are a few numbers or references (a rectangle, a colour, a
    // page's annotations).
    if (!elements_.spill && PlaceArray(out, elements_.words.get(), GetCount())) {
        if (out.HasError())
            CheckStore(out);
        return;
    }
    Layout layout(out, this);
    for (int index = 0; index < GetCount(); ++index) {
        // A page of a spilled array that was never written holds only empty slots.
        if (elements_.spill && index % PagedWords::kPageWords == 0 && elements_.spill->words.IsBlankPage(index)) {
            index = static_cast<int>(std::min<int64_t>(index + PagedWords::kPageWords, GetCount())) - 1;
            continue;
        }
        // Words in memory are read in place: most arrays written are a few numbers.
        uint64_t word = elements_.spill ? ReadWord(index) : elements_.words[static_cast<size_t>(index)];
        if (word == 0)
            continue;
        if (IsPackedRef(word)) {
            layout.Reference(Unpack(word));
            continue;
        }
        if (IsPackedInteger(word)) {
            // A plain integer is written as its digits, as read or not.
            layout.Integer(PackedValue(word));
            continue;
        }
        if (IsPackedReal(word)) {
            // Written by the number's own writer, as the object it stands for would be.
            const CPDFNumber number = UnpackNumber(word);
            if (layout.Number(number))
                continue;
            layout.BeginElement();
            number.Serialize(out, key);
            layout.EndElement();
            continue;
        }
        const CPDFAtom& atom = *AtomOf(word);
        if (atom.IsObject() && static_cast<const CPDFObject&>(atom).IsA(kNumber | kInteger | kReal) &&
            layout.Number(static_cast<const CPDFNumber&>(atom)))
            continue;
        layout.BeginElement();
        SerializeAtom(out, atom, key);
        layout.EndElement();
    }
    layout.Finish();
}

CPDFArray::Layout::Layout(Store& out, const CPDFArray* owner) : out_(out), owner_(owner)
{
    pending_[used_++] = '[';
}

void CPDFArray::Layout::Reference(const CPDFObjRef& reference)
{
    Separate();
    const char* end = reference.Format(pending_ + used_);
    const auto bytes = static_cast<size_t>(end - (pending_ + used_));
    used_ += bytes;
    Measure(static_cast<int64_t>(bytes));
}

void CPDFArray::Layout::Integer(int32_t value)
{
    // A reference's room holds any 32-bit number.
    Separate();
    const char* end = std::to_chars(pending_ + used_, pending_ + sizeof pending_, value).ptr;
    const auto bytes = static_cast<size_t>(end - (pending_ + used_));
    used_ += bytes;
    Measure(static_cast<int64_t>(bytes));
}

bool CPDFArray::Layout::Number(const CPDFNumber& number)
{
    // Formatted in place, behind the blank Separate puts there: room for the
    // longest short text is made first.
    if (used_ + 1 + CPDFNumber::kShortText + 2 > sizeof pending_)
        Flush();
    char* text = pending_ + used_ + (lineBytes_ < 0 ? 0 : 1);
    const char* end = number.FormatShort(text);
    if (!end)
        return false;
    const auto bytes = static_cast<size_t>(end - text);
    Separate(bytes);
    used_ += bytes;
    Measure(static_cast<int64_t>(bytes));
    return true;
}

void CPDFArray::Layout::BeginElement()
{
    Separate();
    Flush();
    elementStart_ = out_.Tell();
}

void CPDFArray::Layout::EndElement()
{
    Measure(out_.Tell() - elementStart_);
}

void CPDFArray::Layout::Finish()
{
    if (used_ + 1 > sizeof pending_)
        Flush();
    pending_[used_++] = ']';
    Flush();
}

void CPDFArray::Layout::Separate(size_t room)
{
    static_assert(sizeof pending_ >= 1 + CPDFNumber::kShortText + 2, "a flushed layout holds any element it formats");
    // Room for a blank, the element and a line end.
    if (used_ + 1 + room + 2 > sizeof pending_)
        Flush();
    if (lineBytes_ < 0) {
        lineBytes_ = 0;
        return;
    }
    pending_[used_++] = ' ';
    ++lineBytes_;
}

void CPDFArray::Layout::Measure(int64_t bytes)
{
    lineBytes_ += bytes;
    if (lineBytes_ >= kLineLength) {
        pending_[used_++] = '\r';
        pending_[used_++] = '\n';
        lineBytes_ = -1;
    }
}

void CPDFArray::Layout::Flush()
{
    if (owner_)
        owner_->Put(out_, pending_, static_cast<long>(used_));
    else
        out_.Write(pending_, static_cast<int64_t>(used_));
    used_ = 0;
}

// ---- copying and releasing

std::unique_ptr<CPDFObject> CPDFArray::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFArray>();
    // A colour of packed numbers takes DuplicateTo's first step here, without its frame.
    if (HoldsPlainNumbers() && CPDFCopyScope::HasRoom()) {
        CopyPlainNumbersTo(*copy);
        return copy;
    }
    if (!DuplicateTo(*copy, target, source, true))
        return nullptr;
    return copy;
}

// Inline: every copy of a rectangle or a colour starts here.
inline int CPDFArray::BeginBlockCopy(CPDFArray& target) const
{
    target.CopyFlagsFrom(*this);
    const int count = GetCount();
    Elements& words = target.elements_;
    if (count > 0 && words.capacity < count) {
        // Filled by the caller up to the count it stores; nothing reads a word beyond it.
        words.words = MakeUnfilledWords(static_cast<size_t>(count));
        words.capacity = count;
    }
    return count;
}

void CPDFArray::CopyPlainNumbersTo(CPDFArray& target) const
{
    const int count = BeginBlockCopy(target);
    if (count > 0)
        std::memcpy(target.elements_.words.get(), elements_.words.get(), static_cast<size_t>(count) * sizeof(uint64_t));
    target.elements_.count = count;
}

bool CPDFArray::DuplicateTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allPositions) const
{
    if (&target == this)
        return false;
    // Numbers, names and strings only (a colour, a dash pattern): nothing to map, so no
    // level of the copy walk of its own, and the words go into one block of their number.
    if (target.GetCount() == 0 && !target.elements_.spill) {
        // Every word a packed number (a rectangle, a colour): the words are their own
        // copies, taken as one block with nothing to test one by one.
        if (HoldsPlainNumbers() && CPDFCopyScope::HasRoom()) {
            CopyPlainNumbersTo(target);
            return true;
        }
        if (HoldsPlainValues() && CPDFCopyScope::HasRoom())
            return ClonePlainTo(target, targetDoc, sourceDoc);
    }
    return CPDFCopyScope::Run(sourceDoc, [&](CPDFCopyScope& scope) {
        target.CopyFlagsFrom(*this);
        // The copy ends as long as the source: it takes one block of that size instead
        // of growing step by step (a copy that keeps its first elements too).
        Elements& words = target.elements_;
        if (words.count <= GetCount() && !words.spill && words.capacity < GetCount() && GetCount() <= kSpillCount) {
            auto block = MakeWords(static_cast<size_t>(GetCount()));
            if (words.count > 0)
                std::memcpy(block.get(), words.words.get(), static_cast<size_t>(words.count) * sizeof(uint64_t));
            words.words = std::move(block);
            words.capacity = GetCount();
        }
        // An empty target takes packed numbers in one block.
        if (words.count == 0 && !words.spill && words.capacity >= GetCount() && HoldsPlainNumbers()) {
            if (GetCount() > 0)
                std::memcpy(words.words.get(), elements_.words.get(), static_cast<size_t>(GetCount()) * sizeof(uint64_t));
            words.count = GetCount();
            return true;
        }
        for (int index = 0; index < GetCount(); ++index) {
            bool present = index < target.GetCount();
            uint64_t word = 0;
            if (!FetchWord(index, word))
                return false;
            if (word == 0 || (!allPositions && present))
                continue;
            // A packed number is its own copy; nothing in it names another object.
            if (IsPackedNumber(word)) {
                if (!target.StorePacked(present ? index : target.GetCount(), !present, word))
                    return false;
                continue;
            }
            CPDFObjRef sourceRef;
            CPDFObject* value = GetObj(sourceDoc, index, &sourceRef);
            std::unique_ptr<CPDFAtom> copy;
            if (!scope.CopyValue(value, sourceRef, targetDoc, sourceDoc, copy))
                return false;
            if (!copy)
                continue;
            if (!target.StoreOwn(present ? index : target.GetCount(), !present, std::move(copy)))
                return false;
        }
        return true;
    });
}

bool CPDFArray::HoldsPlainValues() const
{
    if (elements_.spill)
        return false;
    for (int index = 0; index < elements_.count; ++index) {
        const uint64_t word = elements_.words[static_cast<size_t>(index)];
        if (IsPackedNumber(word))
            continue;
        const CPDFAtom* atom = AtomOf(word);
        if (!atom || !atom->IsObject())
            return false;
        const auto& value = static_cast<const CPDFObject&>(*atom);
        if (value.IsA(kArray | kDictionary | kStream) || !value.IsCopyable())
            return false;
    }
    return true;
}

bool CPDFArray::ClonePlainTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc) const
{
    const int count = BeginBlockCopy(target);
    Elements& words = target.elements_;
    bool errorCleared = false;
    for (int index = 0; index < count; ++index) {
        uint64_t word = elements_.words[static_cast<size_t>(index)];
        if (!IsPackedNumber(word)) {
            // As a look-up of the element would: the source's last error is no longer this copy's.
            if (sourceDoc && !errorCleared)
                HostOf(sourceDoc)->ClearErrorCode();
            errorCleared = true;
            // A plain number held as an object (one handed out by GetObj) is packed
            // straight from its value and marks: its copy would pack to the same word.
            const CPDFAtom& atom = *AtomOf(word);
            if (!PackAtom(atom, word)) {
                std::unique_ptr<CPDFObject> copy = static_cast<const CPDFObject&>(atom).Duplicate(targetDoc, sourceDoc);
                if (!copy)
                    return false;
                // Of the same class, value and flags as atom: it does not pack either.
                word = WordOf(copy.release());
            }
        }
        // Counted as it is stored: the target owns every copy made so far.
        words.words[static_cast<size_t>(words.count++)] = word;
    }
    return true;
}

bool CPDFArray::HoldsPlainNumbers() const
{
    if (elements_.spill)
        return false;
    for (int index = 0; index < elements_.count; ++index) {
        if (!IsPackedNumber(elements_.words[static_cast<size_t>(index)]))
            return false;
    }
    return true;
}

bool CPDFArray::Release(CPDFDoc* doc)
{
    // Most arrays a row writes hold numbers only (a rectangle, a colour): they have
    // nothing to hand over, found in one pass with no call.
    if (!elements_.spill) {
        const uint64_t* words = elements_.words.get();
        const int count = elements_.count;
        int index = 0;
        while (index < count && IsPackedNumber(words[index]))
            ++index;
        if (index == count)
            return true;
    }
    return ReleaseElements(doc);
}

bool CPDFArray::ReleaseElements(CPDFDoc* doc)
{
    try {
        for (int index = 0; index < GetCount(); ++index) {
            // Words in memory are read in place, as Serialize reads them.
            uint64_t word = elements_.spill ? ReadWord(index) : elements_.words[static_cast<size_t>(index)];
            // Only a reference is made an atom to hand over; a number has nothing to.
            if (IsPackedRef(word)) {
                CPDFObjRef target = Unpack(word);
                if (!ReleaseHeld(&target, doc))
                    return false;
                continue;
            }
            if (!ReleaseAtom(AtomOf(word), doc))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---- reading

// The words of the arrays being read on this thread, the innermost last: an
// array gathers its words here while its elements are read and takes them in
// one block of exactly their size at its end (see CPDFDict's gathering).
static std::vector<uint64_t>& GatheredWords()
{
    thread_local std::vector<uint64_t> gathered;
    return gathered;
}

// The most words the gathering keeps room for between two outermost arrays.
constexpr size_t kKeptGatheringRoom = 8192;

// Ends an array's gathering, which began at base: the atoms of the words from at on
// were not taken, and are freed.
static void EndGathering(std::vector<uint64_t>& gathered, size_t base, size_t at)
{
    for (; at < gathered.size(); ++at)
        delete AtomOf(gathered[at]);
    gathered.erase(gathered.begin() + static_cast<std::ptrdiff_t>(base), gathered.end());
    if (base == 0 && gathered.capacity() > kKeptGatheringRoom)
        std::vector<uint64_t>().swap(gathered);
}

bool CPDFArray::TakeGathered(std::vector<uint64_t>& gathered, size_t base)
{
    size_t at = base;
    ScopeGuard rest([&] { EndGathering(gathered, base, at); });
    const size_t count = gathered.size() - base;
    if (count == 0)
        return true;
    if (elements_.count == 0 && !elements_.spill && count <= static_cast<size_t>(kSpillCount)) {
        return FailSoft([&] {
            elements_.words = MakeUnfilledWords(count);
            std::memcpy(elements_.words.get(), gathered.data() + base, count * sizeof(uint64_t));
            elements_.count = elements_.capacity = static_cast<int>(count);
            at = gathered.size();
            return true;
        });
    }
    // Beyond kSpillCount the words go to paged storage one by one.
    while (at < gathered.size()) {
        const uint64_t word = gathered[at++];
        const bool stored = IsPacked(word) ? StorePacked(GetCount(), true, word)
                                           : InsertAtom(GetCount(), std::unique_ptr<CPDFAtom>(AtomOf(word)));
        if (!stored)
            return false;
    }
    return true;
}

void CPDFArray::Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    CheckNesting("CPDFArray", depth);
    int open = in.Get();
    if (open < 0)
        ThrowEndOfData("CPDFArray", "Serialize", ReadFault::kArray);
    if (open != '[')
        ThrowReadFault("CPDFArray", "Serialize", ReadFault::kArray, std::string(1, static_cast<char>(open)));
    SetRaw(true);
    std::vector<uint64_t>& gathered = GatheredWords();
    const size_t base = gathered.size();
    try {
        for (;;) {
            SkipBlanks(in);
            int next = in.Peek();
            if (next < 0)
                ThrowEndOfData("CPDFArray", "Serialize", ReadFault::kArrayEnd);
            if (next == ']') {
                in.Get();
                break;
            }
            // A long array takes what it gathered in batches: its words go to paged
            // storage from kSpillCount on, and must not pile up in memory here.
            if (gathered.size() - base == static_cast<size_t>(kSpillCount) && !TakeGathered(gathered, base))
                ThrowInternal("CPDFArray", "Serialize", "CPDFArray::Push_Back()");
            std::unique_ptr<CPDFAtom> element = CPDFObjRef::Parse(in);
            if (!element)
                element = CPDFObject::SerializeObject(doc, in, key, depth + 1);
            if (!element)
                ThrowNextToken(in, "CPDFArray");
            // A reference or a number that fits a word is kept packed; the gathered word owns an atom.
            uint64_t word = 0;
            if (!PackAtom(*element, word))
                word = WordOf(element.get());
            gathered.push_back(word);
            if (!IsPacked(word))
                (void)element.release();
        }
    } catch (...) {
        // Read in part: the array is given up, so what was read is freed.
        EndGathering(gathered, base, base);
        throw;
    }
    if (!TakeGathered(gathered, base))
        ThrowInternal("CPDFArray", "Serialize", "CPDFArray::Push_Back()");
}

std::unique_ptr<CPDFArray> CPDFArray::SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    auto array = std::make_unique<CPDFArray>();
    array->Parse(doc, in, key, depth);
    return array;
}
