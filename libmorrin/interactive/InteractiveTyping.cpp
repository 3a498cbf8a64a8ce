// Shared steps of the annotation, field and form classes.
#include "InteractiveTyping.h"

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

const TempString* TextOf(const CPDFObject* value)
{
    if (!value)
        return nullptr;
    if (value->IsA(CPDFObject::kName))
        return static_cast<const CPDFName*>(value);
    if (value->IsA(CPDFObject::kString | CPDFObject::kText))
        return static_cast<const CPDFString*>(value);
    return nullptr;
}

bool SameText(const CPDFObject* a, const CPDFObject* b)
{
    const TempString* first = TextOf(a);
    const TempString* second = TextOf(b);
    return first && second && TempString::Equals(*first, *second);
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
        const TempString* bytes = TextOf(holder.GetObj(doc, "T"));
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
