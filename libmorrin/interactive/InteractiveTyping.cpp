// Shared steps of the annotation, field and form classes.
#include "InteractiveTyping.h"

#include <climits>
#include <cstring>

#include "base/CodePage.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

namespace InteractiveTyping {

void FailAbove(CPDFDoc* doc, const CPDFDict& start)
{
    const auto bytes = TextOf(start.GetObj(doc, "T"));
    std::vector<uint16_t> units = bytes ? TextStringUnicode(bytes->GetText(), bytes->GetLength()) : std::vector<uint16_t>();
    const std::string name = units.empty() ? "a widget" : UnicodeToUTF8(units.data(), units.size());
    ThrowFormat("CPDFField", "Get_Parent", "the field tree above %s holds more than %d nodes", name.c_str(),
                static_cast<int>(Limits::kFieldTreeNodes));
}

namespace {

// value, the value GetObj found or none; throws the document's failure where none
// stands for a file that could not give it.
CPDFObject* Checked(CPDFDoc* doc, CPDFObject* value)
{
    if (value || !doc)
        return value;
    // GetObj records a failure of the file as no value; a wrong or invalid reference
    // (code 3) is a value of the wrong kind, which the callers tolerate.
    const CPDFException& error = HostOf(doc)->GetError();
    if (error.code != 0 && error.code != kUserError)
        throw CPDFException(error);
    return nullptr;
}

} // namespace

CPDFObject* ReadEntry(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference)
{
    return Checked(doc, dict.GetObj(doc, key, reference));
}

CPDFObject* ReadEntry(CPDFDoc* doc, const CPDFDict& dict, const CPDFName::Wanted& key, CPDFObjRef* reference)
{
    return Checked(doc, dict.GetObj(doc, key, reference));
}

namespace {
const CPDFName::Wanted& ParentKey()
{
    static const CPDFName::Wanted key("Parent");
    return key;
}
} // namespace

CPDFDict* ParentOf(CPDFDoc* doc, const CPDFDict& node, CPDFObjRef* reference)
{
    return ObjectCast<CPDFDict>(ReadEntry(doc, node, ParentKey(), reference), CPDFObject::kDictionary);
}

bool NamesParent(const CPDFDict& node)
{
    return node.GetAtom(ParentKey()) != nullptr;
}

namespace {

template <class Key>
CPDFObject* FindOwnOrInheritedKey(CPDFDoc* doc, const CPDFDict& dict, const Key& key, CPDFObjRef* reference,
                                  CPDFDict** holder)
{
    if (CPDFObject* own = ReadEntry(doc, dict, key, reference)) {
        if (holder)
            *holder = const_cast<CPDFDict*>(&dict);
        return own;
    }
    CPDFObject* found = nullptr;
    CPDFDict* node = WalkParents(doc, dict, [&](CPDFDict& ancestor, const CPDFObjRef&) {
        found = ReadEntry(doc, ancestor, key, reference);
        return found != nullptr;
    });
    if (holder)
        *holder = node;
    return node ? found : nullptr;
}

} // namespace

CPDFObject* FindOwnOrInherited(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference,
                               CPDFDict** holder)
{
    if (!key)
        return FindOwnOrInheritedKey(doc, dict, key, reference, holder);
    // Compared with the keys of every node up the chain: made ready once.
    return FindOwnOrInheritedKey(doc, dict, CPDFName::Wanted(key), reference, holder);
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

bool SameStandardFont(CPDFDoc* heldDoc, const CPDFDict& held, CPDFDoc* fontDoc, const CPDFDict& font)
{
    if (held.HasKey("FontDescriptor") || font.HasKey("FontDescriptor"))
        return false;
    for (const char* key : {"Subtype", "BaseFont"}) {
        if (!SameText(held.GetObj(heldDoc, key), font.GetObj(fontDoc, key)))
            return false;
    }
    // A named encoding is the same only as itself; no encoding and encodings of their own
    // (a form's PDFDocEncoding differences) count as alike.
    auto named = [](const CPDFAtom* encoding) {
        return encoding && encoding->IsObject() && static_cast<const CPDFObject*>(encoding)->IsA(CPDFObject::kName);
    };
    const CPDFAtom* heldEncoding = held.GetAtom("Encoding");
    const CPDFAtom* encoding = font.GetAtom("Encoding");
    if (!named(heldEncoding) && !named(encoding))
        return true;
    return named(heldEncoding) && named(encoding) &&
           SameText(static_cast<const CPDFObject*>(heldEncoding), static_cast<const CPDFObject*>(encoding));
}

CPDFDict* FontsHolding(CPDFDoc* doc, CPDFObject* resources, const char* name)
{
    auto* dict = ObjectCast<CPDFDict>(resources, CPDFObject::kDictionary);
    auto* fonts = dict ? ObjectCast<CPDFDict>(dict->GetObj(doc, "Font"), CPDFObject::kDictionary) : nullptr;
    return fonts && fonts->HasKey(name) ? fonts : nullptr;
}

CPDFDict* AppearanceFontsHolding(CPDFDoc* doc, const CPDFDict& widget, const char* name)
{
    auto* appearance = ObjectCast<CPDFDict>(widget.GetObj(doc, "AP"), CPDFObject::kDictionary);
    auto fontsOf = [&](CPDFObject* look) {
        auto* stream = ObjectCast<CPDFStream>(look, CPDFObject::kStream);
        return stream ? FontsHolding(doc, stream->GetObj(doc, "Resources"), name) : nullptr;
    };
    for (const char* kind : {"N", "D", "R"}) {
        CPDFObject* entry = appearance ? appearance->GetObj(doc, kind) : nullptr;
        if (CPDFDict* fonts = fontsOf(entry))
            return fonts;
        auto* states = ObjectCast<CPDFDict>(entry, CPDFObject::kDictionary);
        if (!states)
            continue;
        for (const auto& state : states->GetEntries()) {
            if (CPDFDict* fonts = fontsOf(states->GetObj(doc, state.first)))
                return fonts;
        }
    }
    return nullptr;
}

std::string TextBytes::ToUTF8() const
{
    std::string out;
    AppendUTF8(out);
    return out;
}

void TextBytes::AppendUTF8(std::string& out) const
{
    if (length > 0 && IsPrintableASCII(std::string_view(text, static_cast<size_t>(length)))) {
        out.append(text, static_cast<size_t>(length));
        return;
    }
    if (AppendWideASCII(out))
        return;
    std::vector<uint16_t> units = TextStringUnicode(text, length);
    out += UnicodeToUTF8(units.data(), units.size());
}

bool TextBytes::AppendWideASCII(std::string& out) const
{
    // A unit 00 1B would open a language mark: not printable, so such text takes the long way.
    if (length < 4 || length % 2 != 0 || text[0] != '\xFE' || text[1] != '\xFF')
        return false;
    for (long position = 2; position < length; position += 2) {
        const char low = text[position + 1];
        if (text[position] != 0 || low < 0x20 || low >= 0x7F)
            return false;
    }
    out.reserve(out.size() + static_cast<size_t>(length / 2 - 1));
    for (long position = 3; position < length; position += 2)
        out += text[position];
    return true;
}

bool TextBytes::HasText() const
{
    // Bytes without a byte order mark stand for a character each.
    const bool marked = length >= 2 && text[0] == '\xFE' && text[1] == '\xFF';
    if (length > 0 && length <= INT_MAX && !marked)
        return true;
    return !TextStringUnicode(text, length).empty();
}

namespace {

// The T values of node and of its ancestors that have one, the nearest first.
std::vector<const CPDFObject*> NamePartsOf(CPDFDoc* doc, const CPDFDict& node)
{
    std::vector<const CPDFObject*> parts;
    auto add = [&](const CPDFDict& holder) {
        if (const CPDFObject* t = holder.GetObj(doc, "T"))
            parts.push_back(t);
        return false;
    };
    add(node);
    WalkParents(doc, node, [&](CPDFDict& parent, const CPDFObjRef&) { return add(parent); });
    return parts;
}

// The dotted name of the T values parts, the nearest first: each that is text joined
// from the top, so that a deep tree's name costs its length once.
std::vector<uint16_t> JoinNameParts(const std::vector<const CPDFObject*>& parts)
{
    std::vector<uint16_t> name;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const auto bytes = TextOf(*part);
        if (!bytes)
            continue;
        std::vector<uint16_t> units = TextStringUnicode(bytes->GetText(), bytes->GetLength());
        if (!name.empty())
            name.push_back('.');
        name.insert(name.end(), units.begin(), units.end());
    }
    return name;
}

} // namespace

std::vector<uint16_t> FullFieldName(CPDFDoc* doc, const CPDFDict& node)
{
    return JoinNameParts(NamePartsOf(doc, node));
}

std::string FullFieldNameText(CPDFDoc* doc, const CPDFDict& node)
{
    const auto own = TextOf(node.GetObj(doc, "T"));
    // The names above, the nearest first; most fields are a widget alone and have none.
    std::vector<TextBytes> above;
    WalkParents(doc, node, [&](CPDFDict& parent, const CPDFObjRef&) {
        if (const auto bytes = TextOf(parent.GetObj(doc, "T")))
            above.push_back(*bytes);
        return false;
    });
    // Each part converts alone: a full stop stands between two parts, so no character
    // of two UTF-16 units is split, and the text is the conversion of the whole name.
    std::string name;
    auto join = [&](const TextBytes& part) {
        if (!name.empty())
            name += '.';
        part.AppendUTF8(name);
    };
    for (auto part = above.rbegin(); part != above.rend(); ++part)
        join(*part);
    if (own)
        join(*own);
    return name;
}

bool HasFullName(CPDFDoc* doc, const CPDFDict& node)
{
    auto named = [&](const CPDFDict& holder) {
        const auto bytes = TextOf(holder.GetObj(doc, "T"));
        return bytes && bytes->HasText();
    };
    return named(node) ||
           WalkParents(doc, node, [&](CPDFDict& parent, const CPDFObjRef&) { return named(parent); }) != nullptr;
}

Lineage::Lineage(CPDFDoc* doc, const CPDFDict& node) : doc_(doc), node_(node)
{
    WalkParents(
        doc, node,
        [&](CPDFDict& parent, const CPDFObjRef&) {
            above_.push_back(&parent);
            return false;
        },
        &ended_);
}

CPDFObject* Lineage::Find(const char* key, CPDFObjRef* reference, CPDFDict** holder) const
{
    if (!key)
        return FindKey(key, reference, holder);
    // Compared with the keys of every node of the chain: made ready once.
    return FindKey(CPDFName::Wanted(key), reference, holder);
}

template <class Key>
CPDFObject* Lineage::FindKey(const Key& key, CPDFObjRef* reference, CPDFDict** holder) const
{
    if (CPDFObject* own = ReadEntry(doc_, node_, key, reference)) {
        if (holder)
            *holder = const_cast<CPDFDict*>(&node_);
        return own;
    }
    for (CPDFDict* ancestor : above_) {
        if (CPDFObject* found = ReadEntry(doc_, *ancestor, key, reference)) {
            if (holder)
                *holder = ancestor;
            return found;
        }
    }
    if (holder)
        *holder = nullptr;
    return nullptr;
}

std::vector<const CPDFObject*> Lineage::NameParts() const
{
    std::vector<const CPDFObject*> parts;
    if (const CPDFObject* own = node_.GetObj(doc_, "T"))
        parts.push_back(own);
    for (const CPDFDict* ancestor : above_) {
        if (const CPDFObject* t = ancestor->GetObj(doc_, "T"))
            parts.push_back(t);
    }
    return parts;
}

std::vector<uint16_t> Lineage::FullName() const
{
    return JoinNameParts(NameParts());
}

} // namespace InteractiveTyping
