// Steps that the annotation, field and form classes share: the guarded walk
// along Parent and the text comparison of values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "object/CPDFDict.h"
#include "object/CPDFObject.h"

class CPDFDoc;
class TempString;

namespace InteractiveTyping {

// How many Parent steps a walk up a field tree takes at most.
constexpr int kMaxParentDepth = CPDFObject::kMaxNesting;

// The Parent of node as a dictionary; its reference to reference.
CPDFDict* ParentOf(CPDFDoc* doc, const CPDFDict& node, CPDFObjRef* reference = nullptr);

// Calls visit(ancestor, reference) for each ancestor of start along Parent,
// nearest first, until visit returns true; returns that ancestor. Null at
// the end of the chain, at a dictionary met before (start included) and
// beyond kMaxParentDepth steps; ended tells whether the chain ended
// without a repeat or the cap.
template <class Visit>
CPDFDict* WalkParents(CPDFDoc* doc, const CPDFDict& start, Visit visit, bool* ended = nullptr)
{
    if (ended)
        *ended = false;
    const CPDFDict* met[kMaxParentDepth + 1] = {&start};
    int count = 1;
    CPDFObjRef reference;
    CPDFDict* node = ParentOf(doc, start, &reference);
    while (node && count <= kMaxParentDepth) {
        for (int i = 0; i < count; ++i) {
            if (met[i] == node)
                return nullptr;
        }
        met[count++] = node;
        if (visit(*node, reference))
            return node;
        node = ParentOf(doc, *node, &reference);
    }
    if (ended)
        *ended = !node;
    return nullptr;
}

// The value under key of dict, else of its nearest ancestor that has it.
CPDFObject* FindOwnOrInherited(CPDFDoc* doc, const CPDFDict& dict, const char* key, CPDFObjRef* reference = nullptr,
                               CPDFDict** holder = nullptr);

// The bytes of a name or a string, borrowed from the object.
struct TextBytes
{
    const char* text;
    long length;

    const char* GetText() const { return text; }
    long GetLength() const { return length; }
    std::string ToString() const { return std::string(text, static_cast<size_t>(length)); }
};
// The bytes of a name or a string; none for any other value.
std::optional<TextBytes> TextOf(const CPDFObject* value);
// Both are names or strings with the same bytes.
bool SameText(const CPDFObject* a, const CPDFObject* b);
// Both are numbers with the same integer reading.
bool SameInt(const CPDFObject* a, const CPDFObject* b);
// The fully qualified name of the field node: its T and those of its ancestors joined
// by '.', in UTF-16; empty when none of them has one.
std::vector<uint16_t> FullFieldName(CPDFDoc* doc, const CPDFDict& node);

// Moves the value under key of from (a reference stays the same reference)
// into to, replacing to's value; false when from has none.
bool MoveEntry(CPDFDict& from, CPDFDict& to, const char* key);

} // namespace InteractiveTyping
