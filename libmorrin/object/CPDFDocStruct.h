// The two bases of typed structures (document-level and data-level, each with
// its owning document and a structure id) and the steps that every typed
// class shares: failure signals, Load's adoption, typing keys, elements and
// entries in place, and Duplicate.
#pragma once

#include <atomic>
#include <memory>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "base/ScopeGuard.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFDict.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"

class CPDFDoc;
class CPDFStream;

// A typed class derives from CPDFDocStruct or CPDFDataStruct first and from
// the object class it is (CPDFDict, CPDFArray, CPDFStream ...) second.
class CPDFTypedStruct
{
public:
    virtual ~CPDFTypedStruct() = 0;

    // The document the structure belongs to; null until Create, Load or Duplicate.
    CPDFDoc* GetOwner() const { return owner_; }
    void SetOwner(CPDFDoc* owner) { owner_ = owner; }
    int GetStructId() const { return structId_; }

protected:
    explicit CPDFTypedStruct(int structId) : structId_(structId) {}
    CPDFTypedStruct(const CPDFTypedStruct&) = default;
    CPDFTypedStruct& operator=(const CPDFTypedStruct&) = default;

private:
    CPDFDoc* owner_ = nullptr;
    int structId_;
};

inline CPDFTypedStruct::~CPDFTypedStruct() = default;

// Base of the catalog, pages, annotations, actions and the other document-level structures.
class CPDFDocStruct : public CPDFTypedStruct
{
protected:
    using CPDFTypedStruct::CPDFTypedStruct;
};

// Base of rectangles, matrices, dates, resources and the other data-level structures.
class CPDFDataStruct : public CPDFTypedStruct
{
protected:
    using CPDFTypedStruct::CPDFTypedStruct;
};

// The type bits of the objects of class T or of a subclass, for the object
// classes that carry their own bit; 0 for any other class.
template <class T>
inline constexpr uint32_t kClassTypes = 0;
template <>
inline constexpr uint32_t kClassTypes<CPDFDict> = CPDFObject::kDictionary | CPDFObject::kStream;
template <>
inline constexpr uint32_t kClassTypes<CPDFStream> = CPDFObject::kStream;
template <>
inline constexpr uint32_t kClassTypes<CPDFArray> = CPDFObject::kArray;
template <>
inline constexpr uint32_t kClassTypes<CPDFName> = CPDFObject::kName;
template <>
inline constexpr uint32_t kClassTypes<CPDFNumber> = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// The typed structure behind an object (or behind another base of it), when
// it is one of class T or of a subclass; null otherwise.
//
// Getters cast every value they return, so the answer comes cheap where it
// can: an object class by the type bits, and a typed class by the last class
// of object found to be one, and the last found not to be one (classes, not
// objects: a class's answer never changes). Only a class not seen before asks
// the run-time type walk.
template <class T, class From>
T* TypedCast(From* object)
{
    using Target = std::remove_cv_t<T>;
    using Source = std::remove_cv_t<From>;
    if constexpr (kClassTypes<Target> != 0 && std::is_base_of_v<CPDFObject, Source>) {
        return object && object->IsA(kClassTypes<Target>) ? static_cast<T*>(object) : nullptr;
    } else if constexpr (std::is_base_of_v<Source, Target> && std::is_polymorphic_v<Source>) {
        if (!object)
            return nullptr;
        // Any thread may store either: each only ever holds a class whose answer it gives.
        static std::atomic<const std::type_info*> isOne{nullptr};
        static std::atomic<const std::type_info*> isNone{nullptr};
        const std::type_info* type = &typeid(*object);
        if (type == isOne.load(std::memory_order_relaxed))
            return static_cast<T*>(object);
        if (type == isNone.load(std::memory_order_relaxed))
            return nullptr;
        T* typed = dynamic_cast<T*>(object);
        (typed ? isOne : isNone).store(type, std::memory_order_relaxed);
        return typed;
    } else {
        return dynamic_cast<T*>(object);
    }
}

// Policy flags of the classes whose copies must not drag the page tree, the
// catalog, outlines or forms into another document.
inline void ClearCopyAndRelease(CPDFObject& object, bool linearize)
{
    object.SetCopyable(false);
    object.SetReleasable(false);
    object.SetLinearizable(linearize);
}

