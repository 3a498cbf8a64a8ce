// FieldNodeEntries: a page copy's field tree keeps each entry of a field where the
// template's tree holds it. The copy of a widget holds its field's entries while it is
// placed by its name; once every widget of the page is placed, a field node's tooltip,
// options, value and selection stand on the node that stands for the template's node
// (not on each widget below it), and a widget keeps its own entries, also one that equals
// its field's (a DA of its own).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "object/CPDFDocHost.h"

class CPDFAtom;
class CPDFDict;
class CPDFDoc;

class FieldNodeEntries
{
public:
    // The entries of a field whose place is kept, each a bit of a Keys.
    using Keys = uint16_t;
    // What the template's nodes hold, found by the first copies of a page and kept beside the
    // caller's lasting hint map for the later ones, which trust that the template stays as it
    // was while the map lives; cleared with it. By the references of the page and the node.
    class Kept
    {
    public:
        void Clear() { held_.clear(); }

    private:
        friend class FieldNodeEntries;
        struct Held
        {
            // The keys whose values the copy takes, before those that name an annotation
            // of the page are left out.
            Keys keys = 0;
            // The index in the keys of each value that is a reference, and the reference.
            std::vector<std::pair<int, CPDFObjRef>> named;
        };
        std::map<std::pair<CPDFObjRef, CPDFObjRef>, Held> held_;
    };

    FieldNodeEntries(CPDFDoc& target, CPDFDoc& source) : target_(target), source_(source) {}

    // The page copied is the template's page at page, and what its nodes hold is kept in
    // kept (null: nothing is kept).
    void Keep(Kept* kept, const CPDFObjRef& page)
    {
        kept_ = kept;
        page_ = page;
    }

    // Notes where the entries of widget, a widget of the template, stand in the template's
    // field tree and where its copy (copyRef, placed in the output's field tree) and the
    // nodes above the copy stand; a node of the copy that lacks an entry its template node
    // holds gets it now, copied as the page's objects are (a value several nodes share
    // stays one object). A widget with no field node above it is left as copied.
    // widgetRef: the template's reference of widget; unset when widget is no object of the
    // template's own (a field lent for it), whose facts are not kept.
    void Note(const CPDFDict& widget, const CPDFObjRef& widgetRef, const CPDFObjRef& copyRef);
    // Once every widget of the page is placed: each noted node and widget of the copy holds
    // the entries its template node holds, and no other entry of a field. An entry a widget
    // took from a node above it goes (its field's node holds it); one the merge gave a
    // field that no node of the template gives (the template form's DA and Q) stays.
    void Finish();

private:
    struct Node
    {
        CPDFObjRef copy;
        // The entries the template's node (or nodes) holds.
        Keys held = 0;
        // Of a widget's copy: the entries its field node holds, which the copy holds as
        // well while it stands for its field too (it holds the field's name).
        Keys field = 0;
        // Entries the merge gave the copy that no template node gives (DA and Q of the
        // template's form): kept.
        Keys given = 0;
        bool widget = false;
        // The type (FT) the template's node gives, set once the page's fields are placed.
        std::string type;
    };

    // The entries node, the template's node at reference, holds that a copy takes.
    Keys HeldBy(const CPDFDict& node, const CPDFObjRef& reference);
    // Copies into copy each entry of keys that template holds and copy lacks.
    void Fill(CPDFDict& copy, const CPDFDict& templateNode, Keys keys);
    // Fill of a node above a widget: all but its type, which Settle gives it.
    void FillNode(CPDFDict& copy, const CPDFDict& templateNode, Node& node);
    void Settle(const Node& node);
    // The entry under key of the nearest node above copy that holds it; null when none does.
    const CPDFAtom* Above(const CPDFDict& copy, const CPDFObjRef& copyRef, const char* key);
    // An entry of a copy changed: the answers of Above worked out before no longer stand.
    void Changed() { above_.clear(); }

    CPDFDoc& target_;
    CPDFDoc& source_;
    Kept* kept_ = nullptr;
    CPDFObjRef page_;
    std::vector<Node> nodes_;
    // The copies of the template's indirect values that Fill made, by the template's reference.
    std::map<CPDFObjRef, CPDFObjRef> copied_;
    // Above's answers since the last change, by the reference of a node of the output and
    // key: a walk up a deep tree stops at the first node whose answer is known, so that
    // settling every node of a chain costs one walk of it, not one for each node. Only long
    // walks' answers are kept, and only of walks that met objects of their own alone.
    std::map<std::pair<CPDFObjRef, std::string_view>, const CPDFAtom*> above_;
    // The references of the nodes an Above walk met, kept for the next walk.
    std::vector<CPDFObjRef> walked_;
    // The nodes above the node Settle settles, each met once for all its keys.
    std::vector<const CPDFDict*> chain_;
};
