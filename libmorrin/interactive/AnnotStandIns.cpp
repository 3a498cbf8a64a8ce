// AnnotStandIns: annotations, widgets and destinations handled as plain
// dictionaries while a page is copied.
#include "AnnotStandIns.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace AnnotStandIns {

namespace {

// Field entries a widget takes from its ancestors to stand alone.
const char* const kInheritedFieldKeys[] = {"FT", "Ff", "V", "DV", "DA", "Q", "Opt", "MaxLen", "TI", "I"};

bool NameIs(CPDFObject* value, const char* text)
{
    auto* name = ObjectCast<CPDFName>(value, CPDFObject::kName);
    return name && TempString::EqualsCStr(*name, text);
}

// annot and its field ancestors through Parent, nearest first; a loop or
// a chain beyond the nesting limit ends the list.
std::vector<const CPDFDict*> FieldChain(CPDFDoc* doc, const CPDFDict& annot)
{
    std::vector<const CPDFDict*> chain{&annot};
    auto* node = ObjectCast<CPDFDict>(annot.GetObj(doc, "Parent"), CPDFObject::kDictionary);
    while (node && chain.size() <= static_cast<size_t>(CPDFObject::kMaxNesting)) {
        if (std::find(chain.begin(), chain.end(), node) != chain.end())
            break;
        chain.push_back(node);
        node = ObjectCast<CPDFDict>(node->GetObj(doc, "Parent"), CPDFObject::kDictionary);
    }
    return chain;
}

CPDFObject* FindInherited(CPDFDoc* doc, const std::vector<const CPDFDict*>& chain, const char* key)
{
    for (const CPDFDict* node : chain) {
        if (CPDFObject* value = node->GetObj(doc, key))
            return value;
    }
    return nullptr;
}

bool IsUTF16(const std::string& text)
{
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE &&
           static_cast<unsigned char>(text[1]) == 0xFF;
}

// The dotted name of the field: the T of each node from the root down.
// When any part is UTF-16 the whole name is, the other parts widened.
std::string FullName(CPDFDoc* doc, const std::vector<const CPDFDict*>& chain)
{
    std::vector<std::string> parts;
    bool utf16 = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* t = ObjectCast<CPDFString>((*it)->GetObj(doc, "T"), CPDFObject::kString | CPDFObject::kText);
        if (!t)
            continue;
        parts.push_back(t->ToString());
        utf16 = utf16 || IsUTF16(parts.back());
    }
    std::string name;
    if (utf16)
        name = "\xFE\xFF";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!utf16) {
            name += (i ? "." : "") + parts[i];
            continue;
        }
        if (i)
            name += std::string("\0.", 2);
        if (IsUTF16(parts[i])) {
            name += parts[i].substr(2);
            continue;
        }
        for (char c : parts[i]) {
            name += '\0';
            name += c;
        }
    }
    return name;
}

// A copy of dict into target without the entries under skipped: each is
// held by a placeholder while the entries are copied, so that the source is
// never changed, then the placeholders go again.
std::unique_ptr<CPDFDict> CopyWithout(CPDFDoc* target, CPDFDoc* source, const CPDFDict& dict,
                                      std::initializer_list<const char*> skipped)
{
    auto copy = std::make_unique<CPDFDict>();
    for (const char* key : skipped) {
        if (dict.HasKey(key) && !copy->SetObj(target, key, std::make_unique<CPDFNull>()))
            return nullptr;
    }
    if (!dict.DuplicateTo(*copy, target, source, false))
        return nullptr;
    for (const char* key : skipped)
        copy->TakeAtom(key);
    return copy;
}

// A direct copy of a destination array whose first element, a page
// reference, keeps the source numbers.
std::unique_ptr<CPDFObject> CopyDest(CPDFDoc* target, CPDFDoc* source, CPDFArray& dest)
{
    CPDFAtom* first = dest.GetAtom(0);
    if (!first || !first->IsRef())
        return dest.Duplicate(target, source);
    // The placeholder at 0 keeps the page out of the copy of the other elements.
    auto copy = std::make_unique<CPDFArray>();
    if (!copy->PushAtom(std::make_unique<CPDFNull>()) || !dest.DuplicateTo(*copy, target, source, false) ||
        !copy->SetAtom(0, std::make_unique<CPDFObjRef>(*static_cast<CPDFObjRef*>(first))))
        return nullptr;
    return copy;
}

CPDFDict* GoToAction(CPDFDoc* doc, const CPDFDict& annot)
{
    auto* action = ObjectCast<CPDFDict>(annot.GetObj(doc, "A"), CPDFObject::kDictionary);
    if (!action || !NameIs(action->GetObj(doc, "S"), "GoTo"))
        return nullptr;
    return action;
}

