// Form fields: the factory, the common entries, the full name, the merge
// into a parent field and the common part of the field copy.
#include "CPDFField.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "interactive/CPDFAction.h"

#include "base/CodePage.h"
#include "base/Load.h"
#include "base/Store.h"
#include "content/CPDFGraphObj.h"
#include "content/CPDFTextOp.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "file/CPDFFileHost.h"
#include "file/CPDFFileStruct.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/CPDFTxField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// Builds a Field from parsed: the annotation's load, then the class's.
template <class Field>
std::unique_ptr<CPDFField> Build(CPDFDoc* doc, CPDFDict& parsed)
{
    bool wasRaw = parsed.IsRaw();
    auto field = std::make_unique<Field>();
    // The annotation's entries hold the widget's AA: its chains are the field's.
    const CPDFAction::ChainOwner chainOwner(doc, *field);
    if (!field->CPDFAnnotation::Load(doc, parsed, true))
        return nullptr;
    if (CPDFTyping::Guard([&] { return field->Load(doc, *field); }))
        return field;
    // The document keeps the parsed dictionary: it gets its entries back.
    CPDFDict& entries = *field;
    parsed.Swap(entries);
    CPDFTyping::Handover(entries, parsed);
    parsed.SetRaw(wasRaw);
    return nullptr;
}

// The catalog of doc: the one at known when that is a catalog (a page copy names both
// documents' catalogs in its page map, which spares a look-up through the trailer for
// each field it copies), else the trailer's Root.
CPDFCatalog* CatalogOf(CPDFDoc* doc, const CPDFObjRef& known = CPDFObjRef())
{
    if (!doc)
        return nullptr;
    if (known.IsValid()) {
        if (auto* catalog = TypedCast<CPDFCatalog>(HostOf(doc)->GetObj(known)))
            return catalog;
    }
    CPDFTrailer* trailer = FileHostOf(doc)->GetTrailer();
    return trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
}

// The interactive form of doc; null without one.
CPDFAcroForm* FormOf(CPDFDoc* doc, const CPDFObjRef& knownCatalog = CPDFObjRef())
{
    CPDFCatalog* catalog = CatalogOf(doc, knownCatalog);
    return catalog ? catalog->Get_AcroForm() : nullptr;
}

// The page map of the page copy that copies from sourceDoc; null outside one.
const CPDFPageRefMap* CopyingPageMap(CPDFDoc* sourceDoc)
{
    return sourceDoc ? HostOf(sourceDoc)->GetPageRefMap() : nullptr;
}

} // namespace

CPDFField::CPDFField(uint32_t fieldKind) : CPDFAnnotation(kWidget, "Widget"), fieldKind_(fieldKind) {}

CPDFField::~CPDFField() = default;

// ---- the factory

std::unique_ptr<CPDFField> CPDFField::CreateField(CPDFDoc* doc, CPDFDict& parsed)
{
    if (CPDFBtnField::IsBtnField(parsed, doc))
        return Build<CPDFBtnField>(doc, parsed);
    if (CPDFChField::IsChField(parsed, doc))
        return Build<CPDFChField>(doc, parsed);
    if (CPDFTxField::IsTxField(parsed, doc))
        return Build<CPDFTxField>(doc, parsed);
    if (CPDFSigField::IsSigField(parsed, doc))
        return Build<CPDFSigField>(doc, parsed);
    return nullptr;
}

std::unique_ptr<CPDFField> CPDFField::CloneWithin(CPDFDoc* doc, const CPDFObjRef& page) const
{
    std::unique_ptr<CPDFField> copy;
    if (fieldKind_ == kButtonField)
        copy = std::make_unique<CPDFBtnField>();
    else if (fieldKind_ == kTextField)
        copy = std::make_unique<CPDFTxField>();
    else if (fieldKind_ == kChoiceField)
        copy = std::make_unique<CPDFChField>();
    else
        return nullptr;
    copy->SetOwner(doc);
    if (!CPDFCopyScope::CloneWithin(*this, *copy, doc, "P", page.IsValid() ? &page : nullptr))
        return nullptr;
    return copy;
}

