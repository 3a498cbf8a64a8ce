// Steps that the annotation, field and form classes share: the guarded walk
// along Parent and the text comparison of values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"

class CPDFDoc;
class TempString;

namespace InteractiveTyping {

// The failure of a walk up the field tree from start that met more nodes than the
// field tree's budget: names the field it started from.
[[noreturn]] void FailAbove(CPDFDoc* doc, const CPDFDict& start);

// The value under key of dict as GetObj finds it, its reference to reference;
// throws the document's failure where the file cannot give the value (an object
// that cannot be read), which GetObj alone would give as no value.
CPDFObject* ReadEntry(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference = nullptr);
// As above, for a key made ready once for many dictionaries.
CPDFObject* ReadEntry(CPDFDoc* doc, const CPDFDict& dict, const CPDFName::Wanted& key,
                      CPDFObjRef* reference = nullptr);

// The Parent of node as a dictionary; its reference to reference. Throws where
// the file cannot give it.
CPDFDict* ParentOf(CPDFDoc* doc, const CPDFDict& node, CPDFObjRef* reference = nullptr);
// Whether node has a Parent entry at all, told without reading it: most widgets
// are a field alone, and this spares them the read and any walk up the tree.
bool NamesParent(const CPDFDict& node);

// Calls visit(ancestor, reference) for each ancestor of start along Parent,
// nearest first, until visit returns true; returns that ancestor. Null at
// the end of the chain and at a dictionary met before (start included);
// ended tells whether the chain ended without a repeat. The chain may be as
// long as the field tree's node budget, beyond which the walk throws.
template <class Visit>
CPDFDict* WalkParents(CPDFDoc* doc, const CPDFDict& start, Visit visit, bool* ended = nullptr)
{
    if (ended)
        *ended = false;
    // The nodes are met by address: under the hold, an address names one node for the walk.
    TableHold hold(doc);
    CPDFObjRef reference;
    CPDFDict* node = ParentOf(doc, start, &reference);
    // Most widgets have no parent: their walk costs no set of nodes met.
    if (!node) {
        if (ended)
            *ended = true;
        return nullptr;
    }
    BoundedWalk<const CPDFDict*> walk({"the field tree", Limits::kFieldTreeDepth, Limits::kFieldTreeNodes});
    walk.Meet(&start);
    for (; node; node = ParentOf(doc, *node, &reference)) {
        if (walk.Nodes() >= Limits::kFieldTreeNodes)
            FailAbove(doc, start);
        if (!walk.Meet(node))
            return nullptr;
        if (visit(*node, reference))
            return node;
    }
    if (ended)
        *ended = true;
    return nullptr;
}

// The value under key of dict, else of its nearest ancestor that has it.
CPDFObject* FindOwnOrInherited(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference = nullptr,
                               CPDFDict** holder = nullptr);

// A node and its ancestors along Parent, read once: what the copy of one field asks of
// its tree several times (inherited entries, its name, the top of its tree) costs one walk.
// The nodes are borrowed: a lineage lives inside the hold of its caller's page copy or
// typing, and no longer than the node's tree stays unchanged.
class Lineage
{
public:
    Lineage(CPDFDoc* doc, const CPDFDict& node);

    // As FindOwnOrInherited.
    CPDFObject* Find(const char* key, CPDFObjRef* reference = nullptr, CPDFDict** holder = nullptr) const;
    // The T of the node and of each ancestor that has one, the nearest first.
    std::vector<const CPDFObject*> NameParts() const;
    // As FullFieldName.
    std::vector<uint16_t> FullName() const;
    // The farthest ancestor, when the chain ends without a repeat; else null.
    CPDFDict* Root() const { return ended_ && !above_.empty() ? above_.back() : nullptr; }

private:
    template <class Key>
    CPDFObject* FindKey(const Key& key, CPDFObjRef* reference, CPDFDict** holder) const;

    CPDFDoc* doc_;
    const CPDFDict& node_;
    // The ancestors, nearest first, up to the end of the chain or the node before a repeat.
    std::vector<CPDFDict*> above_;
    bool ended_ = false;
};

// The bytes of a name or a string, borrowed from the object.
struct TextBytes
{
    const char* text;
    long length;

    const char* GetText() const { return text; }
    long GetLength() const { return length; }
    std::string ToString() const { return std::string(text, static_cast<size_t>(length)); }
    // The text in UTF-8 that the bytes of a text string stand for; printable ASCII, which
    // reads the same in every encoding a text string may have, is taken as it stands.
    std::string ToUTF8() const;
    // Appends ToUTF8() to out.
    void AppendUTF8(std::string& out) const;
    // When the bytes are UTF-16BE behind FE FF and each unit a printable ASCII character
    // (as generators write plain names and options), appends those characters, which are
    // their own UTF-8 and host text, and returns true; else returns false, out unchanged.
    bool AppendWideASCII(std::string& out) const;
    // The text the bytes stand for is not empty.
    bool HasText() const;
};
// The bytes of a name or a string; none for any other value.
std::optional<TextBytes> TextOf(const CPDFObject* value);
// Both are names or strings with the same bytes.
bool SameText(const CPDFObject* a, const CPDFObject* b);
// Both are numbers with the same integer reading.
bool SameInt(const CPDFObject* a, const CPDFObject* b);
// A standard font that neither embeds draws alike under either copy: held (of
// heldDoc) and font (of fontDoc) have the same Subtype and BaseFont, no
// FontDescriptor, and the same named encoding or none that is a name.
bool SameStandardFont(CPDFDoc* heldDoc, const CPDFDict& held, CPDFDoc* fontDoc, const CPDFDict& font);
// The Font dictionary of a resource dictionary (or of a reference to one) that holds a
// font under name; null when it holds none.
CPDFDict* FontsHolding(CPDFDoc* doc, CPDFObject* resources, const char* name);
// The Font dictionary of the resources of a widget's appearance streams that holds a font
// under name, normal appearance first, then down and rollover, each state in turn; null
// when none does.
CPDFDict* AppearanceFontsHolding(CPDFDoc* doc, const CPDFDict& widget, const char* name);
// The fully qualified name of the field node: its T and those of its ancestors joined
// by '.', in UTF-16; empty when none of them has one.
std::vector<uint16_t> FullFieldName(CPDFDoc* doc, const CPDFDict& node);
// FullFieldName in UTF-8, made without the UTF-16 text.
std::string FullFieldNameText(CPDFDoc* doc, const CPDFDict& node);
// Whether FullFieldName of node is not empty; the walk up stops at the first name.
bool HasFullName(CPDFDoc* doc, const CPDFDict& node);

// Moves the value under key of from (a reference stays the same reference)
// into to, replacing to's value; false when from has none.
bool MoveEntry(CPDFDict& from, CPDFDict& to, const char* key);

} // namespace InteractiveTyping
