// The root of the PDF object model: atoms, indirect references, direct objects
// with their type masks and flags, and the scalar values.
#pragma once

#include <cstdint>
#include <memory>
#include "base/Limits.h"
#include "base/SmallBlocks.h"

class CPDFDoc;
class Load;
class PSLoadFacade;
class Store;
enum class ReadFault;

// Key material of the indirect object being read or written: the document key
// followed by three bytes of the object number and two of the generation;
// null when nothing is encrypted. Readers and writers pass it on unchanged.
struct CPDFObjKey
{
    const uint8_t* material = nullptr;
    int bits = 0;

    bool IsSet() const { return material != nullptr; }
};

class CPDFAtom
{
public:
    enum Kind { kIndirect = 1, kDirect = 2 };

    virtual ~CPDFAtom() = 0;

    // A merge row makes and frees its objects by the hundred: their memory comes
    // from the small-block lists. The size given back is the object's own class's,
    // whatever the pointer deleted: the virtual destructor of that class calls this.
    static void* operator new(size_t size) { return SmallBlocks::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { SmallBlocks::Free(block, size); }

    int GetKind() const { return kind_; }
    bool IsRef() const { return kind_ == kIndirect; }
    bool IsObject() const { return kind_ == kDirect; }
    const char* GetCategory() const { return kind_ == kIndirect ? "Indirect Reference" : "Object"; }

protected:
    explicit CPDFAtom(int kind) : kind_(static_cast<uint8_t>(kind)) {}
    CPDFAtom(const CPDFAtom&) = default;
    CPDFAtom& operator=(const CPDFAtom&) = default;

private:
    // One byte: the members of a direct object pack behind it, into the
    // eight bytes that follow the vtable pointer.
    uint8_t kind_;
};

// Inline: every object freed passes through it, and it does nothing.
inline CPDFAtom::~CPDFAtom() = default;

// An indirect reference "n g R"; (-1, -1) when unset.
class CPDFObjRef : public CPDFAtom
{
public:
    CPDFObjRef() : CPDFAtom(kIndirect) {}
    CPDFObjRef(int32_t objNum, int32_t genNum) : CPDFAtom(kIndirect), objNum(objNum), genNum(genNum) {}
    CPDFObjRef(const CPDFObjRef& other) : CPDFAtom(kIndirect), objNum(other.objNum), genNum(other.genNum) {}
    CPDFObjRef& operator=(const CPDFObjRef& other)
    {
        objNum = other.objNum;
        genNum = other.genNum;
        return *this;
    }

    bool IsValid() const { return objNum != -1 && genNum != -1; }
    void Reset() { objNum = genNum = -1; }

    // The most bytes Format writes.
    static constexpr int kMaxText = 25;
    // Writes "n g R" at text, which has room for kMaxText bytes; returns the
    // end of what it wrote.
    char* Format(char* text) const;
    void Serialize(Store& out) const;
    // Reads "n g R" when the next three tokens form one; otherwise moves the
    // input back and returns null.
    static std::unique_ptr<CPDFObjRef> Parse(Load& in);
    // Reads the header "n g obj" of an indirect object at the input's
    // position: two unsigned decimal numbers within 32 bits and the keyword,
    // separated by any white space (line ends and NUL included) or comments.
    // On success header receives the numbers and the input is left right
    // after "obj"; otherwise the input is moved back and false is returned.
    static bool ParseHeader(Load& in, CPDFObjRef& header);

    bool operator<(const CPDFObjRef& other) const
    {
        return objNum != other.objNum ? objNum < other.objNum : genNum < other.genNum;
    }
    bool operator==(const CPDFObjRef& other) const { return objNum == other.objNum && genNum == other.genNum; }
    bool operator!=(const CPDFObjRef& other) const { return !(*this == other); }

    int32_t objNum = -1;
    int32_t genNum = -1;
};

class CPDFObject : public CPDFAtom
{
public:
    // Exactly one bit per object: the bit of its own class.
    enum TypeMask : uint32_t {
        kBool = 1,
        kNumber = 2,
        kInteger = 4,
        kReal = 8,
        kString = 16,
        kText = 32,
        kName = 64,
        kArray = 128,
        kDictionary = 256,
        kStream = 512,
        kNull = 1024,
    };