bool CPDFField::IsWidget(CPDFDoc* doc, const CPDFDict& dict)
{
    if (!IsAnnotation(doc, dict))
        return false;
    auto* subtype = ObjectCast<CPDFName>(dict.GetObj(doc, "Subtype"), kName);
    return subtype && subtype->Is("Widget");
}

bool CPDFField::IsWidgetOfType(CPDFDoc* doc, const CPDFDict& dict, const char* type)
{
    if (!IsWidget(doc, dict))
        return false;
    auto* name = ObjectCast<CPDFName>(InteractiveTyping::FindOwnOrInherited(doc, dict, "FT"), kName);
    return name && name->Is(type);
}

bool CPDFField::LoadFieldKeys(CPDFDict& field, CPDFDoc* doc)
{
    const CPDFAction::ChainOwner chainOwner(doc, field);
    return CPDFTyping::Guard([&] {
        CPDFTyping::TypeKey(field, doc, "T", kString, CPDFTyping::TextFromString);
        CPDFTyping::TypeKey(field, doc, "Ff", kNumberTypes, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(field, doc, "TU", kString, CPDFTyping::TextFromString);
        CPDFTyping::TypeKey(field, doc, "TM", kString, CPDFTyping::TextFromString);
        CPDFTyping::TypeKey(field, doc, "DR", kDictionary, CPDFTyping::Loaded<CPDFResDict>());
        CPDFTyping::TypeKey(field, doc, "Q", kNumberTypes, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(field, doc, "OH", kNumberTypes, CPDFTyping::IntFromNumber);
        CPDFTyping::TypeKey(field, doc, "MK", kDictionary, CPDFTyping::Loaded<CPDFAppearChar>());
        // A widget's action is typed as a link's is, so that its copy follows the copy rules of its kind.
        CPDFTyping::TypeKey(field, doc, "A", kDictionary, CPDFAction::FromParsed);
        return true;
    });
}

void CPDFField::TypeStringElements(CPDFDoc* doc, CPDFArray& array, bool nested)
{
    for (int index = 0; index < array.GetCount(); ++index) {
        CPDFObjRef reference;
        CPDFObject* element = array.GetObj(doc, index, &reference);
        if (!element)
            CPDFTyping::ThrowEmpty();
        if (nested && element->IsA(kArray)) {
            TypeStringElements(doc, static_cast<CPDFArray&>(*element), false);
            continue;
        }
        if (!element->IsRaw() || !element->IsA(kString))
            continue;
        std::unique_ptr<CPDFObject> text = CPDFTyping::TextFromString(doc, *element);
        if (!array.SetObj(doc, index, std::move(text), reference.IsValid(), &reference))
            CPDFTyping::ThrowEmpty();
    }
}

// ---- accessors

CPDFObject* CPDFField::GetInherited(const char* key, CPDFObjRef* reference) const
{
    return InteractiveTyping::FindOwnOrInherited(GetOwner(), *this, key, reference);
}

CPDFName* CPDFField::Get_FT() const
{
    return ObjectCast<CPDFName>(GetInherited("FT"), kName);
}

CPDFObject* CPDFField::Get_Ff(CPDFObjRef* reference) const
{
    return GetInherited("Ff", reference);
}

bool CPDFField::Set_Ff(std::unique_ptr<CPDFObject> flags, bool indirect)
{
    return SetObj(GetOwner(), "Ff", std::move(flags), indirect);
}

CPDFObject* CPDFField::Get_TU(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "TU", reference);
}

bool CPDFField::Set_TU(std::unique_ptr<CPDFObject> text, bool indirect)
{
    return SetObj(GetOwner(), "TU", std::move(text), indirect);
}

CPDFObject* CPDFField::Get_TM(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "TM", reference);
}

bool CPDFField::Set_TM(std::unique_ptr<CPDFObject> text, bool indirect)
{
    return SetObj(GetOwner(), "TM", std::move(text), indirect);
}

