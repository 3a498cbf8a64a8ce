// CPDFAnnotation: the base of every annotation and form-field class, the
// annotation factory with its subtype table, and the shared entries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class CPDFAppearDict;
class CPDFBorderStyle;
class CPDFDate;
class CPDFExData;
class CPDFRect;
class CPDFText;

// An annotation is at the same time its dictionary. Its class fixes a kind
// bit (one per subtype; 0 for unknown subtypes, 0x80000 for form fields) and
// the subtype name. References to annotations are not followed when another
// dictionary is copied, and annotations are not written out early unless a
// page's release marks them.
class CPDFAnnotation : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 9;
    // Kind bits the page copy and the page release tell apart.
    static constexpr uint32_t kLink = 0x2;
    static constexpr uint32_t kPopup = 0x8000;
    static constexpr uint32_t kWidget = 0x80000;

    ~CPDFAnnotation() override;

    uint32_t GetKind() const { return kind_; }
    const char* GetSubtypeName() const { return subtypeName_; }
    // The kind bit of a Subtype value in the subtype table; 0 for others.
    static uint32_t GetSubtypeKind(const char* subtype);
    // The kind bit of dict: its class's when it is typed, else the one its
    // Subtype names (widgets: kWidget), for callers that meet annotations
    // before or without their typing.
    static uint32_t KindOf(CPDFDoc* doc, const CPDFDict& dict);
    // An empty annotation of the subtype class with that kind bit
    // (CPDFUnknownAnnot for 0); null for a kind no subtype class has.
    static std::unique_ptr<CPDFAnnotation> CreateEmpty(uint32_t kind);

    // The typed annotation for a dictionary parsed from doc (form fields
    // first), which takes over its entries; null when it is no annotation or
    // cannot be loaded (parsed then keeps its entries).
    static std::unique_ptr<CPDFAnnotation> CreateAnnotation(CPDFDoc* doc, CPDFDict& parsed);
    // Type absent or /Annot, Rect an array, Page a number (required in FDF).
    static bool IsAnnotation(CPDFDoc* doc, const CPDFDict& dict);

    // Takes over parsed's entries and types the shared ones; lenientForms is
    // handed to the appearance dictionary. False when Rect (or Page in an
    // FDF file) is missing or a child cannot be built; parsed then gets its
    // entries back.
    bool Load(CPDFDoc* doc, CPDFDict& parsed, bool lenientForms);

    virtual bool CreateAppearance() { return true; }
    // Removes AP with every appearance stream it names from the document.
    virtual void RemoveAppearance();
    virtual bool IsCustomStamp() const { return false; }

    // The value of key in the nearest ancestor along Parent (this
    // annotation's own entry is not looked at); the ancestor to holder.
    CPDFObject* FindInherited(const char* key, CPDFObjRef* reference = nullptr, CPDFDict** holder = nullptr) const;
    // The topmost ancestor along Parent; null without Parent.
    CPDFDict* GetRootParent(CPDFObjRef* reference = nullptr) const;
    // Fills copy, owned by target, with every entry of source it lacks but those under leftOut.
    static bool DuplicateAnnot(CPDFAnnotation& copy, const CPDFAnnotation& source, CPDFDoc* target, CPDFDoc* sourceDoc,
                               std::initializer_list<const char*> leftOut = {});

    // ---- shared entries: getters resolve references and write the
    // reference of an indirect value; typed getters return null for a
    // value of another class. Setters return false when the store fails.
    CPDFRect* Get_Rect(CPDFObjRef* reference = nullptr) const;
    bool Set_Rect(std::unique_ptr<CPDFRect> rect, bool indirect = false, CPDFObjRef* reference = nullptr);
    // The own T, else the nearest ancestor's.
    CPDFObject* Get_T() const;
    bool Set_T(std::unique_ptr<CPDFObject> text);
    CPDFDate* Get_M(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_F(CPDFObjRef* reference = nullptr) const;
    bool Set_F(std::unique_ptr<CPDFObject> flags, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFBorderStyle* Get_BS(CPDFObjRef* reference = nullptr) const;
    bool Set_BS(std::unique_ptr<CPDFBorderStyle> style, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFAppearDict* Get_AP(CPDFObjRef* reference = nullptr) const;
    bool Set_AP(std::unique_ptr<CPDFAppearDict> appearance, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_AS() const;
    bool Set_AS(std::unique_ptr<CPDFObject> state);
    CPDFObject* Get_Contents(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_RC(CPDFObjRef* reference = nullptr) const;
    CPDFAnnotation* Get_Popup(CPDFObjRef* reference = nullptr) const;
    // Popup and P are stored as references with the given numbers.
    bool Set_Popup(const CPDFObjRef& popup);
    bool Set_P(const CPDFObjRef& page);
    CPDFDate* Get_CreationDate(CPDFObjRef* reference = nullptr) const;
    CPDFExData* Get_ExData(CPDFObjRef* reference = nullptr) const;

protected:
    CPDFAnnotation(uint32_t kind, const char* subtypeName);

    // IsAnnotation holds, Subtype is the name subtype and, when requiredKey
    // is given, its value is present and of one of requiredTypes.
    static bool IsSubtype(CPDFDoc* doc, const CPDFDict& dict, const char* subtype, const char* requiredKey = nullptr,
                          uint32_t requiredTypes = 0);
    // The loader of a subtype class: the shared entries, then typeOwn, in one
    // frame, so that a failure anywhere gives parsed all its entries back.
    template <class TypeOwn>
    bool LoadWith(CPDFDoc* doc, CPDFDict& parsed, TypeOwn typeOwn)
    {
        return CPDFTyping::Load(*this, doc, parsed, [&] {
            TypeSharedKeys(doc, false);
            typeOwn();
        });
    }
    bool LoadShared(CPDFDoc* doc, CPDFDict& parsed)
    {
        return LoadWith(doc, parsed, [] {});
    }
    // Duplicate of a subtype class: a new Self filled by DuplicateAnnot.
    template <class Self>
    static std::unique_ptr<CPDFObject> DuplicateAs(const Self& self, CPDFDoc* target, CPDFDoc* source)
    {
        auto copy = std::make_unique<Self>();
        if (!DuplicateAnnot(*copy, self, target, source))
            return nullptr;
        return copy;
    }

private:
    void TypeSharedKeys(CPDFDoc* doc, bool lenientForms);

    uint32_t kind_;
    const char* subtypeName_;
};

// The members every subtype class declares: its kind bit and subtype name,
// the constructor, the recogniser IsAnnotSubtype, the loader and Duplicate.
#define VESK_ANNOT_SUBTYPE(Class, Subtype, Kind)                                  \
public:                                                                           \
    static constexpr uint32_t kKind = Kind;                                       \
    static constexpr const char* kSubtype = Subtype;                              \
    Class() : CPDFAnnotation(kKind, kSubtype) {}                                  \
    ~Class() override;                                                            \
    static bool IsAnnotSubtype(CPDFDoc* doc, const CPDFDict& dict);               \
    bool Load(CPDFDoc* doc, CPDFDict& parsed);                                    \
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override

// Defines the destructor, Duplicate and the recogniser, which asks for the
// further entry requiredKey of one of requiredTypes when it is not null.
#define VESK_DEFINE_ANNOT_SUBTYPE(Class, requiredKey, requiredTypes)                           \
    Class::~Class() = default;                                                                 \
    bool Class::IsAnnotSubtype(CPDFDoc* doc, const CPDFDict& dict)                             \
    {                                                                                          \
        return IsSubtype(doc, dict, kSubtype, requiredKey, requiredTypes);                     \
    }                                                                                          \
    std::unique_ptr<CPDFObject> Class::Duplicate(CPDFDoc* target, CPDFDoc* source) const       \
    {                                                                                          \
        return DuplicateAs(*this, target, source);                                             \
    }