    // How deep arrays and dictionaries may nest in anything the library reads or copies.
    static constexpr int kMaxNesting = Limits::kObjectNesting;
    // Throws code 4 "limitcheck" (method "Serialize") for a container that
    // depth containers enclose when that exceeds kMaxNesting levels.
    static void CheckNesting(const char* className, int depth);

    ~CPDFObject() override = default;

    uint32_t GetType() const { return typeMask_; }
    bool IsA(uint32_t mask) const { return (typeMask_ & mask) != 0; }
    // The name of the object's type ("Dictionary"), for messages.
    const char* GetTypeName() const;
    // The name of the base class of the object's type ("CPDFDict"), for error records.
    const char* GetClassName() const;

    // Set by the readers of PDF syntax on what they fill.
    bool IsRaw() const { return (flags_ & kRawFlag) != 0; }
    void SetRaw(bool raw) { SetFlag(kRawFlag, raw); }
    // Clear: a copy into another document keeps references to this object unchanged.
    bool IsCopyable() const { return (flags_ & kCopyFlag) != 0; }
    void SetCopyable(bool copy) { SetFlag(kCopyFlag, copy); }
    // Clear: a release that is not forced neither writes nor frees this object.
    bool IsReleasable() const { return (flags_ & kReleaseFlag) != 0; }
    void SetReleasable(bool release) { SetFlag(kReleaseFlag, release); }
    bool IsLinearizable() const { return (flags_ & kLinearizeFlag) != 0; }
    void SetLinearizable(bool linearize) { SetFlag(kLinearizeFlag, linearize); }
    void CopyFlagsFrom(const CPDFObject& other)
    {
        flags_ = static_cast<uint8_t>((flags_ & ~kFourFlags) | (other.flags_ & kFourFlags));
    }

    // Writes the object's PDF text; throws CPDFException code 1 on a failed write.
    virtual void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const = 0;
    // A copy of the same class, value and flags (a deep copy into target for
    // containers); null when it cannot be made.
    virtual std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const = 0;
    // Hands everything the object references over to the document's release.
    // Only containers (arrays, dictionaries, streams) hold references: the
    // release of a container's values asks no other object.
    virtual bool Release(CPDFDoc* doc);

    // Reads one direct object; null when the input holds none here. Throws
    // CPDFException on malformed input. depth counts the enclosing containers.
    static std::unique_ptr<CPDFObject> SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(),
                                                       int depth = 0);

    // The one reader of "next token or fail": the next token of in into token
    // (PSLoadFacade::kTokenSize bytes); throws className::method code 4
    // "ioerror" when the input has none, saying what was expected there.
    static void NextToken(Load& in, char* token, ReadFault expected, const char* className,
                          const char* method = "Serialize");
    static void NextToken(PSLoadFacade& in, char* token, ReadFault expected, const char* className,
                          const char* method = "Serialize");

protected:
    explicit CPDFObject(uint32_t typeMask) : CPDFAtom(kDirect), typeMask_(static_cast<uint16_t>(typeMask)) {}
    CPDFObject(const CPDFObject& other) = default;
    CPDFObject& operator=(const CPDFObject& other) = default;

    // Skips white space and comments until neither is next.
    static void SkipBlanks(Load& in);
    // Throws code 4 "invalidtoken: %s" with the next token, or "ioerror" without one.
    [[noreturn]] static void ThrowNextToken(Load& in, const char* className);
    // Writes a container value: a reference or a direct object.
    static void SerializeAtom(Store& out, const CPDFAtom& atom, const CPDFObjKey& key);
    // A container value as an object: a direct object itself, a reference
    // copied to reference (when given) and resolved through doc (null without one).
    static CPDFObject* ResolveAtom(CPDFAtom* atom, CPDFDoc* doc, CPDFObjRef* reference);
    // Hands a container value to the release: a reference to doc's, a direct object to its own.
    // A scalar, which has nothing to hand over, costs no call.
    static bool ReleaseAtom(CPDFAtom* atom, CPDFDoc* doc)
    {
        if (!atom || (atom->IsObject() && !static_cast<CPDFObject*>(atom)->IsA(kArray | kDictionary | kStream)))
            return true;
        return ReleaseHeld(atom, doc);
    }
    // ReleaseAtom for a reference or a container.
    static bool ReleaseHeld(CPDFAtom* atom, CPDFDoc* doc);