CPDFResDict* CPDFField::Get_DR(CPDFObjRef* reference) const
{
    return TypedCast<CPDFResDict>(GetInherited("DR", reference));
}

bool CPDFField::Set_DR(std::unique_ptr<CPDFResDict> resources, bool indirect)
{
    return SetObj(GetOwner(), "DR", std::move(resources), indirect);
}

CPDFObject* CPDFField::Get_DA(CPDFObjRef* reference) const
{
    return GetInherited("DA", reference);
}

bool CPDFField::Set_DA(std::unique_ptr<CPDFObject> appearance, bool indirect)
{
    return SetObj(GetOwner(), "DA", std::move(appearance), indirect);
}

CPDFObject* CPDFField::Get_Q(CPDFObjRef* reference) const
{
    return GetInherited("Q", reference);
}

bool CPDFField::Set_Q(std::unique_ptr<CPDFObject> quadding, bool indirect)
{
    return SetObj(GetOwner(), "Q", std::move(quadding), indirect);
}

CPDFObject* CPDFField::Get_OH(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "OH", reference);
}

bool CPDFField::Set_OH(std::unique_ptr<CPDFObject> height, bool indirect)
{
    return SetObj(GetOwner(), "OH", std::move(height), indirect);
}

CPDFAppearChar* CPDFField::Get_MK(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAppearChar>(GetObj(GetOwner(), "MK", reference));
}

bool CPDFField::Set_MK(std::unique_ptr<CPDFAppearChar> look, bool indirect)
{
    return SetObj(GetOwner(), "MK", std::move(look), indirect);
}

CPDFDict* CPDFField::Get_Parent() const
{
    return InteractiveTyping::ParentOf(GetOwner(), *this);
}

CPDFObject* CPDFField::FindDA() const
{
    if (CPDFObject* own = Get_DA())
        return own;
    CPDFAcroForm* form = FormOf(GetOwner());
    return form ? form->Get_DA() : nullptr;
}

std::string CPDFField::FindDAFontName() const
{
    return DAFontName(GetOwner(), FindDA());
}

std::string CPDFField::DAFontName(CPDFDoc* doc, CPDFObject* value)
{
    auto* da = ObjectCast<CPDFString>(value, kString);
    StrLoad input;
    if (!da || !input.Open(da->GetText(), da->GetLength()))
        return std::string();
    CPDFGraphObjs operators;
    if (!CPDFTyping::Guard([&] { return operators.Parse(input, doc); }))
        return std::string();
    std::string name;
    for (auto* node = operators.GetHead(); node; node = node->GetNext()) {
        CPDFGraphObj* element = node->GetValue();
        if (element->GetKind() != CPDFGraphObj::kTextOp)
            continue;
        auto* op = static_cast<CPDFGraphOp*>(element);
        auto* font = op->GetCode() == CPDFTextOp::k_Tf ? ObjectCast<CPDFName>(op->GetOperand(0), kName) : nullptr;
        if (font)
            name = font->GetText();
    }
    return name;
}

bool CPDFField::RenameDAFonts(CPDFDoc* doc, CPDFString& da, const std::map<std::string, std::string>& renamed)
{
    StrLoad input;
    CPDFGraphObjs operators;
    if (!input.Open(da.GetText(), da.GetLength()) ||
        !CPDFTyping::Guard([&] { return operators.Parse(input, doc); }))
        return true;
    bool changed = false;
    for (auto* node = operators.GetHead(); node; node = node->GetNext()) {
        CPDFGraphObj* element = node->GetValue();
        auto* op = element->GetKind() == CPDFGraphObj::kTextOp ? static_cast<CPDFGraphOp*>(element) : nullptr;
        auto* font = op && op->GetCode() == CPDFTextOp::k_Tf ? ObjectCast<CPDFName>(op->GetOperand(0), kName) : nullptr;
        auto found = font ? renamed.find(font->GetText()) : renamed.end();
        if (found == renamed.end())
            continue;
        op->SetOperand(0, CPDFName::CreateFromText(found->second.c_str()));
        changed = true;
    }
    return !changed || StoreDA(operators, da);
}

