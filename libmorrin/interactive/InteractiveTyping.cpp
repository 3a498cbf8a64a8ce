// Shared steps of the annotation, field and form classes.
#include "InteractiveTyping.h"

#include <cstring>

#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace InteractiveTyping {

CPDFDict* ParentOf(CPDFDoc* doc, const CPDFDict& node, CPDFObjRef* reference)
{
    return ObjectCast<CPDFDict>(node.GetObj(doc, "Parent", reference), CPDFObject::kDictionary);
}

CPDFObject* FindOwnOrInherited(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference,
                               CPDFDict** holder)
{
    if (CPDFObject* own = dict.GetObj(doc, key, reference)) {
        if (holder)
            *holder = const_cast<CPDFDict*>(&dict);
        return own;
    }
    CPDFObject* found = nullptr;
    CPDFDict* node = WalkParents(doc, dict, [&](CPDFDict& ancestor, const CPDFObjRef&) {
        found = ancestor.GetObj(doc, key, reference);
        return found != nullptr;
    });
    if (holder)
        *holder = node;
    return node ? found : nullptr;
}

std::optional<TextBytes> TextOf(const CPDFObject* value)
{
    if (!value)
        return std::nullopt;
    if (value->IsA(CPDFObject::kName)) {
        const auto* name = static_cast<const CPDFName*>(value);
        return TextBytes{name->GetText(), name->GetLength()};
    }
    if (value->IsA(CPDFObject::kString | CPDFObject::kText)) {
        const auto* string = static_cast<const CPDFString*>(value);
        return TextBytes{string->GetText(), string->GetLength()};
    }
    return std::nullopt;
}

bool SameText(const CPDFObject* a, const CPDFObject* b)
{
    const auto first = TextOf(a);
    const auto second = TextOf(b);
    return first && second && first->length == second->length &&
           memcmp(first->text, second->text, static_cast<size_t>(first->length)) == 0;
}

bool SameInt(const CPDFObject* a, const CPDFObject* b)
{
    constexpr uint32_t numbers = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;
    auto* first = ObjectCast<CPDFNumber>(const_cast<CPDFObject*>(a), numbers);
    auto* second = ObjectCast<CPDFNumber>(const_cast<CPDFObject*>(b), numbers);
    return first && second && first->GetInt() == second->GetInt();
}

bool MoveEntry(CPDFDict& from, CPDFDict& to, const char* key)
{
    std::unique_ptr<CPDFAtom> value = from.TakeAtom(key);
    if (!value)
        return false;
    return to.SetAtom(CPDFName(key), std::move(value));
}

std::vector<uint16_t> FullFieldName(CPDFDoc* doc, const CPDFDict& node)
{
    std::vector<uint16_t> name;
    auto prepend = [&](const CPDFDict& holder) {
        const auto bytes = TextOf(holder.GetObj(doc, "T"));
        if (!bytes)
            return false;
        std::vector<uint16_t> part = TextStringUnicode(bytes->GetText(), bytes->GetLength());
        if (!name.empty()) {
            part.push_back('.');
            part.insert(part.end(), name.begin(), name.end());
        }
        name.swap(part);
        return false;
    };
    prepend(node);
    WalkParents(doc, node, [&](CPDFDict& parent, const CPDFObjRef&) { return prepend(parent); });
    return name;
}

} // namespace InteractiveTyping