    // Throws code 1 with the store's error text when the store reports an error.
    void CheckStore(Store& out) const;
    // Throws code 1 when the store took fewer bytes than given.
    void CheckWritten(Store& out, long taken, long given) const;
    // Writes length bytes, then CheckWritten.
    void Put(Store& out, const char* text, long length) const;

    // One bit of the flag byte a class may use for a state of its own; the
    // copy constructor copies it, CopyFlagsFrom leaves it.
    bool GetOwnBit() const { return (flags_ & kOwnFlag) != 0; }
    void SetOwnBit(bool on) { SetFlag(kOwnFlag, on); }

private:
    enum : uint8_t { kRawFlag = 1, kCopyFlag = 2, kReleaseFlag = 4, kLinearizeFlag = 8, kOwnFlag = 16 };
    static constexpr uint8_t kFourFlags = kRawFlag | kCopyFlag | kReleaseFlag | kLinearizeFlag;

    void SetFlag(uint8_t flag, bool on) { flags_ = static_cast<uint8_t>(on ? flags_ | flag : flags_ & ~flag); }

    // Behind the atom's kind byte, so the object's own members start at byte
    // 12: a number or a short name takes no more than it must.
    uint8_t flags_ = kCopyFlag | kReleaseFlag | kLinearizeFlag;
    uint16_t typeMask_;
};

class CPDFBool : public CPDFObject
{
public:
    explicit CPDFBool(bool value = false) : CPDFObject(kBool), value_(value) {}

    bool GetValue() const { return value_; }
    void SetValue(bool value) { value_ = value; }

    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    static std::unique_ptr<CPDFBool> SerializeObject(Load& in);
    void Parse(Load& in);

private:
    bool value_;
};

class CPDFNull : public CPDFObject
{
public:
    CPDFNull() : CPDFObject(kNull) {}

    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const override;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    static std::unique_ptr<CPDFNull> SerializeObject(Load& in);
    void Parse(Load& in);
};

// A number with an integer and a real reading of one value. A number read
// from a file remembers that it was read: until a setter changes it, it is
// written as the shortest text that reads back to its real reading, so a
// copied value keeps its precision (0.00048828125 stays that). Numbers the
// library computes are written with four decimals.
class CPDFNumber : public CPDFObject
{
public:
    // Integer readings within this range take their real reading as the value.
    static constexpr int32_t kSmallLimit = 32767;

    CPDFNumber() : CPDFNumber(kNumber) {}
    explicit CPDFNumber(double real);
    explicit CPDFNumber(int32_t integer);