bool CPDFField::StoreDA(CPDFGraphObjs& operators, CPDFString& da)
{
    StrStore output;
    if (!output.Open())
        return false;
    operators.Serialize(output);
    const char* text = output.GetBuffer();
    if (!text || output.HasError())
        return false;
    da.Assign(text, static_cast<long>(output.GetSize()));
    return true;
}

// ---- names

bool CPDFField::HostTextOf(const CPDFObject* value, std::string& text)
{
    const auto bytes = InteractiveTyping::TextOf(value);
    if (!bytes)
        return false;
    if (value->IsA(kName) || bytes->GetLength() < 2 || bytes->GetText()[0] != '\xFE' || bytes->GetText()[1] != '\xFF') {
        text = bytes->ToString();
        return true;
    }
    std::string ascii;
    if (bytes->AppendWideASCII(ascii)) {
        text = std::move(ascii);
        return true;
    }
    CPDFText unicode;
    unicode.Assign(bytes->GetText(), bytes->GetLength());
    const char* host = unicode.GetHostString();
    if (!host)
        return false;
    text = host;
    return true;
}

std::string CPDFField::NameTextOf(const CPDFObject* t)
{
    const auto bytes = InteractiveTyping::TextOf(t);
    if (!bytes)
        return std::string();
    std::vector<uint16_t> units = TextStringUnicode(bytes->GetText(), bytes->GetLength());
    return UnicodeToUTF8(units.data(), units.size());
}

std::vector<uint16_t> CPDFField::FullUnicode() const
{
    return InteractiveTyping::FullFieldName(GetOwner(), *this);
}

std::string CPDFField::GetFullText() const
{
    std::vector<uint16_t> name = FullUnicode();
    return UnicodeToUTF8(name.data(), name.size());
}

std::string CPDFField::GetFullName() const
{
    std::vector<uint16_t> name = FullUnicode();
    name.push_back(0);
    if (!IsShiftJISText(name.data()))
        return std::string();
    std::string host(static_cast<size_t>(UnicodeToShiftJIS(nullptr, name.data(), 0)), '\0');
    UnicodeToShiftJIS(host.data(), name.data(), static_cast<int>(host.size()));
    return host;
}

std::unique_ptr<CPDFText> CPDFField::GetFullNameString() const
{
    return FullNameString(InteractiveTyping::Lineage(GetOwner(), *this));
}

std::unique_ptr<CPDFText> CPDFField::FullNameString(const InteractiveTyping::Lineage& lineage)
{
    std::vector<const CPDFObject*> parts = lineage.NameParts();
    auto made = std::make_unique<CPDFText>();
    std::string name;
    for (const CPDFObject* t : parts) {
        const auto bytes = InteractiveTyping::TextOf(t);
        std::string part = bytes ? bytes->ToString() : std::string();
        if (part.size() >= 2 && part[0] == '\xFE' && part[1] == '\xFF') {
            std::vector<uint16_t> units = lineage.FullName();
            made->SetUnicode(units.data(), static_cast<long>(units.size()));
            return made;
        }
        name = name.empty() ? part : part + "." + name;
    }
    made->Assign(name.data(), static_cast<long>(name.size()));
    return made;
}

std::string CPDFField::PopNameComponent(std::string& name)
{
    size_t stop = name.find('.');
    if (stop == std::string::npos) {
        std::string whole;
        whole.swap(name);
        return whole;
    }
    std::string head = name.substr(0, stop);
    name.erase(0, stop + 1);
    return head;
}

// ---- merge and copy

bool CPDFField::Absent(CPDFObject*, CPDFObject* theirs)
{
    return !theirs;
}

bool CPDFField::AbsentOrSameText(CPDFObject* own, CPDFObject* theirs)
{
    return !theirs || InteractiveTyping::SameText(own, theirs);
}

