// Atoms, references, the reader's dispatch and the scalar values.
#include "CPDFObject.h"

#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "CPDFArray.h"
#include "CPDFDict.h"
#include "CPDFException.h"
#include "CPDFName.h"
#include "CPDFString.h"
#include "base/Load.h"
#include "base/NumberText.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "object/CPDFDocHost.h"

// ---- references

char* CPDFObjRef::Format(char* text) const
{
    // Written for every reference of a document: no format parsing.
    // Each number takes at most kIntDigits bytes (sign included).
    constexpr int kIntDigits = 11;
    static_assert(2 * kIntDigits + 3 <= kMaxText, "two numbers, two blanks and R");
    static constexpr char kFirstGeneration[] = " 0 R";
    static_assert(NumberText::kDecimalSize <= kMaxText, "the object number is written with the room of any number");
    char* end = NumberText::FormatDecimal(objNum, text);
    // Nearly every object of a document is of the first generation.
    if (genNum == 0) {
        memcpy(end, kFirstGeneration, sizeof kFirstGeneration - 1);
        return end + sizeof kFirstGeneration - 1;
    }
    *end++ = ' ';
    end = std::to_chars(end, end + kIntDigits, genNum).ptr;
    *end++ = ' ';
    *end++ = 'R';
    return end;
}

void CPDFObjRef::Serialize(Store& out) const
{
    char text[kMaxText];
    const auto length = static_cast<int64_t>(Format(text) - text);
    if (out.Write(text, length) != length)
        throw CPDFException("CPDFObjRef", "Serialize", kRuntimeLibraryError, out.GetErrorText());
}

static bool StartsWithDigit(const char* token)
{
    return token && token[0] >= '0' && token[0] <= '9';
}

// The leading decimal digits of a token that starts with one, saturated to
// the 32-bit range.
static int32_t LeadingInteger(const char* token)
{
    return NumberText::IntegerValue<int32_t>(token);
}

std::unique_ptr<CPDFObjRef> CPDFObjRef::Parse(Load& in)
{
    int64_t start = in.Tell();
    PSLoadFacade tokens(&in);
    char first[PSLoadFacade::kTokenSize], second[PSLoadFacade::kTokenSize], third[PSLoadFacade::kTokenSize];
    int next = in.Peek();
    // Most values start with no digit: they need no tokens taken and given back.
    bool candidate = (next >= '0' && next <= '9') || PSLoadFacade::IsWhiteSpace(next) || next == '%';
    if (candidate && StartsWithDigit(tokens.GetToken(first)) && StartsWithDigit(tokens.GetToken(second)) &&
        tokens.GetToken(third) && strcmp(third, "R") == 0)
        return std::make_unique<CPDFObjRef>(LeadingInteger(first), LeadingInteger(second));
    // Moving back inside the buffer spares the refill a seek would cost.
    in.Back(in.Tell() - start);
    return nullptr;
}