    int32_t GetInt() const { return integer_; }
    // The integer reading without the 32-bit saturation: a whole number beyond
    // 32 bits (a file offset past 2 GiB) is taken from the real reading, exact
    // up to 2^53.
    int64_t GetInt64() const;
    double GetRealReading() const { return real_; }
    // The value as a real quantity: the real reading for small integer
    // readings, else the integer reading.
    float GetReal() const;
    bool IsSmall() const { return integer_ >= -kSmallLimit && integer_ <= kSmallLimit; }
    // True while the number holds the value it was read with.
    bool IsAsRead() const { return GetOwnBit(); }
    void SetReadings(int32_t integer, double real)
    {
        integer_ = integer;
        real_ = real;
        SetOwnBit(false);
    }
    // Takes both readings of other and whether they are as read.
    void CopyValueFrom(const CPDFNumber& other)
    {
        integer_ = other.integer_;
        real_ = other.real_;
        SetOwnBit(other.GetOwnBit());
    }
    // True for a whole number that holds nothing but its value, whether it is
    // as read and whether it is raw: a number of this class (no typed subclass)
    // whose two readings are one 32-bit integer, with the policy flags of a new
    // object. An array keeps such a number in its word instead of as an object.
    bool IsPlainInteger() const;
    // The plain integer of that value and those two marks.
    static CPDFNumber PlainInteger(int32_t value, bool asRead, bool raw);
    // True for a finite number that holds nothing but its real reading and the
    // two marks: of this class, with the policy flags of a new object, and an
    // integer reading that a number made of that real reading gets (negative
    // zero, whose sign only the real reading keeps, is none). An array keeps
    // such a number in its word when its decimal digits fit there.
    bool IsPlainReal() const;
    // The integer reading a number made of real gets: truncated toward zero,
    // saturated to the 32-bit range, 0 for NaN.
    static int32_t IntegerReading(double real)
    {
        if (real >= static_cast<double>(INT32_MAX))
            return INT32_MAX;
        if (real <= static_cast<double>(INT32_MIN))
            return INT32_MIN;
        return real == real ? static_cast<int32_t>(real) : 0;
    }
    // The plain number of that real reading and those two marks, made in place:
    // an array unpacks one for each real it writes.
    static CPDFNumber PlainReal(double value, bool asRead, bool raw)
    {
        CPDFNumber number;
        number.integer_ = IntegerReading(value);
        number.real_ = value;
        number.SetOwnBit(asRead);
        number.SetRaw(raw);
        return number;
    }

    // The most bytes FormatShort writes.
    static constexpr int kShortText = Limits::kTokenSize - 1;
    // Writes the text Serialize writes at text, which has room for kShortText
    // bytes, and returns its end; null for a computed real that is not whole
    // and for a value that is not finite, which only Serialize writes or refuses.
    char* FormatShort(char* text) const;
    // What FormatShort writes for a number of this class (no typed subclass) with
    // these readings, made of nothing: an array writes the reals it holds in its
    // words so.
    static char* FormatShortOf(int32_t integer, double real, bool asRead, char* text);
    // One writer for the three number classes, told apart by their type bit.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const final;
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    static std::unique_ptr<CPDFNumber> SerializeObject(Load& in);
    void Parse(Load& in);

protected:
    explicit CPDFNumber(uint32_t typeMask) : CPDFObject(typeMask) {}
    // Writes text and checks the count the store took.
    void WriteText(Store& out, const char* text) const;
    // Writes the real reading with four decimals, what FormatShort leaves to it.
    // A value that is not finite is refused with code 4 "undefinedresult".
    void WriteReal(Store& out) const;

    int32_t integer_ = 0;
    double real_ = 0.0;
    // Whether the number holds the value it was read with is the object's own bit.
};

// A number always written as its integer reading.
class CPDFInt : public CPDFNumber
{
public:
    CPDFInt() : CPDFNumber(kInteger) {}
    explicit CPDFInt(int32_t value);
    explicit CPDFInt(const CPDFNumber& number);

    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// A number always written as its real reading.
class CPDFReal : public CPDFNumber
{
public:
    CPDFReal() : CPDFNumber(kReal) {}
    explicit CPDFReal(double value);
    explicit CPDFReal(const CPDFNumber& number);

    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// Checked downcasts by type mask; null when obj is null or of another class.
template <class T>
T* ObjectCast(CPDFAtom* atom, uint32_t mask)
{
    if (!atom || !atom->IsObject())
        return nullptr;
    auto* obj = static_cast<CPDFObject*>(atom);
    return obj->IsA(mask) ? static_cast<T*>(obj) : nullptr;
}

// The one way ownership changes its static type: an owner of an object whose
// class the caller has checked (by type mask, or because it made it) becomes
// an owner of that class. The object and its allocation stay the same.
template <class To, class From>
std::unique_ptr<To> OwnerAs(std::unique_ptr<From> owner)
{
    return std::unique_ptr<To>(static_cast<To*>(owner.release()));
}