// The steps that typed classes share (kept out of the bases, so that they
// hide no name of a typed class's own file).
//
// Inside Create, Load, Duplicate and the operations built like them, a failing
// step raises a failure signal (ThrowFailed, ThrowEmpty, or a CPDFException of
// a called operation); each such operation ends in one handler (Guard, Load,
// Duplicate) that turns any signal into false or null. Allocation failures
// pass through as std::bad_alloc.
//
// A "make" step, as TypeKey and its siblings take it, is a callable
// (CPDFDoc*, CPDFObject& parsed) -> std::unique_ptr<CPDFObject>: the typed
// child built from the parsed value, or null to keep the value as parsed;
// it raises a signal when the child cannot be built.
class CPDFTyping
{
public:
    // What fails in an operation that has no more to say: the structure itself.
    [[noreturn]] static void ThrowFailed(const char* className, const char* method);
    // The empty failure: a child that cannot be built or stored, a required key missing.
    [[noreturn]] static void ThrowEmpty();

    // Runs operation (returning bool); any failure signal raised in it gives false.
    template <class Operation>
    static auto Guard(Operation operation) -> decltype(operation());

    // Load's frame: records doc as owner of self, takes over parsed's
    // contents (parsed is left empty and loses its parsed mark, so that a
    // link back to it while the keys are typed leaves it alone), then runs
    // typeKeys. On a failure signal parsed gets its contents and mark back
    // and the result is false. Without typeKeys: the Load of a class that
    // types no key.
    template <class Self, class ObjectPart, class TypeKeys>
    static bool Load(Self& self, CPDFDoc* doc, ObjectPart& parsed, TypeKeys typeKeys);
    template <class Self, class ObjectPart>
    static bool Load(Self& self, CPDFDoc* doc, ObjectPart& parsed)
    {
        return Load(self, doc, parsed, [] {});
    }

    // Duplicate's frame: a new Self owned by target holding copies of every
    // entry (or element) of self; null when the copy fails. Stream classes
    // copy their data themselves.
    template <class Self>
    static std::unique_ptr<CPDFObject> Duplicate(const Self& self, CPDFDoc* target, CPDFDoc* source);
    // The same for a stream class, its data copied as stored.
    template <class Self>
    static std::unique_ptr<CPDFObject> DuplicateStream(const Self& self, CPDFDoc* target, CPDFDoc* source);
    // Duplicate's frame for a copy that leaves the entries under excluded
    // out: neither they nor anything they refer to reach target.
    template <class Self>
    static std::unique_ptr<CPDFObject> DuplicateWithout(const Self& self, CPDFDoc* target, CPDFDoc* source,
                                                        std::initializer_list<const char*> excluded);

    // ---- typing values in place

    enum Unresolved { kSkipUnresolved, kFailUnresolved };

    // A looked-up value that is missing: no such element or entry, or one
    // that could not be loaded. A reference to an object the file does not
    // define is the null object, not missing.
    static bool IsMissing(CPDFDoc* doc, const CPDFObject* value, const CPDFObjRef& reference)
    {
        return !value && (!reference.IsValid() || !doc || HostOf(doc)->GetError().code != 0);
    }

    // Types the value under key of holder: looked up with its reference;
    // absent (or unresolvable) skips, or fails when required; a value without
    // the parsed mark or outside types is left; otherwise the child that make
    // builds replaces it under the same key, indirect under the same object
    // number when the value was a reference. Key is a text or a CPDFName.
    template <class Key, class Make>
    static void TypeKey(CPDFDict& holder, CPDFDoc* doc, const Key& key, uint32_t types, Make make,
                        bool required = false);
    // The same for each element of the array under key of holder, stored
    // back at the element's index; an element that cannot be loaded fails, a
    // reference to an object the file does not define is a null and skipped.
    template <class Make>
    static void TypeElements(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make);
    // The same, leaving alone, unloaded, each element for which skip(doc,
    // element) is true; element is the atom the array stores (a reference or
    // a direct value).
    template <class Make, class Skip>
    static void TypeElements(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make, Skip skip);
    // The same for each entry of the dictionary under key of holder, stored
    // back under the entry's own key, in key order.
    template <class Make>
    static void TypeEntries(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make,
                            Unresolved unresolved);

    // ---- make steps