bool CPDFField::MergeIntoParent()
{
    CPDFDoc* doc = GetOwner();
    CPDFDict* parent = Get_Parent();
    if (!parent || GetFieldKind() == 0)
        return false;
    return CPDFTyping::Guard([&] {
        auto* type = ObjectCast<CPDFName>(GetObj(doc, "FT"), kName);
        if (!type || !InteractiveTyping::SameText(type, parent->GetObj(doc, "FT")))
            return false;
        // A widget without a name of its own is already a widget of its parent's field.
        const CPDFName::Wanted name("T");
        CPDFObject* own = GetObj(doc, name);
        if (own && !InteractiveTyping::SameText(own, parent->GetObj(doc, name)))
            return false;
        if (own)
            TakeAtom(name);
        auto absentOrSameInt = [](CPDFObject* own, CPDFObject* theirs) {
            return !theirs || InteractiveTyping::SameInt(own, theirs);
        };
        auto absentOrSameText = [](CPDFObject* own, CPDFObject* theirs) {
            return !theirs || InteractiveTyping::SameText(own, theirs);
        };
        auto absent = [](CPDFObject*, CPDFObject* theirs) { return !theirs; };
        return MoveUp(*parent, "FT", absentOrSameText) && MoveUp(*parent, "Ff", absentOrSameInt) &&
               MoveUp(*parent, "DR", absent) && MoveUp(*parent, "DA", absentOrSameText) &&
               MoveUp(*parent, "Q", absentOrSameInt);
    });
}

// The entries of a field's copy made before its annotation's: gathered in the order
// they are made (a value made indirect takes its number then) and stored into the
// copy at once in key order, instead of each moving the entries behind its key and
// the copy's block growing step by step. Keys are the code's own texts.
class CPDFField::CopiedEntries
{
public:
    CopiedEntries() { entries_.reserve(kUsualCount); }

    bool Has(const char* key) const { return Find(Key(key)) != nullptr; }

    // Stores value under key, replacing an earlier one.
    void SetAtom(const char* text, std::unique_ptr<CPDFAtom> value)
    {
        const Key key(text);
        if (Entry* held = Find(key)) {
            held->value = std::move(value);
            return;
        }
        entries_.push_back(Entry{key, std::move(value)});
    }

    // As CPDFDict::SetObj: with indirect, doc registers value and a reference is stored.
    bool SetObj(CPDFDoc* doc, const char* key, std::unique_ptr<CPDFObject> value, bool indirect = false)
    {
        if (doc)
            HostOf(doc)->ClearErrorCode();
        if (!value)
            return false;
        if (!indirect) {
            SetAtom(key, std::move(value));
            return true;
        }
        CPDFObjRef registered;
        if (!doc || !HostOf(doc)->RegistObj(std::move(value), &registered))
            return false;
        SetAtom(key, std::make_unique<CPDFObjRef>(registered));
        return true;
    }

    // Moves the entries into copy, which then holds them in key order.
    void StoreInto(CPDFDict& copy)
    {
        // The entries are put in order by their addresses, sorted in place of the entries
        // themselves: a usual field's few keys then cost a few comparisons of numbers.
        std::array<Entry*, kOrderedCount> ordered;
        const size_t count = entries_.size();
        if (count > ordered.size()) {
            std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
            for (size_t at = 0; at < count; ++at)
                Store(copy, entries_[at]);
            entries_.clear();
            return;
        }
        for (size_t at = 0; at < count; ++at) {
            Entry* entry = &entries_[at];
            size_t place = at;
            for (; place > 0 && entry->key < ordered[place - 1]->key; --place)
                ordered[place] = ordered[place - 1];
            ordered[place] = entry;
        }
        copy.Reserve(copy.GetCount() + static_cast<int>(count));
        for (size_t at = 0; at < count; ++at)
            Store(copy, *ordered[at]);
        entries_.clear();
    }

private:
    // A key with its first bytes in one number, most significant first: comparing the
    // numbers orders and tells apart the keys of up to eight bytes as names are ordered.
    struct Key
    {
        explicit Key(const char* key) : text(key)
        {
            // The bytes the key has, then zero bytes for those it lacks.
            const size_t length = text.size() < sizeof prefix ? text.size() : sizeof prefix;
            for (size_t at = 0; at < length; ++at)
                prefix = prefix << 8 | static_cast<unsigned char>(text[at]);
            if (length > 0 && length < sizeof prefix)
                prefix <<= 8 * (sizeof prefix - length);
        }
        bool operator==(const Key& other) const
        {
            return prefix == other.prefix && text.size() == other.text.size() &&
                   (text.size() <= sizeof prefix || text == other.text);
        }
        bool operator<(const Key& other) const
        {
            return prefix != other.prefix ? prefix < other.prefix : text < other.text;
        }