// A direct copy of a GoTo action whose D is an explicit destination.
std::unique_ptr<CPDFObject> CopyGoTo(CPDFDoc* target, CPDFDoc* source, CPDFDict& action, CPDFArray& dest)
{
    std::unique_ptr<CPDFDict> copy = CopyWithout(target, source, action, {"D"});
    std::unique_ptr<CPDFObject> destCopy = CopyDest(target, source, dest);
    if (!copy || !destCopy || !copy->SetObj(target, "D", std::move(destCopy)))
        return nullptr;
    return copy;
}

// Makes the copied widget stand alone as a field.
bool FoldField(CPDFDoc* target, CPDFDoc* source, const std::vector<const CPDFDict*>& chain, CPDFDict& copy)
{
    for (const char* key : kInheritedFieldKeys) {
        if (copy.HasKey(key))
            continue;
        CPDFObject* value = FindInherited(source, chain, key);
        if (!value)
            continue;
        std::unique_ptr<CPDFObject> valueCopy = value->Duplicate(target, source);
        if (!valueCopy || !copy.SetObj(target, key, std::move(valueCopy)))
            return false;
    }
    std::string name = FullName(source, chain);
    if (name.empty())
        return true;
    std::unique_ptr<CPDFString> t = CPDFString::CreateFromTempString(name.data(), static_cast<long>(name.size()));
    return t && copy.SetObj(target, "T", std::move(t));
}

} // namespace

uint32_t GetSubtype(CPDFDoc* doc, const CPDFDict& annot)
{
    CPDFObject* subtype = annot.GetObj(doc, "Subtype");
    if (NameIs(subtype, "Link"))
        return kLink;
    if (NameIs(subtype, "Popup"))
        return kPopup;
    if (NameIs(subtype, "Widget"))
        return kWidget;
    return 0;
}

bool IsSignedSignature(CPDFDoc* doc, const CPDFDict& annot)
{
    if (GetSubtype(doc, annot) != kWidget)
        return false;
    std::vector<const CPDFDict*> chain = FieldChain(doc, annot);
    CPDFObject* value = FindInherited(doc, chain, "V");
    return NameIs(FindInherited(doc, chain, "FT"), "Sig") && value && !value->IsA(CPDFObject::kNull);
}

std::unique_ptr<CPDFDict> Duplicate(CPDFDoc* target, CPDFDoc* source, CPDFDict& annot)
{
    bool widget = GetSubtype(source, annot) == kWidget;
    std::vector<const CPDFDict*> chain;
    if (widget)
        chain = FieldChain(source, annot);
    auto* dest = ObjectCast<CPDFArray>(annot.GetObj(source, "Dest"), CPDFObject::kArray);
    CPDFDict* action = GoToAction(source, annot);
    auto* actionDest = action ? ObjectCast<CPDFArray>(action->GetObj(source, "D"), CPDFObject::kArray) : nullptr;

    std::unique_ptr<CPDFDict> copy =
        CopyWithout(target, source, annot, {"P", "Popup", "Parent", "IRT", "Kids", dest ? "Dest" : "",
                                            actionDest ? "A" : ""});
    if (!copy)
        return nullptr;
    if (dest) {
        std::unique_ptr<CPDFObject> destCopy = CopyDest(target, source, *dest);
        if (!destCopy || !copy->SetObj(target, "Dest", std::move(destCopy)))
            return nullptr;
    }
    if (actionDest) {
        std::unique_ptr<CPDFObject> actionCopy = CopyGoTo(target, source, *action, *actionDest);
        if (!actionCopy || !copy->SetObj(target, "A", std::move(actionCopy)))
            return nullptr;
    }
    if (widget && !FoldField(target, source, chain, *copy))
        return nullptr;
    return copy;
}

CPDFObjRef GetRef(const CPDFDict& annot, const char* key)
{
    CPDFAtom* atom = annot.GetAtom(key);
    if (!atom || !atom->IsRef())
        return CPDFObjRef();
    return *static_cast<CPDFObjRef*>(atom);
}

bool SetRef(CPDFDict& annot, const char* key, const CPDFObjRef& reference)
{
    return annot.SetRef(key, reference);
}

CPDFArray* GetDestArray(CPDFDoc* doc, const CPDFDict& annot)
{
    if (CPDFObject* dest = annot.GetObj(doc, "Dest"))
        return ObjectCast<CPDFArray>(dest, CPDFObject::kArray);
    CPDFDict* action = GoToAction(doc, annot);
    return action ? ObjectCast<CPDFArray>(action->GetObj(doc, "D"), CPDFObject::kArray) : nullptr;
}

} // namespace AnnotStandIns