    // A make step building a Child (constructed, then Child::Load with the
    // value as an ObjectPart), when accepts is null or accepts the value; a
    // failed Load fails.
    template <class Child, class ObjectPart = CPDFDict>
    static auto Loaded(bool (*accepts)(CPDFDoc*, const ObjectPart&) = nullptr);
    // A number as read becomes a CPDFInt, or a CPDFReal, with both readings.
    static std::unique_ptr<CPDFObject> IntFromNumber(CPDFDoc* doc, CPDFObject& parsed);
    static std::unique_ptr<CPDFObject> RealFromNumber(CPDFDoc* doc, CPDFObject& parsed);
    // An array of exactly four elements becomes a CPDFRect that takes them over.
    static std::unique_ptr<CPDFObject> RectFromArray(CPDFDoc* doc, CPDFObject& parsed);
    // A number as read that is a whole number (its real reading equals its
    // integer reading and it writes as one) becomes a CPDFInt; any other
    // number stays as read, so that a retyped value never changes.
    static std::unique_ptr<CPDFObject> IntFromWholeNumber(CPDFDoc* doc, CPDFObject& parsed);
    // Whether value is a number as read whose value is the whole number expected.
    static bool IsWholeNumber(const CPDFObject* value, int expected);
    // A string as read becomes a text string (CPDFText) holding the same bytes.
    static std::unique_ptr<CPDFObject> TextFromString(CPDFDoc* doc, CPDFObject& parsed);

    // ---- accessors

    // The value under key, resolved through doc, when it is a T; null otherwise.
    template <class T>
    static T* GetTyped(const CPDFDict& dict, CPDFDoc* doc, const char* key, CPDFObjRef* reference = nullptr)
    {
        return TypedCast<T>(dict.GetObj(doc, key, reference));
    }
    // Stores value under key (registered when indirect); false, never a
    // failure signal, when the dictionary or the document refuses it.
    static bool Set(CPDFDict& dict, CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value,
                    bool indirect = false, CPDFObjRef* reference = nullptr);

    // ---- storing typed children

    // Stores child in place of original, the parsed value found under key
    // (or at index) of holder; indirect under reference when it is valid.
    // Recorded while a Rollback lives, so that a load that fails at any depth
    // gives its parsed values back. Fails when the store fails.
    // The replacements recorded for a child being built: unless the child is
    // stored (Replace), they are forgotten when this ends, for their holders
    // went with the child.
    // A child built of an object that the file gives again (read for this typing, by a
    // revision read from the file) is typed on its own: its load keeps no record beyond
    // its end, and a rollback still open gives the object back by reading it again. A
    // page of 100,000 widgets would otherwise keep records of every value of every
    // widget until the page is typed.
    class Pending
    {
    public:
        Pending();
        // unread: the object under reference was not in memory before value was looked up.
        Pending(CPDFDoc* doc, const CPDFObjRef& reference, bool unread);
        ~Pending();
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        void Stored() { stored_ = true; }
        // Ends typing on its own; true when the child was.
        bool Rejoin();

    private:
        size_t mark_;
        bool stored_ = false;
        bool onItsOwn_ = false;
        int openRollbacks_ = 0;
        std::unordered_set<const CPDFObject*> holders_;
    };
    // Whether reference (the atom, when it is one) names an object that doc holds no
    // copy of in memory yet.
    static bool IsUnread(CPDFDoc* doc, const CPDFObjRef& reference);
    static bool IsUnread(CPDFDoc* doc, const CPDFAtom* atom);
    static void Replace(CPDFDict& holder, CPDFDoc* doc, const CPDFName& key, const CPDFObject& original,
                        std::unique_ptr<CPDFObject> child, CPDFObjRef reference, Pending& pending);
    static void Replace(CPDFArray& holder, CPDFDoc* doc, int index, const CPDFObject& original,
                        std::unique_ptr<CPDFObject> child, CPDFObjRef reference, Pending& pending);

    // The records of the typed children that holder keeps go on in heir, which has taken
    // holder's entries over (a typed object that gives its entries back to the object as
    // read before it is freed), so that a rollback still open gives them back there.
    static void Handover(const CPDFObject& holder, CPDFObject& heir);

    // The replacements made while it lives; unless Keep is called, its end
    // puts back, newest last, the parsed value of each (a typed child gives
    // its contents back to a plain object of the kind that was read).
    class Rollback
    {
    public:
        Rollback();
        ~Rollback();
        Rollback(const Rollback&) = delete;
        Rollback& operator=(const Rollback&) = delete;
        void Keep() { kept_ = true; }

    private:
        size_t mark_;
        bool root_;
        bool kept_ = false;
    };