        std::string_view text;
        uint64_t prefix = 0;
    };
    struct Entry
    {
        Key key;
        std::unique_ptr<CPDFAtom> value;
    };
    // Room for the entries of a usual field without growing.
    static constexpr size_t kUsualCount = 16;
    // The most entries StoreInto orders without moving them.
    static constexpr size_t kOrderedCount = 2 * kUsualCount;

    static void Store(CPDFDict& copy, Entry& entry)
    {
        CPDFName name(entry.key.text.data(), static_cast<long>(entry.key.text.size()));
        if (!copy.SetAtom(std::move(name), std::move(entry.value)))
            CPDFTyping::ThrowEmpty();
    }

    Entry* Find(const Key& key)
    {
        for (Entry& entry : entries_) {
            if (entry.key == key)
                return &entry;
        }
        return nullptr;
    }
    const Entry* Find(const Key& key) const { return const_cast<CopiedEntries*>(this)->Find(key); }

    std::vector<Entry> entries_;
};

void CPDFField::DuplicateKeys(CopiedEntries& entries, std::initializer_list<const char*> keys, CPDFDoc* target,
                              CPDFDoc* sourceDoc, const InteractiveTyping::Lineage& lineage) const
{
    for (const char* key : keys) {
        CPDFObjRef reference;
        CPDFObject* value = lineage.Find(key, &reference);
        if (value && !CopyValue(entries, key, *value, reference, target, sourceDoc))
            CPDFTyping::ThrowEmpty();
    }
}

bool CPDFField::CopyValue(CopiedEntries& entries, const char* key, const CPDFObject& value,
                          const CPDFObjRef& reference, CPDFDoc* target, CPDFDoc* sourceDoc)
{
    // An annotation (this field itself, another widget) or a structure of the whole
    // document is not duplicated: that would copy the field into its own entries for ever.
    // Where a dictionary belongs (MK, DR), an annotation of the page being copied is named
    // by its copy for the same page, a loop of objects as the template holds it. Anything
    // else would let the source's number stand for another object, or is no value where
    // text or a number belongs: a placeholder keeps the entry out of the whole-dictionary
    // copies.
    const CPDFPageRefMap* pageMap = sourceDoc ? HostOf(sourceDoc)->GetPageRefMap() : nullptr;
    if (!value.IsCopyable() || (pageMap && reference.IsValid() && pageMap->IsAnnotation(reference))) {
        const std::string_view entry(key);
        CPDFObjRef copied;
        if (!pageMap || (entry != "MK" && entry != "DR") || !pageMap->Find(reference, &copied))
            return entries.SetObj(target, key, std::make_unique<CPDFNull>());
        CPDFCopyScope::NotePageCopyNamed();
        entries.SetAtom(key, std::make_unique<CPDFObjRef>(copied));
        return true;
    }
    // An indirect Opt is copied once, as the page's other objects: the fields and copies
    // that share it in the template share it in the output.
    if (reference.IsValid() && std::string_view(key) == "Opt") {
        std::unique_ptr<CPDFAtom> shared;
        const bool copied = CPDFCopyScope::Run(sourceDoc, [&](CPDFCopyScope& scope) {
            return scope.CopyValue(&value, reference, target, sourceDoc, shared);
        });
        if (copied && shared && shared->IsRef()) {
            entries.SetAtom(key, std::move(shared));
            return true;
        }
    }
    std::unique_ptr<CPDFObject> duplicate = value.Duplicate(target, sourceDoc);
    return duplicate && entries.SetObj(target, key, std::move(duplicate), reference.IsValid());
}