// The value of a token of decimal digits only; -1 for any other token or
// one beyond 32 bits.
static int64_t UnsignedValue(const char* token)
{
    int64_t value = 0;
    for (const char* p = token; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return *token ? value : -1;
}

bool CPDFObjRef::ParseHeader(Load& in, CPDFObjRef& header)
{
    int64_t start = in.Tell();
    PSLoadFacade tokens(&in);
    char first[PSLoadFacade::kTokenSize], second[PSLoadFacade::kTokenSize], keyword[PSLoadFacade::kTokenSize];
    if (tokens.GetToken(first) && tokens.GetToken(second) && tokens.GetToken(keyword) &&
        strcmp(keyword, "obj") == 0) {
        int64_t objNum = UnsignedValue(first);
        int64_t genNum = UnsignedValue(second);
        if (objNum >= 0 && genNum >= 0) {
            header = CPDFObjRef(static_cast<int32_t>(objNum), static_cast<int32_t>(genNum));
            return true;
        }
    }
    in.Seek(start);
    return false;
}

// ---- direct objects

const char* CPDFObject::GetTypeName() const
{
    // One name per type bit, in the order of the bits.
    static const char* const names[] = {"Bool", "Number", "Integer", "Real",       "String", "Text",
                                        "Name", "Array",  "Dictionary", "Stream", "Null"};
    for (size_t bit = 0; bit < sizeof names / sizeof names[0]; ++bit)
        if (typeMask_ == (1u << bit))
            return names[bit];
    return "Object";
}

bool CPDFObject::Release(CPDFDoc*)
{
    return true;
}

const char* CPDFObject::GetClassName() const
{
    static const struct { uint32_t mask; const char* name; } names[] = {
        {kBool, "CPDFBool"}, {kNumber, "CPDFNumber"}, {kInteger, "CPDFInt"}, {kReal, "CPDFReal"},
        {kString, "CPDFString"}, {kText, "CPDFText"}, {kName, "CPDFName"}, {kArray, "CPDFArray"},
        {kDictionary, "CPDFDict"}, {kStream, "CPDFStream"}, {kNull, "CPDFNull"},
    };
    for (const auto& entry : names)
        if (typeMask_ == entry.mask)
            return entry.name;
    return "CPDFObject";
}

void CPDFObject::CheckNesting(const char* className, int depth)
{
    // Direct values inside one another (a Next chain of direct actions among them)
    // are read by recursion, so their depth is bounded here.
    if (depth >= kMaxNesting)
        ThrowFormat(className, "Serialize",
                    "limitcheck: arrays and dictionaries stand more than %d levels deep inside one object",
                    kMaxNesting);
}

void CPDFObject::CheckStore(Store& out) const
{
    if (out.HasError())
        throw CPDFException(GetClassName(), "Serialize", kRuntimeLibraryError, out.GetErrorText());
}

void CPDFObject::CheckWritten(Store& out, long taken, long given) const
{
    if (taken != given || out.HasError())
        throw CPDFException(GetClassName(), "Serialize", kRuntimeLibraryError, out.GetErrorText());
}

void CPDFObject::SkipBlanks(Load& in)
{
    PSLoadFacade facade(&in);
    while (facade.SkipWhiteSpace() > 0 || facade.SkipComment() > 0) {
    }
}

void CPDFObject::NextToken(PSLoadFacade& in, char* token, ReadFault expected, const char* className,
                           const char* method)
{
    if (!in.GetToken(token))
        ThrowEndOfData(className, method, expected);
}

void CPDFObject::NextToken(Load& in, char* token, ReadFault expected, const char* className, const char* method)
{
    PSLoadFacade facade(&in);
    NextToken(facade, token, expected, className, method);
}

void CPDFObject::ThrowNextToken(Load& in, const char* className)
{
    char token[PSLoadFacade::kTokenSize];
    NextToken(in, token, ReadFault::kValue, className);
    ThrowReadFault(className, "Serialize", ReadFault::kValue, token);
}

void CPDFObject::SerializeAtom(Store& out, const CPDFAtom& atom, const CPDFObjKey& key)
{
    if (atom.IsRef())
        static_cast<const CPDFObjRef&>(atom).Serialize(out);
    else if (atom.IsObject())
        static_cast<const CPDFObject&>(atom).Serialize(out, key);
}

CPDFObject* CPDFObject::ResolveAtom(CPDFAtom* atom, CPDFDoc* doc, CPDFObjRef* reference)
{
    if (!atom)
        return nullptr;
    if (atom->IsObject())
        return static_cast<CPDFObject*>(atom);
    if (!atom->IsRef())
        return nullptr;
    const CPDFObjRef& target = *static_cast<CPDFObjRef*>(atom);
    if (reference)
        *reference = target;
    return doc ? HostOf(doc)->GetObj(target) : nullptr;
}

bool CPDFObject::ReleaseHeld(CPDFAtom* atom, CPDFDoc* doc)
{
    if (atom->IsRef())
        return doc && HostOf(doc)->ReleaseObj(*static_cast<CPDFObjRef*>(atom), false);
    // Only containers hold references: a scalar has nothing to hand over.
    auto* object = static_cast<CPDFObject*>(atom);
    return !atom->IsObject() || !object->IsA(kArray | kDictionary | kStream) || object->Release(doc);
}

void CPDFObject::Put(Store& out, const char* text, long length) const
{
    CheckWritten(out, static_cast<long>(out.Write(text, length)), length);
}

std::unique_ptr<CPDFObject> CPDFObject::SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key, int depth)
{
    SkipBlanks(in);
    int next = in.Peek();
    switch (next) {
    case '<':
        return CPDFDict::SerializeObject(doc, in, key, depth);
    case '[':
        return CPDFArray::SerializeObject(doc, in, key, depth);
    case '/':
        return CPDFName::SerializeObject(in);
    case '(':
        return CPDFString::SerializeObject(in, doc, key, depth);
    case 't':
    case 'f':
        return CPDFBool::SerializeObject(in);
    case 'n':
        return CPDFNull::SerializeObject(in);
    default:
        if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.')
            return CPDFNumber::SerializeObject(in);
        return nullptr;
    }
}