    // An object that a walk holds while it types what the object leads to:
    // its parsed mark is cleared while this lives and put back at its end, so
    // that a link back to it met on the way leaves it as it stands. Typing it
    // there would move its contents into the typed object that replaces it and
    // leave the walk on an empty one (parked by the hold, never freed under it).
    class Held
    {
    public:
        explicit Held(CPDFObject& object) : object_(object), wasRaw_(object.IsRaw()) { object.SetRaw(false); }
        ~Held() { object_.SetRaw(wasRaw_); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        CPDFObject& object_;
        bool wasRaw_;
    };

    // Counts loads of one family under way inside one another; Over() is
    // true when this one goes beyond limit (the value then stays as read).
    class Depth
    {
    public:
        Depth(int& counter, int limit) : counter_(counter) { over_ = ++counter_ > limit; }
        ~Depth() { --counter_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        bool Over() const { return over_; }

    private:
        int& counter_;
        bool over_;
    };

private:
    // Exchanges the contents of two objects of one class.
    static void Exchange(CPDFDict& self, CPDFDict& other, CPDFDoc* doc);
    static void Exchange(CPDFArray& self, CPDFArray& other, CPDFDoc* doc);
    static void Exchange(CPDFStream& self, CPDFStream& other, CPDFDoc* doc);
};

// ---- templates

template <class Operation>
auto CPDFTyping::Guard(Operation operation) -> decltype(operation())
{
    return FailSoft(operation);
}

template <class Key, class Make>
void CPDFTyping::TypeKey(CPDFDict& holder, CPDFDoc* doc, const Key& key, uint32_t types, Make make,
                              bool required)
{
    Held held(holder);
    CPDFObjRef reference;
    const bool unread = IsUnread(doc, holder.GetAtom(key));
    CPDFObject* value = holder.GetObj(doc, key, &reference);
    if (!value) {
        if (required)
            ThrowEmpty();
        return;
    }
    if (!value->IsRaw() || !value->IsA(types))
        return;
    Pending pending(doc, reference, unread);
    std::unique_ptr<CPDFObject> child = make(doc, *value);
    if (!child)
        return;
    Replace(holder, doc, CPDFName(key), *value, std::move(child), reference, pending);
}

template <class Make>
void CPDFTyping::TypeElements(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make)
{
    TypeElements(holder, doc, key, types, make, [](CPDFDoc*, const CPDFAtom&) { return false; });
}

template <class Make, class Skip>
void CPDFTyping::TypeElements(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make, Skip skip)
{
    Held heldHolder(holder);
    for (int index = 0;; ++index) {
        // Looked up anew for every element: a child's load may replace the array.
        auto* array = ObjectCast<CPDFArray>(holder.GetObj(doc, key), CPDFObject::kArray);
        if (!array || index >= array->GetCount())
            return;
        Held heldArray(*array);
        // A number of another type is left as it stands, packed or not.
        CPDFNumber unpacked;
        const CPDFNumber* number = array->GetNumber(index, unpacked);
        if (number && !number->IsA(types))
            continue;
        // A reference is asked about as it stands: the array keeps it packed.
        CPDFObjRef packed;
        const bool isRef = array->GetRef(index, &packed);
        if (isRef ? skip(doc, packed) : array->GetAtom(index) && skip(doc, *array->GetAtom(index)))
            continue;
        const bool unread = isRef && IsUnread(doc, packed);
        CPDFObjRef reference;
        CPDFObject* value = array->GetObj(doc, index, &reference);
        // An object the file does not define is the null object; one that fails to load fails.
        if (!value && (!doc || HostOf(doc)->GetError().code != 0))
            ThrowEmpty();
        if (!value || !value->IsRaw() || !value->IsA(types))
            continue;
        Pending pending(doc, reference, unread);
        std::unique_ptr<CPDFObject> child = make(doc, *value);
        if (!child)
            continue;
        array = ObjectCast<CPDFArray>(holder.GetObj(doc, key), CPDFObject::kArray);
        if (!array || array->GetObj(doc, index) != value)
            ThrowEmpty();
        Replace(*array, doc, index, *value, std::move(child), reference, pending);
    }
}

template <class Make>
void CPDFTyping::TypeEntries(CPDFDict& holder, CPDFDoc* doc, const char* key, uint32_t types, Make make,
                                  Unresolved unresolved)
{
    Held held(holder);
    auto* dict = ObjectCast<CPDFDict>(holder.GetObj(doc, key), CPDFObject::kDictionary);
    if (!dict)
        return;
    std::vector<CPDFName> names;
    for (const auto& entry : dict->GetEntries())
        names.push_back(entry.first);
    for (const CPDFName& name : names) {
        dict = ObjectCast<CPDFDict>(holder.GetObj(doc, key), CPDFObject::kDictionary);
        if (!dict)
            return;
        TypeKey(*dict, doc, name, types, make, unresolved == kFailUnresolved);
    }
}

template <class Child, class ObjectPart>
auto CPDFTyping::Loaded(bool (*accepts)(CPDFDoc*, const ObjectPart&))
{
    return [accepts](CPDFDoc* doc, CPDFObject& value) -> std::unique_ptr<CPDFObject> {
        auto* parsed = dynamic_cast<ObjectPart*>(&value);
        if (!parsed || (accepts && !accepts(doc, *parsed)))
            return nullptr;
        auto child = std::make_unique<Child>();
        if (!child->Load(doc, *parsed))
            ThrowEmpty();
        return child;
    };
}

template <class Self, class ObjectPart, class TypeKeys>
bool CPDFTyping::Load(Self& self, CPDFDoc* doc, ObjectPart& parsed, TypeKeys typeKeys)
{
    // Nothing the load replaces or lets go of is freed before the outermost load of doc ends.
    TableHold hold(doc);
    ObjectPart& part = self;
    self.SetOwner(doc);
    bool wasRaw = parsed.IsRaw();
    Exchange(part, parsed, doc);
    parsed.SetRaw(false);
    auto giveBack = [&] {
        Exchange(part, parsed, doc);
        parsed.SetRaw(wasRaw);
    };
    bool loaded = false;
    ScopeGuard giveBackUnlessLoaded([&] {
        if (!loaded)
            giveBack();
    });
    // Ends before the guard: the children typed so far give their contents back first.
    Rollback rollback;
    try {
        typeKeys();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
    rollback.Keep();
    loaded = true;
    return true;
}

template <class Self>
std::unique_ptr<CPDFObject> CPDFTyping::Duplicate(const Self& self, CPDFDoc* target, CPDFDoc* source)
{
    auto copy = std::make_unique<Self>();
    copy->SetOwner(target);
    bool copied = Guard([&] {
        // Inside a clone within one document (a widget's border style, colours and looks) an
        // empty dictionary takes the entries straight, as DuplicateTo would hand them on.
        if constexpr (std::is_base_of_v<CPDFDict, Self>) {
            if (CPDFCopyScope::KeepsReferences() && copy->IsEmpty())
                return self.CloneAdding(*copy, target, nullptr, nullptr);
        }
        return self.DuplicateTo(*copy, target, source, true);
    });
    if (!copied)
        return nullptr;
    return copy;
}

template <class Self>
std::unique_ptr<CPDFObject> CPDFTyping::DuplicateStream(const Self& self, CPDFDoc* target, CPDFDoc* source)
{
    auto copy = std::make_unique<Self>();
    copy->SetOwner(target);
    bool copied = Guard([&] {
        return self.DuplicateTo(*copy, target, source, true) && copy->DuplicateData(self, target, source);
    });
    if (!copied)
        return nullptr;
    return copy;
}

template <class Self>
std::unique_ptr<CPDFObject> CPDFTyping::DuplicateWithout(const Self& self, CPDFDoc* target, CPDFDoc* source,
                                                         std::initializer_list<const char*> excluded)
{
    auto copy = std::make_unique<Self>();
    copy->SetOwner(target);
    bool copied = Guard([&] { return self.DuplicateTo(*copy, target, source, false, excluded); });
    if (!copied)
        return nullptr;
    return copy;
}

// A key of a typed structure whose value is typed as Type (CPDFObject: as
// read) gets one getter and one setter from one line: VESK_KEY_ACCESSORS in
// the class declaration, VESK_DEFINE_KEY_ACCESSORS in its source file. The
// getter gives null when the value is missing or of another class.
#define VESK_KEY_ACCESSORS(Type, Key)                                      \
    Type* Get_##Key(CPDFObjRef* reference = nullptr) const;                \
    bool Set_##Key(std::unique_ptr<Type> value, bool indirect = false, CPDFObjRef* reference = nullptr)

#define VESK_DEFINE_KEY_ACCESSORS(Class, Type, Key)                                        \
    Type* Class::Get_##Key(CPDFObjRef* reference) const                                    \
    {                                                                                      \
        return TypedCast<Type>(GetObj(GetOwner(), #Key, reference));                       \
    }                                                                                      \
    bool Class::Set_##Key(std::unique_ptr<Type> value, bool indirect, CPDFObjRef* reference) \
    {                                                                                      \
        return SetObj(GetOwner(), #Key, std::move(value), indirect, reference);            \
    }