void CPDFField::RemovePlaceholders(CPDFField& copy)
{
    std::vector<CPDFName> placeholders;
    for (const CPDFDict::Entries::Entry& entry : copy.GetEntries()) {
        if (entry.second && entry.second->IsObject() && static_cast<CPDFObject*>(entry.second)->IsA(kNull))
            placeholders.push_back(entry.first);
    }
    for (const CPDFName& key : placeholders)
        copy.TakeAtom(key);
}

bool CPDFField::JoinFonts(CPDFDoc* target, CPDFDoc* sourceDoc, const CPDFField& source, CPDFObject& resources,
                          CPDFResDict& formResources)
{
    auto* ownResources = ObjectCast<CPDFDict>(&resources, kDictionary);
    auto* fonts = ownResources ? ObjectCast<CPDFDict>(ownResources->GetObj(sourceDoc, "Font"), kDictionary) : nullptr;
    if (!fonts)
        return true;
    if (!formResources.GetObj(target, "Font") && !formResources.SetObj(target, "Font", std::make_unique<CPDFDict>()))
        CPDFTyping::ThrowEmpty();
    auto* formFonts = ObjectCast<CPDFDict>(formResources.GetObj(target, "Font"), kDictionary);
    if (!formFonts)
        return false;
    const std::string name = source.FindDAFontName();
    CPDFObjRef fontRef;
    const bool named = !name.empty() && fonts->GetObj(sourceDoc, name.c_str(), &fontRef);
    const bool held = named && formFonts->HasKey(name.c_str());
    if (!fonts->DuplicateTo(*formFonts, target, sourceDoc, false))
        CPDFTyping::ThrowEmpty();
    if (!held)
        return true;
    // The name was taken before: the same font only when it is the copy of this one. Told
    // by its reference alone, since an earlier copy's page may have written the font out.
    CPDFObjRefMap* copies = HostOf(sourceDoc)->GetDupMap();
    CPDFObjRef copied;
    const CPDFAtom* heldAtom = formFonts->GetAtom(name.c_str());
    if (heldAtom && heldAtom->IsRef() && fontRef.IsValid() && copies && copies->Find(fontRef, &copied) &&
        *static_cast<const CPDFObjRef*>(heldAtom) == copied)
        return true;
    // A font written into the DR has no copy of its own to be named by: an earlier
    // copy of this page put it there when it draws alike.
    auto* heldFont = ObjectCast<CPDFDict>(formFonts->GetObj(target, name.c_str()), kDictionary);
    auto* font = ObjectCast<CPDFDict>(fonts->GetObj(sourceDoc, name.c_str()), kDictionary);
    return heldFont && font && InteractiveTyping::SameStandardFont(target, *heldFont, sourceDoc, *font);
}

bool CPDFField::CopyResources(CPDFDoc* target, CPDFCatalog& catalog, const CPDFField& source,
                              CopiedEntries& entries, CPDFDoc* sourceDoc, const InteractiveTyping::Lineage& lineage)
{
    CPDFObjRef sourceRef;
    CPDFObject* resources = lineage.Find("DR", &sourceRef);
    if (!resources)
        return true;
    CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(target, catalog);
    if (!form)
        return false;
    CPDFObjRef formRef;
    CPDFResDict* formResources = form->Get_DR(&formRef);
    // Viewers that rebuild a widget draw with its own DR alone: where that is the form's,
    // they find the check mark's ZaDb and the DA's font in it.
    const bool sameFont = formResources && JoinFonts(target, sourceDoc, source, *resources, *formResources);
    if (formRef.IsValid() && (sourceRef.IsValid() || sameFont)) {
        entries.SetAtom("DR", std::make_unique<CPDFObjRef>(formRef));
        return true;
    }
    return CopyValue(entries, "DR", *resources, sourceRef, target, sourceDoc);
}