// ---- booleans and null

void CPDFBool::Serialize(Store& out, const CPDFObjKey&) const
{
    out.InsertString(value_ ? "true" : "false");
    CheckStore(out);
}

std::unique_ptr<CPDFObject> CPDFBool::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFBool>(*this);
}

void CPDFBool::Parse(Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    NextToken(in, token, ReadFault::kBoolean, "CPDFBool");
    if (strcmp(token, "true") == 0)
        value_ = true;
    else if (strcmp(token, "false") == 0)
        value_ = false;
    else
        ThrowReadFault("CPDFBool", "Serialize", ReadFault::kBoolean, token);
    SetRaw(true);
}

std::unique_ptr<CPDFBool> CPDFBool::SerializeObject(Load& in)
{
    auto value = std::make_unique<CPDFBool>();
    value->Parse(in);
    return value;
}

void CPDFNull::Serialize(Store& out, const CPDFObjKey&) const
{
    out.InsertString("null");
    CheckStore(out);
}

std::unique_ptr<CPDFObject> CPDFNull::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFNull>(*this);
}

void CPDFNull::Parse(Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    NextToken(in, token, ReadFault::kNull, "CPDFNull");
    if (strcmp(token, "null") != 0)
        ThrowReadFault("CPDFNull", "Serialize", ReadFault::kNull, token);
    SetRaw(true);
}

std::unique_ptr<CPDFNull> CPDFNull::SerializeObject(Load& in)
{
    auto value = std::make_unique<CPDFNull>();
    value->Parse(in);
    return value;
}

// ---- numbers

CPDFNumber::CPDFNumber(double real) : CPDFNumber(kNumber)
{
    integer_ = IntegerReading(real);
    real_ = real;
}

CPDFNumber::CPDFNumber(int32_t integer) : CPDFNumber(kNumber)
{
    integer_ = integer;
    real_ = integer;
}

int64_t CPDFNumber::GetInt64() const
{
    // 2^63 as a double: the first value that no longer fits.
    constexpr double kInt64Bound = 9223372036854775808.0;
    bool saturated = integer_ == INT32_MAX || integer_ == INT32_MIN;
    if (!saturated || !std::isfinite(real_) || std::fabs(real_) >= kInt64Bound)
        return integer_;
    return static_cast<int64_t>(real_);
}

bool CPDFNumber::IsPlainInteger() const
{
    // -0 has the integer reading 0 but is written with its sign when as read.
    const bool negativeZero = real_ == 0.0 && std::signbit(real_);
    return GetType() == kNumber && real_ == static_cast<double>(integer_) && !negativeZero && IsCopyable() &&
           IsReleasable() && IsLinearizable();
}

CPDFNumber CPDFNumber::PlainInteger(int32_t value, bool asRead, bool raw)
{
    CPDFNumber number(value);
    number.SetOwnBit(asRead);
    number.SetRaw(raw);
    return number;
}

bool CPDFNumber::IsPlainReal() const
{
    return GetType() == kNumber && std::isfinite(real_) && integer_ == IntegerReading(real_) &&
           !(real_ == 0.0 && std::signbit(real_)) && IsCopyable() && IsReleasable() && IsLinearizable();
}

float CPDFNumber::GetReal() const
{
    return IsSmall() ? static_cast<float>(real_) : static_cast<float>(integer_);
}

void CPDFNumber::WriteText(Store& out, const char* text) const
{
    long length = static_cast<long>(strlen(text));
    CheckWritten(out, static_cast<long>(out.Write(text, length)), length);
}