void CPDFField::DuplicateLooks(CopiedEntries& entries, CPDFDoc* target, CPDFDoc* sourceDoc,
                               const InteractiveTyping::Lineage& lineage) const
{
    DuplicateKeys(entries, {"DA", "Q"}, target, sourceDoc, lineage);
    if (entries.Has("DA") && entries.Has("Q"))
        return;
    const CPDFPageRefMap* pageMap = CopyingPageMap(sourceDoc);
    CPDFAcroForm* form = FormOf(sourceDoc, pageMap ? pageMap->catalog : CPDFObjRef());
    for (const char* key : {"DA", "Q"}) {
        CPDFObject* fallback = form && !entries.Has(key) ? form->GetObj(sourceDoc, key) : nullptr;
        if (fallback && !CopyValue(entries, key, *fallback, CPDFObjRef(), target, sourceDoc))
            CPDFTyping::ThrowEmpty();
    }
}

bool CPDFField::DuplicateField(CPDFDoc* target, const CPDFField& source, CPDFField& copy, CPDFDoc* sourceDoc,
                               std::initializer_list<const char*> keys)
{
    copy.SetOwner(target);
    CopiedEntries entries;
    // An entry of the source's own (not inherited) copied where it has one.
    auto copyOwn = [&](const char* key) {
        CPDFObjRef reference;
        CPDFObject* value = source.GetObj(sourceDoc, key, &reference);
        if (value && !CopyValue(entries, key, *value, reference, target, sourceDoc))
            CPDFTyping::ThrowEmpty();
    };
    return CPDFTyping::Guard([&] {
        const InteractiveTyping::Lineage lineage(source.GetOwner(), source);
        source.DuplicateKeys(entries, keys, target, sourceDoc, lineage);
        const CPDFPageRefMap* pageMap = CopyingPageMap(sourceDoc);
        CPDFCatalog* catalog = CatalogOf(target, pageMap ? pageMap->catalogCopy : CPDFObjRef());
        if (!catalog)
            return false;
        const CPDFAction::ChainOwner chainOwner(sourceDoc, source);
        auto* type = ObjectCast<CPDFName>(lineage.Find("FT"), kName);
        if (!type || !entries.SetObj(target, "FT", type->Duplicate(target, sourceDoc)))
            return false;
        if (!entries.SetObj(target, "T", FullNameString(lineage)))
            return false;
        source.DuplicateKeys(entries, {"Ff"}, target, sourceDoc, lineage);
        for (const char* key : {"TU", "TM"})
            copyOwn(key);
        if (!CopyResources(target, *catalog, source, entries, sourceDoc, lineage))
            return false;
        source.DuplicateLooks(entries, target, sourceDoc, lineage);
        for (const char* key : {"OH", "MK"})
            copyOwn(key);
        entries.StoreInto(copy);
        // The whole-dictionary copies leave the copy's place in the field tree out: the
        // form gives it its own.
        if (!DuplicateAnnot(copy, source, target, sourceDoc, {"Kids", "Parent"}))
            return false;
        // The field's entries, from the top of its tree, where the widget lacks them. A top
        // that is a widget itself (a radio group Scribus lists in the page's Annots, with
        // the Rect [0 0 0 0]) gives none of its annotation's: each widget keeps its own
        // place, look and border.
        if (CPDFDict* root = lineage.Root()) {
            const bool copied =
                root->HasKey("Subtype")
                    ? root->DuplicateTo(copy, target, sourceDoc, false,
                                        {"Kids", "Parent", "Type", "Subtype", "Rect", "Contents", "P", "NM", "M", "F",
                                         "AP", "AS", "Border", "C", "StructParent", "OC", "H", "MK", "A", "BS",
                                         "Popup", "IRT"})
                    : root->DuplicateTo(copy, target, sourceDoc, false, {"Kids", "Parent"});
            if (!copied)
                return false;
        }
        RemovePlaceholders(copy);
        return true;
    });
}