void CPDFNumber::WriteReal(Store& out) const
{
    if (!std::isfinite(real_))
        throw CPDFException(GetClassName(), "Serialize", kInvalidFormat,
                            "undefinedresult: a number that is not finite has no form in a PDF file");
    WriteText(out, FormatReal(real_).c_str());
}

// The short text of a number written as its real reading: only one as read has one.
static char* FormatRealReading(int32_t integer, double real, bool asRead, char* text)
{
    if (!asRead || !std::isfinite(real))
        return nullptr;
    // A whole number within 32 bits (most numbers of a file) is its own digits, as
    // the shortest text of its real reading is; negative zero keeps its sign there.
    if (real == static_cast<double>(integer) && (integer != 0 || !std::signbit(real)))
        return NumberText::FormatDecimal(integer, text);
    char* end = FormatShortestReal(real, text);
    return end != text ? end : nullptr;
}

char* CPDFNumber::FormatShort(char* text) const
{
    static_assert(kShortText >= kShortestRealSize && kShortText >= NumberText::kDecimalSize,
                  "the shortest text of a real and any whole number fit");
    switch (GetType()) {
    case kInteger:
        return NumberText::FormatDecimal(IsAsRead() ? GetInt64() : integer_, text);
    case kReal:
        return FormatRealReading(integer_, real_, IsAsRead(), text);
    default:
        return FormatShortOf(integer_, real_, IsAsRead(), text);
    }
}

char* CPDFNumber::FormatShortOf(int32_t integer, double real, bool asRead, char* text)
{
    // A number as read keeps its real reading, which also holds the whole
    // numbers beyond 32 bits that the integer reading cuts. A value that is
    // not finite goes there too, to be refused.
    const bool small = integer >= -kSmallLimit && integer <= kSmallLimit;
    if (!small && !asRead && std::isfinite(real))
        return NumberText::FormatDecimal(integer, text);
    return FormatRealReading(integer, real, asRead, text);
}

void CPDFNumber::Serialize(Store& out, const CPDFObjKey&) const
{
    char text[kShortText];
    if (const char* end = FormatShort(text)) {
        Put(out, text, static_cast<long>(end - text));
        return;
    }
    WriteReal(out);
}

std::unique_ptr<CPDFObject> CPDFNumber::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFNumber>(*this);
}

// The real reading: sign, digits, point, exponent; stops at the first byte
// that does not fit, independent of the C locale. Magnitudes beyond the
// largest float saturate there, values too small for a double read 0.
static double RealReading(const char* token)
{
    const char* p = token;
    if (*p == '+' || *p == '-')
        ++p;
    // Only digits and a point may follow the sign: "inf" and "nan" are no numbers here.
    if (!((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    double value = NumberText::ScanReal(token);
    if (std::fabs(value) > FLT_MAX)
        return value < 0 ? -FLT_MAX : FLT_MAX;
    return value;
}

void CPDFNumber::Parse(Load& in)
{
    char token[PSLoadFacade::kTokenSize];
    NextToken(in, token, ReadFault::kNumber, "CPDFNumber");
    // The integer reading: sign and digits, stopping at the point, saturated
    // to the 32-bit range.
    integer_ = NumberText::IntegerValue<int32_t>(token);
    real_ = RealReading(token);
    SetOwnBit(true);
    SetRaw(true);
}

std::unique_ptr<CPDFNumber> CPDFNumber::SerializeObject(Load& in)
{
    auto value = std::make_unique<CPDFNumber>();
    value->Parse(in);
    return value;
}

CPDFInt::CPDFInt(int32_t value) : CPDFInt()
{
    integer_ = value;
    real_ = value;
}

CPDFInt::CPDFInt(const CPDFNumber& number) : CPDFInt()
{
    CopyValueFrom(number);
}

std::unique_ptr<CPDFObject> CPDFInt::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFInt>(*this);
}

CPDFReal::CPDFReal(double value) : CPDFReal()
{
    CPDFNumber number(value);
    CopyValueFrom(number);
}

CPDFReal::CPDFReal(const CPDFNumber& number) : CPDFReal()
{
    CopyValueFrom(number);
}

std::unique_ptr<CPDFObject> CPDFReal::Duplicate(CPDFDoc*, CPDFDoc*) const
{
    return std::make_unique<CPDFReal>(*this);
}
